#include "vector/Shape2D.h"

CShape2D::CShape2D(int32_t fillRule, uint32_t reserve) : m_FillRule(fillRule) {
  m_Points.Reserve(reserve);
  m_Commands.Reserve(reserve);
}

CShape2D::CShape2D(const CShape2D& other) : m_FillRule(other.m_FillRule) { CopyFrom(other); }

CShape2D& CShape2D::operator=(const CShape2D& other) {
  if (this != &other) {
    m_FillRule = other.m_FillRule;
    CopyFrom(other);
  }
  return *this;
}

void CShape2D::Clear() {
  m_Points.Clear();
  m_Commands.Clear();
}

void CShape2D::CopyFrom(const CShape2D& other) {
  if (this == &other) return;
  Clear();
  if (!m_Points.Reserve(other.GetPointCount()) || !m_Commands.Reserve(other.GetCommandCount())) return;
  for (uint32_t i = 0; i < other.GetPointCount(); ++i) m_Points.Add(other.m_Points[i]);
  for (uint32_t i = 0; i < other.GetCommandCount(); ++i) m_Commands.Add(other.m_Commands[i]);
}

bool CShape2D::Append(uint32_t command, const CShapePoint* points, uint32_t count) {
  uint64_t needed = static_cast<uint64_t>(m_Points.GetCount()) + count;
  if (needed > UINT32_MAX || !m_Points.Reserve(static_cast<uint32_t>(needed)) ||
      !m_Commands.Reserve(m_Commands.GetCount() + 1))
    return false;
  for (uint32_t i = 0; i < count; ++i) m_Points.Add(points[i]);
  m_Commands.Add(command);
  return true;
}

void CShape2D::MoveTo(float x, float y) {
  CShapePoint point{x, y};
  Append(kShapeMoveTo, &point, 1);
}

void CShape2D::LineTo(float x, float y) {
  CShapePoint point{x, y};
  Append(kShapeLineTo, &point, 1);
}

void CShape2D::Curve3To(float controlX, float controlY, float endX, float endY) {
  CShapePoint points[2] = {{controlX, controlY}, {endX, endY}};
  Append(kShapeCurve3, points, 2);
}

void CShape2D::Curve4To(float control1X, float control1Y, float control2X, float control2Y, float endX,
                        float endY) {
  CShapePoint points[3] = {{control1X, control1Y}, {control2X, control2Y}, {endX, endY}};
  Append(kShapeCurve4, points, 3);
}

void CShape2D::ClosePolygon() {
  if (m_Points.IsEmpty()) return;
  CShapePoint first = m_Points[0];
  Append(kShapeLineTo, &first, 1);
}
