/*
 * Stores, saves and restores a link to an object that the field does not own, held either as a raw
 * pointer or in a CWeakObjectPointer. Load and StoreField hide that difference from most other
 * methods. Files carry an identity instead of the object: writing notes the target in the file's
 * reference table, and reading goes through Resolve, which lets the table fill the field later if
 * the target has not been read yet. CopyValue and SetReference honour the setter, while loading
 * and resetting write the field directly.
 */
#include "object/ObjectReferenceProperty.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/PropertyWindow.h"

namespace {

// The target must not be null. Identity 26 with class Door gives "0x0000001A (Door)"; the part
// formatted in the buffer is 12 characters, well within its 32.
DString IdentityAndClass(uint32_t identity, CObject* target) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08X (", identity);
  DString out(text);
  out += target->GetClassInfo()->GetName();
  out += ")";
  return out;
}

}  // namespace

// The field's size alone decides between holder and raw pointer, so the registered size must be
// that of the real member, and the test relies on the two sizes being different.
CObjectReferenceProperty::CObjectReferenceProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                                   ClassInfo* requiredClass, uint32_t visibility,
                                                   Setter setter)
    : CProperty(name, "", offset, size, visibility),
      m_pRequiredClass(requiredClass),
      m_pSetter(setter),
      m_bWeak(size == sizeof(CWeakObjectPointer)) {}

CObject* CObjectReferenceProperty::Load(void* object) const {
  return m_bWeak ? Field<CWeakObjectPointer>(object).Get() : Field<CObject*>(object);
}

void CObjectReferenceProperty::StoreField(void* object, CObject* target) const {
  if (m_bWeak) {
    Field<CWeakObjectPointer>(object).Set(target);
  } else {
    Field<CObject*>(object) = target;
  }
}

// Clears the field first, so without a file, or with an identity that does not resolve, no earlier
// target remains.
void CObjectReferenceProperty::Resolve(void* object, uint32_t identity, const char* expectedClass,
                                       CObjectFile* file) {
  StoreField(object, nullptr);
  if (!file) return;
  CObjectReferenceTable& table = file->GetReferenceTable();
  if (m_bWeak) {
    table.ResolveReference(identity, &Field<CWeakObjectPointer>(object), expectedClass);
  } else {
    // The table gets the field's address as well as returning the target. A target not read yet
    // returns null now, and the table writes to that address when the file finishes, so the field
    // must not move in the meantime without the table being told.
    CObject** field = &Field<CObject*>(object);
    *field = table.ResolveReference(identity, field, expectedClass);
  }
}

// The row editor comes with the property window; until then the kind offers no row.
void CObjectReferenceProperty::CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                                            const DString& rowLabel) {
  AddPropertyEditorRow(kEditorObjectReference, this, window, object, rowDescriptor, rowLabel);
}

void CObjectReferenceProperty::Store(void* object, CObject* target) {
  if (m_pSetter) {
    m_pSetter(object, target);
  } else {
    StoreField(object, target);
  }
}

// Both fields then refer to the same object; nothing is cloned. Each property loads or stores by
// its own kind, so a weak field can be copied to a raw one.
void CObjectReferenceProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  Store(destination, static_cast<CObjectReferenceProperty*>(sourceProperty)->Load(source));
}

// Compares addresses, so two separate objects with equal contents count as different.
bool CObjectReferenceProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  return Load(a) == static_cast<CObjectReferenceProperty*>(propertyOfB)->Load(b);
}

// Registered fields are C++ members built before this runs and still empty; a dynamic
// storage block is raw bytes. Either way a holder is made in place.
void CObjectReferenceProperty::ConstructField(void* object) {
  if (m_bWeak) {
    new (FieldAddress(object)) CWeakObjectPointer();
  } else {
    Field<CObject*>(object) = nullptr;
  }
}

// Only the link to the object goes; the referenced object itself is never deleted.
void CObjectReferenceProperty::DestructField(void* object) { StoreField(object, nullptr); }

void CObjectReferenceProperty::ResetToDefault(void* object) { StoreField(object, nullptr); }

void CObjectReferenceProperty::ValueToText(void* object, DString& out) {
  CObject* target = Load(object);
  if (target) {
    out.SetText(target->GetClassInfo()->GetName());
  } else {
    out.Reset();
  }
}

