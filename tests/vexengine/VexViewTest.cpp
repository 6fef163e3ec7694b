// The document view: the buffer and its fit, repaints, the canvas copy with the handles, empty
// and loaded documents with the journal, a whole document through save and load, a print-format
// resize with its undo, and a drag through the view's window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnv.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexLayerCurve.h"
#include "vexengine/VexLayerImage.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexManagerFolder.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexView.h"
#include "vexengine/VexXml.h"
#include "vexengine/widgets/VexViewWidget.h"

using namespace vextest;

namespace {

// Opaque red as alpha, red, green, blue. The documents in the tests that look for it contain no
// pure red, so a pixel of this colour comes from a handle.
constexpr TColor32 kHandleRed{0xFFFF0000};

// Stands in for a window. It counts the presentations and keeps the last picture, and a test sets
// Presents back to 0 just before the step it measures.
class TRecordingCanvas : public IVexCanvas {
 public:
  void present(const TBitmap32& Image) override {
    ++Presents;
    Last = Image;
  }
  int Presents = 0;
  TBitmap32 Last;
};

// Counts exact matches only, alpha included, so a blended edge pixel does not count. An empty
// bitmap gives 0.
int CountColour(const TBitmap32& b, TColor32 c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == c;
  return n;
}

// Copies the pixels out, so the result can be compared after the bitmap has been repainted. It
// takes the rows as contiguous at 4 bytes a pixel. The dimensions are not part of the result: 2 x
// 8 and 4 x 4 bitmaps of one colour compare equal.
QByteArray Pixels(const TBitmap32& b) {
  return QByteArray(reinterpret_cast<const char*>(b.Bits()), qsizetype(b.Width()) * b.Height() * 4);
}

class VexViewTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    // The engine has to run before the first view is created and until the last one is freed, so
    // TearDown goes through these steps in reverse.
    vex::engineStartup();
    view = vexCreate<TVexView>(nullptr);
  }
  void TearDown() override {
    vexFree(view);
    vex::engineShutdown();
  }
  TVexPage* PageAt(TVexView* v, int i) const { return vex::As<TVexPage>(v->Pages()->Item(i)); }
  // A black unit square stretched over r.
  TVexLayerPolygon* Square(TVexPage* page, const TFloatRect& r) {
    auto* l = vexCreate<TVexLayerPolygon>(page);
    for (const TFloatPoint p : {FloatPoint(0, 0), FloatPoint(1, 0), FloatPoint(1, 1), FloatPoint(0, 1)})
      l->Polygon().Add(FixedPoint(p.X, p.Y));
    // The outline is edited in place: its content is rendered again at level 2.
    l->BeginUpdate();
    l->EndUpdate(2);
    l->SetLocation(r);
    return l;
  }
  // The saved form serves as the document's identity: two views with equal bytes agree in
  // everything that is stored. Pixels, selection and viewport need checks of their own. A failed
  // save is reported but does not stop the test.
  static QByteArray Bytes(TVexView* v) {
    TVexXml xml;
    EXPECT_TRUE(v->Save(&xml, nullptr));
    return xml.SaveToBytes();
  }
  TVexView* view = nullptr;
};

