/*
 * Checks colour packing to 5-6-5 and 5-5-5 with and without the lookup tables, then the alpha
 * tables and the tables built from a palette. All of these tables are global, so each test builds
 * what it reads.
 */
#include "blit/BlitTables.h"

#include <gtest/gtest.h>

#include "blit/Palette.h"

namespace {

// Runs body with the channel tables marked as not built, so the packers take the formula.
template <typename Body>
void WithFormulaPacking(Body&& body) {
  // Building first ensures that the value saved next is the real one.
  BuildBlitColorTables();
  const uint32_t saved = Blue5Table[128];
  // A zero in this entry is what marks the tables as not built; the built value is 16, so the two
  // states cannot be confused.
  Blue5Table[128] = 0;
  body();
  Blue5Table[128] = saved;
}

}  // namespace

TEST(ColourPacking, WhiteAndBlackInBothModes) {
  auto check = [](const char* mode) {
    EXPECT_EQ(PackColor565(255, 255, 255), 0xFFFFu) << mode;
    EXPECT_EQ(PackColor555(255, 255, 255), 0x7FFFu) << mode;
    EXPECT_EQ(PackColor565(0, 0, 0), 0u) << mode;
    EXPECT_EQ(PackColor555(0, 0, 0), 0u) << mode;
    EXPECT_EQ(PackColor565(255, 0, 0), 0xF800u) << mode;
    EXPECT_EQ(PackColor565(0, 0, 255), 0x001Fu) << mode;
  };
  WithFormulaPacking([&] { check("formula"); });
  BuildBlitColorTables();
  check("tables");
}

TEST(ColourPacking, TheModesRoundTwentyDifferently) {
  // 20 * 31 / 255 is 2.43: the formula answers 3 and the tables answer 2, so this input reveals
  // which path ran.
  WithFormulaPacking([] { EXPECT_EQ(PackColor555(0, 0, 20), 3u); });
  BuildBlitColorTables();
  EXPECT_EQ(PackColor555(0, 0, 20), 2u);
  EXPECT_EQ(Blue5Table[128], 16u);
}

TEST(BlitTables, AlphaStepsAndMultiplication) {
  BuildBlitColorTables();
  EXPECT_EQ(AlphaStepTable[0], 5u);
  EXPECT_EQ(AlphaStepTable[42], 5u);
  EXPECT_EQ(AlphaStepTable[43], 4u);
  EXPECT_EQ(AlphaStepTable[128], 2u);
  EXPECT_EQ(AlphaStepTable[213], 1u);
  EXPECT_EQ(AlphaStepTable[214], 0u);
  EXPECT_EQ(AlphaStepTable[255], 0u);
  for (uint32_t c = 0; c < 256; ++c) ASSERT_EQ(AlphaMultiplyTable[255][c], c);
  EXPECT_EQ(AlphaMultiplyTable[128][255], 128u);
  // 128 * 200 / 255 is 100.4, stored as 100.
  EXPECT_EQ(AlphaMultiplyTable[128][200], 100u);
  EXPECT_EQ(AlphaMultiplyTable[0][255], 0u);
  // Entries are already shifted into place, so packing needs no further shift.
  EXPECT_EQ(Green565Table[255], 63u << 5);
  EXPECT_EQ(Red565Table[255], 31u << 11);
}

TEST(BlitTables, PaletteBlackNeverPacksToTheKey) {
  BuildBlitColorTables();
  CPalette palette;
  palette.SetKind(CPalette::kColors);
  for (int i = 0; i < 256; ++i) palette.SetEntry(i, 255, 255, 255);
  palette.SetEntry(0, 0, 0, 0);
  palette.SetEntry(5, 0, 0, 0);
  palette.SetEntry(6, 0, 0, 8);
  palette.SetEntry(7, 255, 0, 0);
  BuildPaletteColorTables(palette);
  EXPECT_EQ(Palette565Table[0], 0u);
  EXPECT_EQ(Palette555Table[0], 0u);
  // Packed 0 is the transparent key, so black at any index but 0 is moved to 1, the darkest blue.
  EXPECT_EQ(Palette565Table[5], 1u);
  EXPECT_EQ(Palette555Table[5], 1u);
  // A blue of 8 packs to 1 by itself and so looks the same as the moved black.
  EXPECT_EQ(Palette565Table[6], 1u);
  EXPECT_EQ(Palette565Table[7], 0xF800u);
  EXPECT_EQ(Palette555Table[7], 0x7C00u);
  EXPECT_EQ(Palette565Table[255], 0xFFFFu);

  CPalette empty;
  BuildPaletteColorTables(empty);
  // A palette without colours must also clear what the previous build left behind.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Palette565Table[i], 0u) << i;
}
