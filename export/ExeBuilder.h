#pragma once
// Builds a self-running show (or screen saver): a copy of our player program followed by an
// appended-file archive of the project copy, the slide loader, the language file and every
// media file the project names.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "foundation/FileArchive.h"

class IProgress;
class QObject;
class TSlideShow;
class TElementDocXML;

enum class TExeKind { Show, ScreenSaver };

// The player stubs are our player program, built into the program folder twice: "Blank1.dat"
// plays a show, "Blank2.dat" runs as a screen saver.
QString ExeStubFileName(TExeKind Kind);
// Our slide loader beside the program.
QString SlideLoaderFileName();

// What the builder does to files beyond reading and writing them, so that tests can make a
// deletion or a rename fail (the tests run as root, where permissions do not).
struct TExeFileOps {
  std::function<bool(const QString& FileName)> Remove;
  std::function<bool(const QString& From, const QString& To)> Rename;  // rename(2): replaces To
  std::function<void(int Ms)> Sleep;
};
TExeFileOps SystemExeFileOps();

class TExeBuilder {
 public:
  // Progress: the shared progress dialog (may be null). MainForm: the main window, handed to
  // the dialog as its owner and disabled while the build runs (null in tests).
  explicit TExeBuilder(IProgress* Progress = nullptr, QObject* MainForm = nullptr);
  ~TExeBuilder();
  TExeBuilder(const TExeBuilder&) = delete;
  TExeBuilder& operator=(const TExeBuilder&) = delete;

  // True only when the executable was written completely and stands under FileName (mode
  // 0755). On any failure an existing FileName is left as it was. Files the project names
  // that are missing are listed once, before anything is written, with the question whether
  // to build without them; No ends the build (false, StoppedByUser).
  bool BuildExe(const QString& BlankFile, const TSlideShow* Show, const QString& FileName);
  // The last build ended on the user's answer, with nothing to report.
  bool StoppedByUser() const { return FStoppedByUser; }

  void SetFileOps(TExeFileOps Ops) { FOps = std::move(Ops); }
  const QStringList& Files() const { return FFiles; }
  // The files the project names that do not exist, each once, in the order first named.
  const QStringList& MissingFiles() const { return FMissing; }
  const TFileArchive& Archive() const { return *FArchive; }

 private:
  void CollectProjectFiles();
  void CollectElementFiles(TElementDocXML* Root);
  void ArchiveProgress(TFileArchive* Sender);

  std::unique_ptr<TSlideShow> FShow;
  std::unique_ptr<TFileArchive> FArchive;
  QString FShowFile;
  QStringList FFiles;
  QStringList FMissing;
  QSet<QString> FMissingSeen;
  bool FStoppedByUser = false;
  IProgress* FProgress;
  QObject* FMainForm;
  TExeFileOps FOps;
};
