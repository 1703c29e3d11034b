/*
 * Checks the normal blit type pair by pair: which depth pairs have a kernel, how channels are
 * rounded, what alpha changes, and what happens while a table or palette is unfilled. BlitOne
 * sends a single pixel through a real blit, so an unchanged destination value shows that nothing
 * was drawn. The blit type and the lookup tables are shared, so tests that set an alpha or fill a
 * table return them to their empty or opaque state before they end.
 */
#include "blit/NormalBlitType.h"

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "ReferenceModel.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"

using refmodel::BlitOne;
using refmodel::GetRaw;
using refmodel::MakeFrame;
using refmodel::SetRaw;

namespace {

// Sets the alpha of a shared blit type for one scope, also when a failed assertion returns early.
// It goes back to 1 and not to the former value, so nested scopes would lose the outer alpha.
struct AlphaScope {
  CBlitType* type;
  explicit AlphaScope(CBlitType* t, float alpha) : type(t) { type->SetAlpha(alpha); }
  ~AlphaScope() { type->SetAlpha(1.0f); }
};

}  // namespace

TEST(NormalBlitType, RegisteredPairsAndPairsWithout) {
  CNormalBlitType* normal = GetNormalBlitType();
  // Pins the number of registered pairs, so adding or removing a kernel has to change this figure
  // too.
  EXPECT_EQ(normal->GetKernelCache().GetCount(), 20);
  EXPECT_EQ(normal->FindKernel(16, 0, 32, 0), &TransparentBlit16To32);
  EXPECT_EQ(normal->FindKernel(24, 0, 24, 0), &TransparentBlit24To24);
  EXPECT_EQ(normal->FindKernel(16, 4, 24, 0), &NormalBlitAlpha16To24);
  EXPECT_EQ(normal->FindKernel(32, 0, 8, 0), nullptr);
  EXPECT_EQ(normal->FindKernel(24, 4, 24, 0), nullptr);
  EXPECT_EQ(normal->FindKernel(8, 2, 24, 0), nullptr);
  EXPECT_EQ(normal->FindKernel(8, 2, 32, 0), nullptr);

  auto source = MakeFrame(2, 2, 32);
  auto dest = MakeFrame(2, 2, 8);
  // A marker value: it must survive, as this pair has no kernel to overwrite it.
  SetRaw(*dest, 0, 0, 7);
  EXPECT_TRUE(dest->Blit(source.get(), CRect{0, 0, 2, 2}, CRect{0, 0, 2, 2}, normal))
      << "no kernel is not a failure";
  EXPECT_EQ(GetRaw(*dest, 0, 0), 7u);
}

TEST(NormalBlitType, SixteenBitRoundsTwentyFourAndTruncatesThirtyTwo) {
  BuildBlitColorTables();
  CNormalBlitType* normal = GetNormalBlitType();
  EXPECT_EQ(BlitOne(24, 0xFFFFFF, 16, 0, normal), 0xFFFFu);
  // Truncation gives 7 >> 3 = 0 and 3 >> 2 = 0, so every channel becomes 0.
  EXPECT_EQ(BlitOne(32, 0xFF070307, 16, 0x1234, normal), 0u) << "high bits only";
  // Rounding gives 7 * 31 / 255 = 0.85 and 3 * 63 / 255 = 0.74, both up to 1, which packs to
  // 0x0821.
  EXPECT_EQ(BlitOne(24, 0x070307, 16, 0x1234, normal), 0x0821u) << "to nearest: 7 -> 1, 3 -> 1";
  EXPECT_EQ(BlitOne(32, 0x00FFFFFF, 16, 0, normal), 0xFFFFu) << "the alpha byte is not used";
  EXPECT_EQ(BlitOne(16, 0xFFFF, 24, 0, normal), 0xFFFFFFu);
  // An exception to rounding: 11 * 255 / 31 is 90.48, which would give 90.
  EXPECT_EQ(BlitOne(16, 11, 24, 0x123456, normal), 91u) << "blue 11 expands to 91";
  EXPECT_EQ(BlitOne(16, 0, 24, 0x123456, normal), 0u) << "0 is not a key for Normal";
  EXPECT_EQ(BlitOne(16, 0, 32, 0x123456, normal), 0xFF000000u);
  EXPECT_EQ(BlitOne(24, 0xABCDEF, 32, 0, normal), 0xFFABCDEFu);
  EXPECT_EQ(BlitOne(32, 0x12345678, 32, 0, normal), 0x12345678u);
}

TEST(NormalBlitType, OtherAlphaPaths) {
  BuildBlitColorTables();
  CNormalBlitType* normal = GetNormalBlitType();
  {
    AlphaScope scope(normal, 0.999f);
    ASSERT_EQ(normal->GetAlphaLevel(), 255);
    // The weight for 255 is 31/32 and 63/64, so white over black ends at 30, 62, 30, which is
    // 0xF7DE.
    EXPECT_EQ(BlitOne(16, 0xFFFF, 16, 0x0000, normal), Blend565(0, 0xFFFF, 255))
        << "a level of 255 still blends";
    EXPECT_NE(BlitOne(16, 0xFFFF, 16, 0x0000, normal), 0xFFFFu);
    EXPECT_EQ(BlitOne(24, 0x070307, 16, 0, normal), 0x0821u) << "24 to 16 converts as at alpha 1";
  }
  EXPECT_EQ(BlitOne(32, 0x00102030, 24, 0xAAAAAA, normal), 0x102030u)
      << "alpha 1 copies colour whatever its alpha";
  {
    AlphaScope scope(normal, 0.5f);
    // Below alpha 1 the pixel's own alpha counts, and 0 leaves the destination alone.
    EXPECT_EQ(BlitOne(32, 0x00102030, 24, 0xAAAAAA, normal), 0xAAAAAAu);
    EXPECT_EQ(BlitOne(32, 0xFF000000, 24, 0xFFFFFF, normal), BlendArgbOver24(0xFFFFFF, 0, 128));
    EXPECT_EQ(BlitOne(32, 0x12345678, 32, 0, normal), 0x12345678u) << "32 to 32 copies at any alpha";
  }
}

