// The fill renderer: coverage, drawn bounds, placement, the winding rule, clipping, blend
// modes and what it refuses.
#include "vector/FillRenderer.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ShapeRenderTestSupport.h"
#include "blit/NormalBlitType.h"
#include "frame/DirtyRectFrame.h"
#include "frame/PaletteHolder.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"
#include "vector/AggRenderingBuffer.h"
#include "vector/Shape2D.h"

namespace {

using namespace shapetest;

// The renderer stores the bare pointer, so the shape has to outlive each Draw. White on the black
// test frame makes a pixel's red byte a direct measure of its coverage.
void Prepare(CShape2DFillRenderer& fill, CShape2D* shape, const CColor& colour = kWhite) {
  fill.m_pShape = shape;
  fill.m_Colour = colour;
}

// The red bytes of the frame summed, in whole pixels.
double CoveredArea(CFrame& frame) {
  // Holds only for white drawn on black, where a red byte of 255 is one whole pixel and 127 about
  // half of one.
  double sum = 0.0;
  for (int32_t y = 0; y < frame.GetHeight(); ++y)
    for (int32_t x = 0; x < frame.GetWidth(); ++x) sum += RedAt(frame, x, y);
  return sum / 255.0;
}

// A circle of four cubic arcs.
CShape2D Circle(float cx, float cy, float r) {
  // Each quarter's control points lie k along the tangents at its two ends, about 11.05 for a
  // radius of 20, which brings the cubic very near to a true arc.
  const float k = 0.5522847f * r;
  CShape2D shape(1, 10);
  shape.MoveTo(cx + r, cy);
  shape.Curve4To(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
  shape.Curve4To(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
  shape.Curve4To(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
  shape.Curve4To(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  return shape;
}

}  // namespace

TEST(FillRenderer, NothingToDrawLeavesFrameAndBoundsAlone) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D empty(1, 10);
  // The cast gives both list entries one type; a bare nullptr would keep the list's type from
  // being deduced.
  for (CShape2D* shape : {static_cast<CShape2D*>(nullptr), &empty}) {
    CShape2DFillRenderer fill;
    Prepare(fill, shape);
    // Odd values set beforehand, so an early return that still wrote the bounds would show.
    fill.m_DrawnBounds = CRect{1, 2, 3, 4};
    EXPECT_FALSE(fill.Draw(&frame));
    EXPECT_EQ(fill.m_DrawnBounds, (CRect{1, 2, 3, 4}));
  }
  CShape2D square = Box(0, 0, 10, 10);
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  EXPECT_FALSE(fill.Draw(nullptr));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
}

TEST(FillRenderer, SquareCoversWholeAndPartialPixels) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D square = Box(0, 0, 10, 10);
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  // Half a pixel of shift makes the square span 0.5 to 10.5 on each axis. It then touches 11
  // pixels each way: whole ones inside, halves along the edges and quarters at the corners.
  fill.m_X = 0.5f;
  fill.m_Y = 0.5f;
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{0, 0, 11, 11}));
  for (int32_t i = 1; i < 10; ++i) {
    for (int32_t j = 1; j < 10; ++j) ASSERT_EQ(frame.GetPixelValue(i, j), 0xFFFFFFFFu) << i << "," << j;
    // Half-covered edges: coverage 128, (255 x 255 x 128) >> 16 = 127; the alpha byte stays.
    EXPECT_EQ(frame.GetPixelValue(i, 0), 0xFF7F7F7Fu) << i;
    EXPECT_EQ(frame.GetPixelValue(i, 10), 0xFF7F7F7Fu) << i;
    EXPECT_EQ(frame.GetPixelValue(0, i), 0xFF7F7F7Fu) << i;
    EXPECT_EQ(frame.GetPixelValue(10, i), 0xFF7F7F7Fu) << i;
  }
  // By the same sum as for the edges, (255 x 255 x 64) >> 16 = 63.
  EXPECT_EQ(RedAt(frame, 0, 0), 63);  // a quarter: coverage 64
  EXPECT_EQ(RedAt(frame, 10, 10), 63);
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 11 * 11);

  // Placed on whole pixels, the square covers exactly its 100 pixels.
  CFrame exact;
  MakeFrame(exact, 20, 20);
  fill.m_X = 3.0f;
  fill.m_Y = 4.0f;
  ASSERT_TRUE(fill.Draw(&exact));
  // Right and bottom are exclusive: the last pixels filled are column 12 and row 13.
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{3, 4, 13, 14}));
  EXPECT_EQ(CountChanged(exact, 0xFF000000u), 100);
  EXPECT_EQ(exact.GetPixelValue(3, 4), 0xFFFFFFFFu);
  EXPECT_EQ(exact.GetPixelValue(12, 13), 0xFFFFFFFFu);
}

