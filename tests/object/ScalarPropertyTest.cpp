// Integer, boolean, bit-flag and float kinds: value texts, limits, named values, and the
// binary and message forms.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "core/MemoryFile.h"
#include "core/ValueConversion.h"
#include "object/MessageStream.h"

using namespace kindstest;

namespace {

// The properties below are made with offset 0, so a struct with a single field can stand in for a
// whole object.
struct IntField {
  int32_t m_Value = 0;
};
struct UIntField {
  uint32_t m_Value = 0;
};
struct FloatField {
  float m_Value = 0;
};

TEST(ScalarPropertyTest, IntegerTextIsParsedAndClampedAsTheKindSays) {
  // Equal limits mean no limits, so 0 and 0 here leave the value free, while 1 and 100 in the next
  // one clamp it.
  CIntProperty unlimited("X", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0);
  CIntProperty limited("X", 0, 4, 0, kPropertyShown, 0, nullptr, 1, 100);
  CUIntProperty withUnits("X", "Pixels", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0);
  CUIntProperty withoutUnits("X", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0);
  CUIntProperty width("X", "Pixels", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 600);
  // Two names may share a value. Both are understood when read, and the one added first is used
  // when the value is written.
  width.AddNamedValue(0xFFFFFFFFu, "No Limit");
  width.AddNamedValue(0xFFFFFFFFu, "Unlimited");
  CUIntProperty scroll("X", 0, 4, 0, kPropertyShown, 5, nullptr, 1, 1000);
  // The named 0 lies below the minimum of 1. Named values are exempt from the limits, so text
  // without digits, which reads as 0, stays 0 here, while the same kind of text in "limited" is
  // raised to 1.
  scroll.AddNamedValue(0, "Auto Scroll");
  CUIntProperty numbered("X", 0, 4, 0, kPropertyShown, 0, nullptr, 1, 10);
  // Names are tried before numbers: the text "5" gives 7, although 5 itself is within the limits.
  numbered.AddNamedValue(7, "5");
  CUIntProperty side("X", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 1);
  // Both values are named so that a failed name lookup would show: "From Right" would then read as
  // 0, a named value too, instead of 1.
  side.AddNamedValue(0, "From Left");
  side.AddNamedValue(1, "From Right");

  struct Case {
    const char* name;
    CProperty* property;
    const char* text;
    uint32_t expected;
  };
  const Case cases[] = {
      {"no limits keep negatives", &unlimited, "-5", static_cast<uint32_t>(-5)},
      {"leading blanks and sign", &unlimited, "  +42xyz", 42},
      {"wraps modulo 2^32", &unlimited, "4294967295", static_cast<uint32_t>(-1)},
      {"below the minimum", &limited, "0", 1},
      {"above the maximum", &limited, "250", 100},
      {"no digits read as 0, then clamped", &limited, "many", 1},
      {"equal limits with units stop below all ones", &withUnits, "-1", 0xFFFFFFFEu},
      {"equal limits without units reach all ones", &withoutUnits, "-1", 0xFFFFFFFFu},
      {"named value by name", &width, "No Limit", 0xFFFFFFFFu},
      {"named value by number, outside the limits", &width, "-1", 0xFFFFFFFFu},
      {"unnamed value clamped", &width, "700", 600},
      {"name text reads as 0 when 0 is named", &scroll, "Whatever", 0},
      {"a name that is a number maps to its value", &numbered, "5", 7},
      {"a name beside a named 0 reads back", &side, "From Right", 1},
      {"a name is looked up without case", &width, "no limit", 0xFFFFFFFFu},
      {"a second name of the same value", &width, "Unlimited", 0xFFFFFFFFu},
      {"a name is not its text's 0 when 0 is named too", &side, "From Right", 1},
  };
  for (const Case& c : cases) {
    // The unsigned field also serves the signed property; the bits are compared, so -5 is expected
    // as 4294967291.
    UIntField field;
    c.property->ValueFromText(&field, DString(c.text), nullptr);
    EXPECT_EQ(field.m_Value, c.expected) << c.name;
  }

  UIntField field{0xFFFFFFFFu};
  DString text;
  width.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "No Limit");
  // At the limit but without a name, so the digits are written.
  field.m_Value = 600;
  width.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "600");
  IntField signedField{-7};
  unlimited.ValueToText(&signedField, text);
  EXPECT_STREQ(text.GetText(), "-7");
}

