// The Title slides tab with a per-user template tree the test writes: categories and the empty
// label, the preview code, adding by button and by drop, and deleting only on Yes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "app/CommandState.h"
#include "app/DragDropForm.h"
#include "app/FormSaveTemplate.h"
#include "app/MainForm.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "platform/core/TextCodec.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TemplateFiles.h"
#include "tests/support/TestEnv.h"

namespace {

// Drives the Title slides tab through the main form harness, and the save-as-template form both
// through the tab's fixture and on its own. The fixture writes a small template tree and opens the
// tab; each test then picks a category button, which fills the grid, and goes on to select, add,
// drop or delete. Results are read from the shared slide show, the files on disk and the messages
// the scripted UI recorded. Modal answers must be queued before the click that opens the dialog,
// since the click runs the dialog to its end.
void WriteTemplate(const QString& Folder, const QString& Name) {
  ASSERT_TRUE(fixtures::WriteTitleTemplate(Folder, Name));
}

// Category folders a, b and c sit behind ButtonSavers1, 2 and 3, with b left without templates for
// the empty label. The tree is written before the page is activated, so the tab never opens on a
// half-made tree. Each test still has to click a category button itself.
class TemplatesTab : public ::testing::Test {
 protected:
  TemplatesTab() {
    User = H.Form->TemplatesManager().TemplatesFolder();
    WriteTemplate(User + "a/One", "One");
    WriteTemplate(User + "a/Two", "Two");
    QDir().mkpath(User + "b");
    WriteTemplate(User + "c/Mine", "Mine");
    H.Form->SetActivePage(2);
  }
  TThumbGrid& Grid() { return *H.Find<TThumbGrid>(QStringLiteral("BrowserTemplates")); }
  // ThumbRect is in content coordinates, so the scroll offset is taken off to get the viewport
  // point that mouse events need.
  QPoint At(int Index) { return Grid().ThumbRect(Index).center() - QPoint(0, Grid().ScrollOffset()); }
  // Plays a whole drag as press, short move, long move and release, all sent to the grid's
  // viewport because the widget that took the press keeps receiving the mouse. The target is
  // therefore converted from time line to global to viewport coordinates, and may lie outside the
  // grid.
  void DropAt(int Item, QPoint InTimeLine) {
    TTimeLine* TL = H.Form->TimeLineWidget();
    const QPoint Over = Grid().viewport()->mapFromGlobal(TL->mapToGlobal(InTimeLine));
    mouse::Press(Grid().viewport(), At(Item).x(), At(Item).y());
    mouse::Move(Grid().viewport(), At(Item).x() + 10, At(Item).y(), Qt::LeftButton);
    mouse::Move(Grid().viewport(), Over.x(), Over.y(), Qt::LeftButton);
    mouse::Release(Grid().viewport(), Over.x(), Over.y());
  }

