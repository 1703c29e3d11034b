// A 2D vector path: a fill rule, the points and the drawing commands that consume them.
//
// Each command takes the next points in order: a move or a line one point, a cubic curve
// three (two control points and its end point), a quadratic two (its control point and end
// point). A segment starts where the command before it ended, at (0, 0) for the first one, so
// the path is one flat point array plus one flat command array; nothing else is stored and
// segment access walks the commands from the start (paths have tens of points). A command code
// outside 0..3 takes no points. A path is closed when its last point repeats its first.
//
// Besides building, the path offers what editing and animation need: a segment's geometry
// (point, tangent, length), hit tests, splitting, changing a segment's curve order, deleting
// points and segments and trimming from either end. Every index is checked against the
// counts; out of range answers false, -1 or nothing. Curves are flattened only when the path
// is handed to AGG (AddToPath).
#pragma once

#include <cstdint>

#include <agg_path_storage.h>

#include "core/PointerArray.h"

enum : uint32_t {
  kShapeMoveTo = 0,
  kShapeLineTo = 1,
  kShapeCurve4 = 2,  // two control points and an end point
  kShapeCurve3 = 3,  // one control point and an end point
};

// How many points a command of the outline consumes; 0 for an unknown command.
uint32_t ShapeCommandPointCount(uint32_t command);

struct CShapePoint {
  float x;
  float y;
};

// One command as geometry. For a move and a line only the kind, the start, the end and the
// index are meaningful; a quadratic uses the first control point.
struct CShape2DSegment {
  uint32_t m_Kind = kShapeMoveTo;
  CShapePoint m_Start{0.0f, 0.0f};
  CShapePoint m_End{0.0f, 0.0f};
  CShapePoint m_Control1{0.0f, 0.0f};
  CShapePoint m_Control2{0.0f, 0.0f};
  uint32_t m_FirstPoint = 0;  // index of the command's first point in the point array
};

class CShape2D {
 public:
  // fillRule: 0 even-odd, anything else non-zero winding (stored only: every fill is
  // non-zero). reserve: room for that many points.
  CShape2D(int32_t fillRule, uint32_t reserve);
  CShape2D(const CShape2D& other);
  CShape2D& operator=(const CShape2D& other);
  ~CShape2D() = default;

  // Counts go to 0; the storage and the fill rule stay.
  void Clear();
  // Points and commands; the fill rule stays (assignment copies it too).
  void CopyFrom(const CShape2D& other);

  void MoveTo(float x, float y);
  void MoveToPoint(const CShapePoint& point) { MoveTo(point.x, point.y); }
  void LineTo(float x, float y);
  void LineToPoint(const CShapePoint& point) { LineTo(point.x, point.y); }
  void Curve3To(float controlX, float controlY, float endX, float endY);
  void Curve3ToPoints(const CShapePoint& control, const CShapePoint& end);
  void Curve4To(float control1X, float control1Y, float control2X, float control2Y, float endX, float endY);
  void Curve4ToPoints(const CShapePoint& control1, const CShapePoint& control2, const CShapePoint& end);
  // A line back to the first point, when there is one.
  void ClosePolygon();

  uint32_t GetPointCount() const { return m_Points.GetCount(); }
  uint32_t GetCommandCount() const { return m_Commands.GetCount(); }
  const CShapePoint& GetPoint(uint32_t index) const { return m_Points[index]; }
  uint32_t GetCommand(uint32_t index) const { return m_Commands[index]; }

  // Nothing when index is not below the point count.
  void SetPoint(uint32_t index, const CShapePoint& point);
  // Before index; at the end when index is past the count.
  void InsertPoint(uint32_t index, float x, float y);
  // At least two points, a leading move, and the last point within 0.2 of the first.
  bool IsClosed() const;
  // The command owning the point and the point's place in it (0, 1 or 2); -1 past the last
  // command's points.
  int32_t PointToCommand(uint32_t pointIndex, uint32_t* position = nullptr) const;

  bool GetSegment(uint32_t commandIndex, CShape2DSegment& segment) const;
  static CShapePoint EvaluateSegment(const CShape2DSegment& segment, float t);
  static CShapePoint SegmentTangent(const CShape2DSegment& segment, float t);
  // A curve's length is that of 40 chords.
  static float SegmentLength(const CShape2DSegment& segment);
  // Past the last command: the last point, (0, 0) for an empty path.
  CShapePoint GetPointAt(uint32_t commandIndex, float t) const;

  // A move at index 0 stays while other commands follow it. When the segment follows a move,
  // the move takes the deleted segment's end, so the path starts where that segment ended.
  bool DeleteSegment(uint32_t commandIndex);
  // Deletes a point and keeps the commands consistent: a control point lowers its curve's
  // order, a move absorbs the next segment's first point. Deleting a curve's end point
  // answers false though the path changed (callers rely only on the change).
  bool DeletePoint(uint32_t pointIndex);
  // kind: kShapeLineTo, kShapeCurve3 or kShapeCurve4; a move cannot change.
  bool SetSegmentKind(uint32_t commandIndex, uint32_t kind);
  // Splits at t (de Casteljau); the second half becomes a new command after it.
  bool SplitSegment(uint32_t commandIndex, float t);

  // t and bestDistance are written only when the segment comes strictly closer than
  // bestDistance. Curves are tested as 99 chords.
  bool HitTestSegment(uint32_t commandIndex, const CShapePoint& point, float& t, float& bestDistance) const;
  // The last command that came closer, or -1. Without a best distance there is no limit.
  int32_t HitTestPath(const CShapePoint& point, float& t, float* bestDistance = nullptr) const;

  // amount counts segments; a fraction cuts the next one.
  void TrimStart(float amount);
  void TrimEnd(float amount);
  // length is measured along the path from its end.
  void TrimEndByLength(float length);

  // Appends the path to an AGG path storage, curves flattened by AGG's subdivision at
  // approximation scale 1 and joined to the current sub-path.
  void AddToPath(agg::path_storage& storage) const;

  int32_t m_FillRule;
  TPointerArray<CShapePoint> m_Points;
  TPointerArray<uint32_t> m_Commands;

 private:
  // False (nothing added) when the storage cannot grow.
  bool Append(uint32_t command, const CShapePoint* points, uint32_t count);
  void RemovePoints(uint32_t index, uint32_t count);
};
