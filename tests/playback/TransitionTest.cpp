// The 47 configured transitions, their renderers on small two-colour fixtures, the mask rule and
// the transition surface on a manual clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/core/Math.h"
#include "platform/widgets/SurfaceWidget.h"
#include "playback/transitions/Transition.h"
#include "playback/transitions/TransitionRender.h"
#include "playback/transitions/TransitionSurface.h"
#include "tests/support/TestEnv.h"

namespace {

// Both sides are multiples of 4, the block size that FixtureList derives from the width, so no
// block is cut off at an edge.
constexpr int kW = 96, kH = 64;

TBitmap32 Solid(TColor32 c, int w = kW, int h = kH) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Two pictures with structure everywhere, so a frame that moves or mixes them shows it.
TBitmap32 Pattern(int seed) {
  // The casts wrap at 256: with seed 1, column 52 has red 52 x 5 + 40 = 300, stored as 44. Another
  // seed shifts all three channels, so two seeds differ in every pixel.
  TBitmap32 b(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 5 + seed * 40), uint8_t(y * 7 + seed * 90), uint8_t((x ^ y) * 3 + seed)));
  return b;
}

// The sizes are compared first, because the pixel comparison reads as many pixels from b as a has.
bool Same(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + size_t(a.Width()) * size_t(a.Height()), b.Bits());
}

// The share of the new (blue) picture in a frame from red to blue.
double BlueShare(const TBitmap32& b) {
  // The sum is scaled by the largest blue value, so an all red frame gives 0 and an all blue one
  // exactly 1. Mixed pixels count in part: a blue of 128 adds about 0.502 of a pixel.
  double sum = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += b.Pixel(x, y).B();
  return sum / (255.0 * b.Width() * b.Height());
}

bool AllOf(const TBitmap32& b, TColor32 c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != c) return false;
  return true;
}

// The cast picks out the block transitions and leaves the rest as they were created. With a width
// of 96 the blocks become 4 x 4.
std::unique_ptr<TTransitionList> FixtureList() {
  auto list = CreateStandardTransitionList();
  // As the player sets them from the surface (width div 24, square).
  for (int i = 0; i < list->TransitionCount(); ++i)
    if (auto* b = dynamic_cast<TBlockTransition*>(list->Transitions(i))) b->BlockWidth = b->BlockHeight = kW / 24;
  return list;
}

// The other tests pick entries by their position, so this order is what they rest on: 0 is the
// blend, 3 the blur, 4 the iris, 45 the plain switch and 46 the mask.
TEST(TransitionList, TheFortySevenEntriesAndTheirSettings) {
  auto list = CreateStandardTransitionList();
  ASSERT_EQ(list->TransitionCount(), 47);
  const char* kinds[47] = {
      "TBlendTransition",     "TBlockTransition",       "TBlockTransition",      "TBlurTransition",
      "TCircleTransition",    "TCircleTransition",      "TCircleTransition",     "TCircleTransition",
      "TDiagonalTransition",  "TDiagonalTransition",    "TDripTransition",       "TFuseTransition",
      "TFuseTransition",      "TFuseTransition",        "TInterlacedTransition", "TInterlacedTransition",
      "TPageTransition",      "TPageTransition",        "TPageTransition",       "TPageTransition",
      "TPixelateTransition",  "TPushTransition",        "TPushTransition",       "TPushTransition",
      "TPushTransition",      "TRadialTransition",      "TRadialTransition",     "TRadialTransition",
      "TRadialTransition",    "TRollTransition",        "TRollTransition",       "TRollTransition",
      "TRollTransition",      "TSlideTransition",       "TSlideTransition",      "TSlideTransition",
      "TSlideTransition",     "TWaterfallTransition",   "TWaterfallTransition",  "TWaterfallTransition",
      "TWaterfallTransition", "TWipeTransition",        "TWipeTransition",       "TWipeTransition",
      "TWipeTransition",      "TFlickerFreeTransition", "TBmpMaskTransition"};
  // The index is printed with each failure, since many neighbouring entries share one class and
  // the name alone would not tell which one moved.
  for (int i = 0; i < 47; ++i) {
    const TTransition* t = list->Transitions(i);
    EXPECT_STREQ(t->ClassName(), kinds[i]) << i;
    EXPECT_EQ(t->Milliseconds, 1000) << i;
    EXPECT_EQ(t->PassSetting, psOnePass) << i;
  }
  // One below and one past the last index must give null through Transitions.
  EXPECT_EQ(list->Transitions(-1), nullptr);
  EXPECT_EQ(list->Transitions(47), nullptr);
  const auto& blend = *list->Transitions(0);
  EXPECT_TRUE(blend.Pass2Options.DistributedTime && blend.Pass2Options.Reversed && blend.Pass2Options.UseSolidColor);
  EXPECT_EQ(blend.Pass2Options.SolidColor, clBlack);
  EXPECT_FALSE((*list)[1]->Puzzle);
  EXPECT_TRUE((*list)[2]->Puzzle);
  EXPECT_EQ((*list)[3]->Radius, 50);
  // Entries of one class differ only by these values, such as 4 and 5, which share style 1 and
  // part in their smoothing. An exchange of the two would pass the check of the class names above.
  const struct {
    int index, style, smoothing;
  } styles[] = {{4, 1, 0},  {5, 1, 5},  {6, 2, 5},  {7, 3, 5},  {8, 1, 5},  {9, 2, 5},  {11, 1, 0}, {12, 2, 0},
                {13, 6, 0}, {14, 1, 0}, {15, 2, 2}, {25, 1, 5}, {26, 2, 5}, {27, 3, 5}, {28, 4, 5}, {46, 1, 5}};
  for (const auto& s : styles) {
    EXPECT_EQ((*list)[s.index]->Style, s.style) << s.index;
    EXPECT_EQ((*list)[s.index]->SmoothingLevel, s.smoothing) << s.index;
  }
  const struct {
    int index;
    TTEEffectDirection direction;
  } directions[] = {{10, tedRandom},  {16, tedRight}, {17, tedDefault}, {18, tedUp},      {19, tedDown},
                    {21, tedDefault}, {22, tedUp},    {23, tedLeft},    {24, tedRight},   {29, tedDefault},
                    {30, tedLeft},    {31, tedUp},    {32, tedRight},   {33, tedDefault}, {34, tedUp},
                    {35, tedLeft},    {36, tedRight}, {37, tedDefault}, {38, tedLeft},    {39, tedRight},
                    {40, tedUp},      {41, tedDown},  {42, tedUp},      {43, tedLeft},    {44, tedDefault}};
  for (const auto& d : directions) EXPECT_EQ((*list)[d.index]->Direction, d.direction) << d.index;
  EXPECT_EQ((*list)[20]->BoxSize, 50);
  // The four slides stretch their source, while the push at 21, which moves pictures as well, must
  // not.
  for (int i = 33; i <= 36; ++i) EXPECT_TRUE((*list)[i]->ElasticSrc) << i;
  EXPECT_FALSE((*list)[21]->ElasticSrc);
  // Without a mask file the last entry starts with a null mask, which renders as a plain blend; a
  // later test holds it to that.
  EXPECT_TRUE(dynamic_cast<TBmpMaskTransition*>((*list)[46])->Mask.isNull());
}

