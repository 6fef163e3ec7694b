// The OpenGL layer animator on the headless EGL context: texture padding, layer motion, printed
// frames (orientation, colour order, blending, rotation), the end of the frames and the timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

#include "platform/gl/Gl.h"
// clang-format off
#include "playback/VexSlideShow.h"
// clang-format on
#include "platform/gl/GlContext.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GlTest.h"

namespace {

// Puts the default factory back however the test ends.
struct TFactoryGuard {
  // SetGlContextFactory hands back the factory it replaces, and that is what Old keeps for the
  // destructor. Guards can therefore nest, as the inner one goes first and puts back what the
  // outer one had set.
  explicit TFactoryGuard(TGlContextFactory f) : Old(SetGlContextFactory(std::move(f))) {}
  ~TFactoryGuard() { SetGlContextFactory(Old); }
  TGlContextFactory Old;
};

// A w x h bitmap in four quadrants: red top-left, green top-right, blue bottom-left, yellow
// bottom-right; all opaque.
TBitmap32 Quadrants(int w, int h) {
  // Halves are cut with integer division, so an odd size gives its middle row and column to the
  // bottom and right: with w = 5 columns 0 and 1 are left, 2 to 4 right.
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      b.SetPixel(x, y, bottom ? (right ? clYellow32 : clBlue32) : (right ? clLime32 : clRed32));
    }
  return b;
}

TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Each channel is held to the tolerance on its own, as an int so that a difference below zero
// doesn't wrap. With the default tolerance of 0 the colours must be equal. The coordinates are
// printed before std::hex and so stay decimal, while the colours come out as whole ARGB values.
void ExpectPixel(const TBitmap32& b, int x, int y, TColor32 want, int tolerance = 0) {
  const TColor32 got = b.Pixel(x, y);
  auto near = [&](int a, int w) { return std::abs(a - w) <= tolerance; };
  EXPECT_TRUE(near(got.R(), want.R()) && near(got.G(), want.G()) && near(got.B(), want.B()) && near(got.A(), want.A()))
      << "at (" << x << ", " << y << ") got " << std::hex << got.argb << " want " << want.argb;
}

// One textured layer standing still at `place`, drawn on an animator printing w x h frames.
struct TScene {
  TVexSlideShow Show;
  TVexSlideShowLayer* Layer = nullptr;
  // Layer stays null when there is no context or the texture refuses the picture, so a test must
  // assert the result before it touches Layer.
  bool Make(const TBitmap32& picture, const TRect& place, TVexSlideShowTextureFilter filter = tfNearest) {
    if (!Show.Init()) return false;
    TVexSlideShowTexture* t = Show.Textures().Add(filter);
    if (!t->SetBitmap(picture)) return false;
    Layer = Show.Layers().Add();
    Layer->Texture = t;
    // With equal ends, easing and frame number make no difference to the place; a test that wants
    // motion sets LocationEnd afterwards.
    Layer->LocationStart = Layer->LocationEnd = place;
    return true;
  }
  // A print that cannot begin returns an empty bitmap, which is why tests assert the width before
  // they compare raw Bits. EndPrint is called either way.
  TBitmap32 Print(TPoint size, int frame = 0) {
    TBitmap32 out;
    if (Show.BeginPrint(size)) Show.PrintFrame32(out, frame, TRect(0, 0, size.X, size.Y));
    Show.EndPrint();
    return out;
  }
};

TEST(VexSlideShowRoutines, PowersOfTwoAndFits) {
  const struct {
    int n, m, want;
  } powers[] = {{1, 4096, 2},       {2, 4096, 2},       {3, 4096, 4},       {17, 4096, 32},
                {1016, 4096, 1024}, {1024, 4096, 1024}, {5000, 4096, 4096}, {300, 256, 256}};
  // An exact power stays itself, but 1 gives 2. The second number is a ceiling that wins even when
  // it is below the first: 5000 with 4096 gives 4096, and 300 with 256 gives 256.
  for (const auto& p : powers) EXPECT_EQ(NextPowerOfTwo(p.n, p.m), p.want) << p.n;

  const TFloatPoint wide = FitSizeF({400, 400}, {1600, 900}, 1);
  EXPECT_NEAR(wide.X, 711.111f, 0.001f);
  EXPECT_FLOAT_EQ(wide.Y, 400);
  // Mode 0 compares aspects: a tall picture matches the box's height, a wide one its width.
  EXPECT_EQ(FitSizeF({100, 200}, {400, 300}, 0), (TFloatPoint{150, 300}));
  EXPECT_EQ(FitSizeF({800, 200}, {400, 300}, 0), (TFloatPoint{400, 100}));
  // Modes 1 to 3 give the result the shape of the second size, here 4:3, not that of the first. A
  // width of 800 needs a height of 800 x 3 / 4 = 600, and a height of 200 needs a width of 200 x 4
  // / 3 = 266.67. This input does not tell modes 1 and 2 apart.
  EXPECT_EQ(FitSizeF({800, 200}, {400, 300}, 1), (TFloatPoint{800, 600}));
  EXPECT_EQ(FitSizeF({800, 200}, {400, 300}, 2), (TFloatPoint{800, 600}));
  EXPECT_EQ(FitSizeF({800, 200}, {400, 300}, 3), (TFloatPoint{266.66667f, 200}));
  // An unknown mode returns the first size unchanged, and so does a zero or negative side in
  // either size, so no division by zero reaches the result.
  for (int mode : {-1, 4}) EXPECT_EQ(FitSizeF({800, 200}, {400, 300}, mode), (TFloatPoint{800, 200}));
  EXPECT_EQ(FitSizeF({0, 200}, {400, 300}, 0), (TFloatPoint{0, 200}));
  EXPECT_EQ(FitSizeF({800, 200}, {400, -3}, 0), (TFloatPoint{800, 200}));
  // The larger side decides the scale: 4080 / 5000 = 0.816, and 3000 x 0.816 = 2448. The texture
  // test below meets the same numbers.
  EXPECT_EQ(FitSize({5000, 3000}, {4080, 4080}, 0), (TPoint{4080, 2448}));
  // 400 x 400 into 16:9 is 711.11 wide: rounded to 711.
  EXPECT_EQ(FitSize({400, 400}, {16, 9}, 1), (TPoint{711, 400}));

  // Bytes are divided by 255, so 51 becomes 0.2.
  const TVexSlideShowColor c = MakeSlideShowColor(255, 0, 51, 255);
  EXPECT_EQ(c, (TVexSlideShowColor{1, 0, 0.2f, 1}));
  EXPECT_EQ(MakeVector3(1, 2, 3), (TVexSlideShowVector3{1, 2, 3}));
}

