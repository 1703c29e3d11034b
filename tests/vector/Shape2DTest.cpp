// The vector path: building, segment geometry, hit tests, editing and trimming.
#include "vector/Shape2D.h"

#include <cmath>
#include <vector>

#include <agg_path_storage.h>
#include <gtest/gtest.h>

namespace {

struct Pt {
  float x, y;
};

// "M0,0 L10,0 ..." is not worth a parser: shapes are built from a list of (code, points).
CShape2D Build(std::initializer_list<std::pair<uint32_t, std::vector<Pt>>> commands) {
  // The first argument is the fill rule, and 1 is used throughout except where a test is about the
  // rule itself.
  CShape2D shape(1, 10);
  // Each entry must carry as many points as its code takes: one for a move or line, two for a
  // quadratic, three for a cubic. The points are indexed unchecked, and an unknown code is treated
  // as a cubic.
  for (const auto& [code, p] : commands) {
    switch (code) {
      case kShapeMoveTo:
        shape.MoveTo(p[0].x, p[0].y);
        break;
      case kShapeLineTo:
        shape.LineTo(p[0].x, p[0].y);
        break;
      case kShapeCurve3:
        shape.Curve3To(p[0].x, p[0].y, p[1].x, p[1].y);
        break;
      default:
        shape.Curve4To(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
    }
  }
  return shape;
}

std::vector<uint32_t> Commands(const CShape2D& shape) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < shape.GetCommandCount(); ++i) out.push_back(shape.GetCommand(i));
  return out;
}

// Pairs compare exactly with ==, which suits results that are whole numbers or simple fractions.
// Computed curve points go through ExpectNear() instead.
std::vector<std::pair<float, float>> Points(const CShape2D& shape) {
  std::vector<std::pair<float, float>> out;
  for (uint32_t i = 0; i < shape.GetPointCount(); ++i)
    out.emplace_back(shape.GetPoint(i).x, shape.GetPoint(i).y);
  return out;
}

using P = std::vector<std::pair<float, float>>;
using C = std::vector<uint32_t>;

void ExpectNear(CShapePoint actual, float x, float y, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
}

}  // namespace

TEST(Shape2D, BuildersAppendTheirCodeAndPoints) {
  CShape2D shape(1, 10);
  // With no first point to return to, closing adds no command.
  shape.ClosePolygon();
  EXPECT_EQ(shape.GetCommandCount(), 0u);

  shape.MoveToPoint({1, 2});
  shape.Curve3To(3, 4, 5, 6);
  shape.Curve4To(7, 8, 9, 10, 11, 12);
  shape.Curve3ToPoints({13, 14}, {15, 16});
  shape.Curve4ToPoints({17, 18}, {19, 20}, {21, 22});
  shape.LineToPoint({23, 24});
  EXPECT_EQ(Commands(shape),
            (C{kShapeMoveTo, kShapeCurve3, kShapeCurve4, kShapeCurve3, kShapeCurve4, kShapeLineTo}));
  EXPECT_EQ(shape.GetPointCount(), 12u);
  // The coordinates were handed in as 1 to 24 in order, so point i must be (2i + 1, 2i + 2). A
  // swapped control point or axis would break the run.
  for (uint32_t i = 0; i < 12; ++i) ExpectNear(shape.GetPoint(i), float(2 * i + 1), float(2 * i + 2));

  EXPECT_FALSE(shape.IsClosed());
  // The path ends at (23, 24), away from its start (1, 2), so closing adds a line back to the
  // start as command 6.
  shape.ClosePolygon();
  EXPECT_EQ(shape.GetCommand(6), kShapeLineTo);
  EXPECT_TRUE(shape.IsClosed());

  // Clear keeps the storage and the fill rule.
  CShape2D evenOdd(0, 10);
  evenOdd.MoveTo(1, 1);
  const uint32_t capacity = evenOdd.m_Points.GetCapacity();
  evenOdd.Clear();
  EXPECT_EQ(evenOdd.GetPointCount(), 0u);
  EXPECT_EQ(evenOdd.m_Points.GetCapacity(), capacity);
  EXPECT_EQ(evenOdd.m_FillRule, 0);
}

