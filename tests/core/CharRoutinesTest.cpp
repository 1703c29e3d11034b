/*
 * Pins down the edge cases of the narrow and wide character routines: case folding, in-place
 * editing, searching, hex and number parsing. Most checks compare against literal results, while
 * the decimal reader is compared bit by bit with strtod over generated texts. Narrow and wide
 * comparisons fold case in opposite directions, so they order some punctuation differently.
 */
#include "core/CharRoutines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(CharRoutines, PrefixSuffixAndSearch) {
  char path[] = "Sounds/Click";
  EXPECT_TRUE(StripPrefixNoCase(path, "SOUNDS/"));
  EXPECT_STREQ(path, "Click");
  EXPECT_FALSE(StripPrefixNoCase(path, "Clicks"));
  // Once stripped, the text is shorter than the prefix, so the match fails and the text stays as
  // it is.
  EXPECT_FALSE(StripPrefixNoCase(path, "Sounds/"));
  char image[] = "a.TGA";
  EXPECT_TRUE(StripSuffixNoCase(image, ".tga"));
  EXPECT_STREQ(image, "a");
  EXPECT_FALSE(StripSuffixNoCase(image, ""));
  EXPECT_FALSE(StripSuffixNoCase(image, "ba"));

  // An empty text finds nothing, not even an empty pattern, whereas a non-empty text matches an
  // empty pattern at its start.
  EXPECT_EQ(StrStrNoCase("", ""), nullptr);
  const char* hay = "Hello World";
  EXPECT_EQ(StrStrNoCase(hay, "WORLD"), hay + 6);
  EXPECT_EQ(StrStrNoCase(hay, ""), hay);
  EXPECT_EQ(StrStrNoCase(hay, "worlds"), nullptr);
  const char* abc = "abcabc";
  // The limit counts characters examined: two cover only "ab". In the last case the search ends at
  // the terminator long before its limit of 10.
  EXPECT_EQ(FindCharN(abc, 2, 'c'), nullptr);
  EXPECT_EQ(FindCharN(abc, 3, 'c'), abc + 2);
  EXPECT_EQ(FindCharN("a", 10, 'z'), nullptr);

  EXPECT_LT(CompareNoCaseText("_", "a"), 0);  // fold down: '_' (95) < 'a' (97)
  EXPECT_EQ(CompareNoCaseText("ABC", "abc"), 0);
  EXPECT_EQ(CompareNoCaseTextN("abcX", "ABCY", 3), 0);
  EXPECT_EQ(CompareNoCaseTextN("a", "b", 0), 0);
}

TEST(CharRoutines, WhitespaceEditsInPlace) {
  // Writable arrays are required, since these routines shorten or change the text where it stands.
  char text[] = "  a b  ";
  TrimText(text);
  EXPECT_STREQ(text, "a b");
  char left[] = "\t\r\nx ";
  TrimLeftText(left);
  EXPECT_STREQ(left, "x ");
  char all[] = " a\tb\nc ";
  RemoveWhitespaceText(all);
  EXPECT_STREQ(all, "abc");
  char keep[] = "a1b2c3";
  KeepOnlyCharsText(keep, "123");
  EXPECT_STREQ(keep, "123");
  // Byte 0xE9 is a letter in Windows-1252 but stays unchanged both ways: only ASCII letters change
  // case.
  char upper[] = "abZ\xE9";
  MakeUpperText(upper);
  EXPECT_STREQ(upper, "ABZ\xE9");
  MakeLowerText(upper);
  EXPECT_STREQ(upper, "abz\xE9");
  ReplaceCharText(upper, 'b', '-');
  EXPECT_STREQ(upper, "a-z\xE9");

  // The terminator counts as whitespace, so a loop that skips while this returns true needs its
  // own check for the end of the text.
  EXPECT_TRUE(IsWhitespaceChar(0));
  EXPECT_TRUE(IsWhitespaceChar('\n'));
  EXPECT_FALSE(IsWhitespaceChar('x'));
  EXPECT_TRUE(IsBlankText(" \t"));
  EXPECT_TRUE(IsBlankText(""));
  const char* words = "  one two";
  EXPECT_STREQ(SkipWhitespace(words), "one two");
  EXPECT_STREQ(SkipToWhitespace(SkipWhitespace(words)), " two");

  // Twelve is the exact need for the longest result: a sign, ten digits and the terminator.
  char number[12];
  IntToText(INT32_MIN, number);
  EXPECT_STREQ(number, "-2147483648");
}

