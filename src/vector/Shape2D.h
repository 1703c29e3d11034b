// A 2D vector path: a fill rule, the points and the drawing commands that consume them.
// Each command takes the next points in order: a move or a line one point, a curve with one
// control point two, a curve with two control points three.
#pragma once

#include <cstdint>

#include "object/PointerArray.h"

enum : uint32_t {
  kShapeMoveTo = 0,
  kShapeLineTo = 1,
  kShapeCurve4 = 2,  // two control points and an end point
  kShapeCurve3 = 3,  // one control point and an end point
};

struct CShapePoint {
  float x;
  float y;
};

class CShape2D {
 public:
  // fillRule: 0 even-odd, anything else non-zero winding. reserve: room for that many
  // points and commands.
  CShape2D(int32_t fillRule, uint32_t reserve);
  CShape2D(const CShape2D& other);
  CShape2D& operator=(const CShape2D& other);
  ~CShape2D() = default;

  // Counts go to 0; the storage stays.
  void Clear();
  void CopyFrom(const CShape2D& other);
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void Curve3To(float controlX, float controlY, float endX, float endY);
  void Curve4To(float control1X, float control1Y, float control2X, float control2Y, float endX, float endY);
  // A line back to the first point, when there is one.
  void ClosePolygon();

  uint32_t GetPointCount() const { return m_Points.GetCount(); }
  uint32_t GetCommandCount() const { return m_Commands.GetCount(); }
  const CShapePoint& GetPoint(uint32_t index) const { return m_Points[index]; }
  uint32_t GetCommand(uint32_t index) const { return m_Commands[index]; }

  int32_t m_FillRule;
  TPointerArray<CShapePoint> m_Points;
  TPointerArray<uint32_t> m_Commands;

 private:
  // False (nothing added) when the storage cannot grow.
  bool Append(uint32_t command, const CShapePoint* points, uint32_t count);
};
