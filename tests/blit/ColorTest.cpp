/*
 * Checks that a CColor keeps its packed forms and palette index in step with its channels. The
 * palette test fills the shared game palette and empties it at the end, so its colours do not
 * reach later tests.
 */
#include "blit/Color.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "blit/BlitTables.h"
#include "blit/Palette.h"

namespace {

TEST(Color, SettersKeepEveryForm) {
  CColor red = CColor::CColorRGBA(255, 0, 0, 255);
  EXPECT_EQ(red.Get565(), 0xF800);
  EXPECT_EQ(red.GetFlags(), CColor::kUseDefaultPalette);
  EXPECT_EQ(CColor::CColorRGBA(0, 0, 255, 255).Get565(), 0x001F);
  CColor c;
  EXPECT_EQ(c.GetAlpha(), 255);
  EXPECT_EQ(c.GetFlags(), 0u);
  c.SetCachedPaletteIndex(9);
  c.SetForGamePalette(1, 2, 3, 4);
  // Alpha 4 lands in the top byte and red 1 below it, while Get24 starts with blue.
  EXPECT_EQ(c.GetARGB(), 0x04010203u);
  EXPECT_EQ(c.Get24()[0], 3);
  EXPECT_EQ(c.Get24()[2], 1);
  EXPECT_EQ(c.GetFlags(), 0u);  // an index cached for the old channels is dropped
  c.SetCachedPaletteIndex(9);
  c.Set(1, 2, 3, 4);
  EXPECT_EQ(c.GetFlags(), uint32_t(CColor::kUseDefaultPalette));
  c.SetOpaqueBlack();
  EXPECT_EQ(c.GetARGB(), 0xFF000000u);
  EXPECT_EQ(c.GetCachedPaletteIndex(), 0);
  EXPECT_EQ(ColorWhite.Get565(), 0xFFFF);
  EXPECT_EQ(ColorTransparentBlack.GetARGB(), 0u);
}

TEST(Color, PaletteIndices) {
  CPalette& game = GetGamePalette();
  game.SetKind(CPalette::kColors);
  // Red i and green 255 - i add up to 255, so no entry is black until 0 and 200 are made so.
  for (int32_t i = 0; i < 256; ++i) game.SetEntry(i, uint8_t(i), uint8_t(255 - i), 0);
  game.SetEntry(0, 0, 0, 0);
  game.SetEntry(200, 0, 0, 0);
  CColor colour;
  colour.SetFromPaletteIndex(77);
  EXPECT_EQ(colour.GetRed(), 77);
  EXPECT_EQ(colour.GetPaletteIndex(), 77);
  colour.SetForGamePalette(0, 0, 0, 255);
  EXPECT_EQ(colour.GetPaletteIndex(), 200);  // entry 0 is never chosen for the game palette
  game.SetKind(CPalette::kEmpty);
}

}  // namespace
