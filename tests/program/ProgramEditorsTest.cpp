#include <gtest/gtest.h>

#include <QDialog>
#include <QTabWidget>

#include "app/MainForm.h"
#include "app/program/ProgramEditors.h"
#include "controls/TimeLine.h"
#include "editors/EditSlideForm.h"
#include "editors/FormFaceZoom.h"
#include "foundation/RegistrySettings.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ShowFixtures.h"

namespace {

// The window with the program's own editors.
struct TProgramEditorsHarness : TMainFormHarness {
  TProgramEditorsHarness() {
    Form->EditorFactory = CreateProgramEditorFactory();
    SlideShow().ProgressForm = &Progress;
    for (int i = 1; i <= 2; ++i)
      SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("p%1.png").arg(i), QColor(60 * i, 90, 30)));
  }
  ~TProgramEditorsHarness() { SlideShow().ProgressForm = nullptr; }
  TFakeProgress Progress;
};

}  // namespace

TEST(ProgramEditors, TheSlideEditorOpensOnItsPageAndCloses) {
  TProgramEditorsHarness H;
  QString Seen;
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
    Form->done(kModalCancelled);
    return Form->result();
  });
  H.Form->TimeLineStarClick(1);
  EXPECT_TRUE(Visible);
  EXPECT_EQ(Page, kSlideEditorEffectsPage);
  EXPECT_EQ(Seen, QStringLiteral("MainForm"));
  EXPECT_TRUE(H.Ui.ModalHandlers.empty());
  // Freed: no editor is left under the window.
  EXPECT_TRUE(H.Form->findChildren<TEditSlideForm*>().isEmpty());
  EXPECT_NE(H.Form->PlayerSlideShow(), nullptr);
}

TEST(ProgramEditors, ATemplateThatDoesNotLoadOpensNoEditor) {
  TProgramEditorsHarness H;
  // The test's program folder has no default template beside it.
  ASSERT_FALSE(QFile::exists(TTemplatesManager::DefaultTemplateFile()));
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
  H.Ui.QueueModal([&](QObject* W) {
    Dialog = dynamic_cast<TFormFaceZoom*>(W) != nullptr;
    return 1;
  });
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