TEST(ScalarPropertyTest, SixtyFourBitIntegersWrapAndUseNamedValues) {
  struct Field64 {
    int64_t m_Value = 0;
  } field;
  // The range is -10 to 10: "99" is cut to 10, while the named 1000 is taken although it lies
  // outside.
  CInt64Property big("X", "", 0, 8, 0, kPropertyShown, 0, nullptr, -10, 10, 1);
  big.AddNamedValue(1000, "Far");
  big.ValueFromText(&field, DString("99"), nullptr);
  EXPECT_EQ(field.m_Value, 10);
  big.ValueFromText(&field, DString("Far"), nullptr);
  EXPECT_EQ(field.m_Value, 1000);
  DString text;
  big.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "Far");
  CInt64Property free("X", "", 0, 8, 0, kPropertyShown, 0, nullptr, 0, 0, 1);
  // The value -9000000000 does not fit into 32 bits, so it shows that text is read and written at
  // full width.
  free.ValueFromText(&field, DString("-9000000000"), nullptr);
  EXPECT_EQ(field.m_Value, -9000000000LL);
  free.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "-9000000000");
  // The fraction is dropped towards zero, giving -12; rounding down would give -13.
  free.SetFromDisplayText(&field, DString("-12.9"));
  EXPECT_EQ(field.m_Value, -12);
}

TEST(ScalarPropertyTest, FloatTextClampsUnlessNamedAndPrintsShortForm) {
  CFloatProperty ambient("Ambient Light", "ratio", 0, 4, 0, kPropertyShown, 0.2f, nullptr, 0, 1, 0.05f);
  CFloatProperty gravity("Gravity", "pixels/s/s", 0, 4, 0, kPropertyShown, 250, nullptr, 0, 0, 0);
  // The range is 1 to 10 with 0 named "Off" below it. An unnamed 0.5 is raised to 1, but 0 stays
  // 0, whether it comes from the name, the number or text without digits.
  CFloatProperty named("X", 0, 4, 0, kPropertyShown, 1, nullptr, 1, 10, 1);
  named.AddNamedValue(0, "Off");
  struct Case {
    const char* name;
    CFloatProperty* property;
    const char* text;
    float expected;
  };
  const Case cases[] = {
      {"above the maximum", &ambient, "1.5", 1.0f},
      {"below the minimum", &ambient, "-2", 0.0f},
      {"no limits", &gravity, "-1e6", -1e6f},
      {"rounded to float", &gravity, "0.1", 0.1f},
      {"unreadable is 0", &gravity, "abc", 0.0f},
      {"a name outside the limits", &named, "Off", 0.0f},
      {"the named value as a number", &named, "0", 0.0f},
      {"an unnamed number above the limits", &named, "20", 10.0f},
      {"an unnamed number below the limits", &named, "0.5", 1.0f},
      {"text without digits is the named 0", &named, "On", 0.0f},
      {"an unnamed number inside the limits", &named, "4.5", 4.5f},
  };
  for (const Case& c : cases) {
    // Starts from a value no case expects, so a result of 0 must have been written.
    FloatField field{123.0f};
    c.property->ValueFromText(&field, DString(c.text), nullptr);
    EXPECT_EQ(field.m_Value, c.expected) << c.name;
  }
  FloatField field{0.1f};
  DString text;
  gravity.ValueToText(&field, text);
  // The nearest float to 0.1 is slightly larger; the short form hides that and gives back the text
  // it was read from.
  EXPECT_STREQ(text.GetText(), "0.1");
  field.m_Value = 0;
  named.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "Off");
  field.m_Value = NAN;
  // The same field is passed twice, yet the values differ: they are compared as numbers, where NaN
  // equals nothing, and not as bytes.
  EXPECT_FALSE(gravity.ValuesEqual(&field, &field, &gravity));
}

