// Formatting and number texts of DString. Designers' texts carry "%d", "%s" and "%f"
// placeholders that code fills one at a time, first occurrence first; durations and
// thousands use localised separators. All of these write 8-bit text.
#include "core/StringFormat.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CharRoutines.h"
#include "core/DString.h"
#include "core/DStringBlock.h"
#include "core/LocalizedString.h"
#include "core/SmallBlockAllocator.h"

// Formats in two passes. The first vsnprintf writes what fits into m_Stack and returns the full
// length; the second runs only when that was too short. A va_list cannot be walked twice, so the
// copy must be taken before the first pass uses args up.
FormattedText::FormattedText(const char* format, va_list args) : m_Length(0) {
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(m_Stack, sizeof m_Stack, format, args);
  // A negative result is a formatting error. The object then holds an empty text with length 0, so
  // Text() can still be read.
  if (length < 0) {
    m_Stack[0] = 0;
  } else {
    m_Length = static_cast<uint32_t>(length);
    // The length leaves out the terminating zero, hence >=: 511 characters still fit the 512-byte
    // buffer, while 512 go to a heap block of 513.
    if (m_Length >= sizeof m_Stack) {
      m_Heap.reset(new char[size_t(m_Length) + 1]);
      std::vsnprintf(m_Heap.get(), size_t(m_Length) + 1, format, again);
    }
  }
  va_end(again);
}

namespace {

// Built on first use, so that code running during static initialisation of other files
// finds them ready, and all touched once below so that they register at start-up.
#define LOCALIZED_CONSTANT(getter, english, comment)      \
  const CLocalizedString& getter() {                      \
    static const CLocalizedString text(english, comment); \
    return text;                                          \
  }
LOCALIZED_CONSTANT(HoursMinutesSeparator, ":", "Hours:Minutes separator")
LOCALIZED_CONSTANT(MinutesSecondsSeparator, ":", "Minutes:Seconds separator")
LOCALIZED_CONSTANT(DaysSuffix, "d", "\"d\" is short for the days")
LOCALIZED_CONSTANT(MinutesSuffix, "m", "suffix indicating minutes")
LOCALIZED_CONSTANT(SecondsSuffix, "s", "suffix indicating seconds")
LOCALIZED_CONSTANT(ThousandsSeparator, ",", "Thousands Separator")
#undef LOCALIZED_CONSTANT

[[maybe_unused]] const bool s_ConstantsRegistered =
    (HoursMinutesSeparator(), MinutesSecondsSeparator(), DaysSuffix(), MinutesSuffix(), SecondsSuffix(),
     ThousandsSeparator(), true);

const DString& UnicodeHexPrefix() {
  static const DString prefix("UNICODE-HEX<");
  return prefix;
}

const DString& PercentText() {
  static const DString percent("%");
  return percent;
}

// The attribute lets the compiler check the arguments against the format as it does for printf. It
// sits on a declaration of its own because GCC does not take it in this place on a definition.
DString FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
DString FormatToString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DString s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

// "%d", or "%" + "0" for zero flag 1 + the width when not 0 + "d".
DString NumberText(int32_t value, int zeroFlag, int width) {
  // Value 5 with zero flag 1 and width 2 builds "%02d" and gives "05". With both at 0 the plain
  // format is used directly, without building one.
  if (zeroFlag == 0 && width == 0) return FormatToString("%d", value);
  DString format("%");
  if (zeroFlag == 1) format.AppendChar('0');
  if (width != 0) format.AppendInt(width);
  format.AppendChar('d');
  return FormatToString(format.GetText(), value);
}

// A width of 0 or more selects fixed notation and a negative width selects "%g", where the
// precision counts significant digits. For 3.14159, width 0 and precision 2 build "%0.2f" and give
// "3.14"; width -1 and precision 3 build "%.3g" and give the same text.
DString FloatText(float value, int zeroFlag, int width, int precision) {
  if (zeroFlag == 0 && width == 0 && precision == 0) return FormatToString("%g", static_cast<double>(value));
  DString format("%");
  if (zeroFlag == 1) format.AppendChar('0');
  if (width >= 0) {
    format.AppendInt(width);
    format.AppendChar('.');
    // Precision 0 leaves the point with no digits after it, as in "%5.f", which printf reads as no
    // decimals. Dropping the point as well would bring back the default of six.
    if (precision != 0) format.AppendInt(precision);
  } else if (precision != 0) {
    format.AppendChar('.');
    format.AppendInt(precision);
  }
  format.AppendChar(width < 0 ? 'g' : 'f');
  return FormatToString(format.GetText(), static_cast<double>(value));
}

// The factors are 32-bit float constants; products and differences are taken wider than
// float, so that 86400 seconds times the day factor stays just below one day.
constexpr double kPerDay = 1.1574074e-5f;
// Unlike the day factor, these two round to slightly more than 1/3600 and 1/60. Exactly 3600
// seconds therefore truncate to hour 1 and exactly 60 seconds to minute 1, not to 0.
constexpr double kPerHour = 0.00027777778f;
constexpr double kPerMinute = 0.016666668f;

// Truncates toward zero, saturating instead of overflowing.
int32_t Truncate(double value) {
  // NaN fails both range tests below and would reach the cast, whose result is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The one result buffer of FormatByteSize. Each call overwrites the text that the previous call
// returned.
char g_ByteSizeText[64];

}  // namespace

int DString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = FormatV(format, args);
  va_end(args);
  return length;
}

