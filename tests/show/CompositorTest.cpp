// The slide compositor: photo turns, placement and border, captions, background layer, the
// five scene pictures with and without effects, the preview resize, and DrawSlide through it.
#include <gtest/gtest.h>

#include <QDir>

#include <array>
#include <cstring>

#include "foundation/CaptionMacros.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/gfx/Transfer.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "tests/support/TestEnv.h"

namespace {

// W x H blue with one red pixel in the top-left corner.
QString CornerPhoto(const QString& name, int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(clBlue32);
  // The red patch covers 2 by 2 pixels and touches the corner, so the corner it lands in after a
  // turn tells the direction.
  b.SetPixel(0, 0, clRed32);
  b.SetPixel(1, 0, clRed32);
  b.SetPixel(0, 1, clRed32);
  b.SetPixel(1, 1, clRed32);
  const QString path = testenv::TestDir() + "/" + name;
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(SaveBitmap32ToFile(b, path));
  return path;
}

// The slide belongs to no show yet, which is why the compose calls are handed the show separately.
// The path is not checked here, so a missing file can be passed too.
std::unique_ptr<TSlide> PhotoSlide(const QString& file) {
  auto slide = std::make_unique<TSlide>();
  auto image = std::make_unique<TImageObject>();
  image->FileName = file;
  slide->AddObject(std::move(image));
  return slide;
}

class CompositorTest : public ::testing::Test {
 protected:
  // The fixed display size makes the expected numbers the same on every machine: the 16:9 canvas
  // comes out as 1600 x 900. The proportion is set after NewProject so that the new project cannot
  // overwrite it.
  void SetUp() override {
    SetDisplaySize(TPoint{1600, 1200});
    InitCaptionMacros();
    show.NewProject();
    show.ScreenProportion = sp16_9;
  }
  // The display size is global, so it is released here, which happens even when a fatal assertion
  // ends the test early.
  void TearDown() override { SetDisplaySize(std::nullopt); }
  TSlideShow show;
};

}  // namespace

TEST_F(CompositorTest, PhotoTurns) {
  const QString file = CornerPhoto("corner.png", 40, 20);
  struct Case {
    int angle;
    int w, h;
    TPoint red;  // where the red corner ends
  };
  // Turns are clockwise: at 90 the 40 x 20 photo becomes 20 x 40 and its top-left corner moves to
  // (19, 0). 450 is 360 + 90 and gives the same. The last three stay unturned: -90 is not taken as
  // 270, 45 is no quarter turn, and 100000 leaves 280 after whole turns.
  for (const Case& c : {Case{0, 40, 20, {0, 0}}, Case{90, 20, 40, {19, 0}}, Case{450, 20, 40, {19, 0}},
                        Case{180, 40, 20, {39, 19}}, Case{270, 20, 40, {0, 39}}, Case{-90, 40, 20, {0, 0}},
                        Case{45, 40, 20, {0, 0}}, Case{100000, 40, 20, {0, 0}}}) {
    auto slide = PhotoSlide(file);
    slide->ImageObject()->Angle = c.angle;
    // Without a view no layer is placed, but the photo still lands in the shared bitmaps read
    // below.
    ComposeImageLayer(nullptr, show, slide.get(), 0, false, nullptr, 0, 0);
    const TBitmap32& photo = LayerBitmaps()[kLayerPhotoStart];
    EXPECT_EQ(photo.Width(), c.w) << c.angle;
    EXPECT_EQ(photo.Height(), c.h) << c.angle;
    EXPECT_EQ(photo.Pixel(c.red.X, c.red.Y), clRed32) << c.angle;
    EXPECT_TRUE(LayerBitmaps()[kLayerPhotoEnd].Empty());  // no effects string
  }
}