// Progress 0 and 1 must give the pictures bit for bit, because the surface shows the plain look
// before and after a run and a deviation would be seen as a jump.
TEST(TransitionRender, EveryEntryStartsOldEndsNewAndRepeatsWithItsSeed) {
  auto list = FixtureList();
  const TBitmap32 from = Pattern(1), to = Pattern(2);
  for (int passes = 1; passes <= 2; ++passes)
    for (int i = 0; i < list->TransitionCount(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i << " passes " << passes);
      TTransition& t = *(*list)[i];
      t.PassSetting = passes == 2 ? psTwoPasses : psOnePass;
      // Frames repeat only for an unchanged seed, so it is fixed before the first frame of the
      // entry.
      t.Seed = 7;
      TBitmap32 out, again;
      RenderTransition(t, from, to, 0, out);
      EXPECT_TRUE(Same(out, from));
      RenderTransition(t, from, to, 1, out);
      EXPECT_TRUE(Same(out, to));
      // One value lies before the half and one after it, so with two passes each pass is sampled
      // once.
      for (double p : {0.3, 0.62}) {
        RenderTransition(t, from, to, p, out);
        RenderTransition(t, from, to, p, again);
        EXPECT_TRUE(Same(out, again)) << p;
        // These are asserts, as nothing said about the pixels holds for a frame of the wrong size.
        ASSERT_EQ(out.Width(), kW);
        ASSERT_EQ(out.Height(), kH);
        // Mid-run frames are neither picture, except for the plain switch.
        if (t.Kind() != TTransitionKind::tkFlickerFree) {
          EXPECT_FALSE(Same(out, from) || Same(out, to)) << p;
        }
      }
    }
}

TEST(TransitionRender, TheSeedDecidesTheRandomOrders) {
  auto list = FixtureList();
  const TBitmap32 from = Pattern(1), to = Pattern(2);
  // The puzzle blocks, the three fuses and one waterfall take their order from the seed. Half-way
  // is where an order shows best: part of the pieces are new, and another seed picks other pieces.
  for (int i : {2, 11, 12, 13, 37}) {
    TTransition& t = *(*list)[i];
    TBitmap32 a, b;
    t.Seed = 7;
    RenderTransition(t, from, to, 0.5, a);
    t.Seed = 8;
    RenderTransition(t, from, to, 0.5, b);
    EXPECT_FALSE(Same(a, b)) << i;
  }
  // Row by row without Puzzle: the same frame whatever the seed.
  TTransition& rows = *(*list)[1];
  // Both bitmaps are drawn with different seeds on purpose; equality shows that the seed is not
  // read at all here, not merely that it repeats.
  TBitmap32 a, b;
  rows.Seed = 7;
  RenderTransition(rows, from, to, 0.5, a);
  rows.Seed = 8;
  RenderTransition(rows, from, to, 0.5, b);
  EXPECT_TRUE(Same(a, b));
}

// Red and blue make progress measurable: the blue share may stand still from step to step but must
// not go back, which would be seen as flicker.
TEST(TransitionRender, TheNewShareNeverFallsAndTwoPassesGoThroughBlack) {
  auto list = FixtureList();
  const TBitmap32 red = Solid(clRed32), blue = Solid(clBlue32);
  for (int passes = 1; passes <= 2; ++passes)
    for (int i = 0; i < list->TransitionCount(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i << " passes " << passes);
      TTransition& t = *(*list)[i];
      t.PassSetting = passes == 2 ? psTwoPasses : psOnePass;
      // Starting below any possible share lets the first frame, with a share of 0, pass the
      // comparison.
      double last = -1;
      // Forty steps place step 20 exactly on 0.5, the point where the first pass ends and the
      // second begins.
      for (int step = 0; step <= 40; ++step) {
        TBitmap32 out;
        RenderTransition(t, red, blue, step / 40.0, out);
        const double share = BlueShare(out);
        // The small tolerance absorbs floating-point noise; a single pixel losing one level of
        // blue changes the share by about 6e-7 and still fails.
        EXPECT_GE(share, last - 1e-12) << "step " << step;
        last = share;
        if (passes == 2 && step == 20 && t.Kind() != TTransitionKind::tkFlickerFree) {
          EXPECT_TRUE(AllOf(out, clBlack32));
        }
        // The first pass runs from the old picture to the solid colour, so no blue may appear
        // before the second pass starts.
        if (passes == 2 && step < 20) {
          EXPECT_EQ(share, 0);
        }
      }
      // An exact comparison is possible because every blue byte is then 255 and the sum equals the
      // divisor.
      EXPECT_EQ(last, 1);
    }
}

TEST(TransitionRender, DirectionsMoveTheEdgeTheirWay) {
  auto list = FixtureList();
  const TBitmap32 red = Solid(clRed32), blue = Solid(clBlue32);
  // Half-way through, which corner already shows the new picture.
  const struct {
    int index;
    bool topLeftNew, bottomRightNew;
  } cases[] = {{41, true, false},   // wipe down: from the top
               {42, false, true},   // wipe up
               {43, false, true},   // wipe left: from the right
               {44, true, false},   // wipe right (default)
               {21, true, false},   // push down (default): the new picture enters at the top
               {22, false, true},   // push up
               {4, false, false}};  // iris from the centre: both corners still old
  // At 0.45 a vertical edge has covered about 29 of the 64 rows, so one corner is clearly new and
  // the opposite one clearly old, with no doubt about rounding at the middle.
  for (const auto& c : cases) {
    TBitmap32 out;
    RenderTransition(*(*list)[c.index], red, blue, 0.45, out);
    EXPECT_EQ(out.Pixel(0, 0) == clBlue32, c.topLeftNew) << c.index;
    EXPECT_EQ(out.Pixel(kW - 1, kH - 1) == clBlue32, c.bottomRightNew) << c.index;
  }
  TBitmap32 iris;
  RenderTransition(*(*list)[4], red, blue, 0.45, iris);
  // Both corners being old would also be true of a frame in which nothing has happened, so the
  // centre has to be new.
  EXPECT_EQ(iris.Pixel(kW / 2, kH / 2), clBlue32);
  // Pushing moves the old picture: its first row reaches the middle half-way.
  const TBitmap32 from = Pattern(1), to = Pattern(2);
  // At 0.5 the pictures have moved by 32 rows. The old first row now stands at row 32, and the new
  // picture, entering with its lower edge first, shows its own row 32 at the top.
  TBitmap32 pushed;
  RenderTransition(*(*list)[21], from, to, 0.5, pushed);
  EXPECT_EQ(pushed.Pixel(5, kH / 2), from.Pixel(5, 0));
  EXPECT_EQ(pushed.Pixel(5, 0), to.Pixel(5, kH / 2));
}

TEST(TransitionRender, BlocksBelowOnePixelCountAsOne) {
  TBlockTransition t;
  // Integer division gives 0, just as dividing the width of a narrow surface by 24 does. The
  // renderer has to raise it to 1, since blocks of no size could never cover the picture.
  t.BlockWidth = 10 / 24;  // a surface narrower than 24 pixels
  t.BlockHeight = 0;
  TBitmap32 out;
  RenderTransition(t, Solid(clRed32, 10, 10), Solid(clBlue32, 10, 10), 0.5, out);
  // One-pixel blocks swap row by row: exactly the first five rows are new.
  int blue = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) blue += out.Pixel(x, y) == clBlue32;
  // Half of the 100 one-pixel blocks are new. The count alone would allow any order, so the next
  // two checks look at the seam: the last pixel of the fifth row is new and the first of the sixth
  // is old.
  EXPECT_EQ(blue, 50);
  EXPECT_EQ(out.Pixel(9, 4), clBlue32);
  EXPECT_EQ(out.Pixel(0, 5), clRed32);
}

