// DString, the engine's one string type.
//
// A DString is a single pointer to a shared, reference-counted block from the small-block
// allocator. Copies share the block; every operation that changes the text first makes the
// string the sole owner of a block with the capacity it needs ("make unique"), so other
// strings never see the change. Capacity is exact: a block is replaced by one of exactly the
// capacity asked for, with no headroom.
//
// Block layout, packed: reference count (u32), size field (u32), wide flag (u8), text.
//   8-bit text:  size field = capacity; the text follows the flag; capacity + 10 bytes.
//   UTF-16 text: size field = 2 * capacity + 1; one pad byte after the flag keeps the units
//                2-byte aligned; 2 * capacity + 12 bytes.
// The length is not stored: it is found at the terminator each time.
//
// Text is either 8-bit (Windows-1252, one byte per character, values 0 to 255) or UTF-16
// (char16_t units). A string switches itself to UTF-16 when a character above 255 is stored
// into it. Wherever widths mix, an 8-bit character counts as its unsigned value.
//
// Every empty string shares one static block that is never freed.
//
// Indexes and counts are in characters. Searches return int32_t with -1 for not found.
// Character parameters are int: a char is taken as its unsigned byte value, anything else
// as a 16-bit unit.
//
// The editing and path operations write '/' as the folder separator and accept '/' or '\'.
// Formatting writes 8-bit text. Not thread-safe: the reference count is a plain integer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#define DSTRING_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))

// The block behind a DString (layout above); defined here so that the accessors inline.
struct DStringBlock {
  uint32_t refCount;
  uint32_t sizeField;  // 8-bit: capacity; UTF-16: 2 * capacity + 1
  uint8_t wide;
  uint8_t text[3];  // the text starts here (8-bit) or one byte later (UTF-16)
};
static_assert(offsetof(DStringBlock, text) == 9, "the text follows the flag byte");

class DString {
 public:
  static constexpr int32_t NotFound = -1;

  DString();
  DString(const DString& other);
  DString(DString&& other) noexcept;
  DString(const char* text);  // NOLINT: strings are built from texts everywhere
  DString(std::nullptr_t);    // NOLINT
  DString(const char* text, uint32_t count);
  DString(const char16_t* wideText);  // NOLINT
  DString(const char16_t* wideText, uint32_t count);
  DString(int character, uint32_t count);  // the character repeated
  ~DString();

  static DString DStringConcat(const char* text1, uint32_t count1, const char* text2, uint32_t count2);

  DString& operator=(const DString& other);
  DString& operator=(DString&& other) noexcept;
  DString& operator=(const char* text) { return AssignText(text); }
  void Assign(const DString& other);
  void SetText(const char* text);
  DString& AssignText(const char* text);
  void SetTextN(const char* text, uint32_t count);
  // SetTextN for count bytes that hold no NUL (a reader that has measured them already). A
  // string that owns a block large enough takes them in place.
  void SetTextMeasured(const char* text, uint32_t count) {
    if (text && count && m_Block->refCount <= 1 && !m_Block->wide && m_Block->sizeField >= count) {
      char* own = const_cast<char*>(GetText());
      CopyBytes(own, text, count);
      own[count] = 0;
      return;
    }
    SetTextMeasuredInNewBlock(text, count);
  }
  void SetWideText(const char16_t* wideText);
  void SetWideTextN(const char16_t* wideText, uint32_t count);
  void SetLeftOf(const DString& other, uint32_t count);
  void Reset();
  void Empty();  // keeps the block when it is the sole owner