// Reads the form WriteTextValue writes. "0x0000001A (Door) [Front]" gives identity 26 and expected
// class "Door", and the bracketed description is ignored. Base 0 makes strtoul accept hexadecimal
// with its prefix as well as decimal.
void CObjectReferenceProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  const char* start = text.GetText();
  char* end = nullptr;
  const unsigned long identity = std::strtoul(start, &end, 0);
  std::string expected;
  // Takes the text between the first opening parenthesis and the next closing one, so parentheses
  // in the description do no harm. If either is missing the name stays empty and the table checks
  // no class.
  if (const char* open = std::strchr(start, '(')) {
    if (const char* close = std::strchr(open + 1, ')')) expected.assign(open + 1, close);
  }
  // No number could be read, as with the blank value written for null, so the field is cleared.
  if (end == start) {
    StoreField(object, nullptr);
    return;
  }
  Resolve(object, static_cast<uint32_t>(identity), expected.c_str(), file);
}

bool CObjectReferenceProperty::IsDefault(void* object) { return Load(object) == nullptr; }

// Shows the process-wide identity, which can differ from the number WriteTextValue puts in a file
// for the same object.
void CObjectReferenceProperty::GetShortText(void* object, DString& out) {
  CObject* target = Load(object);
  if (target) {
    out = IdentityAndClass(GetObjectIdentity(target), target);
  } else {
    out.Reset();
  }
}

void CObjectReferenceProperty::WriteTextValue(void* object, CObjectFile* file) {
  CObject* target = Load(object);
  if (!target) {
    file->WriteLineC("");
    return;
  }
  // Noting the target puts it among the file's referred identities; the line then uses the number
  // the file itself gives the object.
  file->GetReferenceTable().NoteReferencedObject(target);
  DString line = IdentityAndClass(file->GetReferenceTable().IdentityOf(target), target);
  DString description;
  target->GetDescription(description, nullptr);
  line += " [";
  line += description;
  line += "]";
  file->WriteLine(line);
}

// Null is written too, as identity 0, so the record is four bytes in every case and ReadBinary
// needs no flag.
void CObjectReferenceProperty::WriteBinary(void* object, CObjectFile* file) {
  CObject* target = Load(object);
  file->GetReferenceTable().NoteReferencedObject(target);
  const uint32_t identity = file->GetReferenceTable().IdentityOf(target);
  WritePropertyBytes(file, &identity, 4);
}

bool CObjectReferenceProperty::ReadBinary(void* object, CObjectFile* file) {
  uint32_t identity = 0;
  if (!ReadPropertyBytes(file, &identity, 4)) return false;
  // The binary form carries no class name, so no expected class is passed and the target's class
  // is not checked.
  Resolve(object, identity, nullptr, file);
  return true;
}

// References are not sent in messages. Both directions are empty, so the reader's position stays
// in step with the writer's.
void CObjectReferenceProperty::WriteMessage(void*, CMessageStream*, void*) {}
void CObjectReferenceProperty::ReadMessage(void*, CMessageStream*) {}

// Either kind starts out empty: holders through their constructor, raw pointers through the
// zeroing parentheses. Failure to allocate gives null.
void* CObjectReferenceProperty::AllocArray(uint32_t count) {
  if (m_bWeak) return new (std::nothrow) CWeakObjectPointer[count];
  return new (std::nothrow) CObject*[count]();
}

// Must pick the same element type as AllocArray, because delete[] runs the destructor of each
// holder.
void CObjectReferenceProperty::FreeArray(void* storage) {
  if (m_bWeak) {
    delete[] static_cast<CWeakObjectPointer*>(storage);
  } else {
    delete[] static_cast<CObject**>(storage);
  }
}

// Works on the elements' own addresses, with no field offset added. Holders are copied through Get
// and Set, not as raw bytes, and both sides must be of this property's kind.
void CObjectReferenceProperty::CopyElement(void* destination, const void* source) {
  if (m_bWeak) {
    static_cast<CWeakObjectPointer*>(destination)->Set(static_cast<const CWeakObjectPointer*>(source)->Get());
  } else {
    *static_cast<CObject**>(destination) = *static_cast<CObject* const*>(source);
  }
}

// A dynamic property keeps its field in a separate storage block. Asking for the reference does
// not create that block; a missing one reads as null.
CObject* CObjectReferenceProperty::GetReference(CObject* object) {
  if (!object) return nullptr;
  if (!IsDynamic()) return Load(object);
  void* field = FindDynamicField(object, this);
  return field ? Load(field) : nullptr;
}

void CObjectReferenceProperty::SetReference(CObject* object, CObject* target) {
  if (!object) return;
  if (!IsDynamic()) {
    Store(object, target);
    return;
  }
  // Storage is created only to hold a real target. Clearing a reference that was never set finds
  // no field and does nothing.
  void* field = target ? GetOrCreateDynamicField(object, this) : FindDynamicField(object, this);
  if (field) Store(field, target);
}
