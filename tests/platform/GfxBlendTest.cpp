/*
 * Checks the per-pixel colour mixing functions against fixed results and against each other. A
 * table pins blend and merge, and the later tests compare the master alpha and whole-line variants
 * with those two. Packed values hold alpha in the top byte, then red, green and blue.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Blend.h"

namespace {

struct BlendCase {
  uint32_t f, b, blend, merge;
};

// Hand-computed from the formulas in Blend.h.
const BlendCase kCases[] = {
    {0xFF102030, 0xFF405060, 0xFF102030, 0xFF102030},  // opaque foreground wins
    {0x00102030, 0x80405060, 0x80405060, 0x80405060},  // transparent foreground changes nothing
    {0x80FF0000, 0xFF0000FF, 0xFF80007F, 0xFF80007F},  // half red over opaque blue
    {0x80FF0000, 0x000000FF, 0xFF80007F, 0x80FF0000},  // onto transparent: merge copies
    {0x80FFFFFF, 0x80000000, 0xFF808080, 0xC0AAAAAA},  // over on two half-transparent pixels
};

// In the last row merge gives alpha 128 + 128 - 64 = 192 (0xC0) and colour 255 * 128 / 192 = 170
// (0xAA), while blend ignores the background's alpha and yields an opaque pixel.
TEST(GfxBlend, BlendAndMergeTable) {
  for (const auto& c : kCases) {
    EXPECT_EQ(BlendReg(TColor32(c.f), TColor32(c.b)).argb, c.blend) << std::hex << c.f << " " << c.b;
    EXPECT_EQ(MergeReg(TColor32(c.f), TColor32(c.b)).argb, c.merge) << std::hex << c.f << " " << c.b;
  }
}

TEST(GfxBlend, MergeEqualsBlendOnOpaqueBackground) {
  // The steps 17, 51 and 85 divide 255, so each loop reaches both 0 and 255.
  for (uint32_t fa = 0; fa < 256; fa += 17)
    for (uint32_t fc = 0; fc < 256; fc += 51)
      for (uint32_t bc = 0; bc < 256; bc += 85) {
        const TColor32 f = Color32(uint8_t(fc), uint8_t(255 - fc), uint8_t(fc / 2), uint8_t(fa));
        const TColor32 b = Color32(uint8_t(bc), uint8_t(bc / 3), uint8_t(255 - bc), 255);
        EXPECT_EQ(MergeReg(f, b), BlendReg(f, b));
      }
}

TEST(GfxBlend, MasterAlphaScalesForegroundAlpha) {
  const TColor32 f(0xFFFF0000), b(0xFF0000FF);
  EXPECT_EQ(BlendRegEx(f, b, 255), BlendReg(f, b));
  EXPECT_EQ(BlendRegEx(f, b, 0), b);
  // 255 scaled by 128 is alpha 128, so this matches the table's half red over opaque blue.
  EXPECT_EQ(BlendRegEx(f, b, 128).argb, 0xFF80007Fu);
  EXPECT_EQ(MergeRegEx(f, TColor32(0), 128).argb, 0x80FF0000u);
  // Alpha 128 scaled by 128: (128*128+127)/255 = 64.
  EXPECT_EQ(MergeRegEx(TColor32(0x80FF0000), TColor32(0), 128).argb, 0x40FF0000u);
}

TEST(GfxBlend, CombineMixesAllChannels) {
  // Alpha is mixed like the colours here: 255 * 128 / 255 = 128 in all four channels.
  EXPECT_EQ(CombineReg(TColor32(0xFFFFFFFF), TColor32(0x00000000), 128).argb, 0x80808080u);
  EXPECT_EQ(CombineReg(TColor32(0x12345678), TColor32(0x9ABCDEF0), 255).argb, 0x12345678u);
  EXPECT_EQ(CombineReg(TColor32(0x12345678), TColor32(0x9ABCDEF0), 0).argb, 0x9ABCDEF0u);
}

TEST(GfxBlend, LineVariantsMatchRegisterForms) {
  const TColor32 src[4] = {TColor32(0x80FF0000), TColor32(0x00112233), TColor32(0xFF445566), TColor32(0x40FFFFFF)};
  const TColor32 bg[4] = {TColor32(0xFF0000FF), TColor32(0x80808080), TColor32(0x00000000), TColor32(0x80000000)};
  TColor32 a[4], b[4], c[4];
  // The line functions write over their second argument, so each works on its own copy and bg
  // stays intact for the expected values.
  std::copy(bg, bg + 4, a);
  std::copy(bg, bg + 4, b);
  std::copy(bg, bg + 4, c);
  BlendLine(src, a, 4);
  MergeLine(src, b, 4);
  MergeLineEx(src, c, 4, 100);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a[i], BlendReg(src[i], bg[i]));
    EXPECT_EQ(b[i], MergeReg(src[i], bg[i]));
    EXPECT_EQ(c[i], MergeRegEx(src[i], bg[i], 100));
  }
}

}  // namespace