TEST(Shape2D, ClosedMeansEndsCloserThanTwoTenths) {
  struct Case {
    float lastX;
    bool leadingMove;
    bool closed;
  };
  // The gap is measured from the first point to the last, and the limit itself does not count:
  // 0.19 is closed, 0.2 is not. The third path ends exactly on its first point but opens with a
  // line, and only a path that opens with a move can be closed.
  const Case cases[] = {{0.19f, true, true}, {0.2f, true, false}, {0.0f, false, false}};
  for (const Case& c : cases) {
    CShape2D shape(1, 10);
    if (c.leadingMove) {
      shape.MoveTo(0, 0);
    } else {
      shape.LineTo(0, 0);
    }
    shape.LineTo(5, 5);
    shape.LineTo(c.lastX, 0);
    EXPECT_EQ(shape.IsClosed(), c.closed) << c.lastX << " " << c.leadingMove;
  }
  CShape2D single(1, 10);
  // A lone move begins and ends in the same place, yet it is not a closed path.
  single.MoveTo(0, 0);
  EXPECT_FALSE(single.IsClosed());
}

TEST(Shape2D, PointsAreFoundInTheirCommands) {
  CShape2D shape = Build(
      {{kShapeMoveTo, {{0, 0}}}, {kShapeCurve4, {{1, 0}, {2, 0}, {3, 0}}}, {kShapeCurve3, {{4, 0}, {5, 0}}}});
  // The commands own 1, 3 and 2 points, so points 1 to 3 belong to the cubic and points 4 and 5 to
  // the quadratic. The position restarts at 0 in each command.
  const int32_t owners[] = {0, 1, 1, 1, 2, 2};
  const uint32_t positions[] = {0, 0, 1, 2, 0, 1};
  for (uint32_t p = 0; p < 6; ++p) {
    uint32_t position = 99;
    EXPECT_EQ(shape.PointToCommand(p, &position), owners[p]) << p;
    EXPECT_EQ(position, positions[p]) << p;
  }
  EXPECT_EQ(shape.PointToCommand(6), -1);

  shape.SetPoint(5, {50, 60});
  // Index 6 is one past the end; the call changes nothing and does not extend the path.
  shape.SetPoint(6, {70, 80});
  ExpectNear(shape.GetPoint(5), 50, 60);
  EXPECT_EQ(shape.GetPointCount(), 6u);
  shape.InsertPoint(1, 9, 9);
  // An insert index beyond the end is taken as the end, so with seven points present the new one
  // becomes point 7.
  shape.InsertPoint(100, 8, 8);
  ExpectNear(shape.GetPoint(1), 9, 9);
  ExpectNear(shape.GetPoint(7), 8, 8);
}

