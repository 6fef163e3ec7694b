// Paint resources: pictures loaded only inside cache brackets, textures and pictures laid out,
// the 23-style gradient from its colour table, fills rendered once per bracket, grown bands
// and dashed strokes; persistence and the journal around presets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/gfx/GradientPattern.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexFill.h"
#include "vexengine/VexGradient.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexImage.h"
#include "vexengine/VexManagerFolder.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexStroke.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// A w x h picture: left half red, right half blue, written as PNG or JPEG.
QString WritePicture(const QTemporaryDir& dir, const QString& name, int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  // The split is w / 2 in whole numbers, so with an odd width the blue half gets the extra column.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu);
  const QString path = dir.filePath(name);
  // QImage picks the format from the name's extension and does not create folders, so the folder
  // in `name` has to exist already.
  EXPECT_TRUE(img.save(path));
  return path;
}

// Starts the engine for each test and shuts it down afterwards. The temporary folder is a member,
// so it outlives the shutdown and is removed together with the fixture.
class VexPaintTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    vex::engineStartup();
    // Without the folder every later path would be meaningless, so the test stops here.
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override { vex::engineShutdown(); }
  QTemporaryDir dir;
};

// ---- images

TEST_F(VexPaintTest, PixelsExistOnlyInsideTheOutermostBracketCroppedAtThePaintedSize) {
  const QString path = WritePicture(dir, "p.png", 40, 20);
  TVexImage* image = vexCreate<TVexImage>(nullptr);
  image->SetFileName(path);
  // The crop is given in fractions of the picture: this keeps the middle half of the width and the
  // full height.
  image->SetCrop(FloatRect(0.25f, 0, 0.75f, 1));
  TBitmap32 surface(20, 10);
  EXPECT_TRUE(image->Bitmap().Empty());
  // Opening the outermost bracket is what loads the pixels; before it the bitmap is empty although
  // the file name is set.
  image->BeginCache(&surface, surface.BoundsRect());
  // The wanted 20 x 10 grows by 2 - 0.5 in width: a PNG decodes at its own 40 x 20, whose
  // middle half is kept.
  EXPECT_EQ(image->Bitmap().Width(), 20);
  EXPECT_EQ(image->Bitmap().Height(), 20);
  // Columns 10 to 29 of the 40 are kept. Red ends at column 19, so the first kept column is red
  // and the last one blue.
  EXPECT_EQ(image->Bitmap().Pixel(0, 0).argb, 0xFFFF0000u);
  EXPECT_EQ(image->Bitmap().Pixel(19, 0).argb, 0xFF0000FFu);
  // Brackets nest: the inner pair neither loads again nor releases, and only the last EndCache
  // empties the bitmap.
  image->BeginCache(&surface, surface.BoundsRect());
  image->EndCache();
  EXPECT_FALSE(image->Bitmap().Empty());
  image->EndCache();
  EXPECT_TRUE(image->Bitmap().Empty());
  EXPECT_EQ(image->FileName(), path);
  vexFree(image);
}

TEST_F(VexPaintTest, AFailedLoadAnswersFalseAndEntersTheFailedListOnce) {
  TVexImage* image = vexCreate<TVexImage>(nullptr);
  const QString missing = dir.filePath("none.png");
  EXPECT_FALSE(image->LoadImageEn(missing, false));
  // The second try fails as well but must not add a second entry for the same path.
  EXPECT_FALSE(image->LoadImageEn(missing, false));
  EXPECT_EQ(vexGlobals().FailedPictures->count(missing), 1);
  // A failed load does not take over the name, so the reload below has nothing to load and answers
  // false too.
  EXPECT_TRUE(image->FileName().isEmpty());
  EXPECT_FALSE(image->ReloadImageEn(false));
  EXPECT_EQ(TVexImage::LoadImageEnSize(missing), TPoint());
  vexFree(image);
}

TEST_F(VexPaintTest, CropClampsAndJournalsOnlyRealChanges) {
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexImage* image = vexCreate<TVexImage>(doc);
  // Counted after the creation, so only the steps made by SetCrop are compared.
  const int before = history.Count();
  // Clamped to 0..1 this is the full picture, which is the crop it already has, so nothing may
  // enter the journal.
  image->SetCrop(FloatRect(-0.5f, 0, 2, 1));
  EXPECT_EQ(image->Crop(), FloatRect(0, 0, 1, 1));
  EXPECT_EQ(history.Count(), before);
  image->SetCrop(FloatRect(0.1f, 0.2f, 0.9f, 0.8f));
  EXPECT_EQ(history.Count(), before + 1);
  history.Undo();
  EXPECT_EQ(image->Crop(), FloatRect(0, 0, 1, 1));
  // The items go while the document and its journal still exist.
  doc->Clear(true);
  vexFree(doc);
}

