// The template-name dialog: typing and pasting, OK's rules, the replace question, Cancel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include "editors/EditNameForm.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

// Key code 0 leaves the character only in the event's text, so the box must judge the text.
// sendEvent runs the handler before it returns, so a caller can check the box at once.
void Type(QWidget* W, QChar C) {
  QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
  QApplication::sendEvent(W, &Press);
}

class TemplateNameDialog : public ::testing::Test {
 protected:
  // Holiday, under the third category folder, is the one template on disk. TemplatesCategory 2
  // counts from zero and so goes with 3 Mine.
  void SetUp() override {
    QDir().mkpath(testenv::TestDir() + "/prog/Templates/1 Static");
    QDir().mkpath(testenv::TestDir() + "/prog/Templates/2 Animated");
    QDir().mkpath(testenv::TestDir() + "/prog/Templates/3 Mine/Holiday");
    testenv::WriteFile("prog/Templates/3 Mine/Holiday/Template.vntf", "x");
    testenv::WriteFile("prog/Templates/3 Mine/Holiday/Template.jpg", "x");
    Dialog.TemplatesCategory = 2;
    Dialog.TemplatesManager = &Main.TemplatesManager();
  }
  // Members are built in this order and destroyed in reverse: the program folder is set before
  // Main and Dialog exist, and Scope ends before the Ui it points to.
  testenv::ProgramFolderAt Program{testenv::TestDir() + "/prog/"};
  TScriptedUiService Ui;
  TUiServiceScope Scope{&Ui};
  TFakeMainForm Main;
  TEditNameForm Dialog;
};

}  // namespace

TEST_F(TemplateNameDialog, StartsEmptyWithOkDisabled) {
  EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Добавление нового шаблона"));
  EXPECT_EQ(Dialog.Edit1->maxLength(), 254);
  EXPECT_FALSE(Dialog.OKBtn->isEnabled());
  // Setting the text is enough to enable OK; no key press is needed.
  Dialog.Edit1->setText(CAPTION_TEMP_MY);
  EXPECT_TRUE(Dialog.OKBtn->isEnabled());
}

TEST_F(TemplateNameDialog, AForbiddenKeyIsSwallowedWithTheMessage) {
  Dialog.Edit1->setText("Trip");
  Dialog.Edit1->setFocus();
  Type(Dialog.Edit1, QLatin1Char('?'));
  EXPECT_EQ(Dialog.Edit1->text(), QStringLiteral("Trip"));
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_FILE_INVALIDE_CHAR);
  EXPECT_EQ(Ui.Messages()[0].Flags, MB_OK | MB_ICONINFORMATION);
  Type(Dialog.Edit1, QLatin1Char('s'));
  EXPECT_EQ(Dialog.Edit1->text(), QStringLiteral("Trips"));
  EXPECT_EQ(Ui.Messages().size(), 1u);
}

// setText stands in for a paste. Unlike a forbidden key press, which shows a message, forbidden
// characters arriving this way are dropped silently.
TEST_F(TemplateNameDialog, PastedTextLosesForbiddenCharactersAndEmptyOrDotsDisableOk) {
  Dialog.Edit1->setText("a/b:c");
  EXPECT_EQ(Dialog.Edit1->text(), QStringLiteral("abc"));
  EXPECT_TRUE(Dialog.OKBtn->isEnabled());
  for (const char* Text : {"", "..", " . "}) {
    Dialog.Edit1->setText(QString::fromUtf8(Text));
    EXPECT_FALSE(Dialog.OKBtn->isEnabled()) << Text;
  }
  EXPECT_TRUE(Ui.Messages().empty());
}

TEST_F(TemplateNameDialog, DefaultIsRefusedInAnyCase) {
  for (const char* Name : {"default", "DEFAULT", "Default"}) {
    // Without the clear, the count of one message would fail on the second name.
    Ui.Clear();
    Dialog.Edit1->setText(QString::fromUtf8(Name));
    Dialog.OKBtnClick();
    ASSERT_EQ(Ui.Messages().size(), 1u) << Name;
    EXPECT_EQ(Ui.Messages()[0].Text, MSG_TEMP_DEFAULT);
    EXPECT_EQ(Ui.Messages()[0].Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(Dialog.Edit1->text(), CAPTION_TEMP_MY);
    // Result 0 means that the dialog has not closed; the refused name has been replaced by the
    // stock one.
    EXPECT_EQ(Dialog.result(), 0);
  }
}

TEST_F(TemplateNameDialog, AnExistingNameAsksBeforeReplacing) {
  Dialog.Edit1->setText("HOLIDAY");
  // The question is answered inside OKBtnClick, so the answer has to be queued before the click.
  Ui.QueueAnswer(IDNO);
  Dialog.OKBtnClick();
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_TEMP_REPLACE);
  EXPECT_EQ(Ui.Messages()[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(Dialog.result(), 0);  // still open
  Ui.QueueAnswer(IDYES);
  Dialog.OKBtnClick();
  EXPECT_EQ(Dialog.result(), 1);
  // The name keeps the case that was typed, although it matched the folder Holiday.
  EXPECT_EQ(Dialog.TemplateName(), QStringLiteral("HOLIDAY"));
}

TEST_F(TemplateNameDialog, ANewNameClosesWithOneAndIsTrimmed) {
  Dialog.Edit1->setText("  Summer  ");
  Dialog.OKBtnClick();
  EXPECT_TRUE(Ui.Messages().empty());
  EXPECT_EQ(Dialog.result(), 1);
  EXPECT_EQ(Dialog.TemplateName(), QStringLiteral("Summer"));
}

TEST_F(TemplateNameDialog, WithoutManagerOkDoesNothingAndCancelAnswersTwo) {
  // Bare gets no TemplatesManager, so OK can't look the name up and leaves the result at 0, while
  // Cancel needs no manager.
  TEditNameForm Bare;
  Bare.Edit1->setText("x");
  Bare.OKBtnClick();
  EXPECT_EQ(Bare.result(), 0);
  Bare.CancelBtn->click();
  EXPECT_EQ(Bare.result(), 2);
}

TEST_F(TemplateNameDialog, ADvdNameAsksWhenItsTemplateExists) {
  TEditNameForm Dvd;
  Dvd.IsDvdTemplate = true;
  // DVD templates are looked up under the application data folder, and neither DVD form is given a
  // manager.
  const QString Data = SpecialFolderLocation(CSIDL_APPDATA);
  ASSERT_TRUE(QDir().mkpath(Data + "/Tervane/Varnett/DVD/Menu"));
  QFile F(Data + "/Tervane/Varnett/DVD/Menu/Template.vntf");
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.close();
  Dvd.Edit1->setText("menu");
  Dvd.OKBtnClick();  // another case is another folder
  EXPECT_EQ(Dvd.result(), 1);
  // The first form has already closed with 1, so a second one is needed. Ui is not cleared in
  // between, so the single message counted below also proves that "menu" asked nothing.
  TEditNameForm Again;
  Again.IsDvdTemplate = true;
  Again.Edit1->setText("Menu");
  Ui.QueueAnswer(IDNO);
  Again.OKBtnClick();
  EXPECT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Again.result(), 0);
}
