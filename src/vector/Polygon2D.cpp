/*
 * Keeps an editable outline as a heap array of points with a box and an edge array derived from
 * it, and answers distance, containment and drawing queries from the three. Point edits change the
 * array first and then rebuild the box and the edges, while a deep copy takes the derived data
 * over as it stands. The nearest-edge queries run each stored edge through SegmentCircleContact,
 * so they need edges that match the points. When the edge array cannot be allocated the points
 * survive, the edge count reads 0 and those queries find nothing.
 */
#include "vector/Polygon2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blit/Color.h"
#include "blit/FrameInterface.h"
#include "vector/Font.h"
#include "vector/PolygonSupport.h"

namespace {

// Starting value for nearest searches: FindNearestVertex compares squared distances with it, so
// its reach is 10000 units, while FindNearestPoint compares plain distances.
constexpr float kNoneYet = 1e8f;

// Point rows are trivially copyable; a zero count frees.
template <typename T>
T* AllocateRows(uint32_t count) {
  // Null stands both for a zero count and for a refused allocation. Rows come from calloc, so they
  // start zeroed and must be released with std::free.
  if (count == 0) return nullptr;
  return static_cast<T*>(std::calloc(count, sizeof(T)));
}

}  // namespace

// Must run after x or y changes, because the collision tests read length and unit directly. For
// (3, 4) the length is 5 and the unit (0.6, 0.8).
bool CVector2D::Update() {
  length = std::sqrt(x * x + y * y);
  if (length > 0.0f) {
    unitX = x / length;
    unitY = y / length;
    return true;
  }
  // Dividing by a zero length would give NaN. A length that is itself NaN fails the test above and
  // also lands here.
  unitX = x;
  unitY = y;
  return false;
}

bool CVector2D::Set(const FPoint& point) {
  x = point.x;
  y = point.y;
  return Update();
}

bool CVector2D::SetDifference(const FPoint& a, const FPoint& b) {
  x = b.x - a.x;
  y = b.y - a.y;
  return Update();
}

// Leaves a valid empty outline and may be called repeatedly, since freeing null does nothing.
void Polygon2D::Clear() {
  std::free(m_pPoints);
  std::free(m_pEdges);
  m_pPoints = nullptr;
  m_pEdges = nullptr;
  m_Count = 0;
  m_Bounds = CRect{0, 0, 0, 0};
}

void Polygon2D::CopyFrom(const Polygon2D& other) {
  // Clear would otherwise free the very points about to be copied.
  if (this == &other) return;
  Clear();
  m_Bounds = other.m_Bounds;
  if (other.m_Count == 0) return;
  m_pPoints = AllocateRows<FPoint>(other.m_Count);
  if (!m_pPoints) return;
  std::memcpy(m_pPoints, other.m_pPoints, sizeof(FPoint) * other.m_Count);
  m_Count = other.m_Count;
  if (other.m_pEdges) {
    m_pEdges = AllocateRows<Polygon2DEdge>(m_Count - 1);
    if (m_pEdges) std::memcpy(m_pEdges, other.m_pEdges, sizeof(Polygon2DEdge) * (m_Count - 1));
  }
}

// Unlike CopyFrom, this filters the points and derives box and edges afresh, so the result obeys
// the limit and holds finite points only.
void Polygon2D::AssignPoints(const Polygon2D& other) {
  if (this == &other) return;
  uint32_t count = other.m_Count < kMaxPoints ? other.m_Count : kMaxPoints;
  FPoint* points = AllocatePoints(count);
  uint32_t kept = 0;
  for (uint32_t i = 0; points && i < count; ++i) {
    if (IsFinitePoint(other.m_pPoints[i].x, other.m_pPoints[i].y)) points[kept++] = other.m_pPoints[i];
  }
  m_Count = points ? kept : 0;
  // Releases the array when no point was kept: InsertPoint allocates a new one for an empty
  // outline without freeing what m_pPoints holds.
  if (m_Count == 0) Clear();
  Rebuild();
}

// The points must not lie in this outline's own array, because each insertion frees it. Every
// accepted point also costs a reallocation and a full rebuild.
void Polygon2D::AppendPoints(const FPoint* points, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) InsertPoint(points[i].x, points[i].y, -1);
}

