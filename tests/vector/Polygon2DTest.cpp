// Outline editing, derived data and geometric queries.
#include "vector/Polygon2D.h"

#include <cmath>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "frame/Frame.h"

namespace {

// With close false the four corners stay without a closing copy, for the tests that need an open
// outline.
Polygon2D Square(bool close = true) {
  Polygon2D square;
  const FPoint corners[] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
  square.AppendPoints(corners, 4);
  if (close) square.Close();
  return square;
}

// A closed L: the square of side 100 at the origin with its lower right quarter cut away.
Polygon2D Ell() {
  Polygon2D ell;
  const FPoint corners[] = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
  ell.AppendPoints(corners, 6);
  ell.Close();
  return ell;
}

}  // namespace

TEST(Polygon2DTest, ClosingBuildsEdgesAndBounds) {
  Polygon2D square = Square();
  ASSERT_EQ(square.GetCount(), 5u);
  EXPECT_TRUE(square.IsClosed());
  ASSERT_EQ(square.GetEdgeCount(), 4u);
  // Each normal is the unit edge direction (dx, dy) turned to (dy, -dx). Edge 0 runs along (1, 0)
  // and gets (0, -1), which points outwards for this order of corners; the reverse order would
  // turn the normals inwards.
  const FPoint normals[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(square.GetEdge(i).normalX, normals[i].x) << i;
    EXPECT_FLOAT_EQ(square.GetEdge(i).normalY, normals[i].y) << i;
    EXPECT_FLOAT_EQ(square.GetSegmentLength(i), 100.0f) << i;
  }
  EXPECT_EQ(square.GetBounds(), (CRect{-50, -50, 50, 50}));
  // The ends already meet, so a second Close() adds nothing.
  square.Close();
  EXPECT_EQ(square.GetCount(), 5u);
  // The position works out as a shift by (10, -2): -50 + 10 = -40 and -50 - 2 = -52. Rounding -2.5
  // down to -3 would give a top of -53.
  EXPECT_EQ(square.GetBoundsAt(FPoint{10.5f, -2.5f}), (CRect{-40, -52, 60, 48}));

  Polygon2D single;
  single.InsertPoint(3.2f, 7.0f, -1);
  // A single point still gets a box one unit wide and high, from 3 to 4 and from 7 to 8, so the
  // bounds are not empty.
  EXPECT_EQ(single.GetBounds(), (CRect{3, 7, 4, 8}));
  EXPECT_EQ(single.GetEdgeCount(), 0u);
  // A point equal to the one it would follow is not added, so the count stays 1.
  single.InsertPoint(3.2f, 7.0f, -1);
  EXPECT_EQ(single.GetCount(), 1u);

  Polygon2D copy(square);
  // The copy has point storage of its own, and its bounds and edges are ready without a rebuild by
  // the caller.
  EXPECT_NE(copy.GetPoints(), square.GetPoints());
  EXPECT_EQ(copy.GetBounds(), square.GetBounds());
  EXPECT_FLOAT_EQ(copy.GetEdge(2).normalY, 1.0f);
}

TEST(Polygon2DTest, EditingKeepsAClosedOutlineClosed) {
  Polygon2D square = Square();
  // Points 0 and 4 are the same corner of a closed outline, so setting one has to set the other,
  // or the outline would open.
  square.SetPoint(0, -60, -60);
  EXPECT_TRUE(square.IsClosed());
  EXPECT_FLOAT_EQ(square.GetPoint(4).x, -60.0f);
  EXPECT_EQ(square.GetBounds(), (CRect{-60, -60, 50, 50}));
  // The same link works from the other end: moving the closing copy by 10 takes point 0 from -60
  // to -50.
  square.MovePoint(4, 10, 10);
  EXPECT_FLOAT_EQ(square.GetPoint(0).x, -50.0f);

  // The old first corner goes, (50, -50) becomes the first, and the closing copy is set to it.
  // Five points become four: three corners and the copy.
  square.RemovePoint(0);
  ASSERT_EQ(square.GetCount(), 4u);
  EXPECT_TRUE(square.IsClosed());
  EXPECT_FLOAT_EQ(square.GetPoint(0).x, 50.0f);
  EXPECT_FLOAT_EQ(square.GetPoint(3).y, -50.0f);
  EXPECT_EQ(square.GetEdgeCount(), 3u);

  // Out of range indices change nothing.
  square.RemovePoint(4);
  square.SetPoint(9, 0, 0);
  EXPECT_EQ(square.GetCount(), 4u);

  Polygon2D middle = Square(false);
  // The index names the point to insert after, so 0 puts the new point at index 1 and moves the
  // old point 1 to index 2. An index of -1 appends.
  middle.InsertPoint(0, -50, 0);
  EXPECT_FLOAT_EQ(middle.GetPoint(1).x, 0.0f);
  EXPECT_FLOAT_EQ(middle.GetPoint(2).x, 50.0f);
  middle.InsertPoint(0, -50, 1);  // equal to the point it would follow
  EXPECT_EQ(middle.GetCount(), 5u);
}

