// Polygon2D: the engine's editable 2D outline, and the swept collision tests against it.
//
// An outline is a list of float points (at most kMaxPoints through the editing operations)
// with derived data kept beside it: an integer bounding box and one record per edge (edge i
// joins point i and point i + 1) with its unit normal and length. The outline is closed when
// its last point equals its first, so a closed outline stores its first point twice; an
// outline whose ends differ is an open polyline and contains nothing. For an outline that runs
// clockwise on screen (y down) the normals face outwards. Every editing operation rebuilds the
// bounds and then the edges, so the derived data always matches the points.
//
// Points are in the owner's local coordinates; tests that place the outline in the world take
// its position as a separate argument. Every point is a finite number: the editing operations
// ignore a point that is not, and the stored forms refuse it. The bounds are held within
// +-kCoordinateLimit, so that positions and margins added to them stay in range.
//
// The linear collision tests (a moving disc, a moving point, a moving outline) report into a
// contact record that the caller resets before a series of tests: a test replaces the contact
// only with an earlier one, so the series leaves the earliest contact. Times are fractions of
// the motion; a time of 0 is a touching contact (its displacement pushes the mover out to the
// contact distance), below 0 an overlap by that much. A motion of length 0 never collides.
#pragma once

#include <cmath>
#include <cstdint>

#include "blit/Clip.h"
#include "core/MathTables.h"

class CColor;
class CFont;
class CFrameInterface;

struct CVector2D {
  float x = 0.0f;
  float y = 0.0f;
  float unitX = 0.0f;
  float unitY = 0.0f;
  float length = 0.0f;

  // False for a zero vector, whose unit is then the vector itself.
  bool Update();
  bool Set(const FPoint& point);
  // b - a.
  bool SetDifference(const FPoint& a, const FPoint& b);
};

struct Polygon2DEdge {
  float normalX;
  float normalY;
  float length;
};

struct Polygon2DContact {
  float time = 1.0f;  // 1 = no contact yet
  float displacementX = 0.0f;
  float displacementY = 0.0f;
  float normalX = 0.0f;  // unit, from the obstacle towards the mover
  float normalY = 0.0f;
  float pointX = 0.0f;  // the mover's centre at the contact
  float pointY = 0.0f;

  void Reset() { time = 1.0f; }
  // Turns a contact found from the obstacle's side into one read from the mover's side.
  void Flip();
};