TEST_F(VexPaintTest, ApplyToCropsOrResizesTheGraphic) {
  const QString path = WritePicture(dir, "wide.png", 1000, 500);
  TVexGraphic1* g = vexCreate<TVexGraphic1>(nullptr);
  g->SetLocation(FloatRect(0, 0, 100, 100));
  TVexImage* image = vexCreate<TVexImage>(nullptr);
  image->SetFileName(path);
  // With auto crop the graphic keeps its place and the picture is cut to its shape; without it the
  // picture stays whole and the graphic changes.
  image->SetAutoCrop(true);
  image->ApplyTo(g);
  EXPECT_EQ(image->ImageSize(), (TPoint{1000, 500}));
  // The graphic is square, so of 1000 x 500 the middle 500 columns stay: 250 to 750, or 0.25 to
  // 0.75.
  EXPECT_EQ(image->Crop(), FloatRect(0.25f, 0, 0.75f, 1));
  EXPECT_EQ(g->Location(), FloatRect(0, 0, 100, 100));
  image->SetAutoCrop(false);
  image->ApplyTo(g);
  // The whole picture is twice as wide as high: the width of 100 stays, the height becomes 50 and
  // is centred, from 25 to 75.
  EXPECT_EQ(g->Location(), FloatRect(0, 25, 100, 75));
  // An unreadable file changes nothing.
  image->SetFileName(dir.filePath("gone.png"));
  EXPECT_EQ(image->ImageSize(), TPoint());
  g->SetLocation(FloatRect(0, 0, 100, 100));
  image->ApplyTo(g);
  EXPECT_EQ(g->Location(), FloatRect(0, 0, 100, 100));
  vexFree(image);
  vexFree(g);
}

TEST_F(VexPaintTest, TileAndTargetGeometry) {
  // The scale is relative to the size at which the picture would cover the buffer. 100 x 50 covers
  // 100 x 100 at 200 x 100, and a scale of 0.1 gives a tile of 20 x 10. A picture without an area
  // gives no tile at all.
  struct TileCase {
    TPoint picture, buffer;
    float scale;
    TPoint tile;
  };
  for (const TileCase& c :
       {TileCase{{100, 100}, {200, 100}, 0.5f, {100, 100}}, TileCase{{100, 50}, {100, 100}, 0.1f, {20, 10}},
        TileCase{{10, 10}, {10, 10}, 0.001f, {1, 1}},  // never below one pixel
        TileCase{{0, 10}, {10, 10}, 0.5f, {0, 0}}})
    EXPECT_EQ(TVexTexture::TileSize(c.picture, c.buffer, c.scale), c.tile);
  struct FitCase {
    TVexPictureMode mode;
    TPoint picture, buffer;
    TRect rect;
  };
  // pm_Stretch ignores the proportions. pm_Center shows the whole picture: 100 x 50 sits at 25 to
  // 75. pm_Fit fills the buffer and lets the rest hang over: 200 x 100, from -50 to 150.
  for (const FitCase& c : {FitCase{pm_Stretch, {100, 50}, {100, 100}, TRect(0, 0, 100, 100)},
                           FitCase{pm_Center, {100, 50}, {100, 100}, TRect(0, 25, 100, 75)},
                           FitCase{pm_Fit, {100, 50}, {100, 100}, TRect(-50, 0, 150, 100)}})
    EXPECT_EQ(TVexPicture::TargetRect(c.mode, c.picture, c.buffer), c.rect);
}

TEST_F(VexPaintTest, TextureTilesFromTheTopLeftCorner) {
  const QString path = WritePicture(dir, "t.png", 10, 10);
  TVexTexture* texture = vexCreate<TVexTexture>(nullptr);
  texture->SetFileName(path);
  texture->SetScale(0.5f);
  TBitmap32 buffer(40, 20);
  texture->Draw(buffer);
  // Cover 40 x 40, tiles 20 x 20: red then blue halves of 10 pixels, repeated.
  EXPECT_EQ(buffer.Pixel(2, 5).argb, 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(15, 5).argb, 0xFF0000FFu);
  EXPECT_EQ(buffer.Pixel(22, 5).argb, 0xFFFF0000u);
  EXPECT_EQ(buffer.Pixel(35, 15).argb, 0xFF0000FFu);
  // Draw opens and closes its own bracket, so no pixels stay loaded when the caller has none open.
  EXPECT_TRUE(texture->Bitmap().Empty());
  vexFree(texture);
}

TEST_F(VexPaintTest, AStoredScaleThatSizesNoTileReadsAsTheDefault) {
  // None of these values gives a tile with a usable size. The element still loads; only the scale
  // falls back to 0.1.
  for (const char* text : {"0", "-2", "nan", "inf"}) {
    TVexXmlNote note("TVexTexture");
    note.SetAttribute("Scale", text);
    TVexTexture* t = vexCreate<TVexTexture>(nullptr);
    EXPECT_TRUE(t->LoadNote(&note, nullptr)) << text;
    EXPECT_FLOAT_EQ(t->Scale(), 0.1f) << text;
    vexFree(t);
  }
}

