// The project model: creation values, photo placement, backgrounds, caption layers, object
// look-ups and the show's read-only operations.
#include <gtest/gtest.h>

#include <QDir>

#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "imaging/strLayer.h"
#include "show/ShowRandom.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "tests/support/TestEnv.h"

namespace {

// Four flat colours let a single pixel tell which part of the picture landed there. The split is
// at w / 2 and h / 2 in integers, so with an odd size the right and bottom parts are one pixel
// larger.
TBitmap32 Quadrants(int w, int h, TColor32 tl, TColor32 tr, TColor32 bl, TColor32 br) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br));
  return b;
}

// Callers pass .png names because the drawing test compares colours exactly; a lossy format would
// shift them.
QString SavePng(const TBitmap32& b, const QString& name) {
  const QString path = testenv::TestDir() + "/" + name;
  EXPECT_TRUE(SaveBitmap32ToFile(b, path));
  return path;
}

}  // namespace

TEST(SlideObjects, CreationValues) {
  const TTextObject text;
  EXPECT_EQ(text.FontName, "Arial");
  EXPECT_EQ(text.Color2, TColor32(0xFF0000FF));
  EXPECT_EQ(text.Color1, TColor32(0xFFFFFF00));
  EXPECT_EQ(text.ColorContur, TColor32(0xFFFFFF00));
  EXPECT_EQ(text.ConturWidth, 1.0f);
  EXPECT_TRUE(text.Shadow);
  EXPECT_FALSE(text.AutoText || text.FontBold || text.FontItalic || text.FontUnderline || text.DrawContur);
  EXPECT_EQ(text.AlignHorz, TAlignH::aLeft);
  EXPECT_EQ(text.BkgndStyle, TBackground::bgColor);
  EXPECT_EQ(text.Left + text.Top + text.Width + text.Height + text.Angle + text.IndexGradient, 0);

  const TImageObject image;
  // A size of -1 marks an image that has none yet; the sound times below use -1 in the same way.
  EXPECT_EQ(image.Width, -1);
  EXPECT_EQ(image.Height, -1);
  const TEffectsObject& e = image.EffectsObject();
  EXPECT_TRUE(e.IsDefault);
  EXPECT_EQ(e.RotateValue, 5);
  EXPECT_EQ(e.ZoomValue, 10);
  EXPECT_EQ(e.Duration, 100);
  EXPECT_EQ(e.RotateDynamic, esPreDynamic);
  EXPECT_EQ(e.PanZoomDynamic, esPreDynamic);
  EXPECT_EQ(e.ObjectType(), otEffects);

  const TSoundObject sound;
  EXPECT_EQ(sound.Params.Duration, -1);
  EXPECT_EQ(sound.Params.CutBegin, -1);
  EXPECT_EQ(sound.Params.CutEnd, -1);

  EXPECT_EQ(TBackgroundObject().ObjectType(), otBackground);
  EXPECT_EQ(TDVDMenuObject().ObjectType(), otDVDMenu);
  EXPECT_EQ(TThemeObject().FrameLocation, FloatRect(0, 0, 1, 1));

  // These are the bare constructor's values. NewProject sets some of them differently, among them
  // GradientStyle and FaderIn, so the two sets must not be merged.
  const TSlideShow show;
  EXPECT_EQ(show.GradientStyle, TGradientStyle::gsButterfly);
  EXPECT_EQ(show.FaderIn, 0);
  EXPECT_EQ(show.DefaultInterval, 3000);
  EXPECT_EQ(show.DefaultEffectInterval, 2000);
  EXPECT_EQ(show.FillColor2, TColor(0x808080));
  EXPECT_EQ(show.ImageBorderWidth, 10);
  EXPECT_EQ(show.OpenGLResampler, TResamplerType::rtDraft);
}