TEST(FillRenderer, CircleCoversItsArea) {
  CFrame frame;
  MakeFrame(frame, 64, 64);
  CShape2D circle = Circle(32.0f, 32.0f, 20.0f);
  CShape2DFillRenderer fill;
  Prepare(fill, &circle);
  ASSERT_TRUE(fill.Draw(&frame));
  // Centre 32 less and plus the radius 20 gives 12 and 52.
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{12, 12, 52, 52}));
  // Within 0.5 %: the curves are flattened into chords and blending truncates.
  EXPECT_NEAR(CoveredArea(frame), 3.14159265 * 20.0 * 20.0, 6.3);
  EXPECT_EQ(frame.GetPixelValue(32, 32), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(32, 13), 0xFFFFFFFFu);
  // About 25 from the centre, well beyond the radius of 20 though still within the drawn bounds.
  EXPECT_EQ(frame.GetPixelValue(14, 14), 0xFF000000u);  // outside, near the box corner
}

TEST(FillRenderer, NonZeroWindingWhateverTheFillRuleWord) {
  // A five-pointed star in one stroke: its centre pentagon is wound twice.
  for (int32_t rule : {1, 0}) {
    CShape2D star(rule, 10);
    for (int32_t i = 0; i < 5; ++i) {
      // Starts at the top and turns 144 degrees each time, joining every second corner, so the
      // stroke crosses itself and goes round the centre twice.
      const double angle = -3.14159265 / 2 + i * 4 * 3.14159265 / 5;
      const float x = float(30 + 25 * std::cos(angle)), y = float(30 + 25 * std::sin(angle));
      if (i == 0) {
        star.MoveTo(x, y);
      } else {
        star.LineTo(x, y);
      }
    }
    star.ClosePolygon();
    CFrame frame;
    MakeFrame(frame, 60, 60);
    CShape2DFillRenderer fill;
    Prepare(fill, &star);
    ASSERT_TRUE(fill.Draw(&frame));
    // An even-odd rule would leave the twice-wound centre black. It must be filled for both values
    // of the fill rule word.
    EXPECT_EQ(frame.GetPixelValue(30, 30), 0xFFFFFFFFu) << rule;
    EXPECT_EQ(frame.GetPixelValue(30, 10), 0xFFFFFFFFu) << rule;  // a point
    EXPECT_EQ(frame.GetPixelValue(2, 2), 0xFF000000u) << rule;
  }

  // Open sub-paths are closed: a shape of two open triangles fills both.
  CShape2D open(1, 10);
  open.MoveTo(0, 0);
  open.LineTo(10, 0);
  open.LineTo(0, 10);
  // The second move begins a new sub-path and must also end the first one, which has no closing
  // line of its own.
  open.MoveTo(20, 20);
  open.LineTo(30, 20);
  open.LineTo(20, 30);
  CFrame frame;
  MakeFrame(frame, 40, 40);
  CShape2DFillRenderer fill;
  Prepare(fill, &open);
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(frame.GetPixelValue(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(22, 22), 0xFFFFFFFFu);
  // Lies between the two triangles and shows that closing them does not join one to the other.
  EXPECT_EQ(frame.GetPixelValue(12, 12), 0xFF000000u);
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{0, 0, 30, 30}));
}

