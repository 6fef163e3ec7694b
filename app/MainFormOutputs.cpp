// The main window's output commands (self-running show, screen saver, video, DVD) and its Help
// menu.

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

#include "app/AboutForm.h"
#include "app/FormEffectsTime.h"
#include "app/MainForm.h"
#include "app/MessageForm.h"
#include "app/OutputCommands.h"
#include "app/RecentProjects.h"
#include "app/UpdateForm.h"
#include "export/ExeBuilder.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "show/SlideShow.h"

void TMainForm::BuildOutputCommands() {
  // StartConverter looks at this path on each click, so a converter that appears later is found
  // without a restart.
  ConverterFile = QCoreApplication::applicationDirPath() + QLatin1Char('/') + kConverterProgram;
  // The editors ask their advice through app/api; this is the window they get.
  SetEffectsTimeWindow(ShowEffectsTimeWindow);
  // A name is looked up both as an action and as a button, and whichever exists gets the handler;
  // a name with neither is skipped. That lets the lists below pair a menu item with its button.
  const auto On = [this](const char* Name, auto Handler) {
    if (auto* A = findChild<QAction*>(QString::fromLatin1(Name))) connect(A, &QAction::triggered, this, Handler);
    if (auto* B = findChild<QAbstractButton*>(QString::fromLatin1(Name)))
      connect(B, &QAbstractButton::clicked, this, Handler);
  };
  for (const char* Name : {"ItemSaveExe", "ButtonSave4"}) On(Name, [this] { SaveExeItemClick(); });
  for (const char* Name : {"ItemSaveScr", "ButtonSave3"}) On(Name, [this] { SaveScrItemClick(); });
  for (const char* Name : {"ItemSaveVideo", "ButtonSave1"}) On(Name, [this] { ItemSaveVideoClick(); });
  for (const char* Name : {"ItemSaveDvd", "ButtonSave2"}) On(Name, [this] { SaveDvdButtonClick(); });
  On("ItemHelp", [this] { HelpItemClick(); });
  On("ItemOnlineHelp", [this] { ItemOnlineHelpClick(); });
  On("ItemCodecs", [this] { ItemCodecsClick(); });
  On("ItemSite", [this] { ItemSiteClick(); });
  On("ItemSamples", [this] { ItemWebExamplesClick(); });
  On("ItemSupport", [this] { ItemSupportClick(); });
  On("ItemSuggest", [this] { ItemSupportNewFunctionClick(); });
  On("ItemAbout", [this] { AboutItemClick(); });
  On("ItemUpdate", [this] { ItemUpdatesClick(); });
}

void TMainForm::SaveShowProgram(bool ScreenSaver) {
  SlideShowStop(false);
  // The player stub is checked first: without it there is nothing to build, and the user is
  // told before choosing a file rather than after a "saved" that cannot run.
  const QString Stub = ProgramFolder() + (ScreenSaver ? kScreenSaverStub : kShowPlayerStub);
  const QFileInfo StubInfo(Stub);
  // An empty stub file is refused just like a missing one, and the message names the path that was
  // looked for.
  if (!StubInfo.isFile() || StubInfo.size() == 0) {
    ShowMessageBox(MSG_NOT_SAVE_FILE + QLatin1Char('\n') + Stub, MB_ICONERROR);
    return;
  }
  const QString Target =
      UiService().SaveFile(ScreenSaver ? FDialogs.SaveScrDialog : FDialogs.SaveExeDialog,
                           DialogStartFolder(FShow.FileProject, CSIDL_PERSONAL) + FShow.ProjectName());
  // An empty path means that no file was chosen, so the command ends without a message.
  if (Target.isEmpty()) return;
  bool Built = false, Stopped = false;
  {
    // The inner block ends the wait cursor and the builder before any message box opens, which is
    // why both results are copied into variables outside it.
    TWaitCursor Wait;
    TExeBuilder Builder(FShow.ProgressForm, this);
    Built = Builder.BuildExe(Stub, &FShow, Target);
    Stopped = Builder.StoppedByUser();
  }
  if (!Built) {
    // A build the user stopped ends quietly; only a real failure is reported.
    if (!Stopped) ShowMessageBox(MSG_NOT_SAVE_FILE, MB_ICONINFORMATION);
    return;
  }
  TMessageForm Box(this);
  Box.ExeName = Target;
  UiService().RunModal(&Box);
}

