// Lines on 32-bit frames are drawn as anti-aliased outlines of their width.
#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"

namespace {

const CColor kBlack = CColor::CColorRGBA(0, 0, 0, 255);
const CColor kRed = CColor::CColorRGBA(255, 0, 0, 255);

uint8_t RedAt(CFrame& frame, int32_t x, int32_t y) { return uint8_t(frame.GetPixelValue(x, y) >> 16); }

void MakeBlack(CFrame& frame, int32_t width, int32_t height) {
  ASSERT_TRUE(frame.Create(width, height, 32));
  frame.FillAll(kBlack);
}

}  // namespace

TEST(FrameWideLine, HorizontalLineCoversItsWidth) {
  CFrame frame;
  MakeBlack(frame, 40, 30);
  frame.DrawLine(5, 15, 35, 15, kRed, 6);
  // Width 6 about y = 15 covers rows 12 to 17 whole, from x = 5 to 35.
  for (int32_t y = 0; y < 30; ++y) {
    const bool inside = y >= 12 && y < 18;
    EXPECT_EQ(frame.GetPixelValue(20, y), inside ? 0xFFFF0000u : 0xFF000000u) << y;
  }
  EXPECT_EQ(RedAt(frame, 5, 15), 255);
  EXPECT_EQ(RedAt(frame, 34, 15), 255);
  EXPECT_EQ(RedAt(frame, 3, 15), 0);
  EXPECT_EQ(RedAt(frame, 37, 15), 0);
}

TEST(FrameWideLine, DiagonalLineHasSoftEdges) {
  CFrame frame;
  MakeBlack(frame, 40, 40);
  frame.DrawLine(5, 5, 35, 35, kRed, 5);
  // Across the line (perpendicular through (20, 20)): full in the middle, fading to nothing.
  EXPECT_EQ(RedAt(frame, 20, 20), 255);
  int32_t partial = 0;
  for (int32_t d = 0; d < 8; ++d) {
    const uint8_t red = RedAt(frame, 20 + d, 20 - d);
    if (red > 0 && red < 255) ++partial;
    if (d >= 4) {
      EXPECT_EQ(red, 0) << d;
    }
  }
  EXPECT_GE(partial, 1);
  EXPECT_EQ(RedAt(frame, 20, 30), 0);
}

TEST(FrameWideLine, FrameOffsetsAndEdgesClipTheLine) {
  CFrame frame;
  MakeBlack(frame, 20, 20);
  frame.SetOffset(100, 50);
  // Frame coordinates: along the frame's top edge, far past both sides.
  frame.DrawLine(-100000, 50, 100000, 50, kRed, 4);
  for (int32_t x = 100; x < 120; ++x) {
    EXPECT_EQ(RedAt(frame, x, 50), 255) << x;
    EXPECT_EQ(RedAt(frame, x, 51), 255) << x;
    EXPECT_EQ(RedAt(frame, x, 52), 0) << x;
  }
}

TEST(FrameWideLine, ZeroLengthAndZeroWidthDrawNothing) {
  CFrame frame;
  MakeBlack(frame, 10, 10);
  frame.DrawLine(5, 5, 5, 5, kRed, 3);
  frame.DrawLine(1, 1, 8, 8, kRed, 0);
  frame.DrawLine(1, 1, 8, 8, kRed, -2);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(frame.GetPixelValue(x, y), 0xFF000000u) << x << "," << y;
}

TEST(FrameWideLine, TranslucentColourBlends) {
  CFrame frame;
  MakeBlack(frame, 20, 10);
  frame.DrawLine(0, 5, 20, 5, CColor::CColorRGBA(255, 0, 0, 128), 2);
  // ((255 - 0) x 128 x 255 + 0) >> 16 = 127; the alpha byte stays.
  EXPECT_EQ(frame.GetPixelValue(10, 5), 0xFF7F0000u);
}

TEST(FrameWideLine, DirtyFrameDrawsTheLineToo) {
  CDirtyRectFrame frame;
  ASSERT_TRUE(frame.Create(30, 30, 32));
  frame.DrawLine(0, 10, 29, 10, CColor::CColorRGBA(0, 255, 0, 255), 5);
  EXPECT_EQ(frame.GetPixelValue(15, 10), 0xFF00FF00u);
}