TEST_F(VexPaintTest, SavingChecksTheBitmapBeforeWritingAnything) {
  TVexImage* image = vexCreate<TVexImage>(nullptr);
  const QString target = dir.filePath("sub/out.png");
  // Nothing has been loaded yet, so there is no bitmap to save and the answer is false before the
  // target is touched.
  EXPECT_FALSE(image->SaveImageEn(target, nullptr));
  EXPECT_FALSE(QFile::exists(target));
  // A direct load keeps its pixels without any bracket.
  ASSERT_TRUE(image->LoadImageEn(WritePicture(dir, "src.png", 40, 20), false));
  TVexImageParam* prop = vexCreate<TVexImageParam>(nullptr);
  // The 10 is the wanted width; the height follows the proportions, so 40 x 20 is written as 10 x
  // 5. The folder "sub" is created on the way.
  EXPECT_TRUE(image->SaveImageEn(target, 10, prop));
  EXPECT_EQ(TVexImage::LoadImageEnSize(target), (TPoint{10, 5}));
  EXPECT_EQ(image->Bitmap().Width(), 40);  // put back after the scaled save
  vexFree(prop);
  vexFree(image);
}

TEST_F(VexPaintTest, FileNamesAreStoredRelativeOrPackedOncePerFile) {
  TVexManagerFolder* folders = vexGlobals().ManagerFolder.get();
  ASSERT_TRUE(folders);
  folders->FolderBase() = QStringList{dir.filePath("base") + "/"};
  // The picture is written with QImage, which needs the folder to be there.
  QDir().mkpath(dir.filePath("base/pics"));
  const QString inside = WritePicture(dir, "base/pics/a.png", 4, 4);
  const QString outside = WritePicture(dir, "b.png", 4, 4);
  TVexImage* image = vexCreate<TVexImage>(nullptr);
  image->SetFileName(inside);
  TVexXmlNote note;
  ASSERT_TRUE(image->SaveNote(&note, nullptr));
  // Below a base folder only the rest of the path is stored, so the document does not depend on
  // where the base lies.
  EXPECT_EQ(*note.Attribute("FileName"), "pics/a.png");
  TVexImage* back = vexCreate<TVexImage>(nullptr);
  ASSERT_TRUE(back->LoadNote(&note, nullptr));
  // Loading puts the base folder back in front and gives the full path again.
  EXPECT_EQ(back->FileName(), inside);

  TVexPacked* pack = vexCreate<TVexPacked>(nullptr);
  image->SetFileName(outside);
  TVexXmlNote packed;
  // With a pack at hand the file goes into the pack, and the note keeps the stored name instead of
  // a path.
  ASSERT_TRUE(image->SaveNote(&packed, pack));
  const QString stored = *packed.Attribute("FileName");
  // The stored name is eight upper-case hex digits plus the extension of the source.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}\\.png$").match(stored).hasMatch()) << stored.toStdString();
  TVexXmlNote again;
  image->SaveNote(&again, pack);
  // Saving the same file a second time finds the existing block, so each source is packed once.
  EXPECT_EQ(pack->Count(), 1);
  EXPECT_TRUE(pack->FindBlockFile(outside, stored));
  vexFree(pack);
  vexFree(back);
  vexFree(image);
}

// ---- gradients

TEST_F(VexPaintTest, ColourTableSpreadsEvenStops) {
  const TArrayOfColor32 bw{TColor32(0xFF000000), TColor32(0xFFFFFFFF)};
  // Each entry lies i / 256 of the way between the stops, rounded down: 128 gives 127, and 255
  // gives 254. The last entry therefore stops just short of the last colour.
  const TGradientTable t = TVexGradientData::ColorTable(bw, 1);
  EXPECT_EQ(t[0].argb, 0xFF000000u);
  EXPECT_EQ(t[128].argb, 0xFF7F7F7Fu);
  EXPECT_EQ(t[255].argb, 0xFFFEFEFEu);
  // The second argument multiplies the position. With 2 the ramp runs twice as fast: entry 127 is
  // at 254 / 256, so 253, and from 128 on the last colour is held.
  const TGradientTable shifted = TVexGradientData::ColorTable(bw, 2);
  EXPECT_EQ(shifted[127].argb, 0xFFFDFDFDu);
  for (int i = 128; i < 256; ++i) EXPECT_EQ(shifted[size_t(i)].argb, 0xFFFFFFFFu);
  const TGradientTable none = TVexGradientData::ColorTable(bw, 0);
  // With 0 no entry ever leaves the first colour.
  EXPECT_EQ(none[255].argb, 0xFF000000u);
}

