// Yes/no property kinds: `CBoolProperty` over a one-byte field, and `CBitFlagProperty` over
// the bits of a mask in a shared 32-bit flags word (several descriptors normally share one
// word, each with its own mask, and are independent in every operation).
// Text "1" or "0", binary one byte, message one bit.
#pragma once

#include <cstdint>
#include <new>

#include "core/DString.h"
#include "object/Property.h"
#include "object/PropertyWindow.h"

class CMessageStream;
class CObjectFile;

class CBoolProperty : public CProperty {
 public:
  using Setter = void (*)(void* object, uint8_t value);

  // The fourth parameter has no name here, but callers must still pass it, or the arguments after
  // it shift.
  CBoolProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                uint8_t defaultValue, Setter setter);

  // The copy is a separate heap object carrying the same default and setter pointer. ClassInfo
  // clones a parent's descriptors this way, so that each class record can delete its own list.
  CProperty* Clone() override { return new CBoolProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    // The kind constant is what tells this row from a bit-flag row; both classes pass everything
    // else alike.
    AddPropertyEditorRow(kEditorBool, this, window, object, rowDescriptor, rowLabel);
  }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool IsDefault(void* object) override;
  void ResetToDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  // The bytes are left uninitialised, and a failed allocation gives null instead of throwing, so a
  // caller must test the result and write an element before reading it.
  void* AllocArray(uint32_t count) override { return new (std::nothrow) uint8_t[count]; }
  // Has to stay paired with the new[] above, with the same element type; null is accepted.
  void FreeArray(void* storage) override { delete[] static_cast<uint8_t*>(storage); }

  uint8_t GetDefault() const { return m_Default; }
  uint8_t GetValue(void* object) const;
  void SetValue(void* object, uint8_t value);
  uint8_t GetDynamicValue(CObject* object);
  void SetDynamicValue(CObject* object, uint8_t value);

 private:
  // Const covers the descriptor only: the reference returned can be used to write the byte.
  uint8_t& Field(void* object) const;

  Setter m_pSetter;
  uint8_t m_Default;
};

// The setter takes 32 bits because a copied flag arrives as the masked word: with mask 0x100 a set
// flag arrives as 256, which a uint8_t would cut to 0.
class CBitFlagProperty : public CProperty {
 public:
  // Called with 1 or 0 from the text form and the accessors, and with the masked source word
  // (non-zero meaning on) when a value is copied.
  using Setter = void (*)(void* object, uint32_t value);

  // The mask comes before the visibility, a place CBoolProperty does not have. Both are uint32_t,
  // so swapped arguments still compile.
  CBitFlagProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t mask,
                   uint32_t visibility, uint8_t defaultValue, Setter setter);

  CProperty* Clone() override { return new CBitFlagProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorBitFlag, this, window, object, rowDescriptor, rowLabel);
  }
  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override;
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override;
  bool IsDefault(void* object) override;
  void ResetToDefault(void* object) override;
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteBinary(void* object, CObjectFile* file) override;
  bool ReadBinary(void* object, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;
  uint32_t GetBitMask() override { return m_Mask; }

  uint8_t GetDefault() const { return m_Default; }
  bool GetValue(void* object) const;
  void SetValue(void* object, bool on);
  bool GetDynamicValue(CObject* object);
  void SetDynamicValue(CObject* object, bool on);

 private:
  // Returned by value, so changing the result leaves the object as it was, unlike the reference
  // from CBoolProperty::Field.
  uint32_t Word(void* object) const;
  void StoreBits(void* object, bool on) const;

  uint8_t m_Default;
  uint32_t m_Mask;
  Setter m_pSetter;
};
