// The outline renderer: drawn bounds, placement, clipping, blend modes and what it refuses.
#include "vector/OutlineRenderer.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "ShapeRenderTestSupport.h"
#include "object/ClassList.h"
#include "vector/Shape2D.h"

namespace {

using namespace shapetest;

// A white outline of the shape.
void Prepare(CShape2DOutlineRenderer& outline, CShape2D* shape, float width) {
  // The renderer keeps a plain pointer, so the shape must outlive the draws. Scale, position,
  // clipping and flags are not reset here, which matters when a test uses one renderer for several
  // draws.
  outline.m_pShape = shape;
  outline.m_Width = width;
  outline.m_Colour = kWhite;
}

}  // namespace

// Draw returns false when it has no shape, no points or no usable width. Such a call must write
// nothing, not even the bounds.
TEST(OutlineRenderer, NothingToDrawLeavesFrameAndBoundsAlone) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D line = Line(2, 2, 18, 18);
  CShape2D empty(1, 10);
  struct Case {
    const char* name;
    CShape2D* shape;
    float width;
  };
  // NAN needs its own case because every ordered comparison with it is false: a check written as
  // width <= 0 would let it through.
  const Case cases[] = {{"width 0", &line, 0.0f},
                        {"negative width", &line, -1.0f},
                        {"not a width", &line, NAN},
                        {"no shape", nullptr, 2.0f},
                        {"no points", &empty, 2.0f}};
  for (const Case& c : cases) {
    CShape2DOutlineRenderer outline;
    outline.m_pShape = c.shape;
    outline.m_Width = c.width;
    // Recognisable bounds from before the call, so that any write to them shows.
    outline.m_DrawnBounds = CRect{1, 2, 3, 4};
    EXPECT_FALSE(outline.Draw(&frame)) << c.name;
    EXPECT_EQ(outline.m_DrawnBounds, (CRect{1, 2, 3, 4})) << c.name;
  }
  // MakeFrame fills with opaque black by default, so that is the value an untouched pixel has.
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
}

TEST(OutlineRenderer, BoundsArePixelBoxWidenedByWidth) {
  CFrame frame;
  MakeFrame(frame, 40, 40);
  CShape2D point(1, 10);
  point.MoveTo(10.5f, 7.0f);
  CShape2DOutlineRenderer outline;
  outline.m_pShape = &point;
  outline.m_Width = 2.5f;
  // True means that there was a shape with points and a width, not that a pixel changed.
  EXPECT_TRUE(outline.Draw(&frame));
  // The point's box is rounded outwards, 10.5 to 10 and 11, and the width 2.5 is rounded up to 3.
  // The full width is added on each side, not half of it, giving {7, 4, 14, 10}.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{10 - 3, 7 - 3, 11 + 3, 7 + 3}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);  // a lone move shows nothing

  // Scale about the origin, then the position: (1, 1) x 2 + (10, 0) = (12, 2).
  CShape2D one(1, 10);
  one.MoveTo(1, 1);
  outline.m_pShape = &one;
  outline.m_Width = 1.0f;
  outline.m_Scale = 2.0f;
  outline.m_X = 10.0f;
  EXPECT_TRUE(outline.Draw(&frame));
  // The point (12, 2) widened by 1 on each side.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{11, 1, 13, 3}));

  // The draw switch off: bounds computed and clipped, frame untouched.
  CShape2D line = Line(0, 20, 40, 20);
  outline.m_pShape = &line;
  // The renderer is used again, so the scale and position from the last draw have to be put back.
  outline.m_Scale = 1.0f;
  outline.m_X = 0.0f;
  outline.m_Width = 4.0f;
  outline.m_Visible = 0;
  outline.m_Clipped = 1;
  outline.m_ClipRect = CRect{5, 0, 30, 22};
  EXPECT_TRUE(outline.Draw(&frame));
  // Unclipped, the bounds would be {-4, 16, 44, 24}; the intersection with the clip rectangle cuts
  // the left, right and bottom sides.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{5, 16, 30, 22}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
}

