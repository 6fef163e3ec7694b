/*
 * Checks the platform layer's basics: rounding and scaling, colour and text conversion, folder
 * lookup, bitmap storage and the heap's handling of large blocks. The tests call the functions
 * directly and share no fixture, but some lean on state of the whole process. The folder tests
 * read XDG_DATA_HOME and TMPDIR, and the heap test changes allocator settings that it does not set
 * back.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/core/PictureHeap.h"
#include "platform/core/TextCodec.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "tests/support/TestEnv.h"

TEST(RoundTest, HalvesGoToEvenAndBadValuesSaturate) {
  struct Case {
    double in;
    int32_t out;
  };
  // 2.5 giving 2 tells half-to-even from half-up. A plain cast of 1e300 or NaN to int32_t is
  // undefined in C++, so these need results of their own: the nearest limit, and 0 for NaN.
  for (const Case c : {Case{0.5, 0},
                       {1.5, 2},
                       {2.5, 2},
                       {-0.5, 0},
                       {-1.5, -2},
                       {12.5, 12},
                       {-16.67, -17},
                       {1e300, INT32_MAX},
                       {-1e300, INT32_MIN},
                       {std::nan(""), 0}})
    EXPECT_EQ(Round(c.in), c.out) << c.in;
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  // The sum is exact in a double and beyond 32 bits; the tie falls to the even 5000000000.
  EXPECT_EQ(Round64(5e9 + 0.5), 5000000000ll);
}

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(1, 1, 2), 1);
  // -0.5 becomes -1 here but 0 in Round, so the two can't be exchanged.
  EXPECT_EQ(MulDiv(-1, 1, 2), -1);
  EXPECT_EQ(MulDiv(3, 1, 2), 2);
  EXPECT_EQ(MulDiv(5, 1, 3), 2);
  EXPECT_EQ(MulDiv(4, 1, 3), 1);
  EXPECT_EQ(MulDiv(100000, 100000, 100000), 100000);  // 64-bit product
  // A zero divisor returns -1, which is also a valid result, as two lines of this test show.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(ColorTest, ConversionsSwapTheByteOrder) {
  const TColor c = RGB(0x12, 0x34, 0x56);
  // TColor keeps red in the lowest byte, TColor32 has alpha on top and blue lowest.
  EXPECT_EQ(c.Value, 0x563412u);
  EXPECT_EQ(Color32FromColor(c).argb, 0xFF123456u);
  EXPECT_EQ(Color32FromColor(c, 0x80).argb, 0x80123456u);
  // The alpha 0x7F is dropped, so a trip through TColor loses opacity.
  EXPECT_EQ(ColorFromColor32(TColor32(0x7F123456)), c);
}

TEST(TextCodecTest, ByteOrderMarkThenUtf8ThenAnsi) {
  const QString word = QString::fromUtf8("Привет");
  EXPECT_EQ(DecodeText(EncodeUtf16LEWithBom(word)), word);
  EXPECT_EQ(DecodeText(EncodeUtf8WithBom(word)), word);
  EXPECT_EQ(DecodeText(word.toUtf8()), word);
  QByteArray be("\xFE\xFF\x04\x1F", 4);
  EXPECT_EQ(DecodeText(be), QString(QChar(0x041F)));
  const QByteArray cp1251("\xCF\xF0\xE8\xE2\xE5\xF2", 6);  // not valid UTF-8
  EXPECT_EQ(DetectTextEncoding(cp1251), TTextEncoding::Ansi);
  // Holds only where the ANSI code page is 1251.
  EXPECT_EQ(DecodeText(cp1251), word);
  EXPECT_EQ(EncodeCodePage(word, 1251), cp1251);
}

TEST(AppPathsTest, ProgramFolderAndSpecialFolders) {
  {
    // The braces end the override before the next check. The backslash becomes a slash and a
    // closing slash is added.
    const testenv::ProgramFolderAt folder(QStringLiteral("/opt\\data"));
    EXPECT_EQ(ProgramFolder(), "/opt/data/");
  }
  EXPECT_TRUE(ProgramFolder().endsWith('/'));
  EXPECT_EQ(SpecialFolderLocation(CSIDL_APPDATA), qEnvironmentVariable("XDG_DATA_HOME") + "/");
  EXPECT_EQ(SpecialFolderLocation(12345), QString());
  EXPECT_EQ(SystemTempFolder(), qEnvironmentVariable("TMPDIR") + "/");
}

TEST(Bitmap32Test, SetSizeZeroFillsAndRefusesGiantSizes) {
  TBitmap32 b;
  EXPECT_TRUE(b.SetSize(3, 2));
  EXPECT_EQ(b.Pixel(2, 1), clTransparent32);
  b.SetPixel(2, 1, clRed32);
  EXPECT_EQ(b.View().pixel(2, 1), 0xFFFF0000u);  // the view shares the pixels
  // A refused size also empties the bitmap: the earlier 3 by 2 pixels are gone, but a later valid
  // SetSize works again.
  EXPECT_FALSE(b.SetSize(100000, 100000));
  EXPECT_TRUE(b.Empty());
  EXPECT_FALSE(b.SetSize(-1, 5));
  EXPECT_TRUE(b.SetSize(4, 4));
  EXPECT_EQ(b.ClipRect, TRect(0, 0, 4, 4));
}

TEST(Bitmap32Test, ShrinkingFarGivesTheStoreBackAndSmallShrinksKeepIt) {
  struct Case {
    int fromW, fromH, toW, toH;
    size_t capacityAfter;  // bytes
  };
  // 100 by 100 takes 40000 bytes. Shrunk to 100 by 40 it needs 16000, under half, and the store is
  // replaced; 100 by 60 needs 24000 and keeps all 40000.
  for (const Case c : {Case{100, 100, 6, 4, 6 * 4 * 4},     // a layer placed far smaller than it was made
                       {100, 100, 100, 40, 100 * 40 * 4},   // below half: given back
                       {100, 100, 100, 60, 100 * 100 * 4},  // above half: kept, no new store
                       {100, 100, 0, 0, 0}}) {
    for (const bool fill : {true, false}) {
      TBitmap32 b;
      ASSERT_TRUE(b.SetSize(c.fromW, c.fromH));
      ASSERT_EQ(b.CapacityBytes(), size_t(c.fromW) * c.fromH * 4);
      if (fill)
        b.SetSize(c.toW, c.toH);
      else
        b.SetSizeForOverwrite(c.toW, c.toH);
      // A store written afresh always fits its pixels; a filled one keeps a modest excess.
      const size_t expected = fill ? c.capacityAfter : size_t(c.toW) * c.toH * 4;
      EXPECT_EQ(b.CapacityBytes(), expected) << c.toW << "x" << c.toH << (fill ? " fill" : " overwrite");
      if (fill && c.toW > 0) {
        // A kept store still holds old pixels, so SetSize has to clear it; after
        // SetSizeForOverwrite the contents are not checked.
        EXPECT_EQ(b.Pixel(c.toW - 1, c.toH - 1), clTransparent32);
      }
    }
  }
}

TEST(PictureHeapTest, PicturesFreedStayInTheHeapForTheNext) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's allocator takes no such settings";
#endif
  KeepFreedPicturesInHeap();
  // A picture of 30 MB: by the allocator's defaults a mapping of its own, made and unmade with
  // each picture.
  constexpr size_t kBytes = 30u << 20;
  const size_t mappedBefore = mallinfo2().hblkhd;
  char* first = static_cast<char*>(std::malloc(kBytes));
  ASSERT_TRUE(first);
  // hblkhd counts bytes in separately mapped blocks; unchanged, it shows that the block came from
  // the heap.
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
  std::memset(first, 1, kBytes);
  // Taken as a number before the free, since a freed pointer's value may no longer be used.
  const uintptr_t firstAddress = reinterpret_cast<uintptr_t>(first);
  std::free(first);
  const size_t keptFree = mallinfo2().fordblks;
  // Had the heap's top been trimmed on free, fewer than 30 MB would be left in fordblks.
  EXPECT_GE(keptFree, kBytes);
  char* second = static_cast<char*>(std::malloc(kBytes));
  ASSERT_TRUE(second);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second), firstAddress);
  std::free(second);
}

TEST(AppPathsTest, ProcessTempFolderIsPrivateAndFollowsTheSystemFolder) {
  const QString t = ProcessTempFolder();
  ASSERT_FALSE(t.isEmpty());
  EXPECT_TRUE(t.startsWith(SystemTempFolder()));
  EXPECT_EQ(QFileInfo(t).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
  EXPECT_EQ(ProcessTempFolder(), t);
  QDir(t).removeRecursively();
  // The path is the same from call to call, but a folder deleted in between must be made again, so
  // remembering the name alone is not enough.
  const QString again = ProcessTempFolder();
  EXPECT_TRUE(QFileInfo(again).isDir());
}
