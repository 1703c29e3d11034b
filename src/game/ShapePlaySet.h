// Shape play sets: which shapes a level plays with and on which tiling. The shapes come in
// priority groups, first group first; read one after another they are the set's flat list.
// Older files list the shapes flat; after loading those join groups by primitive count.
#pragma once

#include <cstdint>

#include "object/ResourceList.h"
#include "script/Script.h"

class CPropTazelShapePriorityGroup : public CObject {
  DECLARE_CLASS_INFO(CPropTazelShapePriorityGroup, CObject)
 public:
  CPropTazelShapePriorityGroup();
  ~CPropTazelShapePriorityGroup() override;

  uint32_t GetCount() const { return m_Count; }
  // Entry j; callers stay below the count.
  int32_t GetShape(uint32_t j) const { return m_pShapes[j]; }
  void AddShape(int32_t shape);
  bool Contains(int32_t shape) const;

  int32_t* m_pShapes = nullptr;  // items of the shape style-sheet list
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropTazelShapePlaySet : public CObject {
  DECLARE_CLASS_INFO(CPropTazelShapePlaySet, CObject)
 public:
  CPropTazelShapePlaySet();
  ~CPropTazelShapePlaySet() override;

  void AfterRead(CObjectSlot* replacementSlot) override;

  uint32_t GetTotalShapeCount() const;
  // 0 past the end.
  int32_t GetShape(uint32_t i) const;
  uint32_t GetPriorityGroupCount() const { return m_Groups.m_Count; }
  uint32_t GetPriorityGroupSize(uint32_t i) const;
  int32_t GetPriorityGroupShape(uint32_t i, uint32_t j) const;
  CPropTazelShapePriorityGroup* GetPriorityGroup(uint32_t i) const { return m_Groups.GetAt(i); }
  // Takes ownership; null is kept as an empty place.
  void AddPriorityGroup(CPropTazelShapePriorityGroup* group);
  // An entry of the flat list that files before groups used.
  void AddFlatShape(int32_t shape);
  uint32_t GetFlatShapeCount() const { return m_FlatCount; }

  int32_t m_GridForSet = 0;  // item of the grid-type names
  TOwnedArray<CPropTazelShapePriorityGroup> m_Groups;
  int32_t* m_pFlatShapes = nullptr;
  uint32_t m_FlatCount = 0;
  uint32_t m_FlatCapacity = 0;
  uint32_t m_PowerFoldoutPointsPerPrimitive = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
  void GroupFlatShapes();
};

using CShapePlaySetList = CResourceList<CPropTazelShapePlaySet>;
// "TazelShapePlaySet" files under "Resources/ShapePlaySets".
CShapePlaySetList& GetShapePlaySetList();
