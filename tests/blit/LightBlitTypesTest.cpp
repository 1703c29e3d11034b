/*
 * Checks which kernels the amplify, black-bias and test-light blit types choose, and which pixels
 * those kernels leave. Tests that depend on the processor construct their own types, so that the
 * choice is not taken from an instance made earlier under another setting. The others use the
 * shared instances, and those that change the alpha or the palette put them back at the end, since
 * that state would carry over into later tests. Run-length sources are built by hand with the
 * builders of the reference model.
 */
#include "blit/LightBlitTypes.h"

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "ReferenceModel.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/LightBlend.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/RunLength.h"
#include "core/CpuInfo.h"

using refmodel::GetRaw;
using refmodel::MakeFrame;
using refmodel::SetRaw;

namespace {

// Forces the plain kernels for one scope. The member initialiser reads the old setting before the
// constructor body overwrites it, and the destructor restores it even when a failed assertion
// leaves the test early.
struct PlainKernels {
  bool saved = GetCpuInfo().ArePlainKernelsForced();
  PlainKernels() { GetCpuInfo().SetPlainKernelsForced(true); }
  ~PlainKernels() { GetCpuInfo().SetPlainKernelsForced(saved); }
};

// A kind-4 frame of one row: opaque runs then translucent runs after them.
std::unique_ptr<CFrame> TranslucentRow(uint32_t opaqueValue, uint32_t translucentValue, uint8_t alpha) {
  refmodel::RunPlaneBuilder opaque(2), translucent(2);
  refmodel::AlphaPlaneBuilder alphas;
  // The opaque plane covers columns 0 and 1 and the translucent one columns 2 and 3. Both still
  // account for the full width of 4 through their skips.
  opaque.BeginRow();
  opaque.Fill(2, opaqueValue);
  opaque.Skip(2);
  translucent.BeginRow();
  alphas.BeginRow();
  translucent.Skip(2);
  translucent.Fill(2, translucentValue);
  // A fill run takes one alpha byte for the whole run, not one per pixel.
  alphas.Add(alpha);
  // Slot 3 stays null here because MakeRunFrame puts the alpha plane there.
  refmodel::RunPlaneBuilder* planes[5] = {&opaque, nullptr, nullptr, nullptr, &translucent};
  return refmodel::MakeRunFrame(4, 1, kFormat16 | kFormatRunLengthTranslucent, planes, &alphas);
}

}  // namespace

TEST(LightBlitTypes, TestLightChoosesTheBlackBiasKernels) {
  CBlackBiasBlitType* blackBias = GetBlackBiasBlitType();
  CBlackBiasBlitType* testLight = GetTestLightBlitType();
  ASSERT_NE(blackBias, testLight);
  const KernelCache& cache = blackBias->GetKernelCache();
  // The loop walks the black-bias entries only, so an extra kernel in the test-light type would
  // show up just in the counts.
  ASSERT_EQ(cache.GetCount(), testLight->GetKernelCache().GetCount());
  for (int32_t i = 0; i < cache.GetCount(); ++i) {
    const KernelEntry& e = cache.GetAt(i);
    EXPECT_EQ(testLight->FindKernel(e.sourceDepth, e.sourceKind, e.destDepth, e.destKind), e.kernel) << i;
  }
  for (CBlitType* type :
       {static_cast<CBlitType*>(GetAmplifyLightBlitType()), static_cast<CBlitType*>(blackBias)})
    EXPECT_EQ(type->FindKernel(8, 0, 16, 0), nullptr) << "8 bits onto 16 has no light kernel";
  EXPECT_EQ(GetAmplifyLightBlitType()->FindKernel(32, 0, 16, 0), nullptr);
  EXPECT_EQ(blackBias->FindKernel(32, 0, 16, 0), &TransparentBlit32To16);
}

TEST(LightBlitTypes, TwinsChosenByTheProcessor) {
  {
    // Must be declared before the types below, which pick their kernels under the forced setting.
    PlainKernels plain;
    CAmplifyLightBlitType amplify;
    EXPECT_EQ(amplify.FindKernel(16, 0, 16, 0), &NormalBlit16To16);
    EXPECT_EQ(amplify.FindKernel(16, 4, 16, 0), &AmplifyPlaneBlend565);
    CBlackBiasBlitType blackBias;
    EXPECT_EQ(blackBias.FindKernel(16, 4, 16, 0), &RunLengthBlit16To16);
  }
  if (GetCpuInfo().HasMMX()) {
    CAmplifyLightBlitType amplify;
    EXPECT_EQ(amplify.FindKernel(16, 0, 16, 0), &LightLevelBlend565);
    EXPECT_EQ(amplify.FindKernel(16, 4, 16, 0), &AmplifyPlaneBlend565Mmx);
  }
}

