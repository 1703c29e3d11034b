// Swept collision tests against an outline. Each linear test rejects by a box first and then
// visits only the edges and vertices that face the motion; nothing is allocated.
#include <algorithm>
#include <cmath>

#include "core/Profiling.h"
#include "vector/Polygon2D.h"
#include "vector/PolygonSupport.h"

using polygon::Dot;
using polygon::EdgeDirection;
using polygon::EdgeNormal;
using polygon::Normalized;

namespace {

CProfileZone g_CollideCircleZone("Polygon2D_CollideCircle");
CProfileZone g_CollideLineZone("Polygon2D_CollideLine");
CProfileZone g_CollideZone("Polygon2D_Collide");

// Slack in distance: movers this close to the contact distance count as touching, and
// CollideCircle pushes them out to the radius plus this much.
constexpr float kTolerance = 0.1f;
constexpr float kPointRadius = 1.0f;  // a moving point is a disc of this radius

// PointEdgeContact acts on kCrossing alone; the other two results leave the fraction unset.
enum : int32_t { kApart = 0, kCrossing = 1, kParallel = 2 };

// Boxes that merely share a border do not overlap, so callers widen theirs first.
bool RectsOverlap(const CFloatRect& a, const CFloatRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// A cheap first filter that measures against the segment's line and a lengthened span, not against
// round ends. It can accept a point slightly too far off, but rejects none that lies within reach.
bool SegmentNearPoint(const FPoint& start, float length, const FPoint& direction, const FPoint& point,
                      float reach) {
  float wx = point.x - start.x;
  float wy = point.y - start.y;
  float along = wx * direction.x + wy * direction.y;
  if (!(-reach < along && along < length + reach)) return false;
  return wx * wx + wy * wy - along * along < reach * reach;
}

// Franklin Antonio's faster line-segment intersection: bounding boxes, then the numerators.
// Ends count as crossing; t is the fraction along p1 -> p2.
int32_t SegmentsIntersect(const FPoint& p1, const FPoint& p2, const FPoint& p3, const FPoint& p4, float* pT) {
  if (std::max(p1.x, p2.x) < std::min(p3.x, p4.x) || std::max(p3.x, p4.x) < std::min(p1.x, p2.x))
    return kApart;
  if (std::max(p1.y, p2.y) < std::min(p3.y, p4.y) || std::max(p3.y, p4.y) < std::min(p1.y, p2.y))
    return kApart;
  float ax = p2.x - p1.x, ay = p2.y - p1.y;
  float bx = p3.x - p4.x, by = p3.y - p4.y;
  float cx = p1.x - p3.x, cy = p1.y - p3.y;
  // Both fractions share the divisor f, so range checks on the numerators replace divisions. For
  // (0,0) to (10,0) against (4,-5) to (4,5), f = 100, num1 = 40 and num2 = 50, so the segments
  // cross at t = 0.4.
  float f = ay * bx - ax * by;
  float num1 = by * cx - bx * cy;
  float num2 = ax * cy - ay * cx;
  if (f > 0.0f) {
    if (!(0.0f <= num1 && num1 <= f && 0.0f <= num2 && num2 <= f)) return kApart;
  } else {
    // With a negative f the accepted range is mirrored. An f of zero passes only when both
    // numerators are zero too.
    if (!(f <= num1 && num1 <= 0.0f && f <= num2 && num2 <= 0.0f)) return kApart;
  }
  // Must come before the division, which would be by zero or nearly so.
  if (-0.0001f < f && f < 0.0001f) return kParallel;
  *pT = num1 / f;
  return kCrossing;
}

// x^2 + b x + c = 0; the number of roots reported (a double root counts twice).
int32_t SolveMonicQuadratic(float b, float c, float* pFirst, float* pSecond) {
  float h = b / 2.0f;
  float disc = h * h - c;
  // A discriminant just below zero through rounding still counts as a double root, so a grazing
  // contact is not lost. Otherwise, b = -10 and c = 21 give h = -5, a discriminant of 4 and the
  // roots 7 and 3.
  if (-0.00001f < disc && disc < 0.00001f) {
    *pFirst = *pSecond = -h;
    return 2;
  }
  if (disc < 0.0f) return 0;
  float root = std::sqrt(disc);
  *pFirst = root - h;
  *pSecond = -root - h;
  return 2;
}

// The smaller root is where a path enters the circle. Zero stands for no real root, which suits
// PointEdgeContact because it accepts positive values only.
float SmallerRootOrZero(float b, float c) {
  float first = 0.0f, second = 0.0f;
  if (SolveMonicQuadratic(b, c, &first, &second) == 0) return 0.0f;
  return std::min(first, second);
}

// How far one must turn from a to reach b. Direction 1 forces a - b below zero and direction 2
// above it, so from a = pi/2 to b = 0 the answer is 3 pi/2 for direction 1 and pi/2 for direction
// 2. Equal angles count as a full turn in those two, but as 0 for the shortest way.
float AngularDistance(int32_t direction, float a, float b) {
  using MathConstants::kPi;
  using MathConstants::kTwoPi;
  float diff = a - b;
  if (diff > kPi) diff -= kTwoPi;
  if (diff < -kPi) diff += kTwoPi;
  // A step that no longer changes a huge value ends the walk instead of hanging.
  if (direction == 1) {
    while (diff >= 0.0f) {
      float next = diff - kTwoPi;
      if (next == diff) break;
      diff = next;
    }
  } else if (direction == 2) {
    while (diff <= 0.0f) {
      float next = diff + kTwoPi;
      if (next == diff) break;
      diff = next;
    }
  }
  return std::fabs(diff);
}

// Overwrites the contact without comparing times; deciding whether the new one should win is left
// to the caller.
void Record(Polygon2DContact& contact, float time, const FPoint& displacement, const FPoint& normal,
            const FPoint& point) {
  contact.time = time;
  contact.displacementX = displacement.x;
  contact.displacementY = displacement.y;
  contact.normalX = normal.x;
  contact.normalY = normal.y;
  contact.pointX = point.x;
  contact.pointY = point.y;
}

// One edge's answer, kept apart from the contact so that CollideLine can compare times before
// recording. A negative time comes with zero displacement.
struct EdgeResult {
  float time;
  FPoint displacement;
  FPoint normal;
};

// The moving point against one edge A -> B, with the contact's current time as the limit.
bool PointEdgeContact(const FPoint& a, const FPoint& b, const Polygon2DEdge& edge, const FPoint& p,
                      const CVector2D& motion, float limit, EdgeResult* pResult) {
  const float r = kPointRadius;
  // Three cases are tried in turn: already touching or overlapping, crossing the edge moved out by
  // r, and hitting the round cap at either end.
  FPoint n = EdgeNormal(edge);
  FPoint d = EdgeDirection(edge);
  FPoint u{motion.unitX, motion.unitY};
  if (!SegmentNearPoint(a, edge.length, d, p, motion.length + r + kTolerance)) return false;

  FPoint v;
  float distance = 0.0f;
  // The negative dot product demands motion towards the edge, so a point that touches or overlaps
  // may still move away.
  if (SegmentCircleContact(a, edge.length, d, p, r + kTolerance, &v, &distance, nullptr) &&
      Dot(v, u) < 0.0f) {
    // The overlap depth serves as the time: at distance 0.4 it is 0.4 - 1 = -0.6, and anywhere
    // from 1 up to the tolerance it is 0.
    float pen = std::min(distance, r) - r;
    if (pen < limit) {
      *pResult = EdgeResult{pen, FPoint{0.0f, 0.0f}, v};
      return true;
    }
  }

  // A sweep yields times from 0 upwards, so it cannot beat a contact already held at 0 or below.
  if (limit > 0.0f) {
    float t = 0.0f;
    FPoint end{p.x + motion.x, p.y + motion.y};
    // Moving the edge out by r along its normal turns a disc meeting the edge into a point
    // crossing a line.
    FPoint outA{a.x + n.x * r, a.y + n.y * r};
    FPoint outB{b.x + n.x * r, b.y + n.y * r};
    if (SegmentsIntersect(p, end, outA, outB, &t) == kCrossing && t < limit) {
      *pResult = EdgeResult{t, FPoint{motion.x * t, motion.y * t}, n};
      return true;
    }
  }

  const FPoint* pCap = nullptr;
  // Roles are swapped here: the motion is the segment and the edge's end is the point tested
  // against it.
  if (SegmentCircleContact(p, motion.length, u, a, r, nullptr, nullptr, nullptr))
    pCap = &a;
  else if (SegmentCircleContact(p, motion.length, u, b, r, nullptr, nullptr, nullptr))
    pCap = &b;
  if (!pCap) return false;
  FPoint w{p.x - pCap->x, p.y - pCap->y};
  // Solves |w + u tau| = r for the distance travelled; u is a unit vector, so the quadratic is
  // monic. With w = (-5, 0), u = (1, 0) and r = 1 the roots are 6 and 4. Taking 4, a motion of
  // length 8 gives t = 0.5.
  float tau = SmallerRootOrZero(2.0f * Dot(u, w), Dot(w, w) - r * r);
  if (!(tau > 0.0f)) return false;
  float t = std::max(tau / motion.length, 0.0f);
  if (!(t < limit)) return false;
  FPoint at{p.x + motion.x * t, p.y + motion.y * t};
  FPoint normal = Normalized(FPoint{at.x - pCap->x, at.y - pCap->y}, FPoint{1.0f, 0.0f});
  *pResult = EdgeResult{t, FPoint{motion.x * t, motion.y * t}, normal};
  return true;
}

}  // namespace

// The signs must change first, because the point is then moved by the new normal and displacement.
// A vertex at (10, 0) that travelled (-3, 0) to (7, 0) with normal (1, 0) becomes 7 - 1 + 3, so
// (9, 0): one unit off the standing vertex, on the mover's side.
void Polygon2DContact::Flip() {
  normalX = -normalX;
  normalY = -normalY;
  displacementX = -displacementX;
  displacementY = -displacementY;
  pointX = pointX + normalX + displacementX;
  pointY = pointY + normalY + displacementY;
}

uint32_t Polygon2D::GetVertexCount() const { return IsClosed() ? m_Count - 1 : m_Count; }

Polygon2D::VertexNormals Polygon2D::GetVertexNormals(uint32_t vertex) const {
  uint32_t edges = GetEdgeCount();
  if (edges == 0) return VertexNormals{FPoint{0.0f, -1.0f}, FPoint{0.0f, 1.0f}};
  if (vertex == 0) {
    // In a closed outline vertex 0 joins the first and last edges; for a square those are edges 0
    // and 3. An open outline's end has one edge, so both normals are that edge's.
    uint32_t other = IsClosed() ? edges - 1 : 0;
    return VertexNormals{EdgeNormal(m_pEdges[0]), EdgeNormal(m_pEdges[other])};
  }
  if (vertex < edges) return VertexNormals{EdgeNormal(m_pEdges[vertex - 1]), EdgeNormal(m_pEdges[vertex])};
  return VertexNormals{EdgeNormal(m_pEdges[edges - 1]), EdgeNormal(m_pEdges[edges - 1])};
}

// Edges are tested first and vertices after them against the same contact, so a swept vertex hit
// replaces an edge hit only when it is strictly earlier.
bool Polygon2D::CollideCircle(const FPoint& position, const FPoint& centre, float radius,
                              const CVector2D& motion, Polygon2DContact& contact) const {
  if (!(motion.length > 0.0f) || m_Count == 0) return false;
  CProfileZoneScope zone(g_CollideCircleZone);
  const FPoint m{motion.x, motion.y};
  // The margin exceeds kTolerance, so the box test does not discard a disc that is only just
  // touching.
  const float grow = radius + 0.2f;
  CFloatRect swept{std::min(centre.x, centre.x + m.x) - grow, std::min(centre.y, centre.y + m.y) - grow,
                   std::max(centre.x, centre.x + m.x) + grow, std::max(centre.y, centre.y + m.y) + grow};
  CFloatRect box{
      static_cast<float>(m_Bounds.left) + position.x, static_cast<float>(m_Bounds.top) + position.y,
      static_cast<float>(m_Bounds.right) + position.x, static_cast<float>(m_Bounds.bottom) + position.y};
  if (!RectsOverlap(swept, box)) return false;

  bool recorded = false;
  for (uint32_t i = 0; i < GetEdgeCount(); ++i) {
    const Polygon2DEdge& edge = m_pEdges[i];
    FPoint n = EdgeNormal(edge);
    FPoint d = EdgeDirection(edge);
    float approach = Dot(m, n);
    // Skips edges the disc moves along or away from, which also keeps the divisor below from being
    // zero.
    if (!(approach < 0.0f)) continue;
    FPoint a{position.x + m_pPoints[i].x, position.y + m_pPoints[i].y};
    float s = (centre.x - a.x) * n.x + (centre.y - a.y) * n.y;
    if (!(s > 0.0f)) continue;
    // The time at which the centre's height above the edge has shrunk to the radius: s = 15,
    // radius 5 and approach -20 give t = 0.5.
    float t = (radius - s) / approach;
    if (!(t < contact.time)) continue;
    FPoint at{centre.x + m.x * t, centre.y + m.y * t};
    float along = (at.x - a.x) * d.x + (at.y - a.y) * d.y;
    // Contacts beyond the ends of the edge are left to the vertex loop.
    if (!(0.0f <= along && along <= edge.length)) continue;
    if (t > 0.0f) {
      Record(contact, t, FPoint{m.x * t, m.y * t}, n, at);
      recorded = true;
    } else if (std::fabs(s - radius) <= kTolerance) {
      FPoint point{a.x + d.x * along + n.x * (radius + kTolerance),
                   a.y + d.y * along + n.y * (radius + kTolerance)};
      // A disc of radius 5 whose centre is 4.95 from the edge is already touching, so it is placed
      // 5.1 away and the displacement is that push.
      Record(contact, 0.0f, FPoint{point.x - centre.x, point.y - centre.y}, n, point);
      recorded = true;
    }
  }

  // A vertex farther away than the whole travel plus the radius and tolerance cannot be reached.
  const float reach = motion.length + radius + kTolerance;
  const float mm = Dot(m, m);
  for (uint32_t v = 0; v < GetVertexCount(); ++v) {
    VertexNormals normals = GetVertexNormals(v);
    if (!(Dot(m, normals.first) < 0.0f || Dot(m, normals.second) < 0.0f)) continue;
    FPoint vertex{position.x + m_pPoints[v].x, position.y + m_pPoints[v].y};
    FPoint w{centre.x - vertex.x, centre.y - vertex.y};
    float wm = Dot(w, m);
    float ww = Dot(w, w);
    if (!(wm < 0.0f) || !(ww <= reach * reach + 0.1f)) continue;
    float inner = radius - kTolerance;
    float outer = radius + kTolerance;
    if (inner * inner <= ww && ww <= outer * outer) {
      FPoint n = Normalized(w, FPoint{0.0f, 0.0f});
      FPoint point{vertex.x + n.x * outer, vertex.y + n.y * outer};
      Record(contact, 0.0f, FPoint{point.x - centre.x, point.y - centre.y}, n, point);
      recorded = true;
      continue;
    }
    // Solves |w + m t| = radius with the full motion, so t is already a fraction of it. With w =
    // (-10, 0), m = (10, 0) and radius 5, b = -200, c = 75 and the discriminant is 10000, so t =
    // (200 - 100) / 200 = 0.5.
    float b = 2.0f * wm;
    float c = ww - radius * radius;
    float disc = b * b - 4.0f * mm * c;
    if (!(disc >= 0.0f)) continue;
    float t = (-b - std::sqrt(disc)) / (2.0f * mm);
    if (!(0.0f <= t && t < contact.time)) continue;
    FPoint moved{w.x + m.x * t, w.y + m.y * t};
    Record(contact, t, FPoint{m.x * t, m.y * t}, Normalized(moved, FPoint{0.0f, 0.0f}),
           FPoint{centre.x + m.x * t, centre.y + m.y * t});
    recorded = true;
  }
  return recorded;
}

bool Polygon2D::CollideLine(const FPoint& position, const FPoint& point, const CVector2D& motion,
                            Polygon2DContact& contact) const {
  if (!(motion.length > 0.0f) || GetEdgeCount() == 0) return false;
  CProfileZoneScope zone(g_CollideLineZone);
  const FPoint u{motion.unitX, motion.unitY};
  bool recorded = false;
  for (uint32_t i = 0; i < GetEdgeCount(); ++i) {
    const Polygon2DEdge& edge = m_pEdges[i];
    // Edges are one-sided: a point moving along or with the normal passes through.
    if (!(Dot(EdgeNormal(edge), u) < 0.0f)) continue;
    FPoint a{position.x + m_pPoints[i].x, position.y + m_pPoints[i].y};
    FPoint b{position.x + m_pPoints[i + 1].x, position.y + m_pPoints[i + 1].y};
    EdgeResult result;
    // The current contact time is the limit, so each later edge has to beat the best one so far,
    // and among overlaps the deepest wins.
    if (!PointEdgeContact(a, b, edge, point, motion, contact.time, &result) || !(result.time < contact.time))
      continue;
    Record(contact, result.time, result.displacement, result.normal,
           FPoint{point.x + result.displacement.x, point.y + result.displacement.y});
    recorded = true;
  }
  return recorded;
}

bool Polygon2D::CollideVertices(const FPoint& position, const Polygon2D& other, const FPoint& otherPosition,
                                const CVector2D& motion, Polygon2DContact& contact) const {
  const FPoint u{motion.unitX, motion.unitY};
  bool recorded = false;
  for (uint32_t v = 0; v < GetVertexCount(); ++v) {
    if (GetEdgeCount() > 0) {
      VertexNormals normals = GetVertexNormals(v);
      // Both edges facing against the motion mark a trailing vertex, which cannot lead into the
      // other outline.
      if (Dot(normals.first, u) < 0.0f && Dot(normals.second, u) < 0.0f) continue;
    }
    FPoint point{position.x + m_pPoints[v].x, position.y + m_pPoints[v].y};
    // Every remaining vertex is tested even after a hit, because a later one may make contact
    // sooner.
    if (other.CollideLine(otherPosition, point, motion, contact)) recorded = true;
  }
  return recorded;
}

bool Polygon2D::SweptBoundsOverlap(const FPoint& position, const Polygon2D& other,
                                   const FPoint& otherPosition, const CVector2D& motion,
                                   int32_t margin) const {
  // In 64 bits from coordinates held in range: far-off positions cannot overflow the sums.
  using polygon::RoundToCoordinate;
  // Expresses one axis of the swept box relative to the other outline. From 10 by 20, with the
  // other at 5, low 0, high 8 and margin 1, it spans 5 - 1 + 0 = 4 to 25 + 1 + 8 = 34.
  auto span = [&](float from, float by, float at, int64_t low, int64_t high, int64_t* pLow, int64_t* pHigh) {
    *pLow =
        std::min(RoundToCoordinate(std::floor(from) - at), RoundToCoordinate(std::floor(from + by - at))) -
        margin + low;
    *pHigh = std::max(RoundToCoordinate(std::ceil(from - at)), RoundToCoordinate(std::ceil(from + by - at))) +
             margin + high;
  };
  int64_t left, right, top, bottom;
  span(position.x, motion.x, otherPosition.x, m_Bounds.left, m_Bounds.right, &left, &right);
  span(position.y, motion.y, otherPosition.y, m_Bounds.top, m_Bounds.bottom, &top, &bottom);
  const CRect& o = other.m_Bounds;
  return std::max<int64_t>(left, o.left) < std::min<int64_t>(right, o.right) &&
         std::max<int64_t>(top, o.top) < std::min<int64_t>(bottom, o.bottom);
}

// Works in two passes, since a corner of either outline may strike the middle of the other's edge:
// this outline's vertices move against the other's edges, then the other's vertices move backwards
// against these edges.
bool Polygon2D::Collide(const FPoint& position, const Polygon2D& other, const FPoint& otherPosition,
                        const CVector2D& motion, Polygon2DContact& contact) const {
  if (!(motion.length > 0.0f)) return false;
  CProfileZoneScope zone(g_CollideZone);
  if (!SweptBoundsOverlap(position, other, otherPosition, motion, 1)) return false;
  if (m_Count == 0 || other.GetEdgeCount() == 0) return false;
  bool first = CollideVertices(position, other, otherPosition, motion, contact);
  // Zero displacement means the outlines already touch or overlap at the start, so the second pass
  // is skipped.
  if (first && contact.displacementX == 0.0f && contact.displacementY == 0.0f) return true;
  // Only the direction is reversed; the copied length stays valid.
  CVector2D back = motion;
  back.x = -back.x;
  back.y = -back.y;
  back.unitX = -back.unitX;
  back.unitY = -back.unitY;
  bool second = other.CollideVertices(otherPosition, *this, position, back, contact);
  // Flipping is right only when the second pass wrote the contact; one kept from the first pass is
  // already seen from the mover.
  if (second) contact.Flip();
  return first || second;
}

bool Polygon2D::FindArcContact(const FPoint& centre, float radius, float startAngle, FPoint* pPoint,
                               float& endAngle, int32_t direction) const {
  using MathConstants::kTwoPi;
  if (GetEdgeCount() == 0) return false;
  using polygon::RoundToCoordinate;
  const int64_t reach = RoundToCoordinate(std::ceil(radius));
  const int64_t left = RoundToCoordinate(std::floor(centre.x)) - reach,
                right = RoundToCoordinate(std::ceil(centre.x)) + reach;
  const int64_t top = RoundToCoordinate(std::floor(centre.y)) - reach,
                bottom = RoundToCoordinate(std::ceil(centre.y)) + reach;
  if (!(std::max<int64_t>(m_Bounds.left, left) < std::min<int64_t>(m_Bounds.right, right) &&
        std::max<int64_t>(m_Bounds.top, top) < std::min<int64_t>(bottom, m_Bounds.bottom)))
    return false;
  // Starting from the arc's own length rejects hits beyond the end angle, and the <= further down
  // still accepts one exactly at it.
  float best = AngularDistance(direction, startAngle, endAngle);
  bool found = false;
  FPoint hit{0.0f, 0.0f};
  float hitAngle = 0.0f;
  for (uint32_t i = 0; i < GetEdgeCount(); ++i) {
    const Polygon2DEdge& edge = m_pEdges[i];
    FPoint n = EdgeNormal(edge);
    FPoint d = EdgeDirection(edge);
    FPoint w{m_pPoints[i].x - centre.x, m_pPoints[i].y - centre.y};
    float a = Dot(d, d);
    float b = 2.0f * Dot(w, d);
    // Intersects the edge's line with the circle. With w = (3, -10), d = (0, 1) and radius 5 the
    // discriminant is 400 - 336 = 64, so t is 14 or 6, at (3, 4) and (3, -4) from the centre.
    float disc = b * b - 4.0f * a * (Dot(w, w) - radius * radius);
    if (!(disc >= 0.0f) || !(a > 0.0f)) continue;
    float root = std::sqrt(disc);
    const float roots[2] = {(-b + root) / (2.0f * a), (-b - root) / (2.0f * a)};
    for (float t : roots) {
      if (!(0.0f <= t && t <= edge.length)) continue;
      float angle = std::atan2(w.y + d.y * t, w.x + d.x * t);
      if (angle < 0.0f) angle += kTwoPi;
      // Adding a full turn to a tiny negative angle can round to exactly a full turn, which is
      // brought back to 0.
      if (angle >= kTwoPi) angle -= kTwoPi;
      if (direction == 1 || direction == 2) {
        FPoint tangent{-std::sin(angle), std::cos(angle)};
        if (direction == 2) tangent = FPoint{-tangent.x, -tangent.y};
        // A point travelling along the edge's normal is leaving through its back, so that crossing
        // is no contact. The shortest way applies no such filter.
        if (Dot(tangent, n) > 0.0f) continue;
      }
      float distance = AngularDistance(direction, startAngle, angle);
      if (distance <= best) {
        best = distance;
        hit = FPoint{m_pPoints[i].x + d.x * t, m_pPoints[i].y + d.y * t};
        hitAngle = angle;
        found = true;
      }
    }
  }
  if (!found) return false;
  // Written only after success, so a miss leaves the caller's end angle and point unchanged.
  endAngle = hitAngle;
  if (pPoint) *pPoint = hit;
  return true;
}