TEST_F(VexViewTest, TheFitCentresTheSelectedPageAndStretchScalesEachAxis) {
  view->Empty();
  ASSERT_EQ(view->GetActivePageCount(), 1);
  view->Resize(1000, 700);
  ASSERT_EQ(view->Buffer().Width(), 1000);
  // The 800 x 600 page with its border of 1 is 802 x 602.
  const float scale = 700.0f / 602.0f;
  // The fit takes the smaller of 1000 / 802 = 1.2469 and 700 / 602 = 1.1628, so here the height
  // decides and both axes share that scale.
  EXPECT_NEAR(view->ViewScale().X, scale, 1e-5);
  EXPECT_NEAR(view->ViewScale().Y, scale, 1e-5);
  // The page is 802 * 1.1628 = 932.56 wide on screen. That leaves 67.44 of the 1000, and half of
  // it, 33.72, goes to each side. The height is filled completely, hence the vertical shift of 0.
  EXPECT_NEAR(view->ViewShift().X, 500 - 802 * scale / 2, 1e-3);
  EXPECT_NEAR(view->ViewShift().X, 33.72, 0.01);
  EXPECT_NEAR(view->ViewShift().Y, 0, 1e-3);
  // The buffer holds the background left and right of the page and the page's white inside.
  EXPECT_EQ(view->Buffer().Pixel(5, 350), TColor32(0xFF000000));
  // The page ends at 33.72 + 932.56 = 966.28, so column 995 shows the background.
  EXPECT_EQ(view->Buffer().Pixel(995, 350), TColor32(0xFF000000));
  EXPECT_EQ(view->Buffer().Pixel(500, 350), TColor32(0xFFFFFFFF));

  const TFloatPoint shift = view->ViewShift();
  view->SetViewMode(vm_Stretch);
  EXPECT_NEAR(view->ViewScale().X, 1000.0f / 802, 1e-5);
  EXPECT_NEAR(view->ViewScale().Y, 700.0f / 602, 1e-5);
  // Stretching replaces the scales only. The horizontal shift is still the 33.72 of the earlier
  // fit, which the exact comparison pins down.
  EXPECT_EQ(view->ViewShift().X, shift.X);

  // An empty buffer skips the fit: the viewport stays.
  const TFloatPoint scaleBefore = view->ViewScale();
  view->Resize(0, 0);
  EXPECT_TRUE(view->Buffer().Empty());
  EXPECT_EQ(view->ViewScale().X, scaleBefore.X);
  EXPECT_EQ(view->ViewScale().Y, scaleBefore.Y);

  // A custom viewport is the host's.
  view->SetViewMode(vm_Custom);
  view->SetViewShift(FloatPoint(7, 9));
  view->SetViewScale(FloatPoint(0.5, 0.5));
  view->Resize(400, 300);
  EXPECT_EQ(view->ViewShift().X, 7);
  EXPECT_EQ(view->ViewScale().Y, 0.5);
  // At half scale the bordered page starts at (7, 9) and is 401 x 301 large. Point (3, 3) lies
  // before it and (100, 100) inside it, so the pixels prove that the host's viewport was really
  // used for painting.
  EXPECT_EQ(view->Buffer().Pixel(3, 3), TColor32(0xFF000000));
  EXPECT_EQ(view->Buffer().Pixel(100, 100), TColor32(0xFFFFFFFF));

  // Without a selected page nothing is fitted either.
  view->UnSelectPage(true);
  view->SetViewMode(vm_Fit);
  EXPECT_EQ(view->ViewShift().X, 7);
}

TEST_F(VexViewTest, TheViewAnswersUnitsDesignScaleAndViewportForEveryGraphicBelowIt) {
  view->Empty();
  TVexPage* page = PageAt(view, 0);
  auto* l = Square(page, FloatRect(10, 10, 50, 50));
  EXPECT_EQ(l->Units(), u_Px);
  // Below a view the setters for units and resolution do not change what the layer answers: it
  // still reports the view's pixels and 96.
  l->SetUnits(u_Mm);
  EXPECT_EQ(l->Units(), u_Px);
  l->SetDpi(300);
  EXPECT_EQ(l->Dpi(), 96);
  view->SetDesignScale(2);
  EXPECT_EQ(l->DesignScale(), 2);
  EXPECT_EQ(l->Location().Right, 100);  // stored 50, read in design units
  // Custom mode comes first, since a fit computes its own shift and could replace the one set
  // next.
  view->SetViewMode(vm_Custom);
  view->SetViewShift(FloatPoint(3, 4));
  TFloatPoint shift, scale;
  // The page is asked, but the numbers are the view's.
  page->GetViewport(shift, scale);
  EXPECT_EQ(shift.X, 3);
  EXPECT_EQ(shift.Y, 4);
  EXPECT_FALSE(l->PrintMode());
  // Print mode is answered from the page downwards: it is set on the page and read back from its
  // layer.
  page->SetPrintMode(true);
  EXPECT_TRUE(l->PrintMode());
  // The point lies off the page, so the answer falls back to the cursor of the page list.
  EXPECT_EQ(view->HitTest(FloatPoint(-100, -100), 0), view->Pages()->Cursor());
}

