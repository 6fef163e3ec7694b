// The converter's windows and the player program's password box, as the programs make them:
// in the language the user chose, titled with the product name, and with no Russian text in
// any shipped language but Russian.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "controls/ProgressForm.h"
#include "export/ShowPlayer.h"
#include "export/converter/ConvertWindows.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/WidgetUiService.h"
#include "tests/support/LanguageCoverage.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WindowWalk.h"

namespace {

// The language the user chose in the program, stored where the program stores it.
void StoreLanguage(int Number) {
  TRegistry Registry;
  // A failed ASSERT in a void helper returns from the helper alone. The test is marked as failed,
  // but its body goes on after StoreLanguage.
  ASSERT_TRUE(OpenProductKey(Registry, RegistryProductName, MakerName));
  // The registry holds the language id, not the index the tests count with, so the number is
  // converted first: index 0 stands for English and index 2 for German in the tests below.
  Registry.WriteInteger(QStringLiteral("Language"), LanguageIndexToLangId(Number));
}

// The loaded texts and the product name are shared by the whole process, so TearDown puts both
// back; otherwise the last language of one test would leak into the next.
class ConverterWindows : public ::testing::Test {
 protected:
  void SetUp() override { langcheck::ShipAllLanguages(testenv::TestDir() + QStringLiteral("/program")); }
  void TearDown() override {
    RestoreBuiltInTexts();
    SetUiProductName(ProductName);
  }
  // As a member it is built before SetUp runs and destroyed after TearDown, so the program folder
  // is already in place when the language files are put there.
  testenv::ProgramFolderAt Program{testenv::TestDir() + QStringLiteral("/program/")};
};

}  // namespace

TEST_F(ConverterWindows, FollowTheStoredLanguageAndTheProductName) {
  StoreLanguage(0);
  // The choice must be stored before this call, and the forms made after it: each form is checked
  // against the texts loaded here.
  StartConverterLanguage();
  ASSERT_TRUE(LanguageFileName.endsWith(QStringLiteral("English.ini")));
  // Message boxes without a window and every title carry the product name of the other windows.
  EXPECT_EQ(UiProductName(), InternationalProductName);
  auto Progress = CreateConvertProgressForm();
  EXPECT_EQ(Progress->GroupBox1()->title(), QStringLiteral("Please wait..."));
  EXPECT_EQ(Progress->CancelBtn()->text(), QStringLiteral("Cancel"));
  // The form itself is never shown, so isVisible() would be false; isVisibleTo asks whether the
  // button would appear once the form does.
  EXPECT_TRUE(Progress->CancelBtn()->isVisibleTo(Progress.get()));
  EXPECT_EQ(Progress->windowTitle(), QStringLiteral("0% - ") + InternationalProductName);
  // A quarter done in 10,000 ms puts the whole at 40 seconds, so 30 seconds are left.
  EXPECT_EQ(ConvertProgressTitle(25, 100, 10000), QStringLiteral("25% - 0:30 left - ") + InternationalProductName);

  StoreLanguage(2);
  StartConverterLanguage();
  ASSERT_TRUE(LanguageFileName.endsWith(QStringLiteral("German.ini")));
  auto German = CreateConvertProgressForm();
  EXPECT_EQ(German->CancelBtn()->text(), QStringLiteral("Abbrechen"));
  EXPECT_EQ(ConvertProgressTitle(25, 100, 10000), QStringLiteral("25 % - noch 0:30 - ") + InternationalProductName);
}