TEST(LightBlitTypes, AmplifyTables) {
  GetAmplifyLightBlitType();
  EXPECT_EQ(AmplifyRed565[31 * 32 + 31], 31u << 11);
  // The index is destination * 32 + source: destination 1 with source 31 gives 1 + 1 * 31 / 31 =
  // 2. Swapped, it would saturate at 31.
  EXPECT_EQ(AmplifyRed565[1 * 32 + 31], 2u << 11);
  EXPECT_EQ(AmplifyRed565[31 * 32 + 0], 31u << 11);
  EXPECT_EQ(AmplifyGreen565[8 * 32 + 31], 16u << 6);
  EXPECT_EQ(AmplifyLight565(0x0000, 0xFFFF), 0x0000u);
  EXPECT_EQ(AmplifyLight565(0xFFFF, 0x0000), 0xFFDFu) << "unchanged but the lowest green bit";
  // 0x4208 holds 8 in each channel when green is counted in 5 bits, and a full source doubles it
  // to 16.
  EXPECT_EQ(AmplifyLight565(0x4208, 0xFFFF), (16u << 11) | (16u << 6) | 16u);
  EXPECT_EQ(AmplifyLight565(0xFFFF, 0xFFFF), 0xFFDFu);
}

TEST(LightBlitTypes, AmplifyRunLengthLayers) {
  CAmplifyLightBlitType* amplify = GetAmplifyLightBlitType();
  auto source = TranslucentRow(0xFFFF, 0x1234, 3);
  auto dest = MakeFrame(4, 1, 16);
  for (int32_t x = 0; x < 4; ++x) SetRaw(*dest, x, 0, 0x4208);
  dest->Blit(source.get(), CRect{0, 0, 4, 1}, CRect{0, 0, 4, 1}, amplify);
  EXPECT_EQ(GetRaw(*dest, 0, 0), AmplifyLight565(0x4208, 0xFFFF));
  EXPECT_EQ(GetRaw(*dest, 2, 0), 0xFFFFu) << "translucent pixels turn white";

  // Just under 1 the blit leaves the amplifying path and blends by level instead.
  amplify->SetAlpha(0.999f);
  for (int32_t x = 0; x < 4; ++x) SetRaw(*dest, x, 0, 0x4208);
  dest->Blit(source.get(), CRect{0, 0, 4, 1}, CRect{0, 0, 4, 1}, amplify);
  amplify->SetAlpha(1.0f);
  // Red shows the difference: 8 + floor(23 * 31 / 32) = 30, while amplifying 8 by 31 gives 16.
  EXPECT_EQ(GetRaw(*dest, 0, 0), Blend565(0x4208, 0xFFFF, 255)) << "a short fill run blends by the level";
  EXPECT_NE(GetRaw(*dest, 0, 0), AmplifyLight565(0x4208, 0xFFFF));
  EXPECT_EQ(GetRaw(*dest, 3, 0), 0xFFFFu) << "at any alpha";
}