TEST_F(VexPaintTest, PatternSizesAndIndicesOfTheStylesInBothRoundings) {
  TGradientTable t;
  // Every table colour carries its own index in the blue byte, so a pixel tells directly which
  // entry the pattern chose.
  for (uint32_t i = 0; i < 256; ++i) t[i] = TColor32(0xFF000000u | i);
  // One pixel of each listed style with the pattern's size. The index can be worked out by hand:
  // style 12 at x = 300 is past the middle of its 512 columns and gives 300 - 256 = 44; style 11
  // at y = 10 runs backwards and gives 255 - 10 = 245.
  struct Case {
    int style;
    int w, h;
    int x, y;
    uint32_t roundIndex, truncIndex;
  };
  // Radial (1, 1) from the centre pair: sqrt(8) = 2.83 rounds to 3, truncates to 2.
  const Case cases[] = {
      {0, 362, 362, 182, 182, 1, 1},      {0, 362, 362, 183, 183, 3, 2},      {0, 362, 362, 0, 0, 255, 254},
      {1, 362, 181, 181, 0, 0, 0},        {5, 181, 181, 2, 2, 3, 2},          {8, 181, 181, 180, 180, 0, 0},
      {9, 256, 1, 77, 0, 77, 77},         {10, 1, 256, 0, 200, 200, 200},     {11, 1, 512, 0, 10, 245, 245},
      {12, 512, 1, 300, 0, 44, 44},       {13, 128, 129, 127, 128, 255, 255}, {14, 128, 129, 0, 0, 127, 127},
      {15, 256, 256, 0, 0, 255, 255},     {16, 256, 256, 10, 3, 7, 7},        {17, 129, 256, 0, 0, 255, 255},
      {18, 129, 256, 128, 255, 255, 255}, {19, 256, 129, 200, 100, 100, 100}, {20, 256, 129, 0, 0, 127, 127},
      {21, 256, 256, 255, 255, 255, 255}, {22, 256, 256, 0, 0, 128, 128},
  };
  for (const Case& c : cases) {
    TBitmap32 r, k;
    gfx::gradientPattern(c.style, t, r, gfx::TRadialRounding::rrRound);
    gfx::gradientPattern(c.style, t, k, gfx::TRadialRounding::rrTrunc);
    // The sizes are asserted first, because the pixel read below would otherwise miss the pattern.
    ASSERT_EQ(r.Width(), c.w) << c.style;
    ASSERT_EQ(r.Height(), c.h) << c.style;
    EXPECT_EQ(r.Pixel(c.x, c.y).argb & 0xFF, c.roundIndex) << c.style;
    EXPECT_EQ(k.Pixel(c.x, c.y).argb & 0xFF, c.truncIndex) << c.style;
  }
  // Starts with a size so that the check can tell "emptied" from "never touched": a style number
  // past the last one clears the target.
  TBitmap32 none(3, 3);
  gfx::gradientPattern(23, t, none, gfx::TRadialRounding::rrTrunc);
  EXPECT_TRUE(none.Empty());
}

TEST_F(VexPaintTest, GradientDrawsOnlyWithTwoStopsAndHonoursReverse) {
  TVexGradientData* g = vexCreate<TVexGradientData>(nullptr);
  TBitmap32 buffer(256, 4);
  // A filler colour that neither stop can produce, so an untouched buffer can be recognised.
  buffer.Clear(TColor32(0x12345678));
  g->AddColor(255, 0, 0);
  g->Draw(buffer);
  // A single stop gives no ramp, and the buffer is left exactly as it was.
  EXPECT_EQ(buffer.Pixel(0, 0).argb, 0x12345678u);
  g->AddColor(0, 0, 255);
  g->Draw(buffer);
  EXPECT_EQ(buffer.Pixel(0, 0).argb, 0xFFFF0000u);
  // 254 and not 255, as the colour table ends one step before the last stop.
  EXPECT_EQ(buffer.Pixel(255, 3).B(), 254);
  g->SetReverse(true);
  g->Draw(buffer);
  // Full blue, not 254: the stops change places before the table is built, rather than the
  // finished ramp being read backwards.
  EXPECT_EQ(buffer.Pixel(0, 0).argb, 0xFF0000FFu);
  // Turned by 90 degrees, the horizontal ramp runs vertically.
  g->SetReverse(false);
  g->SetAngle(90);
  TBitmap32 square(64, 64);
  g->Draw(square);
  // Two columns of one row now match, while the top and bottom rows differ.
  EXPECT_EQ(square.Pixel(32, 0).argb, square.Pixel(40, 0).argb);
  EXPECT_NE(square.Pixel(32, 2).argb, square.Pixel(32, 61).argb);
  vexFree(g);
}

TEST_F(VexPaintTest, AddAndRemoveColoursDirectly) {
  TVexGradientData* g = vexCreate<TVexGradientData>(nullptr);
  // AddColor returns the index of the new stop. Without arguments it adds the colour 0, which is
  // fully transparent; with three it adds an opaque one.
  EXPECT_EQ(g->AddColor(), 0);
  EXPECT_EQ(g->AddColor(1, 2, 3), 1);
  EXPECT_EQ(g->AddColor(4, 5, 6), 2);
  EXPECT_EQ(g->Colors()[0].argb, 0u);
  // An index past the end removes the last stop and a negative one removes the first. The index is
  // pulled into range, not refused.
  g->RemoveColor(5);
  ASSERT_EQ(g->Colors().size(), 2u);
  EXPECT_EQ(g->Colors()[1], Color32(1, 2, 3, 255));
  g->RemoveColor(-1);
  ASSERT_EQ(g->Colors().size(), 1u);
  EXPECT_EQ(g->Colors()[0], Color32(1, 2, 3, 255));
  g->RemoveColor(0);
  // On an empty list this does nothing.
  g->RemoveColor(0);
  EXPECT_TRUE(g->Colors().empty());
  vexFree(g);
}