TEST(Shape2D, SegmentsStartWhereTheCommandBeforeEnded) {
  // The first command is a line with nothing before it, so its segment starts at the origin.
  CShape2D shape = Build({{kShapeLineTo, {{4, 0}}},
                          {kShapeCurve3, {{4, 4}, {0, 4}}},
                          {kShapeCurve4, {{0, 8}, {4, 8}, {4, 12}}},
                          {kShapeMoveTo, {{20, 20}}}});
  CShape2DSegment s;
  ASSERT_TRUE(shape.GetSegment(0, s));
  EXPECT_EQ(s.m_Kind, kShapeLineTo);
  ExpectNear(s.m_Start, 0, 0);
  ExpectNear(s.m_End, 4, 0);
  ASSERT_TRUE(shape.GetSegment(2, s));
  EXPECT_EQ(s.m_Kind, kShapeCurve4);
  // The line owns one point and the quadratic two, so the cubic's own points begin at index 3.
  EXPECT_EQ(s.m_FirstPoint, 3u);
  ExpectNear(s.m_Start, 0, 4);
  ExpectNear(s.m_Control1, 0, 8);
  ExpectNear(s.m_Control2, 4, 8);
  ExpectNear(s.m_End, 4, 12);
  EXPECT_FALSE(shape.GetSegment(4, s));

  // Evaluation, tangents and lengths of each kind.
  ASSERT_TRUE(shape.GetSegment(0, s));
  ExpectNear(CShape2D::EvaluateSegment(s, 0.25f), 1, 0);
  // Tangents are derivatives and are not brought to unit length: the line gives end minus start,
  // (4, 0), for any t.
  ExpectNear(CShape2D::SegmentTangent(s, 0.7f), 4, 0);
  EXPECT_FLOAT_EQ(CShape2D::SegmentLength(s), 4.0f);
  ASSERT_TRUE(shape.GetSegment(1, s));
  // At t = 0.5 a quadratic weighs its points 1/4, 1/2 and 1/4: x is 1 + 2 + 0 = 3 and y is 0 + 2 +
  // 1 = 3.
  ExpectNear(CShape2D::EvaluateSegment(s, 0.5f), 3, 3);
  // At its start a quadratic's derivative is twice the way to the control point, 2 * (0, 4) = (0,
  // 8). At its end a cubic's is three times the way from the second control point, 3 * (0, 4) =
  // (0, 12).
  ExpectNear(CShape2D::SegmentTangent(s, 0.0f), 0, 8);
  ASSERT_TRUE(shape.GetSegment(2, s));
  ExpectNear(CShape2D::EvaluateSegment(s, 0.0f), 0, 4);
  ExpectNear(CShape2D::EvaluateSegment(s, 1.0f), 4, 12);
  ExpectNear(CShape2D::EvaluateSegment(s, 0.5f), 2, 8);
  ExpectNear(CShape2D::SegmentTangent(s, 1.0f), 0, 12);
  // A move is a segment without extent: it evaluates to its own point for any t, with a zero
  // tangent and zero length.
  ASSERT_TRUE(shape.GetSegment(3, s));
  ExpectNear(CShape2D::EvaluateSegment(s, 0.3f), 20, 20);
  ExpectNear(CShape2D::SegmentTangent(s, 0.3f), 0, 0);
  EXPECT_EQ(CShape2D::SegmentLength(s), 0.0f);

  // A curve whose control points lie on its chord measures the chord.
  CShape2D straight = Build({{kShapeMoveTo, {{0, 0}}}, {kShapeCurve4, {{10, 0}, {20, 0}, {30, 0}}}});
  ASSERT_TRUE(straight.GetSegment(1, s));
  EXPECT_NEAR(CShape2D::SegmentLength(s), 30.0f, 1e-3f);
  // A quarter circle's quadratic comes close to its arc, and 40 chords never exceed it.
  CShape2D bend = Build({{kShapeMoveTo, {{10, 0}}}, {kShapeCurve3, {{10, 10}, {0, 10}}}});
  ASSERT_TRUE(bend.GetSegment(1, s));
  // The quarter circle of radius 10 measures about 15.7 and this quadratic about 16.23, so 16.3
  // leaves room for the curve but not for a length that overshoots it by much.
  EXPECT_GT(CShape2D::SegmentLength(s), 15.0f);
  EXPECT_LT(CShape2D::SegmentLength(s), 16.3f);

  ExpectNear(shape.GetPointAt(1, 0.5f), 3, 3);
  // A command index past the end falls back to the last command, here the move to (20, 20).
  ExpectNear(shape.GetPointAt(99, 0.5f), 20, 20);
  CShape2D empty(1, 10);
  ExpectNear(empty.GetPointAt(0, 0.5f), 0, 0);
}

