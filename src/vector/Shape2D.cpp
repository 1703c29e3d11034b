#include "vector/Shape2D.h"

#include <cstdlib>
#include <cstring>

namespace {

// Grows to the larger of the needed count and 1.2 times the capacity.
template <typename T>
bool Reserve(T*& data, uint32_t& capacity, uint32_t needed) {
  if (needed <= capacity) return true;
  uint64_t grown = static_cast<uint64_t>(capacity) * 6 / 5;
  uint64_t target = grown > needed ? grown : needed;
  if (target > UINT32_MAX / sizeof(T)) return false;
  T* bigger = static_cast<T*>(std::realloc(data, static_cast<size_t>(target) * sizeof(T)));
  if (!bigger) return false;
  data = bigger;
  capacity = static_cast<uint32_t>(target);
  return true;
}

}  // namespace

CShape2D::CShape2D(int32_t fillRule, uint32_t reserve) : m_FillRule(fillRule) {
  Reserve(m_pPoints, m_PointCapacity, reserve);
  Reserve(m_pCommands, m_CommandCapacity, reserve);
}

CShape2D::CShape2D(const CShape2D& other) : m_FillRule(other.m_FillRule) { CopyFrom(other); }

CShape2D& CShape2D::operator=(const CShape2D& other) {
  if (this != &other) {
    m_FillRule = other.m_FillRule;
    CopyFrom(other);
  }
  return *this;
}

CShape2D::~CShape2D() {
  std::free(m_pPoints);
  std::free(m_pCommands);
}

void CShape2D::Clear() {
  m_PointCount = 0;
  m_CommandCount = 0;
}

void CShape2D::CopyFrom(const CShape2D& other) {
  if (this == &other) return;
  Clear();
  if (!Reserve(m_pPoints, m_PointCapacity, other.m_PointCount) ||
      !Reserve(m_pCommands, m_CommandCapacity, other.m_CommandCount))
    return;
  if (other.m_PointCount) std::memcpy(m_pPoints, other.m_pPoints, other.m_PointCount * sizeof(CShapePoint));
  if (other.m_CommandCount) std::memcpy(m_pCommands, other.m_pCommands, other.m_CommandCount * sizeof(uint32_t));
  m_PointCount = other.m_PointCount;
  m_CommandCount = other.m_CommandCount;
}

bool CShape2D::Append(uint32_t command, const CShapePoint* points, uint32_t count) {
  if (m_PointCount > UINT32_MAX - count || m_CommandCount == UINT32_MAX) return false;
  if (!Reserve(m_pPoints, m_PointCapacity, m_PointCount + count) ||
      !Reserve(m_pCommands, m_CommandCapacity, m_CommandCount + 1))
    return false;
  std::memcpy(m_pPoints + m_PointCount, points, count * sizeof(CShapePoint));
  m_PointCount += count;
  m_pCommands[m_CommandCount++] = command;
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
  if (m_PointCount == 0) return;
  CShapePoint first = m_pPoints[0];
  Append(kShapeLineTo, &first, 1);
}
