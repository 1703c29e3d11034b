// Odd number texts read by the float, colour and integer kinds: the float kind reads what the
// C library's strtod reads, the colour kind what sscanf's "%d,%d,%d,%d" reads, and the integer
// kind wraps; every case is checked against the library itself where the library defines it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "blit/BlitTables.h"
#include "blit/ColorProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"

namespace {

// Texts at the edges of what strtod reads: signs without digits, unfinished exponents,
// hexadecimal, infinities and NaN, and values near the limits of both types. "1e39" is finite as a
// double but too large for a float, and 9007199254740993 is 2^53 + 1, which a double cannot hold.
const char* const kOddNumbers[] = {
    "",
    " ",
    "  1.5",
    "\t-2.25",
    "\n\v\f\r7",
    "+3",
    "-",
    "+",
    "+-1",
    ".5",
    "-.5",
    "5.",
    ".",
    "1e3",
    "1E-3",
    "1e",
    "1e+",
    "1.5e+2x",
    "12abc",
    "1,5",
    "1.2.3",
    "0x1A",
    "0X1p3",
    "-0x10",
    "0x",
    "0x.8",
    "inf",
    "-INF",
    "infinity",
    "nan",
    "-NAN(123)",
    "1e39",
    "-1e39",
    "1e309",
    "-1e309",
    "1e-320",
    "4.9e-324",
    "2e-324",
    "1e-400",
    "-1e-400",
    "2.2250738585072011e-308",
    "0",
    "-0",
    "-0.0e-5",
    "00012.50",
    "3.4028235e38",
    "3.4028236e38",
    "123456789012345678901234567890",
    "0.1",
    "1.17549435e-38",
    "1.4e-45",
    "7.038531e-26",
    "9007199254740993",
    "9007199254740992",
    "9007199254740992.5",
    "9999999999999999999",
    "0.9999999999999999999",
    "1.0000000000000000000",
    "0.0000000000000000000001",
    "0.00000000000000000000001",
    "0.1234567890123456789",
    "-123.456e",
    "-123.456E2",
    "1.00000005960464477539062",
    "0.000000000000000000000000000000000000000000001",
    "1_000",
    "١٢",
};

struct FloatField {
  // Moves m_Value away from offset 0, so a property that ignored its offset would miss it.
  uint32_t m_Before = 0;
  float m_Value = 0;
};

struct DoubleField {
  double m_Value = 0;
};

// Comparing bytes tells -0 from 0, which == does not. NaNs differ in their bits and never equal
// themselves, so any two of them count as the same.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

TEST(NumberTextTest, FloatsReadAsStrtodReadsThem) {
  CFloatProperty floats("Value", uint32_t(offsetof(FloatField, m_Value)), 4, 0, kPropertyShown, 0, nullptr, 0,
                        0, 0);
  CDoubleProperty doubles("Value", uint32_t(offsetof(DoubleField, m_Value)), 8, 0, kPropertyShown, 0, nullptr,
                          0, 0, 0);
  for (const char* text : kOddNumbers) {
    FloatField f;
    floats.ValueFromText(&f, DString(text), nullptr);
    EXPECT_TRUE(SameBits(f.m_Value, static_cast<float>(std::strtod(text, nullptr))))
        << "\"" << text << "\" read as " << f.m_Value;
    DoubleField d;
    doubles.ValueFromText(&d, DString(text), nullptr);
    EXPECT_TRUE(SameBits(d.m_Value, std::strtod(text, nullptr)))
        << "\"" << text << "\" read as " << d.m_Value;
  }
}

TEST(NumberTextTest, ColoursReadAsSscanfReadsThem) {
  BuildBlitColorTables();
  struct ColourField {
    CColor m_Colour = ColorBlack;
  };
  const char* const texts[] = {
      "",
      "255,0,0",
      " 1, 2, 3",
      "1 ,2,3",
      "+4,-5,6",
      "256,257,-1",
      "99999999999999999999,1,2",
      "-99999999999999999999,1,2",
      "999999999999999999,1000000000000000001,-999999999999999999",
      "-9223372036854775808,-9223372036854775807,0009223372036854775807",
      "9223372036854775807,9223372036854775808,-9223372036854775809,1",
      "4294967296,4294967551,2147483648,-2147483649",
      "0x10,1,2",
      "010,020,030,040",
      "1,,3",
      "1,2",
      "a,1,2",
      "\t7,\n8,\v9,\f10",
      "1,2,3,",
      "1,2,3,4,5",
      "-,1,2",
      "+-1,2,3",
      "1.9,2,3",
      "1,2.5,3",
      "12abc",
      "   ",
      " -1, -2, -3, -4",
  };
  for (bool alpha : {false, true}) {
    CColorProperty property("Tint", 0, uint32_t(sizeof(CColor)), 0, kPropertyShown, 10, 20, 30, 40, nullptr);
    property.SetShowAlpha(alpha);
    for (const char* text : texts) {
      // These values remain for components the scan does not reach. "1,2" gives red 1, green 2 and
      // blue 0, and "1 ,2,3" stops at the space before the comma with only red read. Without alpha
      // in the format a fourth number is ignored and alpha stays 255.
      int r = 0, g = 0, b = 0, a = 255;
      if (alpha) {
        std::sscanf(text, "%d,%d,%d,%d", &r, &g, &b, &a);
      } else {
        std::sscanf(text, "%d,%d,%d", &r, &g, &b);
      }
      ColourField field;
      property.ValueFromText(&field, DString(text), nullptr);
      // Each component keeps its low eight bits: "256,257,-1" becomes 0, 1 and 255, and with alpha
      // 255 the colour is 0xFF0001FF.
      const uint32_t expected = uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(r)) << 16 |
                                uint32_t(uint8_t(g)) << 8 | uint32_t(uint8_t(b));
      EXPECT_EQ(field.m_Colour.GetARGB(), expected) << "\"" << text << "\" with alpha " << alpha;
    }
  }
}

TEST(NumberTextTest, IntegersWrapAndStopAtTheFirstOtherCharacter) {
  struct IntField {
    int32_t m_Value = 0;
  };
  CIntProperty property("Value", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0);
  // Values wrap modulo 2^32, so 4294967297 gives 1, and 99999999999 less 23 times 2^32 gives
  // 1215752191. Only decimal is read: "0x10" stops at the x with 0, and "010" is ten. A sign must
  // stand directly before the digits, which makes "- 3" and "+-3" zero.
  const struct {
    const char* Text;
    int32_t Value;
  } cases[] = {
      {"", 0},
      {"  42", 42},
      {"\t+7", 7},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},
      {"4294967297", 1},
      {"-4294967297", -1},
      {"12abc", 12},
      {"abc", 0},
      {"0x10", 0},
      {"010", 10},
      {"- 3", 0},
      {"+-3", 0},
      {"1e3", 1},
      {"99999999999", 1215752191},
  };
  for (const auto& c : cases) {
    IntField field;
    // Starting from 77 shows that a text without a number stores 0 and does not just leave the old
    // value.
    field.m_Value = 77;
    property.ValueFromText(&field, DString(c.Text), nullptr);
    EXPECT_EQ(field.m_Value, c.Value) << "\"" << c.Text << "\"";
  }
}