TEST_F(CompositorTest, MissingPhotoGivesThePlaceholder) {
  TBitmap32 b;
  // Both lines are short enough for the 100 x 60 picture, so they come back unchanged.
  const QStringList lines = DrawMessageLines(b, 100, 60, {"a", "b"});
  EXPECT_EQ(lines, (QStringList{"a", "b"}));
  EXPECT_EQ(b.Pixel(2, 2), clWhite32);

  auto slide = PhotoSlide("/gone/folder/photo.jpg");
  TLayerImage32 view;
  // The bitmap's size is the canvas on which the photo gets placed, so it is set before composing.
  view.Bitmap().SetSize(1600, 900);
  ComposeImageLayer(&view, show, slide.get(), 0, false, nullptr, 0, 0);
  const TBitmap32& photo = LayerBitmaps()[kLayerPhotoStart];
  EXPECT_EQ(photo.Width(), 480);
  EXPECT_EQ(photo.Height(), 320);
  EXPECT_EQ(photo.Pixel(5, 5), clWhite32);
  // Looks for one pixel darker than the white ground and stops at the first, so the result does
  // not hang on where the font puts its strokes.
  bool grey = false;
  for (int y = 0; y < 320 && !grey; ++y)
    for (int x = 0; x < 480 && !grey; ++x) grey = photo.Pixel(x, y).R() < 200;
  EXPECT_TRUE(grey);  // the lines were drawn
  // The placeholder goes on like a real photo: one layer, with the photo's tag.
  ASSERT_EQ(view.Layers().Count(), 1);
  EXPECT_EQ(view.Layers().Items(0)->Tag, 1);
}

TEST_F(CompositorTest, PlacementAndBorder) {
  const QString file = CornerPhoto("wide.png", 160, 90);
  struct Case {
    const char* name;
    bool border, stretch, user;
    TFloatRect expected;
  };
  // 160 x 90 has the canvas's shape, so a plain fit is ten times the size and fills it. Inside a
  // border of 20 the box is 1560 x 860; the height is the tighter limit (860 / 90 is about 9.56,
  // 1560 / 160 is 9.75), so the photo is about 1529 wide and starts near x = 35.6. The user box
  // runs from 100 to 100 + 320 and 100 + 180.
  const Case cases[] = {
      {"fit", false, false, false, FloatRect(0, 0, 1600, 900)},
      // The photo fits the box inside the border: 860 high, centred.
      {"fit inside the border", true, false, false,
       FitRectAlignedF(FloatRect(20, 20, 1580, 880), 160, 90, kAlignCenter, kAlignCenter)},
      {"stretch ignores the border box", true, true, false, FloatRect(0, 0, 1600, 900)},
      {"user box", false, false, true, FloatRect(100, 100, 420, 280)},
  };
  for (const Case& c : cases) {
    show.ImageBorder = c.border;
    show.ImageBorderWidth = 20;
    show.ImageBorderColor = RGB(0, 255, 0);
    auto slide = PhotoSlide(file);
    TImageObject& image = *slide->ImageObject();
    image.Stretch = c.stretch;
    image.UserPosition = c.user;
    // The box is filled in for every case, which shows that it counts only when UserPosition is
    // set.
    image.Left = 100;
    image.Top = 100;
    image.Width = 320;
    image.Height = 180;
    TLayerImage32 view;
    view.Bitmap().SetSize(1600, 900);
    ComposeImageLayer(&view, show, slide.get(), 0, false, nullptr, 0, 0);
    // The border is added before the photo and so lies beneath it: index 0 is the border, index 1
    // the photo.
    ASSERT_EQ(view.Layers().Count(), c.border ? 2 : 1) << c.name;
    const auto* photo = dynamic_cast<TBitmapLayer*>(view.Layers().Items(c.border ? 1 : 0));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->Tag, 1);
    // Scaling leaves small float errors, so edges may differ by less than a tenth of a pixel.
    const auto near = [](const TFloatRect& a, const TFloatRect& b) {
      return std::abs(a.Left - b.Left) < 0.1f && std::abs(a.Top - b.Top) < 0.1f && std::abs(a.Right - b.Right) < 0.1f &&
             std::abs(a.Bottom - b.Bottom) < 0.1f;
    };
    EXPECT_TRUE(near(photo->Location(), c.expected)) << c.name;
    if (c.border && !c.stretch) {
      EXPECT_EQ(photo->Location().Top, 20);
    }
    if (c.border) {
      const auto* border = dynamic_cast<TBitmapLayer*>(view.Layers().Items(0));
      EXPECT_EQ(border->Tag, -2);
      const TFloatRect r = photo->Location();
      // The border follows the photo, not the canvas. For a stretched photo it therefore reaches
      // outside, from -20 to 1620.
      EXPECT_EQ(border->Location(), FloatRect(r.Left - 20, r.Top - 20, r.Right + 20, r.Bottom + 20));
      EXPECT_EQ(border->Bitmap().Pixel(5, 5), Color32(0, 255, 0));
    }
  }
  // A border that leaves no box: the photo is placed nowhere, nothing breaks.
  show.ImageBorder = true;
  // 5000 on each side is more than the canvas has, yet both layers are still added; the photo's is
  // just zero wide.
  show.ImageBorderWidth = 5000;
  auto slide = PhotoSlide(file);
  TLayerImage32 view;
  view.Bitmap().SetSize(1600, 900);
  ComposeImageLayer(&view, show, slide.get(), 0, false, nullptr, 0, 0);
  const auto* photo = dynamic_cast<TBitmapLayer*>(view.Layers().Items(1));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->Location().Width(), 0);
}

