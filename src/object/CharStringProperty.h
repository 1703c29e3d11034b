// A field that points to a heap text owned by the object (NUL-terminated, 8-bit), as opposed
// to the DString fields of the string property. The descriptor allocates, copies and frees
// the text; a null field and an empty text both read and write as the empty text.
#pragma once

#include <cstdint>

#include "object/Property.h"
#include "object/PropertyWindow.h"

class CObject;

class CCharStringProperty : public CProperty {
 public:
  // Receives the object (or storage block) and the caller's text; no copy is made for it.
  using Setter = void (*)(void* object, const char* text);

  // The second field offset is accepted and ignored.
  CCharStringProperty(const char* name, uint32_t offset, uint32_t size, uint32_t offsetAgain,
                      uint32_t visibility, const char* defaultText, Setter setter = nullptr);

  virtual void SetDefaultText(const char* text) { m_pDefaultText = text; }
  const char* GetDefaultText() const { return m_pDefaultText; }

  // Through the hook, or a copy of the text replaces the field's text (null clears it).
  void SetText(void* object, const char* text);
  // The field's text; "" for null.
  const char* GetText(void* object) const;
  DString GetEditorText(void* object) const { return DString(GetText(object)); }

  // Dynamic use: the text in the object's storage block, or the default when it has none.
  const char* GetDynamicValue(CObject* object);
  // The text in the storage block, which the caller then owns (free it with std::free); the
  // block keeps null. Null when the object has no storage.
  char* TakeDynamicValue(CObject* object);

  CProperty* Clone() override { return new CCharStringProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorCharString, this, window, object, rowDescriptor, rowLabel);
  }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* descriptor) override;
  bool ValuesEqual(void* a, void* b, CProperty* descriptor) override;
  void ConstructField(void* object) override;
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  bool IsDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  // Count null pointers.
  void* AllocArray(uint32_t count) override;

 private:
  const char* m_pDefaultText;  // not owned; may be null
  Setter m_pSetter;
};