TEST(LightBlitTypes, TableBlendsAndPlaneSlots) {
  CBlackBiasBlitType* blackBias = GetBlackBiasBlitType();
  auto source = MakeFrame(3, 1, 8);
  auto dest = MakeFrame(3, 1, 8);
  for (int32_t x = 0; x < 3; ++x) {
    SetRaw(*source, x, 0, 10 + x);
    SetRaw(*dest, x, 0, 20 + x);
  }
  dest->Blit(source.get(), CRect{0, 0, 3, 1}, CRect{0, 0, 3, 1}, blackBias);
  EXPECT_EQ(GetRaw(*dest, 0, 0), 20u) << "no blend table: nothing is drawn";

  CPalette* table = blackBias->GetPalette();
  table->SetKind(CPalette::kPairTable);
  // The row, i >> 8, is the source and the low byte the destination, so this table hands back the
  // destination.
  for (int32_t i = 0; i < 65536; ++i) table->GetData()[i] = static_cast<uint8_t>(i);  // [s][d] = d
  for (float a : {1.0f, 0.3f}) {
    blackBias->SetAlpha(a);
    dest->Blit(source.get(), CRect{0, 0, 3, 1}, CRect{0, 0, 3, 1}, blackBias);
    EXPECT_EQ(GetRaw(*dest, 1, 0), 21u) << "a table of [s][d] = d leaves the destination";
  }
  for (int32_t i = 0; i < 65536; ++i)
    table->GetData()[i] = static_cast<uint8_t>((i >> 8) + 1);  // [s][d] = s + 1
  blackBias->SetAlpha(0.5f);
  dest->Blit(source.get(), CRect{0, 0, 3, 1}, CRect{0, 0, 3, 1}, blackBias);
  // Source pixel 2 holds 12, and the table answers 12 + 1 whatever the alpha.
  EXPECT_EQ(GetRaw(*dest, 2, 0), 13u) << "the same at every alpha";
  // The table pointer is set only for the length of a blit.
  EXPECT_EQ(CurrentLightTable, nullptr);

  // Five-level source: only plane 0, drawn in slot 0 at full opacity and in slot 2 at alpha 0.5.
  refmodel::RunPlaneBuilder plane0(1);
  // One literal run covers the full width of 3, so no skips are needed.
  plane0.BeginRow();
  plane0.Literal({1, 2, 3});
  refmodel::RunPlaneBuilder* planes[5] = {&plane0, nullptr, nullptr, nullptr, nullptr};
  auto runs = refmodel::MakeRunFrame(3, 1, kFormat8 | kFormatRunLength5Level, planes);
  ASSERT_NE(runs, nullptr);
  blackBias->SetAlpha(1.0f);
  for (int32_t x = 0; x < 3; ++x) SetRaw(*dest, x, 0, 50);
  dest->Blit(runs.get(), CRect{0, 0, 3, 1}, CRect{0, 0, 3, 1}, blackBias);
  EXPECT_EQ(GetRaw(*dest, 1, 0), 3u) << "slot 0 through the table";
  blackBias->SetAlpha(0.5f);
  for (int32_t x = 0; x < 3; ++x) SetRaw(*dest, x, 0, 50);
  dest->Blit(runs.get(), CRect{0, 0, 3, 1}, CRect{0, 0, 3, 1}, blackBias);
  EXPECT_EQ(GetRaw(*dest, 1, 0), 50u) << "slots 1 to 4 have no offset tables and draw nothing";
  blackBias->SetAlpha(0.1f);
  dest->Blit(runs.get(), CRect{0, 0, 3, 1}, CRect{0, 0, 3, 1}, blackBias);
  EXPECT_EQ(GetRaw(*dest, 1, 0), 50u) << "step 5 draws nothing";
  blackBias->SetAlpha(1.0f);
  table->SetKind(CPalette::kEmpty);
}

TEST(LightBlitTypes, LevelBlendGroupsFromTheRowStart) {
  if (!GetCpuInfo().HasMMX()) GTEST_SKIP() << "the four-pixel kernel is registered with MMX only";
  CAmplifyLightBlitType amplify;
  auto source = MakeFrame(7, 1, 16);
  auto dest = MakeFrame(7, 1, 16);
  for (int32_t x = 0; x < 7; ++x) SetRaw(*source, x, 0, 0xFFFF);
  amplify.SetAlpha(0.999f);
  // Seven pixels make one group of four and three singles. The group reaches full white at level
  // 255, but a single stops at red floor(31 * 31 / 32) = 30.
  dest->Blit(source.get(), CRect{0, 0, 7, 1}, CRect{0, 0, 7, 1}, &amplify);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(GetRaw(*dest, x, 0), 0xFFFFu) << x;
  for (int32_t x = 4; x < 7; ++x) EXPECT_EQ(GetRaw(*dest, x, 0), Blend565(0, 0xFFFF, 255)) << x;
  amplify.SetAlpha(1.0f);
  for (int32_t x = 0; x < 7; ++x) SetRaw(*source, x, 0, 0x1234u + x);
  dest->Blit(source.get(), CRect{0, 0, 7, 1}, CRect{0, 0, 7, 1}, &amplify);
  EXPECT_EQ(GetRaw(*dest, 6, 0), 0x123Au) << "alpha 1 copies";
}
