/*
 * Draws lines into small frames and reads single pixels back to pin down how coverage is split
 * between neighbouring pixels, how lines are clipped and what each pixel depth does. Most checks
 * read the blue byte of a white line on a black 24-bit frame, where the value directly shows the
 * blend weight. The 8-bit case fills the shared game and default palettes first and empties them
 * again at the end.
 */
#include "frame/AntialiasedLine.h"

#include <gtest/gtest.h>

#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "frame/Frame.h"

namespace {

const CColor kWhite = CColor::CColorRGBA(255, 255, 255, 255);

// Blue byte of a pixel of a 24-bit frame, by buffer position.
uint32_t Blue(CFrame& frame, int32_t x, int32_t y) {
  // GetPixelValue takes coordinates that include the frame's offset, so the offset is added to
  // reach a buffer position.
  return frame.GetPixelValue(x + frame.GetOffsetX(), y + frame.GetOffsetY()) & 0xFF;
}

}  // namespace

TEST(AntialiasedLine, HorizontalLineAtAnIntegerRow) {
  CFrame frame;
  frame.Create(10, 6, 24);
  // Both ends are drawn, giving columns 1 to 6. The row has no fraction, so the rows above and
  // below get nothing.
  DrawAntialiasedLine(&frame, 1.0f, 2.0f, 6.0f, 2.0f, kWhite);
  for (int32_t x = 0; x < 10; ++x) {
    // Weight 255 moves a channel by 255 * 255 / 256, truncated.
    EXPECT_EQ(Blue(frame, x, 2), x >= 1 && x <= 6 ? 254u : 0u) << x;
    EXPECT_EQ(Blue(frame, x, 3), 0u) << x;
    EXPECT_EQ(Blue(frame, x, 1), 0u) << x;
  }
}

TEST(AntialiasedLine, DiagonalsPointsAndSubpixelRows) {
  CFrame frame;
  frame.Create(10, 10, 24);
  DrawAntialiasedLine(&frame, 0.0f, 0.0f, 5.0f, 5.0f, kWhite);  // walked along x
  for (int32_t i = 0; i <= 5; ++i) EXPECT_EQ(Blue(frame, i, i), 254u) << i;
  EXPECT_EQ(Blue(frame, 6, 6), 0u);

  // The diagonal lit pixel (3, 3), which the next check reads.
  frame.ClearAll();
  // The fraction 0.5 gives the lower pixel weight 128 and the upper one the remaining 127 of 255.
  // Truncated, these yield 127 and 126.
  DrawAntialiasedLine(&frame, 3.0f, 3.5f, 3.0f, 3.5f, kWhite);  // one step, two pixels
  EXPECT_EQ(Blue(frame, 3, 3), 255u * 127 / 256);
  EXPECT_EQ(Blue(frame, 3, 4), 255u * 128 / 256);
  EXPECT_EQ(Blue(frame, 4, 3), 0u);
}

TEST(AntialiasedLine, EdgesOffsetsAndDepths) {
  CFrame frame;
  frame.Create(10, 10, 24);
  // The second pixel of each blended pair would fall in column 10, outside the frame.
  DrawAntialiasedLine(&frame, 9.0f, 0.0f, 9.0f, 9.0f, kWhite);  // last column: tested pixels
  for (int32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(Blue(frame, 9, y), 254u) << y;
    EXPECT_EQ(Blue(frame, 0, y), 0u) << y;  // nothing spilt into the next row
  }
  frame.ClearAll();
  DrawAntialiasedLine(&frame, 20.0f, 20.0f, 30.0f, 25.0f, kWhite);
  // -1e20 does not fit in an int32_t, so the line has to be clipped or rejected before its ends
  // become integers.
  DrawAntialiasedLine(&frame, -1e20f, 3.0f, -5.0f, 3.0f, kWhite);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(frame.GetPixelValue(x, y), 0u);
  }

  CFrame moved;
  moved.Create(10, 10, 16);
  moved.SetOffset(10, 20);
  // With the offset (10, 20) this line covers columns 2 to 5 of buffer row 5.
  DrawAntialiasedLine(&moved, 12.0f, 25.0f, 15.0f, 25.0f, CColor::CColorRGBA(255, 0, 0, 255));
  EXPECT_NE(moved.GetPixelValue(12, 25), 0u);
  EXPECT_NE(moved.GetPixelValue(15, 25), 0u);
  EXPECT_EQ(moved.GetPixelValue(16, 25), 0u);
  EXPECT_EQ(moved.GetPixelValue(12, 26), 0u);

  CFrame deep;
  deep.Create(4, 4, 32);
  DrawAntialiasedLine(&deep, 0.0f, 1.0f, 3.0f, 1.0f, kWhite);
  EXPECT_EQ(deep.GetPixelValue(1, 1), 0u);  // 32-bit frames draw their lines otherwise
}

TEST(AntialiasedLine, MulDivRoundsToNearest) {
  // The quotients are 21845.33, 43690.67 and -43690.67, so halves and signs round by magnitude. A
  // zero divisor gives -1.
  EXPECT_EQ(MulDiv(1, 65536, 3), 21845);
  EXPECT_EQ(MulDiv(2, 65536, 3), 43691);
  EXPECT_EQ(MulDiv(-2, 65536, 3), -43691);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(AntialiasedLine, EightBitLinesLoseTheirFraction) {
  CPalette& game = GetGamePalette();
  CPalette& inverse = GetDefaultPalette();
  game.SetKind(CPalette::kColors);
  // A grey ramp where index equals brightness, so white is entry 255 and the untouched background
  // is 0.
  for (int32_t i = 0; i < 256; ++i) game.SetEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
  inverse.BuildInverseTable(&game, CPalette::kInverse555, 0, 256);
  CFrame frame;
  frame.Create(12, 6, 8);
  CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  white.SetCachedPaletteIndex(255);
  // The ends are cut to (0, 0) and (10, 3). Rounding would give (1, 1) and (11, 4), which the
  // checks on pixels (0, 0) and (11, 3) tell apart.
  DrawAntialiasedLine(&frame, 0.6f, 0.6f, 10.6f, 3.6f, white);
  EXPECT_NE(frame.GetPixelValue(0, 0), 0u);
  EXPECT_NE(frame.GetPixelValue(10, 3), 0u);
  EXPECT_EQ(frame.GetPixelValue(11, 3), 0u);
  EXPECT_EQ(frame.GetPixelValue(0, 2), 0u);
  game.SetKind(CPalette::kEmpty);
  inverse.SetKind(CPalette::kEmpty);
}
