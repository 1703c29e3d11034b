/*
 * Checks the burning transition from frame A to frame B: its fire palette, the limits on its
 * settings, and that the target ends up as B. The fixture puts a style sheet into the global list,
 * where Start finds it; the tests then call Update and Draw in turn. The list, the palette and the
 * random generator are shared by the whole program, so the list is emptied after each test and the
 * generator is seeded where a run must repeat.
 */
#include "playfield/ABBurnTransition.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "playfield/TransitionFrames.h"

namespace {

// One sheet of the given colours as the list's only item, gone again with the fixture.
class BurnFixture : public ::testing::Test {
 protected:
  void TearDown() override { GetBurnStyleSheetList().RemoveAll(); }
  // An empty vector gives a sheet with a null array and a count of 0, which is a case of its own
  // for the palette.
  CABBurnTransitionStyleSheet* AddSheet(std::vector<CColor> colours) {
    auto* sheet = new CABBurnTransitionStyleSheet;
    m_Colours = std::move(colours);
    sheet->m_ColorArray.m_pData = nullptr;
    sheet->m_ColorArray.m_Count = 0;
    // The sheet frees its own array: give it one of its own kind.
    if (!m_Colours.empty()) {
      sheet->m_ColorArray.m_pData = new CColor[m_Colours.size()];
      for (size_t i = 0; i < m_Colours.size(); ++i) sheet->m_ColorArray.m_pData[i] = m_Colours[i];
      sheet->m_ColorArray.m_Count = sheet->m_ColorArray.m_Capacity = static_cast<uint32_t>(m_Colours.size());
    }
    GetBurnStyleSheetList().AddWithObject(sheet, "Sheet");
    return sheet;
  }
  // Update then draw until finished; the frame count, or -1 past the limit.
  static int RunToEnd(CABTransition& transition, CFrame& target, int limit) {
    // The limit turns a burn that does not end into a failed check instead of a hang.
    for (int frames = 1; frames <= limit; ++frames) {
      transition.Update(1.0f / 60.0f);
      transition.Draw(&target);
      if (transition.IsFinished()) return frames;
    }
    return -1;
  }
  std::vector<CColor> m_Colours;
};

// An entry is four bytes, with blue at 0, red at 2 and alpha at 3.
const uint8_t* Entry(int index) { return CABBurnTransition::GetFirePalette() + 4 * index; }

}  // namespace

TEST_F(BurnFixture, ThePaletteRunsThroughTheColoursWithItsAlphaRamp) {
  CABBurnTransition burn;
  burn.BuildFirePalette(AddSheet({}));
  // Without colours the ramp does not apply: alpha is simply the index.
  for (int k : {0, 100, 255}) {
    EXPECT_EQ(Entry(k)[2], 0) << k;
    EXPECT_EQ(Entry(k)[3], k) << k;
  }
  GetBurnStyleSheetList().RemoveAll();
  burn.BuildFirePalette(AddSheet({CColor::CColorRGBA(200, 100, 50, 255)}));
  for (int k : {0, 128, 255}) {
    EXPECT_EQ(Entry(k)[2], 200) << k;
    EXPECT_EQ(Entry(k)[0], 50) << k;
  }
  // Alpha: 0 at a fire just lit, up by 4 to 252 at 192, 254 down to 128, then 2k.
  EXPECT_EQ(Entry(255)[3], 0);
  // Index 192 lies 63 below 255, and 63 steps of 4 make 252. At the other end 127 doubled is 254,
  // so the plateau is left without a jump.
  EXPECT_EQ(Entry(192)[3], 252);
  EXPECT_EQ(Entry(150)[3], 254);
  EXPECT_EQ(Entry(127)[3], 254);
  EXPECT_EQ(Entry(10)[3], 20);
  GetBurnStyleSheetList().RemoveAll();
  burn.BuildFirePalette(AddSheet({CColor::CColorRGBA(255, 0, 0, 255), CColor::CColorRGBA(0, 0, 255, 255)}));
  // The first colour belongs to index 255, a fire just lit, and the last to index 0. The checks at
  // 0 allow a difference of 1 for rounding between colours.
  EXPECT_EQ(Entry(255)[2], 255);
  EXPECT_EQ(Entry(255)[0], 0);
  EXPECT_LE(Entry(0)[2], 1);
  EXPECT_GE(Entry(0)[0], 254);
}

