/*
 * Stores sets of shape kinds as indices into the shape style sheet list, arranged in priority
 * groups. A set can also be read or filled as a flat list, which is sorted into groups by
 * primitive count, larger first, once reading ends, and then emptied. Arrays are resized through
 * property objects that registration creates, so both classes must be registered before anything
 * is added. Lookups walk the groups in order and see nothing that is still in the flat list.
 */
#include "game/ShapePlaySet.h"

#include "game/GridTypes.h"
#include "game/ShapeStyleSheet.h"
#include "object/ArrayProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"

namespace {

// Set by the RegisterProperties methods and shared by all instances; SetCount on them resizes the
// array of the object passed in.
ArrayProperty* g_pGroupShapeArray = nullptr;
ArrayProperty* g_pGroupArray = nullptr;
ArrayProperty* g_pFlatArray = nullptr;

// Describes an array of style sheet indices held as count, capacity and data pointer at the given
// offsets. The element property has offset 0 because each element is the index itself.
ArrayProperty* ShapeReferenceArray(const char* name, uint32_t countOffset, uint32_t capacityOffset,
                                   uint32_t dataOffset, uint32_t visibility) {
  return new ArrayProperty(name, countOffset, sizeof(uint32_t), capacityOffset, sizeof(uint32_t), dataOffset,
                           sizeof(int32_t*), "m_ShapeStyleSheetIndexArray", true,
                           new CResourceReferenceProperty("Shape Style Sheet", 0, sizeof(int32_t), 0,
                                                          &GetShapeStyleSheetList(), visibility, nullptr),
                           visibility, nullptr);
}

// A kind without a sheet counts as 0 primitives, so grouping puts it behind every real size.
uint32_t PrimitiveCountOf(int32_t shape) {
  const CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(shape);
  return sheet ? sheet->GetPrimitiveCount() : 0;
}

}  // namespace

// Groups

CPropTazelShapePriorityGroup::CPropTazelShapePriorityGroup() { ConstructOwnProperties(); }
CPropTazelShapePriorityGroup::~CPropTazelShapePriorityGroup() { DestructOwnProperties(); }

// The property changes m_Count itself, so the old count is kept as the new slot's index. If the
// array did not grow, the shape is dropped without notice. Duplicates are not checked here;
// Contains is there for that.
void CPropTazelShapePriorityGroup::AddShape(int32_t shape) {
  const uint32_t count = m_Count;
  g_pGroupShapeArray->SetCount(this, count + 1);
  if (m_Count == count + 1) m_pShapes[count] = shape;
}

bool CPropTazelShapePriorityGroup::Contains(int32_t shape) const {
  for (uint32_t j = 0; j < m_Count; ++j)
    if (m_pShapes[j] == shape) return true;
  return false;
}

void CPropTazelShapePriorityGroup::RegisterProperties(ClassInfo* info) {
  info->AddProperty(g_pGroupShapeArray =
                        ShapeReferenceArray("Shape Style Sheets", PROPERTY_OFFSET(ThisClass, m_Count),
                                            PROPERTY_OFFSET(ThisClass, m_Capacity),
                                            PROPERTY_OFFSET(ThisClass, m_pShapes), kPropertyShown));
}

IMPLEMENT_CLASS(CPropTazelShapePriorityGroup, 1.0f, &CPropTazelShapePriorityGroup::RegisterProperties);

// Play sets

CPropTazelShapePlaySet::CPropTazelShapePlaySet() { ConstructOwnProperties(); }
CPropTazelShapePlaySet::~CPropTazelShapePlaySet() { DestructOwnProperties(); }

void CPropTazelShapePlaySet::AfterRead(CObjectSlot* replacementSlot) {
  CObject::AfterRead(replacementSlot);
  GroupFlatShapes();
}

// Relies on groups standing in order of falling primitive count. A shape joins a group of its own
// size, or gets a new group in front of the first smaller one. With groups of sizes 4 and 2, a
// shape of 3 stops at index 1 and gives 4, 3, 2; a shape of 1 goes to the end.
void CPropTazelShapePlaySet::GroupFlatShapes() {
  for (uint32_t f = 0; f < m_FlatCount; ++f) {
    const int32_t shape = m_pFlatShapes[f];
    const uint32_t size = PrimitiveCountOf(shape);
    bool added = false;
    bool done = false;
    uint32_t stop = m_Groups.m_Count;
    for (uint32_t g = 0; g < m_Groups.m_Count && !done; ++g) {
      CPropTazelShapePriorityGroup* group = m_Groups.m_pData[g];
      if (!group || group->GetCount() == 0) continue;
      // The first shape speaks for the whole group, which holds as long as groups are not mixed in
      // size. Empty groups have no size and are skipped above.
      const uint32_t groupSize = PrimitiveCountOf(group->GetShape(0));
      if (groupSize == size) {
        // The scan goes on after an addition, so this also stops it at a second group of the same
        // size before the shape is added twice.
        if (group->Contains(shape) || added) {
          done = true;
        } else {
          group->AddShape(shape);
          added = true;
        }
      } else if (groupSize < size) {
        stop = g;
        break;
      }
    }
    if (added || done) continue;
    auto* group = new CPropTazelShapePriorityGroup;
    group->AddShape(shape);
    // Passing stop as the position opens the gap there and keeps the size order. The new group is
    // owned by the array only once it sits in an empty slot; otherwise it is deleted below.
    g_pGroupArray->SetCount(this, m_Groups.m_Count + 1, static_cast<int32_t>(stop));
    if (stop < m_Groups.m_Count && m_Groups.m_pData[stop] == nullptr) {
      m_Groups.m_pData[stop] = group;
    } else {
      delete group;
    }
  }
  // The groups now hold the shapes, and with the flat list empty another call changes nothing.
  g_pFlatArray->SetCount(this, 0, -1, true);
}

