/*
 * Holds one script value and converts, compares and combines it by its kind, which decides whether
 * the number in the union or m_Text counts. Setting a number only marks its text as pending;
 * GetText has ResolveText format it once and keep it. ApplyOperator picks integer or float
 * arithmetic from the kinds of both sides, and ApplyInt and ApplyFloat store through SetInt and
 * SetFloat so that the old text is dropped.
 */
#include "script/ExpressionValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const DString& ZeroText() {
  static const DString s_Zero("0");
  return s_Zero;
}

const DString& OneText() {
  static const DString s_One("1");
  return s_One;
}

// Truncation toward zero that stays defined for values no integer holds.
int32_t TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // This is 2 to the 31st, the first float too large for int32_t. Casting it would be undefined in
  // C++, so such values clamp.
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Keeps the low 32 bits, so 2147483647 + 1 comes out as -2147483648.
int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

// Only values at or just above a whole number pass: 3.00003 does, 2.99999 does not, as its floor
// is 2.
bool CExpressionValue::IsWholeFloat(float value) { return value - std::floor(value) < 0.00005f; }

// Const because it only fills the mutable text cache. %g keeps six significant digits, so
// 1234567.0 reads as 1.23457e+06.
void CExpressionValue::ResolveText() const {
  m_bTextPending = 0;
  if (m_Kind == KIND_INT) {
    m_Text.Format("%d", m_Int);
  } else if (m_Kind == KIND_FLOAT) {
    m_Text.Format("%g", double(m_Float));
  }
}

void CExpressionValue::SetInt(int32_t value) {
  m_Kind = KIND_INT;
  m_Int = value;
  m_bTextPending = 1;
}

void CExpressionValue::SetFloat(float value) {
  m_Kind = KIND_FLOAT;
  m_Float = value;
  m_bTextPending = 1;
}

void CExpressionValue::SetString(const DString& text) {
  m_Kind = KIND_TEXT;
  m_Text = text;
  m_bTextPending = 0;
}

void CExpressionValue::SetBool(bool value) {
  m_Kind = KIND_INT;
  m_Int = value ? 1 : 0;
  m_Text = value ? OneText() : ZeroText();
  m_bTextPending = 0;
}

// The text stays as given instead of being formatted from the number, so "1.50" taken as a float
// still shows as "1.50".
void CExpressionValue::SetFromText(const DString& text, int32_t kind) {
  m_Kind = kind;
  m_Text = text;
  m_bTextPending = 0;
  if (kind == KIND_INT) {
    m_Int = text.ToInt();
  } else if (kind == KIND_FLOAT) {
    m_Float = static_cast<float>(text.ToFloat());
  }
}

void CExpressionValue::Assign(const CExpressionValue& other) {
  if (&other == this) return;
  // The union's members share storage, so this carries a float's bits across too.
  m_Int = other.m_Int;
  m_Kind = other.m_Kind;
  m_bTextPending = other.m_bTextPending;
  // A pending text is stale and not worth copying; GetText formats it here when needed.
  if (!m_bTextPending) m_Text = other.m_Text;
}

int32_t CExpressionValue::GetInt() const {
  switch (m_Kind) {
    case KIND_INT:
      return m_Int;
    case KIND_FLOAT:
      return TruncateToInt(m_Float);
    case KIND_TEXT:
      return m_Text.ToInt();
    default:
      return 0;
  }
}

float CExpressionValue::GetFloat() const {
  switch (m_Kind) {
    case KIND_INT:
      return static_cast<float>(m_Int);
    case KIND_FLOAT:
      return m_Float;
    case KIND_TEXT:
      return static_cast<float>(m_Text.ToFloat());
    default:
      return 0.0f;
  }
}

// NaN is not equal to zero and so counts as true. A text goes by its integer reading, not by being
// non-empty.
bool CExpressionValue::IsTrue() const {
  switch (m_Kind) {
    case KIND_INT:
      return m_Int != 0;
    case KIND_FLOAT:
      return !(m_Float == 0.0f);
    case KIND_TEXT:
      return m_Text.ToInt() != 0;
    default:
      return false;
  }
}

