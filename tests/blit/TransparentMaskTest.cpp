/*
 * Draws small frames through the blit types at different pairs of source and destination depths
 * and reads single pixels back. The fixture first builds the shared colour tables, then loads one
 * palette both into the shared palette tables and into the blit type. A test fills the frames,
 * blits and compares. Blit returns false when the destination rectangle lies wholly outside the
 * frame, but true when the depths have no kernel or the palette is empty, so the tests check
 * pixels as well as the result. The last test covers the tinted and additive 32-bit types, which
 * depend on the global BlitTint.
 */
#include <gtest/gtest.h>

#include "BlitTestFrame.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"

using blittest::CTestFrame;

namespace {

class TransparentMask : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlitColorTables();
    CPalette palette;
    palette.SetKind(CPalette::kColors);
    // Gives each index its own colour, and entry 0 is pure green (0, 255, 0), so drawing index 0
    // by mistake would show on any background used here.
    for (int i = 0; i < 256; ++i) palette.SetEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    BuildPaletteColorTables(palette);
    // The type needs its own copy besides the shared tables: emptying this one alone stops drawing
    // at 24 and 32 bits.
    m_Type.GetPalette()->CopyFrom(palette);
  }

  // Blits the whole source at (0, 0) of dest.
  bool BlitWhole(CTestFrame& source, CTestFrame& dest) {
    return dest.Blit(&source, CRect{0, 0, source.GetWidth(), source.GetHeight()},
                     CRect{0, 0, source.GetWidth(), source.GetHeight()}, &m_Type);
  }

  CTransparentMaskBlitType m_Type;
};

// Indexed by depth / 8, the bytes per pixel, so slot 0 is a filler. Each value is 0x77 in every
// byte of the pixel.
const uint32_t kBackground[] = {0, 0x77, 0x7777, 0x777777, 0x77777777};

}  // namespace

TEST_F(TransparentMask, IndexZeroDrawsNothingAtEveryDepth) {
  for (int32_t depth : {8, 16, 24, 32}) {
    CTestFrame source(3, 2, 8);
    // The other five pixels keep the frame's initial value 0, the index that must not be drawn.
    source.Put(1, 0, 5);
    CTestFrame dest(3, 2, depth);
    dest.FillValue(kBackground[depth / 8]);
    EXPECT_TRUE(BlitWhole(source, dest)) << depth;
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        if (x == 1 && y == 0) {
          EXPECT_NE(dest.Value(x, y), kBackground[depth / 8]) << depth;
        } else {
          EXPECT_EQ(dest.Value(x, y), kBackground[depth / 8]) << depth << " at " << x << "," << y;
        }
      }
    }
    EXPECT_TRUE(dest.GuardsIntact()) << depth;
  }
}

TEST_F(TransparentMask, IndicesBecomeTheirPaletteColours) {
  CTestFrame source(1, 1, 8);
  source.Put(0, 0, 10);
  CTestFrame d16(1, 1, 16), d24(1, 1, 24), d32(1, 1, 32), d8(1, 1, 8);
  // From 8 to 8 bits the index itself is copied; the deeper destinations get the colour behind it.
  BlitWhole(source, d8);
  BlitWhole(source, d16);
  BlitWhole(source, d24);
  BlitWhole(source, d32);
  // Entry 10: red 10, green 245, blue 5.
  EXPECT_EQ(d8.Value(0, 0), 10u);
  EXPECT_EQ(d16.Value(0, 0), Palette565Table[10]);
  EXPECT_EQ(d24.Value(0, 0), 0x0AF505u);
  EXPECT_EQ(d32.Value(0, 0), 0xFF0AF505u);
  // The palette pointer is set only for the time of a blit and must be null again afterwards.
  EXPECT_EQ(CurrentBlitPalette, nullptr);
}

