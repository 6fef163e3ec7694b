// The slide editor's arithmetic: zoom texts, fitting the canvas, placing the photo, keeping
// proportions while the frame is dragged, covering and fitting, the quality verdict; and the
// template-name rules.

#include <gtest/gtest.h>

#include "editors/EditNameForm.h"
#include "editors/SlideEditGeometry.h"
#include "foundation/Texts.h"

namespace {

// The absolute tolerance of a thousandth lets single-precision edges be compared with the decimals
// in the tables, and the non-fatal checks report every edge that is off, not just the first.
void ExpectRect(const TFloatRect& R, double L, double T, double Rt, double B) {
  EXPECT_NEAR(R.Left, L, 1e-3);
  EXPECT_NEAR(R.Top, T, 1e-3);
  EXPECT_NEAR(R.Right, Rt, 1e-3);
  EXPECT_NEAR(R.Bottom, B, 1e-3);
}

}  // namespace

// A number from 1 to 2000 is taken as a percentage, so "150%" gives 1.5, and blanks are skipped,
// so " 2 5 %" gives 0.25. Anything else keeps the current scale.
TEST(SlideEditGeometry, ZoomTexts) {
  struct {
    const char* Text;
    double Current;
    // Two separate outcomes: "abc" changes no scale but is still rewritten to the current one,
    // while "" and "%" do neither, so a field without a number stays as typed.
    bool Changes, Rewrite;
    double Scale;
    const char* Shown;
  } cases[] = {
      {"150%", 0.5, true, true, 1.5, "150%"},
      {" 2 5 %", 1, true, true, 0.25, "25%"},
      {"2000", 1, true, true, 20, "2000%"},
      {"1", 1, true, true, 0.01, "1%"},
      {"0", 0.125, false, true, 0.125, "12%"},  // 12.5 rounds to even
      {"2500", 0.375, false, true, 0.375, "38%"},
      {"abc", 1.25, false, true, 1.25, "125%"},
      {"-5", 1, false, true, 1, "100%"},
      {"%", 1, false, false, 1, ""},
      {"", 1, false, false, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TZoomText z = ApplyZoomText(QString::fromUtf8(c.Text), c.Current);
    EXPECT_EQ(z.Changes, c.Changes);
    EXPECT_EQ(z.Rewrite, c.Rewrite);
    EXPECT_DOUBLE_EQ(z.Scale, c.Scale);
    EXPECT_EQ(z.Shown, QString::fromUtf8(c.Shown));
    // Caret is checked just for rewritten texts; for "150%" it is 3.
    if (z.Rewrite) {
      EXPECT_EQ(z.Caret, z.Shown.size() - 1);  // just before the "%"
    }
  }
}

// The smaller of (view width - 12) / canvas width and (view height - 12) / canvas height wins. For
// 412 x 1000 that is min(400 / 1600, 988 / 900) = 0.25. A canvas width of zero gives scale 0
// instead of a division.
TEST(SlideEditGeometry, FittingTheCanvas) {
  struct {
    int W, H, CW, CH;
    double Scale;
  } cases[] = {
      {812, 612, 1600, 1200, 0.5},   // width decides
      {1612, 612, 1600, 1200, 0.5},  // the height is short: (612 - 12) / 1200
      {1612, 1212, 1600, 900, 1.0},  // wide canvas, width decides
      {412, 1000, 1600, 900, 0.25},  // narrow view
      {812, 612, 0, 1200, 0.0},      // nothing to fit
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FitCanvasScale(c.W, c.H, c.CW, c.CH), c.Scale) << c.W << "x" << c.H;
}

TEST(SlideEditGeometry, PlacementButtons) {
  // The photo is 400 x 300, so tag 5 moves its sides out by 8 and its top and bottom by 6, and a
  // quarter turn makes it 300 x 400. Tags 7 and 8 give the same rectangle because a rectangle does
  // not record the direction of the turn.
  const TFloatRect R = FloatRect(100, 200, 500, 500);
  struct {
    int Tag;
    double L, T, Rt, B;
  } cases[] = {
      {1, 36, 200, 436, 500},   // left by 4 % of 1600
      {2, 164, 200, 564, 500},  // right
      {3, 100, 248, 500, 548},  // down the canvas by 4 % of 1200
      {4, 100, 152, 500, 452},  // up the canvas
      {5, 92, 194, 508, 506},   // 2 % of its own size outwards
      {6, 108, 206, 492, 494},  // and inwards
      {7, 150, 150, 450, 550},  // a quarter turn about the centre (300, 350)
      {8, 150, 150, 450, 550},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    TFloatRect N;
    // Fatal on refusal, because N would then hold no placement worth comparing.
    ASSERT_TRUE(PlacePhotoRect(c.Tag, R, 1600, 1200, N));
    ExpectRect(N, c.L, c.T, c.Rt, c.B);
  }
  TFloatRect N;
  EXPECT_FALSE(PlacePhotoRect(9, R, 1600, 1200, N));
}

// One side under 16 is enough to refuse the step, whichever side it is. With both at 17 the shrunk
// size is 17 * 0.96 = 16.32, which still passes.
TEST(SlideEditGeometry, ZoomingOutStopsAtSixteenPixels) {
  TFloatRect N;
  EXPECT_FALSE(PlacePhotoRect(6, FloatRect(0, 0, 16.5f, 100), 1600, 1200, N));  // would be 15.84 wide
  EXPECT_FALSE(PlacePhotoRect(6, FloatRect(0, 0, 100, 16.5f), 1600, 1200, N));
  ASSERT_TRUE(PlacePhotoRect(6, FloatRect(0, 0, 17, 17), 1600, 1200, N));
  EXPECT_NEAR(N.Right - N.Left, 16.32, 1e-4);
  EXPECT_NEAR(N.Bottom - N.Top, 16.32, 1e-4);
}

TEST(SlideEditGeometry, FourQuarterTurnsGiveTheFirstShapeBack) {
  TFloatRect R = FloatRect(10, 20, 410, 320);
  // The centre (210, 170) stays put: the first turn gives 60, -30, 360, 370 and the second the
  // start again, so four turns also show that no drift builds up.
  for (int i = 0; i < 4; ++i) R = QuarterTurn(R);
  ExpectRect(R, 10, 20, 410, 320);
}

TEST(SlideEditGeometry, ResizeKeepsProportionsPerDragState) {
  const TFloatRect Old = FloatRect(100, 100, 300, 200);  // 2:1
  // The dragged frame is 300 x 180. Side and bottom-corner drags keep the width and make the
  // height 150 from the top; top and bottom drags keep the height and make the width 360;
  // top-corner drags keep the bottom edge, so the top moves to 260 - 150 = 110. Moving changes
  // nothing.
  const TFloatRect New = FloatRect(90, 80, 390, 260);
  struct {
    TRBDragState State;
    double L, T, R, B;
  } cases[] = {
      {TRBDragState::dsSizeL, 90, 80, 390, 230},   {TRBDragState::dsSizeR, 90, 80, 390, 230},
      {TRBDragState::dsSizeBL, 90, 80, 390, 230},  {TRBDragState::dsSizeBR, 90, 80, 390, 230},
      {TRBDragState::dsSizeT, 90, 80, 450, 260},   {TRBDragState::dsSizeB, 90, 80, 450, 260},
      {TRBDragState::dsSizeTL, 90, 110, 390, 260}, {TRBDragState::dsSizeTR, 90, 110, 390, 260},
      {TRBDragState::dsMove, 90, 80, 390, 260},    {TRBDragState::dsNone, 90, 80, 390, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.State));
    ExpectRect(KeepProportions(Old, New, c.State), c.L, c.T, c.R, c.B);
  }
}

