// `CObjectReferenceProperty`: a field that points at an object it does not own, of a required
// class. A file that keeps object references saves the target's identity and, on loading,
// points the field at the object that stood for that identity once the file is complete; a
// file without references saves nothing and reads null. Copies share the target.
#pragma once

#include <cstdint>

#include "object/Property.h"

class ClassInfo;
class CObject;
class CObjectFile;

class CObjectReferenceProperty : public CProperty {
 public:
  CObjectReferenceProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                           ClassInfo* requiredClass, uint32_t visibility);

  CProperty* Clone() override { return new CObjectReferenceProperty(*this); }
  bool IsPlainValue() override { return true; }
  void ConstructField(void* object) override { Field(object) = nullptr; }
  void ResetToDefault(void* object) override { Field(object) = nullptr; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool IsDefault(void* object) override { return Field(object) == nullptr; }
  bool ShouldWrite(void* object) override { return Field(object) != nullptr; }
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;

  // Null when not set or not of the required class.
  CObject* GetPointer(void* object);
  void SetPointer(void* object, CObject* target);
  // The stored address as it is, for comparing only: its target may be gone.
  CObject* GetStoredAddress(void* object) const { return Field(object); }

 private:
  CObject*& Field(void* object) const { return CProperty::Field<CObject*>(object); }
  uint32_t IdentityToWrite(void* object, CObjectFile* file);
  void Resolve(void* object, uint32_t savedIdentity, CObjectFile* file);

  ClassInfo* m_pRequiredClass;
};
