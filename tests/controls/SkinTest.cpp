/*
 * Checks where skin pictures come from and how they reach the controls. A picture is looked up by
 * name: a usable PNG in the program's Skin folder wins, otherwise the picture is drawn in code at
 * its table size. The test look skips the files and fills the picture with one colour derived from
 * its name, which lets a single pixel tell which picture a control received. The fixture points
 * the data folder at a temporary place through an environment variable.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include "controls/ImageControls.h"
#include "controls/skin/Skin.h"
#include "tests/support/TestEnv.h"

namespace {

// VARNETT_DATA belongs to the whole process, so TearDown removes it; otherwise later tests would
// look for their pictures in this folder.
struct SkinTest : testing::Test {
  QString program;
  void SetUp() override {
    program = testenv::TestDir() + QStringLiteral("/prog/");
    QDir().mkpath(program + QStringLiteral("Skin"));
    qputenv("VARNETT_DATA", program.toLocal8Bit());
  }
  void TearDown() override { qunsetenv("VARNETT_DATA"); }
  void WritePng(const QString& name, int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    // ASSERT leaves only this helper. The calling test is marked as failed but continues with its
    // next line.
    ASSERT_TRUE(img.save(program + QStringLiteral("Skin/") + name + QStringLiteral(".png")));
  }
};

TEST_F(SkinTest, EveryPictureIsDrawnAtItsTableSize) {
  // Sets drop duplicates, so comparing their sizes at the end shows that no two table entries
  // share a name or a test colour.
  QSet<QString> names;
  QSet<uint32_t> colours;
  for (const TSkinPictureSize& entry : SkinPictureSizes()) {
    const QString name = QString::fromLatin1(entry.Name);
    names.insert(name);
    EXPECT_EQ(SkinPictureSize(name), (TSize{entry.Width, entry.Height}));
    for (TSkinLook look : {TSkinLook::slMedia, TSkinLook::slTest}) {
      const TBitmap32 pic = SkinPicture(name, look);
      ASSERT_EQ(pic.Width(), entry.Width) << entry.Name;
      ASSERT_EQ(pic.Height(), entry.Height) << entry.Name;
      // One pixel that is not fully transparent is enough, and both loops end as soon as it is
      // found.
      bool ink = false;
      for (int y = 0; y < pic.Height() && !ink; ++y)
        for (int x = 0; x < pic.Width() && !ink; ++x) ink = pic.Pixel(x, y).A() > 0;
      EXPECT_TRUE(ink) << entry.Name << " draws nothing";
    }
    // The test look: one opaque colour, different for every picture.
    const TBitmap32 test = SkinPicture(name, TSkinLook::slTest);
    // Opposite corners stand for the whole area, and also show that the fill reaches the last row
    // and column.
    EXPECT_EQ(test.Pixel(0, 0), TestSkinColor(name));
    EXPECT_EQ(test.Pixel(test.Width() - 1, test.Height() - 1), TestSkinColor(name));
    EXPECT_EQ(TestSkinColor(name).A(), 255);
    colours.insert(TestSkinColor(name).argb);
  }
  EXPECT_EQ(names.size(), int(SkinPictureSizes().size()));
  EXPECT_EQ(colours.size(), names.size());
  for (const char* needed : {"ScrollBackgroundL", "ScrollThumbDownCenter", "ArrowLeft1", "ArrowRight3", "BallonArrow",
                             "PosbarThumb", "PosbarCutLeft", "PosbarCutRight"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(needed))) << needed;
  EXPECT_EQ(SkinPictureSize(QStringLiteral("ScrollBackgroundC")).cy, 14);
  EXPECT_EQ(SkinPictureSize(QStringLiteral("ArrowLeft1")).cx, 20);
  EXPECT_EQ(SkinPictureSize(QStringLiteral("BallonArrow")), (TSize{12, 8}));
  // An unknown name is no error: it gives an empty picture and a zero size.
  EXPECT_TRUE(SkinPicture(QStringLiteral("NoSuchPicture")).Empty());
  EXPECT_EQ(SkinPictureSize(QStringLiteral("NoSuchPicture")), TSize{});
}

TEST_F(SkinTest, APngOfTheSameNameReplacesTheDrawnPicture) {
  // The file differs from the table in width, 16 against 20, so the width alone shows which source
  // was used.
  WritePng(QStringLiteral("ArrowLeft1"), 16, 30, 0xFF123456);
  const TBitmap32 pic = SkinPicture(QStringLiteral("ArrowLeft1"));
  ASSERT_EQ(pic.Width(), 16);
  ASSERT_EQ(pic.Height(), 30);
  EXPECT_EQ(pic.Pixel(5, 5).argb, 0xFF123456u);
  // The test look never reads files.
  EXPECT_EQ(SkinPicture(QStringLiteral("ArrowLeft1"), TSkinLook::slTest).Width(), 20);

  WritePng(QStringLiteral("ArrowLeft2"), 1025, 4, 0xFF123456);  // too large: ignored
  EXPECT_EQ(SkinPicture(QStringLiteral("ArrowLeft2")).Width(), 20);
  // A file that cannot be decoded is passed over like one that is too large, and the drawn picture
  // takes its place.
  testenv::WriteFile(QStringLiteral("prog/Skin/ArrowLeft3.png"), QByteArray("not a picture"));
  EXPECT_EQ(SkinPicture(QStringLiteral("ArrowLeft3")).Width(), 20);

  // Other skins go through the same rules.
  WritePng(QStringLiteral("OtherPiece"), 3, 3, 0xFF00FF00);
  int painted = 0;
  // Counts its calls, which shows whether the drawing code ran or a file was used instead.
  const TSkinPainter paint = [&](QPainter&, int32_t, int32_t) { ++painted; };
  // The file's own 3 x 3 is returned, not the 9 x 9 asked for, and the painter is not called.
  EXPECT_EQ(MakeSkinPicture(QStringLiteral("OtherPiece"), 9, 9, TSkinLook::slMedia, paint).Width(), 3);
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(MakeSkinPicture(QStringLiteral("Missing"), 9, 7, TSkinLook::slMedia, paint).Height(), 7);
  EXPECT_EQ(painted, 1);
  // The file for this name still exists, yet the test look gives the requested 9 x 7 in the name's
  // colour, down to the last pixel at (8, 6).
  const TBitmap32 test = MakeSkinPicture(QStringLiteral("OtherPiece"), 9, 7, TSkinLook::slTest, paint);
  EXPECT_EQ(test.Pixel(8, 6), TestSkinColor(QStringLiteral("OtherPiece")));
}

TEST_F(SkinTest, DressesTheControls) {
  TImageScrollBar bar;
  ApplyScrollBarSkin(bar, TSkinLook::slTest);
  EXPECT_EQ(bar.ThumbMoveC().Pixel(0, 0), TestSkinColor(QStringLiteral("ScrollThumbMoveC")));
  EXPECT_EQ(bar.BackgroundR().Width(), 6);
  TImageButton arrow;
  // The flag selects the right arrow. Its pictures 1, 2 and 3 go to the normal, move and down
  // states.
  ApplyArrowSkin(arrow, true, TSkinLook::slTest);
  EXPECT_EQ(arrow.NormalImage().Pixel(0, 0), TestSkinColor(QStringLiteral("ArrowRight1")));
  EXPECT_EQ(arrow.MoveImage().Pixel(0, 0), TestSkinColor(QStringLiteral("ArrowRight2")));
  EXPECT_EQ(arrow.DownImage().Pixel(0, 0), TestSkinColor(QStringLiteral("ArrowRight3")));
}

TEST(KeyColorToAlpha, OnlyTheKeyGoesClear) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, Color32(83, 83, 83));
  b.SetPixel(1, 0, Color32(83, 83, 84));
  // 5460819 is 0x535353, that is 83 in each component, the same as the first pixel. The second
  // pixel differs by one in a single component and must stay opaque, so the match is exact and has
  // no tolerance.
  KeyColorToAlpha(b, TColor(5460819));
  EXPECT_EQ(b.Pixel(0, 0).A(), 0);
  EXPECT_EQ(b.Pixel(1, 0).A(), 255);
}

}  // namespace
