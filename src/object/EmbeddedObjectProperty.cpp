/*
 * Presents an object that is a by-value member of its owner as a property. The member is found by
 * adding the field offset to the owner's address, and copying, comparing, resetting, reading,
 * writing and visiting are then handed to it, while editor rows and buttons come from a walk over
 * its class's properties. Arrays of such objects are stored in one of two ways: the element class
 * creates and destroys a whole array, or raw slots are allocated and their objects are constructed
 * and destroyed one at a time. HasSlotStorage tells whether the second way is open, and has to be
 * true before ConstructSlot is called.
 */
#include "object/EmbeddedObjectProperty.h"

#include <cstdint>
#include <new>

#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectText.h"

CEmbeddedObjectProperty::CEmbeddedObjectProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                                 uint32_t visibility)
    : CProperty(name, "", offset, size, visibility) {}

CEmbeddedObjectProperty::CEmbeddedObjectProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                                 ClassInfo* elementClass, uint32_t visibility)
    : CProperty(name, "", offset, size, visibility), m_pElementClass(elementClass) {}

CObject* CEmbeddedObjectProperty::GetEmbedded(void* owner) const {
  // The cast adjusts nothing, so the member's CObject part must lie at the very start of the
  // field.
  return reinterpret_cast<CObject*>(static_cast<char*>(owner) + GetFieldOffset());
}

void CEmbeddedObjectProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  // The source may belong to a different descriptor, so its offset comes from sourceProperty and
  // not from this property.
  GetEmbedded(destination)
      ->CopyFrom(reinterpret_cast<CObject*>(static_cast<char*>(source) + sourceProperty->GetFieldOffset()));
}

bool CEmbeddedObjectProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  return GetEmbedded(a)->IsEqualTo(
      reinterpret_cast<CObject*>(static_cast<char*>(b) + propertyOfB->GetFieldOffset()));
}

bool CEmbeddedObjectProperty::IsDefault(void* object) { return GetEmbedded(object)->AllPropertiesDefault(); }

void CEmbeddedObjectProperty::ResetToDefault(void* object) {
  GetEmbedded(object)->ResetAllPropertiesToDefault();
}

void CEmbeddedObjectProperty::CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                                           const DString& rowLabel) {
  // Null is tested before the offset is added; afterwards the sum would no longer be null and
  // would pass the next check.
  CObject* embedded = object ? GetEmbedded(object) : nullptr;
  if (!window || !embedded) return;
  ClassInfo* info = embedded->GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    if (!property || property->GetVisibility() == 0 || property->IsHiddenRow()) continue;
    // Labels grow with each level of nesting: the row label "Engine" and a property "Power" give
    // "Engine Power". If either part is empty, no blank is added.
    DString label = rowLabel;
    if (!label.IsEmpty() && !property->GetName().IsEmpty()) label += ' ';
    label += property->GetName();
    // The properties' offsets count from the embedded object, so that is passed on as the object
    // and not the owner.
    property->CreateEditor(window, embedded, rowDescriptor, label);
  }
}

void CEmbeddedObjectProperty::AddEditorButtons(CPropertyWindow* window, void* object) {
  CObject* embedded = GetEmbedded(object);
  embedded->AddEditorButtons(window);
  ClassInfo* info = embedded->GetClassInfo();
  for (uint32_t i = 0; i < info->GetPropertyCount(); ++i) {
    CProperty* property = info->GetProperty(i);
    // IsHiddenRow is not asked here, so a property without a row of its own can still add buttons.
    if (property && property->GetVisibility() != 0) {
      property->AddEditorButtons(window, embedded);
    }
  }
}

void CEmbeddedObjectProperty::AfterRead(void* object, bool withReplacementSlot) {
  CObject* embedded = GetEmbedded(object);
  if (withReplacementSlot) {
    // The slot ends with this block, so its address is good only during the call.
    CEmptyObjectSlot slot;
    embedded->AfterRead(&slot);
  } else {
    embedded->AfterRead(nullptr);
  }
}

// An object has no one-line text; its contents go out through WriteTextValue.
void CEmbeddedObjectProperty::ValueToText(void*, DString& out) { out.Reset(); }

void CEmbeddedObjectProperty::WriteTextValue(void* object, CObjectFile* file) {
  // The class-name line completes the "Name=" that the writer has already put down.
  const_cast<CObject*>(GetEmbedded(object))->WriteText(file, true);
}

void CEmbeddedObjectProperty::ValueFromText(void* object, const DString&, CObjectFile* file) {
  // The value is read from the file itself and the text argument is ignored, so without a file the
  // object stays as it is.
  if (file) {
    GetEmbedded(object)->ReadFromStream(file);
  }
}

// The slot already holds its defaults, so the read leaves out its reset pass.
void CEmbeddedObjectProperty::ReadFreshValue(void* object, const DString&, CObjectFile* file) {
  if (file) {
    GetEmbedded(object)->ReadFromStream(file, true);
  }
}

void CEmbeddedObjectProperty::WriteBinary(void* object, CObjectFile* file) {
  const_cast<CObject*>(GetEmbedded(object))->WriteBinary(file);
}

bool CEmbeddedObjectProperty::ReadBinary(void* object, CObjectFile* file) {
  return CObject_ReadBin(GetEmbedded(object), file);
}

void CEmbeddedObjectProperty::VisitReferences(void* object) { GetEmbedded(object)->VisitProperties(); }

void CEmbeddedObjectProperty::AcceptVisitor(void* object, CPropertyVisitor* visitor) {
  GetEmbedded(object)->Accept(visitor);
}

void* CEmbeddedObjectProperty::AllocArray(uint32_t count) {
  // A descriptor made by the constructor without an element class cannot create arrays and gives
  // null here.
  if (!m_pElementClass || count == 0) {
    return nullptr;
  }
  return m_pElementClass->CreateObjectArray(count, GetAddWord1(), GetAddWord2());
}

void CEmbeddedObjectProperty::FreeArray(void* storage) {
  if (storage && m_pElementClass) {
    // The array knows its own length; the count is not needed to destroy it.
    m_pElementClass->DestroyObjectArray(static_cast<CObject*>(storage), 0);
  }
}

bool CEmbeddedObjectProperty::HasSlotStorage() {
  // AllocSlots reserves GetElementSize() bytes for each slot, so an object of a larger class would
  // run over into the next one.
  return m_pElementClass && m_pElementClass->CanConstructInPlace() && m_pElementClass->CanCreateArrays() &&
         m_pElementClass->GetObjectSize() == GetElementSize();
}

void* CEmbeddedObjectProperty::AllocSlots(uint32_t count) {
  // The product is formed in 64 bits so that it cannot wrap: 65536 elements of 65536 bytes make
  // 4294967296, which is refused, where 32 bits would give 0.
  const uint64_t bytes = uint64_t{count} * GetElementSize();
  if (count == 0 || bytes > UINT32_MAX) {
    return nullptr;
  }
  // This is bare memory, or null on failure. Each slot needs ConstructSlot before use and
  // DestroySlot before FreeSlots, which runs no destructors.
  return ::operator new(static_cast<size_t>(bytes), std::nothrow);
}

void CEmbeddedObjectProperty::FreeSlots(void* storage) { ::operator delete(storage); }

void CEmbeddedObjectProperty::ConstructSlot(void* slot) { m_pElementClass->ConstructObjectAt(slot); }

void CEmbeddedObjectProperty::DestroySlot(void* slot) { static_cast<CObject*>(slot)->~CObject(); }