TEST(CharRoutines, CompareIgnoringWhitespace) {
  // Outer whitespace is dropped and each inner run counts as a single space, whatever characters
  // it is made of.
  EXPECT_EQ(CompareIgnoringWhitespaceText("  Hello   World ", "hello world"), 0);
  EXPECT_EQ(CompareIgnoringWhitespaceText("a\t\r\nb", "A B"), 0);
  EXPECT_LT(CompareIgnoringWhitespaceText("a b", "a c"), 0);
  EXPECT_GT(CompareIgnoringWhitespaceText("ab", "a b"), 0);  // 'b' against the run's ' '
  EXPECT_GT(CompareIgnoringWhitespaceText("abc", "ab"), 0);
  EXPECT_LT(CompareIgnoringWhitespaceText("ab", "abc  "), 0);
  // The lengths limit both sides to two characters, so the trailing X's are not compared.
  EXPECT_EQ(CompareIgnoringWhitespace("abXXX", "AB", 2, 2), 0);
}

TEST(CharRoutines, Hex) {
  const unsigned char bytes[] = {0x0F, 0xA0};
  // Two digits per byte plus the terminator: 2 * 2 + 1.
  char hex[5];
  HexEncode(hex, bytes, 2);
  EXPECT_STREQ(hex, "0FA0");
  unsigned char back[2] = {};
  HexDecode(back, "0fa0", 2);
  EXPECT_EQ(back[0], 0x0F);
  EXPECT_EQ(back[1], 0xA0);
  // Preset to 7 to show that the odd last digit leaves its byte unwritten.
  unsigned char limited[2] = {7, 7};
  HexDecode(limited, "0fa", 2);  // only whole pairs
  EXPECT_EQ(limited[0], 0x0F);
  EXPECT_EQ(limited[1], 7);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('9'), 9);

  char* copy = AllocateDString("copy me");
  EXPECT_STREQ(copy, "copy me");
  // The copy comes from new[] and belongs to the caller.
  delete[] copy;
  EXPECT_EQ(AllocateDString(nullptr), nullptr);
}

TEST(CharRoutines, WideTexts) {
  char16_t buffer[16] = {};
  WideStrCpy(buffer, u"ab");
  WideStrCat(buffer, u"c");
  // The narrow byte must widen as unsigned: where char is signed, 0xE9 would otherwise become
  // 0xFFE9.
  WideStrCatNarrow(buffer, "\xE9");
  EXPECT_EQ(std::u16string(buffer), u"abc\u00E9");
  EXPECT_EQ(WideStrLen(buffer), 4u);
  char16_t padded[5];
  // Non-zero filling beforehand proves that the copy pads the rest of the buffer with zeros.
  std::memset(padded, 0xFF, sizeof padded);
  WideStrNCpy(padded, u"xy", 5);
  EXPECT_EQ(padded[1], u'y');
  EXPECT_EQ(padded[4], 0);

  const char16_t e9[] = {0xE9, 0};
  EXPECT_EQ(WideNarrowCmp(e9, "\xE9"), 0);
  EXPECT_GT(WideNarrowCmp(u"b", "a"), 0);
  EXPECT_LT(WideStrCmp(u"a", u"b"), 0);
  EXPECT_EQ(WideStrNCmp(u"abX", u"abY", 2), 0);
  EXPECT_EQ(WideStrICmp(u"ABC", u"abc"), 0);
  // The opposite of the narrow comparison above: '_' (95) sorts after 'A' (65) but before 'a'
  // (97).
  EXPECT_GT(WideStrICmp(u"_", u"a"), 0);  // fold up: 'A' is 65
  EXPECT_EQ(WideNarrowICmp(u"Hello", "hELLO"), 0);
  EXPECT_EQ(WideNarrowNICmp(u"HelloX", "hELLOY", 5), 0);

  const char16_t* text = u"abcabc";
  EXPECT_EQ(WideStrChr(text, u'c'), text + 2);
  EXPECT_EQ(WideStrRChr(text, u'c'), text + 5);
  // Searching for 0 finds the terminator, not null.
  EXPECT_EQ(WideStrChr(text, 0), text + 6);
  EXPECT_EQ(WideStrChr(text, u'z'), nullptr);
  EXPECT_EQ(WideStrRChrNarrow(text, 'a'), text + 3);
  EXPECT_EQ(WideStrStr(text, u"ca"), text + 2);
  EXPECT_EQ(WideStrStr(text, u""), text);
  EXPECT_EQ(WideStrStrNarrow(text, "bc"), text + 1);
  EXPECT_EQ(WideStrStrNarrow(text, "bd"), nullptr);
  EXPECT_EQ(WideStrStrNoCase(text, u"CAB"), text + 2);
  EXPECT_EQ(WideStrStrNarrowNoCase(text, "BCA"), text + 1);

  char narrow[4] = {'-', '-', '-', '-'};
  WideToNarrowN(narrow, u"\u263Ab", 3);
  // Just the low byte of 0x263A survives. Copying ends at the source's terminator without writing
  // one, so the third byte keeps its '-'.
  EXPECT_EQ(narrow[0], 0x3A);
  EXPECT_EQ(narrow[1], 'b');
  EXPECT_EQ(narrow[2], '-');

  char16_t formatted[8];
  EXPECT_EQ(WideSprintf(formatted, 8, "%d-%s", 12, "ab"), 5);
  EXPECT_EQ(std::u16string(formatted), u"12-ab");
  // The capacity includes the terminator, so 4 leaves room for three characters, and the result is
  // the count actually written.
  EXPECT_EQ(WideSprintf(formatted, 4, "%s", "truncated"), 3);
  EXPECT_EQ(std::u16string(formatted), u"tru");
  EXPECT_DOUBLE_EQ(WideToDouble(u" 1.25"), 1.25);
}

