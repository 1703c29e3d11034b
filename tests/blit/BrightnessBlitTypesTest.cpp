/*
 * Checks the blit types that brighten, darken or convert to 5-5-5, and the choice among them for a
 * screen brightness factor. Setting a level on one of them writes the global BlitTint, which the
 * pixel results then depend on, so tests set the level right before drawing and restore the tint
 * at the end. Most pixel checks draw a single pixel through BlitOne, given source depth and value,
 * then destination depth and value. The last test follows a factor from level to kind to the
 * object that draws.
 */
#include "blit/BrightnessBlitTypes.h"

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "ReferenceModel.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/LightBlitTypes.h"
#include "blit/NormalBlitType.h"
#include "core/CpuInfo.h"

using refmodel::BlitOne;
using refmodel::GetRaw;
using refmodel::MakeFrame;
using refmodel::SetRaw;

namespace {

// Restores just the tint. The levels stay in the shared blit type objects, so a test must set its
// own before relying on one.
struct TintScope {
  uint32_t saved = BlitTint;
  ~TintScope() { BlitTint = saved; }
};

}  // namespace

TEST(BrightnessBlitTypes, LevelsClampAndSetTheTint) {
  TintScope tint;
  CBrightenBlitType* brighten = GetBrightenBlitType();
  brighten->SetBrightnessLevel(300);
  EXPECT_EQ(brighten->GetBrightnessLevel(), 255);
  brighten->SetBrightnessLevel(-5);
  EXPECT_EQ(brighten->GetBrightnessLevel(), 0);
  brighten->SetBrightnessLevel(16);
  EXPECT_EQ(BlitTint, 0xFF101010u);
  GetDarkenBlitType()->SetBrightnessLevel(16);
  // Darkening stores the complement: 255 - 16 is 239, or 0xEF, in each channel.
  EXPECT_EQ(BlitTint, 0xFFEFEFEFu);
}

TEST(BrightnessBlitTypes, PixelRules) {
  TintScope tint;
  BuildBlitColorTables();
  CBrightenBlitType* brighten = GetBrightenBlitType();
  CDarkenBlitType* darken = GetDarkenBlitType();
  // White cannot get brighter and black cannot get darker at any of these levels, so a wrap in a
  // channel would show at once.
  for (int32_t level : {0, 8, 100, 255}) {
    brighten->SetBrightnessLevel(level);
    EXPECT_EQ(BlitOne(16, 0xFFFF, 16, 0, brighten), 0xFFFFu);
    darken->SetBrightnessLevel(level);
    EXPECT_EQ(BlitOne(16, 0x0000, 16, 0x1234, darken), 0x0000u);
  }
  darken->SetBrightnessLevel(7);
  // Green starts at 32 and becomes 32 + floor(-32 / 64) = 31, while red and blue keep their 16.
  EXPECT_EQ(BlitOne(16, 0x8410, 16, 0, darken), 0x83F0u) << "a5 = 0, a6 = 1: only green moves";
  darken->SetBrightnessLevel(0);
  EXPECT_EQ(BlitOne(24, 0xFFFFFF, 24, 0, darken), 0xFEFEFEu) << "a level of 0 still scales by 255 / 256";
  brighten->SetBrightnessLevel(16);
  // 0x10 + 0x10 is 0x20; 0xF8 + 0x10 would be 0x108 and stops at 0xFF.
  EXPECT_EQ(BlitOne(24, 0x10F8FF, 32, 0x12345678, brighten), 0x0020FFFFu) << "saturating, alpha 0";
  // Level 16 gives 16 >> 3 = 2 for red and blue and 16 >> 2 = 4 for green, which is 0x1082 before
  // widening.
  EXPECT_EQ(BlitOne(16, 0x0000, 32, 0x7F000000, brighten), 0x7F000000u | refmodel::Expand565(0x1082))
      << "16 onto 32 keeps the destination alpha";
  // 8-bit and 24-bit sources onto 16 bits draw as "Normal" does.
  EXPECT_EQ(brighten->FindKernel(8, 0, 16, 0), &NormalBlit8To16);
  EXPECT_EQ(brighten->FindKernel(24, 0, 16, 0), &NormalBlit24To16);
  // The level of 16 leaves no trace here: 7 * 31 / 255 and 3 * 63 / 255 each round to 1.
  EXPECT_EQ(BlitOne(24, 0x070307, 16, 0, brighten), 0x0821u);
  // The alpha byte depends on which kernel runs, so the expected value follows the CPU setting.
  const uint32_t mmxAlpha = GetCpuInfo().HasMMX() ? 0xFF000000u : 0;
  EXPECT_EQ(BlitOne(32, 0x00101010, 32, 0, brighten), mmxAlpha | 0x202020u);
}