  TMainFormHarness H;
  // The templates folder, ending in a slash, so category paths are appended directly.
  QString User;
};

TEST_F(TemplatesTab, CategoriesListTheirTemplatesAndAnEmptyOneSaysSo) {
  ASSERT_TRUE(H.Click("ButtonSavers1"));
  ASSERT_EQ(Grid().Count(), 2);
  EXPECT_EQ(Grid().Item(0)->Caption, "One");
  EXPECT_TRUE(H.Find<QLabel>("LabelEmptyTemplates")->isHidden());
  // Opening a category selects nothing, and the add button stays disabled until an item is
  // selected.
  EXPECT_EQ(Grid().SelectedItem(), -1);
  EXPECT_FALSE(H.Find<QPushButton>("AddTemplateButton")->isEnabled());
  ASSERT_TRUE(H.Click("ButtonSavers2"));
  EXPECT_EQ(Grid().Count(), 0);
  EXPECT_FALSE(H.Find<QLabel>("LabelEmptyTemplates")->isHidden());
  // The category number is zero-based: the second button gives 1.
  EXPECT_EQ(H.Form->TemplateCategory(), 1);
  ASSERT_TRUE(H.Click("ButtonSavers3"));
  EXPECT_EQ(Grid().Item(0)->Caption, "Mine");
}

TEST_F(TemplatesTab, APressPreviewsAndSwitchingCategoriesClearsThePreview) {
  ASSERT_TRUE(H.Click("ButtonSavers1"));
  // A real press is used here rather than Select, so the mouse path to the preview is covered too.
  mouse::Press(Grid().viewport(), At(1).x(), At(1).y());
  EXPECT_EQ(Grid().SelectedItem(), 1);
  EXPECT_EQ(H.Form->PreviewCode(), pcTemplate);
  EXPECT_TRUE(H.Find<QPushButton>("AddTemplateButton")->isEnabled());
  ASSERT_TRUE(H.Click("ButtonSavers3"));
  EXPECT_EQ(H.Form->PreviewCode(), pcNothing);
}

// The show grows as One; Two, One; Two, One, One; and finally Two, One, Two, One. Each step relies
// on the slides left by the one before, so the order of the drops matters.
TEST_F(TemplatesTab, AddingAppendsAndDropsInsertBetweenCellsOrAppend) {
  ASSERT_TRUE(H.Click("ButtonSavers1"));
  Grid().Select(0);
  ASSERT_TRUE(H.Click("AddTemplateButton"));
  ASSERT_EQ(SlideShow().CountSlides(), 1);
  EXPECT_EQ(SlideShow().GetSlide(0)->Name, "One");
  TTimeLine* TL = H.Form->TimeLineWidget();
  // The geometry is taken again before each drop onto the storyboard, because every added slide
  // can change where the cells lie.
  const TStoryBoardGeometry G = TL->StoryBoard()->Geometry();
  // Before the first cell: inserted at 0.
  DropAt(1, QPoint(std::max(1, G.CellLeft(0) + 8), TL->height() / 2));
  ASSERT_EQ(SlideShow().CountSlides(), 2);
  EXPECT_EQ(SlideShow().GetSlide(0)->Name, "Two");
  // Past the last cell: appended.
  const TStoryBoardGeometry G2 = TL->StoryBoard()->Geometry();
  // With two slides the last cell is number 1, and this point is 3 pixels inside its right edge,
  // so the drop counts as after it.
  DropAt(0, QPoint(G2.CellLeft(1) + G2.W - 3, TL->height() / 2));
  ASSERT_EQ(SlideShow().CountSlides(), 3);
  EXPECT_EQ(SlideShow().GetSlide(2)->Name, "One");
  // Beside the storyboard: nothing.
  mouse::Press(Grid().viewport(), At(0).x(), At(0).y());
  mouse::Move(Grid().viewport(), At(0).x() + 10, At(0).y(), Qt::LeftButton);
  mouse::Release(Grid().viewport(), At(0).x() + 10, At(0).y());
  EXPECT_EQ(SlideShow().CountSlides(), 3);
  // Between the second and the third cell: inserted there.
  const TStoryBoardGeometry G3 = TL->StoryBoard()->Geometry();
  // Eight pixels into cell 2 is near its left edge, so the new slide takes index 2 and the old one
  // there moves to 3.
  DropAt(1, QPoint(G3.CellLeft(2) + 8, TL->height() / 2));
  ASSERT_EQ(SlideShow().CountSlides(), 4);
  EXPECT_EQ(SlideShow().GetSlide(1)->Name, "One");
  EXPECT_EQ(SlideShow().GetSlide(2)->Name, "Two");
  EXPECT_EQ(SlideShow().GetSlide(3)->Name, "One");
}

// The cases share one tree, so the deleting case must come last: the first two have to find both
// templates still there.
TEST_F(TemplatesTab, DeletingHappensOnlyOnYes) {
  ASSERT_TRUE(H.Click("ButtonSavers1"));
  struct TCase {
    bool Queue;
    int Answer;
    bool Deleted;
  };
  // Dismissed (no queued answer: the default button), No, then Yes.
  for (const TCase& C : {TCase{false, 0, false}, TCase{true, IDNO, false}, TCase{true, IDYES, true}}) {
    // Messages and answers are emptied for each case, so the count of one below belongs to this
    // click alone and no earlier answer is reused.
    H.Ui.Clear();
    H.Ui.MessageAnswers.clear();
    if (C.Queue) H.Ui.QueueAnswer(C.Answer);
    Grid().Select(0);
    ASSERT_TRUE(H.Click("DeleteTemplatelButton"));
    ASSERT_EQ(H.Ui.Messages().size(), 1u);
    EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_DELETE_TEMPLATE_1 + "\r\n" + MSG_DELETE_TEMPLATE_2);
    EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(QFileInfo::exists(User + "a/One"), !C.Deleted);
    EXPECT_EQ(Grid().Count(), C.Deleted ? 1 : 2);
  }
  // After the deletion the selection stays at index 0, which now holds the template that followed
  // the deleted one.
  EXPECT_EQ(Grid().SelectedItem(), 0);
  EXPECT_EQ(Grid().Item(0)->Caption, "Two");
}

}  // namespace