TEST_F(VexViewTest, FlushHandsTheCanvasACopyWithTheHandlesAndOneRepaintEndsEachOutermostBracket) {
  TRecordingCanvas canvas;
  view->Empty();
  // Exactly the page with its border, so the fit gives scale 1 and shift 0. A page point p then
  // lies at pixel p + 1, and the square covers about 101 to 201.
  view->Resize(802, 602);
  auto* l = Square(PageAt(view, 0), FloatRect(100, 100, 200, 200));
  // Without a canvas the buffer is painted all the same.
  EXPECT_EQ(view->Buffer().Pixel(151, 151), TColor32(0xFF000000));
  view->SetCanvas(&canvas);
  ASSERT_TRUE(view->SelectLayer(l, false));
  EXPECT_EQ(l->DragMode(), ldm_Transform);
  // Only a lower bound: setting the canvas and selecting the layer may each present, and the exact
  // number is not what is tested here.
  ASSERT_GE(canvas.Presents, 1);
  // The handles are drawn into the copy handed to the canvas. The buffer stays free of them, so it
  // can be copied again without old handles showing up in it.
  EXPECT_GT(CountColour(canvas.Last, kHandleRed), 0);
  EXPECT_EQ(CountColour(view->Buffer(), kHandleRed), 0);
  const TBitmap32 before = view->Buffer();
  view->Flush();
  // Flush reads the buffer and must leave every pixel of it as it was.
  EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + 802 * 602, view->Buffer().Bits()));

  // One presentation for a change, none for a value that is already set, one for a bracket.
  canvas.Presents = 0;
  view->SetColor(view->Color());
  EXPECT_EQ(canvas.Presents, 0);
  l->SetLocation(FloatRect(110, 100, 210, 200));
  EXPECT_EQ(canvas.Presents, 1);
  canvas.Presents = 0;
  // The bracket gathers four kinds of change: a moved layer, the view's colour, a page fill and a
  // new layer that opens and closes a bracket of its own. None of them may present before the
  // view's bracket ends.
  view->BeginUpdate();
  l->SetLocation(FloatRect(120, 100, 220, 200));
  view->SetColor(TColor32(0xFF203040));
  PageAt(view, 0)->Fill()->SetSolid(TColor32(0xFF00FF00));
  Square(PageAt(view, 0), FloatRect(300, 300, 320, 320));
  EXPECT_EQ(canvas.Presents, 0);
  // Level 0 is enough here: closing the outermost bracket still presents what was gathered, and
  // does it once.
  view->EndUpdate(0);
  EXPECT_EQ(canvas.Presents, 1);
  EXPECT_EQ(view->Color(), TColor32(0xFF203040));
  // This pixel lies outside both squares, so it shows the page fill that was set inside the
  // bracket.
  EXPECT_EQ(canvas.Last.Pixel(400, 400), TColor32(0xFF00FF00));
  // From here on the count must stand still, while the buffer must still follow the new fill.
  view->SetCanvas(nullptr);
  PageAt(view, 0)->Fill()->SetSolid(TColor32(0xFFFFFFFF));
  EXPECT_EQ(canvas.Presents, 1);
  EXPECT_EQ(view->Buffer().Pixel(400, 400), TColor32(0xFFFFFFFF));
}

TEST_F(VexViewTest, EmptyAndLoadClearTheJournalAndLeaveItAsTheyFoundIt) {
  // Both states are tried, because code that simply switched the journal on or off at the end
  // would pass with one of them.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    view->History->SetEnable(on);
    view->Empty();
    EXPECT_EQ(view->History->Enable(), on);
    // Empty creates a page itself, and that must not become a step the user could undo.
    EXPECT_FALSE(view->History->UndoEnable());
    ASSERT_EQ(view->Pages()->Count(), 1);
    EXPECT_TRUE(PageAt(view, 0)->Visible());
    EXPECT_EQ(view->GetActivePage(), PageAt(view, 0));

    auto* extra = vexCreate<TVexPage>(view->Pages());
    // With true the first page stays shown beside the new one, so both are stored as visible.
    view->SelectPage(extra, true);
    const QString path = testenv::TestDir() + QStringLiteral("/doc.xml");
    ASSERT_TRUE(view->Save(path));
    // Added after the save, so the file does not know it. The load has to drop it, which the layer
    // count of 0 below confirms.
    Square(PageAt(view, 0), FloatRect(1, 1, 5, 5));
    ASSERT_TRUE(view->Load(path));
    EXPECT_EQ(view->History->Enable(), on);
    EXPECT_EQ(view->History->Count(), 0);
    // Both stored pages are shown, neither is selected, and nothing was fitted.
    ASSERT_EQ(view->Pages()->Count(), 2);
    EXPECT_TRUE(PageAt(view, 0)->Visible());
    EXPECT_TRUE(PageAt(view, 1)->Visible());
    // The selection is not restored from the file; a host has to select a page before anything can
    // be fitted.
    EXPECT_EQ(view->GetActivePageCount(), 0);
    EXPECT_EQ(PageAt(view, 0)->Layers()->Count(), 0);

    // A broken file answers false; the journal still comes back.
    const QString broken = testenv::WriteFile(QStringLiteral("broken.xml"), "<TVexView><TVexPageColl");
    EXPECT_FALSE(view->Load(broken));
    EXPECT_FALSE(view->Load(testenv::TestDir() + QStringLiteral("/missing.xml")));
    EXPECT_EQ(view->History->Enable(), on);
  }
}