TEST(VexSlideShowLayer, DefaultsAndEasingAtChosenFrames) {
  TVexSlideShowLayer layer;
  EXPECT_EQ(layer.FrameStart, 0);
  EXPECT_EQ(layer.FrameEnd, 100);
  EXPECT_EQ(layer.LocationStart, TRect(400, 0, 800, 300));
  EXPECT_EQ(layer.LocationEnd, TRect(800, 0, 1200, 300));
  EXPECT_EQ(layer.EasingLocation().Mode(), em_SineInOut);
  EXPECT_EQ(layer.LocationAt(0), (TFloatRect{400, 0, 800, 300}));
  // The sine curve is symmetric, so halfway through the frames it is also halfway in place: 400 +
  // 0.5 x 400 = 600.
  EXPECT_EQ(layer.LocationAt(50), (TFloatRect{600, 0, 1000, 300}));
  EXPECT_EQ(layer.LocationAt(100), (TFloatRect{800, 0, 1200, 300}));
  // Past FrameEnd the layer rests at its end place; the progress is not carried beyond 1.
  EXPECT_EQ(layer.LocationAt(150), (TFloatRect{800, 0, 1200, 300}));
  // SineInOut at a quarter: (1 - cos(pi / 4)) / 2 = 0.1464466.
  EXPECT_NEAR(layer.LocationAt(25).Left, 458.5786f, 1e-3);
  EXPECT_FLOAT_EQ(layer.OpacityAt(30), 1);

  layer.FrameStart = 10;
  layer.FrameEnd = 30;
  layer.OpacityStart = 1;
  layer.OpacityEnd = 0;
  layer.EasingOpacity().SetMode(em_Linear);
  layer.AngleEnd = MakeVector3(0, 0, 90);
  layer.EasingAngle().SetMode(em_QuadIn);
  // Progress counts from the layer's own FrameStart, and before it the start value holds. Frame 15
  // is (15 - 10) / (30 - 10) = 0.25 of the way, so the opacity is 1 - 0.25 = 0.75. Frame 20 is
  // halfway, where the angle below is taken.
  EXPECT_FLOAT_EQ(layer.OpacityAt(5), 1);
  EXPECT_FLOAT_EQ(layer.OpacityAt(15), 0.75f);
  EXPECT_FLOAT_EQ(layer.OpacityAt(30), 0);
  EXPECT_FLOAT_EQ(layer.AngleAt(20).Z, 22.5f);  // 90 x 0.5^2
  EXPECT_FLOAT_EQ(layer.AngleAt(20).X, 0);
}

TEST(VexSlideShow, WithoutAContextInitFailsAndNothingIsDrawn) {
  // An empty pointer from the factory stands for a machine without OpenGL. The guard is declared
  // before the show, so the show is destroyed while this factory is still in place.
  TFactoryGuard guard([] { return std::unique_ptr<TGlContext>(); });
  TVexSlideShow show;
  EXPECT_FALSE(show.Init());
  EXPECT_FALSE(show.Initialized());
  EXPECT_FALSE(show.UnionWithHandle());
  EXPECT_FALSE(show.BeginPrint({10, 10}));
  // After a failed Init, drawing and printing may still be called: they do nothing, and the
  // bitmaps passed in stay empty.
  TBitmap32 out;
  show.PrintFrame32(out, 0, TRect(0, 0, 10, 10));
  EXPECT_TRUE(out.Empty());
  TBitmap32 frame;
  show.DrawFrameTo(0, &frame);
  EXPECT_TRUE(frame.Empty());
}

