// Polygon points on their way through the object clipboard: a whole outline in absolute
// coordinates, or selected points relative to the centre of their selection.
#pragma once

#include <cstdint>

#include "object/Object.h"

class ClassInfo;

class CPolygonPoints : public CObject {
  DECLARE_CLASS_INFO(CPolygonPoints, CObject)

 public:
  CPolygonPoints();
  ~CPolygonPoints() override;

  uint32_t GetCount() const { return m_XCount < m_YCount ? m_XCount : m_YCount; }
  float GetX(uint32_t index) const { return m_pXs[index]; }
  float GetY(uint32_t index) const { return m_pYs[index]; }
  void Append(float x, float y);

  uint8_t m_IsWhole = 0;
  float* m_pXs = nullptr;
  uint32_t m_XCount = 0;
  float* m_pYs = nullptr;
  uint32_t m_YCount = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