TEST(TransitionRender, MaskGoesDarkFirstAndAClearedMaskIsTheBlend) {
  TBmpMaskTransition mask;
  // Level 0 leaves a band of 1, which makes a practically hard edge: at 0.5 the threshold stands
  // at 0.5 x 256 = 128, past the grey of 0 and short of 255.
  mask.SmoothingLevel = 0;
  QImage grey(2, 1, QImage::Format_Grayscale8);
  grey.scanLine(0)[0] = 0;
  grey.scanLine(0)[1] = 255;
  mask.Mask = grey;  // scaled to the surface: left half dark, right half bright
  const TBitmap32 red = Solid(clRed32, 40, 10), blue = Solid(clBlue32, 40, 10);
  TBitmap32 out;
  RenderTransition(mask, red, blue, 0.5, out);
  // The sampled columns lie near the outer sides, away from the middle, where scaling two pixels
  // up to 40 may produce greys in between.
  EXPECT_EQ(out.Pixel(2, 5), clBlue32);
  EXPECT_EQ(out.Pixel(37, 5), clRed32);
  // The weight rule: band max(1, 8 x level); a grey of 0 is fully new once t x (255 + band) >= band.
  mask.SmoothingLevel = 5;
  // Level 5 gives a band of 40 and a full range of 255 + 40 = 295. At 40 / 295 the threshold is
  // 40, just enough to make a grey of 0 fully new.
  RenderTransition(mask, red, blue, 40.0 / 295.0, out);
  EXPECT_EQ(out.Pixel(2, 5), clBlue32);
  // Half that progress puts the threshold at 20 of the 40 in the band, so the dark side is an even
  // mix of red and blue.
  RenderTransition(mask, red, blue, 20.0 / 295.0, out);
  EXPECT_EQ(out.Pixel(2, 5).B(), 128);  // half-way through the soft edge
  EXPECT_EQ(out.Pixel(37, 5), clRed32);

  TBmpMaskTransition cleared;
  TBlendTransition blend;
  const TBitmap32 from = Pattern(1), to = Pattern(2);
  // A null mask has no order to give, so every pixel has the same weight and the frames must match
  // the blend exactly, early and late in the run as well as half-way.
  for (double p : {0.1, 0.5, 0.77}) {
    TBitmap32 a, b;
    RenderTransition(cleared, from, to, p, a);
    RenderTransition(blend, from, to, p, b);
    EXPECT_TRUE(Same(a, b)) << p;
  }
}

// Frames of one run share the mask and the size, so scaling it anew for each would repeat the same
// work. The counter proves the reuse, and the comparison with a fresh entry proves that the reused
// scale is the right one.
TEST(TransitionRender, TheMaskIsScaledOncePerMaskAndSize) {
  QImage grey(640, 480, QImage::Format_Grayscale8);
  // The ramp across the width and the stripes of 50 rows add up to at most (255 + 49) / 2 = 152,
  // so the cast does not wrap.
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) grey.scanLine(y)[x] = uint8_t((x * 255 / 639 + (y % 50)) / 2);
  TBmpMaskTransition mask;
  mask.SmoothingLevel = 5;
  mask.Mask = grey;
  const TBitmap32 from = Pattern(1), to = Pattern(2);
  for (int i = 1; i < 10; ++i) {
    // A fresh entry scales for its one frame: the pixels a cached scale must give.
    TBmpMaskTransition fresh;
    fresh.SmoothingLevel = 5;
    fresh.Mask = grey;
    TBitmap32 cached, want;
    RenderTransition(mask, from, to, i / 10.0, cached);
    RenderTransition(fresh, from, to, i / 10.0, want);
    EXPECT_TRUE(Same(cached, want)) << i;
    // The fresh entry has to count exactly one, which shows that the counter works and that its
    // frame was made without a kept scale.
    EXPECT_EQ(fresh.MaskScalings(), 1);
  }
  EXPECT_EQ(mask.MaskScalings(), 1);
  // Another mask, or another size, scales again.
  mask.Mask = grey.mirrored(true, false);
  TBitmap32 out;
  RenderTransition(mask, from, to, 0.5, out);
  RenderTransition(mask, from, to, 0.6, out);
  // Two frames with the mirrored mask add one scaling, so the new mask is kept in its turn.
  EXPECT_EQ(mask.MaskScalings(), 2);
  // The same mask at 40 x 10 needs a scale of its own, as the one kept for 96 x 64 does not fit.
  RenderTransition(mask, Solid(clRed32, 40, 10), Solid(clBlue32, 40, 10), 0.5, out);
  EXPECT_EQ(mask.MaskScalings(), 3);
}

TEST(TransitionRender, MaskFilesLoadAsGreyOrStayCleared) {
  TBmpMaskTransition mask;
  mask.LoadMask(testenv::TestDir() + "/missing.jpg");
  EXPECT_TRUE(mask.Mask.isNull());
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(qRgb(200, 200, 200));
  const QString file = testenv::TestDir() + "/7.png";
  ASSERT_TRUE(picture.save(file));
  mask.LoadMask(file);
  ASSERT_FALSE(mask.Mask.isNull());
  // The colour picture is turned to grey at loading but keeps its 30 x 20 size; fitting it to the
  // surface is left to rendering, where the size is known.
  EXPECT_EQ(mask.Mask.format(), QImage::Format_Grayscale8);
  EXPECT_EQ(mask.Mask.size(), QSize(30, 20));
  // A picture that fails to load clears the mask loaded before.
  ASSERT_TRUE(testenv::WriteFile("broken.jpg", "not a picture").size() > 0);
  mask.LoadMask(testenv::TestDir() + "/broken.jpg");
  EXPECT_TRUE(mask.Mask.isNull());
}

// ---- the blur, against a plain version of its arithmetic ----

// Box blur of radius r with clamped edges, columns then rows, each sum divided as (s * scale) >> 16.
TBitmap32 PlainBoxBlur(const TBitmap32& src, int r) {
  // The cap keeps the window at 255 samples or fewer. A radius of 0 or less returns the picture
  // untouched.
  r = std::min(r, 127);
  if (r <= 0) return src;
  const int w = src.Width(), h = src.Height();
  // The factor is 65536 divided by the window, rounded up. For radius 1 it is 21846, and three
  // samples of 200 give 600 x 21846 >> 16 = 200. Rounded down, the factor 21845 would give 199 and
  // every even area would lose a level.
  const uint32_t scale = ((1u << 16) + uint32_t(2 * r + 1) - 1) / uint32_t(2 * r + 1);
  // The column sums are cut to bytes before the rows are read. That loss is part of the expected
  // result, so swapping the two passes could change pixels.
  std::vector<uint8_t> tmp(size_t(w) * size_t(h) * 4);
  auto at = [](const TBitmap32& b, int x, int y, int c) {
    return reinterpret_cast<const uint8_t*>(b.ScanLine(y))[x * 4 + c];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        uint32_t s = 0;
        // Samples beyond the edge repeat the border pixel, so the window has its full count
        // everywhere and one factor serves all pixels.
        for (int i = y - r; i <= y + r; ++i) s += at(src, x, std::clamp(i, 0, h - 1), c);
        tmp[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t((s * scale) >> 16);
      }
  TBitmap32 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        uint32_t s = 0;
        for (int i = x - r; i <= x + r; ++i)
          s += tmp[(size_t(y) * size_t(w) + size_t(std::clamp(i, 0, w - 1))) * 4 + size_t(c)];
        reinterpret_cast<uint8_t*>(out.ScanLine(y))[x * 4 + c] = uint8_t((s * scale) >> 16);
      }
  return out;
}