TEST(VexSlideShow, TexturesAreThePictureWithAMarginAndNoMipmapsYet) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  // The probe only decides whether the test can run; it is released before Init makes the show's
  // own context.
  probe.reset();
  TVexSlideShow show;
  ASSERT_TRUE(show.Init());
  EXPECT_STREQ(show.Context()->Kind(), "EGL");
  EXPECT_FALSE(show.UnionWithHandle());
  const struct {
    // A margin of 8 texels on every side makes the texture 16 larger each way: 1000 x 600 becomes
    // 1016 x 616. A picture of 5000 x 3000 is first reduced to 4080 x 2448, so that with its
    // margins it is 4096 x 2464. An empty picture leaves just the margins, 16 x 16.
    int w, h;
    TVexSlideShowTextureFilter filter;
    int texW, texH, sizeW, sizeH;
  } cases[] = {
      {1000, 600, tfLinearMipmap, 1016, 616, 1000, 600},
      {1920, 1080, tfLinearMipmap, 1936, 1096, 1920, 1080},
      {5000, 3000, tfLinear, 4096, 2464, 4080, 2448},
      {0, 0, tfNearest, 16, 16, 0, 0},
      {1, 1, tfNearestMipmap, 17, 17, 1, 1},
      {240, 16, tfAnisotropyMipmap, 256, 32, 240, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    TVexSlideShowTexture* t = show.Textures().Add(c.filter);
    ASSERT_NE(t->Id(), 0);
    EXPECT_EQ(t->Filters(), c.filter);
    ASSERT_TRUE(t->SetBitmap(Solid(c.w, c.h, clWhite32)));
    EXPECT_EQ(t->Size(), (TPoint{c.sizeW, c.sizeH}));
    EXPECT_EQ(t->TextureSize(), (TPoint{c.texW, c.texH}));
    const float tw = float(c.texW), th = float(c.texH);
    // Rect is the picture's part of the texture in coordinates from 0 to 1, margins left out: for
    // 1000 x 600 it runs from 8 / 1016 to 1008 / 1016 across.
    EXPECT_EQ(t->Rect(), (TFloatRect{8 / tw, 8 / th, (c.sizeW + 8) / tw, (c.sizeH + 8) / th}));
    // The level queries answer for the bound texture. A level that was never specified reports a
    // width of 0, so the missing mipmaps are confirmed by the driver as well as by HasMipmaps.
    glBindTexture(GL_TEXTURE_2D, t->Id());
    GLint w = 0, h = 0, level1 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    EXPECT_EQ(w, c.texW);
    EXPECT_EQ(h, c.texH);
    // Levels are made only once the picture is drawn smaller than it is.
    EXPECT_EQ(level1, 0);
    EXPECT_FALSE(t->HasMipmaps());
    EXPECT_EQ(t->RowsLeft(), 0);
  }
  EXPECT_EQ(show.Textures().Count(), 6);
  // A number instead of a filter adds that many textures at once, which takes the count from 6 to
  // 8.
  EXPECT_TRUE(show.Textures().Add(2));
  EXPECT_EQ(show.Textures().Count(), 8);
}

TEST(VexSlideShow, APictureOfTheSameSizeGoesIntoTheSameStorageWithItsMarginsClear) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  TScene scene;
  ASSERT_TRUE(scene.Make(Quadrants(40, 20), TRect(10, 10, 30, 20), tfLinearMipmap));
  TVexSlideShowTexture& t = *scene.Layer->Texture;
  EXPECT_EQ(t.StoragesMade(), 1);
  // Drawn at half its size, it makes its levels.
  scene.Print({100, 60});
  ASSERT_TRUE(t.HasMipmaps());
  // Reads the whole of level 0 back, margins included, in the order PixelOrder names. At four
  // bytes a pixel, rows need no padding for an alignment of 4, so they fit the bitmap without
  // gaps.
  const auto texels = [&] {
    TBitmap32 got(t.TextureSize().X, t.TextureSize().Y);
    glBindTexture(GL_TEXTURE_2D, t.Id());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, t.PixelOrder(), GL_UNSIGNED_BYTE, got.Bits());
    return got;
  };
  // The storage count is a running total. The first two pictures are 40 x 20 like the one from
  // Make and reuse its storage; the first 30 x 20 picture makes the second storage, and the last
  // one reuses that.
  const struct {
    TBitmap32 picture;
    int storages;
  } cases[] = {
      {Solid(40, 20, clLime32), 1}, {Quadrants(40, 20), 1}, {Solid(30, 20, clBlue32), 2}, {Solid(30, 20, clRed32), 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storages);
    ASSERT_TRUE(t.SetBitmap(c.picture));
    EXPECT_EQ(t.StoragesMade(), c.storages);
    EXPECT_FALSE(t.HasMipmaps());  // the old levels are of the old picture
    EXPECT_TRUE(t.Opaque());
    const TBitmap32 got = texels();
    ASSERT_EQ(got.Width(), c.picture.Width() + 16);
    int wrong = 0;
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x) {
        // Picture pixel (0, 0) lies at texel (8, 8), so a 40 x 20 picture fills columns 8 to 47
        // and rows 8 to 27. Every other texel must be zero, or linear filtering would draw stray
        // colour along the layer's edges.
        const bool inside = x >= 8 && y >= 8 && x < 8 + c.picture.Width() && y < 8 + c.picture.Height();
        wrong += got.Pixel(x, y).argb != (inside ? c.picture.Pixel(x - 8, y - 8).argb : 0u);
      }
    EXPECT_EQ(wrong, 0);
    // Drawn smaller again, it shows the new picture through levels made anew.
    scene.Layer->LocationStart = scene.Layer->LocationEnd = TRect(10, 10, 10 + c.picture.Width() / 2, 20);
    const TBitmap32 frame = scene.Print({100, 60});
    EXPECT_TRUE(t.HasMipmaps());
    // The centre of frame pixel (11, 11) is 1.5 pixels into the layer, at half size 3 pixels into
    // the picture. That is inside a single colour in all four pictures, so averaging in the mipmap
    // cannot change it, and 2 is left for rounding.
    ExpectPixel(frame, 11, 11, c.picture.Pixel(2, 2), 2);
  }
}

