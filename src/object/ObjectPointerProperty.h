// `CObjectPointerProperty`: a field that owns an object of a required class (or of a class
// derived from it). The owner creates the object when the field is read or set, deep-copies
// it when the owner is copied and deletes it when the field changes or the owner dies. Files
// carry the object in full under its class name, which is checked against the required class.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "object/Property.h"

class ClassInfo;
class CMessageStream;
class CObject;
class CObjectFile;

class CObjectPointerProperty : public CProperty {
 public:
  // Receives the owner (or storage block) and the new object in place of the plain store;
  // it takes over the object and is responsible for the one it replaces.
  using Setter = void (*)(void* owner, CObject* object);

  CObjectPointerProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, ClassInfo* requiredClass,
                         uint32_t visibility, ClassInfo* defaultClass = nullptr, Setter setter = nullptr);
  CObjectPointerProperty(const CObjectPointerProperty& other) = default;
  CObjectPointerProperty& operator=(const CObjectPointerProperty&) = delete;

  CProperty* Clone() override { return new CObjectPointerProperty(*this); }
  bool IsPlainValue() override { return true; }
  void ConstructField(void* owner) override;
  void DestructField(void* owner) override;
  void ResetToDefault(void* owner) override;
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool ShouldWrite(void* owner) override;
  bool IsDefault(void* owner) override;
  void ValueToText(void* owner, DString& out) override;
  void AfterRead(void* owner, bool withReplacementSlot) override;
  void VisitReferences(void* owner) override;
  void AcceptVisitor(void* owner, CPropertyVisitor* visitor) override;
  bool MatchesName(const DString& name) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;
  void WriteName(void* owner, CObjectFile* file) override;
  void WriteTextValue(void* owner, CObjectFile* file) override;
  void ReadText(void* owner, const DString& name, const DString& value, CObjectFile* file,
                int32_t lineStart) override;
  void ValueFromText(void* owner, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* owner, CObjectFile* file) override;
  bool ReadBinary(void* owner, CObjectFile* file) override;
  void WriteMessage(void* owner, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* owner, CMessageStream* stream) override;
  void CreateEditor(CPropertyWindow* window, void* owner, CProperty* rowDescriptor,
                    const DString& rowLabel) override;

  // Dynamic use: the object in the owner's dynamic storage for this descriptor.
  CObject* GetObject(CObject* owner);
  void SetObject(CObject* owner, CObject* object);
  CObject* DetachObject(CObject* owner);
  // The owner's own field.
  CObject* GetPointer(void* owner) const;
  void SetPointer(void* owner, CObject* object);

  ClassInfo* GetRequiredClass() const { return m_pRequiredClass; }
  // For a slot whose class is registered above the folder that declares the slot.
  void SetRequiredClass(ClassInfo* requiredClass) { m_pRequiredClass = requiredClass; }
  ClassInfo* GetDefaultClass() const { return m_pDefaultClass; }
  void SetDefaultClass(ClassInfo* defaultClass);
  // Keeps the object's text form as the default; null clears it.
  void SetDefaultObject(CObject* object);
  CObject* CreateDefaultObject() const;
  // A new object of the class with the field's creation arguments; null for an abstract class.
  CObject* CreateOfClass(ClassInfo* type) const;
  // Whether the editor shows the row that chooses the object's class.
  bool ShowsClassRow(CObject* object) const;
  bool AllowsNone() const { return m_bAllowNone != 0; }
  void SetShowClassRow(bool on) { m_bShowClassRow = on; }
  void SetAllowNone(bool on) { m_bAllowNone = on; }
  void SetClassRowMode(uint32_t mode) { m_ClassRowMode = mode; }
  void SetWriteBlock(bool on) { m_bWriteBlock = on; }
  void SetAlwaysWrite(bool on) { m_bAlwaysWrite = on; }

 private:
  CObject*& Field(void* owner) const;
  CObject* Store(void* owner, CObject* object);
  void DeleteObject(void* owner);
  bool ReadObjectText(void* owner, CObject* object, CObjectFile* file, bool flat);
  void SkipBlock(CObjectFile* file);
  void ReadOwnLine(void* owner, const DString& value, CObjectFile* file);

  ClassInfo* m_pRequiredClass;
  ClassInfo* m_pDefaultClass = nullptr;
  std::vector<uint8_t> m_DefaultCopy;  // text form of the default object, or empty
  Setter m_pSetter = nullptr;
  uint8_t m_bShowClassRow = 1;
  uint8_t m_bAllowNone = 1;
  uint32_t m_ClassRowMode = 0;  // 0 never, 1 always, 2 when the object asks for it
  uint8_t m_bWriteBlock = 1;
  uint8_t m_bAlwaysWrite = 0;
};