TEST(NormalBlitType, EightBitSources) {
  CNormalBlitType* normal = GetNormalBlitType();
  EXPECT_EQ(BlitOne(8, 0, 8, 9, normal), 0u) << "index 0 is copied like any other";
  CPalette* palette = normal->GetPalette();
  // The type's palette has no kind yet, so there are no colours to read.
  EXPECT_EQ(BlitOne(8, 5, 24, 0x123456, normal), 0x123456u) << "no palette colours: nothing is drawn";
  palette->SetKind(CPalette::kColors);
  palette->SetEntry(5, 0x11, 0x22, 0x33);
  palette->SetEntry(0, 0x44, 0x55, 0x66);
  EXPECT_EQ(BlitOne(8, 5, 24, 0, normal), 0x112233u);
  EXPECT_EQ(BlitOne(8, 0, 32, 0, normal), 0xFF445566u);
  // The palette pointer is set only while a blit runs.
  EXPECT_EQ(CurrentBlitPalette, nullptr);
  palette->SetKind(CPalette::kEmpty);

  CPalette game;
  game.SetKind(CPalette::kColors);
  game.SetEntry(3, 0, 0, 0);
  game.SetEntry(4, 255, 255, 255);
  BuildPaletteColorTables(game);
  // A black entry other than 0 takes blue 8 instead, which rounds to 1 in 5 bits and so stays
  // apart from the key 0.
  EXPECT_EQ(BlitOne(8, 3, 16, 0x1234, normal), 1u) << "black other than entry 0 is never the key";
  EXPECT_EQ(BlitOne(8, 4, 16, 0x1234, normal), 0xFFFFu);
  EXPECT_EQ(BlitOne(8, 0, 16, 0x1234, normal), 0u);
  CPalette empty;
  // Rebuilds the shared tables from an empty palette, so the colours above do not leak into later
  // tests.
  BuildPaletteColorTables(empty);
}

TEST(NormalBlitType, UnfilledTablesDrawNothing) {
  CNormalBlitType* normal = GetNormalBlitType();
  EXPECT_EQ(BlitOne(16, 0x1234, 8, 9, normal), 9u);
  EXPECT_EQ(BlitOne(24, 0x123456, 8, 9, normal), 9u);
  {
    AlphaScope scope(normal, 0.5f);
    EXPECT_EQ(BlitOne(8, 3, 8, 9, normal), 9u);
  }
  ColourIndexMap565.SetKind(CPalette::kInverse565);
  ColourIndexMap565.GetData()[0x1234] = 77;
  GetDefaultPalette().SetKind(CPalette::kInverse555);
  BuildBlitColorTables();
  // The channel tables must be built before this line, as they give the 5-5-5 index of red 0x12,
  // green 0x34 and blue 0x56.
  GetDefaultPalette().GetData()[Blue5Table[0x56] + Green555Table[0x34] + Red555Table[0x12]] = 66;
  LookupTableA.SetKind(CPalette::kPairTable);
  // Destination 9 picks the row and source 3 the column.
  LookupTableA.GetData()[9 * 256 + 3] = 55;
  EXPECT_EQ(BlitOne(16, 0x1234, 8, 9, normal), 77u);
  EXPECT_EQ(BlitOne(24, 0x123456, 8, 9, normal), 66u);
  {
    AlphaScope scope(normal, 0.5f);
    EXPECT_EQ(BlitOne(8, 3, 8, 9, normal), 55u) << "table [destination][source]";
  }
  ColourIndexMap565.SetKind(CPalette::kEmpty);
  GetDefaultPalette().SetKind(CPalette::kEmpty);
  LookupTableA.SetKind(CPalette::kEmpty);
}

TEST(NormalBlitType, TranslucentRunLengthOntoTwentyFourIsOpaque) {
  refmodel::RunPlaneBuilder opaque(2), translucent(2);
  refmodel::AlphaPlaneBuilder alpha;
  opaque.BeginRow();
  opaque.Fill(2, 0xF800);
  opaque.Skip(2);
  translucent.BeginRow();
  alpha.BeginRow();
  translucent.Skip(2);
  translucent.Literal({0x001F, 0x07E0});
  // A literal run takes one alpha byte per pixel, so the two pixels get 1 and 128.
  alpha.Add(1);
  alpha.Add(128);
  refmodel::RunPlaneBuilder* planes[5] = {&opaque, nullptr, nullptr, nullptr, &translucent};
  auto source = refmodel::MakeRunFrame(4, 1, kFormat16 | kFormatRunLengthTranslucent, planes, &alpha);
  ASSERT_NE(source, nullptr);
  auto dest = MakeFrame(4, 1, 24);
  for (float a : {1.0f, 0.25f}) {
    AlphaScope scope(GetNormalBlitType(), a);
    // A grey background, so that any blending would show up in the channels expected to be 0 or
    // 255.
    dest->FillBytes(0x40);
    dest->Blit(source.get(), CRect{0, 0, 4, 1}, CRect{0, 0, 4, 1}, GetNormalBlitType());
    EXPECT_EQ(GetRaw(*dest, 0, 0), 0xFF0000u);
    EXPECT_EQ(GetRaw(*dest, 2, 0), 0x0000FFu) << "alpha 1 of 255 still draws fully";
    EXPECT_EQ(GetRaw(*dest, 3, 0), 0x00FF00u);
  }
}