TEST_F(ConverterWindows, TheDoneBoxSaysWhereTheVideoIsAndOpensIt) {
  StoreLanguage(0);
  StartConverterLanguage();
  // With the scripted service in place, opening the video or its folder is recorded as a call
  // instead of starting another program.
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  const QString Video = testenv::TestDir() + QStringLiteral("/out/My show.mp4");
  // One row per button: its object name, the service call it should make and the dialog result.
  // MessageBox in the Call column marks the button that makes no call at all.
  struct TCase {
    const char* Button;
    TUiCallKind Call;
    int Result;
  };
  const TCase Cases[] = {{"ButtonOpenFile", TUiCallKind::OpenDocument, 1},
                         {"ButtonOpenFolder", TUiCallKind::RevealInFileManager, 1},
                         {"ButtonClose", TUiCallKind::MessageBox, QDialog::Rejected}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Button);
    Ui.Clear();
    // 65,400 ms is 65.4 seconds, which the length label shows as 1:05.
    TConvertDoneForm Box(Video, 65'400);
    EXPECT_EQ(Box.windowTitle(), InternationalProductName);
    EXPECT_EQ(Box.Label1->text(), QStringLiteral("The video is ready."));
    EXPECT_EQ(Box.LabelFile->text(), QStringLiteral("File: ") + Video);
    EXPECT_EQ(Box.LabelLength->text(), QStringLiteral("Length: 1:05"));
    EXPECT_EQ(Box.ButtonOpenFile->text(), QStringLiteral("Open"));
    EXPECT_EQ(Box.ButtonOpenFolder->text(), QStringLiteral("Open folder"));
    EXPECT_EQ(Box.ButtonClose->text(), QStringLiteral("Close"));
    Box.show();
    // The button is looked up by object name, so renaming it in the form breaks this line. click()
    // runs the handlers before it returns, so the result can be read at once.
    Box.findChild<QPushButton*>(QString::fromLatin1(C.Button))->click();
    EXPECT_FALSE(Box.isVisible());
    EXPECT_EQ(Box.result(), C.Result);
    if (C.Call == TUiCallKind::MessageBox) {
      EXPECT_TRUE(Ui.Calls.empty());
    } else {
      ASSERT_EQ(Ui.Calls.size(), 1u);
      EXPECT_EQ(Ui.Calls[0].Kind, C.Call);
      EXPECT_EQ(Ui.Calls[0].Text, Video);
    }
  }
}

// The converter's windows and the player's password prompt, walked in every shipped language
// but Russian: the windows read and every button pressed, the prompt and its answer box read.
TEST_F(ConverterWindows, NoRussianTextInAnyShippedLanguage) {
  for (const langcheck::TShipped& L : langcheck::ShippedLanguages()) {
    SCOPED_TRACE(L.Title);
    StoreLanguage(L.Number);
    StartConverterLanguage();
    ASSERT_TRUE(LanguageFileName.endsWith(QString::fromLatin1(L.Title)));
    // A new walker for each language keeps its windows, calls and findings apart from those of the
    // language before.
    langcheck::TWindowWalker Walker;
    Walker.Walk(QStringLiteral("converter progress"), [] {
      auto Form = CreateConvertProgressForm();
      UiService().RunModal(Form.get());
    });
    Walker.Walk(QStringLiteral("converter done"), [] {
      TConvertDoneForm Box(testenv::TestDir() + QStringLiteral("/v.mp4"), 3000);
      UiService().RunModal(&Box);
    });
    ASSERT_TRUE(LoadShowLanguage(LanguageFileName));
    Walker.Walk(QStringLiteral("player"), [&] {
      // The wrong answer is queued before the prompt asks for it. It doesn't match the password,
      // so one prompt is followed by one message, as counted below.
      Walker.QueuePassword(QStringLiteral("wrong"));
      AskShowPassword(QStringLiteral("secret"), ProductName);
    });
    EXPECT_EQ(Walker.Seen, QStringList({QStringLiteral("ProgressForm"), QStringLiteral("ConvertDoneForm")}));
    EXPECT_EQ(Walker.CallsOf(TUiCallKind::AskPassword).size(), 1u);
    EXPECT_EQ(Walker.Messages().size(), 1u);
    EXPECT_TRUE(Walker.Findings.isEmpty()) << Walker.Findings.join(QLatin1Char('\n')).toStdString();
  }
}

// The password box as users see it: the toolkit's own dialog, read while it runs and cancelled.
TEST_F(ConverterWindows, ThePasswordBoxOnScreenHasNoRussianText) {
  TWidgetUiService Widgets;
  TUiServiceScope Scope(&Widgets);
  for (const langcheck::TShipped& L : langcheck::ShippedLanguages()) {
    SCOPED_TRACE(L.Title);
    ReloadLanguage(L.Number);
    ASSERT_TRUE(LoadShowLanguage(LanguageFileName));
    QStringList Found;
    bool Seen = false;
    // AskShowPassword blocks until its box closes, so the reading is queued beforehand and runs
    // inside the box's own event loop. If no modal box is up by then, Seen stays false.
    QTimer::singleShot(0, [&] {
      QWidget* Box = QApplication::activeModalWidget();
      if (!Box) return;
      Seen = true;
      Box->setObjectName(QStringLiteral("PasswordBox"));
      Found = langcheck::CyrillicTexts(Box);
      // Rejecting closes the box as Cancel does; without it the call below would wait for a user.
      // It is also why that call must return false.
      if (auto* D = qobject_cast<QDialog*>(Box)) D->reject();
    });
    EXPECT_FALSE(AskShowPassword(QStringLiteral("secret"), ProductName));
    EXPECT_TRUE(Seen);
    EXPECT_TRUE(Found.isEmpty()) << Found.join(QLatin1Char('\n')).toStdString();
  }
}