// The old upload, made by hand: the picture in a power-of-two texture with an 8-pixel margin and
// all mipmap levels, drawn with trilinear filtering. Right-sized textures must look the same.
struct TPowerOfTwoTexture {
  GLuint Id = 0;
  TFloatRect Rect;
  explicit TPowerOfTwoTexture(const TBitmap32& picture) {
    // The 16 is the margin on both sides: 300 x 200 needs 316 x 216 and gets 512 x 256. The size
    // is capped at 4096 while the copy below takes whole rows, so the picture may be at most 4080
    // either way.
    const int w = NextPowerOfTwo(picture.Width() + 16, 4096), h = NextPowerOfTwo(picture.Height() + 16, 4096);
    TBitmap32 work(w, h);
    work.Clear(clTransparent32);
    for (int y = 0; y < picture.Height(); ++y)
      std::copy(picture.ScanLine(y), picture.ScanLine(y) + picture.Width(), work.ScanLine(y + 8) + 8);
    glGenTextures(1, &Id);
    glBindTexture(GL_TEXTURE_2D, Id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A row length of 0 means rows as wide as the upload. A value left over from an upload of part
    // of a wider bitmap would make the driver step through these rows wrongly.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, work.Bits());
    // The levels are computed from level 0, so this has to follow the upload. Without them a
    // texture with a mipmap minifying filter is incomplete and would not be sampled.
    glGenerateMipmap(GL_TEXTURE_2D);
    Rect = {8.f / w, 8.f / h, float(picture.Width() + 8) / w, float(picture.Height() + 8) / h};
  }
  // Deleting needs the show's context to be current still. In the test this object is declared
  // after the scene, so it is destroyed first.
  ~TPowerOfTwoTexture() { glDeleteTextures(1, &Id); }
};

// Draws one quad of `texture` over `place` the way a layer does, into a printed w x h frame.
TBitmap32 PrintQuad(TVexSlideShow& show, unsigned texture, const TFloatRect& t, const TRect& place, TPoint size) {
  TBitmap32 out;
  if (!show.BeginPrint(size)) return out;
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, with the origin at the bottom left and y upwards, whereas places count
  // down from the top. The translation below therefore turns y over: a place of (50, 50, 350, 250)
  // in a 400 x 300 frame has its centre at (200, 300 - 150).
  glOrtho(0, size.X, 0, size.Y, -1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float hw = float(place.Width()) / 2, hh = float(place.Height()) / 2;
  glTranslatef(float(place.Left) + hw, float(size.Y) - (float(place.Top) + hh), 0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  // The picture's top row was uploaded first and so has the smallest texture y. The lower corners
  // take t.Bottom and the upper ones t.Top, which keeps the picture upright.
  glTexCoord2f(t.Left, t.Bottom);
  glVertex2f(-hw, -hh);
  glTexCoord2f(t.Right, t.Bottom);
  glVertex2f(hw, -hh);
  glTexCoord2f(t.Right, t.Top);
  glVertex2f(hw, hh);
  glTexCoord2f(t.Left, t.Top);
  glVertex2f(-hw, hh);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glFinish();
  out.SetSize(size.X, size.Y);
  // OpenGL returns the bottom row first, hence the flip after it. The read has to come before
  // EndPrint, while the print's target is still the one being read.
  glReadPixels(0, 0, size.X, size.Y, GL_BGRA, GL_UNSIGNED_BYTE, out.Bits());
  out.FlipVert();
  show.EndPrint();
  return out;
}

int LargestChannelDifference(const TBitmap32& a, const TBitmap32& b) {
  // A channel can differ by 255 at most, so 256 for unequal sizes fails whatever tolerance the
  // caller allows.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int most = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColor32 p = a.Pixel(x, y), q = b.Pixel(x, y);
      most = std::max(
          {most, std::abs(p.R() - q.R()), std::abs(p.G() - q.G()), std::abs(p.B() - q.B()), std::abs(p.A() - q.A())});
    }
  return most;
}

TEST(VexSlideShow, RightSizedTexturesLookAsPaddedMipmappedOnesAndMakeLevelsOnlyWhenShrunk) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  // Detail at every pixel, as steep as in a photo, so that any other filtering shows.
  TBitmap32 picture(300, 200);
  // The casts to uint8_t wrap the first and third channels around at 256, which puts sharp jumps
  // among the slopes. The second stays within 28 to 228 and varies as a wave.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      picture.SetPixel(x, y,
                       Color32(uint8_t(x * 5 + y * 3), uint8_t(128 + 100 * std::sin(x / 3.0) * std::cos(y / 2.0)),
                               uint8_t(y * 9 - x * 2)));
  const TPoint frame{400, 300};
  // The picture is 300 x 200. The first two places keep that size, the third stretches it to 420 x
  // 290, and only the last, 200 x 133, is smaller and so needs levels.
  const struct {
    const char* name;
    TRect place;
    bool shrunk;
  } cases[] = {
      {"own size", TRect(50, 50, 350, 250), false},
      {"own size, shifted", TRect(-20, 10, 280, 210), false},
      {"zoomed in", TRect(-10, -5, 410, 285), false},
      {"shrunk", TRect(0, 0, 200, 133), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScene scene;
    ASSERT_TRUE(scene.Make(picture, c.place, tfLinearMipmap));
    const TBitmap32 ours = scene.Print(frame);
    EXPECT_EQ(scene.Layer->Texture->HasMipmaps(), c.shrunk);
    // The raw calls below go to whichever context is current, so the show's own is made current
    // before its texture is bound.
    ASSERT_TRUE(scene.Show.MakeCurrent());
    glBindTexture(GL_TEXTURE_2D, scene.Layer->Texture->Id());
    GLint level1 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    // Each level halves the one before: the texture is 300 + 16 = 316 wide, so level 1 is 158.
    EXPECT_EQ(level1, c.shrunk ? 158 : 0);
    if (c.shrunk) continue;  // levels of other sizes average other texels
    const TPowerOfTwoTexture old(picture);
    const TBitmap32 theirs = PrintQuad(scene.Show, old.Id, old.Rect, c.place, frame);
    EXPECT_LE(LargestChannelDifference(ours, theirs), 1);
  }
}

TEST(VexSlideShow, PrintedFramesAreUprightInBgraOrder) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  TScene scene;
  ASSERT_TRUE(scene.Make(Quadrants(40, 20), TRect(10, 10, 50, 30)));
  const TBitmap32 frame = scene.Print({100, 60});
  ASSERT_EQ(frame.Width(), 100);
  ASSERT_EQ(frame.Height(), 60);
  // The quadrants meet at (30, 20) in the frame. An upside-down frame would exchange red and blue,
  // and so would a wrong channel order; the lime and yellow corners tell the two apart, as only a
  // flip exchanges those.
  ExpectPixel(frame, 15, 12, clRed32);
  ExpectPixel(frame, 45, 12, clLime32);
  ExpectPixel(frame, 15, 28, clBlue32);
  ExpectPixel(frame, 45, 28, clYellow32);
  ExpectPixel(frame, 5, 5, clTransparent32);  // the clear colour, transparent black by default
  ExpectPixel(frame, 70, 40, clTransparent32);