TEST(OutlineRenderer, ScaleAndPositionPlaceTheLine) {
  CFrame frame;
  MakeFrame(frame, 40, 20);
  CShape2D line = Line(1, 2, 6, 2);
  CShape2DOutlineRenderer outline;
  outline.m_pShape = &line;
  // The width is in frame pixels and does not grow with the scale: at scale 2 the line still
  // covers two rows, not four.
  outline.m_Width = 2.0f;
  outline.m_Scale = 2.0f;
  outline.m_X = 10.0f;
  outline.m_Y = 5.0f;
  outline.m_Colour = kWhite;
  ASSERT_TRUE(outline.Draw(&frame));
  // From (12, 9) to (22, 9), rows 8 and 9.
  EXPECT_EQ(frame.GetPixelValue(17, 8), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(17, 9), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(17, 10), 0xFF000000u);
  EXPECT_EQ(frame.GetPixelValue(17, 7), 0xFF000000u);
  // Both probes stand a little beyond the ends at 12 and 22, so the test does not fix how the line
  // ends are shaped.
  EXPECT_EQ(frame.GetPixelValue(9, 9), 0xFF000000u);
  EXPECT_EQ(frame.GetPixelValue(25, 9), 0xFF000000u);
}

TEST(OutlineRenderer, FrameOffsetsMoveTheBufferNotTheBounds) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  frame.SetOffset(5, 5);
  CShape2D line = Line(5, 6, 15, 6);
  CShape2DOutlineRenderer outline;
  Prepare(outline, &line, 2.0f);
  ASSERT_TRUE(outline.Draw(&frame));
  // The bounds stay in frame coordinates: (5, 6) to (15, 6) widened by 2, with no trace of the
  // offset of 5.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{3, 4, 17, 8}));
  // Frame point (5, 5) is buffer pixel (0, 0): the line covers frame rows 5 and 6.
  EXPECT_EQ(frame.GetPixelValue(10, 5), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(10, 6), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(10, 7), 0xFF000000u);
}

TEST(OutlineRenderer, ClosedSquareOutlineLeavesItsInside) {
  CFrame frame;
  MakeFrame(frame, 30, 30);
  CShape2D square = Box(5, 5, 25, 25);
  CShape2DOutlineRenderer outline;
  Prepare(outline, &square, 2.0f);
  ASSERT_TRUE(outline.Draw(&frame));
  // The edges are centred on 5 and 25 and 2 wide, so they fill pixels 4 and 5, and 24 and 25.
  // Starting at 8 and stopping at 21 keeps the probes away from the corner joins.
  for (int32_t i = 8; i < 22; ++i) {
    EXPECT_EQ(RedAt(frame, i, 4), 255) << i;
    EXPECT_EQ(RedAt(frame, i, 25), 255) << i;
    EXPECT_EQ(RedAt(frame, 4, i), 255) << i;
    EXPECT_EQ(RedAt(frame, 25, i), 255) << i;
    EXPECT_EQ(RedAt(frame, i, 15), i == 4 || i == 25 ? 255 : 0) << i;
  }
  EXPECT_EQ(RedAt(frame, 15, 10), 0);
  EXPECT_EQ(RedAt(frame, 1, 1), 0);
}

TEST(OutlineRenderer, CurvesAreDrawnThroughTheirPoints) {
  CFrame frame;
  MakeFrame(frame, 40, 40);
  CShape2D arc(1, 10);
  arc.MoveTo(5, 30);
  arc.Curve3To(20, 0, 35, 30);  // passes through (20, 15)
  CShape2DOutlineRenderer outline;
  Prepare(outline, &arc, 3.0f);
  ASSERT_TRUE(outline.Draw(&frame));
  // The top of the arc is at y = 15, a quarter of 30 from each end point and half of 0 from the
  // control point. The sum of two rows leaves room for antialiasing to share the coverage between
  // them.
  EXPECT_GT(RedAt(frame, 20, 14) + RedAt(frame, 20, 15), 255);
  EXPECT_EQ(RedAt(frame, 20, 5), 0);  // the control point is not on the line
  // The area under the arc stays empty: the curve is stroked, not filled.
  EXPECT_EQ(RedAt(frame, 20, 25), 0);
  // The bounds come from the curve itself. Had they included the control point at y = 0, the top
  // would be -3.
  EXPECT_EQ(outline.m_DrawnBounds.top, 15 - 3);
}

