// Integer property kinds: signed 32-bit (`CIntProperty`, `CLongProperty`), unsigned 32-bit
// enumerations with named values (`CUIntProperty`) and signed 64-bit (`CInt64Property`).
//
// All numeric kinds share one template base, `TNumericProperty`, that holds the limits, the
// editor step, the default, the setter hook and the display conversion, and implements the
// operations that only move or compare the value. The kinds add their text parsing, their
// message forms and, where they have them, named values. A field is addressed as a plain
// value at the descriptor's field offset inside the object (or inside a dynamic-property
// storage block or an array element, which are laid out the same way).
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "core/DString.h"
#include "core/MathTables.h"
#include "core/ValueConversion.h"
#include "object/DynamicProperties.h"
#include "object/NamedList.h"
#include "object/NamedValues.h"
#include "object/Property.h"
#include "object/PropertyWindow.h"

class CMessageStream;
class CObjectFile;

// Text to number as the C runtime's atol reads it, but with defined wrap-around: leading
// white space, one optional sign, decimal digits up to the first other character.
uint32_t ParseIntegerText32(const char* text);
uint64_t ParseIntegerText64(const char* text);

// Exact-size reads and writes of a field's raw bytes. A short read answers false so that a
// truncated binary record fails instead of leaving garbage.
bool ReadPropertyBytes(CObjectFile* file, void* data, uint32_t count);
void WritePropertyBytes(CObjectFile* file, const void* data, uint32_t count);
// Bytes between the position and the end; counts read from a file are checked against it.
int64_t PropertyBytesLeft(CObjectFile* file);
// At least count bytes lie between the position and the end (the check of PropertyBytesLeft,
// answered from the bytes the stream holds when they are enough).
bool PropertyBytesRemain(CObjectFile* file, int64_t count);
// A length-prefixed 8-bit text as written by CFile::WriteCString; false when the length
// runs past the end of the file.
bool ReadPropertyText(CObjectFile* file, DString& text);

// The ranged encoding of the integer kinds: a value in [minimum, maximum] in as few bits as
// the range needs (values near the middle of a range that is not all ones take one bit less).
void WriteRangedInt(CMessageStream* stream, int32_t value, int32_t minimum, int32_t maximum);
int32_t ReadRangedInt(CMessageStream* stream, int32_t minimum, int32_t maximum);

// Display conversions of the signed kinds, of the same shape as `CIntValueConversion`.
class CIntPropertyConversion {
 public:
  virtual ~CIntPropertyConversion() = default;
  virtual int32_t Apply(int32_t value) const = 0;
  virtual int32_t Unapply(int32_t value) const = 0;
};

class CLongPropertyConversion {
 public:
  virtual ~CLongPropertyConversion() = default;
  virtual int32_t Apply(int32_t value) const = 0;
  virtual int32_t Unapply(int32_t value) const = 0;
};

class CInt64ValueConversion {
 public:
  virtual ~CInt64ValueConversion() = default;
  virtual int64_t Apply(int64_t value) const = 0;
  virtual int64_t Unapply(int64_t value) const = 0;
};

// One identity conversion per conversion base, created on first use and kept to the end.
template <typename TConversion, typename T>
const TConversion* IdentityConversion() {
  struct CIdentity final : TConversion {
    T Apply(T value) const override { return value; }
    T Unapply(T value) const override { return value; }
  };
  static const CIdentity s_Identity;
  return &s_Identity;
}

template <typename T, typename TConversion>
class TNumericProperty : public CProperty {
 public:
  using ValueType = T;
  using ConversionType = TConversion;
  // Receives the object (or storage block) that holds the field and the new value.
  using Setter = void (*)(void* object, T value);

  TNumericProperty(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t visibility,
                   T defaultValue, Setter setter, T minimum, T maximum, float step,
                   const TConversion* conversion)
      : CProperty(name, units, offset, size, visibility),
        m_Minimum(minimum),
        m_Maximum(maximum),
        m_Step(step),
        m_Default(defaultValue),
        m_pSetter(setter),
        m_pConversion(conversion) {}

  bool IsPlainValue() override { return true; }

  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override {
    SetValue(destination, FieldAt(source, sourceProperty->GetFieldOffset()));
  }
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override {
    return GetValue(a) == FieldAt(b, propertyOfB->GetFieldOffset());
  }
  void ResetToDefault(void* object) override { Field(object) = m_Default; }
  bool IsDefault(void* object) override { return GetValue(object) == m_Default; }

  void WriteBinary(void* object, CObjectFile* file) override {
    T value = GetValue(object);
    WritePropertyBytes(file, &value, sizeof(T));
  }
  bool ReadBinary(void* object, CObjectFile* file) override {
    T value;
    if (!ReadPropertyBytes(file, &value, sizeof(T))) {
      return false;
    }
    Field(object) = value;
    return true;
  }

  void* AllocArray(uint32_t count) override { return new (std::nothrow) T[count]; }
  void FreeArray(void* storage) override { delete[] static_cast<T*>(storage); }

  T GetMinimum() const { return m_Minimum; }
  T GetMaximum() const { return m_Maximum; }
  float GetStep() const { return m_Step; }
  T GetDefault() const { return m_Default; }
  void SetMinimum(T minimum) { m_Minimum = minimum; }
  void SetMaximum(T maximum) { m_Maximum = maximum; }
  void SetStep(float step) { m_Step = step; }
  void SetDefault(T value) { m_Default = value; }
  T GetDisplayMinimum() const { return m_pConversion->Apply(m_Minimum); }
  T GetDisplayMaximum() const { return m_pConversion->Apply(m_Maximum); }
  const TConversion* GetConversion() const { return m_pConversion; }
  void SetConversion(const TConversion* conversion, const char* units) {
    m_pConversion = conversion;
    SetUnits(units);
  }
  Setter GetSetter() const { return m_pSetter; }