TEST_F(CompositorTest, CaptionsAndTheWrittenBackLeft) {
  TSlide slide;
  // The index counts from 0 and the caption from 1, so 4 is shown as "No 5".
  slide.IndexSlide = 4;
  struct Case {
    TAlignH align;
    bool expectLeft10;
  };
  TLayerImage32 view;
  view.Bitmap().SetSize(1600, 900);
  for (TAlignH align : {TAlignH::aLeft, TAlignH::aRight, TAlignH::aCenter, TAlignH::aJustify}) {
    auto text = std::make_unique<TTextObject>();
    text->Text = "No [&SlideNum]";
    text->Height = 40;
    text->Top = 300;
    text->Left = 77;
    text->AlignHorz = align;
    // The centred caption is also the automatic one, so the write-back checked below is seen on an
    // object that is both.
    text->AutoText = align == TAlignH::aCenter;
    slide.AddObject(std::move(text));
  }
  for (int i = 0; i < 4; ++i) ComposeTextLayer(&view, &slide, 9, nullptr, i);
  ASSERT_EQ(view.Layers().Count(), 4);
  const auto layer = [&](int i) { return dynamic_cast<TstrLayer*>(view.Layers().Items(i)); };
  // The width depends on the font, so it is measured, not written down. All four captions share
  // text and height, so one width serves for every position below.
  const int w = layer(0)->w;
  EXPECT_EQ(layer(0)->CalcText, "No 5");
  EXPECT_EQ(layer(0)->OriginalText, "No [&SlideNum]");
  // Left and right alignment keep 10 from the edge and ignore the caption's own Left of 77;
  // justified text, further down, uses it.
  EXPECT_EQ(layer(0)->Location(), FloatRect(10, 300, 10.f + w, 300.f + layer(0)->h));
  EXPECT_EQ(layer(1)->Location().Left, 1600 - w - 10);
  EXPECT_EQ(layer(2)->Location().Left, (1600 - w) / 2);
  EXPECT_EQ(slide.ObjectAs<TTextObject>(2)->Left, (1600 - w) / 2);
  EXPECT_EQ(layer(2)->Tag, 2);
  EXPECT_EQ(layer(3)->Location().Left, 77);
  EXPECT_EQ(slide.ObjectAs<TTextObject>(0)->Left, 77);  // only the centred one is written back
  // There is no object 9, so no layer is added.
  ComposeTextLayer(&view, &slide, 9, nullptr, 9);
  EXPECT_EQ(view.Layers().Count(), 4);
}

