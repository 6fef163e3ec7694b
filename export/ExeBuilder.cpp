#include "export/ExeBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QVariant>

#include <cerrno>

#include <stdio.h>

#include "controls/core/IProgress.h"
#include "export/ExeIcon.h"
#include "export/ProjectFiles.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "foundation/Utils.h"
#include "foundation/Xml.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/ThemeCatalogue.h"

namespace {

constexpr int kReopenAttempts = 101;
constexpr int kRenameAttempts = 151;
constexpr int kRetryPauseMs = 100;

// A file-system failure of the writing steps, reported as the class name and message.
struct TExeFileError {
  QString ClassName;
  QString Message;
};

// Shows the dialog for the build and hides it, and gives the main window back, on every way out.
class TProgressScope {
 public:
  TProgressScope(IProgress* progress, QObject* mainForm) : FProgress(progress), FMainForm(mainForm) {
    if (FProgress) {
      FProgress->Show();
      FProgress->SetSettingsDlg(FMainForm, true);
    }
    // The owner is opaque here; a window's "enabled" property is what the dialog would switch.
    if (FMainForm && FMainForm->property("enabled").isValid()) FMainForm->setProperty("enabled", false);
    QCoreApplication::processEvents();
  }
  ~TProgressScope() {
    if (FProgress) FProgress->Hide();
    if (FMainForm && FMainForm->property("enabled").isValid()) FMainForm->setProperty("enabled", true);
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

 private:
  IProgress* FProgress;
  QObject* FMainForm;
};

void ShowInformation(const QString& text) { ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); }

}  // namespace

QString ExeStubFileName(TExeKind Kind) {
  return ProgramFolder() + (Kind == TExeKind::Show ? QStringLiteral("Blank1.dat") : QStringLiteral("Blank2.dat"));
}

QString SlideLoaderFileName() { return ProgramFolder() + QStringLiteral("slideloader"); }

TExeFileOps SystemExeFileOps() {
  TExeFileOps ops;
  ops.Remove = [](const QString& f) { return QFile::remove(f); };
  ops.Rename = [](const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
  };
  ops.Sleep = [](int ms) { QThread::msleep(ulong(ms)); };
  return ops;
}

TExeBuilder::TExeBuilder(IProgress* Progress, QObject* MainForm)
    : FShow(std::make_unique<TSlideShow>()),
      FArchive(std::make_unique<TFileArchive>()),
      FProgress(Progress),
      FMainForm(MainForm),
      FOps(SystemExeFileOps()) {
  FArchive->OnProgress = [this](TFileArchive* sender) { ArchiveProgress(sender); };
}

TExeBuilder::~TExeBuilder() = default;

void TExeBuilder::ArchiveProgress(TFileArchive* Sender) {
  if (!FProgress) return;
  FProgress->SetPosition(Sender->Progress());
  QCoreApplication::processEvents();
  if (FProgress->Stop()) Sender->AbortSaving();
}

void TExeBuilder::CollectProjectFiles() {
  FFiles.clear();
  FMissing.clear();
  FMissingSeen.clear();
  QString text;
  FShow->SaveToText(text, QString(), smxFileProject);
  if (text.size() <= 40) return;
  TSimploXML doc;
  if (!doc.LoadFromString(text) || !doc.Root()) return;
  CollectElementFiles(doc.Root());
}

void TExeBuilder::CollectElementFiles(TElementDocXML* Root) {
  VisitFileReferences(Root, [this](const QString& tag, QString& name) {
    if (name.isEmpty()) return;
    if (!QFileInfo(name).isFile()) {
      // The user's files only: the program's own (transition masks, frames) are its install's.
      if (!name.startsWith(ProgramFolder()) && !FMissingSeen.contains(name)) {
        FMissingSeen.insert(name);
        FMissing.append(name);
      }
      return;
    }
    FFiles.append(name);
    // A theme frame reads its settings from a file beside its picture, named by rule only.
    const QString ini = tag == QLatin1String("ThemeName") ? ThemeIniFileName(name) : QString();
    if (!ini.isEmpty() && ini != name && QFileInfo(ini).isFile()) FFiles.append(ini);
  });
}