TEST(SlideObjects, EffectsCopyAndCompare) {
  TEffectsObject a, b;
  a.IsDefault = false;
  a.PanValueX = 7;
  a.EffectsValues = "x";
  // Assign copies everything, including IsDefault, although EqualsObj ignores that flag. Hence the
  // flag gets a check of its own wherever it matters in this test.
  b.Assign(&a);
  EXPECT_FALSE(b.IsDefault);
  EXPECT_EQ(b.PanValueX, 7);
  EXPECT_EQ(b.EffectsValues, "x");
  b.IsDefault = true;
  EXPECT_TRUE(a.EqualsObj(&b));  // IsDefault does not count
  EXPECT_FALSE(a.EqualsObj(nullptr));
  b.Duration = 101;
  EXPECT_FALSE(a.EqualsObj(&b));
  // Assigning null is a reset to the creation values, not a call without effect.
  b.Assign(nullptr);
  const TEffectsObject fresh;
  EXPECT_TRUE(b.EqualsObj(&fresh) && b.IsDefault);
  // Read over an edited object, every property missing from the element is its default again.
  TElementDocXML element;
  // Only Zoom is present. The old Duration of 101, RotateEnabled, PanValueX of 7 and EffectsValues
  // of the edited object must all give way to defaults instead of surviving the load.
  element.AddElement(QStringLiteral("Zoom"))->SetText(QStringLiteral("12"));
  a.Duration = 101;
  a.RotateEnabled = true;
  ASSERT_TRUE(a.LoadFromXML(&element, QString(), smxFileProject));
  TEffectsObject expected;
  expected.ZoomValue = 12;
  EXPECT_TRUE(a.EqualsObj(&expected));
  EXPECT_TRUE(a.IsDefault);
  // A null element reports failure but still resets the object, so the zoom of 12 just read is
  // gone as well.
  EXPECT_FALSE(a.LoadFromXML(nullptr, QString(), smxFileProject));
  EXPECT_TRUE(a.EqualsObj(&fresh) && a.IsDefault);
}

TEST(SlideObjects, EffectTests) {
  struct Case {
    bool rotE;
    int rot;
    bool panE;
    int x, y, zoom;
    bool expected;
  };
  // An effect needs both its switch and a value: rotation counts with RotateEnabled and a nonzero
  // angle, pan and zoom with PanZoomEnabled and at least one nonzero among x, y and zoom. The
  // third case has an angle without its switch and a switch without values, so it is inactive.
  for (const Case& c : {Case{true, 0, false, 0, 0, 0, false}, Case{true, 3, false, 0, 0, 0, true},
                        Case{false, 3, true, 0, 0, 0, false}, Case{false, 0, true, 0, 0, 10, true},
                        Case{false, 0, true, 0, -2, 0, true}, Case{false, 9, false, 5, 5, 5, false}}) {
    TEffectsObject e;
    e.RotateEnabled = c.rotE;
    e.RotateValue = c.rot;
    e.PanZoomEnabled = c.panE;
    e.PanValueX = c.x;
    e.PanValueY = c.y;
    e.ZoomValue = c.zoom;
    EXPECT_EQ(e.IsActive(), c.expected);
    EXPECT_EQ(e.IsOpenGLMode(), c.expected);
  }
  TEffectsObject broken;
  // Text that cannot be parsed counts as no effect instead of raising an error.
  broken.EffectsValues = "not xml at all";
  EXPECT_FALSE(broken.IsActive());
  EXPECT_FALSE(broken.IsOpenGLMode());
}