TEST(CharRoutines, WideToLong) {
  struct Case {
    const char16_t* text;
    int base;
    int32_t value;
    int consumed;  // -1: end is the start of the text
  };
  // Out-of-range values clamp, yet all their digits are consumed. Base 0 picks hex or octal from
  // the prefix, so "017" is 15, and a bare "0x" reads nothing.
  for (const Case& c :
       {Case{u"  -0x1A", 0, -26, 7}, Case{u"2147483648", 10, 2147483647, 10},
        Case{u"-2147483649", 10, INT32_MIN, 11}, Case{u"abc", 10, 0, -1}, Case{u"017", 0, 15, 3},
        Case{u"+42z", 10, 42, 3}, Case{u"ff", 16, 255, 2}, Case{u"0x", 16, 0, -1}}) {
    const char16_t* end = nullptr;
    EXPECT_EQ(WideToLong(c.text, &end, c.base), c.value) << std::string(c.text, c.text + WideStrLen(c.text));
    EXPECT_EQ(end, c.text + (c.consumed < 0 ? 0 : c.consumed));
  }
  EXPECT_EQ(WideToInt(u"  12"), 12);
}

// The writer's "%g" texts and plain decimals of every length and point position, signs and
// leading zeros, read to the same bits as strtod reads them.
TEST(CharRoutines, TextToDoubleReadsAsStrtod) {
  // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937_64 rng(7);
  char text[64];
  for (int i = 0; i < 20000; ++i) {
    switch (i % 4) {
      case 0: {
        // Shifting by 40 leaves 24 bits, which a float holds exactly; the exponent runs from -60
        // to 19.
        const float value = std::ldexp(static_cast<float>(rng() >> 40), static_cast<int>(rng() % 80) - 60);
        std::snprintf(text, sizeof text, i % 8 ? "%g" : "%.9g", (rng() & 1) ? -value : value);
        break;
      }
      case 1:
        // 53 bits fit a double exactly, and 17 digits are enough to identify it.
        std::snprintf(text, sizeof text, "%.17g", std::ldexp(static_cast<double>(rng() >> 11), -40));
        break;
      default: {
        // Up to 24 digits with the point anywhere (or nowhere), sometimes after leading zeros.
        std::string digits = (rng() & 1) ? "-" : "";
        const int count = 1 + static_cast<int>(rng() % 24);
        // Values of count or count + 1 are never reached by the loop and give a text without a
        // point; 0 puts the point first.
        const int point = static_cast<int>(rng() % (count + 2));
        for (int d = 0; d < count; ++d) {
          if (d == point) digits += '.';
          digits += static_cast<char>('0' + ((d < 3 && (rng() & 3) == 0) ? 0 : rng() % 10));
        }
        std::snprintf(text, sizeof text, "%s", digits.c_str());
        break;
      }
    }
    const double expected = std::strtod(text, nullptr);
    const double read = TextToDouble(text);
    // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << "\"" << text << "\" read as " << read;
  }
}

}  // namespace