TEST(ScalarPropertyTest, DisplayConversionAppliesToEditorsOnly) {
  CKindsAll object;
  CFloatProperty* angle = Property<CFloatProperty>("Angle");
  ASSERT_NE(angle, nullptr);
  // Editors work in degrees and the field holds radians, so 180 is stored as about 3.14159 and
  // shown as 180 again.
  angle->SetFromDisplayText(&object, DString("180"));
  EXPECT_NEAR(object.m_Angle, 3.14159265f, 1e-5f);
  EXPECT_NEAR(angle->GetDisplayValue(&object), 180.0f, 1e-3f);
  DString text;
  // The text for files skips the conversion and carries the stored radians. Converting here as
  // well would change the value with each save and load.
  angle->ValueToText(&object, text);
  EXPECT_STREQ(text.GetText(), "3.14159");

  CUIntProperty index("Debug/Next Set Index", "0 Based", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0);
  index.SetConversion(&OneBasedConversion, "");
  UIntField field;
  // The shown number is one above the stored one: 1 is stored as 0, and 0 is shown as 1.
  index.SetFromDisplayText(&field, DString("1"));
  EXPECT_EQ(field.m_Value, 0u);
  EXPECT_EQ(index.GetDisplayValue(&field), 1u);
}

TEST(ScalarPropertyTest, BooleansAndBitFlags) {
  CKindsAll object;
  CBoolProperty* enabled = Property<CBoolProperty>("Enabled");
  ASSERT_NE(enabled, nullptr);
  // The text is read as a number and anything other than 0 becomes 1. Words such as "yes" have no
  // digits and so read as 0.
  const struct {
    const char* text;
    uint8_t expected;
  } boolCases[] = {{"2", 1}, {"-1", 1}, {"yes", 0}, {"0", 0}, {"1", 1}};
  for (const auto& c : boolCases) {
    object.m_Enabled = 7;
    enabled->ValueFromText(&object, DString(c.text), nullptr);
    EXPECT_EQ(object.m_Enabled, c.expected) << c.text;
  }
  // Only reading reduces the value to 0 or 1; a 5 put into the field directly is written as 5.
  object.m_Enabled = 5;
  DString text;
  enabled->ValueToText(&object, text);
  EXPECT_STREQ(text.GetText(), "5");

  CBitFlagProperty* rle = Property<CBitFlagProperty>("Run Length Encode");
  CBitFlagProperty* copy = Property<CBitFlagProperty>("RLE All Copy");
  CBitFlagProperty* crop = Property<CBitFlagProperty>("Crop Color 0");
  ASSERT_TRUE(rle && copy && crop);
  object.ResetAllPropertiesToDefault();
  EXPECT_EQ(object.m_Options, 2u | 8u);
  object.m_Options |= 0x1000;  // a bit that no descriptor owns
  // The flags share one field, so each may change only its own bit. Clearing 2 turns 2 + 8 +
  // 0x1000 into 8 + 0x1000, and the foreign bit survives.
  rle->ValueFromText(&object, DString("0"), nullptr);
  EXPECT_EQ(object.m_Options, 8u | 0x1000u);
  // The 3 counts as "on" and sets the property's own bit, 32. It is not copied into the field,
  // where it would set bits 1 and 2.
  copy->ValueFromText(&object, DString("3"), nullptr);
  EXPECT_EQ(object.m_Options, 8u | 32u | 0x1000u);
  EXPECT_EQ(copy->GetBitMask(), 32u);
  EXPECT_FALSE(rle->IsDefault(&object));
  EXPECT_TRUE(crop->IsDefault(&object));

  MemoryObjectFile file;
  rle->WriteBinary(&object, &file.File());
  copy->WriteBinary(&object, &file.File());
  // Each flag is one byte of 0 or 1, whatever its mask: "copy" gives 1 and not 32. The length is
  // passed because the first byte is zero.
  EXPECT_EQ(file.Contents(), std::string("\x00\x01", 2));

  // The mask has two bits, 0x10 and 0x20. One of them is enough to read as true, and setting the
  // flag turns both on.
  CBitFlagProperty wide("Wide", 0, 4, 0, 0x30, kPropertyShown, 0, nullptr);
  UIntField flags{0x10};
  EXPECT_TRUE(wide.GetValue(&flags));
  wide.SetValue(&flags, true);
  EXPECT_EQ(flags.m_Value, 0x30u);
}