// The writable form returns a reference to the byte. The const one below returns the value widened
// to 32 bits, so weighted sums of channels stay unsigned and do not overflow.
uint8_t& Channel(TBitmap32& b, int x, int y, int c) { return reinterpret_cast<uint8_t*>(b.ScanLine(y))[x * 4 + c]; }
uint32_t Channel(const TBitmap32& b, int x, int y, int c) {
  return reinterpret_cast<const uint8_t*>(b.ScanLine(y))[x * 4 + c];
}

// Radius 4 and up on pictures of 4 x 4 and more go through half the size.
bool HalfSize(const TBitmap32& src, int r) { return r >= 4 && src.Width() >= 4 && src.Height() >= 4; }

// At half the size: 2 x 2 means, blurred with half the radius.
TBitmap32 PlainHalfBlur(const TBitmap32& src, int r) {
  const int w = src.Width(), h = src.Height();
  // Rounding up keeps the last row and column of odd pictures: 37 x 23 becomes 19 x 12.
  const int hw = (w + 1) / 2, hh = (h + 1) / 2;
  TBitmap32 small(hw, hh);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < hw; ++x)
      for (int c = 0; c < 4; ++c) {
        // In a picture 37 wide, the last small column would read columns 36 and 37; the clamp
        // reads 36 twice, so the mean still has four samples.
        const int x1 = std::min(w - 1, 2 * x + 1), y1 = std::min(h - 1, 2 * y + 1);
        Channel(small, x, y, c) = uint8_t((Channel(src, 2 * x, 2 * y, c) + Channel(src, x1, 2 * y, c) +
                                           Channel(src, 2 * x, y1, c) + Channel(src, x1, y1, c) + 2) >>
                                          2);
      }
  // The halved radius is rounded down, so radius 9 blurs the small picture with 4.
  return PlainBoxBlur(small, r / 2);
}

// Doubled to w x h with the weights 3/4 and 1/4.
TBitmap32 PlainDouble(const TBitmap32& small, int w, int h) {
  const int hw = small.Width(), hh = small.Height();
  TBitmap32 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        // An output pixel covers a quarter of its small pixel and leans towards the neighbour on
        // its own side: row 5 takes row 2 with row 3, and row 4 takes row 2 with row 1. At the
        // border the neighbour is clamped to the pixel itself.
        const int i = y / 2, fi = std::clamp(y % 2 ? i + 1 : i - 1, 0, hh - 1);
        const int j = x / 2, fj = std::clamp(x % 2 ? j + 1 : j - 1, 0, hw - 1);
        // Rows are weighted first and columns after, without rounding in between. The four weights
        // come to 9, 3, 3 and 1 of 16, so a single rounding with + 8 is enough.
        const uint32_t near = 3 * Channel(small, j, i, c) + Channel(small, j, fi, c);
        const uint32_t far = 3 * Channel(small, fj, i, c) + Channel(small, fj, fi, c);
        Channel(out, x, y, c) = uint8_t((3 * near + far + 8) >> 4);
      }
  return out;
}

TBitmap32 PlainBlur(const TBitmap32& src, int r) {
  // Small radii and tiny pictures are blurred directly; the others pay for the speed of half the
  // size with the softening that doubling brings.
  if (!HalfSize(src, r)) return PlainBoxBlur(src, r);
  return PlainDouble(PlainHalfBlur(src, r), src.Width(), src.Height());
}

// Per byte, a weighted towards b by w / 256, rounded.
TBitmap32 PlainFade(const TBitmap32& a, const TBitmap32& b, uint32_t w) {
  // A weight of 0 gives a back unchanged and 256 gives b, since the added 128 is lost in the
  // shift. That makes the ends of the fade exact.
  TBitmap32 out(a.Width(), a.Height());
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x)
      for (int c = 0; c < 4; ++c)
        Channel(out, x, y, c) = uint8_t((Channel(a, x, y, c) * (256 - w) + Channel(b, x, y, c) * w + 128) >> 8);
  return out;
}

// Progress becomes a whole weight out of 256: 0.5 gives 128 and 0.3 gives 76.8, rounded to 77.
uint32_t FadeWeight(double p) { return uint32_t(std::clamp(Round(p * 256), 0, 256)); }

// Each picture blurred at its own size, then faded.
TBitmap32 PlainBlurFrameFadedLast(int radius, const TBitmap32& from, const TBitmap32& to, double p) {
  // The old picture blurs more while the new one clears. With radius 50 at 0.3 the radii are 15
  // and 35.
  return PlainFade(PlainBlur(from, Round(radius * p)), PlainBlur(to, Round(radius * (1 - p))), FadeWeight(p));
}

// When both pictures go through half the size, they are faded there and doubled once.
TBitmap32 PlainBlurFrame(int radius, const TBitmap32& from, const TBitmap32& to, double p) {
  const int ra = Round(radius * p), rb = Round(radius * (1 - p));
  const uint32_t w = FadeWeight(p);
  // Both must be at half the size to be faded there. Radius 9 at 0.3 gives 3 and 6, so the old
  // picture stays at full size and the fade comes last. At the weights 0 and 256 one picture alone
  // remains.
  if (w == 0 || w == 256 || !HalfSize(from, ra) || !HalfSize(to, rb))
    return PlainBlurFrameFadedLast(radius, from, to, p);
  return PlainDouble(PlainFade(PlainHalfBlur(from, ra), PlainHalfBlur(to, rb), w), from.Width(), from.Height());
}

TBitmap32 Busy(int w, int h, int seed) {
  TBitmap32 b(w, h);
  // The sequence depends on the seed and nothing else, so the pictures are the same in every run.
  // The hashes further down rely on that: a change to these formulas makes them all invalid.
  uint32_t s = uint32_t(seed) * 2654435761u + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps by definition, which keeps the sequence the same on every
      // platform. Pixels must be visited row by row, as each value follows from the one before.
      s = s * 1664525u + 1013904223u;
      // Smooth ramps with noise on top, and alpha that varies too.
      b.SetPixel(x, y,
                 TColor32(((s >> 24) << 24) | (uint32_t((x * 3 + seed) & 255) << 16) | (uint32_t((y * 5) & 255) << 8) |
                          ((s >> 8) & 255)));
    }
  return b;
}

TEST(TransitionRender, BlurFramesAreTheBoxBlursOfBothPicturesCrossFaded) {
  // Odd sizes, so the halving and the doubling meet their last row and column; the large one is
  // split over the cores.
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{161, 97}, std::pair{1031, 587}}) {
    const TBitmap32 from = Busy(w, h, 1), to = Busy(w, h, 2);
    for (const int radius : {50, 9, 300}) {
      TBlurTransition t;
      t.Radius = radius;
      // The values at the ends meet the small radii that skip the half size: radius 50 at 0.02
      // leaves 1 for the old picture. Radius 300 at 0.02 gives the new picture 294, halved to 147,
      // which reaches the cap of 127.
      for (const double p : {0.02, 0.05, 0.3, 0.5, 0.62, 0.97}) {
        // The plain blur sums its whole window for each pixel, so the large picture is checked
        // with one radius to keep the test short.
        if (w > 1000 && radius != 50) continue;
        SCOPED_TRACE(testing::Message() << w << " x " << h << " radius " << radius << " at " << p);
        TBitmap32 out;
        RenderTransition(t, from, to, p, out);
        EXPECT_TRUE(Same(out, PlainBlurFrame(radius, from, to, p)));
      }
    }
  }
}