TEST(OutlineRenderer, ClipRectangleAndFrameEdgesBoundTheWrites) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D line = Line(-50, 10, 70, 10);
  CShape2DOutlineRenderer outline;
  Prepare(outline, &line, 4.0f);
  outline.m_Clipped = 1;
  // Left and top are inside the rectangle, right and bottom are not: column 5 is drawn and column
  // 15 is not.
  outline.m_ClipRect = CRect{5, 0, 15, 20};
  ASSERT_TRUE(outline.Draw(&frame));
  EXPECT_EQ(RedAt(frame, 4, 10), 0);
  EXPECT_EQ(RedAt(frame, 5, 10), 255);
  EXPECT_EQ(RedAt(frame, 14, 10), 255);
  EXPECT_EQ(RedAt(frame, 15, 10), 0);
  // The rows are 10 widened by 4 on both sides, and the columns are those of the clip rectangle.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{5, 6, 15, 14}));

  // An empty clip rectangle lets nothing through, however it is written.
  for (const CRect& empty : {CRect{8, 8, 8, 8}, CRect{12, 12, 4, 4}, CRect{100, 100, 200, 200}}) {
    CFrame clean;
    MakeFrame(clean, 20, 20);
    // The three forms are a rectangle of no size, one with its sides swapped, and one wholly
    // outside the frame. Draw still returns true for them.
    outline.m_ClipRect = empty;
    ASSERT_TRUE(outline.Draw(&clean));
    EXPECT_EQ(CountChanged(clean, 0xFF000000u), 0) << empty.left << "," << empty.right;
  }

  // Unclipped, a line far beyond the frame is cut at its edges.
  CFrame wide;
  MakeFrame(wide, 20, 20);
  // Across six million pixels the line falls by one, so within the frame it lies at about y = 10.5
  // and covers row 10 completely at a width of 4.
  CShape2D far = Line(-3e6f, 10, 3e6f, 11);
  outline.m_pShape = &far;
  outline.m_Clipped = 0;
  ASSERT_TRUE(outline.Draw(&wide));
  EXPECT_EQ(RedAt(wide, 0, 10), 255);
  EXPECT_EQ(RedAt(wide, 19, 10), 255);
  EXPECT_EQ(RedAt(wide, 10, 2), 0);
}

TEST(OutlineRenderer, BlendModesFollowTheFlags) {
  const CColor grey = CColor::CColorRGBA(100, 100, 100, 255);
  CShape2D line = Line(0, 5, 20, 5);
  CShape2DOutlineRenderer outline;
  outline.m_pShape = &line;
  outline.m_Width = 2.0f;

  // Additive: a dark line on grey brightens it and never darkens.
  CFrame frame;
  MakeFrame(frame, 20, 10, grey);
  outline.m_Flags = CRenderableObject::kFlagAdditive;
  outline.m_Colour = CColor::CColorRGBA(200, 10, 0, 255);
  ASSERT_TRUE(outline.Draw(&frame));
  // Red would be 300 and is held at 255, green gains 9 of its 10 through rounding down (0x64 to
  // 0x6D), and blue adds nothing to 100.
  EXPECT_EQ(frame.GetPixelValue(10, 5), 0xFFFF6D64u);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 20; ++x) EXPECT_GE(RedAt(frame, x, y), 100);

  // Destination alpha: onto a transparent frame the colour lands with the coverage as alpha.
  CFrame clear;
  // A newly created frame is all zero, which is transparent, so the alpha found later comes from
  // the drawing alone.
  ASSERT_TRUE(clear.Create(20, 10, 32));
  outline.m_Flags = CShape2DOutlineRenderer::kFlagAlphaDest;
  outline.m_Colour = CColor::CColorRGBA(10, 20, 30, 128);
  ASSERT_TRUE(outline.Draw(&clear));
  EXPECT_EQ(clear.GetPixelValue(10, 5), 0x800A141Eu);  // (128 x 255 + 255) >> 8 = 128
  EXPECT_EQ(clear.GetPixelValue(10, 8), 0u);

  // This draws over the line left by the last draw, whose alpha is 128. Adding the alphas would
  // pass 200, so the result tells a maximum from a sum.
  outline.m_Flags = uint32_t(CRenderableObject::kFlagAdditive) | CShape2DOutlineRenderer::kFlagAlphaDest;
  outline.m_Colour = CColor::CColorRGBA(10, 20, 30, 200);
  ASSERT_TRUE(outline.Draw(&clear));
  EXPECT_EQ(clear.GetPixelValue(10, 5) >> 24, 200u);  // the larger of the two alphas
}

TEST(OutlineRenderer, OnlyThirtyTwoBitFramesAreWritten) {
  CShape2D line = Line(0, 5, 20, 5);
  CShape2DOutlineRenderer outline;
  Prepare(outline, &line, 3.0f);
  for (int32_t bits : {8, 16, 24}) {
    CFrame frame;
    ASSERT_TRUE(frame.Create(20, 10, bits));
    EXPECT_TRUE(outline.Draw(&frame)) << bits;
    // The bounds are computed for any depth and are not cut to the frame: x from 0 - 3 to 20 + 3,
    // y from 5 - 3 to 5 + 3.
    EXPECT_EQ(outline.m_DrawnBounds, (CRect{-3, 2, 23, 8})) << bits;
    EXPECT_EQ(CountChanged(frame, 0u), 0) << bits;
  }
  // A frame that was never created has no pixels, and Draw must still come back normally.
  CFrame none;
  EXPECT_TRUE(outline.Draw(&none));
}