class Polygon2D {
 public:
  static constexpr uint32_t kMaxPoints = 300;
  static constexpr int32_t kCoordinateLimit = 1 << 29;
  static bool IsFinitePoint(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

  Polygon2D() = default;
  Polygon2D(const Polygon2D& other) { CopyFrom(other); }
  Polygon2D& operator=(const Polygon2D& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~Polygon2D() { Clear(); }

  void Clear();
  // Deep copy, edges and bounds included as they are.
  void CopyFrom(const Polygon2D& other);
  // Takes the other's first kMaxPoints points and rebuilds.
  void AssignPoints(const Polygon2D& other);
  // InsertPoint at the end for each point in order.
  void AppendPoints(const FPoint* points, uint32_t count);
  // after: the index the new point follows (-1 or beyond the end: the last point). Ignored when
  // kMaxPoints are stored, the point equals the one it would follow or is not finite.
  void InsertPoint(float x, float y, int32_t after);
  void Close();
  // SetPoint and RemovePoint keep a closed outline closed; an index out of range or a point that
  // is not finite does nothing.
  void SetPoint(uint32_t index, float x, float y);
  void MovePoint(uint32_t index, float dx, float dy);
  void RemovePoint(uint32_t index);
  // Frees the points and makes room for count zeroed points, without the point limit (stored
  // outlines may hold more). Null when the heap refuses; the outline is then empty. The caller
  // fills the points and calls RebuildBounds and RebuildEdges.
  FPoint* AllocatePoints(uint32_t count);
  void RebuildBounds();
  void RebuildEdges();

  bool IsClosed() const;
  uint32_t GetCount() const { return m_Count; }
  const FPoint* GetPoints() const { return m_pPoints; }
  const FPoint& GetPoint(uint32_t index) const { return m_pPoints[index]; }
  uint32_t GetEdgeCount() const { return m_pEdges ? m_Count - 1 : 0; }
  const Polygon2DEdge& GetEdge(uint32_t index) const { return m_pEdges[index]; }
  const CRect& GetBounds() const { return m_Bounds; }
  // The bounds moved by the position rounded to the nearest integers.
  CRect GetBoundsAt(const FPoint& position) const;

  // Edge queries answer 0 (or leave the output alone) for an edge that does not exist.
  float GetSegmentLength(uint32_t edge) const;
  void GetPointAlongSegment(uint32_t edge, float distance, FPoint* pOut) const;
  // Edges 0 .. n - 1; n = 0 means every edge.
  float GetLengthUpToVertex(uint32_t n) const;
  // -1 when no candidate is nearer than 1e4; the closing copy of a closed outline is no candidate.
  int32_t FindNearestVertex(const FPoint& point, float* pSquaredDistance, int32_t excluded) const;
  // Points on the left and top edges of an axis-aligned outline count as inside.
  bool ContainsPoint(float x, float y) const;
  // The nearest edge within reach over edges 0 .. limit - 1 (limit -1: all), or -1.
  int32_t FindNearestPoint(const FPoint& point, float reach, float* pDistance, int32_t limit,
                           float* pAlong) const;
  bool GetDistanceAlongOutline(const FPoint& point, float reach, float* pAlongOutline,
                               float* pAlongEdge) const;
  // skip: trailing edges left undrawn. With a font (the game base's debug font) each edge is
  // numbered; null draws no numbers.
  void DrawForEditor(CFrameInterface* frame, float x, float y, const CColor& colour, CFont* numberFont,
                     int32_t skip) const;

  // centre and point are in world coordinates; position is the outline's.
  bool CollideCircle(const FPoint& position, const FPoint& centre, float radius, const CVector2D& motion,
                     Polygon2DContact& contact) const;
  bool CollideLine(const FPoint& position, const FPoint& point, const CVector2D& motion,
                   Polygon2DContact& contact) const;
  // This outline moves by motion from position; the other stands at otherPosition.
  bool Collide(const FPoint& position, const Polygon2D& other, const FPoint& otherPosition,
               const CVector2D& motion, Polygon2DContact& contact) const;
  // A point travelling on the circle about centre (local coordinates) from startAngle towards
  // endAngle: direction 0 the shortest way, 1 increasing angle, 2 decreasing. On a contact the
  // end angle becomes the contact's angle and pPoint (when given) its position.
  bool FindArcContact(const FPoint& centre, float radius, float startAngle, FPoint* pPoint, float& endAngle,
                      int32_t direction) const;

 private:
  struct VertexNormals {
    FPoint first;
    FPoint second;
  };
  // The vertices that the vertex tests visit: all but a closed outline's closing copy.
  uint32_t GetVertexCount() const;
  VertexNormals GetVertexNormals(uint32_t vertex) const;
  bool CollideVertices(const FPoint& position, const Polygon2D& other, const FPoint& otherPosition,
                       const CVector2D& motion, Polygon2DContact& contact) const;
  bool SweptBoundsOverlap(const FPoint& position, const Polygon2D& other, const FPoint& otherPosition,
                          const CVector2D& motion, int32_t margin) const;
  void Rebuild() {
    RebuildBounds();
    RebuildEdges();
  }

  FPoint* m_pPoints = nullptr;
  Polygon2DEdge* m_pEdges = nullptr;  // count - 1 records; null while count < 2
  uint32_t m_Count = 0;
  CRect m_Bounds{0, 0, 0, 0};
};

// Whether point lies within radius of the segment from start along the unit direction for
// length. pDirection: unit vector from the segment's nearest point to the point (the edge's
// normal when the point is on the segment's line); pAlong: that point's distance along it.
bool SegmentCircleContact(const FPoint& start, float length, const FPoint& direction, const FPoint& point,
                          float radius, FPoint* pDirection, float* pDistance, float* pAlong);