TEST(Polygon2DTest, HoldsAtMostThreeHundredPoints) {
  Polygon2D line;
  // Each x differs from the one before, so the points past 300 are turned away by the limit and
  // not as repeats.
  for (int i = 0; i < 320; ++i) line.InsertPoint(static_cast<float>(i), 0, -1);
  EXPECT_EQ(line.GetCount(), Polygon2D::kMaxPoints);
  EXPECT_FLOAT_EQ(line.GetPoint(299).x, 299.0f);
  // Closing needs room for one more point. A full outline has none, so it stays open.
  line.Close();
  EXPECT_FALSE(line.IsClosed());

  // A stored outline may hold more; assigning it keeps the first 300.
  Polygon2D stored;
  // AllocatePoints() hands out raw storage to fill directly. Such writes do not update the derived
  // data, so both rebuild calls must follow once the points are in place.
  FPoint* points = stored.AllocatePoints(400);
  for (int i = 0; i < 400; ++i) points[i] = FPoint{static_cast<float>(i), 1};
  stored.RebuildBounds();
  stored.RebuildEdges();
  Polygon2D assigned;
  assigned.AssignPoints(stored);
  EXPECT_EQ(assigned.GetCount(), 300u);
  // The edges match the 300 points kept, not the 400 stored: an open run of 300 points has 299
  // edges. The bounds end at x = 299 for the same reason.
  EXPECT_EQ(assigned.GetEdgeCount(), 299u);
  EXPECT_EQ(assigned.GetBounds(), (CRect{0, 1, 299, 2}));
  assigned.InsertPoint(-1, -1, -1);
  EXPECT_EQ(assigned.GetCount(), 300u);
}

