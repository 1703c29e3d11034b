// Routines on zero-terminated 8-bit and UTF-16 text that the runtime library lacks in the
// form the engine needs.
//
// The 8-bit routines fold case downwards with the runtime library's lower-case mapping; the
// UTF-16 routines fold only 'a'-'z' up to 'A'-'Z'. Where a UTF-16 text meets an 8-bit text,
// an 8-bit character counts as its unsigned value 0 to 255. UTF-16 units are char16_t.
#pragma once

#include <cstdint>

// "\t \r\n" and "0123456789ABCDEF".
extern const char* const WhitespaceChars;
extern const char* const HexDigitChars;

// 8-bit text.
bool StripPrefixNoCase(char* text, const char* prefix);
bool StripSuffixNoCase(char* text, const char* suffix);
bool IsWhitespaceChar(int c);  // 0 counts as whitespace too
bool IsBlankText(const char* text);
char* SkipWhitespace(char* text);
const char* SkipWhitespace(const char* text);
char* SkipToWhitespace(char* text);
const char* SkipToWhitespace(const char* text);
void TrimLeftText(char* text);
void TrimRightText(char* text);
void TrimText(char* text);
void RemoveWhitespaceText(char* text);
void KeepOnlyCharsText(char* text, const char* allowed);
void MakeUpperText(char* text);
void MakeLowerText(char* text);
void ReplaceCharText(char* text, char from, char to);
int CompareNoCaseText(const char* a, const char* b);
int CompareNoCaseTextN(const char* a, const char* b, uint32_t n);
const char* StrStrNoCase(const char* haystack, const char* needle);  // null for an empty haystack
const char* FindCharN(const char* text, uint32_t n, char c);
void IntToText(int32_t value, char* buffer);  // buffer of at least 12 bytes
// Case-insensitive, ignoring leading and trailing whitespace, a whitespace run counting as
// one space. A text that goes on after the other has ended sorts after it.
int CompareIgnoringWhitespace(const char* a, const char* b, uint32_t lengthA, uint32_t lengthB);
int CompareIgnoringWhitespaceText(const char* a, const char* b);
void HexEncode(char* out, const void* bytes, uint32_t count);  // out: 2 * count + 1 bytes
void HexDecode(void* out, const char* hex, uint32_t count);    // at most count bytes
int HexDigitValue(int c);
char* AllocateDString(const char* text);  // a heap copy (free with delete[]); null for null

// UTF-16 text.
uint32_t WideStrLen(const char16_t* text);
char16_t* WideStrCpy(char16_t* out, const char16_t* text);
char16_t* WideStrCat(char16_t* out, const char16_t* text);
char16_t* WideStrCatNarrow(char16_t* out, const char* text);
char16_t* WideStrNCpy(char16_t* out, const char16_t* text, uint32_t n);
int WideStrCmp(const char16_t* a, const char16_t* b);
int WideStrNCmp(const char16_t* a, const char16_t* b, uint32_t n);
int WideNarrowCmp(const char16_t* a, const char* b);
int WideNarrowNCmp(const char16_t* a, const char* b, uint32_t n);
int WideStrICmp(const char16_t* a, const char16_t* b);
int WideStrNICmp(const char16_t* a, const char16_t* b, uint32_t n);
int WideNarrowICmp(const char16_t* a, const char* b);
int WideNarrowNICmp(const char16_t* a, const char* b, uint32_t n);
const char16_t* WideStrChr(const char16_t* text, char16_t c);
const char16_t* WideStrRChr(const char16_t* text, char16_t c);
const char16_t* WideStrChrNarrow(const char16_t* text, char c);
const char16_t* WideStrRChrNarrow(const char16_t* text, char c);
const char16_t* WideStrStr(const char16_t* text, const char16_t* needle);
const char16_t* WideStrStrNarrow(const char16_t* text, const char* needle);
const char16_t* WideStrStrNoCase(const char16_t* text, const char16_t* needle);
const char16_t* WideStrStrNarrowNoCase(const char16_t* text, const char* needle);
int32_t WideToLong(const char16_t* text, const char16_t** end, int base);
int32_t WideToInt(const char16_t* text);
double WideToDouble(const char16_t* text);
// strtod (text, nullptr) in the "C" locale, to the bit; plain decimal numbers take a faster
// path.
double TextToDouble(const char* text);
// One "%d" conversion of sscanf at text: white space skipped, a sign, decimal digits, the
// value saturated to the 64-bit long range as strtol does. False (nothing stored, text left
// where the match failed) when no digit follows; otherwise text moves past the digits.
bool ScanDecimalInt(const char*& text, long& value);
void WideToNarrowN(char* out, const char16_t* text, uint32_t n);  // adds no terminator
// The runtime library's formatter into a UTF-16 buffer of capacity units, terminated.
int WideSprintf(char16_t* out, uint32_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool IsWideAlpha(char16_t c);
bool IsWideUpper(char16_t c);
bool IsWideSpace(char16_t c);

// Folding used across the text routines.
inline int FoldUp(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
inline int FoldDown(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
