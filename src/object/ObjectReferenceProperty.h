// `CObjectReferenceProperty`: a field that refers to an object living elsewhere (a path, a
// prop group, a prop) without owning it. In files the reference is the object's identity,
// resolved through the reference table of the file being read, so references between the
// objects of one file survive saving and loading; the text form adds the class, which a read
// checks, and a description for people.
//
// The field is one of two forms, told apart by the element size the registration gives: a
// `CWeakObjectPointer` (its size), which reads null once its object dies, or a plain object
// pointer (any other size), whose owner must make sure it is compared and not followed once
// the object may be gone (the prop groups check their live groups).
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/PointerToBeNulled.h"
#include "object/Property.h"

class ClassInfo;
class CMessageStream;
class CObject;
class CObjectFile;

class CObjectReferenceProperty : public CProperty {
 public:
  // Receives the owner (or storage block) and the new object in place of the plain store.
  using Setter = void (*)(void* owner, CObject* object);

  // The argument after the size repeats the field offset and is not used.
  CObjectReferenceProperty(const char* name, uint32_t offset, uint32_t size, uint32_t,
                           ClassInfo* requiredClass, uint32_t visibility, Setter setter = nullptr);
  CObjectReferenceProperty(const CObjectReferenceProperty& other) = default;
  CObjectReferenceProperty& operator=(const CObjectReferenceProperty&) = delete;

  CProperty* Clone() override { return new CObjectReferenceProperty(*this); }
  bool IsPlainValue() override { return true; }
  bool ShouldWrite(void* object) override { return Load(object) != nullptr; }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override;
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  void ConstructField(void* object) override;
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  bool IsDefault(void* object) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;
  void CopyElement(void* destination, const void* source) override;

  // The text form without the description and the line end: "0x%08X (class)", or empty.
  void GetShortText(void* object, DString& out);

  // A registered field is read directly; a dynamic one from the object's storage, null when
  // the object has none. No class test.
  CObject* GetReference(CObject* object);
  // Through the setter hook when there is one, else into the field (a dynamic one gets its
  // storage when a reference is set).
  void SetReference(CObject* object, CObject* target);

  // The field of the object or storage block the caller already holds (an editor's row).
  CObject* LoadReference(void* field) const { return Load(field); }
  void StoreReference(void* field, CObject* target) { Store(field, target); }

  ClassInfo* GetRequiredClass() const { return m_pRequiredClass; }
  bool HoldsWeakly() const { return m_bWeak; }

 private:
  // The field as it stands in the object (or storage block) and its plain store.
  CObject* Load(void* object) const;
  void StoreField(void* object, CObject* target) const;
  // Through the setter hook when there is one.
  void Store(void* object, CObject* target);
  void Resolve(void* object, uint32_t identity, const char* expectedClass, CObjectFile* file);

  ClassInfo* m_pRequiredClass;
  Setter m_pSetter;
  bool m_bWeak;
};