TEST(Polygon2DTest, ContainsPointOnConvexAndConcaveOutlines) {
  Polygon2D square = Square();
  Polygon2D open = Square(false);
  Polygon2D ell = Ell();
  struct Case {
    const Polygon2D* polygon;
    float x, y;
    bool inside;
  };
  // Borders are half open: points on the sides at x = -50 and y = -50 are inside, those at x = 50
  // and y = 50 are outside, so two squares side by side would not both claim a shared border. An
  // open outline contains nothing, and (75, 75) and (60, 60) fall in the quarter cut from the L.
  const Case cases[] = {
      {&square, 0, 0, true},   {&square, -50, 0, true}, {&square, 0, -50, true},  {&square, 50, 0, false},
      {&square, 0, 50, false}, {&square, 51, 0, false}, {&square, -49, 49, true}, {&open, 0, 0, false},
      {&open, -50, 0, false},  {&ell, 25, 25, true},    {&ell, 75, 25, true},     {&ell, 25, 75, true},
      {&ell, 75, 75, false},   {&ell, 60, 60, false},   {&ell, 49, 99, true},     {&ell, 101, 10, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.polygon->ContainsPoint(c.x, c.y), c.inside) << c.x << ", " << c.y;
  EXPECT_FALSE(Polygon2D().ContainsPoint(0, 0));
}

TEST(Polygon2DTest, NearestPointAndDistanceAlongTheOutline) {
  Polygon2D square = Square();
  float distance = -1, along = -1;
  // The point is 5 above edge 0, within the reach of 10. Its foot (0, -50) lies 50 from the start
  // of that edge at (-50, -50).
  EXPECT_EQ(square.FindNearestPoint(FPoint{0, -55}, 10, &distance, -1, &along), 0);
  EXPECT_FLOAT_EQ(distance, 5.0f);
  EXPECT_FLOAT_EQ(along, 50.0f);
  // Beyond reach, or with the edge limited away.
  EXPECT_EQ(square.FindNearestPoint(FPoint{0, -65}, 10, nullptr, -1, nullptr), -1);
  // The fourth argument limits the search to edges with a lower index, and -1 lifts the limit.
  // With 1 only edge 0 is tried, but the near one is edge 1; with 2 it is found, 10 - (-50) = 60
  // along.
  EXPECT_EQ(square.FindNearestPoint(FPoint{55, 10}, 10, &distance, 1, nullptr), -1);
  EXPECT_EQ(square.FindNearestPoint(FPoint{55, 10}, 10, &distance, 2, &along), 1);
  EXPECT_FLOAT_EQ(along, 60.0f);
  // A point on the outline itself is at distance 0.
  EXPECT_EQ(square.FindNearestPoint(FPoint{-50, 20}, 10, &distance, -1, &along), 3);
  EXPECT_FLOAT_EQ(distance, 0.0f);
  EXPECT_FLOAT_EQ(along, 30.0f);

  float total = 0;
  ASSERT_TRUE(square.GetDistanceAlongOutline(FPoint{53, 0}, 10, &total, &along));
  // The total counts the edges before the hit: 100 for edge 0 and 50 on edge 1.
  EXPECT_FLOAT_EQ(total, 150.0f);
  EXPECT_FLOAT_EQ(along, 50.0f);
  EXPECT_FALSE(square.GetDistanceAlongOutline(FPoint{0, 0}, 10, &total, nullptr));

  // The concave corner of the L: the inner edges 2 and 3 meet at (50, 50).
  Polygon2D ell = Ell();
  // (70, 53) is 3 from edge 2 and 20 from edge 3; (53, 70) is the mirrored case.
  EXPECT_EQ(ell.FindNearestPoint(FPoint{70, 53}, 10, &distance, -1, &along), 2);
  EXPECT_FLOAT_EQ(distance, 3.0f);
  EXPECT_EQ(ell.FindNearestPoint(FPoint{53, 70}, 10, &distance, -1, &along), 3);
  EXPECT_FLOAT_EQ(along, 20.0f);

  // Vertex 0 is also where the outline ends, so it answers the whole length of 400 rather than 0.
  // Vertex 2 answers edges 0 and 1, 200.
  EXPECT_FLOAT_EQ(square.GetLengthUpToVertex(0), 400.0f);
  EXPECT_FLOAT_EQ(square.GetLengthUpToVertex(2), 200.0f);
  EXPECT_FLOAT_EQ(Polygon2D().GetLengthUpToVertex(0), 0.0f);
  FPoint at{0, 0};
  square.GetPointAlongSegment(1, 25, &at);
  EXPECT_FLOAT_EQ(at.x, 50.0f);
  EXPECT_FLOAT_EQ(at.y, -25.0f);
  // A zero-length edge answers its start instead of dividing by its length.
  square.SetPoint(2, 50, -50);
  EXPECT_FLOAT_EQ(square.GetEdge(1).normalY, 1.0f);
  square.GetPointAlongSegment(1, 25, &at);
  EXPECT_FLOAT_EQ(at.x, 50.0f);
  EXPECT_FLOAT_EQ(at.y, -50.0f);
}

TEST(Polygon2DTest, NearestVertexSkipsTheClosingCopyAndTheExcludedIndex) {
  Polygon2D square = Square();
  float squared = 0;
  EXPECT_EQ(square.FindNearestVertex(FPoint{-45, -48}, &squared, -1), 0);
  // The result is a squared distance: 5 * 5 + 2 * 2 = 29.
  EXPECT_FLOAT_EQ(squared, 29.0f);
  // With vertex 0 excluded, the closing copy in the same place would still win with 29 if it were
  // not skipped; instead vertex 1 answers.
  EXPECT_EQ(square.FindNearestVertex(FPoint{-45, -48}, &squared, 0), 1);
  EXPECT_FLOAT_EQ(squared, 95.0f * 95.0f + 4.0f);
  // The closing copy at index 4 never answers.
  EXPECT_EQ(square.FindNearestVertex(FPoint{-50, -50}, nullptr, 3), 0);
  // The search has a finite reach, so -1 can come back from an outline that does have points.
  EXPECT_EQ(square.FindNearestVertex(FPoint{1e5f, 0}, nullptr, -1), -1);
}

TEST(Polygon2DTest, SegmentCircleContactCases) {
  const FPoint start{0, 0}, direction{1, 0};
  struct Case {
    const char* name;
    FPoint point;
    bool contact;
    FPoint v;
    float distance, along;
  };
  // The segment runs from x = 0 to 100 and the radius is 5. For (102.4, 3.2) the nearest place is
  // the end, the offset (2.4, 3.2) has length 4, and the direction is (0.6, 0.8). With distance 0
  // there is no offset to normalise: on the line the answer is the edge normal (0, -1), at the end
  // it is the segment's direction.
  const Case cases[] = {
      {"beside the middle", {40, 3}, true, {0, 1}, 3, 40},
      {"on the line", {40, 0}, true, {0, -1}, 0, 40},
      {"before the start", {-3, 0}, true, {-1, 0}, 3, 0},
      {"past the end", {102.4f, 3.2f}, true, {0.6f, 0.8f}, 4, 100},
      {"exactly at the end", {100, 0}, true, {1, 0}, 0, 100},
      {"too far off", {50, 10}, false, {}, 0, 0},
      {"too far past the end", {108, 0}, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects these start values, so an output left unwritten by a reported contact fails
    // the comparison.
    FPoint v{9, 9};
    float distance = -1, along = -1;
    ASSERT_EQ(SegmentCircleContact(start, 100, direction, c.point, 5, &v, &distance, &along), c.contact)
        << c.name;
    if (!c.contact) continue;
    EXPECT_NEAR(v.x, c.v.x, 1e-5) << c.name;
    EXPECT_NEAR(v.y, c.v.y, 1e-5) << c.name;
    EXPECT_NEAR(distance, c.distance, 1e-5) << c.name;
    EXPECT_NEAR(along, c.along, 1e-5) << c.name;
  }
}

TEST(Polygon2DTest, VectorUpdate) {
  CVector2D v;
  // The difference is second minus first, (3, 4), of length 5 and with unit x 3 / 5 = 0.6.
  EXPECT_TRUE(v.SetDifference(FPoint{1, 1}, FPoint{4, 5}));
  EXPECT_FLOAT_EQ(v.length, 5.0f);
  EXPECT_FLOAT_EQ(v.unitX, 0.6f);
  // A zero vector has no direction. The call reports that with false and clears the unit and
  // length left from the vector before, so no stale direction remains.
  EXPECT_FALSE(v.Set(FPoint{0, 0}));
  EXPECT_EQ(v.unitX, 0.0f);
  EXPECT_EQ(v.length, 0.0f);
}

TEST(Polygon2DTest, DrawsItsEdgesForTheEditor) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(64, 64, 32));
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  auto set = [&](int32_t x, int32_t y) { return frame.GetPixelValue(x, y) != 0; };

  Polygon2D single;
  single.InsertPoint(20.4f, 20.6f, -1);
  // The offset moves the point to (20.9, 20.6), which rounds to pixel (21, 21). The marker reaches
  // 5 pixels out to (16, 16) and (16, 21) but is not filled, so (19, 19) stays empty.
  single.DrawForEditor(&frame, 0.5f, 0.0f, white, nullptr, 0);
  EXPECT_TRUE(set(21, 21));
  EXPECT_TRUE(set(16, 16));
  EXPECT_TRUE(set(16, 21));
  EXPECT_FALSE(set(19, 19));

  CFrame lines;
  ASSERT_TRUE(lines.Create(64, 64, 32));
  Polygon2D path;
  const FPoint corners[] = {{10, 10}, {50, 10}, {50, 50}};
  path.AppendPoints(corners, 3);
  // The last argument is the number of edges to draw, and 0 draws them all. With 1 only the edge
  // from x = 12 to 52 appears, so (52, 30) on the second edge stays empty until the next call.
  path.DrawForEditor(&lines, 2.0f, 0.0f, white, nullptr, 1);
  EXPECT_NE(lines.GetPixelValue(32, 10), 0u);
  EXPECT_EQ(lines.GetPixelValue(52, 30), 0u);
  path.DrawForEditor(&lines, 2.0f, 0.0f, white, nullptr, 0);
  EXPECT_NE(lines.GetPixelValue(52, 30), 0u);
}