TEST(SlideObjects, PhotoPlacement) {
  struct Case {
    const char* name;
    bool user, stretch;
    TRect box;
    TPoint image;
    TRect expected;
  };
  const TPoint canvas{1600, 1200};
  // Fitting takes the smaller scale and centres: 800x200 grows by min(2, 6) = 2 to 1600x400, with
  // Top at 400. Covering takes the larger: by 6 to 4800x1200, so Left is (1600 - 4800) / 2 =
  // -1600. A user box is covered around its own centre: 400x200 with a square photo gives 400x400,
  // from 0 to 400. A zero photo side permits no scale, so the box or the canvas is returned
  // unchanged.
  const Case cases[] = {
      {"fit wide photo", false, false, {}, {800, 200}, {0, 400, 1600, 800}},
      {"fit tall photo", false, false, {}, {300, 600}, {500, 0, 1100, 1200}},
      {"stretch covers", false, true, {}, {800, 200}, {-1600, 0, 3200, 1200}},
      {"user box covers", true, false, {100, 100, 500, 300}, {100, 100}, {100, 0, 500, 400}},
      {"user box wins over stretch", true, true, {100, 100, 500, 300}, {100, 100}, {100, 0, 500, 400}},
      {"no photo size gives the box", true, false, {10, 20, 30, 40}, {0, 5}, {10, 20, 30, 40}},
      {"stretch without size gives the canvas", false, true, {}, {5, 0}, {0, 0, 1600, 1200}},
  };
  for (const Case& c : cases) {
    TImageObject image;
    image.UserPosition = c.user;
    image.Stretch = c.stretch;
    image.Left = c.box.Left;
    image.Top = c.box.Top;
    image.Width = c.box.Width();
    image.Height = c.box.Height();
    EXPECT_EQ(image.GetLocation(canvas, c.image), c.expected) << c.name;
  }
  TImageObject image;  // fitted 800x200 -> (0, 400, 1600, 800); to 100x75: x / 16, y / 16
  // This overload takes the target size first and the photo size second; placement is worked out
  // on the canvas and then scaled down to the target.
  EXPECT_EQ(image.GetLocation(canvas, TPoint{100, 75}, TPoint{800, 200}), TRect(0, 25, 100, 50));
  // Halves go to even: 400 * 0.00625 = 2.5 -> 2, 800 * 0.00625 = 5.
  EXPECT_EQ(image.GetLocation(canvas, TPoint{10, 7}, TPoint{800, 200}), TRect(0, 2, 10, 5));
}

TEST(SlideObjects, BackgroundDrawing) {
  TBitmap32 out;
  TBackgroundObject bg;
  bg.FillStyle = fsOneColor;
  // Three different channel values, so that swapping red and blue between TColor and TColor32
  // would show. FillColor2 is set to something else to prove that it is not used.
  bg.FillColor1 = RGB(10, 20, 30);
  bg.FillColor2 = RGB(200, 0, 0);
  bg.DrawToBitmap(out, 160, 120);
  EXPECT_EQ(out.Width(), 160);
  EXPECT_EQ(out.Pixel(0, 0), Color32(10, 20, 30));
  EXPECT_EQ(out.Pixel(159, 119), Color32(10, 20, 30));

  // Two colours, horizontal: colour 1 on the left edge, colour 2 on the right.
  bg.FillStyle = fsTwoColor;
  bg.FillColor1 = RGB(0, 0, 0);
  bg.FillColor2 = RGB(255, 255, 255);
  bg.GradientStyle = TGradientStyle::gsLinearH;
  bg.DrawToBitmap(out, 1600, 1200);
  // Probed just inside the edges with a margin of 16 levels, so small differences in how the ramp
  // is rounded do not matter. The next check takes one column at two heights, which must match in
  // a horizontal gradient.
  EXPECT_LT(out.Pixel(2, 600).R(), 16);
  EXPECT_GT(out.Pixel(1597, 600).R(), 239);
  EXPECT_EQ(out.Pixel(800, 10).R(), out.Pixel(800, 1190).R());
  EXPECT_EQ(out.Pixel(800, 600).A(), 255);

  const TColor32 red = Color32(255, 0, 0), green = Color32(0, 255, 0), blue = Color32(0, 0, 255),
                 white = Color32(255, 255, 255);
  // Tiles repeat every 1000 pixels across and 700 down. The point 1505, 1005 falls on 505, 305
  // within its tile, right of 500 and above 350, hence green.
  const QString tile = SavePng(Quadrants(1000, 700, red, green, blue, white), "tile.png");
  bg.FillStyle = fsPicture;
  bg.PictureName = tile;
  bg.PictureStyle = psTexture;
  bg.DrawToBitmap(out, 1600, 1200);
  for (const auto& [x, y, c] :
       {std::tuple{5, 5, red}, std::tuple{1005, 5, red}, std::tuple{1005, 705, red}, std::tuple{995, 5, green},
        std::tuple{5, 695, blue}, std::tuple{1599, 1199, white}, std::tuple{1505, 1005, green}})
    EXPECT_EQ(out.Pixel(x, y), c) << x << "," << y;

  const QString small = SavePng(Quadrants(2, 2, red, green, blue, white), "small.png");
  bg.PictureName = small;
  bg.PictureStyle = psStretch;
  bg.DrawToBitmap(out, 1600, 1200);
  // Each of the four source pixels covers about a quarter of the canvas. The probes stay near the
  // corners, away from the middle, where scaling may mix neighbouring colours.
  EXPECT_EQ(out.Pixel(100, 100), red);
  EXPECT_EQ(out.Pixel(1500, 100), green);
  EXPECT_EQ(out.Pixel(100, 1100), blue);
  EXPECT_EQ(out.Pixel(1500, 1100), white);

  // A picture that cannot be found still gives a bitmap of the requested size, filled with black,
  // so callers need no special case.
  bg.PictureName = testenv::TestDir() + "/missing.png";
  bg.DrawToBitmap(out, 64, 48);
  EXPECT_EQ(out.Pixel(0, 0), clBlack32);
  EXPECT_EQ(out.Pixel(63, 47), clBlack32);
}

