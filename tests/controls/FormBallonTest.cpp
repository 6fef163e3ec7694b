/*
 * Pops a balloon up under the buttons of a shown toolbar and reads back its geometry, mask, list
 * state and grabbed pixels, then checks a child overlay for input, focus and composition. The
 * balloon cases share a fixture whose toolbar limits the placement, so the expected coordinates
 * follow from the sizes set there. Items and width are set before ShowPopup, which settles the
 * height, the position and the arrow. Pointer events go to the list's viewport, and their outcome
 * comes back through the selection and the OnSelectItem callback.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPainter>

#include "controls/FormBallon.h"
#include "controls/FormTimeLineMoving.h"
#include "controls/ImageControls.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/support/MouseEvents.h"

namespace {

// The balloon's colour constants need converting before they compare with QImage pixels.
// ItemDrawing pins the result with literal values.
QRgb Rgb(uint32_t windowsColor) { return Color32FromColor(TColor(windowsColor)).argb; }

// The toolbar and its buttons are freed by their Qt parents. The balloon is declared after the
// main window it is given, so it is destroyed first.
struct BallonTest : testing::Test {
  QWidget mainWindow;
  QWidget* toolbar = new QWidget(&mainWindow);
  QWidget* leftButton = new QWidget(toolbar);
  QWidget* rightButton = new QWidget(toolbar);
  TFormBallon ballon{&mainWindow};
  void SetUp() override {
    mainWindow.setGeometry(100, 100, 800, 600);
    toolbar->setGeometry(50, 20, 500, 40);
    leftButton->setGeometry(4, 5, 30, 30);
    // In toolbar coordinates this centre is 466 + 15 = 481, so a 290-wide balloon centred on it
    // would reach 626 of 500. The left button's centre is 19, which would put the balloon at -126.
    // The two buttons thus hit one limit each.
    rightButton->setGeometry(466, 5, 30, 30);
    mainWindow.show();
    ballon.SetItems({"One", "Two", "Three"}, {"first", "", "third"}, {0, 1, 2});
  }
};

TEST_F(BallonTest, ItemsAndHeight) {
  EXPECT_EQ(ballon.ListBox()->count(), 3);
  EXPECT_EQ(ballon.SubCaptions(), QStringList({"first", "", "third"}));
  // Without a control there is nothing to point at: the call leaves the balloon hidden and
  // Control() null.
  ballon.ShowPopup(nullptr);
  EXPECT_FALSE(ballon.isVisible());
  EXPECT_EQ(ballon.Control(), nullptr);
  // Only the width survives. ShowPopup replaces the height of 10 with one computed from the item
  // count.
  ballon.resize(290, 10);
  ballon.ShowPopup(leftButton);
  EXPECT_TRUE(ballon.isVisible());
  EXPECT_EQ(ballon.Control(), leftButton);
  EXPECT_EQ(ballon.size(), QSize(290, 150));  // 3 x 40 + 30
  EXPECT_TRUE(ballon.windowFlags() & Qt::Popup);
  // SetItems replaces the list and does not append, so one item remains and the next popup is 1 x
  // 40 + 30 = 70 high.
  ballon.SetItems({"Only"}, {"one"}, {0});
  EXPECT_EQ(ballon.ListBox()->count(), 1);
  ballon.ShowPopup(leftButton);
  EXPECT_EQ(ballon.height(), 70);
  ballon.close();
}

TEST_F(BallonTest, StaysWithinItsParentsExtentAndPointsAtTheControl) {
  ballon.resize(290, 10);
  // The popup is a window of its own, so its x() is a screen coordinate and the toolbar's edges
  // have to be mapped to the screen too.
  const int toolbarLeft = toolbar->mapToGlobal(QPoint(0, 0)).x();
  const int toolbarRight = toolbar->mapToGlobal(QPoint(500, 0)).x();

  ballon.ShowPopup(rightButton);  // the centre would put its right edge past the toolbar's
  EXPECT_EQ(ballon.x() + ballon.width(), toolbarRight);
  // The button is 30 high, so the balloon starts at 26 and overlaps it by 4 pixels.
  EXPECT_EQ(ballon.y(), rightButton->mapToGlobal(QPoint(0, 26)).y());  // control height - 4
  // The arrow follows the control, not the middle of the balloon. Here the balloon starts at 500 -
  // 290 = 210 in the toolbar, so the centre is 481 - 210 = 271 and the 12-wide arrow starts at
  // 265. Under the left button it starts at 19 - 6 = 13.
  const int centre = rightButton->mapToGlobal(QPoint(15, 0)).x() - ballon.x();
  EXPECT_EQ(ballon.ImageArrow()->x(), centre - 6);
  EXPECT_EQ(ballon.ImageArrow()->x() + 6, centre);
  EXPECT_EQ(ballon.ImageArrow()->y(), 0);
  EXPECT_EQ(ballon.ImageArrow()->size(), QSize(12, 8));

  ballon.ShowPopup(leftButton);
  EXPECT_EQ(ballon.x(), toolbarLeft);
  EXPECT_EQ(ballon.ImageArrow()->x(), leftButton->mapToGlobal(QPoint(15, 0)).x() - ballon.x() - 6);

  // A balloon wider than the toolbar: the right limit wins.
  ballon.resize(600, 10);
  ballon.ShowPopup(leftButton);
  // 500 - 600 = -100: the balloon sticks out 100 pixels to the left of the toolbar.
  EXPECT_EQ(ballon.x(), toolbarRight - 600);
  ballon.close();
}

TEST_F(BallonTest, Layout) {
  ballon.resize(290, 10);
  ballon.ShowPopup(leftButton);
  // From top to bottom: 8 for the arrow band, 8 for the top panel, 126 for the body and 8 for the
  // bottom panel, 150 in all. A margin of 3 on both sides leaves 290 - 6 = 284.
  EXPECT_EQ(ballon.ImageTopPanel()->geometry(), QRect(3, 8, 284, 8));
  EXPECT_EQ(ballon.ImagePanel2()->geometry(), QRect(3, 142, 284, 8));
  EXPECT_EQ(ballon.ImagePanel3()->geometry(), QRect(3, 16, 284, 126));
  EXPECT_TRUE(ballon.ImagePanel3()->Stretch());
  // The list lies 4 pixels inside the body at the sides and 1 at the top and bottom. Its 124 rows
  // hold three items of 40 and leave 4 over.
  EXPECT_EQ(ballon.ListBox()->geometry(), QRect(7, 17, 276, 124));
  EXPECT_EQ(ballon.ListBox()->visualRect(ballon.ListBox()->model()->index(2, 0)).height(), 40);
  EXPECT_EQ(ballon.ListBox()->viewport()->cursor().shape(), Qt::PointingHandCursor);
  ballon.close();
}

// The window is cut to its pictures: the arrow and the body are in its mask, the band beside
// the arrow and the corners of the rectangle are not, and the mask follows the arrow.
TEST_F(BallonTest, ItsMaskIsTheShapeOfItsPictures) {
  ballon.resize(290, 10);
  ballon.ShowPopup(leftButton);
  const QRegion Shape = ballon.mask();
  ASSERT_FALSE(Shape.isEmpty());
  const QPoint Arrow = ballon.ImageArrow()->geometry().center();
  EXPECT_TRUE(Shape.contains(Arrow));
  EXPECT_TRUE(Shape.contains(QPoint(145, 80)));  // the list
  EXPECT_TRUE(Shape.contains(QPoint(145, 12)));  // the top panel
  for (const QPoint& Outside :
       {QPoint(0, 0), QPoint(289, 0), QPoint(0, 149), QPoint(289, 149), QPoint(1, 80), QPoint(Arrow.x() + 40, 3)})
    EXPECT_FALSE(Shape.contains(Outside)) << Outside.x() << "," << Outside.y();
  ballon.ShowPopup(rightButton);
  const QPoint Moved = ballon.ImageArrow()->geometry().center();
  ASSERT_NE(Moved.x(), Arrow.x());
  EXPECT_TRUE(ballon.mask().contains(Moved));
  EXPECT_FALSE(ballon.mask().contains(QPoint(Arrow.x(), 2)));
  ballon.close();
}

TEST_F(BallonTest, PointerSelectsAndAReleaseReports) {
  std::vector<int> reported;
  bool visibleWhenReported = true;
  ballon.OnSelectItem = [&](QObject* sender, int index) {
    EXPECT_EQ(sender, &ballon);
    // Sampled inside the callback to pin the order: the balloon is hidden first and reports
    // afterwards.
    visibleWhenReported = ballon.isVisible();
    reported.push_back(index);
  };
  ballon.ShowPopup(leftButton);
  QWidget* vp = ballon.ListBox()->viewport();
  // Items are 40 high, so y = 50 falls in row 1 and y = 90 in row 2.
  mouse::Move(vp, 20, 50);
  EXPECT_EQ(ballon.ListBox()->currentRow(), 1);
  EXPECT_EQ(ballon.ListBox()->selectedItems().size(), 1);
  mouse::Leave(vp);
  // Leaving clears the current row as well as the selection, so no stale index is left for a later
  // release.
  EXPECT_EQ(ballon.ListBox()->currentRow(), -1);
  EXPECT_TRUE(ballon.ListBox()->selectedItems().isEmpty());
  mouse::Move(vp, 20, 90);
  mouse::Press(vp, 20, 90);
  mouse::Release(vp, 20, 90);
  EXPECT_EQ(reported, std::vector<int>({2}));
  EXPECT_FALSE(visibleWhenReported);
  EXPECT_FALSE(ballon.isVisible());

  ballon.ShowPopup(leftButton);  // below the last item
  mouse::Move(vp, 20, 122);
  EXPECT_EQ(ballon.ListBox()->currentRow(), -1);
  // The items end at 120, but the list goes on to 124. A release in that strip still closes the
  // balloon and reports -1, so a handler must accept -1.
  mouse::Release(vp, 20, 122);
  EXPECT_EQ(reported, std::vector<int>({2, -1}));
  EXPECT_FALSE(ballon.isVisible());

  ballon.OnSelectItem = nullptr;  // no handler: it just closes
  ballon.ShowPopup(leftButton);
  mouse::Release(vp, 20, 10);
  EXPECT_FALSE(ballon.isVisible());
}

// The first row (from the top of the item) holding text ink of the given colour.
int FirstInkRow(const QImage& img, int top, QRgb ink) {
  // Only an exact colour match counts, so blended edge pixels of the glyphs are passed over. The
  // result is relative to the item's top, which lets items at different heights be compared.
  for (int y = top; y < top + 40; ++y)
    for (int x = 6; x < 200; ++x)
      if (img.pixel(x, y) == ink) return y - top;
  // No ink found: -1 fails the checks for at least 4 instead of passing as a position.
  return -1;
}

TEST_F(BallonTest, ItemDrawing) {
  // All captions are the same word, so a difference in ink rows can come only from the second
  // line.
  ballon.SetItems({"Tag", "Tag", "Tag"}, {"sub", "", "sub"}, {});
  ballon.ShowPopup(leftButton);
  ballon.ListBox()->setCurrentRow(2);
  const QImage img = ballon.ListBox()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const int w = img.width();
  // Samples at w - 3 stay clear of the text. The separator is the last of an item's 40 rows, 39
  // here and 119 for the third item, and keeps its colour under the selection.
  EXPECT_EQ(img.pixel(w - 3, 2), Rgb(TFormBallon::kListColor));
  EXPECT_EQ(img.pixel(w - 3, 39), Rgb(TFormBallon::kSeparatorColor));
  EXPECT_EQ(img.pixel(w - 3, 38), Rgb(TFormBallon::kListColor));
  EXPECT_EQ(img.pixel(w - 3, 82), Rgb(TFormBallon::kSelectedColor));
  EXPECT_EQ(img.pixel(w - 3, 119), Rgb(TFormBallon::kSeparatorColor));
  // The pixel checks above follow the constants wherever they go; these literals catch a change to
  // the constants themselves.
  EXPECT_EQ(Rgb(TFormBallon::kSelectedColor), qRgb(242, 157, 72));
  EXPECT_EQ(Rgb(TFormBallon::kSelectedText), qRgb(68, 68, 68));
  EXPECT_EQ(Rgb(TFormBallon::kListColor), qRgb(124, 124, 124));
  EXPECT_EQ(Rgb(TFormBallon::kSeparatorColor), qRgb(136, 136, 136));
  EXPECT_EQ(Rgb(TFormBallon::kKeyColor), qRgb(83, 83, 83));

  // White text on plain items, dark on the selected one; no second line lowers the caption by 8.
  const int withSub = FirstInkRow(img, 0, qRgb(255, 255, 255));
  const int withoutSub = FirstInkRow(img, 40, qRgb(255, 255, 255));
  ASSERT_GE(withSub, 4);
  EXPECT_EQ(withoutSub - withSub, 8);
  EXPECT_GE(FirstInkRow(img, 80, qRgb(68, 68, 68)), 4);
  ballon.close();
}

TEST_F(BallonTest, IconsMoveTheText) {
  QPixmap red(16, 16), green(16, 16);
  red.fill(Qt::red);
  green.fill(Qt::green);
  const TImageList icons{red, green};
  ballon.SetImageList(&icons);
  // The indices are swapped against the rows, so the first item must show the second icon, green.
  ballon.SetItems({"One", "Two"}, {"a", "b"}, {1, 0});
  ballon.ShowPopup(leftButton);
  const QImage img = ballon.ListBox()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(img.pixel(6, 12), qRgb(0, 255, 0));  // x = 6, top (40 - 16) div 2
  // The last icon pixel is at 6 + 15 = 21 and 12 + 15 = 27. The two list-colour samples after it
  // lie just outside the left and top edges.
  EXPECT_EQ(img.pixel(21, 27), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(5, 12), Rgb(TFormBallon::kListColor));
  EXPECT_EQ(img.pixel(6, 11), Rgb(TFormBallon::kListColor));
  EXPECT_EQ(img.pixel(6, 52), qRgb(255, 0, 0));
  // The caption starts after the icon: nothing white left of 6 + 16 + 6.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 28; ++x) ASSERT_NE(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  ballon.close();
}

TEST(FormTimeLineMoving, AnOverlayThatLetsTheMouseAndFocusPass) {
  QWidget mainWindow;
  mainWindow.resize(400, 300);
  QWidget* storyboard = new QWidget(&mainWindow);
  storyboard->setFocusPolicy(Qt::StrongFocus);
  // Declared after the main window so that it is destroyed first; a parent still holding this
  // stack object would delete it.
  TFormTimeLineMoving ghost(&mainWindow);
  mainWindow.show();
  EXPECT_FALSE(ghost.isWindow());
  EXPECT_FALSE(ghost.isVisible());
  EXPECT_EQ(ghost.size(), QSize(121, 121));
  EXPECT_TRUE(ghost.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(ghost.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(TFormTimeLineMoving::kAlphaBlendValue, 125);

  ghost.SetParentForm(storyboard);
  ghost.show();
  // The event is sent directly because a NoFocus widget does not get focus by itself. Asking the
  // window for its focusWidget() keeps the check independent of window activation.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(&ghost, &in);
  EXPECT_EQ(mainWindow.focusWidget(), storyboard);

  // Sent straight to the overlay, since the mouse attribute lets ordinary clicks pass through it.
  // A press that does arrive hides it.
  mouse::Press(&ghost, 5, 5);
  EXPECT_FALSE(ghost.isVisible());
}

TEST(FormTimeLineMoving, PictureCentredOnBlackWithTheKeyCleared) {
  TFormTimeLineMoving ghost;
  ghost.resize(20, 10);
  // A 10 x 4 picture in 20 x 10 starts at (5, 3) and ends at (14, 6); everything around it is
  // opaque black.
  ghost.Image32().SetSize(10, 4);
  ghost.Image32().Clear(Color32(10, 20, 30));
  ghost.Image32().SetPixel(0, 0, Color32FromColor(TFormTimeLineMoving::kTransparentColor));
  ghost.Image32().SetPixel(1, 0, Color32(10, 20, 30, 0));  // drawn opaquely, like the picture control
  // The picture was edited in place through Image32(), so Changed() comes before the composed
  // image is read.
  ghost.Changed();
  const QImage& c = ghost.Composed();
  ASSERT_EQ(c.size(), QSize(20, 10));
  EXPECT_EQ(c.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(c.pixel(5, 3), 0x00000000u | (uint32_t(166) << 16 | 202 << 8 | 240));  // the key: clear
  // The source pixel replaces the black with its alpha of 0. Blending it would have left opaque
  // black here.
  EXPECT_EQ(qAlpha(c.pixel(6, 3)), 0);
  EXPECT_EQ(c.pixel(7, 3), 0xFF0A141Eu);
  EXPECT_EQ(c.pixel(14, 6), 0xFF0A141Eu);
  EXPECT_EQ(c.pixel(15, 6), 0xFF000000u);
}

}  // namespace
