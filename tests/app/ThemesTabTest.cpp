// The Decoration tab with a theme tree the test builds in the program folder: opening with and
// without a theme, previewing, applying with and without an ini allowing every transition,
// removing, the drop onto the storyboard and the per-slide switch.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "app/CommandState.h"
#include "app/DragDropForm.h"
#include "app/MainForm.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"
#include "show/Transitions.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnv.h"

namespace {

// The theme tree, written before the window reads its categories.
struct TThemeTree {
  // Full paths, since the grid's FileOf and the show's ThemeName are compared with them as plain
  // strings. Classic and Plain both lie in the Classic category and Screens in the other one.
  QString Root, Classic, Plain, Screens;
  TThemeTree() {
    Root = testenv::TestDir() + QStringLiteral("/program/Themes/");
    // mkpath makes the missing parents too, so Root needs no call of its own.
    for (const char* C : {"Classic", "Screens"}) QDir().mkpath(Root + QLatin1String(C));
    Classic = Root + QStringLiteral("Classic/Gold.png");
    Plain = Root + QStringLiteral("Classic/Wood.png");
    Screens = Root + QStringLiteral("Screens/Monitor.png");
    for (const QString& F : {Classic, Plain, Screens}) {
      QImage I(400, 300, QImage::Format_ARGB32);
      // One colour per picture: yellow for Gold, dark red for Wood, gray for Monitor.
      I.fill(F == Classic ? Qt::yellow : F == Plain ? Qt::darkRed : Qt::gray);
      I.save(F, "PNG");
      // The frame's mask: a picture under the ".mask" name.
      QImage Mask(400, 300, QImage::Format_RGB32);
      Mask.fill(Qt::white);
      // Dropping the last three letters keeps the dot, so "Gold.png" becomes "Gold.mask". The
      // format is named because Qt can't derive one from that extension.
      Mask.save(F.left(F.size() - 3) + QStringLiteral("mask"), "JPG");
    }
    // Gold allows every transition; Wood has no ini at all.
    testenv::WriteFile(QStringLiteral("program/Themes/Classic/Gold.ini"), "[Frame]\r\nE=1\r\n");
  }
};

class ThemesTab : public ::testing::Test {
 protected:
  // Runs after the members are built, so the three slides join the show while the main form
  // already exists. Each slide starts from a different transition case that applying a theme has
  // to tell apart.
  ThemesTab() {
    for (int i = 0; i < 3; ++i) {
      QImage I(64, 48, QImage::Format_RGB32);
      I.fill(QColor(40 * i, 90, 30));
      const QString F = testenv::TestDir() + QStringLiteral("/s%1.png").arg(i);
      I.save(F, "PNG");
      SlideShow().AddSlideImage(F);
    }
    SlideShow().GetSlide(0)->SetEffectIndex(3);   // not a themed transition
    SlideShow().GetSlide(1)->SetEffectIndex(46);  // the mask transition
    SlideShow().GetSlide(1)->EffectMask = 5;
    SlideShow().GetSlide(2)->SetEffectIndex(4);  // themed already
  }
  // Page 3 is the Decoration tab. Tests that need a theme or a slide state at opening must set it
  // before this call.
  void OpenTab() { H.Form->SetActivePage(3); }
  TThumbGrid& Grid() { return *H.Form->ThemesBrowser(); }
  // Searches only what the grid holds now, so the right category has to be showing first. Gives -1
  // when the file is not listed.
  int IndexOf(const QString& File) {
    for (int i = 0; i < Grid().Count(); ++i)
      if (Grid().FileOf(i) == File) return i;
    return -1;
  }