TEST_F(CompositorTest, SceneSlots) {
  const QString file = CornerPhoto("tall.png", 300, 400);
  show.ScreenProportion = sp16_9;
  show.FillColor1 = RGB(10, 20, 30);

  // No active effects: the flat slide in slot 0, slots 1 to 3 empty.
  auto flat = PhotoSlide(file);
  auto caption = std::make_unique<TTextObject>();
  caption->Text = "x";
  caption->Height = 30;
  flat->AddObject(std::move(caption));
  ComposeSlideLayers(show, flat.get(), 1, false, 0, 0, nullptr);
  // A reference to the shared array: each later compose call refills what s shows.
  auto& s = LayerBitmaps();
  EXPECT_EQ(s[0].Width(), 1600);
  EXPECT_EQ(s[0].Height(), 900);
  // The 300 x 400 photo fitted to 900 high is 675 wide, from about 462 to 1137, so x = 5 is
  // background and x = 800 is photo.
  EXPECT_EQ(s[0].Pixel(5, 450), Color32(10, 20, 30));  // background left of the photo
  EXPECT_EQ(s[0].Pixel(800, 450), clBlue32);           // the photo in the middle
  EXPECT_TRUE(s[1].Empty() && s[2].Empty() && s[3].Empty() && s[4].Empty());
  for (const auto& b : s) EXPECT_EQ(b.Resampler, TResamplerType::rtLinear);

  // Active effects with an effects string: background, both photo looks, captions.
  auto moving = PhotoSlide(file);
  moving->ImageObject()->EffectsObject().PanZoomEnabled = true;
  TEffectsManager manager;
  // One enabled effect saved into the string is what brings the second look in slot 2; the
  // rotating photo further down has no string and leaves that slot empty.
  manager.GetEffect(0)->Enabled = true;
  moving->ImageObject()->EffectsObject().EffectsValues = manager.SaveToString();
  auto text = std::make_unique<TTextObject>();
  text->Text = "caption";
  text->Height = 50;
  text->Top = 100;
  text->AlignHorz = TAlignH::aCenter;
  moving->AddObject(std::move(text));
  ComposeSlideLayers(show, moving.get(), 1, false, 0, 0, nullptr);
  EXPECT_EQ(s[0].Pixel(800, 450), Color32(10, 20, 30));  // the background alone
  // The looks keep the photo's own width, while the captions picture has the size of the canvas.
  EXPECT_EQ(s[1].Width(), 300);
  EXPECT_EQ(s[2].Width(), 300);
  EXPECT_EQ(s[3].Width(), 1600);
  EXPECT_EQ(s[3].Pixel(5, 5).A(), 0);
  bool ink = false;
  // The caption starts at y = 100 and is centred on x = 800, so this area has to hold some nearly
  // opaque pixel.
  for (int y = 100; y < 160 && !ink; ++y)
    for (int x = 600; x < 1000 && !ink; ++x) ink = s[3].Pixel(x, y).A() > 200;
  EXPECT_TRUE(ink);
  EXPECT_TRUE(s[4].Empty());

  // Preview: every slot fitted into 800 x 450, sides even.
  auto big = PhotoSlide(CornerPhoto("big.png", 3000, 4000));
  big->ImageObject()->EffectsObject().RotateEnabled = true;
  ComposeSlideLayers(show, big.get(), 1, true, 800, 450, nullptr);
  EXPECT_EQ(s[0].Width(), 800);
  EXPECT_EQ(s[0].Height(), 450);
  // 3000 x 4000 fitted to 450 high is 337.5 wide, which becomes the even 338.
  EXPECT_EQ(s[1].Width(), 338);
  EXPECT_EQ(s[1].Height(), 450);
  EXPECT_TRUE(s[2].Empty());
  // A preview box without area empties all five slots, so pictures from the call before do not
  // linger.
  ComposeSlideLayers(show, big.get(), 1, true, 0, -5, nullptr);
  for (const auto& b : s) EXPECT_TRUE(b.Empty());
  ComposeSlideLayers(show, nullptr, 1, false, 0, 0, nullptr);  // no slide: nothing happens
}