TEST_F(VexViewTest, ADocumentOfSeveralPagesAndEveryLayerKindSavesLoadsAndSavesAgainByteForByte) {
  QImage img(24, 16, QImage::Format_ARGB32);
  img.fill(0xFF3366CCu);
  const QString picture = testenv::TestDir() + QStringLiteral("/picture.png");
  ASSERT_TRUE(img.save(picture));

  view->History->SetEnable(true);
  view->Empty();
  view->Resize(640, 480);
  view->SetDatabaseText(QStringLiteral("Title=Hello\nName=World\n"));
  TVexPage* first = PageAt(view, 0);
  first->Fill()->SetSolid(TColor32(0xFFEEDDCC));
  auto* image = vexCreate<TVexLayerImage>(first);
  image->Image()->SetFileName(picture);
  image->SetLocation(FloatRect(20, 30, 140, 110));
  image->SetAngle(15);
  vex::As<TVexEffect>(image->Effects()->Item(3))->SetEnable(true);  // the shadow
  auto* polygon = Square(first, FloatRect(200, 40, 320, 160));
  polygon->Stroke()->SetEnable(true);
  polygon->Stroke()->SetWidth(3);
  vex::As<TVexEffect>(polygon->Effects()->Item(2))->SetEnable(true);  // the glow
  auto* text = vexCreate<TVexLayerText>(first);
  text->SetLocation(FloatRect(40, 300, 440, 380));
  // The tag picks a line of the database text by its key: Title yields Hello.
  text->SetDatabaseTag(QStringLiteral("Title"));
  ASSERT_EQ(text->Text()->Text(), QStringLiteral("Hello"));
  auto* curve = vexCreate<TVexLayerCurve>(first);
  // The points run from x = 400 to 520 in steps of 20, with y alternating between 250 and 200.
  for (int i = 0; i < 7; ++i) curve->Polygon().Add(FixedPoint(400 + 20 * i, i % 2 ? 200 : 250));
  // These points are page coordinates, not a unit shape as in Square, so the client rectangle is
  // taken from their bounds.
  curve->SetClient(curve->PointsBound());
  curve->SetMode(lcm_CubicBezier);
  TVexPage* second = vexCreate<TVexPage>(view->Pages());
  Square(second, FloatRect(10, 10, 90, 90))->Fill()->SetSolid(TColor32(0xFF00AA00));
  view->SelectPage(second, true);
  vexCreate<TVexPage>(view->Pages());  // a third page, hidden
  // A value other than the default of 96, so that the print format has something to store.
  view->Format()->SetDpi(150);

  const QString path = testenv::TestDir() + QStringLiteral("/whole.xml");
  ASSERT_TRUE(view->Save(path));
  const QByteArray saved = Bytes(view);
  // Comparing bytes alone would also succeed if a class were left out of both saves. Finding each
  // name proves that every kind was written.
  for (const char* part : {"TVexLayerImage", "TVexLayerPolygon", "TVexLayerText", "TVexLayerCurve", "TVexEffectShadow",
                           "TVexFormatPrint", "Database=\"Title=Hello"})
    EXPECT_TRUE(saved.contains(part)) << part;

  TVexView* back = vexCreate<TVexView>(nullptr);
  ASSERT_TRUE(back->Load(path));
  // One side was saved from the original in memory, the other was read from the file and saved
  // again. Any value lost, reordered or rounded on the way shows up here.
  EXPECT_EQ(Bytes(back), saved);
  EXPECT_EQ(back->DatabaseText(), view->DatabaseText());
  ASSERT_EQ(back->Pages()->Count(), 3);
  // The third page was never selected, so it was stored hidden and must stay hidden.
  EXPECT_FALSE(PageAt(back, 2)->Visible());
  EXPECT_EQ(back->Format()->Dpi(), 150);
  // Layers keep their order of creation: image, polygon, text, curve.
  auto* backText = vex::As<TVexLayerText>(PageAt(back, 0)->Layers()->Item(2));
  ASSERT_NE(backText, nullptr);
  EXPECT_EQ(backText->Text()->Text(), QStringLiteral("Hello"));
  // Shown once a page is selected, as the original was.
  back->Resize(640, 480);
  // After a load no page is selected, so the resize above had nothing to fit. This call brings the
  // page into the viewport.
  back->SelectPage(PageAt(back, 0), false);
  EXPECT_EQ(back->ViewScale().X, view->ViewScale().X);
  vexFree(back);
}