int DString::FormatV(const char* format, va_list args) {
  // Formatted apart first: an argument may point into this string's own block.
  const FormattedText text(format, args);
  // Only the characters are copied, without the terminating zero, and the length is passed on
  // explicitly to ReleaseBuffer.
  SetNarrowBuffer(text.Length());
  char* out = GetBuffer(0);
  std::memcpy(out, text.Text(), text.Length());
  ReleaseBuffer(static_cast<int32_t>(text.Length()));
  return static_cast<int>(text.Length());
}

int DString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = AppendFormatV(format, args);
  va_end(args);
  return length;
}

// The text is complete before anything is appended, so here too an argument may point into this
// string. The result is the length of the added part, not of the whole string.
int DString::AppendFormatV(const char* format, va_list args) {
  const FormattedText text(format, args);
  AppendTextN(text.Text(), text.Length());
  return static_cast<int>(text.Length());
}

void DString::AppendInt(int32_t value) { AppendString(FormatToString("%d", value)); }

void DString::AppendUInt(uint32_t value) { AppendString(FormatToString("%u", value)); }

// "%f" writes six decimals: 1.5 is appended as "1.500000".
void DString::AppendFloatText(float value) { AppendString(FormatToString("%f", static_cast<double>(value))); }

// Builds the digits from the end of the buffer towards its start, since the remainders come out
// lowest digit first. Only radix 10 shows a sign; other radixes print the 32-bit pattern, so -1 in
// radix 16 gives "ffffffff". A radix outside 2 to 36 gives an empty text. The longest case, 32
// binary digits and the zero, fits in 40 bytes.
void DString::SetIntText(int32_t value, int radix) {
  char digits[40];
  uint32_t at = sizeof digits;
  digits[--at] = 0;
  if (radix >= 2 && radix <= 36) {
    const bool negative = radix == 10 && value < 0;
    // Negating in unsigned arithmetic also covers the lowest value, -2147483648, whose magnitude
    // does not fit an int32_t.
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The test comes after the first digit so that 0 gives "0" and not an empty text.
    do {
      const uint32_t digit = magnitude % static_cast<uint32_t>(radix);
      digits[--at] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
      magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude);
    if (negative) digits[--at] = '-';
  }
  SetNarrowBuffer(11);
  SetText(digits + at);
}

// The format must take three int values in the order minutes, seconds, hundredths. 75.25 seconds
// give 1, 15 and 25, so "%d:%02d.%02d" yields "1:15.25". Fractions are cut off, not rounded.
int DString::FormatMinutesSecondsHundredths(const char* format, float seconds) {
  const int32_t minutes = Truncate(seconds * kPerMinute);
  const double rest = seconds - 60.0 * minutes;
  const int32_t whole = Truncate(rest);
  const int32_t hundredths = Truncate((rest - whole) * 100.0);
  return Format(format, minutes, whole, hundredths);
}