TEST_F(TransparentMask, AnEmptyPaletteDrawsNothing) {
  m_Type.GetPalette()->FreeData();
  CTestFrame source(2, 1, 8);
  source.FillValue(9);
  for (int32_t depth : {24, 32}) {
    CTestFrame dest(2, 1, depth);
    dest.FillValue(kBackground[depth / 8]);
    // An empty palette still counts as a successful blit; only the pixels show that nothing was
    // drawn.
    EXPECT_TRUE(BlitWhole(source, dest));
    EXPECT_EQ(dest.Value(0, 0), kBackground[depth / 8]);
    EXPECT_EQ(dest.Value(1, 0), kBackground[depth / 8]);
  }
}

TEST_F(TransparentMask, SixteenBitKeysAndExpansion) {
  CTestFrame source(3, 1, 16);
  source.Put(0, 0, 0);
  source.Put(1, 0, 11);  // blue 11 only
  source.Put(2, 0, 0xFFFF);
  CTestFrame d16(3, 1, 16), d24(3, 1, 24), d32(3, 1, 32);
  // Non-zero backgrounds are needed to tell a skipped key from a key drawn as black.
  d16.FillValue(0x1234);
  d24.FillValue(0x777777);
  d32.FillValue(0x77777777);
  BlitWhole(source, d16);
  BlitWhole(source, d24);
  BlitWhole(source, d32);
  EXPECT_EQ(d16.Value(0, 0), 0x1234u);
  EXPECT_EQ(d16.Value(1, 0), 11u);
  EXPECT_EQ(d24.Value(0, 0), 0x777777u);  // the key is skipped onto 24 bits
  EXPECT_EQ(d24.Value(1, 0), 91u);        // 5-bit 11 expands to 91, not 90
  EXPECT_EQ(d24.Value(2, 0), 0xFFFFFFu);
  EXPECT_EQ(d32.Value(0, 0), 0xFF000000u);  // ...but not onto 32 bits
  EXPECT_EQ(d32.Value(1, 0), 0xFF00005Bu);
  EXPECT_EQ(d32.Value(2, 0), 0xFFFFFFFFu);
}

TEST_F(TransparentMask, TwentyFourBitCopies) {
  CTestFrame source(2, 1, 24);
  source.Put(0, 0, 0);
  source.Put(1, 0, 0x123456);
  CTestFrame d24(2, 1, 24), d32(2, 1, 32);
  d24.FillValue(0x777777);
  BlitWhole(source, d24);
  BlitWhole(source, d32);
  // A 24-bit source has no key value: 0 is drawn as black over the 0x777777 background, and as
  // opaque black at 32 bits.
  EXPECT_EQ(d24.Value(0, 0), 0u);
  EXPECT_EQ(d24.Value(1, 0), 0x123456u);
  EXPECT_EQ(d32.Value(0, 0), 0xFF000000u);
  EXPECT_EQ(d32.Value(1, 0), 0xFF123456u);
}

TEST_F(TransparentMask, ThirtyTwoBitAlphaThresholds) {
  struct Case {
    uint32_t alpha;
    uint32_t expected;
  };
  // Source bytes 200 (and its alpha) over zero bytes: each byte becomes (s * (a / 2)) >> 7.
  const Case cases[] = {
      {3, 0u}, {4, 0x00030303u}, {250, 0xF4C3C3C3u}, {251, 0xFBC8C8C8u}, {255, 0xFFC8C8C8u}};
  for (const Case& c : cases) {
    CTestFrame source(1, 1, 32), dest(1, 1, 32);
    source.Put(0, 0, (c.alpha << 24) | 0xC8C8C8u);
    BlitWhole(source, dest);
    EXPECT_EQ(dest.Value(0, 0), c.expected) << c.alpha;
  }
}

TEST_F(TransparentMask, ThirtyTwoBitHalfAlphaScalesTheSourceAlpha) {
  m_Type.SetAlpha(0.5f);
  CTestFrame source(1, 1, 32), dest(1, 1, 32);
  source.Put(0, 0, 0xC8C8C8C8u);  // alpha 200: drawn with a = 200 * 128 / 256 = 100
  BlitWhole(source, dest);
  EXPECT_EQ(dest.Value(0, 0), 0x4E4E4E4Eu);  // (200 * 50) >> 7 = 78
  // The test never sets AlphaLevelRow itself, so this shows that the type's alpha has selected the
  // half-level row, where full source alpha becomes 128.
  EXPECT_EQ(AlphaLevelRow[255], 128u);
}