TEST_F(VexViewTest, ALoadedDocumentIsDrawnFromItsStoredValuesAsAFreshRenderDrawsIt) {
  view->Empty();
  TVexPage* page = PageAt(view, 0);
  page->Fill()->SetSolid(TColor32(0xFFEEDDCC));
  auto* square = Square(page, FloatRect(20, 20, 120, 90));
  square->SetAngle(20);
  square->Fill()->SetSolid(TColor32(0xFF2040A0));
  vex::As<TVexEffect>(square->Effects()->Item(2))->SetEnable(true);  // the glow
  auto* text = vexCreate<TVexLayerText>(page);
  text->Text()->SetText(QStringLiteral("Abc"));
  text->SetLocation(FloatRect(60, 110, 260, 190));
  vex::As<TVexEffect>(text->Effects()->Item(3))->SetEnable(true);  // the shadow
  // A layer whose filter and effects were all removed stays without them.
  auto* bare = Square(page, FloatRect(200, 10, 260, 60));
  bare->Effects()->Clear(true);
  bare->Filters()->Clear(true);
  const QString path = testenv::TestDir() + QStringLiteral("/pixels.xml");
  ASSERT_TRUE(view->Save(path));

  TVexView* back = vexCreate<TVexView>(nullptr);
  back->Resize(320, 240);
  ASSERT_TRUE(back->Load(path));
  back->SelectPage(PageAt(back, 0), false);
  EXPECT_EQ(Bytes(back), Bytes(view));
  TVexPage* loaded = PageAt(back, 0);
  TVexObjectList* layers = loaded->Layers();
  ASSERT_EQ(layers->Count(), 3);
  EXPECT_EQ(loaded->Effects()->Count(), 2);
  EXPECT_EQ(vex::As<TVexLayer>(layers->Item(0))->Effects()->Count(), 5);
  EXPECT_EQ(vex::As<TVexLayer>(layers->Item(0))->Filters()->Count(), 1);
  // A layer is created with five effects and one filter, as the first layer shows. Zero here means
  // that the stored empty lists replaced the built-in ones during the load.
  EXPECT_EQ(vex::As<TVexLayer>(layers->Item(2))->Effects()->Count(), 0);
  EXPECT_EQ(vex::As<TVexLayer>(layers->Item(2))->Filters()->Count(), 0);
  std::vector<QByteArray> read;
  for (TVexObject* o : layers->Items()) {
    // Loading has to close every bracket it opens; a layer left inside one would hold back its
    // later renders.
    EXPECT_EQ(vex::As<TVexLayer>(o)->UpdateCount(), 0);
    read.push_back(Pixels(vex::As<TVexLayer>(o)->Buffer()));
    EXPECT_FALSE(read.back().isEmpty());
  }
  const QByteArray shown = Pixels(back->Buffer());
  // Guards the comparison below, which two blank buffers would also satisfy.
  EXPECT_GT(CountColour(back->Buffer(), TColor32(0xFFEEDDCC)), 0);
  // Every layer and the page drawn again from what is now stored give the same pixels.
  loaded->BeginUpdate();
  loaded->BeginUpdateLayers();
  loaded->EndUpdateLayers(2);
  loaded->EndUpdate(2);
  for (size_t i = 0; i < read.size(); ++i)
    EXPECT_EQ(Pixels(vex::As<TVexLayer>(layers->Item(int(i)))->Buffer()), read[i]) << i;
  EXPECT_EQ(Pixels(back->Buffer()), shown);
  vexFree(back);
}