bool CExpressionValue::IsInteger() const {
  switch (m_Kind) {
    case KIND_INT:
      return true;
    case KIND_FLOAT:
      return IsWholeFloat(m_Float);
    // "-12" passes and "1.0" fails, though the float 1.0 is whole. Length is not limited, so a
    // text that passes may still exceed 32 bits.
    case KIND_TEXT: {
      if (m_Text.IsEmpty()) return false;
      uint32_t length = m_Text.GetLength();
      uint32_t i = m_Text.GetAt(0) == '-' ? 1 : 0;
      for (; i < length; ++i) {
        uint16_t c = m_Text.GetAt(i);
        if (c < '0' || c > '9') return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// A float on either side makes this a float comparison, otherwise an integer on either side makes
// it an integer one. So integer 9 comes before the text "10". Floats lose digits: integer 16777217
// equals float 16777216.
int32_t CExpressionValue::Compare(const CExpressionValue& other, bool caseSensitive) const {
  if (m_Kind == KIND_FLOAT || other.m_Kind == KIND_FLOAT) {
    float left = GetFloat(), right = other.GetFloat();
    if (left < right) return -1;
    if (left > right) return 1;
    return 0;
  }
  if (m_Kind == KIND_INT || other.m_Kind == KIND_INT) {
    int32_t left = GetInt(), right = other.GetInt();
    return left < right ? -1 : (left > right ? 1 : 0);
  }
  // Neither side is a number here, so no text is pending and m_Text can be read directly.
  int result = caseSensitive ? m_Text.Compare(other.m_Text) : m_Text.CompareNoCase(other.m_Text);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void CExpressionValue::ApplyInt(char op, int32_t right) {
  // '+', '-' and '*' wrap in 32 bits; computed wide so no step overflows.
  int64_t left = m_Int;
  switch (op) {
    case '+':
      SetInt(Wrap(left + right));
      break;
    case '-':
      SetInt(Wrap(left - right));
      break;
    case '*':
      SetInt(Wrap(left * right));
      break;
    case '/':
      // -2147483648 / -1 would be 2147483648, which int32_t cannot hold, so the value stays as it
      // was.
      if (right == 0 || (left == std::numeric_limits<int32_t>::min() && right == -1)) return;
      SetInt(static_cast<int32_t>(left / right));
      break;
    case '%':
      if (right == 0) return;
      SetInt(static_cast<int32_t>(left % right));
      break;
    default:
      break;
  }
}

void CExpressionValue::ApplyFloat(char op, float left, float right) {
  switch (op) {
    case '+':
      SetFloat(left + right);
      break;
    case '-':
      SetFloat(left - right);
      break;
    case '*':
      SetFloat(left * right);
      break;
    case '/':
      SetFloat(left / right);
      break;
    case '%':
      SetFloat(std::fmod(left, right));
      break;
    default:
      break;
  }
}

void CExpressionValue::ApplyOperator(char op, const CExpressionValue& other) {
  // A zero divisor leaves the value alone, whatever its kind.
  if ((op == '/' || op == '%') && other.GetFloat() == 0.0f) return;
  switch (m_Kind) {
    case KIND_INT:
      switch (other.m_Kind) {
        case KIND_INT:
          ApplyInt(op, other.m_Int);
          break;
        case KIND_FLOAT:
          ApplyFloat(op, static_cast<float>(m_Int), other.m_Float);
          break;
        case KIND_TEXT: {
          // A text operand chooses the arithmetic by its value: 7 + "2" gives integer 9, 7 + "2.5"
          // gives float 9.5.
          float right = other.GetFloat();
          if (IsWholeFloat(right)) {
            ApplyInt(op, other.GetInt());
          } else {
            ApplyFloat(op, static_cast<float>(m_Int), right);
          }
          break;
        }
        default:
          break;
      }
      break;
    case KIND_FLOAT:
      ApplyFloat(op, m_Float, other.GetFloat());
      break;
    case KIND_TEXT:
      m_Text += other.GetText();
      break;
    default:
      break;
  }
}

void CExpressionValue::Negate() {
  switch (m_Kind) {
    case KIND_INT:
      // Widened first, since negating -2147483648 overflows in 32 bits; Wrap turns the result back
      // into -2147483648.
      SetInt(Wrap(-static_cast<int64_t>(m_Int)));
      break;
    case KIND_FLOAT:
      SetFloat(-m_Float);
      break;
    case KIND_TEXT: {
      float asFloat = GetFloat();
      if (IsWholeFloat(asFloat)) {
        SetInt(Wrap(-static_cast<int64_t>(m_Text.ToInt())));
      } else {
        SetFloat(-asFloat);
      }
      break;
    }
    default:
      break;
  }
}

void CExpressionValue::ConvertTo(int32_t kind) {
  switch (kind) {
    case KIND_INT:
      SetInt(GetInt());
      break;
    case KIND_FLOAT:
      SetFloat(GetFloat());
      break;
    case KIND_TEXT:
      if (m_Kind == KIND_INT || m_Kind == KIND_FLOAT) {
        // The text must be formatted while m_Kind is still numeric, because ResolveText chooses
        // the format by it.
        GetText();
        m_Kind = KIND_TEXT;
      }
      break;
    default:
      break;
  }
}

// Joins texts even for numbers: 12 with 3 appended becomes "123".
void CExpressionValue::AppendValue(const CExpressionValue& other) {
  ConvertTo(KIND_TEXT);
  // An empty value stays empty after the conversion; the appended text still counts.
  if (m_Kind == KIND_EMPTY && other.m_Kind != KIND_EMPTY) m_Kind = KIND_TEXT;
  if (other.m_Kind != KIND_EMPTY) m_Text += other.GetText();
}

// A false operand leaves this value as it is, not reduced to 0 or 1: 5 or 0 stays 5.
void CExpressionValue::OrWith(const CExpressionValue& other) {
  if (other.IsTrue()) SetBool(true);
}

// Likewise 5 and 1 stays 5, while a false operand makes it 0.
void CExpressionValue::AndWith(const CExpressionValue& other) {
  if (!other.IsTrue()) SetBool(false);
}

void CExpressionValue::Invert() { SetBool(!IsTrue()); }
