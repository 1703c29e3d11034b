// `CEmbeddedObjectProperty` reflects a registered object held by value inside its owner. The
// owner constructs and destroys the member; the descriptor forwards every persistence
// operation to the member's own object operations: a nested block in text, a nested record
// in binary, nothing in messages.
#pragma once

#include <cstdint>

#include "object/Property.h"

class ClassInfo;
class CObject;
class CObjectFile;

class CEmbeddedObjectProperty : public CProperty {
 public:
  CEmbeddedObjectProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility);
  // The element class is needed only when the descriptor is the element of an array, whose
  // storage it creates.
  CEmbeddedObjectProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, ClassInfo* elementClass,
                          uint32_t visibility);

  CProperty* Clone() override { return new CEmbeddedObjectProperty(*this); }
  bool IsPlainValue() override { return false; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool IsDefault(void* object) override;
  void ResetToDefault(void* object) override;
  // The embedded object's rows, each labelled by the given label, a blank and its name.
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override;
  void AddEditorButtons(CPropertyWindow* window, void* object) override;
  void AfterRead(void* object, bool withReplacementSlot) override;
  void ValueToText(void* object, DString& out) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void ReadFreshValue(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void VisitReferences(void* object) override;
  void AcceptVisitor(void* object, CPropertyVisitor* visitor) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;
  bool HasSlotStorage() override;
  void* AllocSlots(uint32_t count) override;
  void FreeSlots(void* storage) override;
  void ConstructSlot(void* slot) override;
  void DestroySlot(void* slot) override;

  ClassInfo* GetElementClass() const { return m_pElementClass; }
  CObject* GetEmbedded(void* owner) const;

 private:
  ClassInfo* m_pElementClass = nullptr;
};
