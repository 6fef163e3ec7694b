/*
 * Runs a real grid widget through layout, scrolling, selection, captions and painting. The fixture
 * shows a grid with three columns and twenty red pictures, and the expected numbers follow from
 * its sizes. Cell rectangles are in content coordinates while hit tests and mouse events use the
 * viewport, so the two agree only while the grid is unscrolled. Painted cells are checked by
 * reading pixels from grabbed images.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "controls/ThumbGrid.h"

namespace {

// A new QImage has undefined pixels, so the fill is what makes later colour checks reliable.
QImage Picture(int W, int H, QColor C) {
  QImage I(W, H, QImage::Format_ARGB32);
  I.fill(C);
  return I;
}

// Holds a widget as a member, so a QApplication must exist before a test of this fixture is built.
struct Grid : ::testing::Test {
  TThumbGrid G;
  void SetUp() override {
    G.SetThumbSize(100, 80);
    G.SetHorizBorder(10);
    G.SetVertBorder(10);
    // The scroll bar's width is added on top, which leaves about 400 for the cells once the bar
    // shows.
    G.resize(400 + G.verticalScrollBar()->sizeHint().width(), 300);
    G.show();
    // Lets the show and resize take effect before items are added and the viewport is measured.
    QApplication::processEvents();
    for (int i = 0; i < 20; ++i) {
      TThumbGrid::TItem I;
      I.Caption = QStringLiteral("photo%1.jpg").arg(i);
      I.Picture = Picture(400, 200, Qt::red);
      I.Tag = 3;
      G.AppendItem(I);
    }
  }
};

TEST_F(Grid, ColumnsCellsAndHitTests) {
  const int VW = G.viewport()->width();
  EXPECT_EQ(G.Columns(), ThumbGridColumns(VW, 100, 10, -1));
  // An ASSERT, because the positions below hold only for three columns.
  ASSERT_EQ(G.Columns(), 3);  // (400 - 10) / 110
  EXPECT_EQ(G.CellRect(0).topLeft(), QPoint(10, 10));
  // Cell 4 is in the second column: 10 + 1 * (100 + 10) = 120.
  EXPECT_EQ(G.CellRect(4).left(), 120);
  EXPECT_EQ(G.ThumbRect(4).size(), QSize(100, 80));
  // Pictures are kept at thumbnail size.
  EXPECT_EQ(G.Item(0)->Picture.size(), QSize(100, 50));
  EXPECT_EQ(G.ItemAt(QPoint(15, 15)), 0);
  EXPECT_EQ(G.ItemAt(QPoint(5, 15)), -1);  // in the border
  EXPECT_EQ(G.ItemAt(G.CellRect(4).center()), 4);
  EXPECT_EQ(G.ItemAt(QPoint(115, 15)), -1);  // the gap between columns
  // A set width replaces the column count worked out from the viewport.
  G.SetGridWidth(2);
  EXPECT_EQ(G.Columns(), 2);
  EXPECT_EQ(G.ItemAt(G.CellRect(5).center()), 5);
  EXPECT_EQ(ThumbGridRows(20, 3), 7);
  EXPECT_EQ(ThumbGridRows(0, 3), 0);
  // (50 - 10) / 110 is 0, but a grid has at least one column.
  EXPECT_EQ(ThumbGridColumns(50, 100, 10, -1), 1);
}

TEST_F(Grid, ScrollIntoViewAndToTop) {
  EXPECT_EQ(G.ScrollOffset(), 0);
  G.ScrollIntoView(19);
  const QRect Cell = G.CellRect(19);
  EXPECT_GE(G.ScrollOffset() + G.viewport()->height(), Cell.bottom());
  // The offset is subtracted to turn the cell's content position into a viewport position.
  EXPECT_EQ(G.ItemAt(QPoint(Cell.center().x(), Cell.center().y() - G.ScrollOffset())), 19);
  G.ScrollToTop(6);
  // The 10 keeps the border visible above the row.
  EXPECT_EQ(G.ScrollOffset(), G.CellRect(6).top() - 10);
  G.ScrollIntoView(0);
  EXPECT_EQ(G.ScrollOffset(), 0);
}

TEST_F(Grid, SelectionKeepsItsOrder) {
  std::vector<int> Events;
  G.OnImageSelect = [&](TThumbGrid*, int Index) { Events.push_back(Index); };
  EXPECT_TRUE(G.Select(5));
  // False adds the item and true, further down, takes it out; SelectedItem stays the first one
  // picked.
  G.MultiSelect(2, false);
  G.MultiSelect(9, false);
  EXPECT_EQ(G.Selection(), (std::vector<int>{5, 2, 9}));
  EXPECT_EQ(G.SelectedItem(), 5);
  G.MultiSelect(2, true);
  EXPECT_EQ(G.Selection(), (std::vector<int>{5, 9}));
  // Twenty items end at index 19, so this is refused and the selection is left alone.
  EXPECT_FALSE(G.Select(20));
  EXPECT_EQ(G.SelectedCount(), 2);
  // A ctrl-click adds, a plain click selects alone.
  const QPoint At = G.CellRect(1).center();
  QMouseEvent Ctrl(QEvent::MouseButtonPress, At, G.viewport()->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                   Qt::ControlModifier);
  // Mouse events go to the viewport, where a scroll area receives them; the key press below goes
  // to the grid itself.
  QApplication::sendEvent(G.viewport(), &Ctrl);
  EXPECT_EQ(G.Selection(), (std::vector<int>{5, 9, 1}));
  QMouseEvent Plain(QEvent::MouseButtonPress, At, G.viewport()->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(G.viewport(), &Plain);
  EXPECT_EQ(G.Selection(), (std::vector<int>{1}));
  EXPECT_FALSE(Events.empty());
  EXPECT_EQ(Events.back(), 1);
  // Arrow keys move the selection by cells and rows.
  QKeyEvent Down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&G, &Down);
  // One row down is three columns on: 1 + 3 = 4.
  EXPECT_EQ(G.SelectedItem(), 4);
  G.DeselectAll();
  EXPECT_EQ(G.SelectedItem(), -1);
}

TEST_F(Grid, CaptionsPendingAndCopies) {
  const QFontMetrics M(G.font());
  const QString Long = QStringLiteral("a-very-long-file-name-that-does-not-fit.jpg");
  // Cutting on the left drops the start and keeps the end, where the extension is.
  const QString Left = TThumbGrid::DisplayCaption(Long, TThumbCaptionCut::Left, M, 80);
  EXPECT_TRUE(Left.endsWith(QStringLiteral("fit.jpg"))) << Left.toStdString();
  EXPECT_LE(M.horizontalAdvance(Left), 80);
  EXPECT_EQ(G.Item(3)->Caption, QStringLiteral("photo3.jpg"));  // the item keeps its whole caption
  G.Item(3)->Pending = true;
  G.SetPicture(3, Picture(50, 50, Qt::blue));
  EXPECT_FALSE(G.Item(3)->Pending);
  const QImage Copy = G.CopyThumbnail(3);
  EXPECT_EQ(Copy.size(), QSize(104, 84));  // the thumbnail and its shadow
  // Even unscaled, a centred 50 x 50 picture covers x 25 to 74 and y 15 to 64, so this point is
  // inside it.
  EXPECT_EQ(Copy.pixelColor(52, 42), QColor(Qt::blue));
  EXPECT_TRUE(G.CopyThumbnail(99).isNull());
  int Drawn = 0;
  G.OnAfterDraw = [&](TThumbGrid*, int, QPainter&, const QRect&) { ++Drawn; };
  // Grabbing paints at once, without waiting for the event loop.
  G.grab();
  // Only the visible cells are painted.
  EXPECT_GT(Drawn, 0);
  EXPECT_LT(Drawn, 20);
}

TEST_F(Grid, WidgetFreeInterface) {
  IThumbGrid& I = G;
  // Drops the fixture's twenty items, so the next one gets index 0.
  I.Clear();
  EXPECT_EQ(I.Count(), 0);
  EXPECT_EQ(
      I.AppendFile(QStringLiteral("/no/such.jpg"), QStringLiteral("x"), TThumbCaptionCut::Right, TColor32(0xFFFFFFFF)),
      0);
  EXPECT_EQ(I.FileOf(0), QStringLiteral("/no/such.jpg"));
  EXPECT_EQ(I.FileOf(1), QString());
  EXPECT_TRUE(I.Select(0));
  I.DeselectAll();
  EXPECT_EQ(G.SelectedItem(), -1);
}

}  // namespace

TEST_F(Grid, PaintedCellsCarryTheSoftShadowAsTheCopyDoes) {
  // Item 0: a 400 x 200 picture kept at 100 x 50, centred in the 100 x 80 thumbnail.
  G.SetBackground(QColor(75, 75, 75));
  const QRect Thumb = G.ThumbRect(0);
  // The 15 is half of the height left over: (80 - 50) / 2.
  const QRect Pic(Thumb.left(), Thumb.top() + 15, 100, 50);
  const QImage On = G.viewport()->grab().toImage();
  const QImage Copy = G.CopyThumbnail(0);
  // Inside the picture, its colour; right of it and below, the shadow over the ground, as in
  // the copy (whose ground is transparent).
  EXPECT_EQ(On.pixelColor(Pic.center()), QColor(Qt::red));
  for (const QPoint& Off : {QPoint(Pic.width() + 1, 20), QPoint(30, Pic.height() + 2)}) {
    const QColor Shadowed = On.pixelColor(Pic.topLeft() + Off);
    EXPECT_LT(Shadowed.red(), 75);
    // The copy begins at the thumbnail's corner, so its picture starts at (0, 15).
    const QColor C = Copy.pixelColor(QPoint(0, 15) + Off);
    EXPECT_GT(C.alpha(), 0);
    // A black shadow lets through (255 - alpha) / 255 of the ground: alpha 51 turns 75 into 60.
    // The tolerance of 1 allows for rounding.
    EXPECT_NEAR(Shadowed.red(), 75 * (255 - C.alpha()) / 255, 1);
  }
  G.SetSoftShadow(false);
  const QImage Off = G.viewport()->grab().toImage();
  EXPECT_EQ(Off.pixelColor(Pic.topLeft() + QPoint(Pic.width() + 1, 20)), QColor(75, 75, 75));
  EXPECT_EQ(Off.pixelColor(Pic.center()), QColor(Qt::red));
  // The same point right of the picture, 15 + 20 = 35 down, is now fully transparent in the copy.
  EXPECT_EQ(G.CopyThumbnail(0).pixelColor(Pic.width() + 1, 35).alpha(), 0);
}
