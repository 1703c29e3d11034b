#include "script/PolygonProps.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "blit/Clip.h"
#include "frame/DirtyRectFrame.h"
#include "object/ObjectTextOf.h"
#include "platform/ScreenFrame.h"
#include "script/ScriptTestStatements.h"

namespace {

using objecttest::TextOf;

}  // namespace

TEST(PolygonProps, DefaultSquareHitTests) {
  CPropPolygon polygon;
  EXPECT_TRUE(polygon.HitTestPoint({449, 349}));
  EXPECT_FALSE(polygon.HitTestPoint({451, 300}));
  EXPECT_TRUE(polygon.HitTestRect(CRect{380, 280, 420, 320}));  // inside, no corner of the polygon
  EXPECT_TRUE(polygon.HitTestRect(CRect{300, 200, 500, 400}));  // around it
  EXPECT_TRUE(polygon.HitTestRect(CRect{440, 340, 500, 400}));  // overlapping a corner
  EXPECT_FALSE(polygon.HitTestRect(CRect{460, 360, 500, 400}));
  EXPECT_FALSE(polygon.IsRecordedForGhost());
  EXPECT_TRUE(polygon.ContainsPoint(FPoint{449.0f, 349.0f}));
  EXPECT_EQ(polygon.GetPolygon()->GetCount(), 5u);
}

TEST(PolygonProps, OffScreenPolygonsAreHitAtTheirMarker) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropPolygon polygon;
  polygon.SetInitialPositionInt({900, 300});
  EXPECT_TRUE(polygon.IsOffScreen());
  EXPECT_TRUE(polygon.HitTestPoint({776, 300}));
  polygon.SetInitialPositionInt({848, 300});  // left bound at 798: still on screen
  EXPECT_FALSE(polygon.IsOffScreen());
  SetCurrentDirtyRectFrame(nullptr);
}

TEST(PolygonProps, OneSidedIsPickedByItsLine) {
  CPropPolygonOpen open;
  EXPECT_EQ(open.GetPolygon()->GetCount(), 3u);
  EXPECT_TRUE(open.HitTestPoint({400, 297}));   // on the apex (0, -10)
  EXPECT_TRUE(open.HitTestPoint({425, 312}));   // near the right segment
  EXPECT_FALSE(open.HitTestPoint({400, 315}));  // inside the span, away from the line
  EXPECT_NE(TextOf(&open).find("Polygon=-50, 20, 0, -10, 50, 20"), std::string::npos) << TextOf(&open);
}

TEST(PolygonProps, FilledDefaultsAndReactiveStatements) {
  CPropPolygonFilled filled;
  EXPECT_EQ(filled.m_Color.GetAlpha(), 24);
  filled.m_Color = CColor::CColorRGBA(10, 20, 30, 40);
  EXPECT_NE(TextOf(&filled).find("Color=10,20,30,40"), std::string::npos) << TextOf(&filled);

  CPropPolygonOpenReactive reactive;
  reactive.OnLanded();  // nothing set: nothing happens
  auto* landed = new CTestCountStatement;
  reactive.m_pLandedStatement = landed;
  reactive.OnLanded();
  reactive.OnJumpedFrom();
  EXPECT_EQ(landed->m_Executions, 1);
  EXPECT_NE(TextOf(&reactive).find("Script To Execute when Landed on"), std::string::npos);
}

TEST(PolygonProps, FilledDrawCoversTheInside) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropPolygonFilled filled;
  filled.m_Color = CColor::CColorRGBA(255, 0, 0, 255);
  filled.Draw();
  CColor inside, outside;
  screen.GetPixel(400, 300, inside);
  screen.GetPixel(470, 300, outside);
  EXPECT_EQ(inside.GetRed(), 255);
  EXPECT_EQ(outside.GetRed(), 0);
  SetCurrentDirtyRectFrame(nullptr);
}