TEST(FillRenderer, ScalePositionAndFrameOffsets) {
  CFrame frame;
  MakeFrame(frame, 40, 40);
  CShape2D square = Box(0, 0, 20, 20);
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  // Scaling brings the side from 20 down to 10, so 10 x 10 = 100 pixels change.
  fill.m_Scale = 0.5f;
  ASSERT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{0, 0, 10, 10}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 100);

  // Scale first, then the position: (2, 2) x 2 + (10, 5) = (14, 9).
  CShape2D small = Box(2, 2, 4, 4);
  CFrame placed;
  MakeFrame(placed, 40, 40);
  // The same renderer is used again with new values, so nothing of the earlier shape or placement
  // may linger in it.
  fill.m_pShape = &small;
  fill.m_Scale = 2.0f;
  fill.m_X = 10.0f;
  fill.m_Y = 5.0f;
  ASSERT_TRUE(fill.Draw(&placed));
  // The far corner follows the same order: (4, 4) x 2 + (10, 5) = (18, 13), a block of 4 x 4
  // pixels.
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{14, 9, 18, 13}));
  EXPECT_EQ(placed.GetPixelValue(14, 9), 0xFFFFFFFFu);
  EXPECT_EQ(placed.GetPixelValue(17, 12), 0xFFFFFFFFu);
  EXPECT_EQ(CountChanged(placed, 0xFF000000u), 16);

  // Frame point (5, 5) is buffer pixel (0, 0); the bounds stay in frame coordinates.
  CFrame moved;
  MakeFrame(moved, 20, 20);
  moved.SetOffset(5, 5);
  CShape2D inside = Box(5, 5, 10, 10);
  CShape2DFillRenderer offsetFill;
  Prepare(offsetFill, &inside);
  ASSERT_TRUE(offsetFill.Draw(&moved));
  EXPECT_EQ(offsetFill.m_DrawnBounds, (CRect{5, 5, 10, 10}));
  // Reads the first byte in memory, past any offset handling of the pixel accessors, to prove that
  // the shape's corner landed in buffer pixel (0, 0).
  EXPECT_EQ(moved.GetPixels()[0], 255);
  EXPECT_EQ(moved.GetPixelValue(9, 9), 0xFFFFFFFFu);
  EXPECT_EQ(moved.GetPixelValue(10, 10), 0xFF000000u);
  EXPECT_EQ(CountChanged(moved, 0xFF000000u), 25);
}

TEST(FillRenderer, ClipRectangleAndFrameEdgesBoundTheWrites) {
  CShape2D square = Box(2, 2, 18, 18);
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  fill.m_Clipped = 1;
  fill.m_ClipRect = CRect{5, 0, 12, 8};
  CFrame frame;
  MakeFrame(frame, 20, 20);
  ASSERT_TRUE(fill.Draw(&frame));
  // The overlap of the square 2..18 with the clip rectangle: x from 5 to 12 and y from 2 to 8, so
  // 7 x 6 pixels.
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{5, 2, 12, 8}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 7 * 6);
  EXPECT_EQ(frame.GetPixelValue(5, 2), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(11, 7), 0xFFFFFFFFu);

  // A clip rectangle outside the frame, or empty, lets nothing through.
  for (const CRect& clip :
       {CRect{30, 30, 40, 40}, CRect{-10, -10, 0, 0}, CRect{8, 8, 8, 12}, CRect{12, 12, 4, 4}}) {
    CFrame clean;
    MakeFrame(clean, 20, 20);
    fill.m_ClipRect = clip;
    // Draw still returns true when the clip lets nothing through; false is kept for a missing
    // frame or a shape with nothing in it.
    ASSERT_TRUE(fill.Draw(&clean));
    EXPECT_EQ(CountChanged(clean, 0xFF000000u), 0) << clip.left << "," << clip.top;
    const CRect& b = fill.m_DrawnBounds;
    // Tests just that the bounds are empty. Which empty rectangle comes out differs with the clip
    // and is not part of what is promised.
    EXPECT_TRUE(b.left >= b.right || b.top >= b.bottom) << clip.left << "," << clip.top;
  }

  // Unclipped, a shape beyond every edge fills the whole frame and nothing outside it.
  fill.m_Clipped = 0;
  // The first reach is ordinary; 1e30 lies far beyond what a 32-bit integer can hold, so
  // coordinates have to be limited before they become pixel numbers.
  for (float reach : {10.0f, 1e7f, 1e30f}) {
    CShape2D huge = Box(-reach, -reach, 20 + reach, 20 + reach);
    fill.m_pShape = &huge;
    CFrame whole;
    MakeFrame(whole, 20, 20);
    // The frame now shows x from -3 to 16 and y from 4 to 23, which even the smallest reach, -10
    // to 30, covers.
    whole.SetOffset(-3, 4);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(fill.Draw(&whole));
    // The time limit catches work that grows with the size of the shape and not with that of the
    // frame.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << reach;
    // Compared with white here, not black: a count of 0 means that the whole frame was filled.
    EXPECT_EQ(CountChanged(whole, 0xFFFFFFFFu), 0) << reach;
    // Without a clip rectangle the bounds are not cut to the frame. Just the side they must reach
    // is checked, since the exact figures for a huge shape are left open.
    EXPECT_LE(fill.m_DrawnBounds.left, -10) << reach;
    EXPECT_GE(fill.m_DrawnBounds.bottom, 30) << reach;
  }
}

