/*
 * Exercises the text formatting of a string class that replaces its own contents: printf-style
 * formatting, filling one field of a template at a time, and fixed layouts for numbers, durations
 * and byte sizes. Field fills work on the text left by the previous fill, so the order of calls
 * decides which value lands where. Later tests turn wide text into a narrow hexadecimal form and
 * back, and parse numbers with clamping at the integer limits.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/DString.h"

namespace {

TEST(StringFormat, FormatMeasuresAndKeepsARoomyBlock) {
  DString s("a buffer with plenty of room in it");
  const char* block = s.GetText();
  EXPECT_EQ(s.Format("%d-%s", 42, "x"), 4);
  EXPECT_STREQ(s.GetText(), "42-x");
  // The pointers are compared, not the texts: a shorter result must be written into the block
  // already held.
  EXPECT_EQ(s.GetText(), block);

  const std::string longText(2000, 'q');
  EXPECT_EQ(s.Format("<%s>", longText.c_str()), 2002);
  EXPECT_EQ(s.GetLength(), 2002u);

  DString self("abc");
  // Both arguments point into the string being replaced, so the result has to be complete before
  // the old text is overwritten or released.
  self.Format("%s%s", self.GetText(), self.GetText());
  EXPECT_STREQ(self.GetText(), "abcabc");

  DString appended("n=");
  appended.AppendFormat("%u/%x", 7u, 255u);
  appended.AppendInt(-3);
  appended.AppendUInt(4000000000u);
  // The pieces run together without separators: "7/ff", then -3, then 4000000000, which is above
  // INT32_MAX and so needs the unsigned path.
  EXPECT_STREQ(appended.GetText(), "n=7/ff-34000000000");
  DString f;
  f.AppendFloatText(1.5f);
  EXPECT_STREQ(f.GetText(), "1.500000");
}

TEST(StringFormat, NumberFillsOneFieldAtATime) {
  DString s("%d of %d");
  EXPECT_TRUE(s.FillNumberField(3));
  EXPECT_TRUE(s.FillNumberField(7));
  EXPECT_STREQ(s.GetText(), "3 of 7");
  // With no field left the fill reports failure and leaves the text alone.
  EXPECT_FALSE(s.FillNumberField(9));
  EXPECT_STREQ(s.GetText(), "3 of 7");

  struct Case {
    int zero, width;
    const char* expected;
  };
  // The first number asks for zero padding and the second is the width. A negative width pads on
  // the right, so -3 turns 5 into "5  ".
  for (const Case& c :
       {Case{1, 2, "Level 05"}, Case{0, 3, "Level   5"}, Case{0, 0, "Level 5"}, Case{0, -3, "Level 5  "}}) {
    DString level("Level %d");
    EXPECT_TRUE(level.FillNumberField(5, c.zero, c.width));
    EXPECT_STREQ(level.GetText(), c.expected) << c.zero << "," << c.width;
  }

  // %u and %i are filled as well when the text has no %d.
  DString fallbacks("%u then %i");
  EXPECT_TRUE(fallbacks.FillNumberField(1));
  EXPECT_TRUE(fallbacks.FillNumberField(2));
  EXPECT_STREQ(fallbacks.GetText(), "1 then 2");

  DString percent("100%% of %d");
  EXPECT_TRUE(percent.FillNumberField(4));
  // The doubled percent sign becomes a single one during the fill, and is not mistaken for a
  // field.
  EXPECT_STREQ(percent.GetText(), "100% of 4");

  DString appended("Score: ");
  EXPECT_TRUE(appended.AppendNumber(12, 1, 4));
  EXPECT_STREQ(appended.GetText(), "Score: 0012");

  DString named("[N] and [n]");
  EXPECT_EQ(named.ReplaceAllWithNumberNoCase("[n]", 8), 2u);
  EXPECT_STREQ(named.GetText(), "8 and 8");
  DString first("#a #a");
  EXPECT_TRUE(first.ReplaceFirstWithNumber("#a", 3, 1, 3));
  EXPECT_STREQ(first.GetText(), "003 #a");
}

TEST(StringFormat, FloatAndStringFills) {
  struct Case {
    int zero, width, precision;
    const char* expected;
  };
  // Width 0 with precision 0 gives the shortest form, 2.5. Width 5 with precision 2 gives " 2.50",
  // and in the row with width -1 the precision of 3 adds no zeros.
  for (const Case& c :
       {Case{0, 0, 0, "x2.5"}, Case{0, 5, 2, "x 2.50"}, Case{0, -1, 3, "x2.5"}, Case{1, 6, 1, "x0002.5"}}) {
    DString s("x%f");
    EXPECT_TRUE(s.FillFloatField(2.5f, c.zero, c.width, c.precision));
    EXPECT_STREQ(s.GetText(), c.expected) << c.zero << "," << c.width << "," << c.precision;
  }
  DString g("%g!");
  EXPECT_TRUE(g.FillFloatField(0.25f));
  EXPECT_STREQ(g.GetText(), "0.25!");
  EXPECT_FALSE(g.FillFloatField(1.0f));

  DString s("%s meets %s");
  EXPECT_TRUE(s.FillString(DString("Ann")));
  EXPECT_TRUE(s.ReplacePercentS("Bob"));
  EXPECT_STREQ(s.GetText(), "Ann meets Bob");
  EXPECT_FALSE(s.FillString(DString("x")));
}

TEST(StringFormat, ThousandsSeparators) {
  struct Case {
    int32_t value;
    const char* expected;
  };
  // INT32_MIN is the hard case, since its magnitude 2147483648 does not fit in an int32_t. -123456
  // checks that a full leading group gets no comma after the sign.
  for (const Case& c :
       {Case{1234567, "1,234,567"}, Case{999, "999"}, Case{-1234, "-1,234"}, Case{1000, "1,000"},
        Case{-123456, "-123,456"}, Case{0, "0"}, Case{INT32_MIN, "-2,147,483,648"}}) {
    DString s;
    s.FormatThousands(c.value);
    EXPECT_STREQ(s.GetText(), c.expected) << c.value;
  }
}

TEST(StringFormat, Durations) {
  struct Case {
    float seconds;
    const char* expected;
  };
  // Exactly 86400 seconds still prints as hours; only more than a day switches to days, hours and
  // minutes. 90061 is 86400 + 3600 + 60 + 1 and loses its last second in that layout. Fractions
  // are cut, not rounded, so 59.9 stays 0:59.
  for (const Case& c :
       {Case{86400.0f, "24:00:00s"}, Case{86400.5f, "1d 0:00m"}, Case{90061.0f, "1d 1:01m"},
        Case{3661.0f, "1:01:01s"}, Case{75.0f, "1:15"}, Case{0.0f, "0:00"}, Case{59.9f, "0:59"}}) {
    DString s;
    s.FormatDuration(c.seconds);
    EXPECT_STREQ(s.GetText(), c.expected) << c.seconds;
  }
  DString hms;
  hms.FormatHoursMinutesSeconds(3661.0f);
  EXPECT_STREQ(hms.GetText(), "01:01:01");
  DString ms;
  ms.FormatMinutesSeconds(605.0f);
  EXPECT_STREQ(ms.GetText(), "10:05");
  DString hundredths;
  hundredths.FormatMinutesSecondsHundredths("%d:%02d.%02d", 65.25f);
  EXPECT_STREQ(hundredths.GetText(), "1:05.25");
}

TEST(StringFormat, ByteSizes) {
  struct Case {
    float bytes;
    const char* expected;
  };
  // Small values keep one decimal (1536 / 1024 is 1.5), while 101376 / 1024 prints as a plain 99.
  // TB is the largest unit, and a count too big for an int32_t stops at 2147483647.
  for (const Case& c : {Case{1023, "1023 bytes"}, Case{1024, "1.0 KB"}, Case{101376, "99 KB"},
                        Case{1048576, "1.0 MB"}, Case{1536, "1.5 KB"}, Case{2e11f, "186 GB"},
                        Case{1099511627776.0f, "1.0 TB"}, Case{3e38f, "2147483647 TB"}}) {
    EXPECT_STREQ(FormatByteSize(c.bytes), c.expected) << c.bytes;
  }
}

TEST(StringFormat, UnicodeHexRoundTrip) {
  const DString onlyA(u"A");
  // A wide string whose characters all fit plain text becomes ordinary narrow text, with no
  // marker.
  const DString encodedA = onlyA.EncodeUnicodeHex();
  EXPECT_FALSE(encodedA.IsWide());
  EXPECT_STREQ(encodedA.GetText(), "A");

  const DString narrow("plain");
  // Comparing the pointers shows that an already narrow string is not rebuilt: the result shares
  // its text.
  EXPECT_EQ(narrow.EncodeUnicodeHex().GetText(), narrow.GetText());

  const DString smiley(u"\u263A");
  // The low byte of each UTF-16 unit comes first, so U+263A is written as 3A26.
  EXPECT_STREQ(smiley.EncodeUnicodeHex().GetText(), "UNICODE-HEX<3A26>");

  const DString mixed(u"Caf\u00E9 \u263A\u4E2D");
  DString stored = mixed.EncodeUnicodeHex();
  EXPECT_FALSE(stored.IsWide());
  DString text("name=");
  // The encoded form sits inside other narrow text, so decoding must leave the surroundings in
  // place and widen the whole string.
  text.AppendString(stored);
  text.AppendText(";end");
  text.DecodeUnicodeHex();
  EXPECT_TRUE(text.IsWide());
  DString expected(u"name=Caf\u00E9 \u263A\u4E2D;end");
  EXPECT_EQ(text.Compare(expected), 0);

  DString two("UNICODE-HEX<3A26>+UNICODE-HEX<2D4E>");
  two.DecodeUnicodeHex();
  EXPECT_EQ(two.Compare(DString(u"\u263A+\u4E2D")), 0);

  DString unclosed("x UNICODE-HEX<3A26");
  // Without the closing bracket nothing is decoded, and the string stays narrow.
  unclosed.DecodeUnicodeHex();
  EXPECT_STREQ(unclosed.GetText(), "x UNICODE-HEX<3A26");
  EXPECT_FALSE(unclosed.IsWide());
}

TEST(StringFormat, HexAndNumberTexts) {
  const uint8_t bytes[] = {0x0F, 0xA0, 0x00, 0xFF};
  DString hex;
  hex.SetHexOfBytes(bytes, 4);
  EXPECT_STREQ(hex.GetText(), "0FA000FF");
  uint8_t back[4] = {};
  DString("0fa000ff").DecodeHexInto(back, 4);
  EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
  uint8_t limited[3] = {1, 2, 3};
  // The text holds two bytes and the limit is three, so the third must keep its old value.
  DString("0fa0").DecodeHexInto(limited, 3);
  EXPECT_EQ(limited[2], 3);

  // Two digits for each of 4 bytes plus the terminator make 9.
  char dump[9];
  HexDump(dump, bytes, 4);
  EXPECT_STREQ(dump, "0FA000FF");
  char printable[5];
  // 10 is a control character and 200 lies outside ASCII; each becomes a question mark.
  const uint8_t raw[] = {'a', 10, 200, 'z'};
  PrintableCopy(printable, raw, 4);
  EXPECT_STREQ(printable, "a??z");

  struct Case {
    int32_t value;
    int radix;
    const char* expected;
  };
  // Only radix 10 shows a sign; in radix 16, -1 appears as its 32-bit pattern.
  for (const Case& c : {Case{-42, 10, "-42"}, Case{255, 16, "ff"}, Case{-1, 16, "ffffffff"},
                        Case{5, 2, "101"}, Case{INT32_MIN, 10, "-2147483648"}}) {
    DString s;
    s.SetIntText(c.value, c.radix);
    EXPECT_STREQ(s.GetText(), c.expected) << c.value << " radix " << c.radix;
  }

  // Leading blanks are skipped, parsing stops at the first character that is not a digit, and
  // values above INT32_MAX are clamped to it.
  EXPECT_EQ(DString("  -17xyz").ToInt(), -17);
  EXPECT_EQ(DString("99999999999").ToInt(), INT32_MAX);
  EXPECT_EQ(DString(u"  +2147483648").ToInt(), INT32_MAX);
  EXPECT_DOUBLE_EQ(DString("2.5e1").ToFloat(), 25.0);
  EXPECT_DOUBLE_EQ(DString(u"-0.5").ToFloat(), -0.5);
}

}  // namespace
