// Floating-point property kinds: `CFloatProperty` (32-bit, one of the most used kinds) and
// `CDoubleProperty` (64-bit). Text "%g" or a named value's name; binary and message forms are
// the raw IEEE bytes. The display conversion (degrees for radians, percent) applies only to
// what editors show and accept; the stored forms keep the stored value.
#pragma once

#include <cstdint>

#include "core/ValueConversion.h"
#include "object/IntProperty.h"
#include "object/NamedValues.h"

class CDoubleValueConversion {
 public:
  virtual ~CDoubleValueConversion() = default;
  virtual double Apply(double value) const = 0;
  virtual double Unapply(double value) const = 0;
};

template <typename T, typename TConversion, typename TNamedList>
class TFloatProperty : public TNumericProperty<T, TConversion> {
  using Base = TNumericProperty<T, TConversion>;

 public:
  using typename Base::Setter;

  // The argument after the size, the field offset once more, is accepted and ignored.
  TFloatProperty(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t,
                 uint32_t visibility, T defaultValue, Setter setter, T minimum, T maximum, T step)
      : Base(name, units, offset, size, visibility, defaultValue, setter, minimum, maximum,
             static_cast<float>(step), IdentityConversion<TConversion, T>()) {}
  TFloatProperty(const char* name, uint32_t offset, uint32_t size, uint32_t again, uint32_t visibility,
                 T defaultValue, Setter setter, T minimum, T maximum, T step)
      : TFloatProperty(name, "", offset, size, again, visibility, defaultValue, setter, minimum, maximum,
                       step) {}
  TFloatProperty(const TFloatProperty& other)
      : Base(other), m_pNamedValues(other.m_pNamedValues ? new TNamedList(*other.m_pNamedValues) : nullptr) {}
  TFloatProperty& operator=(const TFloatProperty&) = delete;
  ~TFloatProperty() override { delete m_pNamedValues; }

  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
  void WriteMessage(void* object, CMessageStream* stream, void* baseline) override;
  void ReadMessage(void* object, CMessageStream* stream) override;

  int32_t AddNamedValue(T value, const char* name) {
    if (!m_pNamedValues) {
      m_pNamedValues = new TNamedList();
    }
    return m_pNamedValues->AddNamedValue(name, value);
  }
  const TNamedList* GetNamedValues() const { return m_pNamedValues; }

 protected:
  T ParseDisplayText(const char* text) const override;

 private:
  TNamedList* m_pNamedValues = nullptr;  // owned, created by the first AddNamedValue
};

class CFloatProperty : public TFloatProperty<float, CValueConversion, CNamedFloatList> {
 public:
  using TFloatProperty::TFloatProperty;
  CProperty* Clone() override { return new CFloatProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorFloat, this, window, object, rowDescriptor, rowLabel);
  }
};

// The registration form that names the units (the constructor above with a units text).
inline CFloatProperty* CFloatPropertyWithUnits(const char* name, const char* units, uint32_t offset,
                                               uint32_t size, uint32_t again, uint32_t visibility,
                                               float defaultValue, CFloatProperty::Setter setter,
                                               float minimum, float maximum, float step) {
  return new CFloatProperty(name, units, offset, size, again, visibility, defaultValue, setter, minimum,
                            maximum, step);
}

class CDoubleProperty : public TFloatProperty<double, CDoubleValueConversion, CNamedDoubleList> {
 public:
  using TFloatProperty::TFloatProperty;
  CProperty* Clone() override { return new CDoubleProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override {
    AddPropertyEditorRow(kEditorDouble, this, window, object, rowDescriptor, rowLabel);
  }
};