TEST_F(VexViewTest, ADocumentPackedWithItsPictureLoadsFromTheUnpackedFolder) {
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(0xFFCC3300u);
  const QString picture = testenv::TestDir() + QStringLiteral("/pictures/tile.png");
  // QImage::save does not create folders.
  QDir().mkpath(QFileInfo(picture).path());
  ASSERT_TRUE(img.save(picture));
  view->Empty();
  auto* image = vexCreate<TVexLayerImage>(PageAt(view, 0));
  image->Image()->SetFileName(picture);
  image->SetLocation(FloatRect(10, 10, 50, 50));
  const QString doc = testenv::TestDir() + QStringLiteral("/send/doc.xml");
  TVexPacked* pack = vexCreate<TVexPacked>(nullptr);
  // Saving with a pack also collects the files the document refers to, which is why the pack holds
  // two entries.
  ASSERT_TRUE(view->Save(doc, pack));
  EXPECT_EQ(pack->Count(), 2);  // the document and its picture
  const QString container = testenv::TestDir() + QStringLiteral("/doc.vpk");
  ASSERT_TRUE(pack->Pack(container));
  vexFree(pack);
  // The receiver unpacks into its temporary folder, where stored pictures are looked up.
  ASSERT_TRUE(QFile::remove(picture));
  // The trailing slash matters: file names are appended to this string directly.
  const QString out = testenv::TestDir() + QStringLiteral("/received/");
  vexGlobals().ManagerFolder->FolderTemp() = QStringList{out};
  TVexPacked* unpack = vexCreate<TVexPacked>(nullptr);
  ASSERT_TRUE(unpack->UnPack(container, out));
  TVexView* back = vexCreate<TVexView>(nullptr);
  back->History->SetEnable(true);
  ASSERT_TRUE(back->Load(out + QStringLiteral("doc.xml"), unpack));
  EXPECT_TRUE(back->History->Enable());
  auto* loaded = vex::As<TVexLayerImage>(PageAt(back, 0)->Layers()->Item(0));
  ASSERT_NE(loaded, nullptr);
  // The expected name reuses the loaded base name, so this checks the folder alone. The pixel
  // after it checks that the picture was really read.
  EXPECT_EQ(loaded->Image()->FileName(), out + QFileInfo(loaded->Image()->FileName()).fileName());
  EXPECT_EQ(loaded->Buffer().Pixel(20, 20), TColor32(0xFFCC3300));
  vexFree(back);
  vexFree(unpack);
}

TEST_F(VexViewTest, APrintFormatResizeIsOneUndoStepOverEveryPageAndItsLayers) {
  view->Empty();
  // Switched on after Empty, so the square and the second page are the first changes that can be
  // recorded.
  view->History->SetEnable(true);
  auto* l = Square(PageAt(view, 0), FloatRect(80, 60, 160, 120));
  vexCreate<TVexPage>(view->Pages());
  const QByteArray before = Bytes(view);
  const int steps = view->History->Count();

  view->Format()->SetSize(FloatPoint(400, 300));
  // The resize touches the format, two pages and a layer, yet the journal grows by one step.
  EXPECT_EQ(view->History->Count(), steps + 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(PageAt(view, i)->LocationWidth(), 400) << i;
    EXPECT_EQ(PageAt(view, i)->LocationHeight(), 300) << i;
    EXPECT_FALSE(PageAt(view, i)->PrintMode()) << i;
  }
  // Going from 800 x 600 to 400 x 300 halves both axes: left 80 becomes 40 and bottom 120 becomes
  // 60.
  EXPECT_NEAR(l->Location().Left, 40, 1e-3);
  EXPECT_NEAR(l->Location().Bottom, 60, 1e-3);
  const QByteArray after = Bytes(view);
  EXPECT_NE(after, before);

  view->History->Undo();
  EXPECT_EQ(view->Format()->Size().X, 800);
  EXPECT_EQ(Bytes(view), before);
  view->History->Redo();
  EXPECT_EQ(Bytes(view), after);
}

