// Every window the program can show, in each shipped language but Russian, holds no Russian
// text. The windows are not listed here: the walker presses every command of the main window's
// menus and buttons, and every button and command of each window that opens (tests/support/
// WindowWalk.h), and the program's editor factory opens each of its editors.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "app/MainForm.h"
#include "app/api/EditorFactory.h"
#include "app/program/ProgramEditors.h"
#include "controls/TimeLine.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LanguageCoverage.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/WavFixture.h"
#include "tests/support/WindowWalk.h"

namespace {

// The program's data beside the test's program: languages, templates, themes, resources.
void ShipProgramData() {
  const QString From = testenv::SourceDir() + QStringLiteral("/data");
  const QString To = testenv::TestDir() + QStringLiteral("/program");
  QDirIterator It(From, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString File = It.next();
    const QString Target = To + File.mid(From.size());
    QDir().mkpath(QFileInfo(Target).absolutePath());
    QFile::copy(File, Target);
  }
}

// Two photos on the storyboard, dropped as a user drops them, so the slide commands are on;
// true when they had to be dropped again.
bool EnsureSlides(TMainForm& Form) {
  if (SlideShow().CountSlides() >= 2) return false;
  QMimeData Photos;
  Photos.setUrls({QUrl::fromLocalFile(fixtures::WritePhoto(QStringLiteral("p1.png"), QColor(90, 120, 30))),
                  QUrl::fromLocalFile(fixtures::WritePhoto(QStringLiteral("p2.png"), QColor(30, 60, 200)))});
  Form.HandleDroppedFiles(Photos);
  return true;
}

// Walks the whole program in the current language: the main window, what its commands open,
// and the editor factory's windows.
void WalkProgram(TMainForm& Form, langcheck::TWindowWalker& Walker) {
  Walker.WalkWindow(&Form, QStringLiteral("main window"));
  IEditorFactory& Editors = *Form.EditorFactory;
  Walker.Walk(QStringLiteral("slide editor"), [&] {
    auto E = Editors.CreateSlideEditor(Form, SlideShow());
    E->LoadSlide(0);
    E->ShowModal();
  });
  for (TSettingsPage Page : {TSettingsPage::Main, TSettingsPage::Music, TSettingsPage::Text, TSettingsPage::Exe})
    Walker.Walk(QStringLiteral("settings page %1").arg(int(Page)), [&] {
      if (auto E = Editors.CreateSettingsEditor(Form, SlideShow())) {
        E->SetPage(Page);
        E->ShowModal();
      }
    });
  Walker.Walk(QStringLiteral("face zoom"), [&] {
    if (auto D = Editors.CreateFaceZoomDialog(Form)) D->ShowModal();
  });
  for (TWizardKind Kind : {TWizardKind::Template, TWizardKind::Null})
    Walker.Walk(QStringLiteral("wizard %1").arg(int(Kind)), [&] {
      if (auto W = Editors.CreateWizard(Kind, Form, SlideShow())) W->ShowModalEx(true);
    });
  // The error report, as an uncaught exception opens it.
  Walker.Walk(QStringLiteral("error report"), [&] {
    Form.ApplicationEventsException(TUncaughtException{QStringLiteral("std::runtime_error"), QStringLiteral("x"), {}});
  });
}

}  // namespace

class EveryWindowLanguage : public testing::TestWithParam<langcheck::TShipped> {};

TEST_P(EveryWindowLanguage, NoWindowTheProgramShowsKeepsARussianText) {
  // The real player where OpenGL can be had, so the preview windows open as they do for users.
  const bool Gl = TGlScope::EglAvailable();
  TGlScope GlScope(Gl ? TGlChoice::Egl : TGlChoice::Failing);
  TProgramOptions Options;
  Options.Wire = InstallProgramEditors;
  if (Gl) Options.Factory = OpenGLPlayerFactory();
  TProgramHarness H(Options, ShipProgramData);
  H.FirstActivation();
  H.Form->InitApp();
  // Past the start page into the workspace, as "New project" leads.
  auto* NewProject = H.Find<QAbstractButton>(QStringLiteral("ButtonNewProject"));
  ASSERT_NE(NewProject, nullptr);
  NewProject->click();
  EnsureSlides(*H.Form);
  H.AdvanceClock(1000);
  // A favourite and a music track, so their editors have a row to open.
  ASSERT_GE(H.Form->AddFolder(QStringLiteral("photos"), testenv::TestDir()), 0);
  const QString Song = testenv::WriteFile(QStringLiteral("song.wav"),
                                          fixtures::PcmWav(8000, 1, 8000 * 3, [](int64_t, int) { return 0.0; }));
  H.AudioScope.Audio->AddFile(Song, 3000);
  QMimeData Music;
  Music.setUrls({QUrl::fromLocalFile(Song)});
  ASSERT_TRUE(H.Form->HandleDroppedFiles(Music));

  const langcheck::TShipped L = GetParam();
  auto* Item = H.Find<QAction>(QStringLiteral("LangItem%1").arg(L.Number));
  ASSERT_NE(Item, nullptr);
  Item->trigger();
  ASSERT_TRUE(LanguageFileName.endsWith(QString::fromLatin1(L.Title)));
  langcheck::TWindowWalker Walker;
  // Ending the program, resetting it or changing the language is not what is walked.
  Walker.NeverPress = {QStringLiteral("ItemClose"), QStringLiteral("ItemClearApp")};
  for (int i = 0; i < 8; ++i) Walker.NeverPress << QStringLiteral("LangItem%1").arg(i);
  Walker.BeforeRun = [&] {
    // The window's state follows on its timers.
    if (EnsureSlides(*H.Form)) H.AdvanceClock(1000);
    H.Form->TimeLineWidget()->SelectFrame(0, false);
  };
  WalkProgram(*H.Form, Walker);
  // The walk reached the windows of the menus, of their windows' buttons and of the factory.
  for (const char* Window :
       {"MainForm", "FavoritesForm", "EditForm", "AboutForm", "UpdateForm", "EditSlideForm", "EditNameForm",
        "SettingsForm", "FormFaceZoom", "FormWizard", "FormWizardNull", "ExceptionForm"})
    EXPECT_TRUE(Walker.Seen.contains(QString::fromLatin1(Window))) << Window;
  EXPECT_TRUE(Walker.Findings.isEmpty()) << Walker.Findings.size() << " Russian texts in " << Walker.Runs << " runs:\n"
                                         << Walker.Findings.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryWindowLanguage, testing::ValuesIn(langcheck::ShippedLanguages()),
                         [](const testing::TestParamInfo<langcheck::TShipped>& I) {
                           return QString::fromLatin1(I.param.Title).section(QLatin1Char('.'), 0, 0).toStdString();
                         });
