/*
 * Runs span kernels directly through their function tables and compares the bytes they write with
 * per-pixel formulas or fixed values. A set holds one handler per run length for literal runs,
 * which read source and alpha bytes, and one for fills, which repeat a single value. The caller
 * picks the entry by run length and passes the length again as the count. Some kernels also read
 * global state, namely the current alpha row, two lookup tables and the palette tables, so a test
 * must set that state before the call and put it back afterwards.
 */
#include "blit/SpanKernels.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"

namespace {

constexpr int kGuard = 8;

// A destination with guard bytes on both sides, to see that a kernel writes exactly its pixels.
struct Buffer {
  std::vector<uint8_t> bytes;
  explicit Buffer(int size, uint8_t fill = 0x5A) : bytes(size + 2 * kGuard, fill) {}
  uint8_t* data() { return bytes.data() + kGuard; }
  // The size must be the payload size given to the constructor for the second check to land on the
  // trailing guard. A smaller size moves that check into the payload.
  bool GuardsIntact(int size, uint8_t fill = 0x5A) const {
    for (int i = 0; i < kGuard; ++i)
      if (bytes[i] != fill || bytes[kGuard + size + i] != fill) return false;
    return true;
  }
};

// Adds the five standalone sets, which are not part of SpanKernelTable, so that a loop over the
// result reaches them too. The pointers refer to the global sets themselves, not to copies.
std::vector<SpanKernelSet*> AllSets() {
  std::vector<SpanKernelSet*> sets;
  for (auto& set : SpanKernelTable) sets.push_back(&set);
  for (SpanKernelSet* single : {&SpanPalette8To565Set, &SpanOpaque565To32Set, &SpanAlpha565To32Set,
                                &SpanOpaque565To24Set, &SpanAlpha565To24Set})
    sets.push_back(single);
  return sets;
}

// Restores the alpha row saved at construction, even when an ASSERT leaves the test early. The
// lookup tables are not saved: they end up empty whatever they held before.
struct TableScope {
  const uint32_t* saved = AlphaLevelRow;
  ~TableScope() {
    AlphaLevelRow = saved;
    LookupTableA.SetKind(CPalette::kEmpty);
    LookupTableB.SetKind(CPalette::kEmpty);
  }
};

}  // namespace

TEST(SpanKernels, UnitsAndCompleteRows) {
  CompleteSpanKernelTable();
  // The second call is deliberate: completing a table that is already complete must still leave
  // the rows as checked below.
  CompleteSpanKernelTable();
  // Bytes per pixel in set order: five 8-bit sets, seven 16-bit sets, then four 24-bit sets.
  const uint8_t units[SpanSetCount] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};
  for (int k = 0; k < SpanSetCount; ++k) {
    EXPECT_EQ(SpanKernelTable[k].sourceUnit, units[k]) << k;
    EXPECT_EQ(SpanKernelTable[k].destUnit, units[k]) << k;
    // Entries from 17 up share one handler, so that handler must take its length from the count
    // argument and not from its position in the row.
    for (int n = 17; n < 64; ++n) {
      EXPECT_EQ(SpanKernelTable[k].literal[n], SpanKernelTable[k].literal[17])
          << "row " << 2 * k << " entry " << n;
      EXPECT_EQ(SpanKernelTable[k].fill[n], SpanKernelTable[k].fill[17]);
    }
  }
  for (int n = 0; n < 64; ++n) EXPECT_EQ(SpanAlpha565To24Set.literal[n], SpanAlpha565To24Set.literal[0]);
  EXPECT_EQ(SpanOpaque565To32Set.destUnit, 4);
  EXPECT_EQ(SpanPalette8To565Set.sourceUnit, 1);
}

TEST(SpanKernels, LengthZeroWritesNothingInAnyRow) {
  TableScope scope;
  AlphaLevelRow = AlphaMultiplyTable[128];
  const std::vector<uint8_t> src(256, 0xC3);
  const std::vector<uint8_t> alpha(64, 0x80);
  for (SpanKernelSet* set : AllSets()) {
    Buffer dst(64);
    set->literal[0](dst.data(), src.data(), alpha.data(), 0);
    set->fill[0](dst.data(), 0xFFFF, 0x80, 0);
    // Size 0 puts the second check on the first eight payload bytes, so this also shows that
    // nothing was written at the start of the run.
    EXPECT_TRUE(dst.GuardsIntact(0));
    EXPECT_EQ(dst.data()[0], 0x5A);
  }
}