  // Access and measurement.
  bool IsWide() const { return m_Block && m_Block->wide; }
  // the text as 8-bit characters
  const char* GetText() const { return reinterpret_cast<const char*>(m_Block) + (m_Block->wide ? 10 : 9); }
  // the text as UTF-16 units; meaningful when IsWide()
  const char16_t* GetData() const {
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(m_Block) +
                                             (m_Block->wide ? 10 : 9));
  }
  uint32_t GetLength() const;      // scans
  uint32_t GetByteLength() const;  // without the terminator
  uint32_t GetByteSize() const;    // with the terminator
  uint32_t GetCapacity() const;
  uint32_t GetSpareCapacity() const;
  bool HasSpareCapacity() const;
  // True when the string is 8-bit and its text is the length bytes at text (ending there or
  // at a NUL both share); false says nothing. Reads no further than the block holds.
  bool HoldsBytes(const char* text, uint32_t length) const {
    if (m_Block->wide || m_Block->sizeField < length) return false;
    const char* own = GetText();
    if (own[length] != 0) return false;
    // Short texts in two words that may overlap (a first and a last), longer ones eight bytes
    // at a time, without a call.
    if (length >= 8) {
      uint32_t i = 0;
      for (; length - i > 8; i += 8) {
        if (!SameBytes<uint64_t>(own + i, text + i)) return false;
      }
      return SameBytes<uint64_t>(own + length - 8, text + length - 8);
    }
    if (length >= 4) {
      return SameBytes<uint32_t>(own, text) && SameBytes<uint32_t>(own + length - 4, text + length - 4);
    }
    if (length >= 2) {
      return SameBytes<uint16_t>(own, text) && SameBytes<uint16_t>(own + length - 2, text + length - 2);
    }
    return length == 0 || own[0] == text[0];
  }
  bool IsEmpty() const { return m_Block->wide ? GetData()[0] == 0 : GetText()[0] == 0; }
  bool IsNotEmpty() const { return !IsEmpty(); }
  uint16_t GetAt(uint32_t index) const;          // 0 past the end
  uint16_t GetCharOrZero(uint32_t index) const;  // 0 for an empty string, else unchecked
  uint16_t GetAtOrZero(uint32_t index) const { return GetCharOrZero(index); }
  uint16_t operator[](uint32_t index) const;  // unchecked
  uint8_t GetByteAt(uint32_t byteOffset) const;
  uint32_t CountChar(int character, uint32_t start = 0) const;
  uint32_t CountLines(uint32_t start = 0) const;
  bool IsWhitespaceAt(uint32_t index) const;
  uint32_t CountLeadingWhitespace() const;
  bool IsBlank() const;
  bool HasNonBlank() const { return !IsBlank(); }
  bool StartsWithUpper() const;
  bool HasNoLowercase() const;
  bool FitsInNarrow() const;

  // Comparison: negative, 0 or positive for this string before, equal to or after the
  // other. An empty string sorts before every non-empty one.
  int Compare(const DString& other) const;
  int CompareToText(const char* text) const;
  int CompareN(const DString& other, uint32_t count) const;
  int CompareNToText(const char* text, uint32_t count) const;
  int CompareNoCase(const DString& other) const;
  // CompareNoCase (other) == 0, answered at once for the common case of equal bytes.
  bool EqualsNoCase(const DString& other) const;
  int CompareNoCaseToText(const char* text) const;
  int CompareNoCaseN(const DString& other, uint32_t count) const;
  int CompareNoCaseNToText(const char* text, uint32_t count) const;

  // Search. forward non-zero: first at or after start; 0: last at or before start.
  int32_t FindChar(int character, uint32_t start = 0, int forward = 1) const;
  int32_t FindString(const DString& needle, uint32_t start = 0) const;
  int32_t FindNoCase(const DString& needle, uint32_t start = 0) const;
  int32_t FindText(const char* needle, uint32_t start = 0) const;
  int32_t FindTextNoCase(const char* needle, uint32_t start = 0) const;

  // Substrings keep the source's width; the whole string shares the block.
  DString Left(uint32_t count) const;
  DString Mid(uint32_t index, uint32_t count) const;
  DString MidFrom(uint32_t index) const;
  DString Right(uint32_t count) const;
  void SplitAtChar(DString& before, DString& after, int character) const;

  // Width conversion.
  void MakeWide();
  void MakeNarrow();        // characters above 255 become '*'
  void TruncateToNarrow();  // characters keep their low byte

  // Buffer access for writers that fill the text directly.
  void MakeUnique(uint32_t count);
  void PrepareBuffer(uint32_t count);  // the text is not kept unless the block is kept
  void Reserve(uint32_t count);
  char* GetBuffer(uint32_t count);
  char16_t* GetWideBuffer(uint32_t count);  // GetBuffer of a UTF-16 string
  char* GetBufferDiscard(uint32_t count);   // an 8-bit buffer; a UTF-16 string is reset first
  void ReleaseBuffer(int32_t length = -1);  // -1: at the scanned length

  // Editing.
  void SetAt(uint32_t index, int character);
  void AppendChar(char character);
  DString& operator+=(char character);
  void AppendWideChar(char16_t character);
  void AppendText(const char* text);
  DString& operator+=(const char* text);
  void AppendTextN(const char* text, uint32_t count);
  void AppendWideN(const char16_t* wideText, uint32_t count);
  void AppendLeftOf(const DString& other, uint32_t count);
  DString& AppendString(const DString& other);
  DString& operator+=(const DString& other);
  void Append(const DString& other);
  void AppendRepeated(int character, uint32_t count);
  void AppendWithSeparatorText(const char* separator, const char* text);
  void AppendWithSeparator(const char* separator, const DString& other);
  void AppendWithSeparatorString(const DString& separator, const DString& other);
  uint32_t InsertText(const char* text, uint32_t index);  // returns the bytes inserted
  void Replace(uint32_t index, uint32_t count, const DString& replacement);
  void Insert(uint32_t index, const DString& other);
  void InsertChar(uint32_t index, int character);
  void Delete(uint32_t index, uint32_t count);
  bool ReplaceFirst(const DString& find, const DString& replacement, uint32_t start = 0);
  bool ReplaceFirstText(const char* find, const char* replacement, uint32_t start = 0);
  bool ReplaceFirstTextWith(const char* find, const DString& replacement, uint32_t start = 0);
  uint32_t ReplaceAll(const char* find, const DString& replacement, uint32_t start = 0);
  uint32_t ReplaceAllNoCase(const char* find, const DString& replacement, uint32_t start = 0);
  uint32_t ReplaceAllString(const DString& find, const DString& replacement, uint32_t start = 0);
  uint32_t ReplaceAllStringNoCase(const DString& find, const DString& replacement, uint32_t start = 0);
  void ReplaceChar(char from, char to);
  void RemoveWhitespace();
  void KeepOnlyChars(const char* allowed);
  void MakeUpper();
  void MakeLower();
  void CapitalizeFirst();
  void TrimRight();
  void TrimLeft();
  bool StripPrefixText(const char* prefix);
  bool StripPrefix(const DString& prefix);
  bool StripSuffixText(const char* suffix);
  bool StripSuffix(const DString& suffix);
  void FreeExtra();

  // Paths.
  void AppendPathN(const char* text, uint32_t count);
  void AppendPath(const DString& other);
  void AppendPathText(const char* text);
  void SetPath(const char* folder, const char* name);
  void SetPathWithSuffix(const char* folder, const char* name, const char* suffix);
  // folder and name may be null when not wanted.
  static void SplitPathText(const char* path, DString* folder, DString* name);
  void SplitPath(DString* folder, DString* name) const;
  // root/folder-of-path/-name-of-path/subfolder + suffix: the names of generated caches.
  void SetDerivedPath(const char* root, const char* path, const char* subfolder, const char* suffix);

  // Formatting and number texts.
  int Format(const char* format, ...) DSTRING_PRINTF_FORMAT(2, 3);
  int FormatV(const char* format, va_list args);
  int AppendFormat(const char* format, ...) DSTRING_PRINTF_FORMAT(2, 3);
  int AppendFormatV(const char* format, va_list args);
  void AppendInt(int32_t value);
  void AppendUInt(uint32_t value);
  void AppendFloatText(float value);
  void SetIntText(int32_t value, int radix = 10);
  int FormatMinutesSecondsHundredths(const char* format, float seconds);
  int32_t ToInt() const;
  double ToFloat() const;

  // Placeholder filling: each fills the first placeholder found and returns true if it did.
  bool UnescapePercent();
  bool FillString(const DString& value);
  bool ReplacePercentS(const char* text);
  bool FillNumberField(int32_t value, int zeroFlag = 0, int width = 0);
  bool AppendNumber(int32_t value, int zeroFlag = 0, int width = 0);
  bool FillFloatField(float value, int zeroFlag = 0, int width = 0, int precision = 0);
  bool AppendFloat(float value, int zeroFlag = 0, int width = 0, int precision = 0);
  bool ReplaceFirstWithNumber(const char* placeholder, int32_t value, int zeroFlag = 0, int width = 0);
  uint32_t ReplaceAllWithNumberNoCase(const char* placeholder, int32_t value, uint32_t start = 0);

  void FormatThousands(int32_t value);
  void FormatDuration(float seconds);
  void FormatHoursMinutesSeconds(float seconds);
  void FormatMinutesSeconds(float seconds);

  // "UNICODE-HEX<...>": how UTF-16 text travels through 8-bit files.
  DString EncodeUnicodeHex() const;
  void DecodeUnicodeHex();
  void SetHexOfBytes(const void* bytes, uint32_t count);
  void DecodeHexInto(void* buffer, uint32_t count) const;

 private:
  explicit DString(DStringBlock* block) : m_Block(block) {}
  // memmove without a call for the short texts of a line: both words are loaded before
  // either is stored, so overlapping bytes come out right.
  template <typename Word>
  static void CopyTwoWords(char* to, const char* from, uint32_t count) {
    Word first, last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + count - sizeof last, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + count - sizeof last, &last, sizeof last);
  }
  static void CopyBytes(char* to, const char* from, uint32_t count) {
    if (count > 16) {
      std::memmove(to, from, count);
    } else if (count >= 8) {
      CopyTwoWords<uint64_t>(to, from, count);
    } else if (count >= 4) {
      CopyTwoWords<uint32_t>(to, from, count);
    } else if (count >= 2) {
      CopyTwoWords<uint16_t>(to, from, count);
    } else if (count == 1) {
      to[0] = from[0];
    }
  }
  template <typename Word>
  static bool SameBytes(const char* a, const char* b) {
    Word x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
  }
  void SetTextMeasuredInNewBlock(const char* text, uint32_t count);
  // Appends count units; wideUnits says what units points at; makeWide widens this string
  // first, otherwise wide units keep only their low byte in an 8-bit string.
  void AppendUnits(const void* units, bool wideUnits, uint32_t count, bool makeWide);
  template <typename Finder>
  uint32_t ReplaceEach(Finder find, uint32_t findLength, const DString& replacement, uint32_t start);
  void SetNarrowBuffer(uint32_t count);

  DStringBlock* m_Block;
};

bool operator==(const DString& a, const DString& b);
bool operator==(const DString& a, const char* b);
bool operator<(const DString& a, const DString& b);

// "\t \r\n", the set that the blank tests and trimming use.
const DString& GetWhitespaceSet();

// A byte size as text ("1023 bytes", "1.0 KB", ...), in one shared buffer that the next
// call overwrites.
const char* FormatByteSize(float bytes);
// "%02X" per byte; out needs 2 * count + 1 bytes.
void HexDump(char* out, const void* bytes, uint32_t count);
// The bytes with those below 32 or above 127 replaced by '?', terminated; out needs count + 1.
void PrintableCopy(char* out, const void* bytes, uint32_t count);
