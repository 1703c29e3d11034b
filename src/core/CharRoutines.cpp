/*
 * Text routines for zero-terminated narrow and 16-bit strings: trimming and filtering in place,
 * comparing and searching with or without case, hex coding, and reading numbers. Narrow characters
 * pass through Byte before they are classified or folded, and comparisons return the difference of
 * the first unequal values. The 16-bit comparisons and searches share a few templates that also
 * accept a narrow second text. Callers provide the output buffers, except for AllocateDString,
 * which allocates its result.
 */
#include "core/CharRoutines.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <type_traits>

#include "core/Profiling.h"
#include "core/StringFormat.h"

const char* const WhitespaceChars = "\t \r\n";
const char* const HexDigitChars = "0123456789ABCDEF";

namespace {

CProfileZone s_AllocateDStringZone("AllocateDString", 0, 1.0f);

// Plain char may be signed; without this, characters from 128 up would reach the folding and
// comparing code as negative numbers.
inline unsigned Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

// An empty prefix matches and returns true with the text unchanged. The move includes the
// terminator and needs memmove, since both ranges lie in the same buffer.
bool StripPrefixNoCase(char* text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (CompareNoCaseTextN(text, prefix, static_cast<uint32_t>(n)) != 0) return false;
  std::memmove(text, text + n, std::strlen(text + n) + 1);
  return true;
}

// Unlike the prefix form, an empty suffix returns false.
bool StripSuffixNoCase(char* text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  const size_t length = std::strlen(text);
  if (n == 0 || n > length) return false;
  if (CompareNoCaseText(text + length - n, suffix) != 0) return false;
  text[length - n] = 0;
  return true;
}

// The terminator counts as whitespace, so loops over a text must test for 0 themselves or they
// would run past its end.
bool IsWhitespaceChar(int c) { return c == 0 || c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

bool IsBlankText(const char* text) { return *SkipWhitespace(text) == 0; }

const char* SkipWhitespace(const char* text) {
  while (*text && IsWhitespaceChar(Byte(*text))) ++text;
  return text;
}

char* SkipWhitespace(char* text) { return const_cast<char*>(SkipWhitespace(static_cast<const char*>(text))); }

const char* SkipToWhitespace(const char* text) {
  while (*text && !IsWhitespaceChar(Byte(*text))) ++text;
  return text;
}

char* SkipToWhitespace(char* text) {
  return const_cast<char*>(SkipToWhitespace(static_cast<const char*>(text)));
}

void TrimLeftText(char* text) {
  const char* start = SkipWhitespace(static_cast<const char*>(text));
  // The ranges overlap, hence memmove; the added 1 carries the terminator along.
  if (start != text) std::memmove(text, start, std::strlen(start) + 1);
}

void TrimRightText(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && IsWhitespaceChar(Byte(text[length - 1]))) --length;
  text[length] = 0;
}

void TrimText(char* text) {
  // With the right end cut first, the left trim has fewer bytes to move, and a text of blanks is
  // already empty by then.
  TrimRightText(text);
  TrimLeftText(text);
}

namespace {

// Works in place: out never gets ahead of in, so no character is overwritten before it is read.
template <typename Keep>
void FilterText(char* text, Keep keep) {
  char* out = text;
  for (const char* in = text; *in; ++in) {
    if (keep(*in)) *out++ = *in;
  }
  *out = 0;
}

}  // namespace

void RemoveWhitespaceText(char* text) {
  FilterText(text, [](char c) { return !IsWhitespaceChar(Byte(c)); });
}

void KeepOnlyCharsText(char* text, const char* allowed) {
  FilterText(text, [allowed](char c) { return std::strchr(allowed, c) != nullptr; });
}

void MakeUpperText(char* text) {
  for (; *text; ++text) *text = static_cast<char>(FoldUp(Byte(*text)));
}

void MakeLowerText(char* text) {
  for (; *text; ++text) *text = static_cast<char>(FoldDown(Byte(*text)));
}

void ReplaceCharText(char* text, char from, char to) {
  for (; *text; ++text) {
    if (*text == from) *text = to;
  }
}

int CompareNoCaseText(const char* a, const char* b) { return CompareNoCaseTextN(a, b, UINT32_MAX); }

// Equal texts end at their shared terminator, so UINT32_MAX works as "no limit". A shorter text
// differs at its terminator, which stops the reading there. "abc" against "ABD" gives 'c' - 'd' =
// -1, and n = 0 gives 0.
int CompareNoCaseTextN(const char* a, const char* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const int ca = FoldDown(Byte(a[i]));
    const int cb = FoldDown(Byte(b[i]));
    if (ca != cb) return ca - cb;
    if (ca == 0) break;
  }
  return 0;
}