TEST(SlideObjects, BackgroundEqualityFollowsTheFillStyle) {
  TBackgroundObject a, b;
  b.FillColor2 = RGB(1, 2, 3);
  b.GradientStyle = TGradientStyle::gsDiamond;
  b.PictureName = "x.jpg";
  EXPECT_TRUE(a.EqualsObj(&b));  // one colour compares FillColor1 only
  a.FillStyle = b.FillStyle = fsTwoColor;
  EXPECT_FALSE(a.EqualsObj(&b));
  a.FillColor2 = b.FillColor2;
  a.GradientStyle = b.GradientStyle;
  // The picture names still differ here, but two-colour backgrounds compare only their colours and
  // gradient.
  EXPECT_TRUE(a.EqualsObj(&b));
  a.FillStyle = b.FillStyle = fsPicture;
  EXPECT_FALSE(a.EqualsObj(&b));
  a.PictureName = "X.jpg";
  EXPECT_FALSE(a.EqualsObj(&b));  // exact comparison
  a.PictureName = "x.jpg";
  EXPECT_TRUE(a.EqualsObj(&b));
  b.FillStyle = fsOneColor;
  // The styles themselves must match too: FillColor1 is equal on both sides, yet one colour
  // against a picture is a difference.
  EXPECT_FALSE(a.EqualsObj(&b));
  EXPECT_FALSE(a.EqualsObj(nullptr));

  TSlideShow show;
  show.FillStyle = fsTwoColor;
  show.FillColor2 = RGB(9, 9, 9);
  show.PictureName = "p.png";
  // All fill settings are copied, including the picture name that a two-colour fill does not use,
  // so switching the style later finds it in place.
  const auto made = CreateShowBackground(show);
  EXPECT_EQ(made->FillStyle, fsTwoColor);
  EXPECT_EQ(made->FillColor2, RGB(9, 9, 9));
  EXPECT_EQ(made->GradientStyle, TGradientStyle::gsButterfly);
  EXPECT_EQ(made->PictureName, "p.png");
}