// Fading at half the size and doubling once rounds twice where blurring each side at full size
// and fading rounds twice too, in the other order: no channel may be more than one level apart.
TEST(TransitionRender, BlurFramesFadedAtHalfSizeStayWithinALevelOfFadingAtFullSize) {
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{161, 97}, std::pair{640, 360}}) {
    const TBitmap32 from = Busy(w, h, 7), to = Busy(w, h, 8);
    for (const int radius : {50, 12}) {
      TBlurTransition t;
      t.Radius = radius;
      // Most of these frames take both pictures through half the size. Radius 12 at 0.71 leaves
      // the new picture radius 3, so that frame is faded at full size and has to match exactly.
      for (const double p : {0.35, 0.5, 0.71}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h << " radius " << radius << " at " << p);
        TBitmap32 out;
        RenderTransition(t, from, to, p, out);
        const TBitmap32 full = PlainBlurFrameFadedLast(radius, from, to, p);
        ASSERT_EQ(out.Width(), w);
        ASSERT_EQ(out.Height(), h);
        // The largest difference is kept over all channels, alpha included. Both sides are turned
        // into signed integers before subtracting, as an unsigned difference below zero would wrap
        // to a huge value.
        int worst = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
              worst = std::max(worst, std::abs(int(Channel(out, x, y, c)) - int(Channel(full, x, y, c))));
        EXPECT_LE(worst, 1);
      }
    }
  }
}

// Blocks of s x s from the top-left corner, each the mean of its pixels rounded down per channel.
TBitmap32 PlainPixelate(const TBitmap32& src, int s) {
  if (s <= 1) return src;
  const int w = src.Width(), h = src.Height();
  TBitmap32 out(w, h);
  for (int y0 = 0; y0 < h; y0 += s)
    for (int x0 = 0; x0 < w; x0 += s) {
      // Blocks at the right and lower edge are cut short: with 37 columns and blocks of 7 the last
      // one starts at 35 and is 2 wide.
      const int y1 = std::min(h, y0 + s), x1 = std::min(w, x0 + s);
      uint64_t sum[4] = {};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 4; ++c) sum[c] += reinterpret_cast<const uint8_t*>(src.ScanLine(y))[x * 4 + c];
      // The mean is taken over the pixels that are really in the block. Dividing by s x s would
      // darken the cut blocks at the edges.
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 4; ++c) reinterpret_cast<uint8_t*>(out.ScanLine(y))[x * 4 + c] = uint8_t(sum[c] / n);
    }
  return out;
}

TEST(TransitionRender, PixelateFramesAreBlockMeansOfTheOldThenTheNewPicture) {
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{161, 97}, std::pair{1031, 587}}) {
    const TBitmap32 from = Busy(w, h, 3), to = Busy(w, h, 4);
    for (const int box : {50, 7, 400}) {
      TPixelateTransition t;
      t.BoxSize = box;
      for (const double p : {0.02, 0.2, 0.45, 0.5, 0.7, 0.97}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h << " box " << box << " at " << p);
        // The middle frame belongs to the new picture already, so the change happens while the
        // blocks are largest and hide it best.
        const bool second = p >= 0.5;
        // The block side grows from 1 to the box size and shrinks back. For box 50, progress 0.2
        // gives 1 + Round(19.6) = 21 and 0.7 gives 1 + Round(29.4) = 30. Box 400 exceeds the
        // smaller pictures, so a single block covers them.
        const int s = 1 + Round((box - 1) * (second ? (1 - p) * 2 : p * 2));
        TBitmap32 out;
        RenderTransition(t, from, to, p, out);
        EXPECT_TRUE(Same(out, PlainPixelate(second ? to : from, s)));
      }
    }
  }
}

// Each byte is mixed in before the multiplication, so the value depends on the order of the bytes
// and not just on which ones occur. Rows are read through ScanLine and exactly as wide as the
// picture.
uint64_t Fnv(const TBitmap32& b) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int k = 0; k < b.Width() * 4; ++k)
      h = (h ^ reinterpret_cast<const uint8_t*>(b.ScanLine(y))[k]) * 1099511628211ull;
  return h;
}

// Frames of the falling columns in every direction, as hashes of frames drawn pixel by pixel.
TEST(TransitionRender, WaterfallAndDripFramesKeepTheirPixels) {
  const TBitmap32 from = Busy(203, 117, 5), to = Busy(203, 117, 6);
  const TTEEffectDirection directions[] = {tedDown, tedUp, tedLeft, tedRight};
  // Indexed by kind (0 waterfall, 1 drip), then direction in the order of the list above, then
  // progress. The values hold for these pictures, this size and seed 11; changing one of them
  // calls for new values.
  const uint64_t expected[2][4][3] = {{{0xadcbf62702830ba5ull, 0x78dec03e9cd4b5f8ull, 0x300c1eb6da1a1961ull},
                                       {0xabda5ea3a231fb8bull, 0x591230a179711690ull, 0xf8780351f3af562dull},
                                       {0x87a7ce39c46c7b4dull, 0x3b393f91162d10f1ull, 0xb01c459cd72f0caeull},
                                       {0xa686b9c02fa6356aull, 0x10fbba1241e37a6aull, 0xc433aa48901cf10cull}},
                                      {{0xc99ebe3dac77aa80ull, 0x6b03343822404bc1ull, 0x63f185c1b4892a1full},
                                       {0xb56a8b35987fe60bull, 0x06abb66ebad59a77ull, 0xd77dfa555aff6d76ull},
                                       {0x4c49dc9487f576edull, 0x32f48456d758f27bull, 0x6fde055208e8d101ull},
                                       {0xb5e8e4fad4b5f677ull, 0x6fbe2c527ec96313ull, 0x03bd37791b9dcbcaull}}};
  for (int kind = 0; kind < 2; ++kind)
    for (int d = 0; d < 4; ++d)
      for (int i = 0; i < 3; ++i) {
        // The index picks one of the three progress values, in the order of the innermost column
        // of the table.
        const double p = std::array{0.1, 0.37, 0.8}[size_t(i)];
        SCOPED_TRACE(testing::Message() << (kind ? "drip " : "waterfall ") << d << " at " << p);
        std::unique_ptr<TTransition> t;
        if (kind)
          t = std::make_unique<TDripTransition>();
        else
          t = std::make_unique<TWaterfallTransition>();
        t->Direction = directions[d];
        t->Seed = 11;
        TBitmap32 out;
        RenderTransition(*t, from, to, p, out);
        // With the environment variable PRINT_ set, the hashes are written in the order and form
        // of the table, ready to be put there after an intended change.
        if (std::getenv("PRINT_")) std::printf("0x%016llxull,\n", (unsigned long long)Fnv(out));
        EXPECT_EQ(Fnv(out), expected[kind][d][i]);
      }
}

