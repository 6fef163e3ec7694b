/*
 * Keeps the recent projects in one list shared by the whole process and copies it to and from the
 * settings key. Adding and removing change only the list in memory; SaveRecentProjects has to
 * follow for the change to last.
 */
#include "app/RecentProjects.h"

#include <QFileInfo>

#include <algorithm>

#include "foundation/RegistrySettings.h"
#include "platform/core/AppPaths.h"
#include "platform/registry/Registry.h"

bool SettingsCleared = false;

QStringList& RecentProjects() {
  static QStringList List;
  return List;
}

bool LoadRecentProjects() {
  QStringList& List = RecentProjects();
  List.clear();
  TRegistry Reg;
  if (!OpenProductKey(Reg, RegistryProductName, MakerName)) return false;
  try {
    // Never more entries than the list keeps, whatever count is stored.
    const int Stored = Reg.ValueExists(QStringLiteral("Projects")) ? Reg.ReadInteger(QStringLiteral("Projects")) : 0;
    // A negative stored count passes through min and simply gives no rounds.
    const int Count = std::min(Stored, kMaxRecentProjects);
    for (int i = 0; i < Count; ++i) {
      const QString Name = QStringLiteral("Project%1").arg(i);
      if (!Reg.ValueExists(Name)) continue;
      const QString Path = Reg.ReadString(Name);
      // Entries whose file is gone are dropped, so the next save numbers the rest without gaps.
      if (!Path.isEmpty() && QFileInfo(Path).isFile()) List.append(Path);
    }
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

bool SaveRecentProjects() {
  if (SettingsCleared) return true;
  TRegistry Reg;
  if (!OpenProductKey(Reg, RegistryProductName, MakerName)) return false;
  try {
    const QStringList& List = RecentProjects();
    Reg.WriteInteger(QStringLiteral("Projects"), int32_t(List.size()));
    // After the list shrinks from 5 to 3, Project3 and Project4 stay in the key, but loading stops
    // at the count.
    for (int i = 0; i < List.size(); ++i) Reg.WriteString(QStringLiteral("Project%1").arg(i), List[i]);
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

bool AddRecentProject(const QString& Path) {
  QStringList& List = RecentProjects();
  RemoveRecentProject(Path);
  List.prepend(Path);
  while (List.size() > kMaxRecentProjects) List.removeLast();
  return true;
}

bool RemoveRecentProject(const QString& Path) {
  QStringList& List = RecentProjects();
  for (int i = 0; i < List.size(); ++i)
    if (List[i].compare(Path, Qt::CaseInsensitive) == 0) {
      List.removeAt(i);
      return true;
    }
  return false;
}

QString RecentProjectCaption(int K, const QString& Path) {
  QString Name = Path.mid(LastPathSeparator(Path) + 1);
  Name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  // The name is joined after arg, so a "%1" in a file name stays as it is. K 2 with "Sun & Sea"
  // gives "&2. Sun && Sea".
  return QStringLiteral("&%1. ").arg(K) + Name;
}