TEST(SlideObjects, CaptionLayerRoundTripMovesTenPixels) {
  TTextObject text;
  text.Left = 100;
  text.Top = 50;
  text.Height = 40;
  text.Text = "Hi [&SlideNum]";
  text.FontBold = true;
  text.FontUnderline = true;
  text.AlignHorz = TAlignH::aRight;
  text.Color2 = Color32(1, 2, 3);
  text.DrawContur = true;
  text.ConturWidth = 2.5f;
  text.ColorContur = Color32(9, 8, 7);
  text.Shadow = false;
  text.Angle = 15;
  text.AutoText = true;
  text.IndexGradient = 3;

  TstrLayer layer;
  text.SaveToLayer(&layer);
  // The layer sits ten pixels right of and below the caption, so loading it back moves the caption
  // from 100, 50 to 110, 60. Every further round trip would add ten more.
  EXPECT_EQ(layer.Location().Left, 110);
  EXPECT_EQ(layer.Location().Top, 60);
  // The right and bottom edges come from the size the layer measured for its text; the caption's
  // own Width is still 0 at this point.
  EXPECT_EQ(layer.Location().Right, 110 + layer.w);
  EXPECT_EQ(layer.Location().Bottom, 60 + layer.h);
  EXPECT_GT(layer.w, 0);
  EXPECT_EQ(layer.Tag, 2);
  // Bold is 1 and underline is 4; the bit for italic stays clear.
  EXPECT_EQ(layer.style.Bits(), 1 | 4);
  EXPECT_EQ(layer.Bitmap().Resampler, TResamplerType::rtLinear);

  TTextObject back;
  back.LoadFromLayer(layer);
  EXPECT_EQ(back.Left, 110);
  EXPECT_EQ(back.Top, 60);
  // Width returns as the measured layer width, but Height is the 40 that went in, not layer.h. The
  // two fields are not treated alike.
  EXPECT_EQ(back.Width, layer.w);
  EXPECT_EQ(back.Height, 40);
  EXPECT_EQ(back.Text, text.Text);
  EXPECT_TRUE(back.FontBold && back.FontUnderline && !back.FontItalic);
  EXPECT_EQ(back.AlignHorz, TAlignH::aRight);
  EXPECT_EQ(back.Color2, Color32(1, 2, 3));
  EXPECT_EQ(back.Color1, TColor32(0xFFFFFF00));  // not from a one-colour caption
  EXPECT_TRUE(back.DrawContur);
  EXPECT_EQ(back.ConturWidth, 2.5f);
  EXPECT_EQ(back.ColorContur, Color32(9, 8, 7));
  EXPECT_FALSE(back.Shadow);
  EXPECT_EQ(back.Angle, 15);
  EXPECT_TRUE(back.AutoText);
  EXPECT_EQ(back.IndexGradient, 3);

  TstrLayer gradient;
  gradient.BackGround = TBackground::bgGradient;
  // With a gradient index of -1 the caption takes its colours from Gradcolors, the first as Color1
  // and the second as Color2, replacing what the earlier load left in back.
  gradient.GradIndex = -1;
  gradient.Gradcolors = {Color32(1, 1, 1), Color32(2, 2, 2)};
  back.LoadFromLayer(gradient);
  EXPECT_EQ(back.Color1, Color32(1, 1, 1));
  EXPECT_EQ(back.Color2, Color32(2, 2, 2));
  text.SaveToLayer(nullptr);  // nothing happens
}

TEST(Slides, ObjectLookUps) {
  TSlide slide;
  // A null object is refused and takes no index, so the caption, the image and the automatic
  // caption added next sit at 0, 1 and 2.
  EXPECT_EQ(slide.AddObject(nullptr), -1);
  auto a = std::make_unique<TTextObject>();
  a->Text = "one";
  a->FontName = "Tahoma";
  slide.AddObject(std::move(a));
  slide.AddObject(std::make_unique<TImageObject>());
  auto b = std::make_unique<TTextObject>();
  b->Text = "two";
  b->AutoText = true;
  slide.AddObject(std::move(b));

  EXPECT_EQ(slide.FindObject(otImage), 1);
  EXPECT_EQ(slide.FindObject(otTheme), -1);
  EXPECT_EQ(slide.FingObjText("two"), 2);
  // Captions are found by exact text, including case.
  EXPECT_EQ(slide.FingObjText("Two"), -1);
  EXPECT_TRUE(slide.SetObjText("two", "deux"));
  EXPECT_FALSE(slide.SetObjText("two", "x"));
  EXPECT_EQ(slide.GetObjFontByIdx(0), "Tahoma");
  // Index 1 is an image and the other two lie outside the list; all of them fall back to the
  // creation font instead of failing.
  for (int i : {1, 3, -1}) EXPECT_EQ(slide.GetObjFontByIdx(i), "Arial") << i;
  EXPECT_EQ(slide.FoundAutoText(), 2);
  EXPECT_TRUE(slide.IsTextFound());
  EXPECT_EQ(slide.GetObject(3), nullptr);
  EXPECT_FALSE(slide.DeleteObject(3));
  // Removes both captions, although the first removal shifts the later objects down; only the
  // image is left.
  slide.DeleteTextObjects();
  EXPECT_EQ(slide.GetCountObjects(), 1);
  EXPECT_FALSE(slide.IsTextFound());
  EXPECT_EQ(slide.FoundAutoText(), -1);
}