void Polygon2D::InsertPoint(float x, float y, int32_t after) {
  if (!IsFinitePoint(x, y)) return;
  if (m_Count == 0) {
    m_pPoints = AllocateRows<FPoint>(1);
    if (!m_pPoints) return;
    m_pPoints[0] = FPoint{x, y};
    m_Count = 1;
    Rebuild();
    return;
  }
  uint32_t last = m_Count - 1;
  // The cast turns -1 into the largest unsigned value, so it falls back to the last point. With 4
  // points, after = -1 gives i = 3 and after = 1 gives i = 1.
  uint32_t i = static_cast<uint32_t>(after) < last ? static_cast<uint32_t>(after) : last;
  if (m_Count >= kMaxPoints) return;
  // Refusing a repeat of the preceding point avoids a zero-length edge there; the point that
  // follows is not compared.
  if (m_pPoints[i].x == x && m_pPoints[i].y == y) return;
  FPoint* points = AllocateRows<FPoint>(m_Count + 1);
  if (!points) return;
  std::memcpy(points, m_pPoints, sizeof(FPoint) * (i + 1));
  points[i + 1] = FPoint{x, y};
  // With 4 points and i = 1, points 0 and 1 stay, the new one takes slot 2, and the remaining 4 -
  // 1 - 1 = 2 points move to slots 3 and 4.
  std::memcpy(points + i + 2, m_pPoints + i + 1, sizeof(FPoint) * (m_Count - i - 1));
  std::free(m_pPoints);
  m_pPoints = points;
  ++m_Count;
  Rebuild();
}

// Closing twice is harmless: the last point then equals the first, and InsertPoint ignores the
// repeat. An outline already holding kMaxPoints stays as it is.
void Polygon2D::Close() {
  if (m_Count == 0) return;
  InsertPoint(m_pPoints[0].x, m_pPoints[0].y, -1);
}

void Polygon2D::SetPoint(uint32_t index, float x, float y) {
  if (index >= m_Count || !IsFinitePoint(x, y)) return;
  // Closure is tested before anything is written, since changing one end first would make the
  // outline look open and leave the other copy behind.
  if (m_Count >= 2 && IsClosed()) {
    if (index == 0) m_pPoints[m_Count - 1] = FPoint{x, y};
    if (index == m_Count - 1) m_pPoints[0] = FPoint{x, y};
  }
  m_pPoints[index] = FPoint{x, y};
  Rebuild();
}

void Polygon2D::MovePoint(uint32_t index, float dx, float dy) {
  if (index >= m_Count) return;
  // A sum that overflows to infinity is ignored by SetPoint, which also moves the twin of a closed
  // outline's end point.
  SetPoint(index, m_pPoints[index].x + dx, m_pPoints[index].y + dy);
}

void Polygon2D::RemovePoint(uint32_t index) {
  if (index >= m_Count) return;
  bool wasClosed = IsClosed();
  std::memmove(m_pPoints + index, m_pPoints + index + 1, sizeof(FPoint) * (m_Count - index - 1));
  --m_Count;
  if (m_Count == 0) {
    Clear();
    return;
  }
  // Removing point 0 from A B C D A leaves B C D A, so the last point is overwritten to give B C D
  // B.
  if (wasClosed && index == 0) m_pPoints[m_Count - 1] = m_pPoints[0];
  Rebuild();
}

// Until the caller rebuilds, the box is zero and there are no edges, whatever points have been
// filled in.
FPoint* Polygon2D::AllocatePoints(uint32_t count) {
  Clear();
  m_pPoints = AllocateRows<FPoint>(count);
  if (m_pPoints) m_Count = count;
  return m_pPoints;
}