const char* StrStrNoCase(const char* haystack, const char* needle) {
  // An empty haystack finds nothing, even for an empty needle; in any other text an empty needle
  // matches at the start.
  if (!*haystack) return nullptr;
  const size_t n = std::strlen(needle);
  for (const char* at = haystack; *at; ++at) {
    if (CompareNoCaseTextN(at, needle, static_cast<uint32_t>(n)) == 0) return at;
  }
  return nullptr;
}

// The terminator is tested before the match, so searching for 0 gives null.
const char* FindCharN(const char* text, uint32_t n, char c) {
  for (uint32_t i = 0; i < n && text[i]; ++i) {
    if (text[i] == c) return text + i;
  }
  return nullptr;
}

// The buffer needs 12 bytes: "-2147483648" is 11 characters plus the terminator.
void IntToText(int32_t value, char* buffer) { std::snprintf(buffer, 12, "%d", value); }

namespace {

// Walks a text under the whitespace-insensitive rules: leading and trailing whitespace is
// skipped and every inner run reads as one ' '. Next() gives 0 at the end.
class SpaceFoldingReader {
 public:
  SpaceFoldingReader(const char* text, uint32_t length) : m_At(text), m_End(text + length) {
    while (m_At < m_End && IsSpace()) ++m_At;
  }

  // Characters come back in lower case. "  A \t b " reads as 'a', ' ', 'b', 0: the inner run
  // becomes one space, and the trailing run reads as the end.
  int Next() {
    if (m_At >= m_End) return 0;
    if (IsSpace()) {
      while (m_At < m_End && IsSpace()) ++m_At;
      return m_At < m_End ? ' ' : 0;
    }
    return FoldDown(Byte(*m_At++));
  }

 private:
  bool IsSpace() const { return *m_At != 0 && IsWhitespaceChar(Byte(*m_At)); }

  const char* m_At;
  const char* m_End;
};

}  // namespace