TEST(Slides, CalcPositions) {
  TSlide slide;
  auto text = std::make_unique<TTextObject>();
  text->Left = 100;
  text->Top = 100;
  text->Width = 200;
  text->Height = 40;
  TTextObject* t = text.get();
  slide.AddObject(std::move(text));
  auto free = std::make_unique<TImageObject>();
  free->Top = 10;
  free->Width = 30;
  TImageObject* f = free.get();
  slide.AddObject(std::move(free));
  auto placed = std::make_unique<TImageObject>();
  placed->UserPosition = true;
  placed->Left = 7;
  placed->Top = 5;    // 7.5 -> 8 (halves to even)
  placed->Width = 3;  // 4.5 -> 4
  placed->Height = 2;
  TImageObject* p = placed.get();
  slide.AddObject(std::move(placed));
  // The factor is for the height of the canvas, so Left is untouched everywhere. Captions and
  // photos placed by the user get a new Top, Width and Height; the image without UserPosition
  // keeps its numbers, since its place is worked out from the canvas when drawn.
  slide.CalcPositions(1.5);
  EXPECT_EQ((std::array{t->Left, t->Top, t->Width, t->Height}), (std::array{100, 150, 300, 60}));
  EXPECT_EQ((std::array{f->Top, f->Width}), (std::array{10, 30}));
  EXPECT_EQ((std::array{p->Left, p->Top, p->Width, p->Height}), (std::array{7, 8, 4, 3}));
}

TEST(Show, ReadOnlyOperations) {
  TSlideShow show;
  EXPECT_EQ(show.ProjectName(), CAPTION_DEF_PROJECT_NAME);
  // Both kinds of slash end the folder part, whatever the platform, and only the last extension is
  // cut off, so dots inside the name survive.
  show.FileProject = "C:\\Shows\\trip.2019.vnp";
  EXPECT_EQ(show.ProjectName(), "trip.2019");
  show.FileProject = "/home/u/a.b.vnp";
  EXPECT_EQ(show.ProjectName(), "a.b");

  show.ImageFiles = QStringList{"", "c:\\a\\b.jpg"};
  EXPECT_TRUE(show.FoundImageInSlideShow("C:\\A\\B.JPG"));
  EXPECT_FALSE(show.FoundImageInSlideShow("C:\\A\\C.JPG"));

  struct Case {
    bool fader, autoMode;
    TEventEndShow end;
    bool begin;
    int expected;
  };
  // The result is 0 with the fader off and 1 with it on in general. It rises to 2 only in
  // automatic mode, when the show ends by exiting, or when it replays and the music starts from
  // the beginning.
  for (const Case& c : {Case{false, true, eesExit, true, 0}, Case{true, false, eesExit, true, 1},
                        Case{true, true, eesExit, false, 2}, Case{true, true, eesReplay, true, 2},
                        Case{true, true, eesReplay, false, 1}, Case{true, true, eesConfirmUser, false, 1}}) {
    show.FaderEnabled = c.fader;
    show.AutoMode = c.autoMode;
    show.EventEndShow = c.end;
    show.BeginPlayMusic = c.begin;
    EXPECT_EQ(show.FadersEnabled(), c.expected);
  }

  EXPECT_EQ(show.GetSlide(0), nullptr);
  EXPECT_EQ(show.GetTrack(-1), nullptr);
  TSlide stranger;
  EXPECT_EQ(show.IndexOf(&stranger), -1);
  EXPECT_EQ(show.IndexOf(nullptr), -1);

  TSlide slide;
  EXPECT_EQ(show.SlideTimeDelay(slide), 3000);
  EXPECT_EQ(show.SlideEffectDelay(slide), 2000);
  // A display time of 0 counts as unset, just like -1, so the default of 3000 applies.
  slide.TimeDelay = 0;
  slide.EffectDelay = 700;
  EXPECT_EQ(show.SlideTimeDelay(slide), 3000);
  EXPECT_EQ(show.SlideEffectDelay(slide), 700);

  EXPECT_FALSE(show.IsOpenGLMode());
  auto s = std::make_unique<TSlide>();
  auto image = std::make_unique<TImageObject>();
  image->EffectsObject().PanZoomEnabled = true;
  s->AddObject(std::move(image));
  EXPECT_TRUE(s->EffectsEnabled());
  // Put straight into the list, past AddSlide, so the slide keeps exactly the effect set here. Its
  // creation zoom of 10 is what makes the enabled pan and zoom active.
  show.Slides.push_back(std::move(s));
  EXPECT_TRUE(show.IsOpenGLMode());
  EXPECT_EQ(show.CountSlides(), show.GetCountSlides());
}