void Polygon2D::RebuildBounds() {
  if (m_Count == 0) return;
  float minX = 9999999.0f, minY = 9999999.0f;
  float maxX = -9999999.0f, maxY = -9999999.0f;
  for (uint32_t i = 0; i < m_Count; ++i) {
    const FPoint& p = m_pPoints[i];
    if (p.x < minX) minX = p.x;
    if (p.x > maxX) maxX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.y > maxY) maxY = p.y;
  }
  // Points are finite; far-off ones are held where sums with positions and margins stay in range.
  constexpr float kLimit = static_cast<float>(kCoordinateLimit);
  // Rounding goes outwards so that the box covers the points: x from 1.2 to 3.5 gives 1 to 4.
  m_Bounds.left = FloorToInt(std::clamp(minX, -kLimit, kLimit));
  m_Bounds.top = FloorToInt(std::clamp(minY, -kLimit, kLimit));
  m_Bounds.right = CeilToInt(std::clamp(maxX, -kLimit, kLimit));
  m_Bounds.bottom = CeilToInt(std::clamp(maxY, -kLimit, kLimit));
  // Overlap tests compare strictly, so a box without width would never overlap. A vertical line at
  // x = 5 gets the box 5 to 6.
  if (m_Bounds.right == m_Bounds.left) m_Bounds.right = m_Bounds.left + 1;
  if (m_Bounds.bottom == m_Bounds.top) m_Bounds.bottom = m_Bounds.top + 1;
}

void Polygon2D::RebuildEdges() {
  std::free(m_pEdges);
  m_pEdges = nullptr;
  if (m_Count < 2) return;
  m_pEdges = AllocateRows<Polygon2DEdge>(m_Count - 1);
  if (!m_pEdges) return;
  for (uint32_t i = 0; i + 1 < m_Count; ++i) {
    float dx = m_pPoints[i + 1].x - m_pPoints[i].x;
    float dy = m_pPoints[i + 1].y - m_pPoints[i].y;
    float length = std::sqrt(dx * dx + dy * dy);
    Polygon2DEdge& edge = m_pEdges[i];
    edge.length = length;
    if (length > 0.0f) {
      // The normal is the edge direction turned a quarter: an edge running (10, 0) gets (0, -1),
      // which is up on screen.
      edge.normalX = dy / length;
      edge.normalY = -dx / length;
    } else {
      // A zero-length edge gets a fixed unit normal, so code reading normals never meets NaN or a
      // zero vector.
      edge.normalX = 0.0f;
      edge.normalY = 1.0f;
    }
  }
}

bool Polygon2D::IsClosed() const {
  return m_Count >= 2 && m_pPoints[0].x == m_pPoints[m_Count - 1].x &&
         m_pPoints[0].y == m_pPoints[m_Count - 1].y;
}

CRect Polygon2D::GetBoundsAt(const FPoint& position) const {
  const int64_t x = polygon::RoundToCoordinate(position.x), y = polygon::RoundToCoordinate(position.y);
  return CRect{polygon::ToInt32(m_Bounds.left + x), polygon::ToInt32(m_Bounds.top + y),
               polygon::ToInt32(m_Bounds.right + x), polygon::ToInt32(m_Bounds.bottom + y)};
}

float Polygon2D::GetSegmentLength(uint32_t edge) const {
  return edge < GetEdgeCount() ? m_pEdges[edge].length : 0.0f;
}

// The distance is not clamped: on an edge from (0, 0) to (10, 0), 4 gives (4, 0) and 15 runs past
// the end to (15, 0).
void Polygon2D::GetPointAlongSegment(uint32_t edge, float distance, FPoint* pOut) const {
  if (edge >= GetEdgeCount() || !pOut) return;
  const FPoint& a = m_pPoints[edge];
  const FPoint& b = m_pPoints[edge + 1];
  float length = m_pEdges[edge].length;
  // A zero-length edge has no direction to walk along.
  float fraction = length > 0.0f ? distance / length : 0.0f;
  pOut->x = a.x + (b.x - a.x) * fraction;
  pOut->y = a.y + (b.y - a.y) * fraction;
}

float Polygon2D::GetLengthUpToVertex(uint32_t n) const {
  uint32_t edges = GetEdgeCount();
  if (n == 0 || n > edges) n = edges;
  float sum = 0.0f;
  for (uint32_t i = 0; i < n; ++i) sum += m_pEdges[i].length;
  return sum;
}

int32_t Polygon2D::FindNearestVertex(const FPoint& point, float* pSquaredDistance, int32_t excluded) const {
  uint32_t candidates = IsClosed() ? m_Count - 1 : m_Count;
  float best = kNoneYet;
  int32_t found = -1;
  for (uint32_t i = 0; i < candidates; ++i) {
    if (static_cast<int32_t>(i) == excluded) continue;
    float dx = m_pPoints[i].x - point.x;
    float dy = m_pPoints[i].y - point.y;
    float squared = dx * dx + dy * dy;
    // The strict comparison keeps the lowest index on a tie. The caller's squared distance stays
    // untouched when nothing is found.
    if (squared < best) {
      best = squared;
      found = static_cast<int32_t>(i);
      if (pSquaredDistance) *pSquaredDistance = squared;
    }
  }
  return found;
}