  // The screen framebuffer shows the same frame; it is read back only when asked.
  scene.Show.SetViewport(TRect(0, 0, 100, 60));
  EXPECT_EQ(scene.Show.Viewport(), TRect(0, 0, 100, 60));
  EXPECT_NE(scene.Show.ScreenTexture(), 0u);
  TBitmap32 screen;
  scene.Show.DrawFrameTo(0, &screen);
  ASSERT_EQ(screen.Width(), 100);
  EXPECT_TRUE(std::equal(screen.Bits(), screen.Bits() + 100 * 60, frame.Bits()));
  // Rows read bottom-up and turned afterwards give the same frames as the driver's top-down ones.
  if (scene.Show.RendererName().contains(QLatin1String("llvmpipe"))) {
    EXPECT_TRUE(scene.Show.ReadsTopDown());
  }
  scene.Show.SetTopDownReads(false);
  EXPECT_FALSE(scene.Show.ReadsTopDown());
  TBitmap32 turned;
  scene.Show.DrawFrameTo(0, &turned);
  ASSERT_EQ(turned.Width(), 100);
  EXPECT_TRUE(std::equal(turned.Bits(), turned.Bits() + 100 * 60, frame.Bits()));
  const TBitmap32 turnedPrint = scene.Print({100, 60});
  ASSERT_EQ(turnedPrint.Width(), 100);
  EXPECT_TRUE(std::equal(turnedPrint.Bits(), turnedPrint.Bits() + 100 * 60, frame.Bits()));
  scene.Show.SetTopDownReads(true);

  // Printing is exact at a size other than the screen's, and the screen viewport comes back.
  const TBitmap32 large = scene.Print({1000, 700});
  ASSERT_EQ(large.Width(), 1000);
  ASSERT_EQ(large.Height(), 700);
  // Places are in pixels of the frame being printed, so a larger frame does not enlarge the layer:
  // it still covers (10, 10) to (50, 30), and these points lie just inside its corners.
  ExpectPixel(large, 11, 11, clRed32);
  ExpectPixel(large, 49, 29, clYellow32);
  EXPECT_EQ(scene.Show.Viewport(), TRect(0, 0, 100, 60));

  // A 24-bit print drops alpha; any other format is left alone.
  ASSERT_TRUE(scene.Show.BeginPrint({100, 60}));
  // The image starts at 1 x 1, so the size check shows that PrintFrame resizes it to the rectangle
  // asked for.
  QImage rgb(1, 1, QImage::Format_RGB888);
  scene.Show.PrintFrame(rgb, 0, TRect(0, 0, 100, 60));
  ASSERT_EQ(rgb.size(), QSize(100, 60));
  EXPECT_EQ(rgb.pixel(45, 28), qRgb(255, 255, 0));
  QImage argb(3, 3, QImage::Format_ARGB32);
  scene.Show.PrintFrame(argb, 0, TRect(0, 0, 100, 60));
  EXPECT_EQ(argb.size(), QSize(3, 3));
  scene.Show.EndPrint();
}

