#include "object/ObjectReferenceProperty.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/DString.h"
#include "object/ClassInfo.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectFile.h"

CObjectReferenceProperty::CObjectReferenceProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                                                   ClassInfo* requiredClass, uint32_t visibility)
    : CProperty(name, "", offset, size, visibility), m_pRequiredClass(requiredClass) {}

void CObjectReferenceProperty::CopyValue(void* destination, void* source, CProperty* sourceProperty) {
  Field(destination) = sourceProperty->Field<CObject*>(source);
}

bool CObjectReferenceProperty::ValuesEqual(void* a, void* b, CProperty* propertyOfB) {
  return Field(a) == propertyOfB->Field<CObject*>(b);
}

CObject* CObjectReferenceProperty::GetPointer(void* object) {
  CObject* target = Field(object);
  if (target == nullptr || (m_pRequiredClass && !target->IsKindOf(m_pRequiredClass))) return nullptr;
  return target;
}

void CObjectReferenceProperty::SetPointer(void* object, CObject* target) { Field(object) = target; }

uint32_t CObjectReferenceProperty::IdentityToWrite(void* object, CObjectFile* file) {
  CObject* target = Field(object);
  if (target == nullptr || file == nullptr || !file->KeepsReferences()) return 0;
  file->GetReferenceTable().NoteReferencedObject(target);
  return GetObjectIdentity(target);
}

void CObjectReferenceProperty::Resolve(void* object, uint32_t savedIdentity, CObjectFile* file) {
  CObject** field = &Field(object);
  *field = nullptr;
  if (file == nullptr || !file->KeepsReferences()) return;
  *field = file->GetReferenceTable().ResolveReference(savedIdentity, field);
}

void CObjectReferenceProperty::ValueToText(void* object, DString& out) {
  CObject* target = Field(object);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", target ? GetObjectIdentity(target) : 0u);
  out = text;
}

void CObjectReferenceProperty::WriteTextValue(void* object, CObjectFile* file) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", IdentityToWrite(object, file));
  file->WriteLineC(text);
}

void CObjectReferenceProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  const auto saved = static_cast<uint32_t>(std::strtoul(text.GetText(), nullptr, 16));
  Resolve(object, saved, file);
}

void CObjectReferenceProperty::WriteBinary(void* object, CObjectFile* file) {
  const uint32_t identity = IdentityToWrite(object, file);
  WritePropertyBytes(file, &identity, sizeof identity);
}

bool CObjectReferenceProperty::ReadBinary(void* object, CObjectFile* file) {
  uint32_t saved = 0;
  if (!ReadPropertyBytes(file, &saved, sizeof saved)) return false;
  Resolve(object, saved, file);
  return true;
}

void* CObjectReferenceProperty::AllocArray(uint32_t count) { return new (std::nothrow) CObject*[count](); }

void CObjectReferenceProperty::FreeArray(void* storage) { delete[] static_cast<CObject**>(storage); }