uint32_t CPropTazelShapePlaySet::GetTotalShapeCount() const {
  uint32_t total = 0;
  for (uint32_t g = 0; g < m_Groups.m_Count; ++g)
    if (m_Groups.m_pData[g]) total += m_Groups.m_pData[g]->GetCount();
  return total;
}

// Numbers the shapes straight through the groups: with groups of 3 and 2, index 4 becomes 1 in the
// second group. Null groups are skipped as in GetTotalShapeCount, so valid indices run below that
// total; beyond it the result is 0, which a stored index may equal.
int32_t CPropTazelShapePlaySet::GetShape(uint32_t i) const {
  for (uint32_t g = 0; g < m_Groups.m_Count; ++g) {
    const CPropTazelShapePriorityGroup* group = m_Groups.m_pData[g];
    if (!group) continue;
    if (i < group->GetCount()) return group->GetShape(i);
    i -= group->GetCount();
  }
  return 0;
}

// Here i is the slot in the group array, null groups included, and a missing group has size 0.
uint32_t CPropTazelShapePlaySet::GetPriorityGroupSize(uint32_t i) const {
  const CPropTazelShapePriorityGroup* group = m_Groups.GetAt(i);
  return group ? group->GetCount() : 0;
}

int32_t CPropTazelShapePlaySet::GetPriorityGroupShape(uint32_t i, uint32_t j) const {
  const CPropTazelShapePriorityGroup* group = m_Groups.GetAt(i);
  return group && j < group->GetCount() ? group->GetShape(j) : 0;
}

// Takes ownership even on failure: if the array cannot grow the group is deleted, so the caller
// must not use the pointer afterwards. The group goes to the end whatever its size.
void CPropTazelShapePlaySet::AddPriorityGroup(CPropTazelShapePriorityGroup* group) {
  const uint32_t count = m_Groups.m_Count;
  g_pGroupArray->SetCount(this, count + 1);
  if (m_Groups.m_Count != count + 1) {
    delete group;
    return;
  }
  // Growing may have put an object into the new slot; it is freed before being replaced, and
  // deleting null does nothing.
  delete m_Groups.m_pData[count];
  m_Groups.m_pData[count] = group;
}

// The shape stays out of all lookups until GroupFlatShapes runs.
void CPropTazelShapePlaySet::AddFlatShape(int32_t shape) {
  const uint32_t count = m_FlatCount;
  g_pFlatArray->SetCount(this, count + 1);
  if (m_FlatCount == count + 1) m_pFlatShapes[count] = shape;
}

void CPropTazelShapePlaySet::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CResourceReferenceProperty("Grid for Set", PROPERTY_OFFSET(ThisClass, m_GridForSet),
                                                   sizeof(int32_t), 0, &GetGridTypeNames(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(
      g_pGroupArray = new ArrayProperty(
          "Priority Groups", PROPERTY_OFFSET(ThisClass, m_Groups.m_Count), sizeof(uint32_t),
          PROPERTY_OFFSET(ThisClass, m_Groups.m_Capacity), sizeof(uint32_t),
          PROPERTY_OFFSET(ThisClass, m_Groups.m_pData), sizeof(CPropTazelShapePriorityGroup**),
          "m_pShapePriorityGroupArray", false,
          new CObjectPointerProperty("Priority Group", 0, sizeof(CObject*), 0,
                                     CPropTazelShapePriorityGroup::SGetClassInfo(), kPropertyShown),
          kPropertyShown, nullptr));
  // Hidden, but still registered, because adding and clearing flat shapes resize the array through
  // this property.
  info->AddProperty(g_pFlatArray =
                        ShapeReferenceArray("Shape Style Sheets", PROPERTY_OFFSET(ThisClass, m_FlatCount),
                                            PROPERTY_OFFSET(ThisClass, m_FlatCapacity),
                                            PROPERTY_OFFSET(ThisClass, m_pFlatShapes), kPropertyHidden));
  info->AddProperty(new CUIntProperty("Score/Power Foldout Points Per Primitive",
                                      PROPERTY_OFFSET(ThisClass, m_PowerFoldoutPointsPerPrimitive),
                                      sizeof(uint32_t), 0, kPropertyShown, 1, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPropTazelShapePlaySet, 1.0f, &CPropTazelShapePlaySet::RegisterProperties);

CShapePlaySetList& GetShapePlaySetList() {
  // Built on the first call, so code running during static initialisation can already use the
  // list.
  static CShapePlaySetList s_List("TazelShapePlaySet");
  return s_List;
}