namespace {

// Numbers the quadrants in a cycle around (x, y), so neighbours differ by 1 modulo 4. A coordinate
// equal to the centre's counts to the smaller side, which puts each vertex in exactly one
// quadrant.
int32_t Quadrant(const FPoint& p, float x, float y) {
  if (p.y > y) return p.x > x ? 0 : 1;
  return p.x > x ? 3 : 2;
}

}  // namespace

// Adds up the quadrant steps of the outline as seen from the point; one full turn makes 4 or -4,
// depending on orientation. For the square (0,0) (10,0) (10,10) (0,10) (0,0) and the point (5,5),
// the quadrants are 2, 3, 0, 1, 2, and the steps sum to 4.
bool Polygon2D::ContainsPoint(float x, float y) const {
  if (!(static_cast<float>(m_Bounds.left) <= x && x <= static_cast<float>(m_Bounds.right) &&
        static_cast<float>(m_Bounds.top) <= y && y <= static_cast<float>(m_Bounds.bottom)))
    return false;
  if (m_Count < 2) return false;
  int32_t winding = 0;
  int32_t previous = Quadrant(m_pPoints[0], x, y);
  for (uint32_t i = 1; i < m_Count; ++i) {
    const FPoint& prev = m_pPoints[i - 1];
    const FPoint& cur = m_pPoints[i];
    int32_t quadrant = Quadrant(cur, x, y);
    int32_t delta = quadrant - previous;
    // Going from quadrant 3 to 0 is one step forwards, and the reverse one step back.
    if (delta == -3) {
      delta = 1;
    } else if (delta == 3) {
      delta = -1;
    } else if (delta == 2 || delta == -2) {
      // A jump to the opposite quadrant may pass the point on either side, so the edge's x at
      // height y decides the sign. The two ends lie on different sides of y, so the divisor is not
      // zero.
      float crossing = cur.x - (cur.y - y) * (prev.x - cur.x) / (prev.y - cur.y);
      if (crossing > x) delta = -delta;
    }
    winding += delta;
    previous = quadrant;
  }
  return winding == 4 || winding == -4;
}

bool SegmentCircleContact(const FPoint& start, float length, const FPoint& direction, const FPoint& point,
                          float radius, FPoint* pDirection, float* pDistance, float* pAlong) {
  // Projects the point onto the segment, then measures to the interior or to an end. With start
  // (0,0), direction (1,0), length 10, point (4,3) and radius 5, along is 4 and the squared
  // perpendicular 25 - 16 = 9, giving distance 3.
  float wx = point.x - start.x;
  float wy = point.y - start.y;
  float along = wx * direction.x + wy * direction.y;
  if (!(-radius < along && along < length + radius)) return false;
  float wSquared = wx * wx + wy * wy;
  float perpSquared = wSquared - along * along;
  float radiusSquared = radius * radius;
  if (!(perpSquared < radiusSquared)) return false;
  FPoint v;
  float distance;
  float t;
  if (along >= 0.0f && along < length) {
    t = along;
    float cx = start.x + direction.x * t;
    float cy = start.y + direction.y * t;
    if (perpSquared > 0.0001f) {
      v = polygon::Normalized(FPoint{point.x - cx, point.y - cy}, FPoint{0.0f, 0.0f});
      distance = polygon::Length(point.x - cx, point.y - cy);
    } else {
      // This close to the line the offset is too short to give a reliable direction, and rounding
      // may even make perpSquared negative, so the edge's normal is used.
      distance = 0.0f;
      v = polygon::Normalized(FPoint{direction.y, -direction.x}, FPoint{0.0f, 1.0f});
    }
  } else if (wSquared < radiusSquared) {
    v = polygon::Normalized(FPoint{wx, wy}, FPoint{0.0f, 0.0f});
    distance = std::sqrt(wSquared);
    t = 0.0f;
  } else {
    float ex = point.x - (start.x + direction.x * length);
    float ey = point.y - (start.y + direction.y * length);
    float eSquared = ex * ex + ey * ey;
    if (!(eSquared < radiusSquared)) return false;
    v = polygon::Normalized(FPoint{ex, ey}, FPoint{1.0f, 0.0f});
    distance = std::sqrt(eSquared);
    t = length;
  }
  if (pDirection) *pDirection = v;
  if (pDistance) *pDistance = distance;
  if (pAlong) *pAlong = t;
  return true;
}