// Points that are not finite numbers never enter an outline through its editing operations.
TEST(Polygon2DTest, PointsThatAreNotFiniteAreRefused) {
  const float inf = INFINITY, nan = std::nanf("");
  struct Case {
    const char* name;
    void (*edit)(Polygon2D& polygon, float bad);
  };
  // The last case passes two finite numbers: point 1 is at 3.0e38, and adding 3.0e38 goes past the
  // float range of about 3.4e38. The sum has to be tested, not only the arguments.
  const Case cases[] = {
      {"InsertPoint x", [](Polygon2D& p, float bad) { p.InsertPoint(bad, 0.0f, -1); }},
      {"InsertPoint y", [](Polygon2D& p, float bad) { p.InsertPoint(0.0f, bad, 1); }},
      {"SetPoint", [](Polygon2D& p, float bad) { p.SetPoint(0, bad, 1.0f); }},
      {"MovePoint", [](Polygon2D& p, float bad) { p.MovePoint(2, 0.0f, bad); }},
      {"MovePoint past the float range", [](Polygon2D& p, float) { p.MovePoint(1, 3.0e38f, 0.0f); }},
  };
  for (const Case& c : cases) {
    for (float bad : {inf, -inf, nan}) {
      Polygon2D square = Square();
      square.SetPoint(1, 3.0e38f, -50.0f);
      // Taken after the far point is set and before the edit, so the comparison shows that a
      // refused edit leaves the derived data alone too.
      const CRect bounds = square.GetBounds();
      c.edit(square, bad);
      EXPECT_EQ(square.GetCount(), 5u) << c.name;
      for (uint32_t i = 0; i < square.GetCount(); ++i) {
        EXPECT_TRUE(Polygon2D::IsFinitePoint(square.GetPoint(i).x, square.GetPoint(i).y))
            << c.name << " " << i;
      }
      EXPECT_EQ(square.GetBounds(), bounds) << c.name;
      EXPECT_TRUE(square.IsClosed()) << c.name;
    }
  }
  Polygon2D empty;
  empty.InsertPoint(nan, nan, -1);
  EXPECT_EQ(empty.GetCount(), 0u);
}