TEST(SpanKernels, Alpha565MmxSplitsGroupsFromRunStart) {
  const uint32_t d = 0x0000, s = 0xFFFF;
  uint8_t dst[10], src[10];
  const uint8_t alpha[5] = {255, 255, 255, 255, 255};
  for (int i = 0; i < 5; ++i) {
    PixelStore16(dst + 2 * i, d);
    PixelStore16(src + 2 * i, s);
  }
  // Five pixels make one group of four plus a single pixel. Grouping from the start leaves the
  // fifth pixel to the scalar blend; grouping from the end would leave the first one instead, and
  // the checks below would fail.
  SpanKernelTable[SpanAlpha565Mmx].literal[5](dst, src, alpha, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelLoad16(dst + 2 * i), 0xFFFFu) << "group pixel " << i;
  EXPECT_EQ(PixelLoad16(dst + 8), Blend565(d, s, 255)) << "the fifth pixel takes the scalar blend";
  EXPECT_NE(Blend565(d, s, 255), 0xFFFFu) << "the plain set does not reproduce the source at 255";

  // The first kernel has overwritten the destination, so it is reset before the plain set blends
  // onto it.
  for (int i = 0; i < 5; ++i) PixelStore16(dst + 2 * i, d);
  SpanKernelTable[SpanAlpha565].literal[5](dst, src, alpha, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelLoad16(dst + 2 * i), Blend565(d, s, 255));
}

TEST(SpanKernels, LongRunsMatchThePixelRule) {
  TableScope scope;
  AlphaLevelRow = AlphaMultiplyTable[200];
  // 16 is the last length before the shared entries, 17 the first shared one and 63 the last entry
  // of the row.
  for (int n : {16, 17, 63}) {
    std::vector<uint8_t> src(3 * n), alpha(n), dst(3 * n), ref;
    for (int i = 0; i < 3 * n; ++i) {
      src[i] = static_cast<uint8_t>(i * 37 + 11);
      dst[i] = static_cast<uint8_t>(i * 101 + 3);
    }
    for (int i = 0; i < n; ++i) alpha[i] = static_cast<uint8_t>(i * 29);
    // The kernel blends in place, so the old destination has to be kept to compute the expected
    // pixels.
    ref = dst;
    SpanKernelTable[SpanScaledAlpha24].literal[n](dst.data(), src.data(), alpha.data(), n);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(
          PixelLoad24(dst.data() + 3 * i),
          Blend24(PixelLoad24(ref.data() + 3 * i), PixelLoad24(src.data() + 3 * i), AlphaLevelRow[alpha[i]]))
          << "n " << n << " pixel " << i;
  }
}