namespace {

TEST(FormSaveTemplate, DefaultsAndABlankNameDisablesSave) {
  TFormSaveTemplate F(nullptr);
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Сохранить как шаблон..."));
  EXPECT_EQ(F.EditName->text(), QStringLiteral("Мой шаблон"));
  QStringList Categories;
  for (int i = 0; i < F.ComboBoxCategory->count(); ++i) Categories << F.ComboBoxCategory->itemText(i);
  // The trailing spaces in some category names are part of the expected text; trimming them in the
  // form would fail this comparison.
  EXPECT_EQ(Categories,
            QStringList({"Простые ", "Старинные", "Свадебные ", "Путешествия ", "Детские ", "Модерн", "Праздничные"}));
  EXPECT_EQ(F.ComboBoxCategory->currentIndex(), 0);
  EXPECT_EQ(F.ComboBoxSpeed->currentText(), QStringLiteral("Средний"));
  EXPECT_EQ(F.EditEffects->text(), QStringLiteral("Все"));
  EXPECT_TRUE(F.CheckFirstSlide->isChecked());
  EXPECT_TRUE(F.CheckLastSlide->isChecked());
  EXPECT_TRUE(F.ButtonSave->isEnabled());
  // A name of spaces alone counts as blank, while " x " below is accepted despite the spaces
  // around it.
  for (const char* Name : {"", "   "}) {
    F.EditName->setText(QString::fromUtf8(Name));
    EXPECT_FALSE(F.ButtonSave->isEnabled()) << "'" << Name << "'";
  }
  F.EditName->setText(QStringLiteral(" x "));
  EXPECT_TRUE(F.ButtonSave->isEnabled());
}

TEST_F(TemplatesTab, AWholeShowTemplateIsSavedInTheUserFolderAndFoundAgain) {
  H.Ui.QueueModal([](QObject* W) {
    auto* F = qobject_cast<TFormSaveTemplate*>(W);
    F->EditName->setText(QStringLiteral("Holiday"));
    F->ComboBoxCategory->setCurrentIndex(2);
    F->CheckLastSlide->setChecked(false);
    return int(QDialog::Accepted);
  });
  H.Form->ItemAddTemplateClick();
  // Cutting "TemplatesNew/" off the end of the templates folder gives its parent, under which
  // whole-show templates are kept in "Examples/".
  const QString Data = H.Form->TemplatesManager().TemplatesFolder().chopped(QStringLiteral("TemplatesNew/").size());
  const TInfoTemplateDynArray Found = FindShowTemplates(Data);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0].Name, QStringLiteral("Holiday"));
  // The speed was not touched in the dialog, so the form's default is what gets stored.
  EXPECT_EQ(Found[0].InfoStr1, QStringLiteral("Средний"));
  EXPECT_TRUE(Found[0].SaveFirstSlide);
  EXPECT_FALSE(Found[0].SaveLastSlide);
  // Folders count from one while the combo box counts from zero: index 2 is saved under
  // "Examples/3/".
  EXPECT_TRUE(Found[0].CategoryFolder.startsWith(Data + QStringLiteral("Examples/3/")))
      << Found[0].CategoryFolder.toStdString();
  // Cancelled: nothing is written.
  H.Ui.QueueModal([](QObject*) { return int(QDialog::Rejected); });
  H.Form->ItemAddTemplateClick();
  EXPECT_EQ(FindShowTemplates(Data).size(), 1u);
}

TEST_F(TemplatesTab, AWholeShowTemplateNameLeavingItsCategoryIsRefused) {
  // The names cover a step up with a new folder, a nested folder and the bare parent.
  for (const char* Name : {"../Escaped", "a/b", ".."}) {
    SCOPED_TRACE(Name);
    H.Ui.Clear();
    H.Ui.QueueModal([Name](QObject* W) {
      qobject_cast<TFormSaveTemplate*>(W)->EditName->setText(QString::fromLatin1(Name));
      return int(QDialog::Accepted);
    });
    H.Form->ItemAddTemplateClick();
    const QString Data = H.Form->TemplatesManager().TemplatesFolder().chopped(QStringLiteral("TemplatesNew/").size());
    EXPECT_TRUE(FindShowTemplates(Data).empty());
    // From a numbered category folder, "../Escaped" would resolve to exactly this path, so its
    // absence shows nothing was written beside the categories.
    EXPECT_FALSE(QFileInfo::exists(Data + QStringLiteral("Examples/Escaped")));
    ASSERT_EQ(H.Ui.Messages().size(), 1u);
    EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_NOT_DIR_TEMP);
  }
}

}  // namespace

namespace {

// The save-as-template form as a user sees it: shown, painted, not blank.
TEST(BrowserDialogsSmoke, TheSaveAsTemplateFormPaints) {
  TFormSaveTemplate F(nullptr);
  F.show();
  QApplication::processEvents();
  const QImage Shot = F.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(Shot.isNull());
  QSet<QRgb> Colours;
  // Every second pixel in both directions is enough to tell a painted form from a flat one; more
  // than four distinct colours are required.
  for (int y = 0; y < Shot.height(); y += 2)
    for (int x = 0; x < Shot.width(); x += 2) Colours.insert(Shot.pixel(x, y));
  EXPECT_GT(Colours.size(), 4);
  EXPECT_GE(F.width(), F.EditName->width());
}

}  // namespace