TEST_F(VexViewTest, UndoAndRedoOfAStepOverManyLayersRepaintTheViewOnce) {
  TRecordingCanvas canvas;
  view->Empty();
  view->Resize(400, 300);
  view->History->SetEnable(true);
  // Forty layers make a repaint per layer obvious: it would present dozens of times instead of
  // once.
  for (int i = 0; i < 40; ++i) Square(PageAt(view, 0), FloatRect(10 + i * 5, 10, 30 + i * 5, 40));
  vexCreate<TVexPage>(view->Pages());
  const QByteArray before = Bytes(view);
  view->SetCanvas(&canvas);
  canvas.Presents = 0;
  view->Format()->SetSize(FloatPoint(400, 300));
  EXPECT_EQ(canvas.Presents, 1);
  const QByteArray after = Bytes(view);
  const TBitmap32 shownAfter = canvas.Last;

  canvas.Presents = 0;
  view->History->Undo();
  EXPECT_EQ(canvas.Presents, 1);
  EXPECT_EQ(Bytes(view), before);
  canvas.Presents = 0;
  view->History->Redo();
  EXPECT_EQ(canvas.Presents, 1);
  EXPECT_EQ(Bytes(view), after);
  // Equal bytes prove the stored values only; this proves that the redo also shows the same
  // picture as the first resize.
  EXPECT_EQ(Pixels(canvas.Last), Pixels(shownAfter));
  // The canvas is a local and the view lives until TearDown, so the view must let go of it here.
  view->SetCanvas(nullptr);
}

TEST_F(VexViewTest, TheHistoryActionReachesTheHostWithTheViewAsSender) {
  std::vector<std::pair<TVexObject*, TVexHistoryAction>> seen;
  view->OnHistoryAction = [&](TVexObject* s, TVexHistoryAction a) { seen.emplace_back(s, a); };
  view->Empty();
  view->History->SetEnable(true);
  view->SetColor(TColor32(0xFF101010));  // a view setting is not journalled
  EXPECT_FALSE(view->History->UndoEnable());
  Square(PageAt(view, 0), FloatRect(0, 0, 10, 10));
  view->History->Undo();
  view->History->Redo();
  // Recording the square reports nothing to the host; only the undo and the redo do.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, view);
  EXPECT_EQ(seen[0].second, fha_Undo);
  EXPECT_EQ(seen[1].second, fha_Redo);
}

TEST_F(VexViewTest, AHandleIsHitWithinItsPictureAndPaintedCentredOnItsPoint) {
  TVexViewCorner* c = view->Corner(1);
  ASSERT_NE(c, nullptr);
  // An index past the last handle answers null instead of failing.
  EXPECT_EQ(view->Corner(12), nullptr);
  EXPECT_EQ(c->Cursor(), -12);
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(0xFF00FF00u);
  const QString path = testenv::TestDir() + QStringLiteral("/handle.png");
  ASSERT_TRUE(img.save(path));
  c->SetImageFileName(path);
  c->SetStyle(vcs_Image);
  // The 16 x 16 picture is hit up to 16 pixels away on each axis, edge included, which is wider
  // than the 8 it covers to each side when painted. At 16.5 the answer is -1, no hit.
  EXPECT_EQ(c->HitTest(FloatPoint(116, 84), FloatPoint(100, 100)), -12);
  EXPECT_EQ(c->HitTest(FloatPoint(116.5, 100), FloatPoint(100, 100)), -1);
  TBitmap32 b(64, 64);
  c->Paint(b, FloatPoint(32, 32), 0);
  // The picture is painted unscaled: from 32 - 8 = 24 to 32 + 8 - 1 = 39 on both axes, 256 pixels
  // in all. Pixel 40 is the first one left transparent.
  EXPECT_EQ(CountColour(b, TColor32(0xFF00FF00)), 16 * 16);
  EXPECT_EQ(b.Pixel(24, 24), TColor32(0xFF00FF00));
  EXPECT_EQ(b.Pixel(39, 39), TColor32(0xFF00FF00));
  EXPECT_EQ(b.Pixel(40, 40).A(), 0);
}