// The falling columns pixel by pixel, from their rule: columns (a band across the motion, 8
// pixels wide for the waterfall, 4 for the drip) start one after the other in an order the seed
// decides; the waterfall pours the new picture in ahead of the front, the drip pushes the old one
// on ahead of it.
uint32_t PlainHash(uint32_t x) {
  // Shifts and multiplications spread each input bit over the whole word, so neighbouring column
  // numbers get delays that look unrelated. It is a fixed function, hence the same order for the
  // same seed.
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

TBitmap32 PlainFallingColumns(bool drip, TTEEffectDirection d, uint32_t seed, const TBitmap32& from,
                              const TBitmap32& to, double p) {
  const int w = from.Width(), h = from.Height();
  const bool sideways = d == tedLeft || d == tedRight;
  // The length is measured along the motion and the column width across it, so sideways motion has
  // bands of rows in place of columns.
  const int len = sideways ? w : h, cw = drip ? 4 : 8;
  const float t = float(p);
  const auto front = [&](int v) {
    const int c = v / cw;
    // The low 16 bits give a delay from 0 to 1, the same for all pixels of one column, since the
    // hash sees only the column number.
    const float delay = float(PlainHash(uint32_t(c) * 2654435761u ^ seed) & 0xFFFF) / 65535.0f;
    // Each column moves during 1 / 1.4 of the run, about 71 percent. Delay 0 starts at once and is
    // done at 0.714; delay 1 starts at 0.286 and is done at the end. At progress 1 all columns are
    // therefore complete.
    const float progress = std::clamp(t * 1.4f - delay * 0.4f, 0.0f, 1.0f);
    return std::clamp(Round(double(progress) * len), 0, len);
  };
  // Axis coordinates: u along the motion from where it starts, v across it.
  const auto at = [&](const TBitmap32& b, int u, int v) {
    switch (d) {
      case tedLeft:
        return b.Pixel(w - 1 - u, v);
      case tedDown:
        return b.Pixel(v, u);
      case tedUp:
        return b.Pixel(v, h - 1 - u);
      default:
        return b.Pixel(u, v);
    }
  };
  TBitmap32 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The inverse of the mapping above: it turns the output pixel into axis coordinates, and
      // both must change together if a direction is added.
      const int u = d == tedLeft ? w - 1 - x : d == tedDown ? y : d == tedUp ? h - 1 - y : x;
      const int v = sideways ? y : x;
      const int f = front(v);
      if (drip)
        out.SetPixel(x, y, u < f ? at(to, u, v) : at(from, u - f, v));
      else
        out.SetPixel(x, y, u < f ? at(to, u + len - f, v) : at(from, u, v));
    }
  return out;
}

TEST(TransitionRender, FallingColumnsOverTheCoresAreTheColumnsPixelByPixel) {
  // Wide and high enough to be shared among the cores; a width that is no multiple of a column.
  const TBitmap32 from = Busy(1283, 731, 9), to = Busy(1283, 731, 10);
  // Both sides leave 3 pixels after the last full column, for widths of 8 and of 4 alike, so every
  // direction meets a narrow last column. The plain version counts columns over the whole picture,
  // so work shared out in parts must do the same.
  for (const bool drip : {false, true})
    for (const TTEEffectDirection d : {tedDown, tedUp, tedLeft, tedRight})
      for (const double p : {0.04, 0.33, 0.5, 0.86}) {
        SCOPED_TRACE(testing::Message() << (drip ? "drip " : "waterfall ") << int(d) << " at " << p);
        std::unique_ptr<TTransition> t;
        if (drip)
          t = std::make_unique<TDripTransition>();
        else
          t = std::make_unique<TWaterfallTransition>();
        t->Direction = d;
        t->Seed = 23;
        TBitmap32 out;
        RenderTransition(*t, from, to, p, out);
        EXPECT_TRUE(Same(out, PlainFallingColumns(drip, d, 23, from, to, p)));
      }
}

// The frames that are one of the pictures, copied over the cores: every row, and the modes too.
TEST(TransitionRender, WholePictureFramesAreExactCopies) {
  TBitmap32 from = Busy(1283, 731, 15), to = Busy(1283, 731, 16);
  // The old picture gets unusual modes, so a copy that moves only the pixels is noticed; the new
  // one keeps its defaults, which tells the two apart.
  from.DrawMode = TDrawMode::dmBlend;
  from.MasterAlpha = 77;
  auto list = CreateStandardTransitionList();
  // The plain switch still shows the old picture at 0.6 and changes only at the end. Pixelate at
  // 0.002 comes to 1 + Round(49 x 0.004) = 1, and blocks of one pixel are the picture itself.
  const struct {
    int Entry;
    double Progress;
    const TBitmap32* Want;
  } cases[] = {{45, 0.0, &from}, {45, 0.6, &from}, {45, 1.0, &to},     {0, 0.0, &from}, {0, 1.0, &to},
               {3, 0.0, &from},  {3, 1.0, &to},    {20, 0.002, &from}, {20, 0.998, &to}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.Entry << " at " << c.Progress);
    // The output starts at another size, so the copy has to resize it before filling it.
    TBitmap32 out(5, 5);
    RenderTransition(*(*list)[c.Entry], from, to, c.Progress, out);
    EXPECT_TRUE(Same(out, *c.Want));
    EXPECT_EQ(out.DrawMode, c.Want->DrawMode);
    EXPECT_EQ(out.MasterAlpha, c.Want->MasterAlpha);
  }
}

// The frames of a run with a cache are those without, through both passes; once cleared, the
// cache follows new pictures.
TEST(TransitionRender, FramesWithTheRunsCacheAreTheFramesWithout) {
  const TBitmap32 a = Busy(161, 97, 11), b = Busy(161, 97, 12), c = Busy(161, 97, 13), d = Busy(161, 97, 14);
  TBlurTransition t;
  t.Radius = 50;
  TTransitionCache cache;
  for (const bool twoPasses : {false, true}) {
    t.PassSetting = twoPasses ? psTwoPasses : psOnePass;
    ASSERT_EQ(t.Passes(), twoPasses ? 2 : 1);
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&c, &d}}) {
      // The cache keeps work done on the pictures of a run, so it must be emptied before another
      // pair or another number of passes. Without this, the second pair could be drawn from what
      // was kept of the first.
      cache.Clear();
      // The progress rises as in a real run and crosses the half, so with two passes the cache
      // also has to survive the change from one pass to the next.
      for (const double p : {0.05, 0.2, 0.5, 0.62, 0.8, 0.97}) {
        SCOPED_TRACE(testing::Message() << (twoPasses ? "two passes" : "one pass") << " at " << p);
        TBitmap32 kept, plain;
        RenderTransition(t, *from, *to, p, kept, &cache);
        // The same frame without a cache is the reference: keeping work may save time but must not
        // change a pixel.
        RenderTransition(t, *from, *to, p, plain);
        EXPECT_TRUE(Same(kept, plain));
      }
    }
  }
}

// ---- the surface ----

struct TSurfaceFixture : testing::Test {
  // Members are built in the order of their declaration. The surface is given the clock, so the
  // clock has to stand before it.
  TManualClock Clock{1000};
  TTransitionSurface Surface{Clock};
  std::unique_ptr<TTransitionList> List = FixtureList();
  int Ends = 0;
  // The surface gets the size of the test pictures, so looks can be compared with them pixel by
  // pixel. Each entry counts its end events in one counter, whichever entry runs.
  void SetUp() override {
    Surface.SetSize(kW, kH);
    Surface.SetPicture(Solid(clRed32));
    for (int i = 0; i < List->TransitionCount(); ++i) (*List)[i]->OnEndTransition = [this](TTransition&) { ++Ends; };
  }
  TBitmap32 Current() {
    TBitmap32 b;
    Surface.RenderCurrent(b);
    return b;
  }
  // The order matters: preparing freezes the look of the moment, the picture set next becomes the
  // target, and executing starts the clock from one to the other. Setting the picture first would
  // make both looks the same.
  void Run(int index) {
    Surface.PrepareTransition((*List)[index]);
    Surface.SetPicture(Solid(clBlue32));
    Surface.ExecuteTransition();
  }
};

