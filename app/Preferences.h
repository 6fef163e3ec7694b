#pragma once
// The main window's preferences: named values of the per-user settings key (opened with
// OpenProductKey), the rule of the automatic update check and the reset of everything stored.

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <span>

#include "platform/registry/Registry.h"

// One value of the settings key: its name and the type it is stored with.
struct TPreferenceValue {
  const char* Name;
  TRegDataType Type;
};
// Every value the program keeps, in the order of its table (F_NAME, F_PATH and Project are
// followed by a number from 0).
std::span<const TPreferenceValue> PreferenceValues();

namespace prefs {
inline const QString Language = QStringLiteral("Language");
inline const QString Path = QStringLiteral("Path");
inline const QString PanelW = QStringLiteral("PanelW");
inline const QString ShellW = QStringLiteral("ShellW");
inline const QString ThemesCategory = QStringLiteral("ThemesCategory");
inline const QString WindowState = QStringLiteral("WindowState");
inline const QString MainFormW = QStringLiteral("MainForm_W");
inline const QString MainFormH = QStringLiteral("MainForm_H");
inline const QString PageSavers = QStringLiteral("PageSavers");
inline const QString Favorites = QStringLiteral("FAVORITES");
inline const QString FavoriteName = QStringLiteral("F_NAME");
inline const QString FavoritePath = QStringLiteral("F_PATH");
inline const QString Projects = QStringLiteral("Projects");
inline const QString Project = QStringLiteral("Project");
inline const QString Update = QStringLiteral("Update");
inline const QString FormStart = QStringLiteral("FormStart");
inline const QString FormEffectsTime = QStringLiteral("FormEffectsTime");
inline const QString ZoomFace = QStringLiteral("ZoomFace");
inline const QString ZoomFaceCheck = QStringLiteral("ZoomFaceCheck");
}  // namespace prefs

// The most favourite folders read back: each is a menu item, so a list far longer is no list
// anyone uses, and a stored count is never walked further than this.
inline constexpr int kMaxFavoriteFolders = 1000;

// The window's stored size brought into the screen: at least Minimum, at most the screen's
// available area (when it has one); a stored size is never trusted to be sane.
QSize ClampWindowSize(QSize Stored, QSize Minimum, QRect Available);
// A splitter pane's stored width within 0 .. Total.
int ClampPaneWidth(int Stored, int Total);

// Set by a successful reset: from then on nothing of the preferences is written in this process.
extern bool SettingsCleared;

// The moment of the last automatic update check as stored: ISO-8601 in UTC to the second
// ("2026-12-27T00:39:22Z"). Decoding accepts any ISO-8601 moment with its offset; empty when the
// text is not one.
QString EncodeUpdateMoment(const QDateTime& Moment);
std::optional<QDateTime> DecodeUpdateMoment(const QString& Text);
// The check is due when more than 10 whole days lie between the two moments, either way round
// (a clock set back counts as well).
bool UpdateCheckDue(const QDateTime& Last, const QDateTime& Now);

// Whether Folder may be removed by the reset: an absolute path that is the data folder
// "<data home>/Tervane/Varnett/" itself, with no link on its way.
bool IsResettableDataFolder(const QString& Folder);
// Deletes every value of the settings key and then Folder with all it holds (links are removed,
// never followed), and sets SettingsCleared. False, with SettingsCleared left alone, when the key
// cannot be opened or emptied or Folder is not the data folder.
bool ResetStoredSettings(const QString& Folder);
