#pragma once
// The routines of the main window that its other areas provide (project commands, the start
// page, the recent projects, the galleries, the folder browser, the preview, the error report
// and the update check), as callbacks the window's start and end call in their order. Each area
// assigns its own when it is built; an empty one means the area does not take part.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class IClock;
class QObject;

// What reached the event loop uncaught.
struct TUncaughtException {
  QString Type;                  // the exception's class, as far as it can be told
  QString Message;               // what() or the registry's message
  std::exception_ptr Exception;  // the exception itself, for the report window
};

// The results of one update check, as the update window's Tag tells them.
enum TUpdateCheckResult { ucPending = 0, ucFailed = 1, ucUpToDate = 2, ucNewerVersion = 3 };

struct TMainFormSeams {
  // Project commands: opens a project file (its own error box on failure; false then); saves
  // the project (SaveAs asks for a name; false when cancelled or failed).
  std::function<bool(const QString& FileName)> OpenProject;
  std::function<bool(bool SaveAs)> SaveProject;
  // The start page: made once (it reads its option), translated with the window, shown (or a
  // new project started when its option is off) and hidden.
  std::function<QObject*()> CreateStartPage;
  std::function<void()> ShowFrame;
  std::function<void()> HideFrame;
  std::function<void()> UpdateRecentFiles;
  std::function<void()> FreeStartPage;
  // Recent projects.
  std::function<void()> LoadRecentProjects;
  std::function<void()> UpdateRecentProjectsMenu;
  std::function<void()> SaveRecentProjects;
  // The folder browser: the folder picture and the thumbnail thread's view; the reaction to a
  // new folder of the tree; the thumbnail thread's end (while events still run).
  std::function<void()> PrepareBrowser;
  std::function<void()> ShellTreeView1Change;
  std::function<void()> StopThumbnailThread;
  // The favourites menu.
  std::function<void()> UpdateFavoritesFolders;
  // The transition galleries, the theme gallery of the chosen category, the drag hint.
  std::function<void()> LoadTransitionGalleries;
  std::function<void()> ThemesBoxChange;
  std::function<void()> CreateDragHint;
  // Stops the preview (with SelectStartFrame).
  std::function<void(bool SelectStartFrame)> SlideShowStop;
  // The error-report window for an uncaught exception.
  std::function<void(const TUncaughtException& E)> ShowErrorReport;
  // Starts the update check; Done is called later on the user-interface thread with the result.
  std::function<void(std::function<void(TUpdateCheckResult)> Done)> StartUpdateCheck;
  // The update window, shown modally for a newer version.
  std::function<void()> ShowUpdateWindow;
};

// How the program was started and what the window reads of the world outside.
struct TStartSettings {
  QStringList Arguments;                 // the command line after the program's name
  QString ProgramFile;                   // the program a reset starts again
  IClock* Clock = nullptr;               // the window timers' clock; the system's when null
  std::function<QDateTime()> WallClock;  // now, in UTC; the system's when empty
  std::optional<uint32_t> RandomSeed;    // the random generator's seed; from the clock when empty
  int FadeDuration = 800;                // the blend that brings in the start page, ms
  std::function<void()> EndProcess;      // ends the process at once (after a reset's restart)
};