TEST_F(TSurfaceFixture, OneEndEventAfterTheRunByTheClock) {
  (*List)[0]->Milliseconds = 400;
  Run(0);
  EXPECT_TRUE(Surface.TransitionExecuting());
  EXPECT_EQ(Ends, 0);
  EXPECT_TRUE(AllOf(Current(), clRed32));  // the frozen look while no time has passed
  Clock.Advance(200);
  // Progress follows from the clock alone, 200 of 400 ms, and needs no tick; ticks serve to
  // announce frames and to end the run.
  EXPECT_DOUBLE_EQ(Surface.Progress(), 0.5);
  Surface.FrameTick();
  EXPECT_EQ(Ends, 0);
  const TBitmap32 mid = Current();
  EXPECT_EQ(mid.Pixel(3, 3), Color32(128, 0, 128));
  Clock.Advance(200);
  Surface.FrameTick();
  EXPECT_EQ(Ends, 1);
  EXPECT_FALSE(Surface.TransitionExecuting());
  // A further tick and a turn of the event loop would bring out a second end event, if one were
  // still waiting.
  Surface.FrameTick();
  QCoreApplication::processEvents();
  EXPECT_EQ(Ends, 1);
  EXPECT_TRUE(AllOf(Current(), clBlue32));
  // Unpreparing twice is allowed, and after a finished run it changes nothing on show.
  Surface.UnPrepareTransition();
  Surface.UnPrepareTransition();
  EXPECT_EQ(Surface.PreparedTransition(), nullptr);
  EXPECT_TRUE(AllOf(Current(), clBlue32));
}

TEST_F(TSurfaceFixture, APreparedSurfaceHoldsTheOldLookUntilTheRun) {
  int repaints = 0;
  Surface.OnFrameChanged = [&] { ++repaints; };
  Surface.PrepareTransition((*List)[0]);
  Surface.SetPicture(Solid(clBlue32));
  // While the old look is held, a new picture changes nothing visible, so no repaint may be asked
  // for. Otherwise the slide could flash up before its transition.
  EXPECT_EQ(repaints, 0);
  EXPECT_TRUE(AllOf(Current(), clRed32));
  EXPECT_EQ(Surface.RenderFrame(kW, kH).pixel(5, 5), clRed32.argb);
  Surface.ExecuteTransition();
  EXPECT_TRUE(AllOf(Current(), clRed32));  // the run starts from the held look
  Clock.Advance(1000);
  Surface.FrameTick();
  EXPECT_TRUE(AllOf(Current(), clBlue32));
  // Unprepared before it ran, or aborted: the new look shows at once.
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort);
    Surface.SetPicture(Solid(clRed32));
    Surface.PrepareTransition((*List)[0]);
    Surface.SetPicture(Solid(clLime32));
    EXPECT_TRUE(AllOf(Current(), clRed32));
    // The counter is set back after the pictures are in place, so it counts only the repaint
    // caused by leaving the prepared state.
    repaints = 0;
    if (abort)
      Surface.AbortTransition();
    else
      Surface.UnPrepareTransition();
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(AllOf(Current(), clLime32));
  }
}

// A run does not reuse what the run before it kept of its pictures.
TEST_F(TSurfaceFixture, EachRunBlursItsOwnPictures) {
  TTransition& blur = *(*List)[3];
  // Guards the index: with another kind at this place the test would pass without touching the
  // kept blurs.
  ASSERT_EQ(blur.Kind(), TTransitionKind::tkBlur);
  blur.Milliseconds = 1000;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Surface.SetPicture(Busy(kW, kH, 20 + 2 * run));
    TBitmap32 from, to;
    // RenderLook draws the look of the picture set last, even while the surface is prepared and
    // its current frame still shows the old one. That makes it possible to take both looks around
    // the preparation.
    Surface.RenderLook(from);
    Surface.PrepareTransition(&blur);
    Surface.SetPicture(Busy(kW, kH, 21 + 2 * run));
    Surface.RenderLook(to);
    Surface.ExecuteTransition();
    for (int i = 0; i < 3; ++i) {
      Clock.Advance(250);
      TBitmap32 want;
      // The expected frame is rendered without a cache from looks taken in this run, so anything
      // left from the run before shows as a difference.
      RenderTransition(blur, from, to, Surface.Progress(), want);
      EXPECT_TRUE(Same(Current(), want)) << i;
    }
    // The run is stopped at 750 of 1000 ms, so what it kept must not reach the second run even
    // though it never came to its end.
    Surface.AbortTransition();
  }
}

TEST_F(TSurfaceFixture, FramesReuseTheirBufferAndShowTheCurrentLook) {
  (*List)[4]->Milliseconds = 1000;
  Surface.SetPicture(Pattern(1));
  Surface.PrepareTransition((*List)[4]);
  Surface.SetPicture(Pattern(2));
  Surface.ExecuteTransition();
  // Nine steps of 100 ms stay short of the 1000 ms, so every frame is a mixed one of the running
  // transition.
  for (int i = 1; i < 10; ++i) {
    Clock.Advance(100);
    // The frame goes out of scope at the end of each turn. Only then is its buffer free for the
    // next frame, which is why a single buffer serves all nine.
    const QImage frame = Surface.RenderFrame(kW, kH);
    const TBitmap32 want = Current();
    ASSERT_EQ(frame.size(), QSize(kW, kH));
    ASSERT_EQ(frame.format(), QImage::Format_ARGB32);
    // Rows without padding are what allows the whole frame to be compared as one block of memory.
    ASSERT_EQ(frame.bytesPerLine(), kW * 4);
    EXPECT_EQ(std::memcmp(frame.constBits(), want.Bits(), size_t(kW) * kH * 4), 0) << i;
  }
  EXPECT_EQ(Surface.FrameBuffersMade(), 1);
  // A frame still held keeps its pixels: the next one goes into a buffer of its own.
  const QImage held = Surface.RenderFrame(kW, kH);
  // A deep copy, needed as a witness: another plain QImage would share the pixels of the held
  // frame and change along with it.
  const QImage kept = held.copy();
  Clock.Advance(50);
  const QImage next = Surface.RenderFrame(kW, kH);
  // Different addresses show that the held frame was not drawn over, and the second buffer is
  // counted below.
  EXPECT_NE(held.constBits(), next.constBits());
  EXPECT_EQ(held, kept);
  EXPECT_NE(held, next);
  EXPECT_EQ(Surface.FrameBuffersMade(), 2);
}

TEST_F(TSurfaceFixture, RunsReuseTheBuffersOfTheRunBeforeAndShowTheirOwnLooks) {
  TTransition& blend = *(*List)[0];
  blend.Milliseconds = 400;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    Surface.SetPicture(Pattern(run));
    Surface.PrepareTransition(&blend);
    Surface.SetPicture(Pattern(run + 1));
    // The next picture is already set here, yet the held look has to be the one from before the
    // preparation.
    const TBitmap32 held = Current();
    EXPECT_TRUE(Same(held, Pattern(run)));
    Surface.ExecuteTransition();
    EXPECT_TRUE(Same(Current(), Pattern(run)));
    Clock.Advance(400);
    Surface.FrameTick();
    EXPECT_FALSE(Surface.TransitionExecuting());
    EXPECT_TRUE(Same(Current(), Pattern(run + 1)));
    Surface.UnPrepareTransition();
    // The old and the new look of the first run; none after it.
    EXPECT_EQ(Surface.RunBuffersMade(), 2);
  }
  // A prepared run unprepared before it ran gives its buffer back as well.
  Surface.PrepareTransition(&blend);
  Surface.UnPrepareTransition();
  Surface.PrepareTransition(&blend);
  Surface.SetPicture(Pattern(7));
  Surface.ExecuteTransition();
  EXPECT_EQ(Surface.RunBuffersMade(), 2);
  // Pattern 3 was the target of the last run in the loop and so the look on show when this one was
  // prepared. At progress 0 the reused buffer must hold it and not an older look.
  EXPECT_TRUE(Same(Current(), Pattern(3)));
}

