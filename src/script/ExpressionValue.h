// The value that script expressions produce and variables hold: empty, a 32-bit integer, a
// float or a text. Every kind keeps a text form, so a result can always be shown or appended.
#pragma once

#include <cstdint>

#include "core/DString.h"

class CExpressionValue {
 public:
  enum Kind : int32_t { KIND_EMPTY = 0, KIND_INT = 1, KIND_FLOAT = 2, KIND_TEXT = 3 };

  CExpressionValue() = default;
  CExpressionValue(const CExpressionValue& other) { Assign(other); }
  CExpressionValue& operator=(const CExpressionValue& other) {
    Assign(other);
    return *this;
  }

  void SetInt(int32_t value);
  void SetFloat(float value);
  void SetString(const DString& text);
  void SetString(const char* text) { SetString(DString(text)); }
  void SetBool(bool value);
  void SetFromText(const DString& text, int32_t kind);
  void Assign(const CExpressionValue& other);

  int32_t GetInt() const;
  float GetFloat() const;
  // Numbers get their text when it is first asked for.
  const DString& GetText() const {
    if (m_bTextPending) ResolveText();
    return m_Text;
  }
  int32_t GetKind() const { return m_Kind; }
  bool IsEmpty() const { return m_Kind == KIND_EMPTY; }
  bool IsTrue() const;
  bool IsInteger() const;
  // -1, 0 or 1: this value before, equal to or after other.
  int32_t Compare(const CExpressionValue& other, bool caseSensitive) const;

  void Add(const CExpressionValue& other) { ApplyOperator('+', other); }
  void Subtract(const CExpressionValue& other) { ApplyOperator('-', other); }
  void Multiply(const CExpressionValue& other) { ApplyOperator('*', other); }
  void Divide(const CExpressionValue& other) { ApplyOperator('/', other); }
  void Modulo(const CExpressionValue& other) { ApplyOperator('%', other); }
  // One of '+', '-', '*', '/', '%'; any other character leaves the value as it is.
  void ApplyOperator(char op, const CExpressionValue& other);

  void Negate();
  void ConvertTo(int32_t kind);
  void AppendValue(const CExpressionValue& other);
  void OrWith(const CExpressionValue& other);
  void AndWith(const CExpressionValue& other);
  void Invert();

  // The whole-number test on a float: its distance above its floor is below 0.00005.
  static bool IsWholeFloat(float value);

 private:
  union {
    int32_t m_Int;
    float m_Float;
  };
  mutable DString m_Text;
  int32_t m_Kind = KIND_EMPTY;
  mutable uint8_t m_bTextPending = 0;

  void ResolveText() const;

  void ApplyInt(char op, int32_t right);
  void ApplyFloat(char op, float left, float right);
};