TEST_F(TransparentMask, ThirtyTwoOntoTwentyFour) {
  CTestFrame source(3, 1, 32), dest(3, 1, 24);
  source.Put(0, 0, 0xFD102030u);  // 253 copies
  source.Put(1, 0, 0x00102030u);  // 0 leaves the destination
  source.Put(2, 0, 0xFCFFFFFFu);  // 252 blends
  dest.FillValue(0x777777);
  BlitWhole(source, dest);
  EXPECT_EQ(dest.Value(0, 0), 0x102030u);
  EXPECT_EQ(dest.Value(1, 0), 0x777777u);
  EXPECT_EQ(dest.Value(2, 0), BlendArgbOver24(0x777777, 0xFCFFFFFF, 252));
  // Guards the threshold: a copy at 252 would give white, so this pixel must really have been
  // blended.
  EXPECT_NE(dest.Value(2, 0), 0xFFFFFFu);

  // Any alpha other than exactly 1.0 takes the level path: 252 then copies (above 250).
  m_Type.SetAlpha(0.9999f);
  // Without the refill, pixel 2 would start from the result of the first blit.
  dest.FillValue(0x777777);
  BlitWhole(source, dest);
  EXPECT_EQ(dest.Value(2, 0), 0xFFFFFFu);
}

TEST_F(TransparentMask, ThirtyTwoOntoSixteenBlendsByTheSourceAlpha) {
  CTestFrame source(3, 1, 32), dest(3, 1, 16);
  source.Put(0, 0, 0xFFFFFFFFu);
  source.Put(1, 0, 0x00FFFFFFu);
  source.Put(2, 0, 0x80FF0000u);
  dest.FillValue(0);
  BlitWhole(source, dest);
  EXPECT_EQ(dest.Value(0, 0), 0xFFFFu);
  // The last argument is 255 for both of these pixels although their own alphas are 0 and 0x80,
  // unlike the 24-bit test, which passes the source alpha there.
  EXPECT_EQ(dest.Value(1, 0), BlendArgbOver565(0, 0x00FFFFFF, 255));
  EXPECT_EQ(dest.Value(2, 0), BlendArgbOver565(0, 0x80FF0000, 255));
}

TEST_F(TransparentMask, PairsWithoutAKernelDrawNothing) {
  CTestFrame source(2, 2, 32), dest(2, 2, 8);
  source.FillValue(0xFFFFFFFF);
  dest.FillValue(7);
  // A true result does not mean that anything was drawn: 32 to 8 bits and 24 to 16 bits have no
  // kernel and leave the destination alone.
  EXPECT_TRUE(BlitWhole(source, dest));
  EXPECT_EQ(dest.Value(0, 0), 7u);
  CTestFrame s24(2, 2, 24), d16(2, 2, 16);
  s24.FillValue(0xFFFFFF);
  EXPECT_TRUE(BlitWhole(s24, d16));
  EXPECT_EQ(d16.Value(1, 1), 0u);
}

