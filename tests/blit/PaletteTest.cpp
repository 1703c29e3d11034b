/*
 * Checks the palette's table kinds, its nearest-colour search, the conversions between colour
 * spaces and the round trip through a file. One object type serves for colours, remaps and inverse
 * tables, and the kind last set decides the table's size and how FindColor searches.
 */
#include "blit/Palette.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

TEST(Palette, KindsAndTables) {
  CPalette palette;
  EXPECT_EQ(palette.GetData(), nullptr);
  palette.SetKind(CPalette::kRemap);
  ASSERT_NE(palette.GetData(), nullptr);
  EXPECT_EQ(palette.GetDataSize(), 256u);
  EXPECT_EQ(palette.GetData()[200], 200);  // a fresh remap is the identity
  palette.GetData()[3] = 9;
  palette.SetKind(CPalette::kRemap);
  EXPECT_EQ(palette.GetData()[3], 9);  // the same kind keeps the table
  palette.SetKind(CPalette::kColors);
  EXPECT_EQ(palette.GetDataSize(), 768u);
  palette.SetEntry(4, 10, 20, 30);
  uint8_t r, g, b;
  palette.GetEntry(4, r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  // Three bytes per entry, so entry 4 starts at byte 12 with its blue.
  EXPECT_EQ(palette.GetData()[12], 30);  // stored blue, green, red
  CPalette copy;
  copy.CopyFrom(palette);
  EXPECT_FALSE(copy.Differs(palette));
  copy.SetEntry(4, 11, 20, 30);
  EXPECT_TRUE(copy.Differs(palette));
  // Drops the table but keeps the kind, so a null table does not mean an empty kind.
  copy.FreeData();
  EXPECT_EQ(copy.GetData(), nullptr);
  EXPECT_EQ(copy.GetKind(), CPalette::kColors);
  // One byte for each 5-5-5 colour: 32 * 32 * 32.
  EXPECT_EQ(CPalette::GetKindSize(CPalette::kInverse555), 32768u);
  EXPECT_EQ(CPalette::GetKindSize(99), 0u);
}

TEST(Palette, NearestColourSearch) {
  CPalette palette;
  palette.SetKind(CPalette::kColors);
  for (int32_t i = 0; i < 256; ++i) palette.SetEntry(i, 0, 0, 0);
  palette.SetEntry(3, 10, 0, 0);
  palette.SetEntry(5, 10, 0, 0);
  palette.SetEntry(6, 0, 0, 12);
  palette.SetEntry(7, 0, 0, 8);
  EXPECT_EQ(palette.FindColor(10, 0, 0, 0, 256), 3);
  // The range starts at 4, so the equal entry 3 is no candidate.
  EXPECT_EQ(palette.FindColor(10, 0, 0, 4, 256), 5);
  // Blue 12 and blue 8 are both 2 away from 10.
  EXPECT_EQ(palette.FindColor(0, 0, 10, 6, 8), 6);  // equal distances keep the lower index
  // An empty range answers its first index.
  EXPECT_EQ(palette.FindColor(1, 2, 3, 9, 9), 9);
  CPalette empty;
  EXPECT_EQ(empty.FindColor(1, 2, 3), 0);

  CPalette lazy;
  lazy.BuildInverseTable(&palette, CPalette::kLazyInverse555, 0, 256);
  // Entry 0 is black too, but it is outside the range searched here.
  EXPECT_EQ(lazy.FindColor(0, 0, 0), 1);  // entries 1 .. 254 only
  palette.SetEntry(1, 200, 200, 200);
  // Entry 1 is no longer black, yet the answer kept from the first call is returned.
  EXPECT_EQ(lazy.FindColor(0, 0, 0), 1);  // computed once
  CPalette inverse;
  inverse.BuildInverseTable(&palette, CPalette::kInverse555, 0, 256);
  EXPECT_EQ(inverse.FindColor(10, 0, 0), 3);

  CPalette remap;
  remap.BuildLightnessRemap(palette, 128, 128, 128, 1, 255, 1, 255, nullptr);
  // The palette repeats black many times and still maps index to index, so duplicates are not
  // folded into one entry.
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(remap.GetData()[i], i);
}

TEST(Palette, ColourSpaces) {
  float h, s, l, r, g, b;
  RgbToHsl(1.0f, 0.0f, 0.0f, h, s, l);
  EXPECT_FLOAT_EQ(h, 0.0f);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(l, 0.5f);
  RgbToHsl(0.0f, 0.0f, 1.0f, h, s, l);
  EXPECT_FLOAT_EQ(h, 240.0f);
  HslToRgb(120.0f, 1.0f, 0.5f, r, g, b);
  EXPECT_NEAR(r, 0.0f, 1e-6f);
  EXPECT_NEAR(g, 1.0f, 1e-6f);
  HsvToRgb(360.0f, 1.0f, 1.0f, r, g, b);
  // Hue 360 comes full circle to red, the same as 0.
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.0f);
  RgbToHsv(0.5f, 0.5f, 0.5f, h, s, l);
  // Grey has no hue, and 0 stands in for it.
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(h, 0.0f);
}

TEST(Palette, FilesHoldTheBareTable) {
  testsupport::TempDataFolder folder;
  CPalette palette;
  palette.SetKind(CPalette::kColors);
  palette.SetEntry(2, 9, 8, 7);
  ASSERT_TRUE(palette.SaveToFile("Game.pal", 0));
  CPalette back;
  // The file does not name its kind, so the caller has to supply it.
  ASSERT_TRUE(back.LoadFromFile("Game.pal", CPalette::kColors));
  EXPECT_FALSE(back.Differs(palette));
  EXPECT_FALSE(back.LoadFromFile("Missing.pal", CPalette::kColors));
}

}  // namespace