TEST_F(CompositorTest, ViewAndDrawSlide) {
  show.FillColor1 = RGB(200, 0, 0);
  show.AddSlide(PhotoSlide(CornerPhoto("p.png", 160, 90)), false);
  TLayerImage32 view;
  // Only the height is taken from the argument; the width stays 1600. With -1 the height follows
  // the proportion and is 900.
  PrepareSlideView(view, 720, show, show.GetSlide(0));
  EXPECT_EQ(view.Bitmap().Width(), 1600);
  EXPECT_EQ(view.Bitmap().Height(), 720);
  ASSERT_EQ(view.Layers().Count(), 1);
  EXPECT_EQ(view.Layers().Items(0)->Tag, -1);
  PrepareSlideView(view, -1, show, show.GetSlide(0));
  EXPECT_EQ(view.Bitmap().Height(), 900);
  // Adds to the background layer that PrepareSlideView left, so that call has to come first. Two
  // layers, background and photo, also show that preparing twice did not pile up backgrounds.
  ComposeSlideObjects(view, TSize{400, 225}, show, show.GetSlide(0), nullptr, true, false, 1);
  ASSERT_EQ(view.Layers().Count(), 2);
  // A new background repaints the first layer.
  TBackgroundObject other;
  other.FillColor1 = RGB(0, 200, 0);
  // The passed background wins over the show's own red fill.
  ComposeBackgroundLayer(view, &show, show.GetSlide(0), &other);
  EXPECT_EQ(dynamic_cast<TBitmapLayer*>(view.Layers().Items(0))->Bitmap().Pixel(3, 3), Color32(0, 200, 0));

  // DrawSlide equals the view's layers painted at the same size.
  TBitmap32 drawn;
  show.DrawSlide(drawn, 0, 320, 180, false);
  TLayerImage32 mine;
  PrepareSlideView(mine, -1, show, show.GetSlide(0));
  ComposeSlideObjects(mine, TSize{320, 180}, show, show.GetSlide(0), nullptr, true, false, 1);
  TBitmap32 painted(320, 180);
  // The layers are placed in canvas units of 1600 x 900, so painting them into 320 x 180 takes a
  // scale of 0.2 both ways.
  ViewMapping mapping;
  mapping.ScaleX = 320.0 / 1600;
  mapping.ScaleY = 180.0 / 900;
  mapping.ImageRect = painted.BoundsRect();
  painted.Clear(clBlack32);
  mine.Layers().PaintAll(painted, mapping);
  // Alpha is forced to opaque on both sides, so only the colours are compared.
  for (const TPoint p : {TPoint{10, 90}, TPoint{160, 90}, TPoint{300, 170}, TPoint{40, 40}})
    EXPECT_EQ(drawn.Pixel(p.X, p.Y).argb | 0xFF000000u, painted.Pixel(p.X, p.Y).argb | 0xFF000000u)
        << p.X << "," << p.Y;
  EXPECT_EQ(drawn.Pixel(160, 90), clBlue32);
  EXPECT_EQ(drawn.Pixel(10, 90), clBlue32);  // fitted 16:9 photo fills the 16:9 canvas
}

