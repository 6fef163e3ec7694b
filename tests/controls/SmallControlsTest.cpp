/*
 * Tests several small widgets and drawing helpers, mostly by rendering into an image and reading
 * pixels back. The shape tests compare corner and centre pixels with the pen and brush colours.
 * The font box tests replace the system's fonts with a made-up source, so the lists are known in
 * advance. The menu test opens real menus and records the messages that reach the active window.
 * The canvas tests draw on a transparent image and compare the bounding box of what was painted
 * with the expected place.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QPainter>

#include "controls/CanvasHelpers.h"
#include "controls/ExPopupList.h"
#include "controls/FontsBox.h"
#include "controls/RVShape.h"
#include "imaging/GradientStyle.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

// ---- TRVShape

TEST(RVShape, DisabledUsesTheInactiveColoursInTheSameFigure) {
  // The centre pixel shows the brush and the corners (0, 0) and (64, 64) show the pen. Checking
  // both corners in both states proves that disabling changes the colours and leaves the figure's
  // size alone.
  auto host = MakeHost(100, 100);
  TRVShape shape(host.get());
  EXPECT_EQ(shape.size(), QSize(65, 65));
  EXPECT_EQ(shape.InactivePen(), clInactiveBorder);
  EXPECT_EQ(shape.InactiveBrush(), clBtnFace);
  shape.SetBrush({clRed, Qt::SolidPattern});
  shape.SetPen({RGB(0, 0, 90), 1, Qt::SolidLine});
  shape.SetInactiveBrush(RGB(10, 20, 30));
  shape.SetInactivePen(RGB(40, 50, 60));
  QImage s = Shot(host.get());
  EXPECT_EQ(s.pixel(32, 32), 0xFFFF0000u);
  EXPECT_EQ(s.pixel(0, 0), qRgb(0, 0, 90));
  EXPECT_EQ(s.pixel(64, 64), qRgb(0, 0, 90));

  shape.setEnabled(false);
  s = Shot(host.get());
  EXPECT_EQ(s.pixel(32, 32), qRgb(10, 20, 30));
  EXPECT_EQ(s.pixel(0, 0), qRgb(40, 50, 60));
  EXPECT_EQ(s.pixel(64, 64), qRgb(40, 50, 60));

  shape.setEnabled(true);
  // Enabling brings the original brush back, so the inactive colours never overwrite the stored
  // ones.
  EXPECT_EQ(Shot(host.get()).pixel(32, 32), 0xFFFF0000u);
  shape.SetBrushColor(clLime);
  EXPECT_EQ(shape.BrushColor(), clLime);
  EXPECT_EQ(Shot(host.get()).pixel(32, 32), 0xFF00FF00u);
  shape.SetBrushColor(clRed);

  // The default inactive brush is the palette's button face.
  shape.SetInactiveBrush(clBtnFace);
  shape.setEnabled(false);
  // The colour comes from the palette's Active group although the shape is disabled at this point.
  EXPECT_EQ(Shot(host.get()).pixel(32, 32), shape.palette().color(QPalette::Active, QPalette::Button).rgb());
}

TEST(RVShape, FigureRect) {
  struct Case {
    TShapeType shape;
    int penWidth, w, h;
    TRect expected;
  };
  // The box starts at half the pen width and is the control's size less the pen width plus one.
  // For pen 3 on 40 x 20 that is 38 x 18 at (1, 1), ending at (39, 19). Square kinds take the
  // shorter side and centre it: 1 + (38 - 18) / 2 = 11. Halves are cut off: side 20 in a height of
  // 41 starts at 10.
  const Case cases[] = {
      {TShapeType::stRectangle, 1, 65, 65, {0, 0, 65, 65}},
      {TShapeType::stEllipse, 0, 40, 20, {0, 0, 40, 20}},  // a 0-wide pen: one less each
      {TShapeType::stRectangle, 3, 40, 20, {1, 1, 39, 19}},
      {TShapeType::stSquare, 3, 40, 20, {11, 1, 29, 19}},  // S = 18, centred
      {TShapeType::stCircle, 1, 20, 41, {0, 10, 20, 30}},
      {TShapeType::stRoundSquare, 4, 30, 30, {2, 2, 29, 29}},
  };
  for (const Case& c : cases) {
    TRVShape s;
    s.resize(c.w, c.h);
    s.SetShape(c.shape);
    s.SetPen({clBlack, c.penWidth, Qt::SolidLine});
    EXPECT_EQ(s.FigureRect(), c.expected) << int(c.shape) << " " << c.penWidth;
  }
}

TEST(RVShape, SquareIsDrawnInItsBox) {
  auto host = MakeHost(100, 100);
  TRVShape shape(host.get());
  shape.resize(40, 20);
  shape.SetShape(TShapeType::stSquare);
  shape.SetBrush({clLime, Qt::SolidPattern});
  // The side is 20, so the square starts at (40 - 20) / 2 = 10 and its last column is 29. Columns
  // 9 and 30 must still show the host.
  const QImage s = Shot(host.get());
  EXPECT_EQ(s.pixel(9, 10), kHostColor);  // left of the centred 20 x 20 square
  EXPECT_EQ(s.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(s.pixel(10, 0), qRgb(0, 0, 0));
  EXPECT_EQ(s.pixel(20, 10), qRgb(0, 255, 0));
  EXPECT_EQ(s.pixel(29, 19), qRgb(0, 0, 0));
  EXPECT_EQ(s.pixel(30, 10), kHostColor);
}

// ---- TFontsBox

struct FontsBoxTest : testing::Test {
  // Collects the charsets the box asks for, in order, across all boxes built in one test.
  std::vector<int32_t> asked;
  // Builds a font source from two functions: one returns the items for the list, the other the
  // families of a charset. The items are captured by value and so outlive the argument, but the
  // second function uses the fixture and must not outlive it.
  TFontSource Source(QStringList items) {
    return {[items] { return items; },
            [this](int32_t charset) -> QStringList {
              asked.push_back(charset);
              // A repeated name and one of 70 characters are planted here to show that the box
              // removes duplicates and cuts names to 64.
              if (charset == 0) return {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans", QString(70, u'x')};
              if (charset == 2) return {"Liberation Mono", "Both"};
              if (charset == 204) return {"DejaVu Sans", "Both"};
              return {};
            }};
  }
};

TEST_F(FontsBoxTest, ListsAndSelection) {
  TFontsBox box(nullptr, Source({"DejaVu Sans", "Arial", "Liberation Mono"}));
  // Has to be checked before the next box is built, because each box adds its own requests to the
  // same list.
  EXPECT_EQ(asked, std::vector<int32_t>({0, 2, 204}));
  EXPECT_EQ(box.AnsiFonts(), QStringList({"DejaVu Sans", "DejaVu Serif", QString(64, u'x')}));
  EXPECT_EQ(box.SymbolsFonts(), QStringList({"Liberation Mono", "Both"}));
  EXPECT_EQ(box.RussiansFonts(), QStringList({"DejaVu Sans", "Both"}));
  EXPECT_EQ(box.count(), 3);
  EXPECT_EQ(box.currentText(), QStringLiteral("Arial"));
  EXPECT_TRUE(box.ShowRussiansCaption());

  TFontsBox noArial(nullptr, Source({"DejaVu Sans", "Liberation Mono"}));
  // Without Arial nothing is selected; the box does not fall back to its first item.
  EXPECT_EQ(noArial.currentIndex(), -1);
  TFontsBox empty(nullptr, Source({}));
  EXPECT_EQ(empty.count(), 0);
}

TEST_F(FontsBoxTest, ItemLayout) {
  TFontsBox box(nullptr, Source({"DejaVu Sans", "Liberation Mono", "Both", "Plain"}));
  const QRect item(0, 40, 300, 20);

  // ANSI and Cyrillic: own face, "Русский" right of the name in the list only.
  TFontItemLayout l = box.ItemLayout(0, item, true);
  EXPECT_EQ(l.NameFamily, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(l.Label, QStringLiteral("Русский"));
  // Measured with a font made the same way as the box's own, so the expected widths hold even
  // where the named family is not installed and another is substituted.
  const QFont face = [&] {
    QFont f = box.font();
    f.setFamilies({"DejaVu Sans"});
    return f;
  }();
  const int nameWidth = QFontMetrics(face).horizontalAdvance("DejaVu Sans");
  EXPECT_EQ(l.NameRect, QRect(4, 40, nameWidth, 20));
  // The label starts 4 pixels after the name and ends at the item's right edge. For a name 80 wide
  // it would start at 88 and be 300 - 88 = 212 wide.
  EXPECT_EQ(l.LabelRect, QRect(4 + nameWidth + 4, 40, 300 - (8 + nameWidth), 20));
  EXPECT_TRUE(box.ItemLayout(0, item, false).LabelRect.isEmpty());  // the edit part has no label

  // Symbol only: the box's font for the name, "Abcd" as the label.
  l = box.ItemLayout(1, item, true);
  EXPECT_TRUE(l.NameFamily.isEmpty());
  EXPECT_EQ(l.Label, QStringLiteral("Abcd"));
  EXPECT_EQ(l.NameRect.width(), QFontMetrics(box.font()).horizontalAdvance("Liberation Mono"));

  // Symbol and Cyrillic: the later rule wins; without the caption setting the symbol one stays.
  EXPECT_EQ(box.ItemLayout(2, item, true).Label, QStringLiteral("Русский"));
  box.SetShowRussiansCaption(false);
  EXPECT_EQ(box.ItemLayout(2, item, true).Label, QStringLiteral("Abcd"));
  // Item 0 is not a symbol font, so nothing is left to show once the Russian caption is off. Item
  // 3 is in none of the lists and has no label either way.
  EXPECT_TRUE(box.ItemLayout(0, item, true).Label.isEmpty());
  EXPECT_TRUE(box.ItemLayout(3, item, true).Label.isEmpty());

  // Too narrow: the name is cut to the item less 4 and no label is drawn.
  box.SetShowRussiansCaption(true);
  // 40 - 4 leaves 36 for the name, which uses up the item and leaves no room for a label.
  l = box.ItemLayout(0, QRect(0, 0, 40, 20), true);
  EXPECT_EQ(l.NameRect, QRect(4, 0, 36, 20));
  EXPECT_TRUE(l.LabelRect.isEmpty());
  // An index past the last item gives an empty layout and must not read outside the list.
  EXPECT_EQ(box.ItemLayout(9, item, true).NameRect, QRect());  // no such item
}

TEST_F(FontsBoxTest, DrawItemFillsAndWrites) {
  TFontsBox box(nullptr, Source({"DejaVu Sans"}));
  QImage img(200, 20, QImage::Format_ARGB32);
  img.fill(Qt::black);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read.
    QPainter p(&img);
    box.DrawItem(p, 0, QRect(0, 0, 200, 20), QStyle::State_Selected, true);
  }
  const QPalette& pal = box.palette();
  // The far corner holds no text, so its colour shows that the background fills the whole item.
  EXPECT_EQ(img.pixel(199, 0), pal.color(QPalette::Active, QPalette::Highlight).rgb());
  const QRgb ink = pal.color(QPalette::Active, QPalette::HighlightedText).rgb();
  // A pixel counts as text when its grey value is above the midpoint between background and text,
  // so this relies on the selected text being lighter than the highlight. The starting values 200
  // and -1 lie outside the image and would fail the checks below if no text were found.
  int inkLeft = 200, inkRight = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGray(img.pixel(x, y)) > (qGray(ink) + qGray(pal.color(QPalette::Active, QPalette::Highlight).rgb())) / 2)
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
  // The name starts at 4; the two pixels of slack allow for the empty space at the left of the
  // first letter.
  EXPECT_GE(inkLeft, 4);
  EXPECT_LE(inkLeft, 6);
  EXPECT_GE(inkRight, 190);  // "Русский" right-aligned at the item's end

  img.fill(Qt::black);
  {
    QPainter p(&img);
    box.DrawItem(p, 0, QRect(0, 0, 200, 20), QStyle::State_None, true);
  }
  EXPECT_EQ(img.pixel(199, 0), pal.color(QPalette::Active, QPalette::Base).rgb());
  EXPECT_EQ(box.view()->sizeHintForRow(0), 20);
}

// ---- TExPopupList

class Recorder : public QWidget {
 public:
  // Copies the event's values, as the event itself may be gone once the handler returns.
  struct Got {
    int type;
    uintptr_t w;
    intptr_t l;
  };
  std::vector<Got> got;

 protected:
  // The cast is valid only for the three menu message types, so the type is tested first. These
  // are consumed here, and other events go on to QWidget.
  bool event(QEvent* e) override {
    if (e->type() == kPopupMenuLoopEntered || e->type() == kPopupMenuLoopLeft || e->type() == kPopupMenuClosed) {
      auto* pe = static_cast<TPopupListEvent*>(e);
      got.push_back({int(e->type()), pe->WParam, pe->LParam});
      return true;
    }
    return QWidget::event(e);
  }
};

TEST(ExPopupList, TellsTheActiveWindowWhenMenusOpenAndClose) {
  TExPopupList& list = InstallExPopupList();
  // Installing again returns the same object, so a second call does not create a second sender of
  // messages.
  EXPECT_EQ(&list, &InstallExPopupList());
  Recorder window;
  window.resize(300, 200);
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  // The messages go to the active window, so without activation the recorder would stay empty for
  // the wrong reason.
  ASSERT_EQ(QApplication::activeWindow(), &window);

  QMenu menu(&window);
  menu.addAction("One");
  QMenu sub(&menu);
  sub.addAction("Two");
  menu.popup(window.mapToGlobal(QPoint(10, 10)));
  QApplication::processEvents();
  ASSERT_EQ(window.got.size(), 1u);
  EXPECT_EQ(window.got[0].type, 0xAFFE);
  EXPECT_EQ(window.got[0].w, 1u);
  EXPECT_EQ(list.OpenMenus(), 1);

  sub.popup(window.mapToGlobal(QPoint(40, 10)));  // a submenu: still the same menu loop
  QApplication::processEvents();
  sub.hide();
  QApplication::processEvents();
  EXPECT_EQ(window.got.size(), 1u);

  menu.hide();
  QApplication::processEvents();
  // Closing the outermost menu sends two messages, loop left and then menu closed, which with the
  // first one makes three.
  ASSERT_EQ(window.got.size(), 3u);
  EXPECT_EQ(window.got[1].type, 0xAFFF);
  EXPECT_EQ(window.got[1].w, uintptr_t(0xFFFF0000u));
  EXPECT_EQ(window.got[1].l, 0);
  EXPECT_EQ(window.got[2].type, 0xAFFD);
  EXPECT_EQ(list.OpenMenus(), 0);
}

// ---- canvas helpers

QImage Canvas(int w = 200, int h = 120) {
  QImage img(w, h, QImage::Format_ARGB32);
  // A transparent background lets Ink tell drawn pixels from untouched ones without knowing their
  // colour.
  img.fill(Qt::transparent);
  return img;
}

// Returns the smallest rectangle around pixels that are more than half opaque, so faint smoothing
// at the edges of letters does not widen it. With nothing drawn the result is an empty rectangle.
QRect Ink(const QImage& img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 128) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(CanvasHelpers, DrawGraphicAligned) {
  const TRect rect(10, 20, 110, 70);  // 100 x 50
  QImage pic(20, 10, QImage::Format_ARGB32);
  pic.fill(Qt::red);
  struct Case {
    int h, v;
    QPoint at;
  };
  // Across, 0 is left and 1 is right, each with a gap of 2, and other codes centre: 10 + 2 = 12,
  // 110 - 20 - 2 = 88, 10 + (100 - 20) / 2 = 50. Down, 1 is bottom, 2 centres and other codes mean
  // top, without a gap: 70 - 10 = 60, 20 + (50 - 10) / 2 = 40.
  const Case cases[] = {
      {0, 0, {12, 20}}, {1, 0, {88, 20}}, {2, 0, {50, 20}}, {7, 0, {50, 20}},
      {0, 1, {12, 60}}, {0, 2, {12, 40}}, {0, 3, {12, 20}}, {1, 1, {88, 60}},
  };
  for (const Case& c : cases) {
    QImage img = Canvas();
    {
      QPainter p(&img);
      DrawGraphicAligned(p, rect, &pic, c.h, c.v);
    }
    EXPECT_EQ(Ink(img), QRect(c.at, QSize(20, 10))) << c.h << " " << c.v;
  }
  // An odd room centres toward the left and top (div).
  QImage img = Canvas();
  {
    QPainter p(&img);
    // The room left is 25 - 20 = 5 and 15 - 10 = 5, and half of 5 is cut to 2.
    DrawGraphicAligned(p, TRect(0, 0, 25, 15), &pic, 2, 2);
    // The cast picks the QImage overload, since a bare nullptr would fit the bitmap one too.
    // Neither the null pointer nor the null image may draw anything, so the ink stays that of the
    // first call.
    DrawGraphicAligned(p, TRect(0, 0, 25, 15), static_cast<const QImage*>(nullptr), 2, 2);
    const QImage none;
    DrawGraphicAligned(p, TRect(0, 0, 25, 15), &none, 2, 2);
  }
  EXPECT_EQ(Ink(img), QRect(2, 2, 20, 10));

  TBitmap32 bmp = Solid(6, 4, clBlue32);
  img = Canvas();
  {
    QPainter p(&img);
    DrawGraphicAligned(p, rect, &bmp, 1, 1);
  }
  EXPECT_EQ(Ink(img), QRect(110 - 6 - 2, 70 - 4, 6, 4));  // 2 px gap at the right; touches the bottom
}

TEST(CanvasHelpers, DrawTextInRect) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  const QFontMetrics fm(font);
  const QString text = QStringLiteral("A caption much too long to fit in a narrow item");
  const auto draw = [&](const TRect& r, int h, int v, bool wrap) {
    QImage img = Canvas(300, 200);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    DrawTextInRect(p, text, r, h, v, wrap);
    // Ends painting before the image is measured.
    p.end();
    return Ink(img);
  };

  // One line, cut with an ellipsis inside the shrunk rectangle.
  const QRect oneLine = draw(TRect(10, 10, 130, 40), 0, 0, false);
  EXPECT_LE(oneLine.height(), fm.height());
  // The rectangle shrinks by 2 on its sides, so 10 to 130 becomes 12 to 128.
  EXPECT_GE(oneLine.left(), 12);
  EXPECT_LE(oneLine.right(), 128);
  EXPECT_GE(oneLine.right(), 110);  // the line is filled up to the ellipsis
  EXPECT_GE(oneLine.top(), 12);

  // Word wrap: several lines, running below a rectangle too short for them (no clipping).
  const QRect wrapped = draw(TRect(10, 10, 130, 40), 0, 0, true);
  EXPECT_GT(wrapped.height(), 2 * fm.height());
  EXPECT_GT(wrapped.bottom(), 40);

  // Right and bottom alignment keep 2 pixels inside; centring halves the room.
  const QString shortText = QStringLiteral("Hi");
  QImage img = Canvas(300, 200);
  {
    QPainter p(&img);
    p.setFont(font);
    DrawTextInRect(p, shortText, TRect(0, 0, 100, 100), 1, 1, false);
  }
  const QRect br = Ink(img);
  EXPECT_LE(br.right(), 97);
  EXPECT_GE(br.right(), 94);
  EXPECT_LE(br.bottom(), 97);
  // "Hi" has nothing below the baseline, so its ink may end a full descent above the text's bottom
  // edge.
  EXPECT_GE(br.bottom(), 97 - fm.descent() - 1);
  img = Canvas(300, 200);
  {
    QPainter p(&img);
    p.setFont(font);
    DrawTextInRect(p, shortText, TRect(0, 0, 100, 100), 2, 2, false);
  }
  const QRect c = Ink(img);
  EXPECT_NEAR(c.center().x(), 50, 2);
  EXPECT_NEAR(c.center().y(), 50, 4);
  img = Canvas(300, 200);
  {
    QPainter p(&img);
    p.setFont(font);
    DrawTextInRect(p, shortText, TRect(0, 0, 100, 100), 0, 9, false);  // other codes: top
  }
  EXPECT_LE(Ink(img).top(), 2 + fm.ascent());
  EXPECT_GE(Ink(img).top(), 2);
}

TEST(CanvasHelpers, FillGradientRectStyles) {
  // TColor keeps red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  const TColor red(0x0000FF), blue(0xFF0000);
  const auto fill = [&](int style) {
    QImage img = Canvas(120, 100);
    QPainter p(&img);
    FillGradientRect(p, TRect(10, 10, 74, 74), red, blue, style);
    return img;
  };
  // 11 is the vertical linear style: rows of one colour, red at the top, blue at the bottom.
  QImage v = fill(11);
  EXPECT_EQ(Ink(v), QRect(10, 10, 64, 64));
  // Compares the two ends of every seventh row, from 10 to 73, so both the first and the last row
  // are included.
  for (int y = 10; y < 74; y += 7) EXPECT_EQ(v.pixel(10, y), v.pixel(73, y));
  EXPECT_GT(qRed(v.pixel(40, 10)), 240);
  EXPECT_GT(qBlue(v.pixel(40, 73)), 240);
  EXPECT_LT(qRed(v.pixel(40, 73)), 16);

  // 17 (the two-sided diagonal) and 0, which paints the same: colour 1 along the diagonal,
  // colour 2 toward the two other corners.
  for (int style : {17, 0, 99}) {
    const QImage d = fill(style);
    EXPECT_GT(qRed(d.pixel(10, 10)), 240) << style;
    EXPECT_GT(qRed(d.pixel(73, 73)), 240) << style;
    EXPECT_GT(qRed(d.pixel(42, 42)), 240) << style;
    EXPECT_GT(qBlue(d.pixel(73, 10)), 240) << style;
    EXPECT_GT(qBlue(d.pixel(10, 73)), 240) << style;
    // The pixel just outside the corner must remain untouched, and 99 shows that a style number
    // out of range paints like 17.
    EXPECT_EQ(d.pixel(9, 9), 0u);
  }
  EXPECT_EQ(fill(0), fill(17));
  // Pixel for pixel what the gradient rule paints, for every style.
  for (int style = 0; style < kGradientStyleValues; ++style) {
    TBitmap32 expected(64, 64);
    PaintGradientStyle(expected, style, red, blue);
    // Cuts out just the filled square, so that it lines up with the 64 x 64 bitmap painted from
    // its own origin.
    const QImage got = fill(style).copy(10, 10, 64, 64);
    EXPECT_EQ(got, expected.View()) << style;
  }
  QImage none = Canvas(20, 20);
  {
    QPainter p(&none);
    // Left equals right here, so the width is 0 even though the height is 4.
    FillGradientRect(p, TRect(5, 5, 5, 9), red, blue, 11);  // empty: nothing
  }
  EXPECT_TRUE(Ink(none).isEmpty());
}

}  // namespace
