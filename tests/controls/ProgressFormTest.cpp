/*
 * Checks a progress dialog that disables its owner while shown and lets the user cancel a running
 * loop. The tests drive it as a caller would: prepare it with SetSettingsDlg, show it, set the
 * position for each item, let queued events run, read Stop, and hide it at the end. Cancelling by
 * button, key or close request only raises Stop; the dialog stays visible until the caller hides
 * it. The last tests cover texts taken from a language file and the fake used in place of the
 * dialog.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

#include "controls/ProgressForm.h"
#include "foundation/Localization.h"
#include "platform/core/Math.h"
#include "platform/widgets/WidgetTranslators.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/MouseEvents.h"

namespace {

// Sends both halves of a keystroke straight to the widget, so the result does not depend on which
// window has the focus. sendEvent returns after the event is handled, which lets the caller check
// the outcome at once.
void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A click as the user makes it: refused by Qt when the button (or its window) is disabled.
void ClickCancel(TProgressForm& f) {
  QPushButton* b = f.CancelBtn();
  mouse::Press(b, 5, 5);
  mouse::Release(b, 5, 5);
}

// Tells whether the widget agreed to close. A close event starts out accepted, so false means the
// widget refused it. Unlike close(), sending the event does not hide anything by itself.
bool CloseRequest(QWidget* w) {
  QCloseEvent e;
  QApplication::sendEvent(w, &e);
  return e.isAccepted();
}

// The form takes the main window as parent and is declared after it, so it is destroyed first and
// the parent never deletes it a second time.
struct ProgressFormTest : testing::Test {
  QWidget mainWindow;
  TProgressForm form{&mainWindow};
  void SetUp() override {
    mainWindow.resize(800, 600);
    mainWindow.show();
  }

  // The callers' protocol: prepare, show, step through the items with window messages
  // running, hide in a clean-up that also runs on an error. Returns the items done.
  int RunLoop(int count, bool cancellable, const std::function<void(int)>& atItem = {}) {
    form.SetSettingsDlg(&mainWindow, cancellable);
    form.Show();
    // The destructor runs on a normal end, on a break and while an exception unwinds, so the owner
    // does not stay disabled.
    struct HideGuard {
      TProgressForm& f;
      ~HideGuard() { f.Hide(); }
    } guard{form};
    int done = 0;
    for (int i = 0; i < count; ++i) {
      // Ten items give 0, 10, 20 and so on: item 3 of 10 shows 30. The last item shows 90, so the
      // loop itself never reaches 100.
      form.SetPosition(Round(double(i) / count * 100));
      if (atItem) atItem(i);
      // Events are handled before Stop is read, so a click queued by atItem takes effect within
      // the same item and that item is not counted as done.
      QCoreApplication::processEvents();
      if (form.Stop()) break;
      ++done;
    }
    return done;
  }
};

TEST_F(ProgressFormTest, DesignedState) {
  EXPECT_EQ(form.objectName(), QStringLiteral("ProgressForm"));
  EXPECT_EQ(form.GroupBox1()->objectName(), QStringLiteral("GroupBox1"));
  EXPECT_EQ(form.ProgressBar()->objectName(), QStringLiteral("ProgressBar"));
  EXPECT_EQ(form.CancelBtn()->objectName(), QStringLiteral("CancelBtn"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Загрузка..."));
  EXPECT_EQ(form.GroupBox1()->title(), QStringLiteral("Пожалуйста подождите..."));
  EXPECT_EQ(form.CancelBtn()->text(), QStringLiteral("Отмена"));
  // Cancel is off until SetSettingsDlg makes the run cancellable.
  EXPECT_FALSE(form.CancelBtn()->isEnabled());
  EXPECT_FALSE(form.isModal());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.ProgressBar()->minimum(), 0);
  EXPECT_EQ(form.ProgressBar()->maximum(), 100);
  EXPECT_EQ(form.size(), QSize(400, 120));
  EXPECT_EQ(form.CancelBtn()->geometry(), QRect(271, 75, 113, 33));
  EXPECT_EQ(form.GroupBox1()->geometry(), QRect(12, 12, 376, 57));
  EXPECT_FALSE(form.Visible());
}

TEST_F(ProgressFormTest, SetSettingsDlgPreparesWithoutShowing) {
  // Sets a nonzero position first, so that the 0 expected below proves that preparing resets it.
  form.SetPosition(40);
  form.SetSettingsDlg(&mainWindow, false);
  EXPECT_EQ(form.ParentForm(), &mainWindow);
  EXPECT_EQ(form.size(), QSize(400, 90));
  EXPECT_FALSE(form.CancelBtn()->isEnabled());
  EXPECT_TRUE(form.CancelBtn()->isHidden());
  EXPECT_EQ(form.Position(), 0);
  EXPECT_FALSE(form.Visible());

  form.SetSettingsDlg(nullptr, true);  // nil keeps the previous owner
  EXPECT_EQ(form.ParentForm(), &mainWindow);
  EXPECT_EQ(form.size(), QSize(400, 120));
  EXPECT_TRUE(form.CancelBtn()->isEnabled());
  EXPECT_FALSE(form.CancelBtn()->isHidden());
  EXPECT_EQ(form.CancelBtn()->geometry(), QRect(271, 75, 113, 33));
}

TEST_F(ProgressFormTest, CancelClickedWithTheOwnerDisabledStopsTheLoop) {
  bool ownerDisabled = false, dialogEnabled = false;
  const int done = RunLoop(10, true, [&](int i) {
    if (i != 3) return;
    // Read inside the loop, since hiding the form enables the owner again before RunLoop returns.
    ownerDisabled = !mainWindow.isEnabled();
    dialogEnabled = form.isEnabled() && form.CancelBtn()->isEnabled();
    // The zero timer fires in processEvents, after this callback has returned. The click therefore
    // lands in item 3: three items are done and the position stays at 30.
    QTimer::singleShot(0, &form, [this] { ClickCancel(form); });
  });
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(dialogEnabled);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(form.Position(), 30);
  // Stop outlives Hide, so a caller can still ask after the clean-up whether the run was
  // cancelled.
  EXPECT_TRUE(form.Stop());
  EXPECT_FALSE(form.CancelBtn()->isEnabled());
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(mainWindow.isEnabled());  // enabled again on hiding
}

TEST_F(ProgressFormTest, EscAndEnterCancelOnce) {
  for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
    // Visible can only store 0 or 1 here, so -1 still being there shows that item 3 was never
    // reached.
    int again = -1;
    const int done = RunLoop(10, true, [&](int i) {
      if (i == 2) QTimer::singleShot(0, &form, [this, key] { Key(&form, key); });
      if (i == 3) {
        again = form.Visible();  // Esc never hid it
        Key(&form, key);         // the button is disabled now: nothing more happens
      }
    });
    EXPECT_EQ(done, 2) << key;
    EXPECT_TRUE(form.Stop());
    EXPECT_EQ(again, -1) << "the loop saw Stop at its next item";
  }
  // Esc while visible does not hide the dialog.
  form.SetSettingsDlg(&mainWindow, true);
  form.Show();
  Key(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(form.Stop());
  // The cancel is already in and the button is off; a further Esc must not fall through to a
  // dialog's usual reaction of hiding.
  Key(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.Visible());
  form.Hide();
}

TEST_F(ProgressFormTest, CloseRequestCancelsAndNeverCloses) {
  form.SetSettingsDlg(&mainWindow, true);
  form.Show();
  EXPECT_FALSE(CloseRequest(&form));
  EXPECT_TRUE(form.Stop());
  EXPECT_TRUE(form.Visible());
  // close() asks through the same event and reports false when it is refused, leaving the form on
  // screen.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.Visible());
  form.Hide();

  form.SetSettingsDlg(&mainWindow, false);  // not cancellable: refused, nothing set
  form.Show();
  EXPECT_FALSE(CloseRequest(&form));
  EXPECT_FALSE(form.Stop());
  // With cancelling switched off, the keys must have as little effect as the close request.
  Key(&form, Qt::Key_Escape);
  Key(&form, Qt::Key_Return);
  EXPECT_FALSE(form.Stop());
  EXPECT_TRUE(form.Visible());
  form.Hide();
}

TEST_F(ProgressFormTest, ReactivationKeepsACancelButShowingAgainClearsIt) {
  form.SetSettingsDlg(&mainWindow, true);
  form.Show();
  ClickCancel(form);
  ASSERT_TRUE(form.Stop());
  // Leaving the window and coming back during a run must not lose the user's cancel, so Stop has
  // to survive these events.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&form, &deactivate);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  form.activateWindow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.Stop());
  form.Hide();

  // A complete run of 5 shows that the old cancel was cleared; a Stop left over would have ended
  // the loop at its first item with 0 done.
  const int done = RunLoop(5, true);
  EXPECT_EQ(done, 5);
  EXPECT_FALSE(form.Stop());
  EXPECT_TRUE(form.CancelBtn()->isEnabled());
}

TEST_F(ProgressFormTest, AnErrorInTheLoopStillEnablesTheOwner) {
  EXPECT_THROW(RunLoop(10, true,
                       [&](int i) {
                         // Leaves the loop at item 4, so only the guard in RunLoop can hide the
                         // form.
                         if (i == 4) throw std::runtime_error("broken item");
                       }),
               std::runtime_error);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ProgressFormTest, WithoutAnOwnerNothingIsDisabled) {
  TProgressForm lone;
  lone.SetSettingsDlg(nullptr, true);
  lone.Show();
  EXPECT_TRUE(lone.isEnabled());
  lone.Hide();
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST(ProgressFormTexts, TranslatedFromTheLanguageFile) {
  InstallWidgetTranslators();
  // The language data must be in place before the form is built. It is dropped right after, so the
  // texts checked below were taken during construction, and later tests do not inherit this
  // global.
  LanguageIni = TLanguageIni::FromText(QStringLiteral(
      "[ProgressForm]\r\nProgressForm.Caption=Loading...\r\nProgressForm.GroupBox1.Caption=Please wait...\r\n"
      "ProgressForm.CancelBtn.Caption=Cancel\r\n"));
  TProgressForm f;
  LanguageIni.reset();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Loading..."));
  EXPECT_EQ(f.GroupBox1()->title(), QStringLiteral("Please wait..."));
  EXPECT_EQ(f.CancelBtn()->text(), QStringLiteral("Cancel"));
}

TEST(FakeProgress, RecordsAndStopsWhereAsked) {
  TFakeProgress p;
  QObject owner;
  // The four items give 0, 25, 50 and 75. Stop turns true at 50, the third item, so two are done
  // and 75 is never recorded.
  p.StopAtPosition = 50;
  p.SetSettingsDlg(&owner, true);
  p.Show();
  int done = 0;
  for (int i = 0; i < 4; ++i) {
    p.SetPosition(Round(double(i) / 4 * 100));
    if (p.Stop()) break;
    ++done;
  }
  p.Hide();
  EXPECT_EQ(done, 2);
  EXPECT_EQ(p.Positions, std::vector<int>({0, 25, 50}));
  EXPECT_EQ(p.ParentForm(), &owner);
  EXPECT_FALSE(p.Visible());
  p.SetSettingsDlg(nullptr, false);  // not cancellable: Cancel does nothing
  EXPECT_EQ(p.ParentForm(), &owner);
  p.PressCancel();
  // Stop was true at the end of the loop, so this also shows that the earlier cancel did not carry
  // over.
  EXPECT_FALSE(p.Stop());
}

}  // namespace