TEST(Shape2D, HitTestsKeepTheClosestSegment) {
  CShape2D empty(1, 10);
  float t = -1.0f;
  EXPECT_EQ(empty.HitTestPath({0, 0}, t), -1);

  CShape2D shape = Build({{kShapeMoveTo, {{0, 0}}}, {kShapeLineTo, {{10, 0}}}, {kShapeLineTo, {{10, 10}}}});
  // The last argument works both ways: it brings in the reach and takes out the distance found. At
  // 10.5 from the line nothing is within 10, so it keeps its value.
  float best = 10.0f;
  EXPECT_EQ(shape.HitTestPath({5, -10.5f}, t, &best), -1);
  EXPECT_EQ(best, 10.0f);

  EXPECT_EQ(shape.HitTestPath({2.5f, 1}, t), 1);
  EXPECT_FLOAT_EQ(t, 0.25f);
  // The nearest place on the second line is (10, 6), which is 6 of its 10 units along, so t is
  // 0.6.
  EXPECT_EQ(shape.HitTestPath({12, 6}, t), 2);
  EXPECT_FLOAT_EQ(t, 0.6f);
  best = 100.0f;
  EXPECT_EQ(shape.HitTestPath({-3, -4}, t, &best), 1);  // beyond the start: distance to it
  EXPECT_FLOAT_EQ(best, 5.0f);
  EXPECT_EQ(t, 0.0f);
  // An equal distance does not improve: the earlier segment keeps the hit.
  best = 100.0f;
  EXPECT_EQ(shape.HitTestPath({11, -1}, t, &best), 1);

  CShape2D curve = Build({{kShapeMoveTo, {{0, 0}}}, {kShapeCurve3, {{10, 20}, {20, 0}}}});
  best = 9e9f;
  ASSERT_TRUE(curve.HitTestSegment(1, {10, 11}, t, best));
  // The curve peaks at (10, 10) for t = 0.5, half the height of its control point, so (10, 11) is
  // 1 away.
  EXPECT_NEAR(t, 0.5f, 0.01f);
  EXPECT_NEAR(best, 1.0f, 0.01f);
  best = 9e9f;
  // A move cannot be hit, even by a point exactly on it, and neither can an index past the end.
  EXPECT_FALSE(curve.HitTestSegment(0, {0, 0}, t, best));
  EXPECT_FALSE(curve.HitTestSegment(5, {0, 0}, t, best));
}

TEST(Shape2D, DeleteSegmentKeepsTheLeadingMove) {
  CShape2D shape =
      Build({{kShapeMoveTo, {{0, 0}}}, {kShapeLineTo, {{10, 0}}}, {kShapeCurve3, {{15, 5}, {10, 10}}}});
  // Later commands need the move as their start, so it can be deleted only when it is the last
  // command left.
  EXPECT_FALSE(shape.DeleteSegment(0));
  EXPECT_FALSE(shape.DeleteSegment(3));
  ASSERT_TRUE(shape.DeleteSegment(1));
  EXPECT_EQ(Commands(shape), (C{kShapeMoveTo, kShapeCurve3}));
  // Deleting the first line drops its start (0, 0), not its end. The move shifts to (10, 0), and
  // the curve after it keeps its start and its shape.
  EXPECT_EQ(Points(shape), (P{{10, 0}, {15, 5}, {10, 10}}));
  ASSERT_TRUE(shape.DeleteSegment(1));
  EXPECT_EQ(Points(shape), (P{{10, 10}}));
  ASSERT_TRUE(shape.DeleteSegment(0));  // a lone move may go
  EXPECT_EQ(shape.GetCommandCount(), 0u);
  EXPECT_EQ(shape.GetPointCount(), 0u);
}