TEST_F(TransparentMask, DispatchClipsAndPlacesByOffsets) {
  CTestFrame source(4, 4, 8), dest(200, 200, 8);
  source.FillValue(3);
  EXPECT_FALSE(dest.Blit(&source, CRect{0, 0, 4, 4}, CRect{300, 300, 304, 304}, &m_Type));
  EXPECT_FALSE(dest.Blit(&source, CRect{0, 0, 4, 4}, CRect{-10, 0, -6, 4}, &m_Type));

  // The source offset is added to the position: 100 - 10 = 90 and 100 - 5 = 95, so the 4 by 4
  // frame covers x 90 to 93 and y 95 to 98.
  source.SetOffset(-10, -5);
  EXPECT_TRUE(dest.BlitAt(&source, 100, 100, &m_Type));
  EXPECT_EQ(dest.Value(90, 95), 3u);
  EXPECT_EQ(dest.Value(93, 98), 3u);
  EXPECT_EQ(dest.Value(89, 95), 0u);
  EXPECT_EQ(dest.Value(94, 95), 0u);

  dest.SetOffset(50, 50);
  // The destination offset is subtracted: x is 60 - 10 - 50 = 0 and y is 60 - 5 - 50 = 5.
  EXPECT_TRUE(dest.BlitAt(&source, 60, 60, &m_Type));
  EXPECT_EQ(dest.Value(0, 5), 3u);  // frame (50, 55) is buffer (0, 5)
  EXPECT_TRUE(dest.GuardsIntact());
}

TEST_F(TransparentMask, SourceRectanglesReachingOutsideTheSourceReadOnlyInside) {
  for (int32_t depth : {8, 16, 24, 32}) {
    CTestFrame source(4, 4, depth), dest(10, 10, depth);
    // The fill must be non-zero, or the key or a zero alpha would hide the drawing. The mask cuts
    // 0x010101 to the depth, giving 1 at 8 bits and 0x0101 at 16. The inner choice keeps the shift
    // count below 32.
    source.FillValue(depth == 32 ? 0xFFFFFFFFu : 0x010101u & ((1u << (depth == 32 ? 31 : depth)) - 1));
    // Clipping the source from -2 to 0 has to move the destination by the same 2 pixels, so
    // drawing starts at 1 + 2 = 3 and covers 3 to 6, not 1 to 4.
    EXPECT_TRUE(dest.Blit(&source, CRect{-2, -2, 6, 6}, CRect{1, 1, 9, 9}, &m_Type)) << depth;
    EXPECT_EQ(dest.Value(2, 2), 0u) << depth;
    EXPECT_NE(dest.Value(3, 3), 0u) << depth;
    EXPECT_NE(dest.Value(6, 6), 0u) << depth;
    EXPECT_EQ(dest.Value(7, 7), 0u) << depth;
    // A destination rectangle larger than the source rectangle draws only the source's size.
    CTestFrame dest2(10, 10, depth);
    dest2.Blit(&source, CRect{0, 0, 2, 2}, CRect{0, 0, 8, 8}, &m_Type);
    EXPECT_NE(dest2.Value(1, 1), 0u) << depth;
    EXPECT_EQ(dest2.Value(2, 2), 0u) << depth;
    EXPECT_TRUE(dest.GuardsIntact() && dest2.GuardsIntact() && source.GuardsIntact()) << depth;
  }
}

TEST(CopyTypes, TintedAndAdditiveThirtyTwoBit) {
  // This test does not use the fixture, so it has to build the colour tables itself.
  BuildBlitColorTables();
  CBlitType32To32A tinted;
  CBlitType32To32B additive;
  CTestFrame source(1, 1, 32), dest(1, 1, 32);
  source.Put(0, 0, 0xFFFFFFFFu);
  BlitTint = 0xFF8000FFu;  // alpha 255, red 128, green 0, blue 255
  dest.FillValue(0x11101010u);
  dest.Blit(&source, CRect{0, 0, 1, 1}, CRect{0, 0, 1, 1}, &tinted);
  // t = 254: copied as tinted colour with alpha byte 0.
  EXPECT_EQ(dest.Value(0, 0), 0x007F00FEu);
  dest.FillValue(0x11FA1010u);
  dest.Blit(&source, CRect{0, 0, 1, 1}, CRect{0, 0, 1, 1}, &additive);
  // Red 250 + 127 and blue 16 + 254 both pass 255 and stop at 0xFF. Green gains 0, and the
  // destination keeps its alpha byte 0x11.
  EXPECT_EQ(dest.Value(0, 0), 0x11FF10FFu);
  // BlitTint is global, so it goes back to opaque white for whatever runs next.
  BlitTint = 0xFFFFFFFFu;
}
