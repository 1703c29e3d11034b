// The colour kind: text with and without alpha, binary bytes, equality without alpha, defaults.
#include "blit/ColorProperty.h"

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "blit/BlitTables.h"

using namespace kindstest;

namespace {

// The leading field puts the colour at a non-zero offset, so a property that ignored its offset
// would miss it.
struct ColourField {
  uint32_t m_Before = 0;
  CColor m_Colour = ColorBlack;
};

// The default is given as red 10, green 20, blue 30 and alpha 40, which packs to 0x280A141E once a
// field is reset to it.
CColorProperty MakeProperty(bool showAlpha) {
  CColorProperty property("Tint", uint32_t(offsetof(ColourField, m_Colour)), uint32_t(sizeof(CColor)), 0,
                          kPropertyShown, 10, 20, 30, 40, nullptr);
  property.SetShowAlpha(showAlpha);
  return property;
}

}  // namespace

TEST(ColorPropertyTest, TextWithoutAlphaIsThreeNumbers) {
  BuildBlitColorTables();
  CColorProperty property = MakeProperty(false);
  ColourField field;
  property.ValueFromText(&field, DString("255,0,0"), nullptr);
  EXPECT_EQ(field.m_Colour.GetARGB(), 0xFFFF0000u);
  // Full red fills the top five bits of the 565 form: 31 shifted left by 11 is 0xF800.
  EXPECT_EQ(field.m_Colour.Get565(), 0xF800);
  DString text;
  property.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "255,0,0");
  property.ValueFromText(&field, DString("7"), nullptr);  // missing channels read as 0
  // Alpha is not part of the three-number form, so it comes out as 255 and not as 0 like the
  // missing green and blue.
  EXPECT_EQ(field.m_Colour.GetARGB(), 0xFF070000u);
}

TEST(ColorPropertyTest, TextWithAlphaAddsAFourthNumber) {
  CColorProperty property = MakeProperty(true);
  EXPECT_TRUE(property.GetShowAlpha());
  ColourField field;
  // Here the fourth number is expected but absent, and alpha falls back to 255, so a line written
  // without alpha stays opaque.
  property.ValueFromText(&field, DString("0,0,255"), nullptr);
  DString text;
  property.ValueToText(&field, text);
  EXPECT_STREQ(text.GetText(), "0,0,255,255");
  property.ValueFromText(&field, DString("1,2,3,4"), nullptr);
  EXPECT_EQ(field.m_Colour.GetARGB(), 0x04010203u);
  EXPECT_NE(field.m_Colour.GetFlags() & CColor::kUseDefaultPalette, 0u);
}

TEST(ColorPropertyTest, EqualityIgnoresAlphaAndDefaultsAreAlwaysWritten) {
  CColorProperty property = MakeProperty(true);
  ColourField a, b;
  a.m_Colour.Set(5, 6, 7, 0);
  b.m_Colour.Set(5, 6, 7, 255);
  EXPECT_TRUE(property.ValuesEqual(&a, &b, &property));
  b.m_Colour.Set(5, 6, 8, 0);
  EXPECT_FALSE(property.ValuesEqual(&a, &b, &property));

  property.ResetToDefault(&a);
  EXPECT_EQ(a.m_Colour.GetARGB(), 0x280A141Eu);
  EXPECT_EQ(a.m_Colour.GetFlags() & CColor::kUseDefaultPalette, 0u);  // matched in the game palette
  // The answer is false even straight after the reset, so a writer that skips default values still
  // puts the colour out.
  EXPECT_FALSE(property.IsDefault(&a));
  EXPECT_NE(WriteProperty(&property, &a).find("10,20,30,40"), std::string::npos);

  CColorProperty* black =
      CColorProperty::CColorPropertyFromColor("Black", 4, 16, 4, kPropertyShown, nullptr, nullptr);
  black->ResetToDefault(&a);
  EXPECT_EQ(a.m_Colour.GetARGB(), 0xFF000000u);
  // The clone carries its own default and is a separate heap object, so both it and the source are
  // deleted.
  CColorProperty* copy = static_cast<CColorProperty*>(black->Clone());
  EXPECT_EQ(copy->GetDefault().GetARGB(), 0xFF000000u);
  delete copy;
  delete black;
}

TEST(ColorPropertyTest, BinaryIsThreeOrFourBytes) {
  ColourField source, back;
  source.m_Colour.Set(0x11, 0x22, 0x33, 0x44);
  CColorProperty rgb = MakeProperty(false);
  CColorProperty rgba = MakeProperty(true);
  MemoryObjectFile file;
  rgb.WriteBinary(&source, &file.File());
  rgba.WriteBinary(&source, &file.File());
  // Channels are stored blue, green, red, and alpha follows only when it is shown: three bytes,
  // then four.
  EXPECT_EQ(file.Contents(), std::string("\x33\x22\x11\x33\x22\x11\x44", 7));
  EXPECT_TRUE(rgb.ReadBinary(&back, &file.File()));
  EXPECT_EQ(back.m_Colour.GetARGB(), 0xFF112233u);
  EXPECT_TRUE(rgba.ReadBinary(&back, &file.File()));
  EXPECT_EQ(back.m_Colour.GetARGB(), 0x44112233u);
  MemoryObjectFile shortFile;
  shortFile.SetContents(std::string("\x01\x02", 2));
  EXPECT_FALSE(rgb.ReadBinary(&back, &shortFile.File()));
  // Two bytes cannot fill a three-byte record, and the failed read leaves the earlier colour
  // untouched.
  EXPECT_EQ(back.m_Colour.GetARGB(), 0x44112233u);
}

TEST(ColorPropertyTest, TheSetterHookReceivesCopies) {
  // The hook is a lambda without captures, so it can hand its argument back only through static
  // storage.
  static CColor s_Received;
  CColorProperty property("Hooked", uint32_t(offsetof(ColourField, m_Colour)), uint32_t(sizeof(CColor)), 0,
                          kPropertyShown, 1, 2, 3, 4,
                          [](void*, const CColor& colour) { s_Received = colour; });
  ColourField a, b;
  b.m_Colour.Set(9, 8, 7, 6);
  a.m_Colour.Set(1, 1, 1, 1);
  property.CopyValue(&a, &b, &property);
  EXPECT_EQ(s_Received.GetARGB(), 0x06090807u);
  // With a hook set, CopyValue passes the colour to it and does not store it in the target itself.
  EXPECT_EQ(a.m_Colour.GetARGB(), 0x01010101u);
  CColor* array = static_cast<CColor*>(property.AllocArray(3));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array[2].GetAlpha(), 255);
  property.FreeArray(array);
}