TEST(VexSlideShow, AFrameDrawnAsideIsReadBackOnlyWhenTakenAndEqualsItsPrint) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  for (const TVexRaster raster : {vrOpenGL, vrProcessor}) {
    SCOPED_TRACE(int(raster));
    TScene scene;
    scene.Show.SetRaster(raster);
    ASSERT_TRUE(scene.Make(Quadrants(40, 20), TRect(10, 10, 50, 30)));
    // Over the default 100 frames the layer moves 40 right and 20 down. At frame 40 it is 0.4 of
    // the way, at (26, 18, 66, 38), so the pixel (31, 21) checked below is in its red quadrant.
    scene.Layer->LocationEnd = TRect(50, 30, 90, 50);
    scene.Layer->EasingLocation().SetMode(em_Linear);
    scene.Show.SetViewport(TRect(0, 0, 100, 60));
    const TBitmap32 want = scene.Print({100, 60}, 40);
    ASSERT_EQ(want.Width(), 100);
    TBitmap32 screenBefore;
    scene.Show.DrawFrameTo(0, &screenBefore);
    const int readBefore = scene.Show.FramesReadBack();
    EXPECT_FALSE(scene.Show.FrameAsidePending());
    ASSERT_TRUE(scene.Show.DrawFrameAside({100, 60}, 40));
    EXPECT_TRUE(scene.Show.FrameAsidePending());
    // Nothing waits for the frame while it is drawn, and nothing else is disturbed by it.
    EXPECT_EQ(scene.Show.FramesReadBack(), readBefore);
    EXPECT_FALSE(scene.Show.Printing());
    EXPECT_EQ(scene.Show.Viewport(), TRect(0, 0, 100, 60));
    // A screen frame and a print are both made while the frame aside is pending. Neither may be
    // changed by it, and neither may overwrite it, which the comparison after TakeFrameAside
    // settles.
    TBitmap32 screen;
    scene.Show.DrawFrameTo(0, &screen);
    ASSERT_EQ(screen.Width(), 100);
    EXPECT_TRUE(std::equal(screen.Bits(), screen.Bits() + 100 * 60, screenBefore.Bits()));
    const TBitmap32 printed = scene.Print({100, 60}, 40);
    EXPECT_TRUE(std::equal(printed.Bits(), printed.Bits() + 100 * 60, want.Bits()));
    // The count is taken again here because the screen frame and the print above may have read
    // back frames of their own. Taking then adds exactly one with vrOpenGL and none with
    // vrProcessor.
    const int readTaking = scene.Show.FramesReadBack();
    TBitmap32 aside;
    ASSERT_TRUE(scene.Show.TakeFrameAside(aside));
    EXPECT_EQ(scene.Show.FramesReadBack() - readTaking, raster == vrOpenGL ? 1 : 0);
    EXPECT_FALSE(scene.Show.FrameAsidePending());
    ASSERT_EQ(aside.Width(), 100);
    ASSERT_EQ(aside.Height(), 60);
    EXPECT_TRUE(std::equal(aside.Bits(), aside.Bits() + 100 * 60, want.Bits()));
    ExpectPixel(aside, 31, 21, clRed32);
    ExpectPixel(aside, 5, 5, clTransparent32);
    // Taken once; a dropped one cannot be taken.
    EXPECT_FALSE(scene.Show.TakeFrameAside(aside));
    ASSERT_TRUE(scene.Show.DrawFrameAside({100, 60}, 0));
    scene.Show.DropFrameAside();
    EXPECT_FALSE(scene.Show.FrameAsidePending());
    EXPECT_FALSE(scene.Show.TakeFrameAside(aside));
    // The screen draws on as before.
    scene.Show.DrawFrameTo(0, &screen);
    EXPECT_TRUE(std::equal(screen.Bits(), screen.Bits() + 100 * 60, screenBefore.Bits()));
  }
}

// A photo over an opaque background, moving and zooming, with a caption that is partly
// transparent over both: drawn with and without leaving the pixels a later layer covers.
struct TCoveredScene {
  TVexSlideShow Show;
  bool Make() {
    if (!Show.Init()) return false;
    TBitmap32 back(200, 120), photo(150, 100), caption(80, 30);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) back.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y * 2), 90));
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 150; ++x) photo.SetPixel(x, y, Color32(uint8_t(x * 7), uint8_t((x ^ y) * 3), uint8_t(y * 5)));
    // The caption's alpha grows with x from 0 to 79 x 3 = 237, so no pixel of it is opaque and it
    // can hide nothing. It is widened to unsigned before the shift, as 237 << 24 does not fit a
    // signed int.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) caption.SetPixel(x, y, TColor32((uint32_t(x * 3) << 24) | 0x00F0E020u));
    const struct {
      const TBitmap32* Picture;
      TVexSlideShowTextureFilter Filter;
      TRect Start, End;
    } layers[] = {{&back, tfLinearMipmap, TRect(0, 0, 200, 120), TRect(0, 0, 200, 120)},
                  {&photo, tfLinearMipmap, TRect(25, 10, 175, 110), TRect(-20, -15, 220, 135)},
                  {&caption, tfLinear, TRect(60, 80, 140, 110), TRect(60, 80, 140, 110)}};
    // Layers are drawn in the order they are added, so the photo, at index 1, covers the
    // background and the caption lies over both.
    for (const auto& l : layers) {
      TVexSlideShowTexture* t = Show.Textures().Add(l.Filter);
      if (!t->SetBitmap(*l.Picture)) return false;
      TVexSlideShowLayer* layer = Show.Layers().Add();
      layer->Texture = t;
      layer->LocationStart = l.Start;
      layer->LocationEnd = l.End;
      layer->EasingLocation().SetMode(em_Linear);
    }
    return true;
  }
  // The frame printed, and how many pixels the layers shaded for it.
  TBitmap32 Print(int frame, bool skip, GLuint& shaded) {
    Show.SetSkipHiddenPixels(skip);
    TBitmap32 out;
    GLuint query = 0;
    if (Show.BeginPrint({200, 120})) {
      glGenQueries(1, &query);
      // The query counts the samples that pass the depth and stencil tests while it is open, so
      // pixels that a layer leaves out are missing from the total. It needs the context that
      // BeginPrint readies, and asking for the result waits until the drawing is done. When the
      // print cannot begin, shaded keeps the caller's value.
      glBeginQuery(GL_SAMPLES_PASSED, query);
      Show.PrintFrame32(out, frame, TRect(0, 0, 200, 120));
      glEndQuery(GL_SAMPLES_PASSED);
      glGetQueryObjectuiv(query, GL_QUERY_RESULT, &shaded);
      glDeleteQueries(1, &query);
    }
    Show.EndPrint();
    return out;
  }
};