// The lengths are upper limits; strnlen cuts them at the terminator. Whitespace is folded, not
// ignored entirely: "a  b" equals " A b", but "a b" differs from "ab".
int CompareIgnoringWhitespace(const char* a, const char* b, uint32_t lengthA, uint32_t lengthB) {
  SpaceFoldingReader ra(a, static_cast<uint32_t>(strnlen(a, lengthA)));
  SpaceFoldingReader rb(b, static_cast<uint32_t>(strnlen(b, lengthB)));
  for (;;) {
    const int ca = ra.Next();
    const int cb = rb.Next();
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

int CompareIgnoringWhitespaceText(const char* a, const char* b) {
  return CompareIgnoringWhitespace(a, b, static_cast<uint32_t>(std::strlen(a)),
                                   static_cast<uint32_t>(std::strlen(b)));
}

// out needs 2 * count + 1 bytes. The byte 0x3F becomes "3F".
void HexEncode(char* out, const void* bytes, uint32_t count) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  for (uint32_t i = 0; i < count; ++i) {
    out[2 * i] = HexDigitChars[in[i] >> 4];
    out[2 * i + 1] = HexDigitChars[in[i] & 15];
  }
  out[2 * count] = 0;
}

// Expects a hex digit and does not check it. The offsets give 'a' - 87 = 10 and 'A' - 55 = 10;
// lower case is tested first because its codes are the highest.
int HexDigitValue(int c) {
  if (c >= 'a') return c - 87;
  if (c >= 'A') return c - 55;
  return c - 48;
}

// Writes at most count bytes and fewer when the text is short, leaving the rest of out as it was.
// An odd last digit is dropped: "1A2" yields the single byte 1 * 16 + 10 = 26.
void HexDecode(void* out, const char* hex, uint32_t count) {
  const size_t pairs = std::strlen(hex) / 2;
  const uint32_t n = pairs < count ? static_cast<uint32_t>(pairs) : count;
  auto* bytes = static_cast<unsigned char*>(out);
  for (uint32_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<unsigned char>(HexDigitValue(Byte(hex[2 * i])) * 16 +
                                          HexDigitValue(Byte(hex[2 * i + 1])));
  }
}

// The caller owns the copy and must release it with delete[]. Null gives null.
char* AllocateDString(const char* text) {
  if (!text) return nullptr;
  CProfileZoneScope scope(s_AllocateDStringZone);
  const size_t bytes = std::strlen(text) + 1;
  char* copy = new char[bytes];
  std::memcpy(copy, text, bytes);
  return copy;
}

uint32_t WideStrLen(const char16_t* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

char16_t* WideStrCpy(char16_t* out, const char16_t* text) {
  // The length is taken before anything moves, so out and text may overlap.
  std::memmove(out, text, (WideStrLen(text) + 1) * sizeof(char16_t));
  return out;
}

char16_t* WideStrCat(char16_t* out, const char16_t* text) {
  WideStrCpy(out + WideStrLen(out), text);
  return out;
}

// Each byte becomes one unit of the same value, 0 to 255, with no code page conversion.
char16_t* WideStrCatNarrow(char16_t* out, const char* text) {
  char16_t* at = out + WideStrLen(out);
  while (*text) *at++ = static_cast<char16_t>(Byte(*text++));
  *at = 0;
  return out;
}

// Behaves like strncpy: a shorter text is padded with zeros up to n, but a text of n or more units
// leaves out without a terminator.
char16_t* WideStrNCpy(char16_t* out, const char16_t* text, uint32_t n) {
  uint32_t i = 0;
  for (; i < n && text[i]; ++i) out[i] = text[i];
  for (; i < n; ++i) out[i] = 0;
  return out;
}

namespace {

// Unit-by-unit comparison of two texts of any width, optionally folded up, over at most n
// characters: the difference of the first unequal values.
template <typename A, typename B>
int CompareUnits(const A* a, const B* b, uint32_t n, bool fold) {
  for (uint32_t i = 0; i < n; ++i) {
    // Each type is widened through its own unsigned form, so a narrow 0xE9 equals the 16-bit unit
    // 0x00E9 even where char is signed.
    int ca = static_cast<int>(static_cast<std::make_unsigned_t<A>>(a[i]));
    int cb = static_cast<int>(static_cast<std::make_unsigned_t<B>>(b[i]));
    if (fold) {
      ca = FoldUp(ca);
      cb = FoldUp(cb);
    }
    if (ca != cb) return ca - cb;
    // Both values are 0 here, so the texts ended together.
    if (ca == 0) break;
  }
  return 0;
}

template <typename A, typename B>
const A* FindUnits(const A* text, const B* needle, bool fold) {
  uint32_t n = 0;
  while (needle[n]) ++n;
  for (const A* at = text;; ++at) {
    // Comparing before testing for the end lets an empty needle match at once, even in an empty
    // text. Near the end, the text's terminator is a mismatch, so nothing behind it is read.
    if (CompareUnits(at, needle, n, fold) == 0) return at;
    if (!*at) return nullptr;
  }
}

template <typename A>
const char16_t* FindUnit(const char16_t* text, A c, bool last) {
  const char16_t unit = static_cast<char16_t>(static_cast<std::make_unsigned_t<A>>(c));
  const char16_t* found = nullptr;
  for (const char16_t* at = text;; ++at) {
    // The match is tested before the end, so searching for 0 finds the terminator, as strchr does.
    if (*at == unit) {
      found = at;
      if (!last) return found;
    }
    if (!*at) return found;
  }
}

}  // namespace

int WideStrCmp(const char16_t* a, const char16_t* b) { return CompareUnits(a, b, UINT32_MAX, false); }
int WideStrNCmp(const char16_t* a, const char16_t* b, uint32_t n) { return CompareUnits(a, b, n, false); }
int WideNarrowCmp(const char16_t* a, const char* b) { return CompareUnits(a, b, UINT32_MAX, false); }
int WideNarrowNCmp(const char16_t* a, const char* b, uint32_t n) { return CompareUnits(a, b, n, false); }
int WideStrICmp(const char16_t* a, const char16_t* b) { return CompareUnits(a, b, UINT32_MAX, true); }
int WideStrNICmp(const char16_t* a, const char16_t* b, uint32_t n) { return CompareUnits(a, b, n, true); }
int WideNarrowICmp(const char16_t* a, const char* b) { return CompareUnits(a, b, UINT32_MAX, true); }
int WideNarrowNICmp(const char16_t* a, const char* b, uint32_t n) { return CompareUnits(a, b, n, true); }

const char16_t* WideStrChr(const char16_t* text, char16_t c) { return FindUnit(text, c, false); }
const char16_t* WideStrRChr(const char16_t* text, char16_t c) { return FindUnit(text, c, true); }
const char16_t* WideStrChrNarrow(const char16_t* text, char c) { return FindUnit(text, c, false); }
const char16_t* WideStrRChrNarrow(const char16_t* text, char c) { return FindUnit(text, c, true); }

const char16_t* WideStrStr(const char16_t* text, const char16_t* needle) {
  return FindUnits(text, needle, false);
}
const char16_t* WideStrStrNarrow(const char16_t* text, const char* needle) {
  return FindUnits(text, needle, false);
}
const char16_t* WideStrStrNoCase(const char16_t* text, const char16_t* needle) {
  return FindUnits(text, needle, true);
}
const char16_t* WideStrStrNarrowNoCase(const char16_t* text, const char* needle) {
  return FindUnits(text, needle, true);
}

// Reads a number in the manner of strtol, with results held to the 32-bit range: optional blanks,
// a sign, then digits of the given base. Base 0 takes the base from the prefix.
int32_t WideToLong(const char16_t* text, const char16_t** end, int base) {
  const char16_t* at = text;
  while (IsWideSpace(*at)) ++at;
  bool negative = false;
  if (*at == '-' || *at == '+') {
    negative = *at == '-';
    ++at;
  }
  if ((base == 0 || base == 16) && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
    at += 2;
    base = 16;
  } else if (base == 0) {
    // The leading '0' is not skipped; it counts as the first digit, so a lone "0" is a valid
    // number.
    base = *at == '0' ? 8 : 10;
  }
  int64_t value = 0;
  bool clamped = false;
  const char16_t* firstDigit = at;
  for (;; ++at) {
    int digit;
    const char16_t c = *at;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    if (digit >= base) break;
    // Digits after an overflow are still consumed, so end lands behind the whole number.
    if (clamped) continue;
    // Negative numbers are built downwards, so -2147483648 is reached exactly and is not treated
    // as overflow. The 64-bit value has room for one more digit before the range check.
    value = value * base + (negative ? -digit : digit);
    if (value > INT32_MAX) {
      value = INT32_MAX;
      clamped = true;
    } else if (value < INT32_MIN) {
      value = INT32_MIN;
      clamped = true;
    }
  }
  // Without any digit, end goes back to the very start, before blanks and sign, which tells the
  // caller that nothing was read.
  if (end) *end = at == firstDigit ? text : at;
  return static_cast<int32_t>(value);
}

int32_t WideToInt(const char16_t* text) { return WideToLong(text, nullptr, 10); }

// Only the first 255 characters take part.
double WideToDouble(const char16_t* text) {
  char narrow[256];
  uint32_t n = 0;
  while (n < 255 && text[n]) {
    narrow[n] = static_cast<char>(text[n] & 0xFF);
    ++n;
  }
  narrow[n] = 0;
  return std::strtod(narrow, nullptr);
}

namespace {

// Exact doubles, 10^0 to 10^19.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// A plain decimal (digits, maybe a point and more digits, no exponent) of at most 19 digits
// that make an integer of at most 2^53: the integer and the power of ten are both exact
// doubles, so their quotient, rounded once, is the correctly rounded number. False for
// anything else (zero too, whose sign strtod settles).
bool ExactPlainDecimal(const char* digits, bool negative, double& value) {
  uint64_t mantissa = 0;
  uint32_t count = 0;  // digits taken, leading zeros included: 19 cannot overflow
  const char* p = digits;
  // A single comparison tests for a digit: anything below '0', the terminator included, wraps to a
  // large unsigned value.
  for (; static_cast<unsigned>(*p - '0') < 10u; ++p) {
    if (++count > 19) return false;
    mantissa = mantissa * 10u + static_cast<unsigned>(*p - '0');
  }
  uint32_t fraction = 0;
  if (*p == '.') {
    for (++p; static_cast<unsigned>(*p - '0') < 10u; ++p) {
      if (++count > 19) return false;
      mantissa = mantissa * 10u + static_cast<unsigned>(*p - '0');
      ++fraction;
    }
  }
  if (*p == 'e' || *p == 'E' || mantissa == 0 || mantissa > (uint64_t{1} << 53)) return false;
  // "12.50" gives mantissa 1250 and fraction 2, so 1250 / 100 = 12.5. The digit limit of 19 also
  // keeps fraction inside the table.
  const double magnitude = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

double TextToDouble(const char* text) {
  // Null reads as an empty text, for which strtod gives 0.
  if (!text) text = "";
  const char* digits = text[0] == '-' ? text + 1 : text;
  if (double value;
      static_cast<unsigned>(digits[0] - '0') < 10u && ExactPlainDecimal(digits, digits != text, value))
    return value;
  // Only texts that begin with a decimal digit (after a '-'): strtod alone reads blanks, '+',
  // hexadecimal, "inf" and "nan". from_chars rounds as correctly as strtod, so a finite
  // normal result is the same number; zeros, subnormals and overflow go to strtod for its
  // own answer (signs and ranges included).
  if (digits[0] >= '0' && digits[0] <= '9' && !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) {
    double value = 0;
    const std::from_chars_result result = std::from_chars(text, text + std::strlen(text), value);
    // A result such as 1e-320 is below DBL_MIN and falls through to strtod.
    if (result.ec == std::errc() && std::isfinite(value) && std::fabs(value) >= DBL_MIN) return value;
  }
  return std::strtod(text, nullptr);
}

// Reads a signed decimal and moves text past what it used. On failure value is untouched, yet text
// has still moved over the blanks and the sign.
bool ScanDecimalInt(const char*& text, long& value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // The C locale's white space, which the program never changes.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') {
    text = reinterpret_cast<const char*>(p);
    return false;
  }
  // Accumulated as the magnitude, saturating as strtol does at LONG_MAX and LONG_MIN.
  const unsigned long limit =
      negative ? static_cast<unsigned long>(LONG_MAX) + 1u : static_cast<unsigned long>(LONG_MAX);
  unsigned long magnitude = 0;
  bool overflow = false;
  // Eighteen digits cannot pass the limit; only longer numbers are checked digit by digit.
  for (int taken = 0; taken < 18 && *p >= '0' && *p <= '9'; ++taken, ++p) {
    magnitude = magnitude * 10u + static_cast<unsigned>(*p - '0');
  }
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // Asks whether magnitude * 10 + digit would pass the limit without computing it. With a limit
    // of 127, magnitude 12 and digit 8: 12 > (127 - 8) / 10 = 11, so 128 is refused. Later digits
    // are still consumed.
    if (overflow || magnitude > (limit - digit) / 10u) {
      overflow = true;
    } else {
      magnitude = magnitude * 10u + digit;
    }
  }
  if (overflow) {
    value = negative ? LONG_MIN : LONG_MAX;
  } else {
    // The negation is done unsigned because the magnitude of LONG_MIN does not fit in a long.
    value = negative ? static_cast<long>(0u - magnitude) : static_cast<long>(magnitude);
  }
  text = reinterpret_cast<const char*>(p);
  return true;
}

// Copies only the characters, without a terminator; the caller has to supply one.
void WideToNarrowN(char* out, const char16_t* text, uint32_t n) {
  for (uint32_t i = 0; i < n && text[i]; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
}

// Formats as narrow text first, then widens it byte by byte. Output is cut to capacity - 1
// characters and terminated: with capacity 4, "hello" becomes "hel". The result is the number of
// characters written, not the full length, and capacity 0 writes nothing.
int WideSprintf(char16_t* out, uint32_t capacity, const char* format, ...) {
  if (capacity == 0) return 0;
  va_list args;
  va_start(args, format);
  const FormattedText text(format, args);
  va_end(args);
  uint32_t n = 0;
  for (; n + 1 < capacity && n < text.Length(); ++n) out[n] = static_cast<char16_t>(Byte(text.Text()[n]));
  out[n] = 0;
  return static_cast<int>(n);
}

bool IsWideAlpha(char16_t c) { return std::iswalpha(c) != 0; }
bool IsWideUpper(char16_t c) { return std::iswupper(c) != 0; }
// WideToLong skips leading characters by this test, so its answer decides which blanks may come
// before a number.
bool IsWideSpace(char16_t c) { return std::iswspace(c) != 0; }