bool TExeBuilder::BuildExe(const QString& BlankFile, const TSlideShow* Show, const QString& FileName) {
  if (!Show) return false;
  // A missing or empty stub would give an archive that cannot run: refuse before anything.
  if (QFileInfo(BlankFile).size() <= 0 || !QFileInfo(BlankFile).isFile()) return false;
  try {
    QString text;
    Show->SaveToText(text, QString(), smxFileProject);
    FShow->LoadFromText(text, QString(), smxFileProject);
  } catch (...) {
    return false;
  }
  if (FShow->CountSlides() == 0) return false;

  FStoppedByUser = false;
  CollectProjectFiles();
  if (!FMissing.isEmpty()) {
    // A long list is cut: the box must fit on the screen.
    constexpr int kListed = 20;
    QStringList listed = FMissing.mid(0, kListed);
    if (FMissing.size() > kListed) listed.append(QStringLiteral("... (%1)").arg(FMissing.size()));
    const QString question =
        QString(MSG_MISSING_MEDIA).replace(QStringLiteral("%s"), listed.join(QStringLiteral("\r\n")));
    if (ShowMessageBox(question, MB_YESNO | MB_ICONWARNING) != IDYES) {
      FStoppedByUser = true;
      return false;
    }
  }

  TProgressScope progress(FProgress, FMainForm);

  // The process's private folder: nobody else can create or swap a file there.
  FShowFile = GetUniqueFileName(GetTempFolder(), QStringLiteral("SlideShow"), QStringLiteral(".vnp"));
  if (GetTempFolder().isEmpty() || !FShow->SaveToFile(FShowFile)) {
    FShowFile.clear();
    return false;
  }

  FArchive->Clear();
  FArchive->AddFile(FShowFile);
  FArchive->AddFile(SlideLoaderFileName());
  if (!LanguageFileName.isEmpty()) FArchive->AddFile(LanguageFileName);
  for (const QString& f : FFiles) FArchive->AddFile(f);

  bool result = false;
  QString workFile;
  // The work file is ours once created: it goes after any failure but a failed final rename,
  // which leaves the finished show in it (its name is in the message then).
  bool created = false, keepWork = false;
  try {
    // Created exclusively, so that a second build in the same folder takes the next name.
    const QString folder = ExtractParentPath(QFileInfo(FileName).absoluteFilePath());
    QFile work;
    for (int i = 0; i < 1000; ++i) {
      workFile = GetUniqueFileName(folder, QStringLiteral("SlideShow"), QStringLiteral(".temp"));
      work.setFileName(workFile);
      if (work.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
      if (PathEntryExists(workFile)) continue;
      throw TExeFileError{QStringLiteral("EFCreateError"),
                          workFile + ": " + WriteFailureText(errno, work.errorString())};
    }
    if (!work.isOpen()) throw TExeFileError{QStringLiteral("EFCreateError"), workFile};
    created = true;
    QFile stub(BlankFile);
    if (!stub.open(QIODevice::ReadOnly))
      throw TExeFileError{QStringLiteral("EFOpenError"), BlankFile + ": " + stub.errorString()};
    const QByteArray stubBytes = stub.readAll();
    errno = 0;
    if (work.write(stubBytes) != stubBytes.size() || !work.flush())
      throw TExeFileError{QStringLiteral("EWriteError"), FileName + ": " + WriteFailureText(errno, work.errorString())};
    work.close();

    // The icon goes onto the stub's copy before the archive makes the file long.
    if (!FShow->IconName.isEmpty() && QFileInfo(FShow->IconName).isFile()) {
      if (!ReplaceExeMainIcon(workFile, FShow->IconName)) {
        QString ignored;
        if (!ReplaceExeIcon(workFile, FShow->IconName, ignored) && !IsElfFile(workFile))
          ShowInformation(MSG_UPDATE_ICON + "\r\n" +
                          QStringLiteral("Icon replacement is not supported for a stub that is not ELF."));
      }
    }

    bool opened = false;
    for (int attempt = 0; attempt < kReopenAttempts && !opened; ++attempt) {
      opened = work.open(QIODevice::ReadWrite);
      if (!opened) FOps.Sleep(kRetryPauseMs);
    }
    if (opened) {
      work.seek(work.size());
      result = FArchive->SaveToStream(&work);
      if (!result && FArchive->WriteFailed())
        throw TExeFileError{QStringLiteral("EWriteError"),
                            FileName + ": " + WriteFailureText(FArchive->WriteErrno(), work.errorString())};
      errno = 0;
      if (!work.flush())
        throw TExeFileError{QStringLiteral("EWriteError"),
                            FileName + ": " + WriteFailureText(errno, work.errorString())};
      work.close();
    }

    if (result) {
      QFile::setPermissions(workFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
      // One rename replaces the old target, so there is never a moment without either file.
      bool moved = false;
      for (int attempt = 0; attempt < kRenameAttempts && !moved; ++attempt) {
        moved = FOps.Rename(workFile, FileName);
        if (!moved) FOps.Sleep(kRetryPauseMs);
      }
      if (!moved) {
        keepWork = true;
        throw TExeFileError{QStringLiteral("EInOutError"), workFile};
      }
    } else if (!FOps.Remove(workFile)) {
      keepWork = true;  // named in the message: the user may remove it
      throw TExeFileError{QStringLiteral("EInOutError"), workFile};
    }
  } catch (const TExeFileError& e) {
    result = false;
    if (created && !keepWork) FOps.Remove(workFile);
    ShowInformation(MSG_NOT_SAVE_FILE + "\r\n" + e.ClassName + ": " + e.Message);
  }

  FOps.Remove(FShowFile);
  FShowFile.clear();
  return result;
}