TEST_F(VexViewTest, AWidgetDragMovesTheLayerOnTheModelAndOnTheScreen) {
  view->Empty();
  auto* l = Square(PageAt(view, 0), FloatRect(100, 100, 200, 200));
  // The journal is off until a widget takes the view; SetView switches it on, and the undo at the
  // end depends on that.
  EXPECT_FALSE(view->History->Enable());
  VexViewWidget w;
  w.resize(802, 602);
  w.SetView(view);
  EXPECT_TRUE(view->History->Enable());
  w.show();
  // The size reaches the view through window events, so they have to be handled before the buffer
  // is checked.
  QApplication::processEvents();
  ASSERT_EQ(view->Buffer().Width(), 802);
  EXPECT_NEAR(view->ViewScale().X, 1, 1e-6);

  // Layer point p lies at screen p + 1 (the page's border). A click selects, a drag moves.
  mouse::Move(&w, 151, 151);
  EXPECT_EQ(w.cursor().shape(), VexViewWidget::CursorShapeOf(view->Corner(0)->Cursor()));
  mouse::Press(&w, 151, 151);
  mouse::Release(&w, 151, 151);
  ASSERT_EQ(view->GetActiveLayer(), l);
  EXPECT_EQ(w.cursor().shape(), Qt::DragMoveCursor);
  const int steps = view->History->Count();
  mouse::Press(&w, 151, 151);
  mouse::Move(&w, 171, 161, Qt::LeftButton);
  // Each move counts from the press at (151, 151), not from the previous move. The end point gives
  // (30, 20), so left 100 becomes 130 and top 100 becomes 120; adding up both moves would give
  // 150.
  mouse::Move(&w, 181, 171, Qt::LeftButton);
  mouse::Release(&w, 181, 171);
  EXPECT_NEAR(l->Location().Left, 130, 1e-3);
  EXPECT_NEAR(l->Location().Top, 120, 1e-3);
  EXPECT_NEAR(l->Location().Right, 230, 1e-3);
  // Two moves and a release, but one undo step for the whole drag.
  EXPECT_EQ(view->History->Count(), steps + 1);

  const QImage shot = w.grab().toImage();
  ASSERT_EQ(shot.width(), 802);
  // On screen the square now covers 131 to 231 by 121 to 221. Point (225, 215) further down lies
  // beyond its old extent, so it is black only if the repaint followed the move.
  EXPECT_EQ(shot.pixel(150, 150), 0xFF000000u);  // inside the moved square
  EXPECT_EQ(shot.pixel(110, 110), 0xFFFFFFFFu);  // where it was, now the page
  EXPECT_EQ(shot.pixel(225, 215), 0xFF000000u);
  // The handles are on screen, not in the buffer.
  EXPECT_EQ(shot.pixel(131, 121), 0xFFFF0000u);
  EXPECT_NE(view->Buffer().Pixel(131, 121), kHandleRed);

  view->History->Undo();
  EXPECT_NEAR(l->Location().Left, 100, 1e-3);
  // The widget is destroyed before the view, so it has to withdraw as the view's canvas first.
  w.SetView(nullptr);
  EXPECT_EQ(view->Canvas(), nullptr);
}

TEST(VexViewCursors, EngineCursorNumbersMapToWindowCursors) {
  // Numbers without a cursor of their own, such as 12345, end at the arrow. No engine is needed,
  // since the mapping is a static function.
  const std::pair<int, Qt::CursorShape> cases[] = {
      {0, Qt::ArrowCursor},    {-12, Qt::DragMoveCursor}, {-22, Qt::SizeAllCursor},  {-7, Qt::SizeVerCursor},
      {-9, Qt::SizeHorCursor}, {-8, Qt::SizeFDiagCursor}, {-6, Qt::SizeBDiagCursor}, {-21, Qt::PointingHandCursor},
      {-1, Qt::ArrowCursor},   {12345, Qt::ArrowCursor},
  };
  for (const auto& [number, shape] : cases) EXPECT_EQ(VexViewWidget::CursorShapeOf(number), shape) << number;
}

}  // namespace