TEST_F(CompositorTest, CompactLayersForTheScene) {
  // A moving photo (both looks) with or without a caption, on one colour or on two.
  const QString file = CornerPhoto("wide.png", 640, 300);
  // Builds an equal but separate slide on each call, because composing can write a caption's Left
  // back into the slide.
  const auto slide = [&](bool caption) {
    auto s = PhotoSlide(file);
    s->ImageObject()->EffectsObject().PanZoomEnabled = true;
    TEffectsManager manager;
    manager.GetEffect(0)->Enabled = true;
    s->ImageObject()->EffectsObject().EffectsValues = manager.SaveToString();
    if (caption) {
      auto text = std::make_unique<TTextObject>();
      text->Text = "caption";
      text->Height = 50;
      text->Top = 100;
      s->AddObject(std::move(text));
    }
    return s;
  };
  struct Case {
    TFillStyle Fill;
    bool Caption;
    bool Preview;
    bool OneColourBackground;  // else as composed in full
  };
  // One colour gives the small background with or without a caption and in preview or full size;
  // two colours keep the full picture.
  const Case cases[] = {
      {fsOneColor, false, true, true},  {fsOneColor, true, true, true},   {fsOneColor, false, false, true},
      {fsTwoColor, false, true, false}, {fsTwoColor, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fill " << int(c.Fill) << (c.Caption ? ", caption" : "")
                                    << (c.Preview ? ", preview" : ""));
    show.FillStyle = c.Fill;
    show.FillColor1 = RGB(10, 20, 30);
    show.FillColor2 = RGB(200, 100, 50);
    auto full = slide(c.Caption);
    auto compact = slide(c.Caption);
    ComposeSlideLayers(show, full.get(), 1, c.Preview, 800, 450, nullptr);
    // A copy, since the next call refills the shared array. The result of that second call can
    // stay a reference, as it is last used before anything else is composed.
    const std::array<TBitmap32, 5> want = LayerBitmaps();
    ComposeSlideLayers(show, compact.get(), 1, c.Preview, 800, 450, nullptr, true);
    const std::array<TBitmap32, 5>& got = LayerBitmaps();
    // Two empty bitmaps match by size alone and their bits are not read. The size is widened
    // before multiplying, with 4 bytes to a pixel.
    const auto same = [](const TBitmap32& a, const TBitmap32& b) {
      return a.Width() == b.Width() && a.Height() == b.Height() &&
             (a.Empty() || std::memcmp(a.Bits(), b.Bits(), size_t(a.Width()) * a.Height() * 4) == 0);
    };
    if (c.OneColourBackground) {
      // Packs both sides into one number, so that 800 x 450 would read 800450 and one assertion
      // checks both. It is fatal because the loop below reads pixels up to that side.
      ASSERT_EQ(got[kLayerBackground].Width() * 1000 + got[kLayerBackground].Height(),
                kOneColourSide * 1000 + kOneColourSide);
      for (int y = 0; y < kOneColourSide; ++y)
        for (int x = 0; x < kOneColourSide; ++x) EXPECT_EQ(got[kLayerBackground].Pixel(x, y), Color32(10, 20, 30));
      EXPECT_EQ(got[kLayerBackground].Resampler, TResamplerType::rtLinear);
    } else {
      EXPECT_TRUE(same(got[kLayerBackground], want[kLayerBackground]));
    }
    // A caption with ink is as composed; none leaves no captions picture at all.
    ASSERT_FALSE(want[kLayerCaptions].Empty());
    if (c.Caption)
      EXPECT_TRUE(same(got[kLayerCaptions], want[kLayerCaptions]));
    else
      EXPECT_TRUE(got[kLayerCaptions].Empty());
    // The looks whatever they hold: their sizes place the photo.
    EXPECT_FALSE(want[kLayerPhotoStart].Empty());
    EXPECT_FALSE(want[kLayerPhotoEnd].Empty());
    EXPECT_TRUE(same(got[kLayerPhotoStart], want[kLayerPhotoStart]));
    EXPECT_TRUE(same(got[kLayerPhotoEnd], want[kLayerPhotoEnd]));
    EXPECT_TRUE(got[kLayerTheme].Empty() && want[kLayerTheme].Empty());
    // A preview size that leaves nothing leaves no picture, one colour or not.
    if (c.Preview) {
      // A fresh slide, with the compact flag still on, after the comparisons are done with the
      // bitmaps.
      auto none = slide(c.Caption);
      ComposeSlideLayers(show, none.get(), 1, true, 0, -5, nullptr, true);
      for (const auto& b : LayerBitmaps()) EXPECT_TRUE(b.Empty());
    }
  }
}