TEST(VexSlideShow, PixelsALaterLayerCoversOpaqueAreLeftAndTheFrameIsTheSame) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  TCoveredScene scene;
  ASSERT_TRUE(scene.Make());
  EXPECT_TRUE(scene.Show.SkipsHiddenPixels());  // the default
  TVexSlideShowLayer& photo = *scene.Show.Layers()[1];
  // Frame 0 shows the photo at its own size, 50 a little larger, 100 over the whole frame; shrunk
  // to half (mipmaps) and turned, it hides nothing.
  const struct {
    int frame;
    TRect start, end;
    float turn;
    bool hides;
  } cases[] = {{0, TRect(25, 10, 175, 110), TRect(-20, -15, 220, 135), 0, true},
               {50, TRect(25, 10, 175, 110), TRect(-20, -15, 220, 135), 0, true},
               {100, TRect(25, 10, 175, 110), TRect(-20, -15, 220, 135), 0, true},
               {0, TRect(60, 35, 135, 85), TRect(60, 35, 135, 85), 0, true},
               {0, TRect(25, 10, 175, 110), TRect(25, 10, 175, 110), 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    SCOPED_TRACE(c.start.Width());
    photo.LocationStart = c.start;
    photo.LocationEnd = c.end;
    photo.AngleStart = photo.AngleEnd = MakeVector3(0, 0, c.turn);
    GLuint all = 0, skipping = 0;
    const TBitmap32 whole = scene.Print(c.frame, false, all);
    const TBitmap32 lean = scene.Print(c.frame, true, skipping);
    ASSERT_EQ(whole.Width(), 200);
    ASSERT_EQ(lean.Width(), 200);
    EXPECT_EQ(LargestChannelDifference(whole, lean), 0);
    // The background leaves exactly the photo's opaque area; nothing else is left out.
    ASSERT_TRUE(scene.Show.BeginPrint({200, 120}));
    // The area is asked for during a print of the same size, the state in which both frames above
    // were drawn.
    const TRect opaque = photo.OpaqueArea(scene.Show, c.frame);
    scene.Show.EndPrint();
    // The area is cut to the frame, since at frame 100 the photo reaches from -20 to 220 across.
    // Each side is held at 0 or more by itself; otherwise two negative sides would multiply to a
    // positive area.
    const int left = std::max(0, std::min(200, opaque.Right) - std::max(0, opaque.Left)) *
                     std::max(0, std::min(120, opaque.Bottom) - std::max(0, opaque.Top));
    EXPECT_EQ(c.hides, left > 0);
    // Both counts are unsigned, so they are widened first; a negative difference would otherwise
    // wrap to a huge number.
    EXPECT_EQ(int64_t(all) - int64_t(skipping), left);
    if (c.hides) {
      // Within a few pixels of the photo's edge (its transparent margin under the filter).
      const TFloatRect r = photo.LocationAt(c.frame);
      // Edges outside the frame are not checked. For a photo at 25 to 175 the opaque area must
      // start between 26 and 33 and end between 167 and 174.
      if (r.Left >= 0) {
        EXPECT_LE(r.Left + 1, float(opaque.Left));
        EXPECT_GE(r.Left + 8, float(opaque.Left));
      }
      if (r.Right <= 200) {
        EXPECT_GE(r.Right - 1, float(opaque.Right));
        EXPECT_LE(r.Right - 8, float(opaque.Right));
      }
    }
  }
}

TEST(VexSlideShow, OpacityBlendsColourAndAlphaOverTheClearColour) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  TScene scene;
  ASSERT_TRUE(scene.Make(Solid(16, 16, clWhite32), TRect(0, 0, 20, 20)));
  scene.Layer->OpacityStart = scene.Layer->OpacityEnd = 0.5f;
  // Over transparent black: colour 0.5 x 255, alpha 0.5 x 0.5 x 255 (source-alpha blending).
  ExpectPixel(scene.Print({20, 20}), 10, 10, Color32(128, 128, 128, 64), 1);
  // Opaque black below leaves the colour at 0.5 x 255, but the alpha gains half of the clear
  // colour's: 0.5 x 0.5 + 0.5 x 1 = 0.75, which is 191.
  scene.Show.SetClearColor(MakeSlideShowColor(0, 0, 0, 255));
  ExpectPixel(scene.Print({20, 20}), 10, 10, Color32(128, 128, 128, 191), 1);
  // A layer without a texture is a white quad of its opacity.
  scene.Layer->Texture = nullptr;
  scene.Layer->OpacityStart = scene.Layer->OpacityEnd = 1;
  ExpectPixel(scene.Print({20, 20}), 10, 10, clWhite32);
}

