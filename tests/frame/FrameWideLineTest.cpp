// Lines on 32-bit frames are drawn as anti-aliased outlines of their width.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "frame/BatchedProxyFrame.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"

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

// End points and width are floats all the way down: a line at y = 5.5 with width 1 covers row 5
// whole and leaves rows 4 and 6, drawn directly or through any proxy (the batch records floats).
TEST(FrameWideLine, FractionalEndPointsAndWidthReachTheFrame) {
  struct Route {
    const char* name;
    void (*draw)(CFrame& frame, float x1, float y1, float x2, float y2, float width);
  };
  const Route routes[] = {
      {"frame", [](CFrame& f, float x1, float y1, float x2, float y2,
                   float w) { f.DrawLine(x1, y1, x2, y2, kRed, w); }},
      {"offset proxy",
       [](CFrame& f, float x1, float y1, float x2, float y2, float w) {
         COffsetProxyFrame proxy(&f, 3, -2);
         proxy.DrawLine(x1 + 3.0f, y1 - 2.0f, x2 + 3.0f, y2 - 2.0f, kRed, w);
       }},
      {"clipped proxy",
       [](CFrame& f, float x1, float y1, float x2, float y2, float w) {
         CClippedProxyFrame proxy(&f);
         proxy.DrawLine(x1, y1, x2, y2, kRed, w);
       }},
      {"offset clipped proxy",
       [](CFrame& f, float x1, float y1, float x2, float y2, float w) {
         COffsetClippedProxyFrame proxy(&f);
         proxy.SetOffset(-4, 1);
         proxy.DrawLine(x1 - 4.0f, y1 + 1.0f, x2 - 4.0f, y2 + 1.0f, kRed, w);
       }},
      {"batched proxy",
       [](CFrame& f, float x1, float y1, float x2, float y2, float w) {
         CBatchedProxyFrame batch(&f);
         batch.DrawLine(x1, y1, x2, y2, kRed, w);
         batch.EndBatch();
         batch.ReplayBatch();
       }},
  };
  for (const Route& route : routes) {
    CFrame frame;
    MakeBlack(frame, 20, 12);
    route.draw(frame, 2.0f, 5.5f, 18.0f, 5.5f, 1.0f);
    EXPECT_EQ(RedAt(frame, 10, 5), 255) << route.name;
    EXPECT_EQ(RedAt(frame, 10, 4), 0) << route.name;
    EXPECT_EQ(RedAt(frame, 10, 6), 0) << route.name;
    // Width 2.5 about y = 5.5 reaches part way into rows 4 and 6, alike.
    MakeBlack(frame, 20, 12);
    route.draw(frame, 2.0f, 5.5f, 18.0f, 5.5f, 2.5f);
    EXPECT_EQ(RedAt(frame, 10, 5), 255) << route.name;
    EXPECT_GT(RedAt(frame, 10, 4), 0) << route.name;
    EXPECT_LT(RedAt(frame, 10, 4), 255) << route.name;
    EXPECT_EQ(RedAt(frame, 10, 4), RedAt(frame, 10, 6)) << route.name;
    EXPECT_EQ(RedAt(frame, 10, 3), 0) << route.name;
  }
}

// A dirty frame marks the box of the end points, floor and ceiling, one pixel wider (in mode 0,
// where the line is not drawn and so no renderer marks its own bounds); end points far outside
// any frame are held in range (no overflow) and a line with no number marks nothing.
TEST(FrameWideLine, DirtyFrameMarksTheEndPointsBox) {
  CDirtyRectFrame frame;
  ASSERT_TRUE(frame.Create(96, 64, 32));
  frame.SetBlitMode(0);
  auto marked = [&] {
    std::vector<CRect> rects;
    frame.VisitDirtyCells(rects, CDirtyRectFrame::DIRTY_MAIN);
    return rects;
  };
  frame.ClearDirtyGrid();
  frame.DrawLine(40.5f, 10.25f, 50.75f, 12.0f, kRed, 8.0f);
  ASSERT_EQ(marked().size(), 1u);
  EXPECT_EQ(marked()[0].left, 39);
  EXPECT_EQ(marked()[0].top, 9);
  EXPECT_EQ(marked()[0].right, 53);
  EXPECT_EQ(marked()[0].bottom, 14);

  frame.ClearDirtyGrid();
  frame.DrawLine(-1.0e30f, 20.0f, 1.0e30f, 20.0f, kRed, 1.0f);
  ASSERT_EQ(marked().size(), 1u);
  EXPECT_EQ(marked()[0].left, 0);
  EXPECT_EQ(marked()[0].right, 96);

  frame.ClearDirtyGrid();
  frame.DrawLine(std::nanf(""), 20.0f, 30.0f, 20.0f, kRed, 1.0f);
  EXPECT_TRUE(marked().empty());
}