// A moving shape marks where it was and where it is, or the screen keeps its old picture.
TEST(PolygonProps, FilledMarksItsOldAndNewPlaceWhenItMoves) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  CPropPolygonFilled filled;
  filled.SetInitialPositionInt({100, 100});
  filled.SetPosition(FPoint{100.0f, 100.0f});
  filled.SetVelocity(FPoint{600.0f, 0.0f});
  const CDirtyGrid& grid = screen.GetMainGrid();
  for (int frame = 0; frame < 2; ++frame) {
    filled.ExecuteScript(0.1f);
    screen.ClearDirtyGrid();
    filled.Update(0.1f);
    const uint32_t from = uint32_t(100 + 60 * frame) >> 5, to = uint32_t(160 + 60 * frame) >> 5;
    EXPECT_TRUE(grid.IsCellDirty(from, 100 >> 5)) << frame;
    EXPECT_TRUE(grid.IsCellDirty(to, 100 >> 5)) << frame;
    EXPECT_FALSE(grid.IsCellDirty(600 >> 5, 100 >> 5)) << frame;
  }
  FPoint at;
  filled.GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 220.0f);
  // Standing still marks nothing.
  filled.SetVelocity(FPoint{0.0f, 0.0f});
  filled.ExecuteScript(0.1f);
  screen.ClearDirtyGrid();
  filled.Update(0.1f);
  EXPECT_FALSE(grid.AnyDirty());
  SetCurrentDirtyRectFrame(nullptr);
}

// Circles against the default square at (400, 300): resting ones touch within their radius
// or inside, moving ones at the first touch of an edge they move against.
TEST(PolygonProps, CirclesCollideWithTheOutline) {
  CPropPolygon square;
  struct Resting {
    FPoint centre;
    float radius;
    bool hits;
  };
  const Resting resting[] = {
      {{400, 240}, 15, true}, {{400, 230}, 15, false}, {{400, 300}, 5, true}, {{470, 300}, 19, false}};
  for (const Resting& c : resting) {
    FPoint contact{-1, -1};
    EXPECT_EQ(square.CollideCircle(c.centre, c.radius, &contact), c.hits) << c.centre.x << "," << c.centre.y;
    if (c.hits) EXPECT_NEAR(std::fabs(contact.x - 400) + std::fabs(contact.y - 300), 50.0f, 0.01f);
  }
  FPoint contact{0, 0};
  ASSERT_TRUE(square.CollideCircleMoving({400, 200}, 10, {0, 100}, &contact));
  EXPECT_NEAR(contact.x, 400.0f, 0.01f);
  EXPECT_NEAR(contact.y, 240.0f, 0.3f);
  EXPECT_FALSE(square.CollideCircleMoving({400, 200}, 10, {0, -100}, &contact));
  EXPECT_FALSE(square.CollideCircleMoving({400, 200}, 10, {0, 0}, &contact));
  EXPECT_FALSE(square.CollideCircle({std::nanf(""), 0}, 10, &contact));
}

// The one-sided default at (400, 300) runs (350, 320), (400, 290), (450, 320), solid on top.
TEST(PolygonProps, OneSidedPlatformsFilterByDirection) {
  for (bool allowUp : {false, true}) {
    CPropPolygonOpen platform;
    platform.m_bAllowCollisionsGoingUp = allowUp ? 1 : 0;
    FPoint contact{0, 0};
    EXPECT_TRUE(platform.CollideCircle({400, 280}, 15, &contact));
    EXPECT_EQ(platform.CollideCircle({400, 300}, 15, &contact), allowUp);  // from below
    ASSERT_TRUE(platform.CollideCircleMoving({400, 250}, 10, {0, 60}, &contact));
    EXPECT_LT(contact.y, 290.0f);
    // Against the solid side of the right edge, but going up.
    EXPECT_EQ(platform.CollideCircleMoving({460, 290}, 5, {-70, -1}, &contact), allowUp);
  }
  CPropPolygonOpen platform;
  EXPECT_TRUE(platform.CanPassThrough({400, 310}));   // 20 below the apex
  EXPECT_FALSE(platform.CanPassThrough({400, 305}));  // within the buffer
  EXPECT_TRUE(platform.CanPassThrough({375, 326}));   // 21 below the sloped line at 305
  EXPECT_FALSE(platform.CanPassThrough({500, 400}));  // beyond the platform's ends
}