TEST(Show, CanvasAndProportions) {
  // The width is fixed at 1600 and the height follows the proportion, 900 for 16:9. For 15:10 it
  // is 1068, where the plain sum 1600 * 10 / 15 would give 1066.67, so a formula cannot replace
  // the table. Unknown values such as 6 and -1 get the 4:3 canvas.
  const std::pair<int, int> heights[] = {{sp4_3, 1200}, {sp5_4, 1280},   {sp16_9, 900}, {sp16_10, 1000},
                                         {sp15_9, 960}, {sp15_10, 1068}, {6, 1200},     {-1, 1200}};
  for (auto [p, h] : heights) EXPECT_EQ(GetCanvasSize(p), (TPoint{1600, h})) << p;
  // The nearest ratio wins: a square screen has ratio 1 and lies closest to 5:4 with 1.25. A size
  // of 0x0 has no ratio and gives 4:3.
  const std::pair<TPoint, TScreenProportion> screens[] = {
      {{1600, 1200}, sp4_3}, {{1280, 1024}, sp5_4},  {{1920, 1080}, sp16_9}, {{1920, 1200}, sp16_10},
      {{1280, 768}, sp15_9}, {{1440, 960}, sp15_10}, {{1000, 1000}, sp5_4},  {{0, 0}, sp4_3}};
  for (auto [size, p] : screens) EXPECT_EQ(NearestScreenProportion(size), p) << size.X << "x" << size.Y;
  // The constructor reads this global setting, so it has to be cleared again afterwards, or shows
  // in later tests would start as 16:9.
  SetDisplaySize(TPoint{1920, 1080});
  EXPECT_EQ(GetDefaultScreenProportion(), sp16_9);
  EXPECT_EQ(TSlideShow().ScreenProportion, sp16_9);
  SetDisplaySize(std::nullopt);
}

namespace {

// Records its calls and paints a red canvas with one green layer; may throw halfway.
class TRecordingCompositor : public ISlideCompositor {
 public:
  void PrepareSlideView(TLayerImage32& View, int Height, TSlideShow& Show, TSlide* Slide) override {
    Calls.push_back("Prepare " + std::to_string(Height) + (Slide ? " slide" : " none"));
    // Remembered so that ComposeSlideObjects can tell whether the same show was prepared first; if
    // not, it draws nothing.
    PreparedShow = &Show;
    if (Slide == nullptr) return;
    View.Bitmap().SetSize(1600, GetCanvasSize(Show.ScreenProportion).Y);
    View.Bitmap().Clear(Color32(255, 0, 0));
  }
  void ComposeSlideObjects(TLayerImage32& View, TSize ViewSize, TSlideShow& Show, TSlide* Slide, TIOParamsVals* Info,
                           bool WithTheme, bool UseTargetSize, int SlideCount) override {
    // Logged before the early return, so a call without a slide still leaves its trace. The flags
    // appear as words only when set, and the info mark only when the record arrives with an
    // OriginalWidth of 0.
    Calls.push_back(std::string("Compose ") + std::to_string(ViewSize.cx) + "x" + std::to_string(ViewSize.cy) + " " +
                    (WithTheme ? "theme " : "") + (UseTargetSize ? "preview " : "") + std::to_string(SlideCount) +
                    (Info && Info->OriginalWidth == 0 ? " info" : ""));
    if (Slide == nullptr || &Show != PreparedShow) return;
    auto* layer = View.Layers().Add<TBitmapLayer>();
    layer->Bitmap().SetSize(8, 8);
    layer->Bitmap().Clear(Color32(0, 255, 0, 128));
    // Without blending, the half-transparent green would replace the red instead of mixing with
    // it.
    layer->Bitmap().DrawMode = TDrawMode::dmBlend;
    layer->SetLocation(FloatRect(0, 0, 800, 600));
    // The location is given in canvas units; scaling lets it follow the view down to the small
    // output picture.
    layer->SetScaled(true);
    // Thrown between the two layers, so the first is already in the view and the second never gets
    // there.
    if (Throw) throw std::runtime_error("broken picture");
    auto* second = View.Layers().Add<TBitmapLayer>();
    second->Bitmap().SetSize(8, 8);
    second->Bitmap().Clear(Color32(0, 0, 255));
    second->SetLocation(FloatRect(800, 600, 1600, 1200));
    second->SetScaled(true);
  }
  std::vector<std::string> Calls;
  TSlideShow* PreparedShow = nullptr;
  bool Throw = false;
};

}  // namespace