TEST(SlideEditGeometry, CoverAndFit) {
  // 800 x 400 on a 1600 x 1200 canvas: covering takes factor 3, fitting factor 2.
  ExpectRect(CoverRect(800, 400, 1600, 1200), -400, 0, 2000, 1200);
  // Factor 2 gives 1600 x 800, and the 400 left over in height is split into 200 above and below.
  ExpectRect(FitInsideRect(800, 400, FloatRect(0, 0, 1600, 1200)), 0, 200, 1600, 1000);
  // Fitting into a user box keeps the box's centre.
  ExpectRect(FitInsideRect(100, 100, FloatRect(100, 100, 500, 300)), 200, 100, 400, 300);
}

// Both sides must reach a grade's inclusive minimum, and they are not interchangeable: 1079 x 2000
// misses HD Ready by one pixel of width and falls to DVD despite its height.
TEST(SlideEditGeometry, QualityVerdicts) {
  const QString Low = QStringLiteral(": ") + CAPTION_NO_DVD_QUALITY;
  struct {
    int W, H;
    QString Verdict;
  } cases[] = {
      {1920, 1080, ": Full HD"},
      {4000, 3000, ": Full HD"},
      {1919, 1080, ": HD Ready"},
      {1080, 720, ": HD Ready"},
      {1280, 719, ": DVD"},
      {1079, 2000, ": DVD"},
      {600, 400, ": DVD"},
      {599, 800, Low},
      {800, 399, Low},
      {0, 0, Low},
  };
  for (const auto& c : cases) EXPECT_EQ(QualityVerdict(c.W, c.H), c.Verdict) << c.W << "x" << c.H;
}

