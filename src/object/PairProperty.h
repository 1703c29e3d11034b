// Two numbers in one field: `CIntPairProperty` (two signed 32-bit integers, text "%d,%d") and
// `CFloatPairProperty` (two floats, text "%f,%f"). The field is the pair itself, x then y;
// binary is the two 4-byte values in that order.
#pragma once

#include <cstdint>
#include <type_traits>

#include "object/Property.h"
#include "object/PropertyWindow.h"

struct CIntPair {
  int32_t x;
  int32_t y;
};

struct CFloatPair {
  float x;
  float y;
};

void WritePairBytes(CObjectFile* file, const void* x, const void* y);
// The row of a pair kind (kind: kEditorIntPair or kEditorFloatPair).
void AddPairPropertyRow(int32_t kind, CProperty* descriptor, CPropertyWindow* window, void* object,
                        CProperty* rowDescriptor, const DString& rowLabel);
bool ReadPairBytes(CObjectFile* file, void* x, void* y);

template <typename TPair>
class TPairProperty : public CProperty {
 public:
  using Element = decltype(TPair::x);
  // Receives the object (or storage block) and the new pair instead of the plain store.
  using Setter = void (*)(void* object, const TPair& pair);

  // The argument after the size repeats the field offset and is not used.
  TPairProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                Element defaultX, Element defaultY, Setter setter)
      : CProperty(name, "", offset, size, visibility), m_Default{defaultX, defaultY}, m_pSetter(setter) {}
  // A null default is (0, 0).
  TPairProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                const TPair* defaultPair, Setter setter)
      : CProperty(name, "", offset, size, visibility),
        m_Default(defaultPair ? *defaultPair : TPair{}),
        m_pSetter(setter) {}

  void CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                    const DString& rowLabel) override;

  bool IsPlainValue() override { return true; }
  void CopyValue(void* destination, void* source, CProperty* sourceProperty) override {
    Store(destination, sourceProperty->Field<TPair>(source));
  }
  bool ValuesEqual(void* a, void* b, CProperty* propertyOfB) override {
    const TPair& first = Pair(a);
    const TPair& second = propertyOfB->Field<TPair>(b);
    return first.x == second.x && first.y == second.y;
  }
  void ResetToDefault(void* object) override { Pair(object) = m_Default; }
  bool IsDefault(void* object) override {
    return Pair(object).x == m_Default.x && Pair(object).y == m_Default.y;
  }
  void WriteBinary(void* object, CObjectFile* file) override {
    const TPair pair = Pair(object);
    WritePairBytes(file, &pair.x, &pair.y);
  }
  bool ReadBinary(void* object, CObjectFile* file) override {
    TPair pair{};
    if (!ReadPairBytes(file, &pair.x, &pair.y)) return false;
    Store(object, pair);
    return true;
  }
  void* AllocArray(uint32_t count) override { return new TPair[count](); }
  void FreeArray(void* storage) override { delete[] static_cast<TPair*>(storage); }

  const TPair& GetDefault() const { return m_Default; }
  void SetDefault(const TPair& pair) { m_Default = pair; }
  TPair& Pair(void* object) const { return Field<TPair>(object); }
  void Store(void* object, const TPair& pair) {
    if (m_pSetter) {
      m_pSetter(object, pair);
    } else {
      Pair(object) = pair;
    }
  }

 private:
  TPair m_Default;
  Setter m_pSetter;
};

template <typename TPair>
void TPairProperty<TPair>::CreateEditor(CPropertyWindow* window, void* object, CProperty* rowDescriptor,
                                        const DString& rowLabel) {
  AddPairPropertyRow(std::is_same_v<Element, float> ? kEditorFloatPair : kEditorIntPair, this, window, object,
                     rowDescriptor, rowLabel);
}

class CIntPairProperty : public TPairProperty<CIntPair> {
 public:
  using TPairProperty::TPairProperty;
  CProperty* Clone() override { return new CIntPairProperty(*this); }
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
};

class CFloatPairProperty : public TPairProperty<CFloatPair> {
 public:
  using TPairProperty::TPairProperty;
  CProperty* Clone() override { return new CFloatPairProperty(*this); }
  void ValueToText(void* object, DString& out) override;
  void ValueFromText(void* object, const DString& text, CObjectFile* file) override;
};