TEST(FillRenderer, DegeneratePathsDrawNothing) {
  CShape2D moves(1, 10);
  moves.MoveTo(3, 3);
  moves.MoveTo(15, 12);
  CShape2D flat = Line(2, 5, 18, 5);
  CShape2D collinear(1, 10);
  collinear.MoveTo(2, 2);
  collinear.LineTo(10, 10);
  collinear.LineTo(18, 18);
  CShape2D broken = Box(2, 2, 18, 18);
  // The box alone would be filled. One point that is not finite keeps the whole path from being
  // drawn, while the bounds still come from the finite points.
  broken.LineTo(NAN, 5);
  broken.LineTo(5, INFINITY);
  struct Case {
    const char* name;
    CShape2D* shape;
    CRect bounds;
  };
  const Case cases[] = {{"moves only", &moves, CRect{3, 3, 15, 12}},
                        {"a line", &flat, CRect{2, 5, 18, 5}},
                        {"collinear", &collinear, CRect{2, 2, 18, 18}},
                        {"non-finite point", &broken, CRect{2, 2, 18, 18}}};
  for (const Case& c : cases) {
    CFrame frame;
    MakeFrame(frame, 20, 20);
    CShape2DFillRenderer fill;
    Prepare(fill, c.shape);
    // These shapes do have points, so Draw measures them and returns true, unlike the empty shape
    // above.
    EXPECT_TRUE(fill.Draw(&frame)) << c.name;
    EXPECT_EQ(fill.m_DrawnBounds, c.bounds) << c.name;
    EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0) << c.name;
  }
}

TEST(FillRenderer, DrawSwitchOffOnlyMeasures) {
  CFrame frame;
  MakeFrame(frame, 20, 20);
  CShape2D square = Box(2, 3, 12, 14);
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  // Measuring goes on with the switch off and still applies the clip: (2, 3, 12, 14) cut by (0, 5,
  // 8, 30) leaves (2, 5, 8, 14).
  fill.m_Visible = 0;
  fill.m_Clipped = 1;
  fill.m_ClipRect = CRect{0, 5, 8, 30};
  EXPECT_TRUE(fill.Draw(&frame));
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{2, 5, 8, 14}));
  EXPECT_EQ(CountChanged(frame, 0xFF000000u), 0);
}

