/*
 * Converts 32-bit and 64-bit integer properties to and from text and messages, and supplies the
 * byte and string helpers for reading object files. Text passes through a wrapping decimal parser,
 * then through named values and limits where the property has them, and reaches the field by
 * SetValue. Messages carry the full width or, for limited 32-bit values, a ranged code with only
 * the bits that the range needs. The limits are not part of the message, so writer and reader must
 * use the same ones.
 */
#include "object/IntProperty.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "object/MessageStream.h"
#include "object/ObjectFile.h"

namespace {

// Parses decimal digits up to the first other character: "12abc" gives 12, while "abc" and null
// give 0. Overflow wraps instead of saturating, so "4294967297" gives 1 in 32 bits.
template <typename U>
U ParseWrapping(const char* text) {
  if (!text) {
    return 0;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // The C locale's white space, which the program never changes.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
    ++p;
  }
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  U value = 0;
  while (*p >= '0' && *p <= '9') {
    value = static_cast<U>(value * 10u + static_cast<U>(*p - '0'));
    ++p;
  }
  // Negating in unsigned arithmetic is defined for every value; "-1" becomes 4294967295, which the
  // signed kinds cast back to -1.
  return negative ? static_cast<U>(0u - value) : value;
}

void SetNumberText(DString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetNumberText(DString& out, const char* format, ...) {
  // The longest 64-bit number takes 20 characters with its sign, so the buffer has room to spare.
  char buffer[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  out.SetText(buffer);
}

// The low half goes first, and ReadRaw64 relies on that order.
void WriteRaw64(CMessageStream* stream, uint64_t value) {
  stream->WriteU32(static_cast<uint32_t>(value));
  stream->WriteU32(static_cast<uint32_t>(value >> 32));
}

uint64_t ReadRaw64(CMessageStream* stream) {
  uint32_t low = 0;
  uint32_t high = 0;
  stream->ReadU32(low);
  stream->ReadU32(high);
  return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

uint32_t ParseIntegerText32(const char* text) { return ParseWrapping<uint32_t>(text); }
uint64_t ParseIntegerText64(const char* text) { return ParseWrapping<uint64_t>(text); }

bool ReadPropertyBytes(CObjectFile* file, void* data, uint32_t count) {
  // A short read counts as a failure, even if some bytes arrived.
  return file->Read(data, count) == count;
}

void WritePropertyBytes(CObjectFile* file, const void* data, uint32_t count) { file->Write(data, count); }

// The result is negative when the position lies past the end.
int64_t PropertyBytesLeft(CObjectFile* file) { return static_cast<int64_t>(file->GetSize()) - file->Tell(); }

bool PropertyBytesRemain(CObjectFile* file, int64_t count) {
  // The size of a host file costs a system call; bytes already read ahead are certainly there.
  return (count > 0 && count <= file->GetBytesAhead()) || count <= PropertyBytesLeft(file);
}

bool ReadPropertyText(CObjectFile* file, DString& text) {
  uint32_t length = 0;
  // The length is checked against the rest of the file before a buffer is requested, so a damaged
  // length cannot cause a huge allocation. The text keeps its old value in that case.
  if (!ReadPropertyBytes(file, &length, sizeof(length)) || !PropertyBytesRemain(file, length)) {
    return false;
  }
  if (length == 0) {
    text.Reset();
    return true;
  }
  char* buffer = text.GetBufferDiscard(length);
  const bool ok = ReadPropertyBytes(file, buffer, length);
  // If the bytes could not be read in full, the text is left empty instead of half filled.
  text.ReleaseBuffer(ok ? static_cast<int32_t>(length) : 0);
  return ok;
}

// Writes the distance from the minimum in as few bits as the range allows. For 0 to 5, r is 5, n
// is 3 and m is 3: two low bits go out first, then a third only where it is needed. So 2 and 3
// take two bits, while 0, 1, 4 and 5 take three.
void WriteRangedInt(CMessageStream* stream, int32_t value, int32_t minimum, int32_t maximum) {
  if (minimum == maximum && value == minimum) {
    return;
  }
  if (value < minimum) {
    value = minimum;
  } else if (value > maximum) {
    value = maximum;
  }
  // Unsigned subtraction keeps the widest range, from INT32_MIN to INT32_MAX, from overflowing; r
  // is then 0xFFFFFFFF.
  const uint32_t d = static_cast<uint32_t>(value) - static_cast<uint32_t>(minimum);
  const uint32_t r = static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum);
  const uint32_t n = BitLength(r);
  // With n at 32 the shift needs a 64-bit operand.
  const uint64_t allOnes = (uint64_t{1} << n) - 1;
  if (r < allOnes) {
    const uint32_t m = (1u << (n - 1)) - 1;
    stream->WriteBits(d & m, n - 1);
    // The extra bit is left out when the low bits settle the value. In 0 to 5, low bits of 2 could
    // otherwise only mean 6, which is out of range.
    if (!(d <= m && d >= r - m)) {
      stream->WriteBit(d > m);
    }
  } else {
    // A range such as 0 to 7 uses every pattern of its n bits, so nothing can be saved.
    stream->WriteBits(d, n);
  }
}

int32_t ReadRangedInt(CMessageStream* stream, int32_t minimum, int32_t maximum) {
  // Nothing was written for a single possible value, so nothing is read.
  if (minimum == maximum) {
    return minimum;
  }
  const uint32_t r = static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum);
  const uint32_t n = BitLength(r);
  const uint64_t allOnes = (uint64_t{1} << n) - 1;
  uint32_t x;
  if (r < allOnes) {
    const uint32_t m = (1u << (n - 1)) - 1;
    x = stream->ReadBits(n - 1);
    // This must be the same test as in WriteRangedInt, or the reader would lose its place in the
    // stream.
    if (!(x <= m && x >= r - m)) {
      bool high = false;
      stream->ReadBit(high);
      if (high) {
        // The extra bit is worth m + 1: in 0 to 5, low bits of 1 with the bit set give 1 + 4 = 5.
        x += m + 1;
      }
    }
  } else {
    x = stream->ReadBits(n);
  }
  // The unsigned sum wraps back to the signed value: x = 3 with a minimum of -10 gives -7.
  return static_cast<int32_t>(x + static_cast<uint32_t>(minimum));
}

template <typename TConversion>
void TSignedIntProperty<TConversion>::ValueToText(void* object, DString& out) {
  SetNumberText(out, "%d", this->GetValue(object));
}

template <typename TConversion>
void TSignedIntProperty<TConversion>::ValueFromText(void* object, const DString& text, CObjectFile*) {
  int32_t value = static_cast<int32_t>(ParseIntegerText32(text.GetText()));
  // Equal limits mean no limits, and the parsed number is kept as it is.
  if (this->m_Minimum != this->m_Maximum) {
    value = this->Clamp(value);
  }
  this->SetValue(object, value);
}

template <typename TConversion>
void TSignedIntProperty<TConversion>::WriteMessage(void* object, CMessageStream* stream, void*) {
  const int32_t value = this->GetValue(object);
  if (this->m_Minimum == this->m_Maximum) {
    stream->WriteU32(static_cast<uint32_t>(value));
  } else {
    // A value outside the limits is clamped in the message only; the field keeps its own.
    WriteRangedInt(stream, value, this->m_Minimum, this->m_Maximum);
  }
}

template <typename TConversion>
void TSignedIntProperty<TConversion>::ReadMessage(void* object, CMessageStream* stream) {
  if (this->m_Minimum == this->m_Maximum) {
    uint32_t value = 0;
    stream->ReadU32(value);
    this->Field(object) = static_cast<int32_t>(value);
  } else {
    this->Field(object) = ReadRangedInt(stream, this->m_Minimum, this->m_Maximum);
  }
}

template class TSignedIntProperty<CIntPropertyConversion>;
template class TSignedIntProperty<CLongPropertyConversion>;

// Equal limits are replaced by a wide range starting at 0, so the later comparisons of minimum and
// maximum find them different.
CUIntProperty::CUIntProperty(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t,
                             uint32_t visibility, uint32_t defaultValue, Setter setter, uint32_t minimum,
                             uint32_t maximum)
    : TNumericProperty(name, units, offset, size, visibility, defaultValue, setter,
                       minimum == maximum ? 0u : minimum, minimum == maximum ? 0xFFFFFFFEu : maximum, 1.0f,
                       IdentityConversion<CIntValueConversion, int32_t>()) {}

CUIntProperty::CUIntProperty(const char* name, uint32_t offset, uint32_t size, uint32_t, uint32_t visibility,
                             uint32_t defaultValue, Setter setter, uint32_t minimum, uint32_t maximum)
    : TNumericProperty(name, "", offset, size, visibility, defaultValue, setter,
                       minimum == maximum ? 0u : minimum, minimum == maximum ? 0xFFFFFFFFu : maximum, 1.0f,
                       IdentityConversion<CIntValueConversion, int32_t>()) {}

// The destructor deletes the list of names, so each copy needs a list of its own.
CUIntProperty::CUIntProperty(const CUIntProperty& other)
    : TNumericProperty(other),
      m_pNamedValues(other.m_pNamedValues ? new CNamedPointerList(*other.m_pNamedValues) : nullptr) {}

CUIntProperty::~CUIntProperty() { delete m_pNamedValues; }

int32_t CUIntProperty::AddNamedValue(uint32_t value, const char* name) {
  if (!m_pNamedValues) {
    m_pNamedValues = new CNamedPointerList();
  }
  return m_pNamedValues->AddNamedValue(name, value);
}

void CUIntProperty::ValueToText(void* object, DString& out) {
  const uint32_t value = GetValue(object);
  if (!FindValueName(m_pNamedValues, value, out)) {
    SetNumberText(out, "%u", value);
  }
}

// A named value is kept even outside the limits.
void CUIntProperty::ValueFromText(void* object, const DString& text, CObjectFile*) {
  uint32_t value = ParseIntegerText32(text.GetText());
  // Text that starts with a letter was parsed as 0, so names are looked up before any clamping.
  if (m_Minimum != m_Maximum && !ResolveNamedValue(m_pNamedValues, text, value)) {
    value = Clamp(value);
  }
  SetValue(object, value);
}

// The ranged code works on int32_t, so it is used only when the maximum fits; larger ranges send
// all 32 bits.
bool CUIntProperty::UsesRangedMessage() const { return m_Minimum != m_Maximum && m_Maximum < 2147483647u; }

void CUIntProperty::WriteMessage(void* object, CMessageStream* stream, void*) {
  const uint32_t value = GetValue(object);
  if (UsesRangedMessage()) {
    WriteRangedInt(stream, static_cast<int32_t>(value), static_cast<int32_t>(m_Minimum),
                   static_cast<int32_t>(m_Maximum));
  } else {
    stream->WriteU32(value);
  }
}

void CUIntProperty::ReadMessage(void* object, CMessageStream* stream) {
  if (UsesRangedMessage()) {
    Field(object) = static_cast<uint32_t>(
        ReadRangedInt(stream, static_cast<int32_t>(m_Minimum), static_cast<int32_t>(m_Maximum)));
  } else {
    uint32_t value = 0;
    stream->ReadU32(value);
    Field(object) = value;
  }
}

// The step is kept a second time as an integer because the base class takes a float, which turns
// 16777217 into 16777216.
CInt64Property::CInt64Property(const char* name, const char* units, uint32_t offset, uint32_t size, uint32_t,
                               uint32_t visibility, int64_t defaultValue, Setter setter, int64_t minimum,
                               int64_t maximum, int64_t step)
    : TNumericProperty(name, units, offset, size, visibility, defaultValue, setter, minimum, maximum,
                       static_cast<float>(step), IdentityConversion<CInt64ValueConversion, int64_t>()),
      m_Step64(step) {}

CInt64Property::CInt64Property(const CInt64Property& other)
    : TNumericProperty(other),
      m_Step64(other.m_Step64),
      m_pNamedValues(other.m_pNamedValues ? new CNamedInt64List(*other.m_pNamedValues) : nullptr) {}

CInt64Property::~CInt64Property() { delete m_pNamedValues; }

int32_t CInt64Property::AddNamedValue(int64_t value, const char* name) {
  if (!m_pNamedValues) {
    m_pNamedValues = new CNamedInt64List();
  }
  return m_pNamedValues->AddNamedValue(name, value);
}

// Editor input may have a fraction, which is cut off: "2.9" gives 2.
int64_t CInt64Property::ParseDisplayText(const char* text) const {
  const double value = std::strtod(text ? text : "", nullptr);
  // Out-of-range values would be undefined to convert; they saturate instead.
  if (!(value > -9.2233720368547758e18)) {
    return value != value ? 0 : INT64_MIN;
  }
  // The constant is 2 to the power 63, one more than INT64_MAX, so a value equal to it must
  // saturate too.
  if (!(value < 9.2233720368547758e18)) {
    return INT64_MAX;
  }
  return static_cast<int64_t>(value);
}

void CInt64Property::ValueToText(void* object, DString& out) {
  const int64_t value = GetValue(object);
  if (!FindValueName(m_pNamedValues, value, out)) {
    SetNumberText(out, "%" PRId64, value);
  }
}

void CInt64Property::ValueFromText(void* object, const DString& text, CObjectFile*) {
  // Stored text is parsed as an integer and not through a double, which could not hold every
  // 64-bit value exactly.
  int64_t value = static_cast<int64_t>(ParseIntegerText64(text.GetText()));
  if (m_Minimum != m_Maximum && !ResolveNamedValue(m_pNamedValues, text, value)) {
    value = Clamp(value);
  }
  SetValue(object, value);
}

void CInt64Property::WriteMessage(void* object, CMessageStream* stream, void*) {
  // All 64 bits are sent whatever the limits are.
  WriteRaw64(stream, static_cast<uint64_t>(GetValue(object)));
}

void CInt64Property::ReadMessage(void* object, CMessageStream* stream) {
  Field(object) = static_cast<int64_t>(ReadRaw64(stream));
}
