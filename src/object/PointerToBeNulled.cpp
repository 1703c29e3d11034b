/*
 * Keeps holders and the arrays on their targets in step from both ends. PointAt takes a holder out
 * of its old target's array and adds it to the new target's, making that array when the slot is
 * empty. From the other end, a dying array runs ClearAll, which tells its holders to forget the
 * target. Both array properties are registered on CObject during static initialisation.
 */
#include "object/PointerToBeNulled.h"

#include "object/ObjectPointerProperty.h"
#include "object/Property.h"

namespace {

// The slot of target's array: the pointer that the dynamic property's storage holds.
CObject** ArraySlot(CObject* target, CProperty* arrayProperty, bool create) {
  if (!target || !arrayProperty) return nullptr;
  // Only joining creates storage; a lookup on a target without it gives null and leaves the target
  // as it was.
  void* storage = create ? target->GetOrCreateDynamicPropertyStorage(arrayProperty)
                         : target->GetDynamicPropertyStorage(arrayProperty);
  return static_cast<CObject**>(storage);
}

// Holder arrays are run-time state: never written to any file.
CProperty* MakeArrayProperty(const char* name, ClassInfo* arrayClass) {
  // Offset 0 and the size of one pointer make the storage block itself the pointer, which is what
  // lets ArraySlot cast the block to CObject**.
  CProperty* property = new CObjectPointerProperty(name, 0, static_cast<uint32_t>(sizeof(CObject*)), 0,
                                                   arrayClass, kPropertyHidden);
  property->SetWritesText(false);
  property->SetWritesBinary(false);
  property->SetSavedWithoutReferences(false);
  property->SetSavedWithReferences(false);
  return property;
}

}  // namespace

CPointerToBeNulled::~CPointerToBeNulled() = default;

// Leaves the array of a living target. After the target's death m_pTarget is already null, so Set
// returns at once.
CWeakObjectPointer::~CWeakObjectPointer() { Set(nullptr); }

void CWeakObjectPointer::Set(CObject* target) {
  if (target == m_pTarget) return;
  PointAt(target, CPointerToBeNulledArray::GetDynamicProperty());
}

// arrayProperty must be the one the holder joined its present target with; with the other one,
// Remove would search the wrong array and leave the entry behind.
void CPointerToBeNulled::PointAt(CObject* target, CProperty* arrayProperty) {
  if (m_pTarget) {
    if (CBasePointerToBeNulledArray* array =
            CBasePointerToBeNulledArray::GetArrayOf(m_pTarget, arrayProperty))
      array->Remove(this);
  }
  m_pTarget = target;
  if (!target) return;
  CObject** slot = ArraySlot(target, arrayProperty, true);
  if (!slot) return;
  // The class made here must match the property, since later lookups through it share this one
  // array.
  if (!*slot) {
    if (arrayProperty == CTargetPointerToBeNulledArray::GetDynamicProperty())
      *slot = new CTargetPointerToBeNulledArray;
    else
      *slot = new CPointerToBeNulledArray;
  }
  static_cast<CBasePointerToBeNulledArray*>(*slot)->Add(this);
}

CBasePointerToBeNulledArray::~CBasePointerToBeNulledArray() {
  DestructOwnProperties();
  ClearAll();
}

void CBasePointerToBeNulledArray::Add(CPointerToBeNulled* holder) {
  if (holder) m_Holders.Add(holder);
}

void CBasePointerToBeNulledArray::Remove(CPointerToBeNulled* holder) { m_Holders.Remove(holder); }

void CBasePointerToBeNulledArray::ClearAll() {
  // Counting down with the test before the decrement visits 2, 1, 0 for three holders and nothing
  // for none, without the unsigned index wrapping inside the loop.
  for (uint32_t i = m_Holders.GetCount(); i-- > 0;) m_Holders[i]->OnTargetDestroyed();
  m_Holders.Free();
}

CBasePointerToBeNulledArray* CBasePointerToBeNulledArray::GetArrayOf(CObject* target,
                                                                     CProperty* arrayProperty) {
  CObject** slot = ArraySlot(target, arrayProperty, false);
  return slot ? static_cast<CBasePointerToBeNulledArray*>(*slot) : nullptr;
}

CProperty* CPointerToBeNulledArray::GetDynamicProperty() {
  // Built on the first call, so the registrars below and any earlier caller get the same
  // descriptor whatever the order of static initialisation.
  static CProperty* property =
      MakeArrayProperty("PointerToBeNulledArray", CPointerToBeNulledArray::SGetClassInfo());
  return property;
}

CProperty* CTargetPointerToBeNulledArray::GetDynamicProperty() {
  static CProperty* property =
      MakeArrayProperty("TargetPointerToBeNulledArray", CTargetPointerToBeNulledArray::SGetClassInfo());
  return property;
}

IMPLEMENT_ABSTRACT_CLASS(CBasePointerToBeNulledArray, 0.0f, nullptr);
IMPLEMENT_CLASS(CPointerToBeNulledArray, 0.0f, nullptr);
IMPLEMENT_CLASS(CTargetPointerToBeNulledArray, 0.0f, nullptr);

static CDynamicPropertyRegistrar s_PointerArrayRegistrar(CPointerToBeNulledArray::GetDynamicProperty(),
                                                         CObject::SGetClassInfo(), 1, nullptr);
static CDynamicPropertyRegistrar s_TargetArrayRegistrar(CTargetPointerToBeNulledArray::GetDynamicProperty(),
                                                        CObject::SGetClassInfo(), 1, nullptr);
