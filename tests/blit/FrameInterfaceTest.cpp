/*
 * Checks the drawing helpers that CFrameInterface builds from a few primitives. A recording
 * subclass stores the rectangles and line ends it receives instead of drawing them, so a test can
 * compare the exact calls a helper breaks down into. Hit testing uses an object that paints one
 * pixel, and the outline test decodes a hand-built run-length frame into a real one.
 */
#include "blit/FrameInterface.h"

#include <vector>

#include <gtest/gtest.h>

#include "BlitTestFrame.h"
#include "blit/BlitTables.h"
#include "frame/Frame.h"

namespace {

// Records every FillRect and DrawLineThin it is asked for.
class CRecordingFrame : public blittest::CTestFrame {
 public:
  CRecordingFrame() : CTestFrame(4, 4, 32) {}
  void FillRect(const CRect& rect, const CColor&) override { fills.push_back(rect); }
  void FillRectBlended(const CRect& rect, const CColor&) override { blended.push_back(rect); }
  // Both end points are packed into one CRect, so right and bottom hold the last pixel drawn here,
  // not the one after it.
  void DrawLineThin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CColor&) override {
    lines.push_back(CRect{x1, y1, x2, y2});
  }
  std::vector<CRect> fills, blended, lines;
};

class CPaintPixel : public CRenderableObject {
 public:
  CPaintPixel(int32_t x, int32_t y, CColor colour) : m_PaintX(x), m_PaintY(y), m_Paint(colour) {}
  bool Render(CFrameInterface* frame) override {
    frame->SetPixel(m_PaintX, m_PaintY, m_Paint);
    return true;
  }
  int32_t m_PaintX, m_PaintY;
  CColor m_Paint;
};

}  // namespace

TEST(FrameInterface, RegistryRecords) {
  ClassInfo* frame = CFrameInterface::SGetClassInfo();
  EXPECT_STREQ(frame->GetName(), "CFrameInterface");
  EXPECT_EQ(frame->GetParent(), nullptr);
  EXPECT_TRUE(frame->IsAbstract());
  EXPECT_FALSE(frame->IsDerivedFrom(CObject::SGetClassInfo()));
  ClassInfo* renderable = CRenderableObject::SGetClassInfo();
  EXPECT_EQ(renderable->GetParent(), CObject::SGetClassInfo());
  EXPECT_TRUE(renderable->IsAbstract());
}

TEST(FrameInterface, RectangleOutlineSortsItsCorners) {
  CRecordingFrame forward, reversed;
  forward.DrawRectOutline(CRect{1, 2, 5, 6}, ColorWhite);
  reversed.DrawRectOutline(CRect{5, 6, 1, 2}, ColorWhite);
  ASSERT_EQ(forward.fills.size(), 4u);
  EXPECT_EQ(forward.fills, reversed.fills);
  // The strips come in the order top, bottom, left, right, one pixel thick. With right 5 and
  // bottom 6 outside, the last column is 4 and the last row 5.
  EXPECT_EQ(forward.fills[0], (CRect{1, 2, 5, 3}));
  EXPECT_EQ(forward.fills[1], (CRect{1, 5, 5, 6}));
  EXPECT_EQ(forward.fills[2], (CRect{1, 2, 2, 6}));
  EXPECT_EQ(forward.fills[3], (CRect{4, 2, 5, 6}));
  CRecordingFrame thin;
  thin.DrawRectOutlineCoords(0, 3, 4, 4, ColorWhite);
  EXPECT_EQ(thin.fills[0], thin.fills[1]);  // one pixel high: the same row twice
}