TEST(BrightnessBlitTypes, FiveFiveFive) {
  TintScope tint;
  BuildBlitColorTables();
  CConvert555BlitType* convert = GetConvert555BlitType();
  EXPECT_EQ(ConvertPixel555(0xFFFF), 0x7FFFu);
  // Green loses its lowest bit on the way to five bits, so a lone green step vanishes.
  EXPECT_EQ(ConvertPixel555(0x0020), 0u);
  EXPECT_EQ(BlitOne(16, 0xFFFF, 16, 0, convert), 0x7FFFu);
  EXPECT_EQ(BlitOne(32, 0xFFFFFFFF, 16, 0, convert), 0x7FFFu);
  // 7 >> 3 is 0 for red and blue, whereas the 24-bit path below rounds 0.85 up to 1.
  EXPECT_EQ(BlitOne(32, 0x00070307, 16, 0x1234, convert), 0u) << "32-bit sources keep the top five bits";
  EXPECT_EQ(BlitOne(24, 0x070307, 16, 0, convert), 0x0401u) << "24-bit sources round";
  CPalette game;
  game.SetKind(CPalette::kColors);
  game.SetEntry(2, 255, 0, 0);
  BuildPaletteColorTables(game);
  EXPECT_EQ(BlitOne(8, 2, 16, 0, convert), 0x7C00u);
  CPalette empty;
  // Clears the shared palette tables so that later tests do not see these colours.
  BuildPaletteColorTables(empty);

  // The four-pixel form saturates the 6-bit green before dropping its low bit: one green step apart.
  GetBrighten555BlitType()->SetBrightnessLevel(4);
  EXPECT_EQ(BlitOne(16, 0x0020, 16, 0, GetBrighten555BlitType()), 0u)
      << "a single pixel takes the plain rule";
  if (GetCpuInfo().HasMMX()) {
    // Twelve pixels leave room for a full aligned group even if up to three go singly at the
    // start.
    auto source = MakeFrame(12, 1, 16);
    auto dest = MakeFrame(12, 1, 16);
    for (int32_t x = 0; x < 12; ++x) SetRaw(*source, x, 0, 0x0020);
    dest->Blit(source.get(), CRect{0, 0, 12, 1}, CRect{0, 0, 12, 1}, GetBrighten555BlitType());
    int32_t grouped = 0;
    for (int32_t x = 0; x < 12; ++x) grouped += GetRaw(*dest, x, 0) == 0x0020u;
    EXPECT_GE(grouped, 4) << "at least one aligned group of four";
  }
}

TEST(BrightnessBlitTypes, ScreenChoice) {
  // Above 1 the excess is scaled by 128, and the fraction is cut towards zero: 0.02 * 128 is 2.56,
  // giving 2. Below 1, -0.1 * 255 is -25.5, giving -25.
  EXPECT_EQ(ScreenBrightnessLevel(1.02f), 2);
  EXPECT_EQ(ScreenBrightnessLevel(1.05f), 6);
  EXPECT_EQ(ScreenBrightnessLevel(0.9f), -25) << "negative levels scale by 255";
  EXPECT_EQ(ScreenBrightnessLevel(0.999f), 0);

  // 5-6-5 screens switch at 4 steps, all others at 8.
  struct Case {
    float factor;
    uint32_t bits;
    bool is565;
    ScreenBlitKind kind;
    int32_t level;
  };
  // The level comes back positive for darkening and 0 when no change is made. A factor of 0.985
  // gives -3, too small for 5-6-5, and 0.97 gives -7, too small for 5-5-5. Those 16-bit 5-5-5
  // screens still get the conversion. The level 12672 from factor 100 is not limited here; the
  // setter does that.
  const Case cases[] = {
      {1.02f, 16, true, ScreenBlitKind::Normal, 0},      {1.02f, 16, false, ScreenBlitKind::Convert555, 0},
      {1.05f, 16, true, ScreenBlitKind::Brighten, 6},    {1.05f, 16, false, ScreenBlitKind::Convert555, 0},
      {1.05f, 32, true, ScreenBlitKind::Normal, 0},      {1.07f, 16, false, ScreenBlitKind::Brighten555, 8},
      {1.07f, 24, true, ScreenBlitKind::Brighten, 8},    {0.9f, 16, true, ScreenBlitKind::Darken, 25},
      {0.985f, 16, true, ScreenBlitKind::Normal, 0},     {0.98f, 16, true, ScreenBlitKind::Darken, 5},
      {0.98f, 32, true, ScreenBlitKind::Normal, 0},      {0.97f, 16, false, ScreenBlitKind::Convert555, 0},
      {0.96f, 16, false, ScreenBlitKind::Darken555, 10}, {0.96f, 32, false, ScreenBlitKind::Darken, 10},
      {2.0f, 8, true, ScreenBlitKind::Normal, 0},        {100.0f, 16, true, ScreenBlitKind::Brighten, 12672},
  };
  for (const Case& c : cases) {
    const ScreenBlitChoice choice = ChooseScreenBlit(c.factor, c.bits, c.is565);
    EXPECT_EQ(choice.kind, c.kind) << c.factor << " on " << c.bits << (c.is565 ? " 5-6-5" : " 5-5-5");
    EXPECT_EQ(choice.level, c.level) << c.factor << " on " << c.bits;
  }

  TintScope tint;
  CBlitType* chosen = ApplyScreenBlitChoice(ChooseScreenBlit(1.5f, 16, true), GetNormalBlitType());
  EXPECT_EQ(chosen, GetBrightenBlitType());
  // 0.5 * 128 is 64, which shows that applying the choice also sets the level on the shared
  // object.
  EXPECT_EQ(GetBrightenBlitType()->GetBrightnessLevel(), 64);
  EXPECT_EQ(ApplyScreenBlitChoice(ChooseScreenBlit(1.5f, 16, true), GetBlackBiasBlitType()),
            GetBlackBiasBlitType())
      << "other blit types pass through";
  EXPECT_EQ(ApplyScreenBlitChoice(ChooseScreenBlit(1.0f, 16, true), GetNormalBlitType()),
            GetNormalBlitType());
  // Even with unchanged brightness, "Normal" must be replaced here, since the screen expects 5-5-5
  // pixels.
  EXPECT_EQ(ApplyScreenBlitChoice(ChooseScreenBlit(1.0f, 16, false), GetNormalBlitType()),
            GetConvert555BlitType());
  // Factor 0 gives -255, so the darkest choice uses the full level.
  EXPECT_EQ(ApplyScreenBlitChoice(ChooseScreenBlit(0.0f, 16, false), GetNormalBlitType()),
            GetDarken555BlitType());
  EXPECT_EQ(GetDarken555BlitType()->GetBrightnessLevel(), 255);
}