  // Members are built in the order they are declared. Tree has to stay above H, or the form would
  // be created before the theme folders and pictures exist.
  TThemeTree Tree;
  TMainFormHarness H;
};

TEST_F(ThemesTab, OpeningWithoutAThemeListsTheScreensCategoryUnselected) {
  QComboBox* Box = H.Form->ThemesBox();
  ASSERT_EQ(Box->count(), 2);
  EXPECT_EQ(Box->itemText(0), QStringLiteral("Classic"));
  OpenTab();
  // The form looks for the category by its caption text. If that text is not "Screens", no folder
  // here matches and the first entry, Classic, is expected instead.
  EXPECT_EQ(Box->currentText(), CAPTION_SCREENS == QStringLiteral("Screens") ? "Screens" : "Classic");
  EXPECT_GT(Grid().Count(), 0);
  EXPECT_EQ(Grid().SelectedItem(), -1);
  for (int i = 0; i < Grid().Count(); ++i) EXPECT_TRUE(Grid().Item(i)->Caption.isEmpty());
  EXPECT_FALSE(H.Find<QPushButton>("ApplyThemeButton")->isEnabled());
  EXPECT_FALSE(H.Find<QPushButton>("DeleteThemeButton")->isEnabled());
  // Leaving empties the gallery.
  H.Form->SetActivePage(0);
  EXPECT_EQ(Grid().Count(), 0);
}

TEST_F(ThemesTab, OpeningWithAThemeSelectsItsCategoryItemAndPreview) {
  // Set before the tab opens, because it is the opening that picks the category and the item from
  // the show's theme.
  SlideShow().SetThemeName(Tree.Plain);
  OpenTab();
  EXPECT_EQ(H.Form->ThemesBox()->currentText(), QStringLiteral("Classic"));
  // Stops the test if Wood is not listed. Otherwise the next check could pass by comparing -1 with
  // -1.
  ASSERT_GE(IndexOf(Tree.Plain), 0);
  EXPECT_EQ(Grid().SelectedItem(), IndexOf(Tree.Plain));
  EXPECT_EQ(H.Form->PreviewCode(), pcTheme);
  EXPECT_TRUE(H.Find<QPushButton>("DeleteThemeButton")->isEnabled());
  H.Form->SetActivePage(0);
  EXPECT_EQ(H.Form->PreviewCode(), pcNothing);
}

TEST_F(ThemesTab, ApplyingAsksOnlyWhenTheThemeRestrictsTransitions) {
  struct TCase {
    bool AllowsAll;
    int Answer;
    bool Asked, Applied;
  };
  // Gold is applied without a question, so its No is left unused. Wood asks each time: No leaves
  // the show without a theme, Yes applies it.
  for (const TCase& C :
       {TCase{true, IDNO, false, true}, TCase{false, IDNO, true, false}, TCase{false, IDYES, true, true}}) {
    OpenTab();
    // Undoes the round before. After a Yes the show would keep Wood and slide 0 would keep its
    // replaced transition. Clearing the messages below makes the count that of this round alone.
    SlideShow().SetThemeName(QString());
    SlideShow().GetSlide(0)->SetEffectIndex(3);
    H.Ui.Clear();
    H.Ui.MessageAnswers = {C.Answer};
    H.Form->ThemesBox()->setCurrentIndex(0);  // Classic
    const QString File = C.AllowsAll ? Tree.Classic : Tree.Plain;
    // Looked up after Classic was chosen in the box, since both files belong to that category.
    Grid().Select(IndexOf(File));
    H.Form->ApplyThemeButtonClick();
    EXPECT_EQ(H.Ui.Messages().size(), C.Asked ? 1u : 0u) << C.AllowsAll;
    if (C.Asked) {
      EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_APPLY_THEME);
      EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(SlideShow().ThemeName(), C.Applied ? File : QString());
    const int First = SlideShow().GetSlide(0)->EffectIndex();
    // Which themed transition the slide gets is not fixed, so only membership in the list is
    // tested. Only Wood answered with Yes replaces the 3; in the other two rounds it has to
    // survive.
    const bool Themed = std::find(ThemedTransitions.begin(), ThemedTransitions.end(), First) != ThemedTransitions.end();
    if (C.AllowsAll || !C.Applied)
      EXPECT_EQ(First, 3);
    else
      EXPECT_TRUE(Themed) << First;
    // The mask slide and the already themed one are untouched either way.
    EXPECT_EQ(SlideShow().GetSlide(1)->EffectIndex(), 46);
    EXPECT_EQ(SlideShow().GetSlide(1)->EffectMask, 5);
    EXPECT_EQ(SlideShow().GetSlide(2)->EffectIndex(), 4);
    // Leaves the tab so that the next round's OpenTab is a real page change.
    H.Form->SetActivePage(0);
  }
}

TEST_F(ThemesTab, RemovingKeepsTransitionsAndClearsTheSelection) {
  OpenTab();
  H.Form->ThemesBox()->setCurrentIndex(0);
  // Gold is used because it applies without a question and leaves slide 0 at transition 3. The
  // later check for 3 then speaks for the removal alone.
  Grid().Select(IndexOf(Tree.Classic));
  H.Form->ApplyThemeButtonClick();
  ASSERT_EQ(SlideShow().ThemeName(), Tree.Classic);
  EXPECT_TRUE(H.Action("ItemThemeDelete")->isEnabled());
  ASSERT_TRUE(H.Trigger("ItemThemeDelete"));
  EXPECT_TRUE(SlideShow().ThemeName().isEmpty());
  EXPECT_EQ(Grid().SelectedItem(), -1);
  EXPECT_EQ(SlideShow().GetSlide(0)->EffectIndex(), 3);
  EXPECT_FALSE(H.Find<QPushButton>("DeleteThemeButton")->isEnabled());
  EXPECT_FALSE(H.Action("ItemThemeDelete")->isEnabled());
}

TEST_F(ThemesTab, APressPreviewsAndADropAnywhereOnTheStoryboardApplies) {
  OpenTab();
  H.Form->ThemesBox()->setCurrentIndex(0);
  const int Item = IndexOf(Tree.Classic);
  // ThumbRect counts from the top of the whole list, while mouse events count from the visible
  // part, so the scroll offset is taken off.
  const QPoint At = Grid().ThumbRect(Item).center() - QPoint(0, Grid().ScrollOffset());
  mouse::Press(Grid().viewport(), At.x(), At.y());
  EXPECT_EQ(Grid().SelectedItem(), Item);
  EXPECT_EQ(H.Form->PreviewCode(), pcTheme);
  EXPECT_TRUE(H.Find<QPushButton>("ApplyThemeButton")->isEnabled());
  // Released beside the storyboard: nothing.
  mouse::Move(Grid().viewport(), At.x() + 10, At.y(), Qt::LeftButton);
  EXPECT_FALSE(H.Form->DragDropForm()->isHidden());
  mouse::Release(Grid().viewport(), At.x() + 10, At.y());
  EXPECT_TRUE(SlideShow().ThemeName().isEmpty());
  // Released over the storyboard, anywhere: applied.
  TTimeLine* TL = H.Form->TimeLineWidget();
  // The grid keeps getting the mouse events during the drag. A point five pixels inside the
  // storyboard's top right corner is therefore converted through screen coordinates into the
  // viewport's own.
  const QPoint Over = Grid().viewport()->mapFromGlobal(TL->mapToGlobal(QPoint(TL->width() - 5, 5)));
  mouse::Press(Grid().viewport(), At.x(), At.y());
  // The first move starts the drag and the second carries it over the storyboard, where the
  // release applies the theme.
  mouse::Move(Grid().viewport(), At.x() + 10, At.y(), Qt::LeftButton);
  mouse::Move(Grid().viewport(), Over.x(), Over.y(), Qt::LeftButton);
  mouse::Release(Grid().viewport(), Over.x(), Over.y());
  EXPECT_EQ(SlideShow().ThemeName(), Tree.Classic);
  EXPECT_TRUE(H.Form->DragDropForm()->isHidden());
}

TEST_F(ThemesTab, ThePerSlideSwitchTogglesTheFrameAndItsCheckMark) {
  SlideShow().SetThemeName(Tree.Classic);
  // Slide 2 is made current both on the storyboard and in the form, so that the switch has a slide
  // to act on.
  H.Form->TimeLineWidget()->SelectFrame(2, false);
  H.Form->SelectSlide(2, true, false);
  ASSERT_TRUE(SlideShow().GetSlide(2)->ThemeEnabled);
  EXPECT_TRUE(H.Action("ShowThemeItem")->isChecked());
  // Cleared so that the check below sees the change made by the switch and not an earlier one.
  SlideShow().Modified = false;
  ASSERT_TRUE(H.Trigger("ShowThemeItem"));
  EXPECT_FALSE(SlideShow().GetSlide(2)->ThemeEnabled);
  EXPECT_TRUE(SlideShow().Modified);
  // Two actions show the same slide flag. Each is triggered once and the check mark is read from
  // the other, so both have to be kept in step.
  EXPECT_FALSE(H.Action("ShowThemeItem2")->isChecked());
  ASSERT_TRUE(H.Trigger("ShowThemeItem2"));
  EXPECT_TRUE(SlideShow().GetSlide(2)->ThemeEnabled);
  EXPECT_TRUE(H.Action("ShowThemeItem")->isChecked());
}

TEST_F(ThemesTab, TheMenuOpensTheDecorationTab) {
  ASSERT_TRUE(H.Trigger("ItemThemeSelect"));
  EXPECT_EQ(H.Form->ActivePage(), 3);
}

}  // namespace
