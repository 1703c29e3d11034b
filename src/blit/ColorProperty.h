// `CColorProperty` reflects a `CColor` field: three comma-separated numbers in text (red, green,
// blue) and three bytes in binary (blue, green, red); with show alpha the alpha follows as a
// fourth number and a fourth byte. The editor row waits for the window toolkit.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "object/Property.h"
#include "object/PropertyWindow.h"

class CObject;
class CObjectFile;

class CColorProperty : public CProperty {
 public:
  // Receives the object (or storage block) and the new colour instead of the plain store.
  using Setter = void (*)(void* object, const CColor& colour);

  // The default is matched in the game palette (SetForGamePalette). The argument after the size
  // repeats the field offset and is not used.
  CColorProperty(const char* name, uint32_t offset, uint32_t size, uint32_t again, uint32_t visibility,
                 uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, Setter setter);
  // The default is a copy of defaultColour, or opaque black without one.
  static CColorProperty* CColorPropertyFromColor(const char* name, uint32_t offset, uint32_t size,
                                                 uint32_t again, uint32_t visibility,
                                                 const CColor* defaultColour, Setter setter);

  void SetShowAlpha(bool show) { m_bShowAlpha = show ? 1 : 0; }
  bool GetShowAlpha() const { return m_bShowAlpha != 0; }
  const CColor& GetDefault() const { return m_Default; }

  CProperty* Clone() override { return new CColorProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorColor, this, window, object, rowDescriptor, rowLabel);
  }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  // Red, green and blue only: alpha is not compared.
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  void ConstructField(void* object) override;
  void DestructField(void* object) override;
  void ResetToDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void* AllocArray(uint32_t count) override;
  void FreeArray(void* storage) override;

  // Through the hook when there is one, else the whole colour into the field.
  void Store(void* object, const CColor& colour);
  CColor& Colour(void* object) const { return Field<CColor>(object); }

  // Dynamic use: the object's storage, or the default colour when it has none.
  const CColor& GetColor(CObject* object);
  void SetColor(CObject* object, const CColor& colour);

 private:
  CColorProperty(const char* name, uint32_t offset, uint32_t size, uint32_t visibility,
                 const CColor& defaultColour, Setter setter);

  CColor m_Default;
  Setter m_pSetter;
  uint8_t m_bShowAlpha = 0;
};