TEST(Shape2D, DeletePointKeepsCommandsConsistent) {
  struct Case {
    const char* name;
    uint32_t point;
    // The result alone does not tell whether the path changed. Both curve end cases return false
    // although a point goes and the commands are adjusted; only the index past the end leaves
    // everything as it was.
    bool result;
    // The numbers are the command codes: 0 move, 1 line, 2 cubic, 3 quadratic. A curve that loses
    // a control point drops one order, so 2 becomes 3 and 3 becomes 1.
    C commands;
    P points;
  };
  // M(0,0) L(1,0) Q[cubic](2,0 3,0 4,0) C[quadratic](5,0 6,0) L(7,0)
  const Case cases[] = {
      {"move absorbs the next point",
       0,
       true,
       {0, 2, 3, 1},
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
      {"line", 1, true, {0, 2, 3, 1}, {{0, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
      {"cubic control", 3, true, {0, 1, 3, 3, 1}, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
      {"cubic end", 4, false, {0, 1, 3, 3, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {6, 0}, {7, 0}}},
      {"quadratic control",
       5,
       true,
       {0, 1, 2, 1, 1},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}, {7, 0}}},
      {"quadratic end with a line after",
       6,
       false,
       {0, 1, 2, 1},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {"last line", 7, true, {0, 1, 2, 3}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
      {"past the end",
       8,
       false,
       {0, 1, 2, 3, 1},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
  };
  for (const Case& c : cases) {
    // Each point's x equals its index in the path, so the point missing from the result can be
    // read off directly. The shape is built anew for each case because the deletion changes it.
    CShape2D shape = Build({{kShapeMoveTo, {{0, 0}}},
                            {kShapeLineTo, {{1, 0}}},
                            {kShapeCurve4, {{2, 0}, {3, 0}, {4, 0}}},
                            {kShapeCurve3, {{5, 0}, {6, 0}}},
                            {kShapeLineTo, {{7, 0}}}});
    EXPECT_EQ(shape.DeletePoint(c.point), c.result) << c.name;
    EXPECT_EQ(Commands(shape), c.commands) << c.name;
    EXPECT_EQ(Points(shape), c.points) << c.name;
  }

  CShape2D lone(1, 10);
  lone.MoveTo(3, 3);
  // With nothing after the move there is no point to take over, so the command goes along with its
  // point.
  EXPECT_TRUE(lone.DeletePoint(0));
  EXPECT_EQ(lone.GetCommandCount(), 0u);
}

TEST(Shape2D, CurveOrderChangesKeepTheShape) {
  CShape2D shape =
      Build({{kShapeMoveTo, {{0, 0}}}, {kShapeCurve3, {{6, 9}, {12, 0}}}, {kShapeLineTo, {{12, 6}}}});
  CShape2DSegment before, after;
  ASSERT_TRUE(shape.GetSegment(1, before));
  // The new control points lie two thirds of the way from each end to the old one at (6, 9), which
  // gives (4, 6) and (8, 6). The cubic then draws the same curve.
  ASSERT_TRUE(shape.SetSegmentKind(1, kShapeCurve4));  // exact degree elevation
  ASSERT_TRUE(shape.GetSegment(1, after));
  for (float t : {0.1f, 0.5f, 0.8f}) {
    const CShapePoint a = CShape2D::EvaluateSegment(before, t), b = CShape2D::EvaluateSegment(after, t);
    ExpectNear(b, a.x, a.y);
  }
  // Going back undoes the step: from the start, (3 * 4 - 0) / 2 = 6 and (3 * 6 - 0) / 2 = 9.
  ASSERT_TRUE(shape.SetSegmentKind(1, kShapeCurve3));
  ExpectNear(shape.GetPoint(1), 6, 9);
  EXPECT_EQ(Commands(shape), (C{kShapeMoveTo, kShapeCurve3, kShapeLineTo}));

  // A line from (12, 0) to (12, 6) turns into a quadratic with its control point in the middle, at
  // (12, 3), and below into a cubic with control points at one and two thirds, y = 2 and 4. Either
  // way the curve still runs along the line.
  ASSERT_TRUE(shape.SetSegmentKind(2, kShapeCurve3));
  ExpectNear(shape.GetPoint(3), 12, 3);
  ASSERT_TRUE(shape.SetSegmentKind(2, kShapeLineTo));
  ASSERT_TRUE(shape.SetSegmentKind(2, kShapeCurve4));
  ExpectNear(shape.GetPoint(3), 12, 2);
  ExpectNear(shape.GetPoint(4), 12, 4);
  ASSERT_TRUE(shape.SetSegmentKind(2, kShapeLineTo));
  EXPECT_EQ(Points(shape), (P{{0, 0}, {6, 9}, {12, 0}, {12, 6}}));
  // Asking for the kind a segment already has counts as success and changes nothing.
  EXPECT_TRUE(shape.SetSegmentKind(2, kShapeLineTo));

  // Refused are changing the move, making a segment into a move, an unknown code and an index past
  // the end. The points are compared afterwards because a refusal must leave the path untouched.
  EXPECT_FALSE(shape.SetSegmentKind(0, kShapeLineTo));
  EXPECT_FALSE(shape.SetSegmentKind(2, kShapeMoveTo));
  EXPECT_FALSE(shape.SetSegmentKind(2, 7));
  EXPECT_FALSE(shape.SetSegmentKind(3, kShapeLineTo));
  EXPECT_EQ(Points(shape), (P{{0, 0}, {6, 9}, {12, 0}, {12, 6}}));
}

TEST(Shape2D, SplittingKeepsEveryPointOfTheCurve) {
  struct Case {
    uint32_t kind;
    std::vector<Pt> points;
  };
  const Case cases[] = {{kShapeLineTo, {{8, 4}}},
                        {kShapeCurve3, {{4, 12}, {8, 0}}},
                        {kShapeCurve4, {{0, 10}, {10, 10}, {10, 0}}}};
  for (const Case& c : cases) {
    // The line after the split segment is there to show that the points behind it move along
    // correctly when the new command's points are put in.
    CShape2D shape = Build({{kShapeMoveTo, {{0, 0}}}, {c.kind, c.points}, {kShapeLineTo, {{20, 20}}}});
    CShape2DSegment whole, first, second;
    ASSERT_TRUE(shape.GetSegment(1, whole));
    ASSERT_TRUE(shape.SplitSegment(1, 0.25f)) << c.kind;
    ASSERT_EQ(shape.GetCommandCount(), 4u);
    ASSERT_TRUE(shape.GetSegment(1, first));
    ASSERT_TRUE(shape.GetSegment(2, second));
    EXPECT_EQ(first.m_Kind, c.kind);
    EXPECT_EQ(second.m_Kind, c.kind);
    for (float u : {0.0f, 0.5f, 1.0f}) {
      // The first part covers t from 0 to 0.25 of the whole and the second the rest, so u maps to
      // 0.25u and to 0.25 + 0.75u. At u = 0.5 these are 0.125 and 0.625.
      CShapePoint a = CShape2D::EvaluateSegment(first, u), b = CShape2D::EvaluateSegment(whole, 0.25f * u);
      ExpectNear(a, b.x, b.y, 1e-3f);
      a = CShape2D::EvaluateSegment(second, u);
      b = CShape2D::EvaluateSegment(whole, 0.25f + 0.75f * u);
      ExpectNear(a, b.x, b.y, 1e-3f);
    }
    ExpectNear(shape.GetPoint(shape.GetPointCount() - 1), 20, 20);
  }
  CShape2D shape = Build({{kShapeMoveTo, {{0, 0}}}});
  // A move has no length to divide, so it is refused just like an index past the end.
  EXPECT_FALSE(shape.SplitSegment(0, 0.5f));
  EXPECT_FALSE(shape.SplitSegment(1, 0.5f));
}

TEST(Shape2D, TrimmingCutsWholeAndPartialSegments) {
  auto abc = [] {
    return Build({{kShapeMoveTo, {{0, 0}}}, {kShapeLineTo, {{10, 0}}}, {kShapeLineTo, {{10, 10}}}});
  };

  CShape2D shape = abc();
  // The amount counts segments: the whole part removes whole ones and the fraction cuts into the
  // next. With 1.5 the first line goes and the second loses its first half, so the path starts at
  // (10, 5).
  shape.TrimStart(1.5f);
  EXPECT_EQ(Commands(shape), (C{kShapeMoveTo, kShapeLineTo}));
  EXPECT_EQ(Points(shape), (P{{10, 5}, {10, 10}}));

  shape = abc();
  shape.TrimStart(0.0f);
  shape.TrimEnd(0.0f);
  EXPECT_EQ(Points(shape), (P{{0, 0}, {10, 0}, {10, 10}}));

  shape = abc();
  // More than the two drawn segments are asked for, so just the move is left rather than an empty
  // path.
  shape.TrimStart(7.0f);
  EXPECT_EQ(Commands(shape), (C{kShapeMoveTo}));
  shape = abc();
  shape.TrimEnd(7.0f);
  EXPECT_EQ(Commands(shape), (C{kShapeMoveTo}));

  shape = abc();
  shape.TrimEnd(0.25f);
  EXPECT_EQ(Points(shape), (P{{0, 0}, {10, 0}, {10, 7.5f}}));
  shape = abc();
  // From the end, 1.5 takes the whole last line and half of the one before, which then stops at
  // (5, 0).
  shape.TrimEnd(1.5f);
  EXPECT_EQ(Commands(shape), (C{kShapeMoveTo, kShapeLineTo}));
  EXPECT_EQ(Points(shape), (P{{0, 0}, {5, 0}}));

  shape = abc();
  // Here the amount is a distance: 10 of the 12 use up the last line, and the other 2 shorten the
  // first from x = 10 to 8.
  shape.TrimEndByLength(12.0f);
  ASSERT_EQ(shape.GetPointCount(), 2u);
  ExpectNear(shape.GetPoint(1), 8, 0);

  // A partial cut of a curve keeps the rest of the same curve.
  CShape2D curve = Build({{kShapeMoveTo, {{0, 0}}}, {kShapeCurve4, {{0, 10}, {10, 10}, {10, 0}}}});
  CShape2DSegment whole, kept;
  ASSERT_TRUE(curve.GetSegment(1, whole));
  CShape2D front = curve;
  // What is left covers t from 0.4 to 1 of the whole curve, so its middle is 0.4 + 0.6 * 0.5 =
  // 0.7. Cut from the end instead, it covers 0 to 0.6 and the middle is 0.3.
  front.TrimStart(0.4f);
  ASSERT_TRUE(front.GetSegment(1, kept));
  ExpectNear(CShape2D::EvaluateSegment(kept, 0.5f), CShape2D::EvaluateSegment(whole, 0.7f).x,
             CShape2D::EvaluateSegment(whole, 0.7f).y, 1e-3f);
  CShape2D back = curve;
  back.TrimEnd(0.4f);
  ASSERT_TRUE(back.GetSegment(1, kept));
  ExpectNear(CShape2D::EvaluateSegment(kept, 0.5f), CShape2D::EvaluateSegment(whole, 0.3f).x,
             CShape2D::EvaluateSegment(whole, 0.3f).y, 1e-3f);
  ExpectNear(kept.m_End, CShape2D::EvaluateSegment(whole, 0.6f).x, CShape2D::EvaluateSegment(whole, 0.6f).y);

  CShape2D empty(1, 10);
  empty.TrimStart(2.0f);
  empty.TrimEnd(2.0f);
  empty.TrimEndByLength(5.0f);
  EXPECT_EQ(empty.GetCommandCount(), 0u);
}

TEST(Shape2D, CopiesAreIndependent) {
  CShape2D shape = Build({{kShapeMoveTo, {{1, 1}}}, {kShapeLineTo, {{2, 2}}}});
  // The rule is set away from the 1 that the target below is built with, so the assignment has to
  // carry it over.
  shape.m_FillRule = 0;
  CShape2D copy(shape);
  CShape2D assigned(1, 10);
  assigned = shape;
  shape.SetPoint(0, {9, 9});
  EXPECT_EQ(Points(copy), (P{{1, 1}, {2, 2}}));
  EXPECT_EQ(Points(assigned), (P{{1, 1}, {2, 2}}));
  EXPECT_EQ(copy.m_FillRule, 0);
  EXPECT_EQ(assigned.m_FillRule, 0);
  // Self-assignment must not release the storage it is about to copy from; the points have to
  // survive.
  assigned = assigned;
  EXPECT_EQ(assigned.GetPointCount(), 2u);
}

TEST(Shape2D, AddToPathFlattensCurvesIntoTheCurrentSubPath) {
  CShape2D shape = Build({{kShapeMoveTo, {{0, 0}}},
                          {kShapeLineTo, {{10, 0}}},
                          {kShapeCurve3, {{20, 0}, {20, 10}}},
                          {kShapeMoveTo, {{50, 50}}},
                          {kShapeCurve4, {{50, 60}, {60, 60}, {60, 50}}}});
  agg::path_storage path;
  shape.AddToPath(path);
  double x = 0.0, y = 0.0;
  // Reading starts at the first vertex only after a rewind. Each vertex() call then fills x and y
  // and returns a command, until the stop command ends the loop.
  path.rewind(0);
  std::vector<unsigned> commands;
  std::vector<std::pair<double, double>> vertices;
  unsigned command;
  while (!agg::is_stop(command = path.vertex(&x, &y))) {
    commands.push_back(command);
    vertices.emplace_back(x, y);
  }
  // Two moves, one line and two curve ends make only five vertices, so more than eight means the
  // curves really were divided into lines.
  ASSERT_GT(commands.size(), 8u);
  EXPECT_EQ(commands[0], unsigned(agg::path_cmd_move_to));
  EXPECT_EQ(vertices[1], std::make_pair(10.0, 0.0));
  size_t moves = 0;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i] == agg::path_cmd_move_to) {
      ++moves;
      // The move at index 0 opens the path; a later one can only be the second sub-path at (50,
      // 50).
      if (i > 0) {
        EXPECT_EQ(vertices[i], std::make_pair(50.0, 50.0));
      }
    } else {
      // A curve that began with a move of its own would split the outline and spoil filling, so
      // its vertices must continue the current sub-path as lines.
      EXPECT_EQ(commands[i], unsigned(agg::path_cmd_line_to)) << i;
    }
  }
  EXPECT_EQ(moves, 2u);
  EXPECT_EQ(vertices.back(), std::make_pair(60.0, 50.0));

  // A curve that starts an empty storage opens it at the origin.
  CShape2D lone = Build({{kShapeCurve3, {{5, 5}, {10, 0}}}});
  agg::path_storage fresh;
  lone.AddToPath(fresh);
  fresh.rewind(0);
  EXPECT_EQ(fresh.vertex(&x, &y), unsigned(agg::path_cmd_move_to));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.0, 0.0));

  // Absurd control points do not explode into billions of vertices.
  CShape2D huge = Build({{kShapeMoveTo, {{0, 0}}},
                         {kShapeCurve4, {{1e30f, 0}, {0, 1e30f}, {10, 10}}},
                         {kShapeCurve3, {{NAN, 0}, {20, 20}}}});
  agg::path_storage bounded;
  huge.AddToPath(bounded);
  // One vertex for the move leaves one for each curve. The first curve has finite but enormous
  // control points and the second has a NAN, which fails every ordered comparison, so a plain
  // upper limit test would not catch it.
  EXPECT_EQ(bounded.total_vertices(), 3u);
}