TEST(OutlineRenderer, NonFinitePointsDrawNothing) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D shape(1, 10);
  shape.MoveTo(2, 2);
  shape.LineTo(NAN, 5);
  shape.LineTo(INFINITY, 10);
  shape.LineTo(18, 18);
  CShape2DOutlineRenderer outline;
  Prepare(outline, &shape, 2.0f);
  EXPECT_TRUE(outline.Draw(&frame));
  // The finite points are (2, 2) and (18, 18), widened by 2.
  EXPECT_EQ(outline.m_DrawnBounds, (CRect{0, 0, 20, 20}));  // from the finite points
  // All three segments have a non-finite end and are dropped. The finite points on either side are
  // not joined across the gap either.
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);

  // A huge width draws a band, not a crash.
  CShape2D line = Line(0, 10, 20, 10);
  outline.m_pShape = &line;
  // This width is far beyond the range of int32_t, so it has to be limited before it can become
  // pixel bounds. Row 0, ten rows from the line, must still come out white.
  outline.m_Width = 1e30f;
  EXPECT_TRUE(outline.Draw(&frame));
  EXPECT_EQ(RedAt(frame, 10, 0), 255);
}

TEST(OutlineRenderer, ProfileFollowsTheWidth) {
  CFrame frame;
  MakeFrame(frame, 10, 10);
  CShape2D line = Line(0, 5, 10, 5);
  CShape2DOutlineRenderer outline;
  outline.m_pShape = &line;
  outline.m_Width = 7.25f;  // a width no other test uses, so the first draw rebuilds
  ASSERT_TRUE(outline.Draw(&frame));
  // The count is static and the profile is shared between renderers, so it is read after a draw
  // has put this width in place. From then on the same width must not build again.
  const uint32_t builds = CShape2DOutlineRenderer::GetProfileBuildCount();
  ASSERT_TRUE(outline.Draw(&frame));
  EXPECT_EQ(CShape2DOutlineRenderer::GetProfileBuildCount(), builds);
  outline.m_Width = 3.0f;
  ASSERT_TRUE(outline.Draw(&frame));
  EXPECT_EQ(CShape2DOutlineRenderer::GetProfileBuildCount(), builds + 1);
}

TEST(OutlineRenderer, IsARegisteredRenderable) {
  std::unique_ptr<CObject> made(GetClassList()->CreateObjectByName("CShape2DOutlineRenderer", 0, -1, false));
  // The cast gives null if the class list made some other type. Ownership stays with the
  // unique_ptr.
  auto* outline = dynamic_cast<CShape2DOutlineRenderer*>(made.get());
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->m_Width, 1.0f);
  EXPECT_EQ(outline->m_Scale, 1.0f);
  EXPECT_EQ(outline->m_pShape, nullptr);
  EXPECT_EQ(CShape2DOutlineRenderer::SGetClassInfo()->GetParent(), CRenderableObject::SGetClassInfo());

  // Drawn through a frame, and hit where it draws.
  CShape2D line = Line(0, 5, 20, 5);
  outline->m_pShape = &line;
  outline->m_Width = 2.0f;
  CFrame frame;
  MakeFrame(frame, 20, 10);
  frame.DrawRenderable(outline);
  // No colour was set, so the white line also shows the default colour.
  EXPECT_EQ(frame.GetPixelValue(10, 5), 0xFFFFFFFFu);
  // The line covers y from 4 to 6, so row 5 is a hit and row 8 is not.
  EXPECT_TRUE(outline->HitTest(10, 5, nullptr));
  EXPECT_FALSE(outline->HitTest(10, 8, nullptr));

  // Frames find the drawn bounds through the renderable.
  CRenderableObject* renderable = outline;
  // The result points into the renderer itself and is valid no longer than the object.
  EXPECT_EQ(GetRenderableDrawnBounds(renderable), &outline->m_DrawnBounds);
  struct Unmeasured : CRenderableObject {
    bool Render(CFrameInterface*) override { return false; }
  } unmeasured;
  // A renderable that keeps no drawn bounds gives null, so callers have to test for it.
  EXPECT_EQ(GetRenderableDrawnBounds(&unmeasured), nullptr);
}