// Far-off points, positions, radii and editor offsets keep the integer arithmetic of bounds,
// collisions and drawing in range (the sanitizer build checks for overflow).
TEST(Polygon2DTest, FarOffCoordinatesKeepTheIntegerArithmeticInRange) {
  Polygon2D far;
  const FPoint corners[] = {{-3.0e38f, -3.0e38f}, {3.0e38f, -3.0e38f}, {3.0e38f, 3.0e38f}};
  far.AppendPoints(corners, 3);
  far.Close();
  const CRect bounds = far.GetBounds();
  // Turning a float beyond the integer range into an integer is undefined in C++, so the bounds
  // are held to the coordinate limit on both sides.
  EXPECT_EQ(bounds.left, -Polygon2D::kCoordinateLimit);
  EXPECT_EQ(bounds.right, Polygon2D::kCoordinateLimit);

  const CRect moved = far.GetBoundsAt(FPoint{3.0e38f, -3.0e38f});
  EXPECT_LE(moved.left, moved.right);
  EXPECT_LE(moved.top, moved.bottom);
  const CRect square = Square().GetBoundsAt(FPoint{std::nanf(""), 1.0e20f});
  EXPECT_LE(square.left, square.right);

  CVector2D motion;
  motion.x = 3.0e38f;
  motion.y = -3.0e38f;
  // The fields are set directly, so Update() has to derive the length and unit vector. Squaring
  // 3.0e38 leaves the float range, which makes this a hard input for it.
  motion.Update();
  Polygon2DContact contact;
  contact.Reset();
  const FPoint places[] = {{0.0f, 0.0f}, {3.0e38f, 3.0e38f}, {-3.0e38f, 1.0f}};
  // Nothing is expected of the results here. The calls are made for the arithmetic inside them,
  // which a sanitizer run watches.
  for (const FPoint& at : places) {
    far.Collide(at, Square(), FPoint{-3.0e38f, 0.0f}, motion, contact);
    Square().Collide(at, far, FPoint{1.0e30f, -1.0e30f}, motion, contact);
    far.CollideCircle(at, FPoint{1.0e38f, 0.0f}, 3.0e38f, motion, contact);
    far.CollideLine(at, FPoint{-1.0e38f, 0.0f}, motion, contact);
    float end = 1.0f;
    far.FindArcContact(at, 3.0e38f, 0.0f, nullptr, end, 0);
    Square().FindArcContact(at, INFINITY, 0.0f, nullptr, end, 1);
  }

  CFrame frame;
  ASSERT_TRUE(frame.Create(32, 32, 32));
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  far.DrawForEditor(&frame, 0.0f, 0.0f, white, nullptr, 0);
  Square().DrawForEditor(&frame, 3.0e38f, -3.0e38f, white, nullptr, 0);
  Polygon2D single;
  single.InsertPoint(3.0e38f, -3.0e38f, -1);
  single.DrawForEditor(&frame, 3.0e38f, -3.0e38f, white, nullptr, 0);
  single.DrawForEditor(&frame, std::nanf(""), 0.0f, white, nullptr, 0);
}