TEST(VexSlideShow, LayersTurnAboutTheirCentreAndMoveWithTheFrame) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  TBitmap32 halves(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) halves.SetPixel(x, y, x < 20 ? clRed32 : clLime32);
  TScene scene;
  ASSERT_TRUE(scene.Make(halves, TRect(30, 20, 70, 40)));
  scene.Layer->AngleStart = scene.Layer->AngleEnd = MakeVector3(0, 0, 90);
  const TBitmap32 turned = scene.Print({100, 60});
  // A positive angle turns counter-clockwise on screen: the left (red) half goes down.
  const auto ink = fixtures::InkBounds(turned);
  ASSERT_TRUE(ink.has_value());
  // The layer is 40 x 20 about the centre (50, 30). A quarter turn exchanges its sides and keeps
  // the centre, giving 20 x 40 from (40, 10) to (60, 50).
  EXPECT_EQ(*ink, TRect(40, 10, 60, 50));
  ExpectPixel(turned, 50, 45, clRed32);
  ExpectPixel(turned, 50, 15, clLime32);

  // Unturned, the layer moves from its start to its end place over the frames.
  scene.Layer->AngleStart = scene.Layer->AngleEnd = MakeVector3(0, 0, 0);
  scene.Layer->LocationStart = TRect(0, 0, 20, 20);
  scene.Layer->LocationEnd = TRect(80, 40, 100, 60);
  scene.Layer->FrameEnd = 10;
  EXPECT_EQ(fixtures::InkBounds(scene.Print({100, 60}, 0)), TRect(0, 0, 20, 20));
  // The easing is still the default sine curve, which passes exactly through the middle: half of
  // 80 and half of 40 put the corner at (40, 20).
  EXPECT_EQ(fixtures::InkBounds(scene.Print({100, 60}, 5)), TRect(40, 20, 60, 40));
  EXPECT_EQ(fixtures::InkBounds(scene.Print({100, 60}, 12)), TRect(80, 40, 100, 60));
}

TEST(VexSlideShow, DrawingPastTheLastFrameFinishesOnceAndStops) {
  VARNETT_GL_CONTEXT_OR_SKIP(probe);
  probe.reset();
  TVexSlideShow show;
  ASSERT_TRUE(show.Init());
  show.SetViewport(TRect(0, 0, 8, 8));
  show.SetFrameCount(10);
  int finished = 0;
  show.OnFinishAnimate = [&] {
    ++finished;
    EXPECT_TRUE(show.Playing());  // the handler runs before the stop
  };
  show.Play(60);
  // A frame equal to the frame count still draws without finishing; the first one beyond it, 11,
  // ends the show.
  show.DrawFrameTo(10);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(show.Playing());
  show.DrawFrameTo(11);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(show.Playing());
  // An interval of 0 means that the timer is not running.
  EXPECT_EQ(show.FrameTimerInterval(), 0);
  EXPECT_EQ(show.RenderTimerInterval(), 0);
}

TEST(VexSlideShow, PlayCountsFramesFromTheClockAndStopKeepsTheFrame) {
  TManualClock clock(5000);
  // Init is not called: playing and counting frames work without an OpenGL context. The clock
  // starts at 5000, so frames counted from zero time instead of from Play would show at once.
  TVexSlideShow show(clock);
  EXPECT_EQ(show.FrameCount(), 1000);
  // A frame other than 0 makes it visible that Play starts again from the beginning.
  show.SetCurrentFrame(42);
  show.Play(60);
  EXPECT_TRUE(show.Playing());
  EXPECT_FLOAT_EQ(show.FPS(), 60);
  EXPECT_EQ(show.CurrentFrame(), 0);
  EXPECT_EQ(show.FrameTimerInterval(), 16);  // trunc(1000 / 60)
  EXPECT_EQ(show.RenderTimerInterval(), 10);
  clock.Advance(100);
  FrameTimerProc(show);
  EXPECT_EQ(show.CurrentFrame(), 6);
  // A late tick catches up instead of counting one frame.
  clock.Advance(900);
  FrameTimerProc(show);
  // The expected numbers are whole 16 ms intervals, not sixtieths of a second: 100 / 16 = 6.25
  // gives 6, and 1000 / 16 = 62.5 gives 62, where an exact 60 a second would give 60.
  EXPECT_EQ(show.CurrentFrame(), 62);
  int renders = 0;
  show.OnRender = [&] { ++renders; };
  RenderTimerProc(show);
  EXPECT_EQ(renders, 1);
  // The timers do run on the event loop.
  QElapsedTimer waited;
  // The event loop's timers run in real time and not on the manual clock, so the wait is measured
  // with a real timer and gives up after 5 seconds instead of hanging.
  waited.start();
  while (renders < 3 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(renders, 3);
  show.Stop();
  EXPECT_FALSE(show.Playing());
  EXPECT_EQ(show.FrameTimerInterval(), 0);
  clock.Advance(1000);
  // The manual clock stood still during the event loop, so ticks there could not move the frame;
  // after Stop, moving the clock does not change it either.
  EXPECT_EQ(show.CurrentFrame(), 62);
  show.Play(25);
  EXPECT_EQ(show.FrameTimerInterval(), 40);
  EXPECT_EQ(show.CurrentFrame(), 0);
}

}  // namespace