// Text after the number is ignored and a text without a number gives 0: "12abc" is 12. The two
// range tests matter where long has 64 bits, because strtol then returns values that an int32_t
// cannot hold.
int32_t DString::ToInt() const {
  if (IsWide()) return WideToInt(GetData());
  const long value = std::strtol(GetText(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double DString::ToFloat() const {
  if (IsWide()) return WideToDouble(GetData());
  return std::strtod(GetText(), nullptr);
}

// Turns only the first "%%" into "%". Each Fill function calls it once, so a text with several
// escapes needs as many fills to resolve them all.
bool DString::UnescapePercent() { return ReplaceFirstTextWith("%%", PercentText(), 0); }

bool DString::FillString(const DString& value) {
  // This has to come before the value goes in; otherwise a "%%" inside the value could be taken
  // for an escape of the text.
  UnescapePercent();
  return ReplaceFirstTextWith("%s", value, 0);
}

// Unlike FillString, this leaves any "%%" in the text as it stands.
bool DString::ReplacePercentS(const char* text) { return ReplaceFirstText("%s", text, 0); }

// Fills one placeholder. The kinds are tried in a fixed order and the first success ends the
// search, so in "%u of %d" the "%d" is filled first although it stands further right. The value is
// written as signed whichever kind is found.
bool DString::FillNumberField(int32_t value, int zeroFlag, int width) {
  UnescapePercent();
  const DString text = NumberText(value, zeroFlag, width);
  return ReplaceFirstTextWith("%d", text, 0) || ReplaceFirstTextWith("%u", text, 0) ||
         ReplaceFirstTextWith("%i", text, 0);
}

// The fill takes the first "%d" in the whole string, so the string must hold no open "%d" before
// the call. It also resolves one "%%" of the existing text.
bool DString::AppendNumber(int32_t value, int zeroFlag, int width) {
  AppendText("%d");
  return FillNumberField(value, zeroFlag, width);
}

// The placeholder only marks the place: whether fixed or "%g" notation is written follows from
// width and precision, not from the letter found. "%f" is tried before "%g".
bool DString::FillFloatField(float value, int zeroFlag, int width, int precision) {
  UnescapePercent();
  const DString text = FloatText(value, zeroFlag, width, precision);
  return ReplaceFirstTextWith("%f", text, 0) || ReplaceFirstTextWith("%g", text, 0);
}

// As with AppendNumber, an open "%f" already in the string would receive the value in place of the
// new one.
bool DString::AppendFloat(float value, int zeroFlag, int width, int precision) {
  AppendText("%f");
  return FillFloatField(value, zeroFlag, width, precision);
}

// Takes any placeholder text, and does not touch "%%" as FillNumberField does.
bool DString::ReplaceFirstWithNumber(const char* placeholder, int32_t value, int zeroFlag, int width) {
  return ReplaceFirstTextWith(placeholder, NumberText(value, zeroFlag, width), 0);
}

uint32_t DString::ReplaceAllWithNumberNoCase(const char* placeholder, int32_t value, uint32_t start) {
  return ReplaceAllNoCase(placeholder, FormatToString("%d", value), start);
}

void DString::FormatThousands(int32_t value) {
  Format("%d", value);
  // Separators go in from the right at the indexes of the text as first formatted; none
  // goes between the sign and the first digit.
  const int32_t firstAllowed = value < 0 ? 2 : 1;
  // For -1234567 the length is 8, so separators go in at 5 and then 2, giving "-1,234,567". For
  // -123456 the indexes are 4 and then 1; 1 is below firstAllowed, so the result is "-123,456"
  // without a separator after the sign.
  for (int32_t at = static_cast<int32_t>(GetLength()) - 3; at >= firstAllowed; at -= 3) {
    Insert(static_cast<uint32_t>(at), ThousandsSeparator());
  }
}

// Splits the time into days, hours, minutes and seconds, then fills one of three templates. Every
// fill takes the first open placeholder of its kind, so the calls must follow the order of the
// template. With the English texts, 125 seconds give "2:05", 7384 give "2:03:04s" and 90061 give
// "1d 1:01m".
void DString::FormatDuration(float seconds) {
  const int32_t days = Truncate(seconds * kPerDay);
  const double rest1 = seconds - 86400.0 * days;
  const int32_t hours = Truncate(rest1 * kPerHour);
  const double rest2 = rest1 - 3600.0 * hours;
  const int32_t minutes = Truncate(rest2 * kPerMinute);
  const int32_t secs = Truncate(rest2 - 60.0 * minutes);
  // Exactly 86400 seconds have 0 as days because of the day factor. The strict comparison matches
  // that and sends them to the hours form, "24:00:00s".
  if (seconds > 86400.0f) {
    SetText("%d%s %d%s%d%s");
    FillNumberField(days, 0, 0);
    FillString(DaysSuffix());
    FillNumberField(hours, 0, 0);
    FillString(HoursMinutesSeparator());
    FillNumberField(minutes, 1, 2);
    FillString(MinutesSuffix());
  } else if (seconds <= 3600.0f) {
    SetText("%d%s%d");
    FillNumberField(minutes, 0, 0);
    FillString(MinutesSecondsSeparator());
    FillNumberField(secs, 1, 2);
  } else {
    SetText("%d%s%d%s%d%s");
    FillNumberField(hours, 0, 0);
    FillString(HoursMinutesSeparator());
    FillNumberField(minutes, 1, 2);
    FillString(MinutesSecondsSeparator());
    FillNumberField(secs, 1, 2);
    FillString(SecondsSuffix());
  }
}

// Hours are not split into days and have at least two digits: 90061 seconds give "25:01:01" with
// the English separators.
void DString::FormatHoursMinutesSeconds(float seconds) {
  const int32_t hours = Truncate(seconds * kPerHour);
  const double rest = seconds - 3600.0 * hours;
  const int32_t minutes = Truncate(rest * kPerMinute);
  const int32_t secs = Truncate(rest - 60.0 * minutes);
  SetText("%d%s%d%s%d");
  FillNumberField(hours, 1, 2);
  FillString(HoursMinutesSeparator());
  FillNumberField(minutes, 1, 2);
  FillString(MinutesSecondsSeparator());
  FillNumberField(secs, 1, 2);
}

// Minutes run on past 59, since there is no hours field: 3725 seconds give "62:05".
void DString::FormatMinutesSeconds(float seconds) {
  const int32_t minutes = Truncate(seconds * kPerMinute);
  const int32_t secs = Truncate(seconds - 60.0 * minutes);
  SetText("%d%s%d");
  FillNumberField(minutes, 0, 0);
  FillString(MinutesSecondsSeparator());
  FillNumberField(secs, 1, 2);
}

// The limits between the two forms of a unit are 99 times that unit, for example 101376 = 99 *
// 1024. Below them one decimal is shown, above them the whole number, cut off: 1536 gives "1.5 KB"
// and 204800 gives "200 KB". The caller must copy the text if it is to outlast the next call.
const char* FormatByteSize(float bytes) {
  char* out = g_ByteSizeText;
  const size_t size = sizeof g_ByteSizeText;
  constexpr double kKilo = 0.0009765625;
  constexpr double kMega = 1.0 / 1048576.0;
  constexpr double kGiga = 1.0 / 1073741824.0;
  constexpr double kTera = 1.0 / 1099511627776.0;
  if (bytes < 1024.0f) {
    std::snprintf(out, size, "%d bytes", Truncate(bytes));
  } else if (bytes < 101376.0f) {
    std::snprintf(out, size, "%.1f KB", bytes * kKilo);
  } else if (bytes < 1048576.0f) {
    std::snprintf(out, size, "%d KB", Truncate(bytes * kKilo));
  } else if (bytes < 103809024.0f) {
    std::snprintf(out, size, "%.1f MB", bytes * kMega);
  } else if (bytes < 1073741824.0f) {
    std::snprintf(out, size, "%d MB", Truncate(bytes * kMega));
  } else if (bytes < 106300440576.0f) {
    std::snprintf(out, size, "%.1f GB", bytes * kGiga);
  } else if (bytes < 1099511627776.0f) {
    std::snprintf(out, size, "%d GB", Truncate(bytes * kGiga));
  } else if (bytes < 108851651149824.0f) {
    std::snprintf(out, size, "%.1f TB", bytes * kTera);
  } else {
    std::snprintf(out, size, "%d TB", Truncate(bytes * kTera));
  }
  return out;
}

// Writes wide text in narrow characters, four hex digits for each 16-bit unit with the low byte
// first: U+3042 becomes "UNICODE-HEX<4230>". Text that is narrow, or fits in narrow characters, is
// returned without the marker. DecodeUnicodeHex reverses this.
DString DString::EncodeUnicodeHex() const {
  if (!IsWide()) return *this;
  if (FitsInNarrow()) {
    DString narrow(*this);
    narrow.MakeNarrow();
    return narrow;
  }
  const uint32_t length = GetLength();
  const char16_t* units = GetData();
  DString out;
  // 12 characters of prefix, four digits for each unit and one for the closing '>'.
  out.Reserve(12 + 4 * length + 1);
  out.AppendString(UnicodeHexPrefix());
  char hex[5];
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(units[i] & 0xFF), static_cast<uint8_t>(units[i] >> 8)};
    HexEncode(hex, bytes, 2);
    out.AppendTextN(hex, 4);
  }
  out.AppendChar('>');
  return out;
}

void DString::DecodeUnicodeHex() {
  if (IsWide()) return;
  // Nearly every text has none: a search for its first character answers that, before the
  // prefix string is even asked for.
  static constexpr char kMark[] = "UNICODE-HEX<";
  const char* first = std::strchr(GetText(), kMark[0]);
  while (first && std::strncmp(first, kMark, sizeof kMark - 1) != 0) first = std::strchr(first + 1, kMark[0]);
  if (!first) return;
  const DString& prefix = UnicodeHexPrefix();
  const uint32_t prefixLength = prefix.GetLength();
  // Each pass replaces one marked section and then searches again from the start, because the
  // replacement has shifted the indexes. A marker without a closing '>' ends the work and stays in
  // the text.
  for (int32_t at; (at = FindString(prefix, 0)) >= 0;) {
    const int32_t close = FindChar('>', static_cast<uint32_t>(at), 1);
    if (close < 0) return;
    const uint32_t digitsStart = static_cast<uint32_t>(at) + prefixLength;
    DString digits = Mid(digitsStart, static_cast<uint32_t>(close) - digitsStart);
    digits.TruncateToNarrow();
    // Both divisions round down, so digits that do not make up a full group of four are dropped:
    // six digits give three bytes and one unit.
    const uint32_t byteCount = digits.GetLength() / 2;
    const uint32_t unitCount = byteCount / 2;
    const char* hex = digits.GetText();
    auto byteAt = [hex](uint32_t k) {
      return static_cast<uint8_t>(HexDigitValue(static_cast<uint8_t>(hex[2 * k])) * 16 +
                                  HexDigitValue(static_cast<uint8_t>(hex[2 * k + 1])));
    };

    DString result = Left(static_cast<uint32_t>(at));
    // The decoded units need 16 bits each, so the part before the marker is widened before they
    // are written behind it.
    result.MakeWide();
    const DString tail = MidFrom(static_cast<uint32_t>(close) + 1);
    const uint32_t start = result.GetLength();
    char16_t* out = result.GetWideBuffer(start + unitCount + tail.GetLength());
    uint32_t written = start;
    for (uint32_t i = 0; i < unitCount; ++i) {
      // The low byte comes first, as EncodeUnicodeHex writes it: "4230" gives 0x42 and 0x30, which
      // make 0x3042.
      const char16_t unit = static_cast<char16_t>(byteAt(2 * i) | (byteAt(2 * i + 1) << 8));
      // A zero unit ends the section early. The length released below is therefore counted in
      // written and not taken from unitCount.
      if (unit == 0) break;
      out[written++] = unit;
    }
    result.ReleaseBuffer(static_cast<int32_t>(written));
    result.AppendString(tail);
    *this = result;
  }
}

void DString::SetHexOfBytes(const void* bytes, uint32_t count) {
  DString keep;
  // The input may lie in this string's own block and is still read after SetNarrowBuffer, so keep
  // holds the old value until the end of the call.
  if (dstring_block::Holds(m_Block, bytes)) keep = *this;
  // The largest count let through is 2147483647. Twice that plus a terminating zero is 4294967295,
  // which still fits in 32 bits.
  if (count > (UINT32_MAX - 1) / 2) ExitOutOfMemory();
  SetNarrowBuffer(2 * count);
  HexEncode(GetBuffer(0), bytes, count);
}

// Decodes from a narrow copy, so a wide string can be read too and this string stays unchanged.
void DString::DecodeHexInto(void* buffer, uint32_t count) const {
  DString narrow(*this);
  narrow.TruncateToNarrow();
  HexDecode(buffer, narrow.GetText(), count);
}

// The buffer needs 2 * count + 1 bytes. Each step writes two digits and a zero, which the next
// step overwrites; with count 0 no step runs, so the zero is written separately. The bytes 1 and
// 171 give "01AB".
void HexDump(char* out, const void* bytes, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i) std::snprintf(out + 2 * i, 3, "%02X", in[i]);
  if (count == 0) *out = 0;
}

// The buffer needs count + 1 bytes. Zero bytes become '?' as well, so the result is exactly count
// characters long. Reading the input as unsigned is what makes bytes from 128 up fail the upper
// test.
void PrintableCopy(char* out, const void* bytes, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i) out[i] = in[i] < 32 || in[i] > 127 ? '?' : static_cast<char>(in[i]);
  out[count] = 0;
}