TEST(FillRenderer, BlendModesFollowTheFlags) {
  CShape2D square = Box(0, 0, 10, 10);
  CShape2DFillRenderer fill;
  fill.m_pShape = &square;

  // Additive: brightens, never darkens, saturates, keeps the alpha byte.
  CFrame frame;
  MakeFrame(frame, 10, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x)
      frame.SetPixel(x, y, CColor::CColorRGBA(uint8_t(x * 25), uint8_t(y * 25), 100, 128));
  CFrame before;
  // Must be taken before the draw, as it keeps the old pixels for comparison.
  before.CreateLike(&frame);
  fill.m_Flags = CRenderableObject::kFlagAdditive;
  fill.m_Colour = CColor::CColorRGBA(200, 10, 0, 255);
  ASSERT_TRUE(fill.Draw(&frame));
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const uint32_t was = before.GetPixelValue(x, y), now = frame.GetPixelValue(x, y);
      EXPECT_EQ(now >> 24, was >> 24);
      for (int shift : {0, 8, 16}) EXPECT_GE((now >> shift) & 0xFF, (was >> shift) & 0xFF);
      // Saturation sets in at x = 3: 50 + 198 = 248 at x = 2 still fits, while 75 + 198 = 273 is
      // held at 255.
      EXPECT_EQ((now >> 16) & 0xFF, std::min(255u, ((was >> 16) & 0xFF) + 198)) << x;  // (200 x 65025) >> 16
    }
  }

  // Normal: fully covered pixels become the colour, alpha byte included.
  fill.m_Flags = 0;
  fill.m_Colour = CColor::CColorRGBA(10, 20, 30, 255);
  ASSERT_TRUE(fill.Draw(&frame));
  // The alpha byte had been 128 until now, so 0xFF shows that this mode replaces it, where the
  // additive one kept it.
  EXPECT_EQ(frame.GetPixelValue(4, 4), 0xFF0A141Eu);

  // Destination alpha onto a transparent frame: the colour's bytes, alpha (w + 255) >> 8.
  CFrame clear;
  // Two pixels larger than the square each way, so (10, 10) lies outside and has to stay zero.
  ASSERT_TRUE(clear.Create(12, 12, 32));
  fill.m_Flags = CShape2DFillRenderer::kFlagAlphaDest;
  fill.m_Colour = CColor::CColorRGBA(10, 20, 30, 100);
  ASSERT_TRUE(fill.Draw(&clear));
  // The top byte 0x64 is 100, the alpha of the colour.
  EXPECT_EQ(clear.GetPixelValue(5, 5), 0x640A141Eu);
  EXPECT_EQ(clear.GetPixelValue(10, 10), 0u);

  // Additive with destination alpha raises the alpha to the larger one.
  fill.m_Flags = uint32_t(CRenderableObject::kFlagAdditive) | CShape2DFillRenderer::kFlagAlphaDest;
  fill.m_Colour = CColor::CColorRGBA(10, 20, 30, 200);
  ASSERT_TRUE(fill.Draw(&clear));
  // Drawn over the alpha of 100 left by the step before, so the larger value is the new 200.
  EXPECT_EQ(clear.GetPixelValue(5, 5) >> 24, 200u);
}

TEST(FillRenderer, OnlyThirtyTwoBitFramesWithABufferAreWritten) {
  CShape2D square = Box(0, 0, 20, 10);
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  for (int32_t bits : {8, 16, 24}) {
    CFrame frame;
    ASSERT_TRUE(frame.Create(20, 10, bits));
    // Other depths are measured and reported as drawn, yet no pixel changes; a caller cannot tell
    // from the result that nothing was written.
    EXPECT_TRUE(fill.Draw(&frame)) << bits;
    EXPECT_EQ(fill.m_DrawnBounds, (CRect{0, 0, 20, 10})) << bits;
    EXPECT_EQ(CountChanged(frame, 0u), 0) << bits;
  }
  // Never created, so it has no pixels to attach a buffer to.
  CFrame none;
  EXPECT_TRUE(fill.Draw(&none));

  // A frame whose buffer slot holds something else is not drawn into.
  CFrame taken;
  MakeFrame(taken, 20, 10);
  // GetAggRenderingBuffer returns null when the slot holds another type, which leaves the renderer
  // with nothing to draw into.
  CAggRenderingBufferFrameProperty::GetFrameProperty()->SetObject(&taken, new CPaletteHolder);
  EXPECT_TRUE(fill.Draw(&taken));
  EXPECT_EQ(CountChanged(taken, 0xFF000000u), 0);
}

