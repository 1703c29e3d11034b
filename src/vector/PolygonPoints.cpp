/*
 * Carries polygon points as two separate float arrays, one for x and one for y, each described by
 * an ArrayProperty. RegisterProperties creates those descriptors and keeps them in file-level
 * pointers, and Append resizes the arrays through them, so registration has to come before the
 * first Append.
 */
#include "vector/PolygonPoints.h"

#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/FloatProperty.h"

namespace {

ArrayProperty* g_pXs = nullptr;
ArrayProperty* g_pYs = nullptr;

ArrayProperty* Floats(const char* name, const char* element, uint32_t countOffset, uint32_t dataOffset) {
  return new ArrayProperty(
      name, countOffset, sizeof(uint32_t), 0, 0, dataOffset, sizeof(float*), element, false,
      new CFloatProperty(element, 0, sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 1.0f),
      kPropertyShown, nullptr);
}

}  // namespace

CPolygonPoints::CPolygonPoints() { ConstructOwnProperties(); }

CPolygonPoints::~CPolygonPoints() { DestructOwnProperties(); }

void CPolygonPoints::Append(float x, float y) {
  // GetCount gives the shorter length, so the new pair lands at the same index in both arrays.
  const uint32_t n = GetCount();
  g_pXs->SetCount(this, n + 1);
  g_pYs->SetCount(this, n + 1);
  if (m_XCount != n + 1 || m_YCount != n + 1) {  // the heap refused: keep the pairs matched
    g_pXs->SetCount(this, n);
    g_pYs->SetCount(this, n);
    return;
  }
  // Written only after both counts are confirmed, because a refused resize leaves no slot n to
  // write to.
  m_pXs[n] = x;
  m_pYs[n] = y;
}

void CPolygonPoints::RegisterProperties(ClassInfo* info) {
  using T = CPolygonPoints;
  info->AddProperty(g_pXs = Floats("Xs", "X", PROPERTY_OFFSET(T, m_XCount), PROPERTY_OFFSET(T, m_pXs)));
  info->AddProperty(g_pYs = Floats("Ys", "Y", PROPERTY_OFFSET(T, m_YCount), PROPERTY_OFFSET(T, m_pYs)));
  info->AddProperty(new CBoolProperty("IsWhole", PROPERTY_OFFSET(T, m_IsWhole), sizeof(uint8_t), 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CPolygonPoints, 1.0f, &CPolygonPoints::RegisterProperties);
