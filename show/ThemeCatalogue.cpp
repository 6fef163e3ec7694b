/*
 * Finds theme folders on disk, matches a frame to its category and reads the settings beside its
 * picture. The category comes from the name of the folder holding the frame, and the settings file
 * from the picture's own path, so no list of frames is kept. Missing files and unreadable numbers
 * lead to defaults.
 */
#include "show/ThemeCatalogue.h"

#include <QFileInfo>

#include "foundation/FileUtils.h"
#include "foundation/Localization.h"
#include "foundation/ProjectFile.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"

namespace {

const QString kFrameSection = QStringLiteral("Frame");

// The name of the folder that holds FileName ("" when it has none).
QString ParentFolderName(const QString& FileName) {
  const int last = LastPathSeparator(FileName);
  // "Themes/Sea/Frame.png" gives "Sea": the path is cut at its last separator, then the part after
  // the one before is kept.
  if (last <= 0) return QString();
  const QString folder = FileName.left(last);
  return folder.mid(LastPathSeparator(folder) + 1);
}

}  // namespace

QString ThemesFolder() { return ProgramFolder() + QStringLiteral("Themes/"); }

QString ThemeMaskFileName(const QString& FileName) { return FileName.left(FileName.size() - 3) + "mask"; }

QString ThemeIniFileName(const QString& FileName) { return FileName.left(FileName.size() - 3) + "ini"; }

void ListThemeCategories(QStringList& Strings) {
  Strings.clear();
  ListSubfolders(ThemesFolder(), Strings);
}

int FindThemeCategory(const QString& FileName, const QStringList& Strings) {
  const QString category = ParentFolderName(FileName);
  if (!category.isEmpty())
    for (int i = 0; i < Strings.size(); ++i)
      if (SameTextAscii(Strings[i], category)) return i;
  return IndexOfText(CAPTION_SCREENS, &Strings);
}

bool ThemeAllowsAllEffects(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return false;
  // The frame loader's and the builder's name: a ".jpeg" frame's settings are "*.jini".
  const QString iniName = ThemeIniFileName(FileName);
  if (!QFileInfo(iniName).isFile()) return false;
  const auto ini = TLanguageIni::FromFile(iniName);
  return ini && ReadIniBool(*ini, kFrameSection, QStringLiteral("E"), false);
}

int ReadIniInteger(const TLanguageIni& Ini, const QString& Section, const QString& Key, int Default) {
  bool ok = false;
  // An absent key reads as an empty string, which fails to convert just as "1x" does, so both give
  // Default; " 5 " gives 5.
  const int v = Ini.ReadString(Section, Key, QString()).trimmed().toInt(&ok, 10);
  return ok ? v : Default;
}

bool ReadIniBool(const TLanguageIni& Ini, const QString& Section, const QString& Key, bool Default) {
  // Default travels as 1 or 0. "2" and "-1" count as true, while "yes" isn't a number and gives
  // Default.
  return ReadIniInteger(Ini, Section, Key, Default ? 1 : 0) != 0;
}