TEST(TemplateName, FilterAndUsableName) {
  struct {
    const char16_t* Typed;
    const char16_t* Clean;
    // The usable name is the filtered one with outer blanks trimmed, and it is empty when nothing
    // but dots and blanks remains; the filter alone leaves those in place.
    const char16_t* Usable;
  } cases[] = {
      {u"My/Name", u"MyName", u"MyName"},
      {u"a\"*/:<>?\\|b", u"ab", u"ab"},
      {u"tab\there\nnul\x01", u"tabherenul", u"tabherenul"},
      {u"  spaced  ", u"  spaced  ", u"spaced"},
      {u"..", u"..", u""},
      {u" . . ", u" . . ", u""},
      {u"Заставка 1", u"Заставка 1", u"Заставка 1"},
  };
  for (const auto& c : cases) {
    const QString Typed = QString::fromUtf16(c.Typed);
    SCOPED_TRACE(Typed.toStdString());
    EXPECT_EQ(WithoutForbiddenChars(Typed), QString::fromUtf16(c.Clean));
    EXPECT_EQ(UsableTemplateName(Typed), QString::fromUtf16(c.Usable));
  }
}

// The limit counts UTF-8 bytes, not characters: a 128th two-byte letter would make 256, so 127
// letters remain.
TEST(TemplateName, IsCutAtTwoHundredFiftyFiveBytesBetweenCharacters) {
  const QString Cyrillic = QString(200, QChar(0x0416));  // two bytes each in UTF-8
  const QString Cut = UsableTemplateName(Cyrillic);
  EXPECT_EQ(Cut.size(), 127);
  EXPECT_EQ(Cut.toUtf8().size(), 254);
  const QString Ascii = QString(300, QLatin1Char('a'));
  EXPECT_EQ(UsableTemplateName(Ascii).size(), 255);
  QString Emoji;
  for (int i = 0; i < 70; ++i) Emoji += QString::fromUtf8("\xF0\x9F\x98\x80");  // four bytes, two UTF-16 units
  const QString E = UsableTemplateName(Emoji);
  // 63 emoji fill 252 bytes and a 64th would need 256.
  EXPECT_EQ(E.toUtf8().size(), 252);
  // A high surrogate at the end would mean that the cut had split a UTF-16 pair.
  EXPECT_FALSE(E.back().isHighSurrogate());
}
