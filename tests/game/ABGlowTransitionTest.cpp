/*
 * Drives an A to B glow transition by hand, one Update and one Draw per frame, and checks the
 * pixels it leaves behind. Both transition tests build their own style sheet, make it the shared
 * list's only entry before Start, and empty the list at the end. The last test calls the static
 * blur directly on small frames and needs no sheet.
 */
#include "game/ABGlowTransition.h"

#include <gtest/gtest.h>

#include "playfield/TransitionFrames.h"

namespace {

// The sheet as the list's only one: a game started earlier in this binary leaves the list over
// its own folder.
void OnlyGlowSheet(CABGlowTransitionStyleSheet* sheet, const char* name) {
  GetGlowStyleSheetList().SetSource(nullptr, "Resources/NoGlowSheets", 0);
  GetGlowStyleSheetList().RemoveAll();
  GetGlowStyleSheetList().AddWithObject(sheet, name);
}

}  // namespace

TEST(ABGlowTransition, NinePreparationFramesThenThreeInstantFades) {
  auto a = MakeRandomFrame(16, 9, 51);
  auto b = MakeRandomFrame(16, 9, 52);
  auto target = MakeFlatFrame(16, 9, 0xFF445566u);
  auto* sheet = new CABGlowTransitionStyleSheet;
  // With all three times at zero, a single Update is enough to end a fade, so the fades take
  // exactly three frames after the nine of preparation.
  sheet->m_fTimeToFadeToGlowA = sheet->m_fTimeToFadeToGlowB = sheet->m_fTimeToFadeToB = 0.0f;
  OnlyGlowSheet(sheet, "Instant");
  CABGlowTransition glow;
  glow.Start(a.get(), b.get());
  for (int frame = 1; frame <= 9; ++frame) {
    glow.Update(1.0f / 60.0f);
    glow.Draw(target.get());
    EXPECT_EQ(PixelAt(*target, 3, 3), 0x445566u) << frame;
  }
  EXPECT_EQ(glow.GetStage(), 5);
  for (int draw = 1; draw <= 3; ++draw) {
    // Asked before the Update, so the transition must still be running until the third fade is
    // drawn.
    EXPECT_FALSE(glow.IsFinished()) << draw;
    glow.Update(1.0f / 60.0f);
    glow.Draw(target.get());
  }
  EXPECT_TRUE(glow.IsFinished());
  EXPECT_EQ(WorstGap(*target, *b), 0);
  GetGlowStyleSheetList().RemoveAll();
}

TEST(ABGlowTransition, NoThresholdsGiveTheInnerColourEverywhere) {
  auto a = MakeRandomFrame(13, 7, 53);
  auto b = MakeRandomFrame(13, 7, 54);
  auto* sheet = new CABGlowTransitionStyleSheet;
  sheet->m_BoardDiffForFullGlow = sheet->m_TransitionsDiffForFullGlow = 0;
  OnlyGlowSheet(sheet, "Full");
  CABGlowTransition glow;
  glow.Start(a.get(), b.get());
  auto target = MakeFlatFrame(13, 7, 0);
  // A step of zero seconds still moves the preparation on: it goes by the number of calls, not by
  // elapsed time.
  for (int frame = 0; frame < 9; ++frame) {
    glow.Update(0.0f);
    glow.Draw(target.get());
  }
  for (CFrame* frame : {&glow.GetGlowFrameA(), &glow.GetGlowFrameB()})
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(PixelAt(*frame, x, y), 0xFFFFF0u) << x << "," << y;
  GetGlowStyleSheetList().RemoveAll();
}

TEST(ABGlowTransition, TheBlurIsBinomialAndShortLinesRepeatTheirLastValue) {
  CFrame line;
  line.Create(5, 1, 32);
  auto* pixels = reinterpret_cast<uint32_t*>(line.GetPixels());
  const uint32_t impulse[5] = {0, 0, 255, 0, 0};
  for (int i = 0; i < 5; ++i) pixels[i] = impulse[i] << 24;
  CABGlowTransition::BlurAlphaRows(&line, 1);
  // A size of 1 weighs the neighbours 1, 2, 1 over 4 and rounds down: 255 * 2 / 4 gives 127 and
  // 255 / 4 gives 63.
  const uint32_t expected[5] = {0, 63, 127, 63, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pixels[i] >> 24, expected[i]) << i;

  // Kernels far wider than the frame: a flat alpha stays flat, nothing is read outside.
  CFrame small;
  small.Create(3, 3, 32);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x)
      (reinterpret_cast<uint32_t*>(small.GetPixels()) + small.GetRowTable()[y])[x] = 0x80000000u;
  CABGlowTransition::BlurAlphaRows(&small, 27);
  CABGlowTransition::BlurAlphaColumns(&small, 16);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x)
      EXPECT_EQ((reinterpret_cast<uint32_t*>(small.GetPixels()) + small.GetRowTable()[y])[x] >> 24, 0x80u);
}