TEST(FillRenderer, IsARegisteredRenderable) {
  // Made by name, so this covers the registration and also the defaults that a new renderer starts
  // with.
  std::unique_ptr<CObject> made(GetClassList()->CreateObjectByName("CShape2DFillRenderer", 0, -1, false));
  auto* fill = dynamic_cast<CShape2DFillRenderer*>(made.get());
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->m_Scale, 1.0f);
  EXPECT_EQ(fill->m_pShape, nullptr);
  EXPECT_EQ(fill->m_Colour.GetARGB(), kWhite.GetARGB());
  EXPECT_EQ(CShape2DFillRenderer::SGetClassInfo()->GetParent(), CRenderableObject::SGetClassInfo());

  CShape2D square = Box(2, 2, 8, 8);
  fill->m_pShape = &square;
  CFrame frame;
  MakeFrame(frame, 10, 10);
  // Goes through the frame instead of calling Draw, so the renderer is also exercised through its
  // base class.
  frame.DrawRenderable(fill);
  EXPECT_EQ(frame.GetPixelValue(5, 5), 0xFFFFFFFFu);
  EXPECT_TRUE(fill->HitTest(5, 5, nullptr));
  EXPECT_FALSE(fill->HitTest(9, 9, nullptr));
  // Compares addresses: the caller gets the field itself and so sees bounds updated by a later
  // Draw.
  EXPECT_EQ(GetRenderableDrawnBounds(fill), &fill->m_DrawnBounds);
}

TEST(FillRenderer, DirtyRectangleFrameMarksAndDrawsOnlyTheFilledArea) {
  CDirtyRectFrame frame;
  CFrame target;
  ASSERT_TRUE(frame.Create(96, 64, 32));
  ASSERT_TRUE(target.Create(96, 64, 32));
  // The list checked below must hold the square alone, so whatever creating and restoring marked
  // has to be presented away first.
  frame.RestoreBackground();
  frame.Present(&target, GetNormalBlitType());
  frame.Present(&target, GetNormalBlitType());
  // Read from the frame and not assumed, since the background may have any colour.
  const uint32_t blank = frame.GetPixelValue(50, 50);

  CShape2D square = Box(36, 36, 60, 60);  // inside one cell
  CShape2DFillRenderer fill;
  Prepare(fill, &square);
  // In this mode DrawRenderable measures the shape and marks its bounds as dirty, leaving the
  // pixels alone.
  frame.SetBlitMode(0);
  frame.DrawRenderable(&fill);
  EXPECT_EQ(frame.GetPixelValue(50, 50), blank) << "measured, not drawn";
  std::vector<CRect> dirty;
  frame.VisitDirtyCells(dirty, CDirtyRectFrame::DIRTY_MAIN);
  ASSERT_EQ(dirty.size(), 1u);
  EXPECT_EQ(dirty[0], (CRect{36, 36, 60, 60}));

  frame.ClearDirtyGrid();
  // Covers just part of the square: x from 36 to 49 is dirty and from 50 to 59 is not, so (45, 50)
  // is drawn and (55, 50) is left.
  CRect stripe{0, 0, 50, 64};
  frame.MarkDirty(CDirtyRectFrame::DIRTY_MAIN, &stripe);
  frame.SetBlitMode(2);
  frame.DrawRenderable(&fill);
  EXPECT_EQ(frame.GetPixelValue(45, 50), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetPixelValue(55, 50), blank) << "outside the dirty runs nothing is drawn";
  // Drawing by dirty runs confines the renderer for a time. Its own clip switch and full bounds
  // must be back afterwards, or the next draw would be cut to an old run.
  EXPECT_EQ(fill.m_Clipped, 0);
  EXPECT_EQ(fill.m_DrawnBounds, (CRect{36, 36, 60, 60}));
}
