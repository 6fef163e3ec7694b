/*
 * Tests text and picture overlays from their first settings through repainting, cropping, saving
 * and loading, up to whole sets carried inside an effects string. Layers are given settings and a
 * location, and RepaintText or RepaintBitmap then turns these into pixels and may move or resize
 * the location. Saved positions and font heights are fractions of the canvas, so loading needs a
 * canvas size too. A set travels from a view through CopyLayersFrom into XMLData, and from there
 * through PasteLayersTo or CreateLayers into another view. The last tests cover damaged values,
 * the pixel budget, the layer count and running out of memory.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

#include "foundation/PictureLoader.h"
#include "foundation/ProjectFile.h"
#include "imaging/Effects.h"
#include "imaging/ImageLayer.h"
#include "imaging/OverlayValues.h"
#include "imaging/TextLayer.h"
#include "platform/core/Math.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Draw.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestEnv.h"

using fixtures::InkBounds;

namespace {

using fixtures::Solid;

// Opaque, so blending it over any background gives the same colour and pixels can be compared
// exactly. It also differs from the red, blue, black and white used beside it.
constexpr TColor32 kPicture(0xFF20A040);

// Files go into the test directory under the given name, so saving the same name again replaces
// the picture. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
// value; after a failed save the path still comes back.
QString SavePicture(const QString& name, int w, int h, TColor32 c) {
  const QString path = testenv::TestDir() + QStringLiteral("/") + name;
  EXPECT_TRUE(SaveBitmap32ToFile(Solid(w, h, c), path));
  return path;
}

// Takes direct children in document order and keeps duplicates, so comparing the list checks the
// order of the saved values as well as their presence.
QStringList ChildNames(const TElementDocXML* e) {
  QStringList names;
  for (const auto& c : e->Elements()) names << c->Name();
  return names;
}

// Returns the text of the first child with that name. An element that is present but empty gives
// an empty string, which is why absence has a marker text of its own.
QString ChildText(const TElementDocXML* e, const QString& name) {
  for (const auto& c : e->Elements())
    if (c->Name() == name) return c->Text();
  return QStringLiteral("<missing>");
}

TFloatPoint Centre(const TFloatRect& r) { return FloatPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// A document whose root holds one layer element built from name/value pairs.
TElementDocXML* LayerElement(TProjectFile& pf, const QString& tag,
                             std::initializer_list<std::pair<const char*, const char*>> values) {
  // The root is returned rather than the layer element, because LoadFromFile takes the parent and
  // finds the layer by its tag.
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  TElementDocXML* e = pf.AddElementXML(tag, root);
  for (const auto& [k, v] : values) pf.WriteString(e, QString::fromLatin1(k), QString::fromLatin1(v));
  return root;
}

}  // namespace

// ---- TTextLayer ---------------------------------------------------------------------------

TEST(TextLayer, CreateSettings) {
  TTextLayer l;
  // Text differs from pictures here: the image layer's settings below expect AlphaHit on and the
  // draft resampler.
  EXPECT_FALSE(l.AlphaHit());
  EXPECT_TRUE(l.Scaled());
  EXPECT_TRUE(l.Cropped());
  EXPECT_EQ(l.Bitmap().Resampler, TResamplerType::rtLinear);
  EXPECT_EQ(l.Bitmap().DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(l.Text.FontName(), QStringLiteral("Arial"));
  EXPECT_FLOAT_EQ(l.Text.FontHeight(), 72);
  EXPECT_FALSE(l.Text.ContureEnable());
  EXPECT_FLOAT_EQ(l.Text.ContureLength(), 3);
  EXPECT_EQ(l.Text.CoreHAlign(), tahLeft);
  EXPECT_EQ(l.Text.CoreVAlign(), tavCenter);
  EXPECT_EQ(l.Text.FillMode(), tfmSolid);
  EXPECT_EQ(l.Text.FillSolid(), TColor32(0xFFFFFFFF));
  EXPECT_TRUE(l.OriginalText.isEmpty());
}

TEST(TextLayer, FirstRepaintKeepsRightAndTopLaterOnesTheCentre) {
  TTextLayer l;
  l.OriginalText = QStringLiteral("Hello");
  // The width of 300 and height of 40 are not kept. The first repaint holds on to the right edge
  // 400 and the top 50, and the left and bottom edges follow from the size of the rendered text.
  l.SetLocation(FloatRect(100, 50, 400, 90));
  l.RepaintText();
  const TBitmap32& b = l.Bitmap();
  ASSERT_FALSE(b.Empty());
  float w1, h1;
  l.Text.FullSize(w1, h1, true);
  EXPECT_EQ(b.Width(), Round(w1));
  EXPECT_EQ(b.Height(), Round(h1));
  EXPECT_EQ(l.Location(), FloatRect(400 - b.Width(), 50, 400, 50 + b.Height()));
  // White letters drawn into it.
  const auto ink = InkBounds(b);
  ASSERT_TRUE(ink.has_value());
  EXPECT_GT(ink->Width(), b.Width() / 2);

  // Taken after the first repaint, because that one moves the centre: it was at X 250 and is now
  // at 400 minus half the text width. From here on the centre is the fixed point.
  const TFloatPoint c = Centre(l.Location());
  l.OriginalText = QStringLiteral("Hello, world");
  l.RepaintText();
  EXPECT_GT(l.Bitmap().Width(), b.Width() / 2);
  EXPECT_NEAR(Centre(l.Location()).X, c.X, 1e-3);
  EXPECT_NEAR(Centre(l.Location()).Y, c.Y, 1e-3);
  EXPECT_FLOAT_EQ(l.Location().Width(), float(l.Bitmap().Width()));
  EXPECT_FLOAT_EQ(l.Location().Height(), float(l.Bitmap().Height()));
}

TEST(TextLayer, QuarterTurnTakesTheRotatedBounds) {
  TTextLayer l;
  l.OriginalText = QStringLiteral("Wide text");
  l.Text.SetContureEnable(true);
  l.Text.SetContureLength(10);
  float w0, h0, w1, h1;
  // The sizes are measured before any repaint, so the text is handed to Text directly. They are
  // also measured before the angle is set, which makes w1 and h1 the sizes of the straight text;
  // the turned bitmap must show them swapped.
  l.Text.SetText(l.OriginalText);
  l.Text.CallSize(w0, h0, true);
  l.Text.FullSize(w1, h1, true);
  ASSERT_GT(w1 - w0, 5);  // the contour widens the full size
  l.Text.SetCoreAngle(90);
  l.SetLocation(FloatRect(0, 0, 10, 10));
  l.RepaintText();
  const TBitmap32& b = l.Bitmap();
  EXPECT_NEAR(b.Width(), h1, 1);
  EXPECT_NEAR(b.Height(), w1, 1);
  // The turned letters stand upright in the turned bitmap and stay inside it.
  const auto ink = InkBounds(b);
  ASSERT_TRUE(ink.has_value());
  // The bitmap's size alone would not show that the letters were turned with it. Ink more than
  // twice as high as wide does.
  EXPECT_GT(ink->Height(), 2 * ink->Width());
  EXPECT_GE(ink->Left, 0);
  EXPECT_LE(ink->Right, b.Width());
}

TEST(TextLayer, QuarterTurnShiftKeepsTheContouredTextCentred) {
  // The letters are drawn half a contour right and down of their place; turned by a quarter
  // that shift points along the other axis, and the drawing rectangle's move by half the
  // difference between full and measured size takes it back out. The contoured ink then sits
  // in the middle of the turned bitmap (without the move it would be off by half a contour).
  for (const float angle : {90.0f, -90.0f}) {
    TTextLayer l;
    // H is symmetric both ways, so the middle of its ink is the middle of the text and can be
    // compared with the middle of the bitmap.
    l.OriginalText = QStringLiteral("HHHH");
    l.Text.SetFontHeight(60);
    l.Text.SetContureEnable(true);
    // The length is a percentage of the font height: 60 * 25 / 100 = 15.
    l.Text.SetContureLength(25);  // 15 pixels
    l.Text.SetContureColor(clRed32);
    l.Text.SetCoreAngle(angle);
    l.SetLocation(FloatRect(0, 0, 10, 10));
    l.RepaintText();
    const TBitmap32& b = l.Bitmap();
    const auto ink = InkBounds(b);
    ASSERT_TRUE(ink.has_value()) << angle;
    EXPECT_GT(ink->Height(), ink->Width()) << angle;
    // Half a contour is 7.5 pixels, so a missing or wrongly directed move lands well outside the
    // tolerance of 2, while rounding stays within it.
    EXPECT_NEAR((ink->Left + ink->Right) / 2.0, b.Width() / 2.0, 2) << angle;
    EXPECT_NEAR((ink->Top + ink->Bottom) / 2.0, b.Height() / 2.0, 2) << angle;
  }
}

TEST(TextLayer, AdaptiveTextScalesTheFontHeightByTheNewHeight) {
  TTextLayer l;
  l.AdaptiveText(FloatRect(0, 0, 100, 100));  // not drawn yet: nothing happens
  EXPECT_FLOAT_EQ(l.Text.FontHeight(), 72);
  l.OriginalText = QStringLiteral("Size");
  l.RepaintText();
  const int h = l.Bitmap().Height();
  ASSERT_GT(h, 0);
  // The new font height is the old one times the new height over the bitmap's height: 72 * (h / 2)
  // / h = 36. The rectangle's width of 100 plays no part in the expected value.
  l.AdaptiveText(FloatRect(0, 0, 100, float(h) / 2));
  EXPECT_FLOAT_EQ(l.Text.FontHeight(), 36);
}

TEST(TextLayer, CopyFromTakesTextSettingsAndAlpha) {
  TTextLayer a, b;
  a.OriginalText = QStringLiteral("Copy me");
  a.Text.SetFontHeight(40);
  a.Text.SetFillSolid(TColor32(0xFF102030));
  // The scale is set away from 1 on purpose: CopyFrom must leave the copy at (1, 1) while the
  // other text settings come across.
  a.Text.SetFontScale(FloatPoint(2, 2));
  // The master alpha sits on the bitmap, not on Text, so it has to be copied even when no pixels
  // are made.
  a.Bitmap().MasterAlpha = 99;
  b.CopyFrom(&a, true);
  EXPECT_EQ(b.OriginalText, a.OriginalText);
  EXPECT_FLOAT_EQ(b.Text.FontHeight(), 40);
  EXPECT_EQ(b.Text.FillSolid(), TColor32(0xFF102030));
  EXPECT_EQ(b.Text.FontScale(), FloatPoint(1, 1));
  EXPECT_EQ(b.Bitmap().MasterAlpha, 99);
  EXPECT_TRUE(b.Bitmap().Empty());  // NoRepaint
  b.CopyFrom(&a, false);
  EXPECT_FALSE(b.Bitmap().Empty());
  // A layer of another kind must leave the target as it was, including the text set just before
  // the call.
  TImageLayer other;
  b.OriginalText = QStringLiteral("kept");
  b.CopyFrom(&other, false);  // another kind: nothing
  EXPECT_EQ(b.OriginalText, QStringLiteral("kept"));
}

TEST(TextLayer, SavesFractionsOfTheCanvasInOrder) {
  TTextLayer l;
  l.OriginalText = QStringLiteral("Фраза");
  l.Text.SetFontHeight(72);
  // W and H come from the bitmap, not from the location. The bitmap is 200 x 50 and the location
  // 200 x 100, so on a canvas 500 high H is 50 / 500 = 0.1; taken from the location it would be
  // 0.2.
  l.Bitmap().SetSize(200, 50);
  l.Bitmap().MasterAlpha = 200;
  l.SetLocation(FloatRect(100, 50, 300, 150));
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  l.SaveToFile(pf, root, QStringLiteral("Layer0"), TPoint{1000, 500});
  const TElementDocXML* e = pf.GetElementXML(QStringLiteral("Layer0"), root);
  ASSERT_NE(e, nullptr);
  // The whole list is compared, so adding, dropping or moving a saved value means changing this
  // list as well.
  EXPECT_EQ(ChildNames(e), QStringList({"Type",
                                        "W",
                                        "H",
                                        "L",
                                        "T",
                                        "R",
                                        "B",
                                        "Text",
                                        "FontName",
                                        "FontH",
                                        "FontStyle",
                                        "CoreHAlign",
                                        "CoreVAlign",
                                        "ShadowEnable",
                                        "FillMode",
                                        "FillSolid",
                                        "FillGradientCount",
                                        "FillGradientColor1",
                                        "FillGradientColor2",
                                        "ContureEnable",
                                        "ContureLength",
                                        "ContureColor",
                                        "CoreAngle",
                                        "Alpha"}));
  // No container file: the texture reference is not written.
  EXPECT_EQ(ChildText(e, "Type"), QStringLiteral("2"));
  EXPECT_EQ(ChildText(e, "W"), QStringLiteral("0.2"));
  EXPECT_EQ(ChildText(e, "H"), QStringLiteral("0.1"));
  // Single precision first: 100 / 1000 as a float.
  EXPECT_EQ(ChildText(e, "L"), FloatToXmlText(double(0.1f)));
  // Vertical values are divided by the canvas height and horizontal ones by its width: T is 50 /
  // 500 and B is 150 / 500, against L at 100 / 1000 and R at 300 / 1000.
  EXPECT_EQ(ChildText(e, "T"), FloatToXmlText(double(0.1f)));
  EXPECT_EQ(ChildText(e, "R"), FloatToXmlText(double(0.3f)));
  EXPECT_EQ(ChildText(e, "B"), FloatToXmlText(double(0.3f)));
  EXPECT_EQ(ChildText(e, "Text"), QStringLiteral("Фраза"));
  // The font height is a fraction of the canvas height: 72 / 500 = 0.144.
  EXPECT_EQ(ChildText(e, "FontH"), QStringLiteral("0.144"));
  EXPECT_EQ(ChildText(e, "CoreHAlign"), QStringLiteral("0"));
  EXPECT_EQ(ChildText(e, "ShadowEnable"), QStringLiteral("0"));
  // Colours are written as unsigned decimals: 0xFFFFFFFF is 4294967295, where a signed 32-bit
  // number would read -1.
  EXPECT_EQ(ChildText(e, "FillSolid"), QStringLiteral("4294967295"));
  EXPECT_EQ(ChildText(e, "FillGradientCount"), QStringLiteral("2"));
  EXPECT_EQ(ChildText(e, "ContureColor"), QStringLiteral("4294967295"));
  EXPECT_EQ(ChildText(e, "Alpha"), QStringLiteral("200"));
}

TEST(TextLayer, LoadsOnAnotherCanvasInProportion) {
  TTextLayer l;
  l.OriginalText = QStringLiteral("Moved");
  l.Text.SetFontHeight(72);
  l.SetLocation(FloatRect(100, 50, 300, 150));
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  // Saved with a canvas height of 720, the font height becomes 72 / 720 = 0.1 and the top 50 /
  // 720.
  l.SaveToFile(pf, root, QStringLiteral("Layer0"), TPoint{1000, 720});

  TTextLayer big;
  // Both sides of the canvas change, one doubled and one halved, so mixing up width and height
  // would show. The right edge becomes 300 / 1000 * 2000 = 600 and the top 50 / 720 * 360 = 25.
  big.LoadFromFile(pf, root, QStringLiteral("Layer0"), TPoint{2000, 360});
  // "FontH" 0.1 on a canvas 360 high: 36.
  EXPECT_FLOAT_EQ(big.Text.FontHeight(), 36);
  EXPECT_EQ(big.OriginalText, QStringLiteral("Moved"));
  // Location (200, 25, 600, 75) before the repaint, which keeps its right edge and top (the
  // loaded layer had no bitmap yet) and takes the rendered size.
  EXPECT_FLOAT_EQ(big.Location().Right, 600);
  EXPECT_NEAR(big.Location().Top, 25, 1e-3);
  EXPECT_FLOAT_EQ(big.Location().Width(), float(big.Bitmap().Width()));
  EXPECT_FLOAT_EQ(big.Location().Height(), float(big.Bitmap().Height()));
}

TEST(TextLayer, SaveAndLoadRoundTripsEveryValueAndThePicture) {
  TTextLayer a;
  // An XML parser turns a literal CR LF into a single LF, so the line break comes back whole only
  // if the carriage return is written in a form that survives parsing.
  a.OriginalText = QStringLiteral("Two\r\nlines");
  a.Text.SetFontName(QStringLiteral("DejaVu Sans"));
  a.Text.SetFontHeight(60);
  a.Text.SetFontStyle(TFontStyles{TFontStyle::fsItalic, TFontStyle::fsUnderline});
  a.Text.SetCoreHAlign(tahRight);
  a.Text.SetCoreVAlign(tavBottom);
  a.Text.SetShadowEnable(true);
  a.Text.SetFillMode(tfmGradient);
  a.Text.SetFillSolid(TColor32(0xFF112233));
  a.Text.FillGradient().SetColor1(TColor32(0xFFAA0000));
  a.Text.FillGradient().SetColor2(TColor32(0xFF0000AA));
  a.Text.SetContureEnable(true);
  a.Text.SetContureLength(2.5f);
  // A half-transparent colour, so that losing the alpha byte on the way would be noticed.
  a.Text.SetContureColor(TColor32(0x80FFFF00));
  a.Text.SetCoreAngle(30);
  a.Bitmap().MasterAlpha = 180;
  a.SetLocation(FloatRect(100, 100, 200, 200));
  // Repainting before the save fits the location to the rendered text. The repaint during loading
  // keeps the right edge and the top, so both layers end up in the same place.
  a.RepaintText();

  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  a.SaveToFile(pf, root, QStringLiteral("Layer3"), TPoint{800, 600});
  TTextLayer b;
  b.LoadFromFile(pf, root, QStringLiteral("Layer3"), TPoint{800, 600});

  EXPECT_EQ(b.OriginalText, a.OriginalText);
  EXPECT_EQ(b.Text.FontName(), a.Text.FontName());
  EXPECT_FLOAT_EQ(b.Text.FontHeight(), 60);
  EXPECT_EQ(b.Text.FontStyle(), a.Text.FontStyle());
  EXPECT_EQ(b.Text.CoreHAlign(), tahRight);
  EXPECT_EQ(b.Text.CoreVAlign(), tavBottom);
  EXPECT_TRUE(b.Text.ShadowEnable());
  EXPECT_EQ(b.Text.FillMode(), tfmGradient);
  EXPECT_EQ(b.Text.FillSolid(), TColor32(0xFF112233));
  EXPECT_EQ(b.Text.FillGradient().Color1(), TColor32(0xFFAA0000));
  EXPECT_EQ(b.Text.FillGradient().Color2(), TColor32(0xFF0000AA));
  EXPECT_TRUE(b.Text.ContureEnable());
  EXPECT_FLOAT_EQ(b.Text.ContureLength(), 2.5f);
  EXPECT_EQ(b.Text.ContureColor(), TColor32(0x80FFFF00));
  EXPECT_FLOAT_EQ(b.Text.CoreAngle(), 30);
  EXPECT_EQ(b.Bitmap().MasterAlpha, 180);
  // Same settings, same picture.
  ASSERT_EQ(b.Bitmap().Width(), a.Bitmap().Width());
  ASSERT_EQ(b.Bitmap().Height(), a.Bitmap().Height());
  // Differences are counted rather than checked pixel by pixel, so a mismatch gives one number
  // instead of thousands of failures.
  int differing = 0;
  for (int y = 0; y < a.Bitmap().Height(); ++y)
    for (int x = 0; x < a.Bitmap().Width(); ++x) differing += a.Bitmap().Pixel(x, y) != b.Bitmap().Pixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_NEAR(b.Location().Right, a.Location().Right, 1e-3);
  EXPECT_NEAR(b.Location().Top, a.Location().Top, 1e-3);
}

TEST(TextLayer, TextureTravelsInsideAContainerFile) {
  const QString tex = SavePicture(QStringLiteral("t.png"), 16, 12, kPicture);
  const QString container = testenv::TestDir() + QStringLiteral("/show.vnc");
  {
    // The writing side has a scope of its own: its project is closed and gone before the same file
    // is opened for reading below.
    TTextLayer a;
    a.OriginalText = QStringLiteral("T");
    a.Text.SetFillMode(tfmTexture);
    a.Text.SetFillTextureName(tex);
    TProjectFile pf;
    pf.SetFileName(container);
    ASSERT_TRUE(pf.OpenFile(false));
    TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
    a.SaveToFile(pf, root, QStringLiteral("Layer0"), TPoint{100, 100});
    EXPECT_NE(ChildText(pf.GetElementXML(QStringLiteral("Layer0"), root), "FillTextureName"),
              QStringLiteral("<missing>"));
    // Flushing comes after the last SaveToFile and before CloseFile, so the file holds the
    // finished element tree when it is reopened.
    ASSERT_TRUE(pf.FlushXML());
    pf.CloseFile();
  }
  TProjectFile pf;
  pf.SetFileName(container);
  ASSERT_TRUE(pf.OpenFile(true));
  TTextLayer b;
  // The second project has elements of its own, so the parent comes from GetRoot; the root pointer
  // of the first project went away with it.
  b.LoadFromFile(pf, pf.GetRoot(), QStringLiteral("Layer0"), TPoint{100, 100});
  EXPECT_EQ(b.Text.FillMode(), tfmTexture);
  // The loaded name need not equal the path that was saved. What counts is that it leads to a
  // readable picture with the same size and colour.
  ASSERT_FALSE(b.Text.FillTextureName().isEmpty());
  TBitmap32 again;
  EXPECT_TRUE(LoadPictureToBitmap32(&again, b.Text.FillTextureName()).isEmpty());
  EXPECT_EQ(again.Width(), 16);
  EXPECT_EQ(again.Height(), 12);
  EXPECT_EQ(again.Pixel(3, 3), kPicture);
}

TEST(TextLayer, MissingElementTakesTheDefaults) {
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  // Layer9 does not exist. A reader that fell back to the parent for a missing element would pick
  // up this value and show it as the layer's text.
  pf.WriteString(root, QStringLiteral("Text"), QStringLiteral("not mine"));  // a value of the root
  TTextLayer l;
  l.LoadFromFile(pf, root, QStringLiteral("Layer9"), TPoint{1000, 1000});
  EXPECT_TRUE(l.OriginalText.isEmpty());
  EXPECT_FLOAT_EQ(l.Text.FontHeight(), 5);  // 0.005 x 1000
  EXPECT_FLOAT_EQ(l.Text.ContureLength(), 1);
  EXPECT_EQ(l.Text.ContureColor(), TColor32(0xFF000000));
  EXPECT_EQ(l.Text.FillGradient().Color2(), TColor32(0xFF7F7F7F));
  EXPECT_EQ(l.Bitmap().MasterAlpha, 255);
  // The default right edge is 0.2 and the top 0.1 of the canvas, here 200 and 100. These are also
  // the two edges that a first repaint keeps.
  EXPECT_FLOAT_EQ(l.Location().Right, 200);
  EXPECT_FLOAT_EQ(l.Location().Top, 100);
}

// ---- TImageLayer --------------------------------------------------------------------------

TEST(ImageLayer, CreateSettings) {
  TImageLayer l;
  EXPECT_FALSE(l.IsClipart());
  EXPECT_TRUE(l.AutoCrop());
  EXPECT_TRUE(l.CalcCrop());
  EXPECT_TRUE(l.FileName().isEmpty());
  EXPECT_FALSE(l.MaskEnabled());
  EXPECT_FALSE(l.ShadowEnabled());
  EXPECT_FALSE(l.BorderEnabled());
  EXPECT_FALSE(l.ContureEnabled());
  EXPECT_EQ(l.BorderSize(), 5);
  EXPECT_EQ(l.ContureColor(), TColor32(0xFFFFFFFF));
  EXPECT_EQ(l.ContureSize(), 2);
  EXPECT_EQ(l.Brightness(), 0);
  // A crop is held in fractions of the picture, not in pixels, so (0, 0, 1, 1) is the whole
  // picture at any size.
  EXPECT_EQ(l.CropLocation(), FloatRect(0, 0, 1, 1));
  EXPECT_FALSE(l.ChangeCrop);
  EXPECT_FALSE(l.ChangeFileName);
  EXPECT_EQ(l.Bitmap().DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(l.Bitmap().Resampler, TResamplerType::rtDraft);
  EXPECT_EQ(l.SourceBitmap().Resampler, TResamplerType::rtDraft);
  EXPECT_EQ(l.MaskBitmap.Resampler, TResamplerType::rtDraft);
  EXPECT_TRUE(l.Scaled());
  EXPECT_TRUE(l.Cropped());
  EXPECT_TRUE(l.AlphaHit());
}

TEST(ImageLayer, CropRulesAtTheEdges) {
  TImageLayer l;
  // Out of the picture on every side: pulled in, and that is the whole picture.
  l.SetCropLocation(FloatRect(-0.2f, -0.1f, 1.3f, 1.5f));
  EXPECT_TRUE(l.ChangeCrop);
  // ClampCrop changes the stored crop in place and tells whether there is anything to cut. Here
  // the pulled-in crop covers the whole picture, so the answer is false; a crop from 0.1 to 0.9
  // across gives true below.
  EXPECT_FALSE(l.ClampCrop());
  EXPECT_EQ(l.CropLocation(), FloatRect(0, 0, 1, 1));
  // Over two edges only.
  l.SetCropLocation(FloatRect(0.1f, -0.5f, 0.9f, 2));
  EXPECT_TRUE(l.ClampCrop());
  EXPECT_EQ(l.CropLocation(), FloatRect(0.1f, 0, 0.9f, 1));

  // The same crop again is no change.
  l.ChangeCrop = false;
  l.SetCropLocation(FloatRect(0.1f, 0, 0.9f, 1));
  EXPECT_FALSE(l.ChangeCrop);

  // The largest centred crop with the rectangle's aspect.
  EXPECT_EQ(TImageLayer::CropForAspect(FloatRect(0, 0, 100, 50), 400, 400), FloatRect(0, 0.25f, 1, 0.75f));
  EXPECT_EQ(TImageLayer::CropForAspect(FloatRect(0, 0, 50, 100), 400, 400), FloatRect(0.25f, 0, 0.75f, 1));
  EXPECT_EQ(TImageLayer::CropForAspect(FloatRect(0, 0, 30, 20), 300, 200), FloatRect(0, 0, 1, 1));

  // Automatic crop around a centre near the corner runs over the edge and is pulled back.
  l.OldOriginalW = 100;
  l.OldOriginalH = 100;
  l.SetLocation(FloatRect(0, 0, 200, 100));
  l.SetCropLocation(FloatRect(0.7f, 0.7f, 0.9f, 0.9f));
  l.CalcAutoCrop();
  EXPECT_NEAR(l.CropLocation().Left, 0.3f, 1e-6);
  EXPECT_NEAR(l.CropLocation().Top, 0.55f, 1e-6);
  EXPECT_NEAR(l.CropLocation().Right, 1.3f, 1e-6);
  EXPECT_NEAR(l.CropLocation().Bottom, 1.05f, 1e-6);
  // Pulling back trims the edges that stick out and does not slide the crop: the left edge stays
  // at 0.3 and the width shrinks from 1 to 0.7.
  EXPECT_TRUE(l.ClampCrop());
  EXPECT_NEAR(l.CropLocation().Right, 1, 1e-6);
  EXPECT_NEAR(l.CropLocation().Bottom, 1, 1e-6);
  EXPECT_NEAR(l.CropLocation().Left, 0.3f, 1e-6);

  // A new file name resets the crop and asks for a new one (CalcCrop).
  l.SetFileName(QStringLiteral("x.png"));
  EXPECT_EQ(l.CropLocation(), FloatRect(0, 0, 1, 1));
  EXPECT_TRUE(l.ChangeCrop);
  EXPECT_TRUE(l.ChangeFileName);
  // With CalcCrop off, a new file name no longer raises ChangeFileName. The flag is cleared first
  // because the name set above left it raised.
  l.SetCalcCrop(false);
  l.ChangeFileName = false;
  l.SetFileName(QStringLiteral("y.png"));
  EXPECT_FALSE(l.ChangeFileName);
}

struct CropCase {
  TFloatRect crop;
  int width, height;               // of the cropped source
  std::optional<TColor32> colour;  // every pixel, when one colour
};

// The fixture holds nothing itself; it gives each CropCase a test run of its own through
// GetParam().
class ImageLayerCrop : public testing::TestWithParam<CropCase> {};

// A 200 x 100 picture, red on the left half and blue on the right, cropped in its own aspect
// (no automatic crop): the crop, pulled inside the picture, is cut out and fitted into the
// picture's size.
TEST_P(ImageLayerCrop, CutsTheCropOutOfThePicture) {
  const CropCase& c = GetParam();
  TBitmap32 pic(200, 100);
  // The colours meet at column 100, which is fraction 0.5, so a crop starting or ending there
  // falls on a pixel edge and holds one pure colour.
  FillRect(pic, TRect(0, 0, 100, 100), clRed32);
  FillRect(pic, TRect(100, 0, 200, 100), clBlue32);
  const QString path = testenv::TestDir() + QStringLiteral("/halves.png");
  ASSERT_TRUE(SaveBitmap32ToFile(pic, path));

  TImageLayer l;
  // Both switches go off before the file name is set. With CalcCrop on, a new name resets the crop
  // and asks for a new one, and the repaint could then replace the crop under test with its own.
  l.SetCalcCrop(false);
  l.SetAutoCrop(false);
  l.SetFileName(path);
  l.SetLocation(FloatRect(0, 0, 200, 100));
  // The crop is set after the file name, so a reset caused by the name cannot wipe it out.
  l.SetCropLocation(c.crop);
  l.RepaintBitmap();
  // The repaint uses up the request: once the crop has been applied, the flag is down again.
  EXPECT_FALSE(l.ChangeCrop);
  const TBitmap32& s = l.SourceBitmap();
  ASSERT_EQ(s.Width(), c.width);
  ASSERT_EQ(s.Height(), c.height);
  if (c.colour) {
    int other = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) other += s.Pixel(x, y) != *c.colour;
    EXPECT_EQ(other, 0);
  } else {
    // Sampled ten pixels in from each side, far from the seam, to show that both halves are still
    // there and the picture was not cut.
    EXPECT_EQ(s.Pixel(10, 50), clRed32);
    EXPECT_EQ(s.Pixel(190, 50), clBlue32);
  }
  // The layer keeps its centre and takes the cropped size.
  EXPECT_NEAR(Centre(l.Location()).X, 100, 1e-3);
  EXPECT_NEAR(Centre(l.Location()).Y, 50, 1e-3);
  EXPECT_NEAR(l.Location().Width(), c.width, 1e-3);
}

// Widths are the pulled-in fraction times 200: (0.75, 0, 1, 1) keeps 0.25 * 200 = 50 columns.
INSTANTIATE_TEST_SUITE_P(Edges, ImageLayerCrop,
                         testing::Values(CropCase{FloatRect(0, 0, 1, 1), 200, 100, std::nullopt},
                                         CropCase{FloatRect(0.5f, 0, 1, 1), 100, 100, clBlue32},
                                         CropCase{FloatRect(0, 0, 0.5f, 1), 100, 100, clRed32},
                                         // Over the left edge: pulled in to (0, 0, 0.25, 1), 50 x 100 of red.
                                         CropCase{FloatRect(-0.25f, 0, 0.25f, 1), 50, 100, clRed32},
                                         // Over the right, top and bottom edges: (0.75, 0, 1, 1), blue.
                                         CropCase{FloatRect(0.75f, -1, 1.5f, 2), 50, 100, clBlue32},
                                         // Beyond every edge: the whole picture, uncut.
                                         CropCase{FloatRect(-1, -1, 2, 2), 200, 100, std::nullopt},
                                         // Right of its left edge nothing is left: no cut at all, and no failure.
                                         CropCase{FloatRect(0.8f, 0, 0.2f, 1), 200, 100, std::nullopt}));

TEST(ImageLayer, MissingFileShowsABlackSquareStretchedToItsLocation) {
  TProjectFile pf;
  // The edges 0.1 and 0.2 on a canvas of 1000 give the location (100, 100, 200, 200), and the
  // saved W and H of 0.1 describe the same 100 x 100.
  TElementDocXML* root = LayerElement(pf, QStringLiteral("Layer0"),
                                      {{"Type", "3"},
                                       {"W", "0.1"},
                                       {"H", "0.1"},
                                       {"L", "0.1"},
                                       {"T", "0.1"},
                                       {"R", "0.2"},
                                       {"B", "0.2"},
                                       {"FileName", "/nowhere/missing.jpg"},
                                       {"OldW", "100"},
                                       {"OldH", "100"},
                                       {"OldOriginalW", "100"},
                                       {"OldOriginalH", "100"}});
  TImageLayer l;
  l.LoadFromFile(pf, root, QStringLiteral("Layer0"), TPoint{1000, 1000});
  EXPECT_EQ(l.SourceBitmap().Width(), 5);
  EXPECT_EQ(l.SourceBitmap().Height(), 5);
  EXPECT_EQ(l.SourceBitmap().Pixel(2, 2), clBlack32);
  // The replacement picture stays 5 x 5 in the layer; Paint does the stretching to the location.
  ASSERT_EQ(l.Bitmap().Width(), 5);
  EXPECT_NEAR(l.Location().Left, 100, 1e-3);
  EXPECT_NEAR(l.Location().Top, 100, 1e-3);
  EXPECT_NEAR(l.Location().Right, 200, 1e-3);
  EXPECT_NEAR(l.Location().Bottom, 200, 1e-3);
  TBitmap32 buffer(300, 300);
  buffer.Clear(clWhite32);
  l.Paint(buffer, ViewMapping{});
  EXPECT_EQ(buffer.Pixel(150, 150), clBlack32);
  // Five pixels from a corner of the location: black here shows that the small square fills the
  // whole place and not just its middle.
  EXPECT_EQ(buffer.Pixel(105, 195), clBlack32);
  EXPECT_EQ(buffer.Pixel(50, 50), clWhite32);
  EXPECT_EQ(buffer.Pixel(250, 150), clWhite32);
}

TEST(ImageLayer, NewFileIsCutToTheOldShownAspectAndKeepsTheLocation) {
  const QString wide = SavePicture(QStringLiteral("wide.png"), 200, 100, kPicture);
  const QString square = SavePicture(QStringLiteral("square.png"), 100, 100, clRed32);
  TImageLayer l;
  l.SetFileName(wide);
  l.SetLocation(FloatRect(0, 0, 200, 100));
  l.RepaintBitmap();
  EXPECT_EQ(l.SourceBitmap().Width(), 200);
  EXPECT_EQ(l.SourceBitmap().Height(), 100);
  EXPECT_EQ(l.Location(), FloatRect(0, 0, 200, 100));
  EXPECT_EQ(l.Bitmap().Pixel(100, 50), kPicture);

  // The next repaint has to fit a square picture into a place that showed 2:1. It keeps the full
  // width and the middle half of the height, so 100 x 100 becomes 100 x 50, and the location stays
  // as it was.
  l.SetFileName(square);
  l.RepaintBitmap();
  EXPECT_FALSE(l.ChangeFileName);
  EXPECT_FALSE(l.ChangeCrop);
  EXPECT_EQ(l.CropLocation(), FloatRect(0, 0.25f, 1, 0.75f));
  // The square picture shown 2:1, as the old one was.
  EXPECT_EQ(l.SourceBitmap().Width(), 100);
  EXPECT_EQ(l.SourceBitmap().Height(), 50);
  EXPECT_EQ(l.Bitmap().Pixel(50, 25), clRed32);
  EXPECT_EQ(l.Location(), FloatRect(0, 0, 200, 100));
}

TEST(ImageLayer, TurnOrClipartSwitchesAutoCropOffForGood) {
  const QString pic = SavePicture(QStringLiteral("p.png"), 120, 80, kPicture);
  for (const bool clipart : {false, true}) {
    TImageLayer l;
    l.SetFileName(pic);
    l.SetLocation(FloatRect(0, 0, 120, 80));
    if (clipart)
      l.SetIsClipart(true);
    else
      l.SetAngle(30);
    l.RepaintBitmap();
    EXPECT_FALSE(l.AutoCrop()) << clipart;
    // Both reasons are taken away and a new crop is requested. If AutoCrop were worked out afresh
    // at each repaint, it would come back on here.
    l.SetAngle(0);
    l.SetIsClipart(false);
    l.ChangeCrop = true;
    l.RepaintBitmap();
    EXPECT_FALSE(l.AutoCrop()) << clipart;
  }
  // Without either it stays on.
  TImageLayer plain;
  plain.SetFileName(pic);
  plain.SetLocation(FloatRect(0, 0, 120, 80));
  plain.RepaintBitmap();
  EXPECT_TRUE(plain.AutoCrop());
}

TEST(ImageLayer, TurnedPictureTakesTheTurnedSize) {
  const QString pic = SavePicture(QStringLiteral("p.png"), 200, 100, kPicture);
  TImageLayer l;
  l.SetFileName(pic);
  l.SetLocation(FloatRect(0, 0, 200, 100));
  // The straight picture is built first, so the second repaint has to turn an existing layer. The
  // centre stays at (100, 50) while the sides swap, which puts the location at (50, -50, 150,
  // 150).
  l.RepaintBitmap();
  l.SetAngle(90);
  l.RepaintBitmap();
  EXPECT_EQ(l.Bitmap().Width(), 100);
  EXPECT_EQ(l.Bitmap().Height(), 200);
  EXPECT_NEAR(Centre(l.Location()).X, 100, 1e-3);
  EXPECT_NEAR(Centre(l.Location()).Y, 50, 1e-3);
  EXPECT_NEAR(l.Location().Width(), 100, 1e-3);
  EXPECT_NEAR(l.Location().Height(), 200, 1e-3);
}

TEST(ImageLayer, EffectsOfTheRebuild) {
  const QString pic = SavePicture(QStringLiteral("p.png"), 100, 100, Color32(100, 100, 100));
  TBitmap32 m(100, 100);
  // The left half of the mask is white and the right half black, so one picture shows both
  // outcomes.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) m.SetPixel(x, y, x < 50 ? clWhite32 : clBlack32);
  const QString mask = testenv::TestDir() + QStringLiteral("/mask.png");
  ASSERT_TRUE(SaveBitmap32ToFile(m, mask));

  TImageLayer l;
  l.SetFileName(pic);
  l.SetMaskFileName(mask);
  EXPECT_EQ(l.MaskBitmap.Width(), 100);
  l.SetMaskEnabled(true);
  l.SetContureEnabled(true);
  l.SetContureColor(clRed32);
  // The mean side is (100 + 100) / 2 = 100, so 10 % is a margin of 10 pixels on each side and the
  // bitmap grows to 120 x 120. Picture pixels move by the same 10: bitmap column 30 is picture
  // column 20.
  l.SetContureSize(10);  // 10 % of the mean side
  l.SetLocation(FloatRect(0, 0, 100, 100));
  // This alpha must not be worked into the rebuilt pixels, which are expected opaque below, and it
  // must not be lost either.
  l.Bitmap().MasterAlpha = 77;
  l.RepaintBitmap();
  const TBitmap32& b = l.Bitmap();
  EXPECT_EQ(b.Width(), 120);
  EXPECT_EQ(b.Height(), 120);
  EXPECT_EQ(b.Pixel(5, 60), clRed32);                  // the contour margin
  EXPECT_EQ(b.Pixel(30, 60), Color32(100, 100, 100));  // white mask: kept
  EXPECT_EQ(b.Pixel(90, 60).A(), 0);                   // black mask: transparent
  EXPECT_EQ(b.MasterAlpha, 77);                        // restored after the rebuild

  // Kept between repaints at the same shown size: a moved layer does not reload.
  QFile::remove(pic);
  l.SetLocation(FloatRect(10, 10, 130, 130));
  l.RepaintBitmap();
  EXPECT_EQ(l.SourceBitmap().Width(), 100);
  EXPECT_EQ(l.Bitmap().Pixel(30, 60), Color32(100, 100, 100));
}

TEST(ImageLayer, SaveAndLoadRoundTrip) {
  const QString pic = SavePicture(QStringLiteral("p.png"), 160, 120, kPicture);
  const QString border = SavePicture(QStringLiteral("b.png"), 8, 8, clBlue32);
  TImageLayer a;
  a.SetFileName(pic);
  a.SetBorderFileName(border);
  a.SetBorderEnabled(true);
  a.SetBorderSize(6);
  a.SetShadowEnabled(true);
  a.SetBrightness(10);
  a.SetContrast(-5);
  a.SetSaturation(20);
  a.SetLocation(FloatRect(40, 30, 200, 150));
  a.Bitmap().MasterAlpha = 128;
  // The first repaint settles the crop that the new file asks for. The crop set by hand afterwards
  // is then applied by the second repaint instead of being replaced.
  a.RepaintBitmap();
  a.SetCropLocation(FloatRect(0.1f, 0.1f, 0.9f, 0.9f));
  a.RepaintBitmap();

  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  a.SaveToFile(pf, root, QStringLiteral("Layer1"), TPoint{800, 600});
  const TElementDocXML* e = pf.GetElementXML(QStringLiteral("Layer1"), root);
  ASSERT_NE(e, nullptr);
  // As with text, the full list and its order are checked, so a change to what an image layer
  // saves has to be made here too.
  EXPECT_EQ(ChildNames(e), QStringList({"Type",
                                        "OldCanvasX",
                                        "OldCanvasY",
                                        "W",
                                        "H",
                                        "L",
                                        "T",
                                        "R",
                                        "B",
                                        "FileName",
                                        "MaskFileName",
                                        "BorderFileName",
                                        "MaskEnabled",
                                        "ShadowEnabled",
                                        "BorderEnabled",
                                        "BorderSize",
                                        "ContureEnabled",
                                        "ContureColor",
                                        "ContureSize",
                                        "AutoCrop",
                                        "Angle",
                                        "Sx",
                                        "Sy",
                                        "OldW",
                                        "OldH",
                                        "OldOriginalW",
                                        "OldOriginalH",
                                        "MasterAlpha",
                                        "Brightness",
                                        "Contrast",
                                        "Saturation",
                                        "CropL",
                                        "CropT",
                                        "CropR",
                                        "CropB",
                                        "IsClipart"}));
  EXPECT_EQ(ChildText(e, "Type"), QStringLiteral("3"));
  EXPECT_EQ(ChildText(e, "OldCanvasX"), QStringLiteral("800"));
  // No container file was set for this project, and the picture is stored by its plain path.
  EXPECT_EQ(ChildText(e, "FileName"), pic);
  EXPECT_EQ(ChildText(e, "MasterAlpha"), QStringLiteral("128"));

  TImageLayer b;
  b.LoadFromFile(pf, root, QStringLiteral("Layer1"), TPoint{800, 600});
  EXPECT_EQ(b.FileName(), pic);
  EXPECT_EQ(b.BorderFileName(), border);
  EXPECT_TRUE(b.BorderEnabled());
  EXPECT_EQ(b.BorderSize(), 6);
  EXPECT_TRUE(b.ShadowEnabled());
  EXPECT_EQ(b.Brightness(), 10);
  EXPECT_EQ(b.Contrast(), -5);
  EXPECT_EQ(b.Saturation(), 20);
  EXPECT_EQ(b.AutoCrop(), a.AutoCrop());
  EXPECT_EQ(b.Bitmap().MasterAlpha, 128);
  EXPECT_NEAR(b.CropLocation().Left, a.CropLocation().Left, 1e-6);
  EXPECT_NEAR(b.CropLocation().Bottom, a.CropLocation().Bottom, 1e-6);
  EXPECT_EQ(b.OldOriginalW, a.OldOriginalW);
  EXPECT_EQ(b.OldW, a.OldW);
  EXPECT_NEAR(b.Location().Left, a.Location().Left, 1e-3);
  EXPECT_NEAR(b.Location().Top, a.Location().Top, 1e-3);
  EXPECT_NEAR(b.Location().Right, a.Location().Right, 1e-3);
  EXPECT_NEAR(b.Location().Bottom, a.Location().Bottom, 1e-3);
  ASSERT_EQ(b.Bitmap().Width(), a.Bitmap().Width());
  ASSERT_EQ(b.Bitmap().Height(), a.Bitmap().Height());
  int differing = 0;
  for (int y = 0; y < a.Bitmap().Height(); ++y)
    for (int x = 0; x < a.Bitmap().Width(); ++x) differing += a.Bitmap().Pixel(x, y) != b.Bitmap().Pixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST(ImageLayer, ScaleFollowsTheCanvasWidth) {
  // Saved on a canvas 1000 wide with Sx 0.5; loaded on one 500 wide.
  TProjectFile pf;
  TElementDocXML* root = LayerElement(pf, QStringLiteral("Layer0"),
                                      {{"Type", "3"},
                                       {"OldCanvasX", "1000"},
                                       {"OldCanvasY", "1000"},
                                       {"W", "0"},
                                       {"H", "0"},
                                       {"Sx", "0.5"},
                                       {"Sy", "0.5"},
                                       {"OldW", "0"},
                                       {"OldH", "0"},
                                       {"FileName", "/nowhere.png"}});
  TImageLayer l;
  l.LoadFromFile(pf, root, QStringLiteral("Layer0"), TPoint{500, 1000});
  // The scale follows the canvas: 0.5 * 500 / 1000 = 0.25. The height is 1000 both times, so Sy
  // keeps its 0.5.
  EXPECT_DOUBLE_EQ(l.Sx, 0.25);
  EXPECT_DOUBLE_EQ(l.Sy, 0.5);
}

TEST(OverlayLayers, HostileValuesAreRefusedCleanly) {
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  TElementDocXML* img = pf.AddElementXML(QStringLiteral("Layer0"), root);
  // Each value aims at a different step: 1e9 as a fraction asks for an enormous bitmap, an old
  // canvas width of 0 would be a divisor when Sx is rescaled, 1e300 does not fit a float, and nan
  // would spread through any arithmetic on the location.
  for (const auto& [k, v] : {std::pair{"Type", "3"},
                             {"W", "1e9"},
                             {"H", "1e9"},
                             {"MasterAlpha", "-40"},
                             {"OldCanvasX", "0"},
                             {"Sx", "1e300"},
                             {"L", "nan"},
                             {"R", "1e300"}})
    pf.WriteString(img, QString::fromLatin1(k), QString::fromLatin1(v));
  TElementDocXML* txt = pf.AddElementXML(QStringLiteral("Layer1"), root);
  for (const auto& [k, v] : {std::pair{"Type", "2"},
                             {"Text", "x"},
                             {"FontH", "1e12"},
                             {"Alpha", "-1"},
                             {"CoreAngle", "inf"},
                             {"B", "-1e300"}})
    pf.WriteString(txt, QString::fromLatin1(k), QString::fromLatin1(v));
  TElementDocXML* alpha = pf.AddElementXML(QStringLiteral("Layer2"), root);
  for (const auto& [k, v] : {std::pair{"Type", "3"}, {"MasterAlpha", "99999"}})
    pf.WriteString(alpha, QString::fromLatin1(k), QString::fromLatin1(v));

  TImageLayer i;
  i.LoadFromFile(pf, root, QStringLiteral("Layer0"), TPoint{1000, 1000});
  EXPECT_TRUE(i.Bitmap().Empty());  // the size cap: an empty layer
  // Alpha is limited to a byte's range: -40 becomes 0 here, and 99999 becomes 255 in the last
  // layer.
  EXPECT_EQ(i.Bitmap().MasterAlpha, 0);
  EXPECT_TRUE(std::isfinite(i.Sx));
  EXPECT_TRUE(std::isfinite(i.Location().Left));
  EXPECT_TRUE(std::isfinite(i.Location().Right));
  TBitmap32 buffer(50, 50);
  i.Paint(buffer, ViewMapping{});  // paints nothing, without trouble

  TTextLayer t;
  t.LoadFromFile(pf, root, QStringLiteral("Layer1"), TPoint{1000, 1000});
  // 1e12 times the canvas height is cut to the largest font height, 2999.
  EXPECT_FLOAT_EQ(t.Text.FontHeight(), 2999);
  EXPECT_EQ(t.Bitmap().MasterAlpha, 0);
  // An infinite angle cannot be limited to a sensible one, so it falls back to 0.
  EXPECT_FLOAT_EQ(t.Text.CoreAngle(), 0);
  EXPECT_TRUE(std::isfinite(t.Location().Bottom));

  TImageLayer a;
  a.LoadFromFile(pf, root, QStringLiteral("Layer2"), TPoint{1000, 1000});
  EXPECT_EQ(a.Bitmap().MasterAlpha, 255);

  // An overlay set claiming two billion layers reads the few that are there.
  TElementDocXML* count = pf.AddElementXML(QStringLiteral("Count"), root);
  count->SetText(QStringLiteral("2000000000"));
  TVideoWaterMarksAndTexts set;
  set.XMLData = pf.SimploXML().AsString();
  TLayerImage32 view;
  view.Bitmap().SetSize(100, 100);
  set.PasteLayersTo(view);
  // All three layers count, including the first, which was refused its pixels. The reading must
  // end without trying two billion names.
  EXPECT_EQ(view.Layers().Count(), 3);

  // Not XML at all: nothing.
  set.XMLData = QStringLiteral("<<garbage");
  // A new view, so the count of 0 belongs to this paste and not to the one before.
  TLayerImage32 none;
  set.PasteLayersTo(none);
  EXPECT_EQ(none.Layers().Count(), 0);
}

// ---- The overlay set of the photo effects -------------------------------------------------

TEST(OverlayLayers, CopyAndPasteKeepOrderAndSkipOtherLayers) {
  const QString pic = SavePicture(QStringLiteral("p.png"), 40, 40, kPicture);
  TLayerImage32 view;
  view.Bitmap().SetSize(400, 300);
  auto* text = view.Layers().Add<TTextLayer>();
  text->OriginalText = QStringLiteral("Overlay");
  text->SetLocation(FloatRect(50, 20, 300, 60));
  text->RepaintText();
  // Placed between the two overlays on purpose: numbering must run on without a gap, giving Layer0
  // and Layer1 and not Layer0 and Layer2.
  view.Layers().Add<TBitmapLayer>();  // not an overlay layer: skipped
  auto* image = view.Layers().Add<TImageLayer>();
  image->SetFileName(pic);
  image->SetLocation(FloatRect(200, 150, 280, 230));
  image->RepaintBitmap();

  TVideoWaterMarksAndTexts set;
  EXPECT_FALSE(set.IsActive());
  set.CopyLayersFrom(view);
  ASSERT_TRUE(set.IsActive());
  TSimploXML doc;
  ASSERT_TRUE(doc.LoadFromString(set.XMLData));
  ASSERT_NE(doc.Root(), nullptr);
  EXPECT_EQ(doc.Root()->Name(), QStringLiteral("Layers"));
  EXPECT_EQ(ChildNames(doc.Root()), QStringList({"Layer0", "Layer1", "Count"}));
  EXPECT_EQ(ChildText(doc.Root(), "Count"), QStringLiteral("2"));

  TLayerImage32 target;
  target.Bitmap().SetSize(400, 300);
  set.PasteLayersTo(target);
  ASSERT_EQ(target.Layers().Count(), 2);
  // A layer of the wrong kind gives a null pointer, and the ASSERT below stops the test before it
  // is used. The order must match the view: text first, picture second.
  auto* t2 = dynamic_cast<TTextLayer*>(target.Layers().Items(0));
  auto* i2 = dynamic_cast<TImageLayer*>(target.Layers().Items(1));
  ASSERT_TRUE(t2 && i2);
  EXPECT_EQ(t2->OriginalText, QStringLiteral("Overlay"));
  EXPECT_EQ(i2->FileName(), pic);
  EXPECT_NEAR(i2->Location().Left, image->Location().Left, 1e-3);
  EXPECT_NEAR(i2->Location().Bottom, image->Location().Bottom, 1e-3);
  // For text the right edge is compared, since that is the side the repaint during loading holds
  // in place.
  EXPECT_NEAR(t2->Location().Right, text->Location().Right, 1e-3);

  // Nothing to save: XMLData stays empty.
  TLayerImage32 empty;
  // The set still holds the text of the earlier copy, so copying from a view without overlays has
  // to clear it and not just add nothing.
  set.CopyLayersFrom(empty);
  EXPECT_TRUE(set.XMLData.isEmpty());
}

TEST(OverlayLayers, EffectsStringCarryingOverlaysRoundTripsAndDraws) {
  const QString pic = SavePicture(QStringLiteral("p.png"), 40, 40, kPicture);
  TLayerImage32 view;
  view.Bitmap().SetSize(400, 300);
  auto* image = view.Layers().Add<TImageLayer>();
  image->SetFileName(pic);
  image->SetLocation(FloatRect(200, 150, 280, 230));
  image->RepaintBitmap();
  auto* text = view.Layers().Add<TTextLayer>();
  text->OriginalText = QStringLiteral("IIII");
  text->Text.SetFontHeight(60);
  text->SetLocation(FloatRect(20, 20, 300, 80));
  text->RepaintText();

  TEffectsManager m;
  m.FindEffectByName(QStringLiteral("TGrayScaleEffect"))->Enabled = true;
  m.Layers().CopyLayersFrom(view);
  const QString saved = m.SaveToString();
  // The overlays are XML inside a larger string, so they have to be encoded; a bare angle bracket
  // would mean they were pasted in as they are.
  EXPECT_FALSE(saved.contains(u'<'));

  TEffectsManager back;
  back.LoadFromString(saved);
  EXPECT_TRUE(back.IsActive().Contains(aeLayers));
  EXPECT_EQ(back.Layers().XMLData, m.Layers().XMLData);

  // Built into a view of its own and drawn: the picture lands on its location.
  back.Layers().CreateLayers(TPoint{400, 300}, TPoint{10, 5});
  ASSERT_NE(back.Layers().Layers(), nullptr);
  EXPECT_EQ(back.Layers().Layers()->Layers().Count(), 2);
  TBitmap32 out(400, 300);
  out.Clear(clWhite32);
  back.Layers().DrawLayersTo(out);
  EXPECT_EQ(out.Pixel(250, 195), kPicture);  // moved by (10, 5)
  // Inside the old place of the picture but outside the moved one, so white here shows that the
  // offset was applied.
  EXPECT_EQ(out.Pixel(205, 190), clWhite32);
  EXPECT_EQ(out.Pixel(395, 295), clWhite32);
  // White letters somewhere in the text's place.
  const TFloatRect tl = back.Layers().Layers()->Layers().Items(1)
                            ? dynamic_cast<TPositionedLayer*>(back.Layers().Layers()->Layers().Items(1))->Location()
                            : TFloatRect{};
  EXPECT_NEAR(tl.Right, text->Location().Right + 10, 1e-3);

  // Painting for output draws the overlay after the effects.
  TBitmap32 photo(400, 300);
  photo.Clear(Color32(0, 0, 200));
  EXPECT_TRUE(back.OnPaint(photo, TEffectStates{}, true));
  // The grey effect is on and this colour is not grey, so finding it unchanged means the overlay
  // was drawn after the effects.
  EXPECT_EQ(photo.Pixel(250, 195), kPicture);
  // Far from both overlays, so it shows the blue photo itself after it was turned grey.
  const TColor32 grey = photo.Pixel(5, 295);
  EXPECT_EQ(grey.R(), grey.G());
  EXPECT_EQ(grey.G(), grey.B());
}

namespace {

// A layers text of Count generated layers, each made of the same values.
QString GeneratedLayers(int count, std::initializer_list<std::pair<const char*, const char*>> values) {
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  // Names run from Layer0 to one below count, with Count written last, the same layout that
  // CopyLayersFrom produces.
  for (int i = 0; i < count; ++i) {
    TElementDocXML* e = pf.AddElementXML(QStringLiteral("Layer") + QString::number(i), root);
    for (const auto& [k, v] : values) pf.WriteString(e, QString::fromLatin1(k), QString::fromLatin1(v));
  }
  pf.WriteInteger(root, QStringLiteral("Count"), count);
  return pf.SimploXML().AsString();
}

// Adds up the pixels that text and image layers report as held; other kinds add nothing. The sum
// is 64 bits wide because forty layers of 60 megapixels come to 2.4 billion, more than an int
// holds.
int64_t HeldPixels(const TLayerCollection& layers) {
  int64_t sum = 0;
  for (int i = 0; i < layers.Count(); ++i) {
    if (const auto* t = dynamic_cast<const TTextLayer*>(layers.Items(i))) sum += t->HeldPixels();
    if (const auto* m = dynamic_cast<const TImageLayer*>(layers.Items(i))) sum += m->HeldPixels();
  }
  return sum;
}

}  // namespace

TEST(OverlayLayers, TheBudgetHoldsSixteenCanvasesOfAtLeastFourMegapixels) {
  // 1920 x 1080 is about 2.07 million pixels, below the floor of 4 million, so the floor is
  // multiplied by 16. 3840 x 2160 is about 8.3 million and counts as it is. The floor also gives
  // an empty canvas a usable budget.
  EXPECT_EQ(overlay::LayerPixelBudget(TPoint{1920, 1080}), 16 * 4'000'000);
  EXPECT_EQ(overlay::LayerPixelBudget(TPoint{3840, 2160}), 16 * 3840 * 2160);
  EXPECT_EQ(overlay::LayerPixelBudget(TPoint{0, 0}), 16 * 4'000'000);
}

TEST(OverlayLayers, ASetOfLayersStopsAtItsPixelBudget) {
  // A few hundred bytes asking for text layers the size of the font cap, each tens of
  // megapixels: the first fit, the rest are refused before they are drawn.
  TVideoWaterMarksAndTexts set;
  // The font height is 30 times the canvas height of 100, so 3000, which reaches the cap of 2999.
  set.XMLData = GeneratedLayers(40, {{"Type", "2"}, {"Text", "MMM"}, {"FontH", "30"}});
  TLayerImage32 view;
  view.Bitmap().SetSize(100, 100);
  EXPECT_FALSE(set.PasteLayersTo(view));
  // A 100 x 100 canvas is far below the floor, so the budget is 64 million pixels.
  const int64_t budget = overlay::LayerPixelBudget(TPoint{100, 100});
  const int kept = view.Layers().Count();
  EXPECT_GE(kept, 1);
  EXPECT_LT(kept, 40);
  EXPECT_LE(HeldPixels(view.Layers()), budget);
  // What was kept is whole: each layer drawn, each one a big bitmap.
  for (int i = 0; i < kept; ++i) {
    const auto* t = dynamic_cast<const TTextLayer*>(view.Layers().Items(i));
    ASSERT_NE(t, nullptr);
    // A sixteenth of the budget is 4 million pixels. Small or empty bitmaps would otherwise let
    // the set stay within its budget without any large layer being drawn.
    EXPECT_GT(overlay::Pixels(t->Bitmap()), budget / 16);
  }

  // Image layers whose stored size alone is over the budget are refused before any pixel is
  // allocated; the set loaded through an effects string's overlay stops the same way.
  set.XMLData = GeneratedLayers(3, {{"Type", "3"}, {"W", "100"}, {"H", "90"}});
  TLayerImage32 images;
  images.Bitmap().SetSize(100, 100);
  EXPECT_FALSE(set.PasteLayersTo(images));
  EXPECT_EQ(images.Layers().Count(), 0);
  EXPECT_FALSE(set.CreateLayers(TPoint{100, 100}, TPoint{0, 0}));
  // A refusal still leaves a view behind, just one without layers, so callers can look at Layers()
  // after a false result.
  ASSERT_NE(set.Layers(), nullptr);
  EXPECT_EQ(set.Layers()->Layers().Count(), 0);

  // A real set stays whole: ten layers of a tenth of the canvas each.
  set.XMLData = GeneratedLayers(10, {{"Type", "3"}, {"W", "0.1"}, {"H", "0.1"}});
  TLayerImage32 small;
  small.Bitmap().SetSize(1920, 1080);
  EXPECT_TRUE(set.PasteLayersTo(small));
  EXPECT_EQ(small.Layers().Count(), 10);
}

TEST(OverlayLayers, ASetNamingMoreThanAThousandLayersIsRefusedWhole) {
  // Each layer is found by name: forty thousand of them in a 1.5 MB text took seconds. A set
  // of at most a thousand layers still reads; one more and nothing is read.
  TVideoWaterMarksAndTexts set;
  // Type 9 is neither text (2) nor picture (3), so a set at the limit reads successfully without
  // building a layer. That keeps the view empty for the count at the end.
  set.XMLData = GeneratedLayers(int(overlay::kMaxSetLayers), {{"Type", "9"}});
  TLayerImage32 view;
  view.Bitmap().SetSize(100, 100);
  EXPECT_TRUE(set.PasteLayersTo(view));
  set.XMLData = GeneratedLayers(40'000, {{"Type", "9"}});
  EXPECT_FALSE(set.PasteLayersTo(view));
  // One over the limit, this time with pictures that could be loaded. If the set were read up to
  // the limit before being refused, the view would no longer be empty.
  set.XMLData = GeneratedLayers(int(overlay::kMaxSetLayers) + 1, {{"Type", "3"}, {"W", "0.1"}, {"H", "0.1"}});
  EXPECT_FALSE(set.PasteLayersTo(view));
  EXPECT_EQ(view.Layers().Count(), 0);
}

TEST(OverlayLayers, RunningOutOfMemoryInALoadRefusesTheLayer) {
  int cleared = 0;
  // The exception must not get out: it becomes a false result, and the cleanup callback runs
  // exactly once.
  EXPECT_FALSE(overlay::LoadOrRefuse([]() -> bool { throw std::bad_alloc(); }, [&] { ++cleared; }));
  EXPECT_EQ(cleared, 1);
  // A vector asked for more than its maximum size throws length_error. That type is not derived
  // from bad_alloc, so it has to be handled as well.
  EXPECT_FALSE(overlay::LoadOrRefuse([]() -> bool { throw std::length_error("vector"); }, [&] { ++cleared; }));
  EXPECT_EQ(cleared, 2);
  // A load that simply reports failure is cleaned up like one that throws, while the success below
  // must leave the counter at 3.
  EXPECT_FALSE(overlay::LoadOrRefuse([] { return false; }, [&] { ++cleared; }));
  EXPECT_EQ(cleared, 3);
  EXPECT_TRUE(overlay::LoadOrRefuse([] { return true; }, [&] { ++cleared; }));
  EXPECT_EQ(cleared, 3);

  // Taking from a budget: all or nothing.
  int64_t budget = 10;
  EXPECT_TRUE(overlay::Take(&budget, 4));
  // Only 6 are left after the first take, so 7 is refused and nothing is subtracted: the budget
  // does not go below zero, and a smaller request could still be met.
  EXPECT_FALSE(overlay::Take(&budget, 7));
  EXPECT_EQ(budget, 6);
  EXPECT_TRUE(overlay::Take(nullptr, int64_t(1) << 40));  // no budget: no bound
}