TEST_F(BurnFixture, SpeedAndGrittinessAreKeptInTheirRangesAndTheFirstFireStartsAt254) {
  CABBurnTransitionStyleSheet* sheet = AddSheet({});
  // Both zeros lie below the permitted range, so Start has to raise them to 2 and 1.
  sheet->m_BurnSpeed = 0;
  sheet->m_FireGrittiness = 0;
  auto a = MakeRandomFrame(16, 9, 42);
  auto b = MakeRandomFrame(16, 9, 43);
  CABBurnTransition burn;
  burn.m_StyleSheet = 5;  // past the end: the first sheet
  burn.Start(a.get(), b.get());
  EXPECT_EQ(burn.GetBurnSpeed(), 2);
  EXPECT_EQ(burn.GetGrittiness(), 1);
  int lit = 0;
  for (int32_t y = 0; y < burn.GetHeight(); ++y)
    for (int32_t x = 0; x < burn.GetWidth(); ++x)
      if (burn.GetBurnValue(x, y) != 255) {
        // 255 means not burning. Exactly one pixel is lit at the start, one step below that, and
        // it lies in the middle half of the width: 4 to 11 of 16.
        ++lit;
        EXPECT_EQ(burn.GetBurnValue(x, y), 254);
        EXPECT_GE(x, 4);
        EXPECT_LT(x, 12);
      }
  EXPECT_EQ(lit, 1);
}

TEST_F(BurnFixture, BurnsToBInEveryColumnAtAnyWidthThroughBothBlends) {
  GetGlobalRandom().Seed(7);
  AddSheet({CColor::CColorRGBA(255, 255, 0, 255), CColor::CColorRGBA(255, 0, 0, 255)});
  for (bool intense : {true, false})
    for (auto [w, h] : {std::pair{16, 9}, std::pair{13, 7}, std::pair{3, 3}}) {
      // The same sheet stays in the list and only its blend is switched, before Start, so each
      // size runs through both blends.
      GetBurnStyleSheetList().GetAt(0)->m_bIntenseFireBlend = intense ? 1 : 0;
      auto a = MakeRandomFrame(w, h, 44);
      auto b = MakeRandomFrame(w, h, 45);
      auto target = CopyFrame(*a);
      CABBurnTransition burn;
      burn.Start(a.get(), b.get());
      ASSERT_GT(RunToEnd(burn, *target, 5000), 0) << w << intense;
      // A plain burn may report finished before its last burnt-out pixels are drawn.
      burn.Update(1.0f / 60.0f);
      burn.Draw(target.get());
      EXPECT_EQ(WorstGap(*target, *b), 0) << w << " intense " << intense;
    }
}

TEST_F(BurnFixture, AnEmptyListBurnsWithTheDefaultsAndBMayBeSmaller) {
  auto a = MakeRandomFrame(16, 9, 46);
  auto b = MakeRandomFrame(3, 3, 47);
  auto target = CopyFrame(*a);
  CABBurnTransition burn;
  burn.Start(a.get(), b.get());
  // With no sheet to read, the speed is the default 3 and not the lower limit of 2.
  EXPECT_EQ(burn.GetBurnSpeed(), 3);
  ASSERT_GT(RunToEnd(burn, *target, 5000), 0);
  // This pixel lies outside the 3 by 3 frame B, so it must still show A after the burn has
  // finished.
  EXPECT_EQ(PixelAt(*target, 10, 5), PixelAt(*a, 10, 5));
}

TEST_F(BurnFixture, ASeededRunIsPinned) {
  AddSheet({CColor::CColorRGBA(255, 200, 0, 255), CColor::CColorRGBA(120, 0, 0, 255)});
  GetGlobalRandom().Seed(250);
  auto a = MakeRandomFrame(16, 9, 48);
  auto b = MakeRandomFrame(16, 9, 49);
  auto target = CopyFrame(*a);
  CABBurnTransition burn;
  // The noise position is static and moves on with every burn, so it must be rewound, as the
  // generator must be seeded, for the checksum to repeat whichever tests ran before. A change in
  // the order of random draws changes the sum too.
  CABBurnTransition::RewindNoiseForTest();
  burn.Start(a.get(), b.get());
  for (int i = 0; i < 6; ++i) {
    burn.Update(1.0f / 60.0f);
    burn.Draw(target.get());
  }
  EXPECT_EQ(ColourChecksum(*target), 335648668u);
}