TEST(Show, DrawSlideThroughTheCompositor) {
  TRecordingCompositor compositor;
  // A global pointer to a local object; it has to be reset before this test returns.
  SetSlideCompositor(&compositor);
  TSlideShow show;
  // Fixes the canvas at 1600x1200 whatever the screen, which makes the 160x120 output exactly one
  // tenth of it.
  show.ScreenProportion = sp4_3;
  show.Slides.push_back(std::make_unique<TSlide>());
  show.Slides.push_back(std::make_unique<TSlide>());

  TBitmap32 out;
  EXPECT_TRUE(show.DrawSlide(out, 1, 160, 120, true));
  EXPECT_EQ(compositor.Calls, (std::vector<std::string>{"Prepare -1 slide", "Compose 160x120 theme preview 2 info"}));
  ASSERT_EQ(out.Width(), 160);
  ASSERT_EQ(out.Height(), 120);
  // Output 150, 110 is canvas 1500, 1100, inside the second layer. Likewise 20, 20 lies in the
  // first layer, and 150, 20 in neither, so it shows the bare red background.
  EXPECT_EQ(out.Pixel(150, 110), Color32(0, 0, 255));  // second layer, scaled to the picture
  const TColor32 mixed = out.Pixel(20, 20);            // half-transparent green over red
  EXPECT_EQ(mixed.A(), 255);
  EXPECT_GT(mixed.G(), 100);
  EXPECT_GT(mixed.R(), 100);
  EXPECT_EQ(out.Pixel(150, 20), Color32(255, 0, 0));

  compositor.Calls.clear();
  compositor.Throw = true;
  // The overload that takes a slide, with theme and preview both off, so neither word appears in
  // the log. DrawSlide catches the exception and still returns true with the part already drawn.
  EXPECT_TRUE(show.DrawSlide(out, show.GetSlide(0), 160, 120, false, false));
  EXPECT_EQ(compositor.Calls, (std::vector<std::string>{"Prepare -1 slide", "Compose 160x120 2 info"}));
  EXPECT_GT(out.Pixel(20, 20).G(), 100);               // what was drawn stays
  EXPECT_EQ(out.Pixel(150, 110), Color32(255, 0, 0));  // the rest never came

  compositor.Calls.clear();
  EXPECT_TRUE(show.DrawSlide(out, 5, 32, 24, false));  // no slide: the empty view
  // Index 5 is outside the two slides; the compositor is still called, with a null slide, and the
  // output comes out opaque at the requested size.
  EXPECT_EQ(compositor.Calls.front(), "Prepare -1 none");
  EXPECT_EQ(out.Width(), 32);
  EXPECT_EQ(out.Pixel(5, 5).A(), 255);
  SetSlideCompositor(nullptr);
  // With no compositor set, drawing still succeeds and sizes the bitmap, so callers always get a
  // picture of the size they asked for.
  EXPECT_TRUE(show.DrawSlide(out, 0, 16, 12, false));
  EXPECT_EQ(out.Width(), 16);
}
