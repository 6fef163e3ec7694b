/*
 * Drives the main window's commands with the program's own editors installed and checks which
 * dialog opens, on which page, and what remains once it closes. A test queues a handler with
 * QueueModal before it gives the command; the handler receives the dialog, inspects or operates
 * it, and returns the modal result that the command continues with. What the handler sees goes
 * into locals, checked after the command returns. All tests work on the show reached through
 * SlideShow(), which the harness fills with two photo slides.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "app/MainForm.h"
#include "app/program/ProgramEditors.h"
#include "controls/TimeLine.h"
#include "editors/EditNameForm.h"
#include "editors/EditSlideForm.h"
#include "editors/FormCutMusic.h"
#include "editors/FormFaceZoom.h"
#include "editors/FormWizard.h"
#include "editors/FormWizardNull.h"
#include "editors/MusicListWidget.h"
#include "editors/SettingsForm.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/WavFixture.h"

namespace {

// The window with the program's own editors.
struct TProgramEditorsHarness : TMainFormHarness {
  // The base has built Form by now, so the editors can be installed on it. The loop makes p1.png
  // and p2.png, so slide index 1 is the photo p2.png, which the title-template test relies on.
  TProgramEditorsHarness() {
    InstallProgramEditors(*Form);
    SlideShow().ProgressForm = &Progress;
    for (int i = 1; i <= 2; ++i)
      SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("p%1.png").arg(i), QColor(60 * i, 90, 30)));
  }
  // A destructor's body runs before the members are destroyed, so the show lets go of Progress
  // while it still exists.
  ~TProgramEditorsHarness() { SlideShow().ProgressForm = nullptr; }
  TFakeProgress Progress;
};

}  // namespace

TEST(ProgramEditors, TheSlideEditorOpensOnItsPageAndCloses) {
  TProgramEditorsHarness H;
  QString Seen;
  // No page has index -1, so the check below also fails if the handler never ran.
  int Page = -1;
  bool Visible = false;
  H.Ui.QueueModal([&](QObject* W) {
    auto* Form = qobject_cast<QDialog*>(W);
    EXPECT_NE(dynamic_cast<TEditSlideForm*>(W), nullptr);
    if (!Form) return 0;
    Form->show();
    Visible = Form->isVisible();
    Page = static_cast<TEditSlideForm*>(Form)->PageControl1->currentIndex();
    Seen = Form->parentWidget() ? Form->parentWidget()->objectName() : QString();
    // done() stores the result and hides the dialog without an event loop, so result() can be
    // handed back at once.
    Form->done(kModalCancelled);
    return Form->result();
  });
  H.Form->TimeLineStarClick(1);
  EXPECT_TRUE(Visible);
  EXPECT_EQ(Page, kSlideEditorEffectsPage);
  EXPECT_EQ(Seen, QStringLiteral("MainForm"));
  // An empty queue shows that the command really opened a modal window and used up the handler.
  EXPECT_TRUE(H.Ui.ModalHandlers.empty());
  // Freed: no editor is left under the window.
  EXPECT_TRUE(H.Form->findChildren<TEditSlideForm*>().isEmpty());
  EXPECT_NE(H.Form->PlayerSlideShow(), nullptr);
}

TEST(ProgramEditors, ATemplateThatDoesNotLoadOpensNoEditor) {
  TProgramEditorsHarness H;
  // The test's program folder has no default template beside it.
  ASSERT_FALSE(QFile::exists(TTemplatesManager::DefaultTemplateFile()));
  // The handler is here only to notice an editor that should not open; it stays queued when the
  // test passes.
  bool Shown = false;
  H.Ui.QueueModal([&](QObject*) {
    Shown = true;
    return kModalCancelled;
  });
  H.Form->NewTemplateButtonClick();
  EXPECT_FALSE(Shown);
  EXPECT_TRUE(H.Form->findChildren<TEditSlideForm*>().isEmpty());
  EXPECT_NE(H.Form->PlayerSlideShow(), nullptr);
}

TEST(ProgramEditors, FaceZoomRunsOnTheSelectedSlides) {
  TProgramEditorsHarness H;
  WriteUserSetting(QStringLiteral("ZoomFace"), QStringLiteral("1"));
  H.Form->TimeLineWidget()->SelectFrame(0, false);
  bool Dialog = false;
  // The dialog is neither shown nor run: returning 1 is enough to make the command go ahead, while
  // the 2 of the next test makes it stop.
  H.Ui.QueueModal([&](QObject* W) {
    Dialog = dynamic_cast<TFormFaceZoom*>(W) != nullptr;
    return 1;
  });
  // Cleared after the harness has added its slides, so a true value afterwards can only come from
  // the command.
  SlideShow().Modified = false;
  H.Form->ItemFaceDetectClick();
  EXPECT_TRUE(Dialog);
  // The run marks the show modified whatever it found.
  EXPECT_TRUE(SlideShow().Modified);
  EXPECT_TRUE(H.Form->findChildren<TFormFaceZoom*>().isEmpty());
  EXPECT_EQ(H.Form->SmallZoom(), 0);
}

TEST(ProgramEditors, FaceZoomCancelledChangesNothing) {
  TProgramEditorsHarness H;
  H.Form->TimeLineWidget()->SelectFrame(0, false);
  H.Ui.QueueModal([](QObject*) { return 2; });
  SlideShow().Modified = false;
  H.Form->ItemFaceDetectClick();
  EXPECT_FALSE(SlideShow().Modified);
}

TEST(ProgramEditors, EachEditorOfTheInstalledFactoryOpensAndClosesOffscreen) {
  struct TCase {
    const char* Name;
    std::function<void(TMainForm&)> Command;
    // Whether the modal window is the editor the command asks for, on the right page.
    std::function<bool(QObject*)> IsExpected;
  };
  // Builds a check for one settings page. Page is captured by value because the returned function
  // is called long after SettingsOn has returned.
  const auto SettingsOn = [](int Page) {
    return [Page](QObject* W) {
      auto* F = dynamic_cast<TSettingsForm*>(W);
      return F && F->ActivePage() == Page;
    };
  };
  const TCase Cases[] = {
      {"slide editor", [](TMainForm& F) { F.TimeLineTextClick(0); },
       [](QObject* W) {
         auto* F = dynamic_cast<TEditSlideForm*>(W);
         return F && F->PageControl1->currentIndex() == kSlideEditorTextPage;
       }},
      {"template editor", [](TMainForm& F) { F.NewTemplateButtonClick(); },
       [](QObject* W) { return dynamic_cast<TEditSlideForm*>(W) != nullptr; }},
      {"settings", [](TMainForm& F) { F.SettingsButtonClick(); }, SettingsOn(0)},
      {"settings music", [](TMainForm& F) { F.ItemSettings2Click(); }, SettingsOn(1)},
      {"settings text", [](TMainForm& F) { F.AutoTextItemClick(); }, SettingsOn(3)},
      {"settings exe", [](TMainForm& F) { F.ItemSettingsExeClick(); }, SettingsOn(4)},
      {"template wizard", [](TMainForm& F) { F.ItemTemplateProjectClick(); },
       [](QObject* W) { return dynamic_cast<TFormWizard*>(W) != nullptr; }},
      {"new-show wizard", [](TMainForm& F) { F.ItemMasterSlideShowNullClick(); },
       [](QObject* W) { return dynamic_cast<TFormWizardNull*>(W) != nullptr; }},
  };
  for (const TCase& C : Cases) {
    // A new window for each case, so a dialog, wait cursor or disabled window found at the end
    // belongs to the case named in the failure.
    TProgramEditorsHarness H;
    // The default template the new-template command opens, beside the program.
    const QString Default = TTemplatesManager::DefaultTemplateFile();
    // QFile::copy does not create folders, so the target's folder has to be there first.
    QDir().mkpath(QFileInfo(Default).absolutePath());
    // QFile::copy also refuses to overwrite, so a file left by an earlier case counts as success
    // and is not copied again.
    ASSERT_TRUE(QFile::exists(Default) ||
                QFile::copy(testenv::SourceDir() + QStringLiteral("/data/Templates/default/Template.vntf"), Default));
    SlideShow().Modified = false;
    bool Expected = false, Visible = false;
    H.Ui.QueueModal([&](QObject* W) {
      auto* Dialog = qobject_cast<QDialog*>(W);
      // Checked before show(), so the page seen is the one the command chose.
      Expected = C.IsExpected(W);
      if (!Dialog) return 0;
      Dialog->show();
      Visible = Dialog->isVisible();
      Dialog->done(kModalCancel);
      return Dialog->result();
    });
    C.Command(*H.Form);
    EXPECT_TRUE(Expected) << C.Name;
    EXPECT_TRUE(Visible) << C.Name;
    EXPECT_TRUE(H.Ui.ModalHandlers.empty()) << C.Name;
    // Freed, and nothing of the run is left on the window.
    EXPECT_TRUE(H.Form->findChildren<QDialog*>().isEmpty()) << C.Name;
    // Qt keeps override cursors on a stack; null means that each one set during the command was
    // restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << C.Name;
    EXPECT_TRUE(H.Form->isEnabled()) << C.Name;
  }
}

// Closing a wizard is cancelling it: Escape and the title bar's close give Cancel, and the
// window keeps its start page, as after the "Cancel" button.
TEST(ProgramEditors, EscapeOrClosingEndsEitherWizardWithCancel) {
  struct TCase {
    const char* Name;
    std::function<void(TMainForm&)> Command;
    std::function<void(QDialog*)> Close;
  };
  // sendEvent delivers the key straight to the dialog, so neither keyboard focus nor an active
  // window is needed.
  const auto Escape = [](QDialog* D) {
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(D, &Press);
  };
  const auto TitleBar = [](QDialog* D) { D->close(); };
  const auto Button = [](QDialog* D) { D->findChild<QPushButton*>(QStringLiteral("ButtonClose"))->click(); };
  const auto Template = [](TMainForm& F) { F.ItemTemplateProjectClick(); };
  const auto Null = [](TMainForm& F) { F.ItemMasterSlideShowNullClick(); };
  const TCase Cases[] = {
      {"template wizard, Escape", Template, Escape},  {"template wizard, title bar", Template, TitleBar},
      {"template wizard, Cancel", Template, Button},  {"new-show wizard, Escape", Null, Escape},
      {"new-show wizard, title bar", Null, TitleBar}, {"new-show wizard, Cancel", Null, Button},
  };
  for (const TCase& C : Cases) {
    TProgramEditorsHarness H;
    SlideShow().Modified = false;
    int Hidden = 0, Result = -1;
    // Counts the requests to hide the start page instead of carrying them out; a cancelled wizard
    // must make none.
    H.Form->Seams.HideFrame = [&] { ++Hidden; };
    H.Ui.QueueModal([&](QObject* W) {
      auto* Dialog = qobject_cast<QDialog*>(W);
      if (!Dialog) return 0;
      // exec() blocks until the dialog ends, so the closing step is queued first and runs inside
      // exec()'s own event loop. With Dialog as its context, the timer is dropped if the dialog is
      // destroyed before it fires.
      QTimer::singleShot(0, Dialog, [&C, Dialog] { C.Close(Dialog); });
      Result = Dialog->exec();
      return Result;
    });
    C.Command(*H.Form);
    EXPECT_EQ(Result, kModalCancel) << C.Name;
    EXPECT_EQ(Hidden, 0) << C.Name;
    EXPECT_TRUE(H.Ui.ModalHandlers.empty()) << C.Name;
  }
}

TEST(ProgramEditors, MusicTrimmingOpensTheSelectedTrackInTheSettings) {
  TProgramEditorsHarness H;
  QStringList Songs;
  for (int i = 0; i < 2; ++i) {
    // Silence of 8000 * 3 frames at 8000 Hz lasts 3 seconds, matching the 3000 ms given to the
    // audio fixture below.
    Songs << testenv::WriteFile(QStringLiteral("song%1.wav").arg(i),
                                fixtures::PcmWav(8000, 1, 8000 * 3, [](int64_t, int) { return 0.0; }));
    H.Audio->AddFile(Songs.last(), 3000);
  }
  // The audio library comes with the deferred start.
  H.Form->InitApp();
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Songs[0]), QUrl::fromLocalFile(Songs[1])});
  ASSERT_TRUE(H.Form->HandleDroppedFiles(Data));
  ASSERT_EQ(SlideShow().CountTracks(), 2);
  // The second track is selected, so the expected index 1 cannot be mistaken for a list that
  // merely starts on its first row.
  H.Form->TimeLineWidget()->SelectMusic(1);
  int Page = -1, Track = -1;
  bool Trimming = false;
  H.Ui.QueueModal([&](QObject* W) {
    auto* F = dynamic_cast<TSettingsForm*>(W);
    if (!F) return 0;
    F->show();
    Page = F->ActivePage();
    Track = F->MusicList->ItemIndex();
    // The trimming form is searched for among the settings form's children and must be visible,
    // since one that exists but is hidden would not show that trimming was opened.
    for (auto* Cut : F->findChildren<TFormCutMusic*>()) Trimming = Trimming || Cut->isVisible();
    auto* Dialog = static_cast<QDialog*>(F);
    Dialog->done(kModalCancel);
    return Dialog->result();
  });
  H.Form->ItemMusicCutClick();
  EXPECT_EQ(Page, 1);
  EXPECT_EQ(Track, 1);
  EXPECT_TRUE(Trimming);
  EXPECT_TRUE(H.Form->findChildren<TSettingsForm*>().isEmpty());
}

TEST(ProgramEditors, ACellDroppedOnTheTitleSlidesBecomesATemplateOfTheGivenName) {
  TProgramEditorsHarness H;
  const QString User = H.Form->TemplatesManager().TemplatesFolder();
  // The category folders must exist before LoadTemplates reads them. The names are appended
  // without a separator, so TemplatesFolder() has to end with one.
  for (const char* Category : {"1. Static", "2. Animated", "3. My templates"}) QDir().mkpath(User + Category);
  H.Form->TemplatesManager().LoadTemplates();
  H.Form->TimeLineWidget()->SelectFrame(1, false);
  bool Asked = false;
  H.Ui.QueueModal([&](QObject* W) {
    auto* D = dynamic_cast<TEditNameForm*>(W);
    Asked = D != nullptr;
    if (!D) return 0;
    // The name is entered and OK called directly, so the dialog is never shown and result()
    // returns what OKBtnClick set.
    D->Edit1->setText(QStringLiteral("Beach"));
    D->OKBtnClick();
    return D->result();
  });
  ASSERT_TRUE(H.Form->OnSaveSlideAsTemplate);
  H.Form->OnSaveSlideAsTemplate();
  EXPECT_TRUE(Asked);
  ASSERT_FALSE(H.Ui.Messages().empty());
  EXPECT_EQ(H.Ui.Messages().back().Text, MSG_TEMP_SAVE);
  int CanvasH = 0;
  std::unique_ptr<TSlide> Saved;
  // ReadTemplate returns an empty string on success. Categories count from 0, so 2 is "3. My
  // templates", where the new template is expected under the typed name.
  ASSERT_TRUE(H.Form->TemplatesManager().ReadTemplate(2, QStringLiteral("Beach"), CanvasH, Saved).isEmpty());
  ASSERT_NE(Saved->ImageObject(), nullptr);
  // Only the file name is compared, because the saved template may refer to the photo by another
  // path. The name p2.png proves that the selected slide, index 1, was saved and not the first.
  EXPECT_EQ(QFileInfo(Saved->ImageObject()->FileName).fileName(), QStringLiteral("p2.png"));
  // The hidden editor is gone and the player is there again.
  EXPECT_TRUE(H.Form->findChildren<TEditSlideForm*>().isEmpty());
  EXPECT_NE(H.Form->PlayerSlideShow(), nullptr);
}
