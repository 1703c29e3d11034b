// `CStringProperty` reflects a `DString` field. A text with line feeds is written as a
// "multi-line" block of lines. A localised property's field is a `CStringPair` whose second
// string follows every change of the first as its translation, so that display code shows the
// localised text while files keep the English one.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Property.h"
#include "object/PropertyWindow.h"

class CMessageStream;
class CObjectFile;

struct CStringPair {
  DString m_Text;
  DString m_Localized;

  void Localize();
};

class CStringProperty : public CProperty {
 public:
  // Receives the object (or storage block) and the new text instead of the plain store.
  using Setter = void (*)(void* object, const DString& text);

  CStringProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                  const char* defaultText, Setter setter);
  static CStringProperty* CLocalizedStringProperty(const char* name, uint32_t offset, uint32_t size,
                                                   uint32_t again, uint32_t visibility,
                                                   const char* defaultText, Setter setter);

  void SetDefault(const char* text) { m_Default.SetText(text); }
  void SetDefault(const DString& text) { m_Default = text; }
  const DString& GetDefault() const { return m_Default; }
  bool IsLocalized() const { return m_bLocalized != 0; }
  // The longest text the editor row accepts; 0 for no limit. Files are not limited.
  void SetMaxLength(uint32_t length) { m_MaxLength = length; }
  uint32_t GetMaxLength() const { return m_MaxLength; }

  CProperty* Clone() override { return new CStringProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorString, this, window, object, rowDescriptor, rowLabel);
  }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  void ConstructField(void* object) override;
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  bool ShouldWrite(void*) override { return true; }
  bool IsDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void WriteTextValue(void* object, CObjectFile* file) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;

  const DString& GetText(void* object) const;
  // Stores through the hook or into the field, then localises.
  void Store(void* object, const DString& text);

  // Dynamic use: the object's storage, or the default text when it has none.
  const DString* GetStringPointer(CObject* object);
  void SetText(CObject* object, const DString& text);

 private:
  DString& Text(void* object) const;
  void LocalizeField(void* object) const;

  uint8_t m_bLocalized = 0;
  DString m_Default;
  Setter m_pSetter;
  uint32_t m_MaxLength = 0;
};