TEST_F(TSurfaceFixture, TwoPassesLastTwiceTheTime) {
  TTransition& t = *(*List)[41];
  // The duration counts for each pass: 100 ms to black and 100 ms on to the new picture. The first
  // tick therefore falls on the half and must not end the run.
  t.Milliseconds = 100;
  t.PassSetting = psTwoPasses;
  Run(41);
  Clock.Advance(100);
  Surface.FrameTick();
  EXPECT_TRUE(AllOf(Current(), clBlack32));
  EXPECT_EQ(Ends, 0);
  Clock.Advance(100);
  Surface.FrameTick();
  EXPECT_EQ(Ends, 1);
}

TEST_F(TSurfaceFixture, EmptyAndZeroLengthRunsEndAtTheLoopsNextTurn) {
  // Entry 45 is the plain switch, which has nothing to animate, and entry 3 is a blur whose time
  // is set to 0. Both take the path without frames.
  for (int index : {45, 3}) {
    SCOPED_TRACE(index);
    Ends = 0;
    int before = 0;
    (*List)[index]->OnBeforeTransition = [&](TTransition&) { ++before; };
    if (index == 3) (*List)[index]->Milliseconds = 0;
    // The round before ended on blue, so the old look is set again to make the change visible.
    Surface.SetPicture(Solid(clRed32));
    Run(index);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(Ends, 0);  // never inside ExecuteTransition
    // The manual clock is never moved here, so the end has to come from the event loop. The limit
    // of five real seconds turns a missing event into a failure and not an endless wait.
    QElapsedTimer waited;
    waited.start();
    while (Ends == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(AllOf(Current(), clBlue32));
    Surface.UnPrepareTransition();
  }
}

TEST_F(TSurfaceFixture, AbortShowsTheNewLookWithoutAnEndEvent) {
  Run(4);
  Clock.Advance(300);
  Surface.AbortTransition();
  EXPECT_FALSE(Surface.TransitionExecuting());
  EXPECT_TRUE(AllOf(Current(), clBlue32));
  // The clock goes far past the end of the run and pending events are handled, so an end event
  // that was only delayed by the abort would still be counted.
  Clock.Advance(5000);
  Surface.FrameTick();
  QCoreApplication::processEvents();
  EXPECT_EQ(Ends, 0);
  // Unprepared while running: stops, no event either.
  Run(5);
  // The first call stops the running transition, and the second one finds nothing prepared and
  // must be harmless.
  Surface.UnPrepareTransition();
  Surface.UnPrepareTransition();
  Clock.Advance(5000);
  Surface.FrameTick();
  QCoreApplication::processEvents();
  EXPECT_EQ(Ends, 0);
  EXPECT_FALSE(Surface.TransitionExecuting());
}

TEST_F(TSurfaceFixture, TheFrameTimerEndsARealRun) {
  // A surface of its own, because the one of the fixture is bound to the manual clock and its time
  // would stand still.
  TTransitionSurface live;  // the system clock
  live.SetSize(8, 8);
  TBlendTransition blend;
  blend.Milliseconds = 30;
  int ends = 0, frames = 0;
  blend.OnEndTransition = [&](TTransition&) { ++ends; };
  live.OnFrameChanged = [&] { ++frames; };
  live.PrepareTransition(&blend);
  live.SetPicture(Solid(clBlue32, 8, 8));
  live.ExecuteTransition();
  // The end may not come inside ExecuteTransition; it needs the event loop, which runs only in the
  // wait below.
  EXPECT_EQ(ends, 0);
  QElapsedTimer waited;
  waited.start();
  while (ends == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(ends, 1);
  // At least two notices of a changed frame show that the timer drove the run, and that it did not
  // just jump to the end.
  EXPECT_GE(frames, 2);
}

TEST_F(TSurfaceFixture, LookFitsThePictureAndShowsTheLogoWithoutOne) {
  // A 20 x 10 picture is doubled to 40 x 20 and centred, so it fills rows 10 to 29. The points
  // checked are its outermost rows and the ones right beyond them, 9 and 30.
  Surface.SetSize(40, 40);
  Surface.SetPicture(Solid(SetAlpha(clLime32, 0), 20, 10));  // made opaque
  TBitmap32 look;
  Surface.RenderLook(look);
  EXPECT_EQ(look.Pixel(20, 20), clLime32);
  EXPECT_EQ(look.Pixel(0, 10), clLime32);
  EXPECT_EQ(look.Pixel(39, 29), clLime32);
  EXPECT_EQ(look.Pixel(20, 9), clBlack32);
  EXPECT_EQ(look.Pixel(20, 30), clBlack32);
  // Without a picture the logo is neither enlarged nor moved from the centre: 4 x 4 on 40 x 40
  // covers 18 to 21, so 17 and 22 must show the background colour.
  Surface.ClearPicture();
  Surface.Color = clWhite;
  Surface.BackgroundOptions.Picture = Solid(clRed32, 4, 4);
  Surface.RenderLook(look);
  EXPECT_EQ(look.Pixel(19, 19), clRed32);  // centred at its own size
  EXPECT_EQ(look.Pixel(17, 17), clWhite32);
  EXPECT_EQ(look.Pixel(22, 22), clWhite32);
}

TEST_F(TSurfaceFixture, RequestsAndMouseEventsReachTheirHandlers) {
  std::vector<TSurfaceRequest> requests;
  int clicks = 0, doubles = 0, enters = 0;
  Surface.OnRequest = [&](TSurfaceRequest r) { requests.push_back(r); };
  Surface.OnClick = [&] { ++clicks; };
  Surface.OnDblClick = [&] { ++doubles; };
  Surface.OnMouseEnter = [&] { ++enters; };
  Surface.Hide();
  EXPECT_FALSE(Surface.Visible());
  Surface.Show();
  Surface.BringToFront();
  EXPECT_TRUE(Surface.Visible());
  // The whole list is compared, so the order counts and a doubled or additional request fails as
  // well.
  EXPECT_EQ(requests, (std::vector<TSurfaceRequest>{TSurfaceRequest::srHide, TSurfaceRequest::srShow,
                                                    TSurfaceRequest::srBringToFront}));
  Surface.MouseClick();
  Surface.MouseDoubleClick();
  Surface.MouseEnter();
  EXPECT_EQ(clicks + doubles + enters, 3);
}

TEST_F(TSurfaceFixture, TheWidgetShowsTheSurfacesLook) {
  Surface.SetPicture(Pattern(3));
  TSurfaceWidget widget(&Surface);
  // Twice the width of the fixture's surface, so the check below proves that the widget passes its
  // own size on to the surface.
  widget.resize(kW * 2, kH);
  // The grab paints the widget into an image without a window on screen. It is converted to the
  // 32-bit format, because the comparison reads pixels as plain ARGB values.
  const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shot.size(), QSize(kW * 2, kH));
  EXPECT_EQ(Surface.Width(), kW * 2);
  TBitmap32 look;
  Surface.RenderLook(look);
  // Differing pixels are counted and checked once, so a failure tells how far the images are apart
  // and does not report thousands of single pixels.
  int differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW * 2; ++x) differing += shot.pixel(x, y) != look.Pixel(x, y).argb;
  EXPECT_EQ(differing, 0);
  int changes = 0;
  Surface.OnFrameChanged = [&] { ++changes; };
  Surface.SetPicture(Solid(clRed32));
  // With no transition prepared, setting a picture announces exactly one change, in contrast to a
  // prepared surface, which stays silent.
  EXPECT_EQ(changes, 1);
}

}  // namespace
