// Shape style sheets: the kinds of playable shapes. A kind lists its primitives laid out in
// shape-width units around an origin, the angles the player may turn it to, its symmetry and
// what it is worth to the obelisk. Shapes refer to their kind by its index in the list.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "object/ResourceList.h"
#include "script/Script.h"

class CTazelPrimitive;

class CPropTazelShapeStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CPropTazelShapeStyleSheet, CObject)
 public:
  CPropTazelShapeStyleSheet();
  ~CPropTazelShapeStyleSheet() override;

  uint32_t GetSymmetryOrder() const { return m_SymmetryOrder ? m_SymmetryOrder : 1; }
  // The kind laid out at its first matching angle, measured once.
  float GetUpperExtent();
  float GetLowerExtent();
  // How often the extents were measured (once per kind).
  uint32_t GetExtentMeasureCount() const { return m_ExtentMeasures; }

  uint32_t GetPrimitiveCount() const { return m_Primitives.m_Count; }
  CTazelPrimitive* GetPrimitive(uint32_t index) const { return m_Primitives.GetAt(index); }
  // Takes ownership.
  void AddPrimitive(CTazelPrimitive* primitive);
  uint32_t GetMatchingAngleCount() const { return m_AngleCount; }
  float GetMatchingAngle(uint32_t index) const { return index < m_AngleCount ? m_pAngles[index] : 0.0f; }
  void AddMatchingAngle(float angle);

  int32_t m_CenterSequence = 0;
  int32_t m_BorderSequence = 0;
  CColor m_Color;
  FPoint m_OffsetToOrigin{0.0f, 0.0f};  // shape widths
  float m_fObeliskSuccessPlacement = 0.0f;
  float m_fObeliskSuccessFoldOut = 0.0f;  // per primitive a fold-out creates
  uint32_t m_HowManyOnObelisk = 10;
  TOwnedArray<CTazelPrimitive> m_Primitives;
  float* m_pAngles = nullptr;
  uint32_t m_AngleCount = 0;
  uint32_t m_AngleCapacity = 0;
  uint32_t m_SymmetryOrder = 1;
  int32_t m_ObeliskPlacementPointModifier = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void MeasureExtents();

  float m_fUpperExtent = -9e9f;
  float m_fLowerExtent = -9e9f;
  uint32_t m_ExtentMeasures = 0;
};

using CShapeStyleSheetList = CResourceList<CPropTazelShapeStyleSheet>;
// "TazelShapeStyleSheet" files under "Resources/ShapeStyleSheets".
CShapeStyleSheetList& GetShapeStyleSheetList();
