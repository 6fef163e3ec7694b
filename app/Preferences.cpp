/*
 * Holds the table of stored values, the rules that bring stored sizes and the update moment into
 * range, and the reset. The rules work on their arguments alone and touch no settings. The reset
 * runs in a fixed order: the folder test, emptying the key, deleting the folder, and last raising
 * SettingsCleared, so a refused folder leaves the key untouched.
 */
#include "app/Preferences.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "foundation/RegistrySettings.h"
#include "foundation/Utils.h"
#include "platform/core/AppPaths.h"

namespace {
constexpr TPreferenceValue kValues[] = {
    {"Language", TRegDataType::rdInteger},        {"Path", TRegDataType::rdString},
    {"PanelW", TRegDataType::rdInteger},          {"ShellW", TRegDataType::rdInteger},
    {"ThemesCategory", TRegDataType::rdInteger},  {"WindowState", TRegDataType::rdInteger},
    {"MainForm_W", TRegDataType::rdInteger},      {"MainForm_H", TRegDataType::rdInteger},
    {"PageSavers", TRegDataType::rdInteger},      {"FAVORITES", TRegDataType::rdInteger},
    {"F_NAME", TRegDataType::rdString},           {"F_PATH", TRegDataType::rdString},
    {"Projects", TRegDataType::rdInteger},        {"Project", TRegDataType::rdString},
    {"Update", TRegDataType::rdString},           {"FormStart", TRegDataType::rdInteger},
    {"FormEffectsTime", TRegDataType::rdInteger}, {"ZoomFace", TRegDataType::rdString},
    {"ZoomFaceCheck", TRegDataType::rdString},
};
constexpr int64_t kUpdateDays = 10;
}  // namespace

std::span<const TPreferenceValue> PreferenceValues() { return kValues; }

QString EncodeUpdateMoment(const QDateTime& Moment) {
  return Moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> DecodeUpdateMoment(const QString& Text) {
  const QDateTime D = QDateTime::fromString(Text.trimmed(), Qt::ISODate);
  if (!D.isValid()) return std::nullopt;
  return D.toUTC();
}

bool UpdateCheckDue(const QDateTime& Last, const QDateTime& Now) {
  // secsTo is negative when Now lies before Last; the absolute value lets a clock set back count
  // too.
  const int64_t Seconds = std::llabs(Last.secsTo(Now));
  // The division drops the part of a day: 10 days and 23 hours give 10 and are not due, 11 full
  // days give 11 and are.
  return Seconds / 86400 > kUpdateDays;
}

QSize ClampWindowSize(QSize Stored, QSize Minimum, QRect Available) {
  int W = std::max(Stored.width(), Minimum.width());
  int H = std::max(Stored.height(), Minimum.height());
  if (Available.isValid()) {
    // A screen smaller than the window's minimum still gets the minimum: the window cannot be less.
    W = std::min(W, std::max(Available.width(), Minimum.width()));
    H = std::min(H, std::max(Available.height(), Minimum.height()));
  }
  return QSize(W, H);
}

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
// Total of -5 gives 0.
int ClampPaneWidth(int Stored, int Total) { return std::clamp(Stored, 0, std::max(0, Total)); }

bool IsResettableDataFolder(const QString& Folder) {
  const QString Path = ToInternalSeparators(Folder);
  if (!QDir::isAbsolutePath(Path)) return false;
  const QString Home = SpecialFolderLocation(CSIDL_APPDATA);
  if (Home.isEmpty()) return false;
  // No slash is added in the join, so Home has to end with one.
  const QString Expected = QDir::cleanPath(Home + QStringLiteral("Tervane/Varnett"));
  if (QDir::cleanPath(Path) != Expected || !WithTrailingSlash(Path).endsWith(QStringLiteral("/Tervane/Varnett/")))
    return false;
  // No part of the way may be a link: the reset would delete what it points to.
  for (QString P = Expected; P.size() > 1; P = QFileInfo(P).path()) {
    // path() gives the parent, so the walk climbs from the data folder to the root.
    const QFileInfo I(P);
    if (I.isSymLink()) return false;
  }
  return true;
}

bool ResetStoredSettings(const QString& Folder) {
  if (!IsResettableDataFolder(Folder)) return false;
  try {
    TRegistry Registry;
    if (!OpenProductKey(Registry, RegistryProductName, MakerName)) return false;
    for (const QString& Name : Registry.GetValueNames())
      if (!Registry.DeleteValue(Name)) return false;
    // Files that cannot be deleted are skipped; the reset still counts.
    DeleteFolderTree(Folder, true, false, true);
  } catch (const ERegistryException&) {
    // Values deleted before a failure stay deleted, though the answer is false.
    return false;
  }
  SettingsCleared = true;
  return true;
}
