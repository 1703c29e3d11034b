/*
 * Checks a prop drawn as a polygon: which parts show, the bounds and hits that follow from them,
 * and how its points and position change together. Shapes are given relative to the prop's
 * position, so a hit or a pixel is expected at position plus point.
 */
#include "script/PropShape.h"

#include <cmath>

#include <gtest/gtest.h>

#include "frame/Frame.h"

namespace {

// Corners are added from the top left through top right and bottom right to bottom left, so point
// 0 is the top left and point 2 the bottom right. The tests below rely on that order.
CShape2D Square(float left, float top, float right, float bottom) {
  CShape2D shape(1, 8);
  shape.MoveTo(left, top);
  shape.LineTo(right, top);
  shape.LineTo(right, bottom);
  shape.LineTo(left, bottom);
  shape.ClosePolygon();
  return shape;
}

// The row table gives the pixel offset at which row y starts. The mask drops the top byte, leaving
// the colour alone to compare; the frame must be 32 bits deep.
uint32_t PixelAt(CFrame& frame, int32_t x, int32_t y) {
  return (reinterpret_cast<const uint32_t*>(frame.GetPixels()) + frame.GetRowTable()[y])[x] & 0xFFFFFFu;
}

}  // namespace

TEST(PropShape, InvisiblePartsDrawNothingAndHaveNoBounds) {
  CPropShape shape;
  shape.SetPosition(FPoint{20.0f, 20.0f});
  shape.SetShape(Square(-5, -5, 5, 5));
  shape.m_FillColour = CColor::CColorRGBA(255, 0, 0, 0);
  shape.m_OutlineColour = CColor::CColorRGBA(0, 255, 0, 0);
  const CRect none = shape.GetDrawnBounds();
  EXPECT_EQ(none.left, -1);
  EXPECT_EQ(none.top, -1);
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(none.bottom, 0);
  CFrame frame;
  frame.Create(40, 40, 32);
  frame.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  shape.DrawShape(&frame);
  EXPECT_EQ(PixelAt(frame, 20, 20), 0u);

  // The outline stays transparent, so the fill alone gives bounds here: 20 - 5 = 15 to 20 + 5 =
  // 25.
  shape.m_FillColour = CColor::CColorRGBA(255, 0, 0, 255);
  shape.DrawShape(&frame);
  EXPECT_EQ(PixelAt(frame, 20, 20), 0xFF0000u);
  const CRect filled = shape.GetDrawnBounds();
  EXPECT_LE(filled.left, 15);
  EXPECT_GE(filled.right, 25);
  EXPECT_TRUE(shape.HitTestPoint(CIntPair{20, 20}));
  EXPECT_FALSE(shape.HitTestPoint(CIntPair{30, 30}));
  EXPECT_TRUE(shape.HitTestRect(CRect{0, 0, 16, 16}));
  EXPECT_FALSE(shape.HitTestRect(CRect{30, 30, 40, 40}));
}

TEST(PropShape, RecentringKeepsTheShapeInPlace) {
  CPropShape shape;
  shape.SetInitialPositionInt(CIntPair{100, 100});
  shape.SetPosition(FPoint{100.0f, 100.0f});
  shape.SetShape(Square(10, 0, 30, 20));
  // The square's centre is (20, 10). That amount is added to the position, giving (120, 110), and
  // taken from each point, so (10, 0) becomes (-10, -10) and nothing moves on screen.
  shape.Recentre();
  FPoint at;
  shape.GetPosition(at);
  EXPECT_EQ(at.x, 120.0f);
  EXPECT_EQ(at.y, 110.0f);
  EXPECT_EQ(shape.GetInitialPositionRef().x, 120);
  EXPECT_EQ(shape.m_TextureOffset.x, 20);
  EXPECT_EQ(shape.GetShape().GetPoint(0).x, -10.0f);
  EXPECT_EQ(shape.GetShape().GetPoint(2).y, 10.0f);

  // A quarter turn in radians, then doubled.
  shape.Rotate(1.5707964f);
  // The absolute value keeps the check independent of the direction of the turn.
  EXPECT_NEAR(std::fabs(shape.GetShape().GetPoint(2).x), 10.0f, 0.05f);
  shape.Scale(2.0f);
  EXPECT_NEAR(std::fabs(shape.GetShape().GetPoint(2).y), 20.0f, 0.1f);
}

TEST(PropShape, DegenerateShapesAndOffScreenHits) {
  CPropShape shape;
  CShape2D dot(1, 2);
  dot.MoveTo(0.0f, 0.0f);
  shape.SetShape(dot);
  shape.m_fOutlineWidth = 0.2f;
  EXPECT_TRUE(shape.IsDegenerate());
  shape.m_fOutlineWidth = 1.0f;
  EXPECT_FALSE(shape.IsDegenerate());
  // A shape without points is degenerate even with the 1.0 outline that was enough for the single
  // dot.
  shape.SetShape(CShape2D(1, 2));
  EXPECT_TRUE(shape.IsDegenerate());

  // Drawn far off the screen, it is still found at its position.
  CPropShape away;
  away.SetInitialPositionInt(CIntPair{400, 300});
  away.SetPosition(FPoint{400.0f, 300.0f});
  // Position plus points puts this square at about (1400, 1300), so hits are tested near the
  // position instead: 10 pixels away counts, 50 does not.
  away.SetShape(Square(1000, 1000, 1010, 1010));
  EXPECT_TRUE(away.IsOffScreen());
  EXPECT_TRUE(away.HitTestPoint(CIntPair{410, 300}));
  EXPECT_FALSE(away.HitTestPoint(CIntPair{450, 300}));
}