  T GetValue(void* object) const { return FieldAt(object, GetFieldOffset()); }
  T GetDisplayValue(void* object) const { return m_pConversion->Apply(GetValue(object)); }
  void SetValue(void* object, T value) {
    if (m_pSetter) {
      m_pSetter(object, value);
    } else {
      Field(object) = value;
    }
  }

  // Editors hand in what the user typed, in display units; limits and names do not apply.
  virtual void SetFromDisplayText(void* object, const DString& text) {
    SetValue(object, m_pConversion->Unapply(ParseDisplayText(text.GetText())));
  }

  T GetDynamicValue(CObject* object) {
    void* storage = FindDynamicField(object, this);
    return storage ? GetValue(storage) : m_Default;
  }
  void SetDynamicValue(CObject* object, T value) {
    if (void* storage = GetOrCreateDynamicField(object, this)) {
      SetValue(storage, value);
    }
  }

 protected:
  virtual T ParseDisplayText(const char* text) const = 0;

  T& Field(void* object) const {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + GetFieldOffset());
  }
  static T FieldAt(void* object, uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(T));
    return value;
  }
  T Clamp(T value) const {
    if (value < m_Minimum) {
      return m_Minimum;
    }
    if (value > m_Maximum) {
      return m_Maximum;
    }
    return value;
  }

  T m_Minimum;
  T m_Maximum;  // equal to the minimum: no limits
  float m_Step;
  T m_Default;
  Setter m_pSetter;
  const TConversion* m_pConversion;  // shared, not owned
};

// Signed 32-bit integers: text "%d", clamped when the limits differ.
template <typename TConversion>
class TSignedIntProperty : public TNumericProperty<int32_t, TConversion> {
  using Base = TNumericProperty<int32_t, TConversion>;

 public:
  using typename Base::Setter;

  // The argument after the size, the field offset once more, is accepted and ignored.
  TSignedIntProperty(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t,
                     uint32_t visibility, int32_t defaultValue, Setter setter, int32_t minimum,
                     int32_t maximum)
      : Base(name, units, offset, size, visibility, defaultValue, setter, minimum, maximum, 1.0f,
             IdentityConversion<TConversion, int32_t>()) {}
  TSignedIntProperty(const char* name, uint32_t offset, uint32_t size, uint32_t again, uint32_t visibility,
                     int32_t defaultValue, Setter setter, int32_t minimum, int32_t maximum)
      : TSignedIntProperty(name, "", offset, size, again, visibility, defaultValue, setter, minimum,
                           maximum) {}

  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;

 protected:
  int32_t ParseDisplayText(const char* text) const override {
    return static_cast<int32_t>(ParseIntegerText32(text));
  }
};

class CIntProperty : public TSignedIntProperty<CIntPropertyConversion> {
 public:
  using TSignedIntProperty::TSignedIntProperty;
  CProperty* Clone() override { return new CIntProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorInt, this, window, object, rowDescriptor, rowLabel);
  }
};

// Behaves exactly as `CIntProperty`; a kind of its own so that it gets an editor of its own.
class CLongProperty : public TSignedIntProperty<CLongPropertyConversion> {
 public:
  using TSignedIntProperty::TSignedIntProperty;
  CProperty* Clone() override { return new CLongProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorLong, this, window, object, rowDescriptor, rowLabel);
  }
};

// Unsigned 32-bit integers, the kind of enumerations: named values are written and read by
// name, and a value that has a name is kept even outside the limits.
class CUIntProperty : public TNumericProperty<uint32_t, CIntValueConversion> {
 public:
  // With units, equal limits become 0 to 0xFFFFFFFE; without, 0 to 0xFFFFFFFF.
  CUIntProperty(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t,
                uint32_t visibility, uint32_t defaultValue, Setter setter, uint32_t minimum,
                uint32_t maximum);
  CUIntProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                uint32_t defaultValue, Setter setter, uint32_t minimum, uint32_t maximum);
  CUIntProperty(const CUIntProperty& other);
  CUIntProperty& operator=(const CUIntProperty&) = delete;
  ~CUIntProperty() override;

  CProperty* Clone() override { return new CUIntProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorUInt, this, window, object, rowDescriptor, rowLabel);
  }
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;

  int32_t AddNamedValue(uint32_t value, const char* name);
  const CNamedPointerList* GetNamedValues() const { return m_pNamedValues; }

 protected:
  uint32_t ParseDisplayText(const char* text) const override { return ParseIntegerText32(text); }

 private:
  bool UsesRangedMessage() const;

  CNamedPointerList* m_pNamedValues = nullptr;  // owned, created by the first AddNamedValue
};

class CInt64Property : public TNumericProperty<int64_t, CInt64ValueConversion> {
 public:
  CInt64Property(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t,
                 uint32_t visibility, int64_t defaultValue, Setter setter, int64_t minimum, int64_t maximum,
                 int64_t step);
  CInt64Property(const CInt64Property& other);
  CInt64Property& operator=(const CInt64Property&) = delete;
  ~CInt64Property() override;

  CProperty* Clone() override { return new CInt64Property(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorInt64, this, window, object, rowDescriptor, rowLabel);
  }
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;

  int32_t AddNamedValue(int64_t value, const char* name);
  const CNamedInt64List* GetNamedValues() const { return m_pNamedValues; }
  int64_t GetStep64() const { return m_Step64; }

 protected:
  // The editor's text is read as a decimal floating-point number and truncated toward zero.
  int64_t ParseDisplayText(const char* text) const override;

 private:
  int64_t m_Step64;
  CNamedInt64List* m_pNamedValues = nullptr;
};
