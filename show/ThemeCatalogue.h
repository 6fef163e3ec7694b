#pragma once
// The shipped theme frames: category folders below the program folder's "Themes/", each
// picture file in one is a frame. The routines here list and find categories and read a
// frame's flag that allows every transition; the gallery itself belongs to the main window.

#include <QString>
#include <QStringList>

// ProgramFolder() + "Themes/".
QString ThemesFolder();

// The three files of a frame: the mask and the settings are the picture's path with its last
// three characters replaced by "mask" and "ini" (Frame.png -> Frame.mask, Frame.ini; so
// Frame.jpeg -> Frame.jmask, Frame.jini). Projects store the mask's name made this way, and
// every reader of a frame's files goes through these two.
QString ThemeMaskFileName(const QString& FileName);
QString ThemeIniFileName(const QString& FileName);

// Strings receives the category folders' names sorted ignoring letter case; empty when the
// Themes folder is missing.
void ListThemeCategories(QStringList& Strings);

// The index in Strings of the category named like FileName's folder (A to Z ignoring case);
// else the index of the screens category (CAPTION_SCREENS); -1 when that is missing too.
int FindThemeCategory(const QString& FileName, const QStringList& Strings);

// The "E" flag of the frame's settings file (ThemeIniFileName, the one rule the frame loader and
// the show builder use too); false when the frame or its settings file does not exist or the
// key is absent.
bool ThemeAllowsAllEffects(const QString& FileName);

// An integer key of an ini section (Default when absent or not a number) and its Boolean
// (an integer other than 0).
class TLanguageIni;
int ReadIniInteger(const TLanguageIni& Ini, const QString& Section, const QString& Key, int Default);
bool ReadIniBool(const TLanguageIni& Ini, const QString& Section, const QString& Key, bool Default);
