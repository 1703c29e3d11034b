/*
 * Checks how a distance turns into a point on a path, and that a follower notices when its path is
 * deleted.
 */
#include "script/MovePath.h"

#include <gtest/gtest.h>

#include "script/PropPlugins.h"

TEST(MovePath, PositionsAlongThePath) {
  CPropMovePath path;
  Polygon2D polygon;
  const FPoint points[] = {{0, 0}, {100, 0}, {100, 100}};
  polygon.AppendPoints(points, 3);
  path.SetPolygon(&polygon);
  EXPECT_FLOAT_EQ(path.GetPathLength(), 200.0f);
  struct Case {
    float distance, x, y;
  } cases[] = {{50, 50, 0}, {100, 100, 0}, {150, 100, 50}, {250, 100, 100}, {-10, -10, 0}};
  for (const Case& c : cases) {
    FPoint out;
    path.GetPositionAtDistance(c.distance, out);
    EXPECT_FLOAT_EQ(out.x, c.x) << c.distance;
    EXPECT_FLOAT_EQ(out.y, c.y) << c.distance;
  }
  // A repeated point is a zero-length segment that the walk skips.
  const FPoint repeated[] = {{0, 0}, {10, 0}, {10, 0}, {10, 10}};
  Polygon2D withRepeat;
  withRepeat.AppendPoints(repeated, 2);
  withRepeat.AllocatePoints(4);
  for (uint32_t i = 0; i < 4; ++i) withRepeat.SetPoint(i, repeated[i].x, repeated[i].y);
  path.SetPolygon(&withRepeat);
  FPoint out;
  // The first segment uses 10 of the 15, the repeat none, leaving 5 on the last.
  path.GetPositionAtDistance(15, out);
  EXPECT_FLOAT_EQ(out.y, 5.0f);
  Polygon2D empty;
  path.SetPolygon(&empty);
  path.GetPositionAtDistance(3, out);
  // With no points, the result is the path's default position.
  EXPECT_EQ(out.x, 400.0f);
}

TEST(MovePath, FollowedPathThatDiesReadsAsNone) {
  CProp walker;
  auto* path = new CPropMovePath;
  SetPropMovePath(&walker, path);
  EXPECT_EQ(GetPropMovePath(&walker), path);
  // Deleted while the walker still refers to it, which must not leave a dangling pointer.
  delete path;
  EXPECT_EQ(GetPropMovePath(&walker), nullptr);
}