TEST(SpanKernels, FillsWriteExactlyTheirPixels) {
  Buffer dst24(3 * 40);
  SpanKernelTable[SpanPlain24].fill[40](dst24.data(), 0x123456, 0, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(PixelLoad24(dst24.data() + 3 * i), 0x123456u);
  EXPECT_TRUE(dst24.GuardsIntact(3 * 40));

  for (int n = 1; n < 64; ++n) {
    Buffer dst8(n), dst16(2 * n);
    SpanKernelTable[SpanPlain8].fill[n](dst8.data(), 0x77, 0, n);
    SpanKernelTable[SpanPlain16].fill[n](dst16.data(), 0xBEEF, 0, n);
    EXPECT_TRUE(dst8.GuardsIntact(n)) << n;
    EXPECT_TRUE(dst16.GuardsIntact(2 * n)) << n;
    // Together with the guards this pins the end of the run: one pixel too many would change a
    // guard byte, one too few would leave 0x5A here.
    EXPECT_EQ(dst8.data()[n - 1], 0x77);
    EXPECT_EQ(PixelLoad16(dst16.data() + 2 * (n - 1)), 0xBEEFu);
  }
}

TEST(SpanKernels, ConversionRows) {
  uint8_t src[4];
  PixelStore16(src, 0xFFFF);
  PixelStore16(src + 2, 11);
  const uint8_t alpha[2] = {0, 7};
  uint8_t d24[6] = {};
  SpanAlpha565To24Set.literal[2](d24, src, alpha, 2);
  EXPECT_EQ(PixelLoad24(d24), 0xFFFFFFu) << "the alpha bytes are not used";
  // Repeating the high bits would give 88 + 2 = 90, so 91 shows that the kernel uses a different
  // expansion.
  EXPECT_EQ(PixelLoad24(d24 + 3), 91u);
  uint8_t d32[8] = {};
  SpanAlpha565To32Set.literal[2](d32, src, alpha, 2);
  // An alpha of 0 does not skip the pixel or scale its colour; the alpha byte is simply stored
  // above the expanded colour.
  EXPECT_EQ(PixelLoad32(d32), 0x00FFFFFFu);
  EXPECT_EQ(PixelLoad32(d32 + 4), 0x07000000u | 91u);
  // Entry 9 is called with a count of 2, and d32 has room for just two pixels, so the handler must
  // obey the count.
  SpanOpaque565To32Set.fill[9](d32, 0xFFFF, 0, 2);
  EXPECT_EQ(PixelLoad32(d32 + 4), 0xFFFFFFFFu);

  CPalette colours;
  colours.SetKind(CPalette::kColors);
  colours.SetEntry(9, 255, 0, 0);
  BuildPaletteColorTables(colours);
  const uint8_t idx[2] = {9, 0};
  // Starts non-zero so that index 0 is seen to write 0 rather than to be skipped.
  uint8_t d16[4] = {1, 1, 1, 1};
  SpanPalette8To565Set.literal[2](d16, idx, nullptr, 2);
  EXPECT_EQ(PixelLoad16(d16), 0xF800u);
  EXPECT_EQ(PixelLoad16(d16 + 2), 0u) << "entry 0 is 0";
  CPalette empty;
  BuildPaletteColorTables(empty);
}

TEST(SpanKernels, LookupRowsReadTheirTableOrDrawNothing) {
  TableScope scope;
  const uint8_t src[3] = {1, 2, 3};
  uint8_t dst[3] = {10, 20, 30};
  // No table kind has been set yet in this test, so both kernels meet empty tables and must return
  // without reading them.
  SpanKernelTable[SpanLookupA8].literal[3](dst, src, nullptr, 3);
  SpanKernelTable[SpanLookupBSwapped8].fill[3](dst, 5, 0, 3);
  EXPECT_EQ(dst[0], 10) << "an empty table draws nothing";
  EXPECT_EQ(dst[2], 30);

  LookupTableA.SetKind(CPalette::kPairTable);
  LookupTableB.SetKind(CPalette::kPairTable);
  // The loop below writes 65536 bytes, so a smaller table has to stop the test here.
  ASSERT_GE(LookupTableA.GetDataSize(), 65536u);
  for (int i = 0; i < 65536; ++i) {
    // The table is 256 rows of 256 bytes. A returns its row index and B its column index, which
    // makes the index order of each kernel visible in the result.
    LookupTableA.GetData()[i] = static_cast<uint8_t>(i >> 8);  // [i][j] = i
    LookupTableB.GetData()[i] = static_cast<uint8_t>(i);       // [i][j] = j
  }
  uint8_t a[3] = {10, 20, 30};
  SpanKernelTable[SpanLookupA8].literal[3](a, src, nullptr, 3);  // [d][s] = d
  EXPECT_EQ(a[1], 20);
  SpanKernelTable[SpanLookupASwapped8].literal[3](a, src, nullptr, 3);  // [s][d] = s
  EXPECT_EQ(a[1], 2);
  uint8_t b[3] = {10, 20, 30};
  SpanKernelTable[SpanLookupB8].fill[3](b, 7, 0, 3);  // [d][s] = s
  EXPECT_EQ(b[2], 7);
  // b[2] still holds 7 from the fill and the source byte is 3, so [3][7] gives 7; the unswapped
  // order would give 3.
  SpanKernelTable[SpanLookupBSwapped8].literal[3](b, src, nullptr, 3);  // [s][d] = d
  EXPECT_EQ(b[2], 7);
}