// Writes every scalar of an object to a stream against no baseline and reads it into another.
TEST(ScalarPropertyTest, BinaryAndMessageFormsRoundTrip) {
  CKindsAll source;
  source.m_Limited = 77;
  source.m_Width = 599;
  source.m_Angle = -2.5f;
  source.m_Ratio = 0.75f;
  source.m_Enabled = 0;
  source.m_Options = 32;
  // Too large for 32 bits, as 1/3 is too fine for a float, so a value passed through a narrower
  // type would not compare equal.
  source.m_Big = -123456789012LL;
  source.m_Precise = 1.0 / 3.0;
  const char* names[] = {"Limited",           "Width",        "Angle",        "Ambient Light", "Enabled",
                         "Run Length Encode", "RLE All Copy", "Crop Color 0", "Big",           "Precise"};

  MemoryObjectFile file;
  CMessageStream stream;
  // Values are stored without their names, so the loops for writing and reading must go through
  // the same array in the same order.
  for (const char* name : names) {
    CProperty* property = CKindsAll::SGetClassInfo()->FindProperty(name);
    ASSERT_NE(property, nullptr) << name;
    property->WriteBinary(&source, &file.File());
    property->WriteMessage(&source, &stream, nullptr);
  }
  CKindsAll fromBinary;
  CKindsAll fromMessage;
  // The result is not used. The call stands where the file turns from writing to reading, as
  // RewindRead() does for the stream.
  file.Contents();
  stream.RewindRead();
  for (const char* name : names) {
    CProperty* property = CKindsAll::SGetClassInfo()->FindProperty(name);
    EXPECT_TRUE(property->ReadBinary(&fromBinary, &file.File())) << name;
    property->ReadMessage(&fromMessage, &stream);
    EXPECT_TRUE(property->ValuesEqual(&fromBinary, &source, property)) << name;
    EXPECT_TRUE(property->ValuesEqual(&fromMessage, &source, property)) << name;
  }
  // A truncated record fails instead of taking garbage.
  MemoryObjectFile shortFile;
  shortFile.SetContents(std::string("\x01\x02", 2));
  EXPECT_FALSE(
      CKindsAll::SGetClassInfo()->FindProperty("Limited")->ReadBinary(&fromBinary, &shortFile.File()));
}

TEST(ScalarPropertyTest, RangedEncodingTakesTheFewestBits) {
  struct Case {
    int32_t minimum;
    int32_t maximum;
    int32_t value;
    uint32_t bits;
  };
  // Six values, 0 to 5, need three bits, but three bits have eight codes. The two to spare let the
  // middle values 2 and 3 do with two bits. Eight values use up all the codes, so 0 to 7 always
  // takes three, and a range of one value takes none.
  const Case cases[] = {
      {0, 5, 0, 3}, {0, 5, 1, 3}, {0, 5, 2, 2},    {0, 5, 3, 2},      {0, 5, 4, 3}, {0, 5, 5, 3},
      {0, 7, 0, 3}, {0, 7, 6, 3}, {10, 10, 10, 0}, {-3, 1, 4 - 3, 3}, {0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    CMessageStream stream;
    WriteRangedInt(&stream, c.value, c.minimum, c.maximum);
    // Pad with a marker so the bits that the value took can be counted.
    stream.WriteBits(1, 1);
    stream.RewindRead();
    EXPECT_EQ(ReadRangedInt(&stream, c.minimum, c.maximum), c.value)
        << c.minimum << ".." << c.maximum << " value " << c.value;
    uint32_t used = 0;
    const uint8_t* data = stream.GetData();
    for (uint32_t bit = 0; bit < stream.GetSize() * 8; ++bit) {
      // Bits fill each byte from the lowest up, so the last set bit found is the marker, and its
      // position equals the number of bits before it. After a three-bit value it is bit 3; for 10
      // to 10 it is bit 0.
      if (data[bit / 8] & (1u << (bit % 8))) {
        used = bit;
      }
    }
    // The marker is the highest set bit; below it lie exactly the value's bits.
    EXPECT_EQ(used, c.bits) << c.minimum << ".." << c.maximum << " value " << c.value;
  }

  // An unsigned field whose maximum reaches 2147483647 goes as four bytes.
  CUIntProperty large("X", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 2147483647u);
  CUIntProperty small("X", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 5);
  UIntField field{3};
  CMessageStream stream;
  large.WriteMessage(&field, &stream, nullptr);
  EXPECT_EQ(stream.GetSize(), 4u);
  small.WriteMessage(&field, &stream, nullptr);
  // The 3 in a range of 0 to 5 takes two bits, which open one further byte after the four of the
  // large field.
  EXPECT_EQ(stream.GetSize(), 5u);
}

}  // namespace