TEST(FrameInterface, CoordinateHelpers) {
  CRecordingFrame frame;
  // Left 5 is past right 4. The blended helper drops such a rectangle, while FillRectCoords passes
  // it on as it is.
  frame.FillRectBlendedCoords(5, 0, 4, 2, ColorWhite);
  EXPECT_TRUE(frame.blended.empty());
  frame.FillRectCoords(5, 0, 4, 2, ColorWhite);
  EXPECT_EQ(frame.fills.back(), (CRect{5, 0, 4, 2}));
  // Equal edges are empty but not reversed, and are still forwarded.
  frame.FillRectBlendedCoords(1, 1, 1, 1, ColorWhite);
  EXPECT_EQ(frame.blended.size(), 1u);
  frame.DrawBevelRect(CRect{0, 0, 4, 3}, ColorWhite, ColorBlack);
  ASSERT_EQ(frame.lines.size(), 4u);
  // Line ends are inclusive, so the 4 by 3 rectangle ends at column 3 and row 2.
  EXPECT_EQ(frame.lines[0], (CRect{0, 0, 3, 0}));
  EXPECT_EQ(frame.lines[1], (CRect{0, 2, 3, 2}));
  EXPECT_EQ(frame.lines[2], (CRect{0, 0, 0, 2}));
  EXPECT_EQ(frame.lines[3], (CRect{3, 0, 3, 2}));
  frame.SetOffset(-3, 2);
  // The right edge is the offset plus the width, -3 + 4 = 1, and the hot spot is the offset
  // negated.
  EXPECT_EQ(frame.GetRight(), 1);
  EXPECT_EQ(frame.GetHotSpotX(), 3);
  EXPECT_TRUE(frame.IsPowerOfTwoSized());
  blittest::CTestFrame odd(6, 4, 8);
  EXPECT_FALSE(odd.IsPowerOfTwoSized());
  EXPECT_EQ(odd.GetBytesPerPixelOrOne(), 1);
  EXPECT_EQ(odd.GetPitch(), 6);
}

TEST(FrameInterface, HitTestSeesOnlyChangedPixels) {
  BuildBlitColorTables();
  CPaintPixel paints(7, 9, CColor::CColorRGBA(10, 20, 30, 255));
  CColor seen;
  EXPECT_TRUE(paints.HitTest(7, 9, &seen));
  EXPECT_EQ(seen.GetRed(), 10);
  EXPECT_EQ(seen.GetBlue(), 30);
  EXPECT_EQ(seen.GetFlags() & CColor::kUseDefaultPalette, 0u);
  EXPECT_FALSE(paints.HitTest(8, 9, nullptr));
  // Painting exactly (250, 0, 250, 0) counts as no change, so the object is not hit although
  // Render wrote the pixel.
  CPaintPixel sentinel(1, 1, CColor::CColorRGBA(250, 0, 250, 0));
  EXPECT_FALSE(sentinel.HitTest(1, 1, nullptr));
}

TEST(FrameInterface, OutlineOfATallRunLengthFrame) {
  // More rows than any fixed table would hold: one covered pixel per row.
  const int32_t height = 700;
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  for (int32_t y = 0; y < height; ++y) {
    rows[0].push_back(uint32_t(planes[0].size()));
    // Skips y % 3 columns, stores one literal pixel of value 7, then skips the rest. The counts
    // add up to the width of 5: row 2 gives 2 + 1 + 2.
    planes[0].insert(planes[0].end(), {uint8_t(0x80 | (y % 3)), 0x41, 7, uint8_t(0x80 | (4 - y % 3))});
  }
  CFrame source;
  ASSERT_TRUE(source.CreateRunLength(5, height, kFormat8 | kFormatRunLength5Level, planes, rows));
  EXPECT_TRUE(source.IsPixelSet(0, 0));
  EXPECT_FALSE(source.IsPixelSet(1, 0));
  EXPECT_TRUE(source.IsPixelSet(2, 2));
  EXPECT_TRUE(source.IsPixelSet(0, 699));
  EXPECT_TRUE(source.IsPixelSet(1, 697));
  CFrame dest;
  ASSERT_TRUE(dest.Create(10, height + 10, 32));
  dest.DrawFrameOutline(&source, 2, 3, ColorWhite);
  EXPECT_EQ(dest.GetPixelValue(2, 3), 0xFFFFFFFFu);
  EXPECT_EQ(dest.GetPixelValue(2, 3 + 699), 0xFFFFFFFFu);
  // Row 697 has its pixel in column 1, as 697 % 3 is 1, so with the offset (2, 3) it lands on
  // column 3.
  EXPECT_EQ(dest.GetPixelValue(3, 3 + 697), 0xFFFFFFFFu);
  EXPECT_EQ(dest.GetPixelValue(6, 3), 0u);
}