int32_t Polygon2D::FindNearestPoint(const FPoint& point, float reach, float* pDistance, int32_t limit,
                                    float* pAlong) const {
  uint32_t edges = GetEdgeCount();
  uint32_t last = limit < 0 || static_cast<uint32_t>(limit) > edges ? edges : static_cast<uint32_t>(limit);
  float best = kNoneYet;
  float bestAlong = 0.0f;
  int32_t found = -1;
  for (uint32_t i = 0; i < last; ++i) {
    const Polygon2DEdge& edge = m_pEdges[i];
    float distance = 0.0f, along = 0.0f;
    if (!SegmentCircleContact(m_pPoints[i], edge.length, polygon::EdgeDirection(edge), point, reach, nullptr,
                              &distance, &along))
      continue;
    // Neighbouring edges can tie at their shared corner; the strict comparison keeps the lower
    // edge index.
    if (distance < best) {
      best = distance;
      bestAlong = along;
      found = static_cast<int32_t>(i);
      if (pDistance) *pDistance = distance;
    }
  }
  if (found >= 0 && pAlong) *pAlong = bestAlong;
  return found;
}

bool Polygon2D::GetDistanceAlongOutline(const FPoint& point, float reach, float* pAlongOutline,
                                        float* pAlongEdge) const {
  float along = 0.0f;
  int32_t edge = FindNearestPoint(point, reach, nullptr, -1, &along);
  if (edge < 0) return false;
  // Whole edges before the hit are added to the part walked on it: on a square of side 10, a hit 3
  // units into edge 2 gives 10 + 10 + 3 = 23.
  float sum = 0.0f;
  for (int32_t i = 0; i < edge; ++i) sum += m_pEdges[i].length;
  if (pAlongOutline) *pAlongOutline = sum + along;
  if (pAlongEdge) *pAlongEdge = along;
  return true;
}

void Polygon2D::DrawForEditor(CFrameInterface* frame, float x, float y, const CColor& colour, CFont* font,
                              int32_t skip) const {
  // Far-off offsets are held where the outline's corners and the number's glyphs stay in range.
  auto RoundToInt = [](float v) { return static_cast<int32_t>(polygon::RoundToCoordinate(v)); };
  if (!frame || m_Count == 0) return;
  if (m_Count == 1) {
    const FPoint& p = m_pPoints[0];
    frame->SetPixel(RoundToInt(p.x + x), RoundToInt(p.y + y), colour);
    frame->DrawRectOutlineCoords(RoundToInt(p.x - 5.0f + x), RoundToInt(p.y - 5.0f + y),
                                 RoundToInt(p.x + 5.0f + x), RoundToInt(p.y + 5.0f + y), colour);
    return;
  }
  // The loop below is bounded by the point count, so a missing edge array has to be caught here.
  if (!m_pEdges) return;
  int32_t size = font ? font->GetPointSize() : 0;
  // Signed 64-bit arithmetic lets a large skip go negative and draw nothing. With 5 points and
  // skip 1, 3 of the 4 edges are drawn; skip must not be negative.
  int64_t drawn = static_cast<int64_t>(m_Count) - skip - 1;
  for (int64_t e = 0; e < drawn; ++e) {
    uint32_t i = static_cast<uint32_t>(e);
    const FPoint& a = m_pPoints[i];
    const FPoint& b = m_pPoints[i + 1];
    frame->DrawLine(a.x + x, a.y + y, b.x + x, b.y + y, colour, 1.0f);
    if (!font) continue;
    const Polygon2DEdge& edge = m_pEdges[i];
    float half = static_cast<float>(size) * 0.5f;
    // The number sits at the edge's first point, pushed out along the normal by half the font size
    // and raised by half.
    font->DrawNumber(frame, RoundToInt(a.x + edge.normalX * half + x),
                     RoundToInt(a.y + edge.normalY * half + y - static_cast<float>(size >> 1)),
                     static_cast<int32_t>(i), CFont::kAlignLeft);
  }
}