void TMainForm::SaveExeItemClick() { SaveShowProgram(false); }
void TMainForm::SaveScrItemClick() { SaveShowProgram(true); }

void TMainForm::StartConverter(bool Dvd) {
  SlideShowStop(false);
  // A show without slides ends here silently, before the converter is looked for.
  if (FShow.CountSlides() == 0) return;
  const QFileInfo Converter(ConverterFile);
  if (!Converter.isFile() || !Converter.isExecutable()) {
    ShowMessageBox(MSG_NOT_FOUND_VNPEXE, MB_ICONERROR);
    return;
  }
  // The question is asked when the project has no file yet or its file is gone from the disk. A
  // project with an existing file is saved below without asking.
  if (FShow.FileProject.isEmpty() || !QFileInfo(FShow.FileProject).isFile()) {
    if (ShowMessageBox(MSG_SAVE_PROJECT, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  // The converter is given only a path and works from the file, so a save that did not succeed
  // must end the command.
  if (!SaveProject(false)) return;
  // The converter may read the recent list.
  SaveRecentProjects();
  // FileProject is read after the save, since a new project may get its path only there. Video
  // passes the path alone; DVD passes the path followed by "dvd".
  QStringList Args{FShow.FileProject};
  if (Dvd) Args << QStringLiteral("dvd");
  // The program starts in its own folder. A failed start shows the same message as a missing
  // converter.
  if (!UiService().StartProgram(Converter.absoluteFilePath(), Args, Converter.absolutePath()))
    ShowMessageBox(MSG_NOT_FOUND_VNPEXE, MB_ICONERROR);
}

void TMainForm::ItemSaveVideoClick() { StartConverter(false); }
void TMainForm::SaveDvdButtonClick() { StartConverter(true); }

// Help ------------------------------------------------------------------------------------------

namespace {
// Every Help target opens with the preview stopped.
void OpenHelpTarget(TMainForm& Form, const QString& Target) {
  // The window comes in as a parameter because this is a free function, so it can call only the
  // window's public methods.
  Form.SlideShowStop(false);
  OpenURL(Target);
}
}  // namespace

// A help file that is not installed would reach the browser as a dead link: the site's help
// page stands in for it.
void TMainForm::HelpItemClick() {
  const QString File = ProgramFolder() + QStringLiteral("help.chm");
  // OpenURL receives either a local file path or a web address, depending on whether the help file
  // is there.
  OpenHelpTarget(*this, QFileInfo(File).isFile() ? File : HelpPageAddress);
}
void TMainForm::ItemOnlineHelpClick() { OpenHelpTarget(*this, HelpPageAddress); }
void TMainForm::ItemCodecsClick() { OpenHelpTarget(*this, CodecsPageAddress); }
void TMainForm::ItemSiteClick() { OpenHelpTarget(*this, HomePageAddress); }
void TMainForm::ItemWebExamplesClick() { OpenHelpTarget(*this, SamplesPageAddress); }
void TMainForm::ItemSupportClick() { OpenHelpTarget(*this, SupportPageAddress); }
void TMainForm::ItemSupportNewFunctionClick() { OpenHelpTarget(*this, SuggestionPageAddress); }

void TMainForm::AboutItemClick() {
  SlideShowStop(false);
  // The form lives on the stack, so RunModal must not return before the form is closed.
  TAboutForm About(this);
  UiService().RunModal(&About);
}

void TMainForm::ItemUpdatesClick() {
  SlideShowStop(false);
  TUpdateForm Form(this);
  // The form is started before its modal loop begins, so it is already under way when the user
  // sees it.
  Form.Start();
  UiService().RunModal(&Form);
}