TEST_F(VexPaintTest, GradientElementTextAndRoundTrip) {
  TVexGradientData* g = vexCreate<TVexGradientData>(nullptr);
  g->SetColors({Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
  g->SetStyle(TVexGradientStyle::gsDiamond);
  TVexXmlNote note;
  ASSERT_TRUE(g->SaveNote(&note, nullptr));
  // The stops are the element's text, each as "$" with eight hex digits, alpha first, and a
  // closing ";" after every one, the last included.
  EXPECT_EQ(note.Text(), "$FFFF0000;$FF0000FF;");
  EXPECT_EQ(*note.Attribute("Style"), "21");
  TVexGradientData* back = vexCreate<TVexGradientData>(nullptr);
  ASSERT_TRUE(back->LoadNote(&note, nullptr));
  EXPECT_EQ(back->Colors(), g->Colors());
  EXPECT_EQ(back->Style(), TVexGradientStyle::gsDiamond);
  // One unreadable entry makes the whole load answer false.
  note.SetText("$FF000000;oops;");
  EXPECT_FALSE(back->LoadNote(&note, nullptr));
  vexFree(back);
  vexFree(g);
}

TEST_F(VexPaintTest, EmptyIsOneUndoStep) {
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexGradientData* g = vexCreate<TVexGradientData>(doc);
  g->SetColors({Color32(1, 2, 3, 255), Color32(4, 5, 6, 255)});
  g->SetAngle(30);
  // Taken after the setters, whose own steps are not part of the comparison.
  const int before = history.Count();
  g->Empty();
  EXPECT_EQ(history.Count(), before + 1);
  EXPECT_TRUE(g->Colors().empty());
  history.Undo();
  EXPECT_EQ(g->Colors().size(), 2u);
  // A single Undo has to leave both the stops and the angle as they were.
  EXPECT_FLOAT_EQ(g->Angle(), 30);
  doc->Clear(true);
  vexFree(doc);
}

// Adds preset files to the paint fixture. The gradient that writes one has no owner, so making it
// enters no document's journal.
class VexPresetTest : public VexPaintTest {
 protected:
  QString WritePreset(const QString& name, TColor32 a, TColor32 b) {
    TVexGradient* p = vexCreate<TVexGradient>(nullptr);
    p->SetColors({a, b});
    // A style other than the gsLinearH a new gradient has, so a test can see that the preset was
    // really applied.
    p->SetStyle(TVexGradientStyle::gsRadialC);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(p->Save(path));
    vexFree(p);
    return path;
  }
};

TEST_F(VexPresetTest, APresetChangeIsOneStepAndItsUndoLeavesTheJournalAsFound) {
  const QString preset = WritePreset("warm.xml", Color32(255, 128, 0, 255), Color32(255, 255, 0, 255));
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexGradient* g = vexCreate<TVexGradient>(doc);
  g->SetColors({Color32(1, 1, 1, 255), Color32(2, 2, 2, 255)});
  const int before = history.Count();
  g->SetFileName(preset);
  // The name, the stops and the style all change, yet the journal gets a single entry.
  EXPECT_EQ(history.Count(), before + 1);
  EXPECT_EQ(g->Style(), TVexGradientStyle::gsRadialC);
  EXPECT_EQ(g->Colors()[0], Color32(255, 128, 0, 255));
  EXPECT_TRUE(history.Enable());
  history.Undo();
  // Undo restores the empty name together with the stops and the style from before. Restoring the
  // name alone would leave the preset's colours behind.
  EXPECT_TRUE(g->FileName().isEmpty());
  EXPECT_EQ(g->Colors()[0], Color32(1, 1, 1, 255));
  EXPECT_EQ(g->Style(), TVexGradientStyle::gsLinearH);
  EXPECT_TRUE(history.Enable());
  // The undone step stays in the count, ready for Redo; undoing adds no steps of its own.
  EXPECT_EQ(history.Count(), before + 1);
  history.Redo();
  EXPECT_EQ(g->FileName(), preset);
  EXPECT_EQ(g->Colors()[0], Color32(255, 128, 0, 255));
  EXPECT_EQ(history.Count(), before + 1);
  // A journal that was off stays off.
  history.SetEnable(false);
  g->SetFileName(dir.filePath("missing.xml"));
  EXPECT_FALSE(history.Enable());
  // Only assigning the name does this; loading a document that names a missing preset keeps the
  // stops stored with it.
  EXPECT_TRUE(g->Colors().empty());  // an unreadable preset empties the gradient
  doc->Clear(true);
  vexFree(doc);
}

TEST_F(VexPresetTest, ADocumentNamingAMissingPresetKeepsItsStops) {
  TVexXmlNote note("TVexGradient");
  note.SetAttribute("FileName", dir.filePath("missing.xml"));
  note.SetText("$FF112233;$FF445566;");
  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexGradient* g = vexCreate<TVexGradient>(doc);
  const int before = history.Count();
  // A missing preset does not make the load fail.
  ASSERT_TRUE(g->LoadNote(&note, nullptr));
  // The stops in the element's text act as a fallback, so the document keeps its look without the
  // preset file.
  EXPECT_EQ(g->Colors().size(), 2u);
  EXPECT_EQ(g->FileName(), dir.filePath("missing.xml"));
  EXPECT_EQ(history.Count(), before);  // loading journals nothing
  // A preset that loads overrides the element's own values.
  note.SetAttribute("FileName", WritePreset("p.xml", Color32(9, 9, 9, 255), Color32(8, 8, 8, 255)));
  ASSERT_TRUE(g->LoadNote(&note, nullptr));
  // The text still holds the old stops; the preset is applied over them.
  EXPECT_EQ(g->Colors()[0], Color32(9, 9, 9, 255));
  g->SetFileName(dir.filePath("sub") + "/");  // no file name part: cleared
  EXPECT_TRUE(g->FileName().isEmpty());
  doc->Clear(true);
  vexFree(doc);
}

// ---- fills

// Counts how often the fill renders.
class TRecFill : public TVexFillPolygon {
  VEX_CLASS(TRecFill)
 public:
  int Renders = 0;
  // Overriding one Draw hides the other overloads of the base, so the using line below brings them
  // back.
  void Draw(TBitmap32& Buffer) override {
    ++Renders;
    TVexFillPolygon::Draw(Buffer);
  }
  using TVexFill::Draw;

 protected:
  TRecFill() = default;
};
VEX_CLASS_IMPL(TRecFill, TVexFillPolygon)

TPolygon32 Rect32(double l, double t, double r, double b) {
  TPolygon32 p;
  // The corners follow one direction round the rectangle and form a single contour.
  for (auto [x, y] : {std::pair{l, t}, {r, t}, {r, b}, {l, b}}) p.Add(FixedPoint(x, y));
  return p;
}

TEST_F(VexPaintTest, OneRenderPerOutermostBracket) {
  TRecFill* fill = vexCreate<TRecFill>(nullptr);
  fill->SetSolid(Color32(0, 200, 0, 255));
  TBitmap32 buffer(40, 40);
  TPolygon32 a = Rect32(2, 2, 10, 10), b = Rect32(20, 20, 30, 30);
  // Inside the bracket the fill is rendered once and both polygons are painted from that result.
  fill->BeginCache(&buffer, buffer.BoundsRect());
  fill->DrawPolygon(buffer, a);
  fill->DrawPolygon(buffer, b);
  fill->EndCache();
  EXPECT_EQ(fill->Renders, 1);
  EXPECT_EQ(fill->Cache(), nullptr);
  fill->DrawPolygon(buffer, a);
  fill->DrawPolygon(buffer, b);
  // Without an open bracket each DrawPolygon opens its own, so the two calls add two renders: 1 +
  // 2 = 3.
  EXPECT_EQ(fill->Renders, 3);
  EXPECT_EQ(buffer.Pixel(5, 5), Color32(0, 200, 0, 255));
  EXPECT_EQ(buffer.Pixel(25, 25), Color32(0, 200, 0, 255));
  // Between the two squares; only the polygon areas are painted, not the whole rendered surface.
  EXPECT_EQ(buffer.Pixel(15, 15).argb, 0u);
  fill->SetEnable(false);
  TBitmap32 other(40, 40);
  // A disabled fill leaves the buffer alone through either call.
  fill->DrawPolygon(other, a);
  fill->Draw(other);
  EXPECT_EQ(other.Pixel(5, 5).argb, 0u);
  vexFree(fill);
}

TEST_F(VexPaintTest, TransparencyThroughMasterAlphaOrTheBackgroundColour) {
  TVexFill* fill = vexCreate<TVexFill>(nullptr);
  fill->SetTransparent(1.7f);
  EXPECT_FLOAT_EQ(fill->Transparent(), 1);
  fill->SetTransparent(-1);
  EXPECT_FLOAT_EQ(fill->Transparent(), 0);
  fill->SetTransparent(0.5f);
  TBitmap32 buffer(4, 4);
  fill->Draw(buffer);
  // Without a background colour the transparency goes to the buffer as a whole, 255 * 0.5 rounded
  // down, and the pixels stay opaque.
  EXPECT_EQ(buffer.MasterAlpha, 127);
  EXPECT_EQ(buffer.Pixel(0, 0).argb, 0xFFFFFFFFu);
  fill->SetBackColor(TColor32(0xFF000000));
  // A second buffer, because the first one still carries the lowered master alpha.
  TBitmap32 backed(4, 4);
  fill->Draw(backed);
  // Black over white with weight 128: (255 * 127) >> 8.
  EXPECT_EQ(backed.Pixel(0, 0), Color32(126, 126, 126, 255));
  // With a background colour the mixing is already in the pixels, so the buffer has to stay fully
  // opaque or the transparency would count twice.
  EXPECT_EQ(backed.MasterAlpha, 255);
  vexFree(fill);
}

TEST_F(VexPaintTest, GradientFillWithoutStopsPaintsTheGround) {
  TVexFill* fill = vexCreate<TVexFill>(nullptr);
  fill->SetMode(fm_Gradient);
  fill->SetSolid(Color32(10, 20, 30, 255));
  TBitmap32 buffer(8, 8);
  fill->Draw(buffer);
  // With no stops the gradient mode falls back to the solid colour; once a background colour is
  // set, that one is painted instead.
  EXPECT_EQ(buffer.Pixel(3, 3), Color32(10, 20, 30, 255));
  fill->SetBackColor(Color32(1, 2, 3, 255));
  fill->Draw(buffer);
  EXPECT_EQ(buffer.Pixel(3, 3), Color32(1, 2, 3, 255));
  vexFree(fill);
}

TEST_F(VexPaintTest, GrowBandFillsARingAndReplacesThePolygon) {
  TVexFillPolygon* fill = vexCreate<TVexFillPolygon>(nullptr);
  fill->SetSolid(Color32(200, 0, 0, 255));
  fill->SetGrowEnable(true);
  fill->SetGrowWidth(6);
  TBitmap32 buffer(60, 60);
  // A named variable, because DrawPolygon changes the polygon it is given into the band it
  // painted.
  TPolygon32 square = Rect32(10, 10, 50, 50);
  fill->DrawPolygon(buffer, square);
  // Even-odd makes the inner contour a hole; without it the middle could be filled as well.
  EXPECT_EQ(square.FillMode, gfx::FillRule::EvenOdd);
  EXPECT_EQ(square.Points().size(), 2u);  // outer and inner edge
  EXPECT_EQ(buffer.Pixel(10, 30), Color32(200, 0, 0, 255));
  EXPECT_EQ(buffer.Pixel(30, 11), Color32(200, 0, 0, 255));
  // The middle of the square lies far from its outline, so the band leaves it empty.
  EXPECT_EQ(buffer.Pixel(30, 30).argb, 0u);
  EXPECT_EQ(buffer.Pixel(3, 3).argb, 0u);
  // Butt ends on an open line: the band along it only.
  fill->SetEndStyle(fes_Butt);
  TPolygon32 line;
  line.Add(FixedPoint(10, 30));
  line.Add(FixedPoint(50, 30));
  TBitmap32 other(60, 60);
  fill->DrawPolygon(other, line);
  EXPECT_EQ(other.Pixel(30, 30), Color32(200, 0, 0, 255));
  // The line starts at x = 10, and a butt end does not reach out to 7.
  EXPECT_EQ(other.Pixel(7, 30).argb, 0u);
  EXPECT_EQ(other.Pixel(30, 36).argb, 0u);
  vexFree(fill);
}

TEST_F(VexPaintTest, FillElementsAlwaysHoldTheirPaintsAndStoredDefaultsDiffer) {
  TVexFillPolygon* fill = vexCreate<TVexFillPolygon>(nullptr);
  TVexXmlNote note;
  ASSERT_TRUE(fill->SaveNote(&note, nullptr));
  const auto children = note.Elements();
  // The three paints are written even though this fill uses none of them, and the order is fixed.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->Name(), "TVexGradient");
  EXPECT_EQ(children[1]->Name(), "TVexTexture");
  EXPECT_EQ(children[2]->Name(), "TVexPicture");
  EXPECT_EQ(*note.Attribute("JoinStyle"), "1");
  EXPECT_EQ(*note.Attribute("EndStyle"), "3");
  // An element without the style attributes, to show what a load takes in their place.
  TVexXmlNote bare("TVexFillPolygon");
  bare.SetAttribute("GrowWidth", "0.2");
  TVexFillPolygon* back = vexCreate<TVexFillPolygon>(nullptr);
  ASSERT_TRUE(back->LoadNote(&bare, nullptr));
  EXPECT_EQ(back->JoinStyle(), fjs_Bevelled);
  EXPECT_EQ(back->EndStyle(), fes_Squared);
  // The stored 0.2 is raised to the smallest allowed width of 1.
  EXPECT_FLOAT_EQ(back->GrowWidth(), 1);
  vexFree(back);
  vexFree(fill);
}

// ---- strokes

TArrayOfFixedPoint Line(std::initializer_list<std::pair<double, double>> points) {
  TArrayOfFixedPoint out;
  for (auto [x, y] : points) out.push_back(FixedPoint(x, y));
  return out;
}

TEST_F(VexPaintTest, DashCutter) {
  struct Case {
    const char* name;
    TArrayOfFixedPoint points;
    // Lengths along the contour. `closed` adds the side from the last point back to the first.
    double dash, gap;
    bool closed;
    std::vector<TArrayOfFixedPoint> dashes;
  };
  // With dash 8 and gap 3 on a length of 32, dashes start at 0, 11 and 22. The last gap would run
  // from 30 to 33, past the end, and leaves an empty last entry that painting has to accept. The
  // closed line is 8 long there and back: its first dash of 6 turns at x = 4 and ends at 2, the
  // gap ends at 1, and the second dash is cut off at 0. A gap of 0 gives no dashes at all.
  const Case cases[] = {
      {"open line",
       Line({{0, 0}, {32, 0}}),
       8,
       3,
       false,
       {Line({{0, 0}, {8, 0}}), Line({{11, 0}, {19, 0}}), Line({{22, 0}, {30, 0}}), {}}},
      {"corner inside a dash", Line({{0, 0}, {4, 0}, {4, 6}}), 8, 3, false, {Line({{0, 0}, {4, 0}, {4, 4}}), {}}},
      {"closing side", Line({{0, 0}, {4, 0}}), 6, 1, true, {Line({{0, 0}, {4, 0}, {2, 0}}), Line({{1, 0}, {0, 0}})}},
      {"zero-length segments",
       Line({{0, 0}, {0, 0}, {10, 0}}),
       4,
       4,
       false,
       {Line({{0, 0}, {4, 0}}), Line({{8, 0}, {10, 0}})}},
      {"no gap", Line({{0, 0}, {10, 0}}), 4, 0, false, {}},
      {"no points", {}, 4, 1, false, {}},
      {"one point", Line({{3, 3}}), 4, 1, true, {Line({{3, 3}})}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TVexStrokePolygon::CutDashes(c.points, c.dash, c.gap, c.closed), c.dashes) << c.name;
  // A tiny pattern on a long line stops at the cap.
  const auto many = TVexStrokePolygon::CutDashes(Line({{0, 0}, {3e4, 0}}), 0.1, 0.1, false);
  // Uncapped, 30000 with steps of 0.1 + 0.1 would make 150000 dashes.
  EXPECT_EQ(many.size(), TVexStrokePolygon::kMaxDashes);
}

TEST_F(VexPaintTest, StrokeStartsDisabledAndClampsItsSettings) {
  TVexStrokePolygon* s = vexCreate<TVexStrokePolygon>(nullptr);
  // A new stroke paints nothing until it is enabled, so the tests that paint have to switch it on
  // first.
  EXPECT_FALSE(s->Enable());
  TBitmap32 buffer(40, 40);
  TPolygon32 square = Rect32(10, 10, 30, 30);
  s->DrawPolygon(buffer, square);
  EXPECT_EQ(buffer.Pixel(10, 20).argb, 0u);
  s->SetWidth(0.5f);
  EXPECT_FLOAT_EQ(s->Width(), 1);
  s->SetDashLength(FloatPoint(10, 0));
  // Both parts are held between 0.1 and 5: the 10 comes down to 5 and the 0 goes up to 0.1. A
  // pattern of length zero therefore cannot be set.
  EXPECT_EQ(s->DashLength(), FloatPoint(5, 0.1f));
  // Loaded values get the same limits.
  TVexXmlNote note("TVexStrokePolygon");
  note.SetAttribute("Width", "0.001");
  note.SetAttribute("DashLength.X", "0");
  TVexStrokePolygon* back = vexCreate<TVexStrokePolygon>(nullptr);
  ASSERT_TRUE(back->LoadNote(&note, nullptr));
  EXPECT_FLOAT_EQ(back->Width(), 1);
  // A lower bound rather than an exact value, as the check only needs a dash above zero.
  EXPECT_GE(back->DashLength().X, 0.1f);
  vexFree(back);
  vexFree(s);
}

TEST_F(VexPaintTest, SolidAndDashedStrokesPaintAlongTheContour) {
  TVexStrokePolygon* s = vexCreate<TVexStrokePolygon>(nullptr);
  // Needed because a stroke starts disabled.
  s->SetEnable(true);
  s->SetSolid(Color32(0, 0, 250, 255));
  s->SetWidth(4);
  TBitmap32 buffer(60, 60);
  TPolygon32 square = Rect32(10, 10, 50, 50);
  s->DrawPolygon(buffer, square);
  EXPECT_EQ(buffer.Pixel(30, 10), Color32(0, 0, 250, 255));
  // The outline itself is painted on the left side as well as the top, while the inside stays
  // empty.
  EXPECT_EQ(buffer.Pixel(10, 30), Color32(0, 0, 250, 255));
  EXPECT_EQ(buffer.Pixel(30, 30).argb, 0u);
  EXPECT_EQ(square.Points().size(), 1u);  // unchanged
  // Butt dashes of 8 with gaps of 6 along an open line.
  s->SetStyle(ss_Dash);
  // Butt ends keep each dash at its exact length; ends that reach out would eat into the gaps
  // checked below.
  s->SetDashStyle(sds_Butt);
  // Dash and gap are multiples of the stroke width: 2 * 4 = 8 and 1.5 * 4 = 6.
  s->SetDashLength(FloatPoint(2, 1.5f));
  TPolygon32 line;
  // Otherwise the way back to the first point would be dashed too and could paint over the gaps.
  line.Closed = false;
  line.Add(FixedPoint(0, 30));
  line.Add(FixedPoint(60, 30));
  TBitmap32 dashed(60, 60);
  s->DrawPolygon(dashed, line);
  // The pattern repeats every 14: dash from 0 to 8, gap to 14, dash to 22. So 4 and 18 are painted
  // and 10 is not.
  EXPECT_EQ(dashed.Pixel(4, 30), Color32(0, 0, 250, 255));
  EXPECT_EQ(dashed.Pixel(10, 30).argb, 0u);
  EXPECT_EQ(dashed.Pixel(18, 30), Color32(0, 0, 250, 255));
  vexFree(s);
}

TEST_F(VexPaintTest, StrokeRoundTrip) {
  TVexStrokePolygon* s = vexCreate<TVexStrokePolygon>(nullptr);
  s->SetWidth(3);
  s->SetStyle(ss_Dash);
  s->SetDashStyle(sds_Squared);
  s->SetDashLength(FloatPoint(2, 3));
  TVexXmlNote note;
  ASSERT_TRUE(s->SaveNote(&note, nullptr));
  // A fresh object, so the values compared below can only come from the note or from its defaults.
  TVexStrokePolygon* back = vexCreate<TVexStrokePolygon>(nullptr);
  ASSERT_TRUE(back->LoadNote(&note, nullptr));
  EXPECT_FLOAT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Style(), ss_Dash);
  EXPECT_EQ(back->DashStyle(), sds_Squared);
  EXPECT_EQ(back->DashLength(), FloatPoint(2, 3));
  vexFree(back);
  vexFree(s);
}

}  // namespace
