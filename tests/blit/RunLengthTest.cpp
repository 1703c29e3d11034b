/*
 * Draws small run-length frames through the transparent-mask blit type and compares single pixels
 * with values worked out by hand or by the blend functions. Rows are written with CRunRowWriter,
 * gathered into planes and row offsets by Make, and blitted onto a CTestFrame that reports its
 * pixels and guards. The palette tables, LookupTableA and the forced-kernel flag are global state:
 * the fixture rebuilds the palette tables before each test, and tests that want a certain twin set
 * the flag only while they construct a blit type. The last tests feed damaged, random or unsized
 * planes and check that nothing outside the rectangle changes.
 */
#include "blit/RunLength.h"

#include <random>

#include <gtest/gtest.h>

#include "BlitTestFrame.h"
#include "blit/BlendArithmetic.h"
#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Palette.h"
#include "core/CpuInfo.h"
#include "frame/Frame.h"

using blittest::CPlaneBuilder;
using blittest::CRunRowWriter;
using blittest::CTestFrame;
using blittest::kFiveLevel8;
using blittest::kTranslucent16;
using blittest::kTranslucent24;

namespace {

// GoogleTest makes a new fixture for every test, so an alpha set on m_Type does not carry over.
// m_Type is constructed before SetUp and under the normal processor setting.
class RunLength : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlitColorTables();
    CPalette palette;
    palette.SetKind(CPalette::kColors);
    // Every entry has its own colour, so a wrong index shows as a wrong pixel.
    for (int i = 0; i < 256; ++i) palette.SetEntry(i, uint8_t(i), uint8_t(i), uint8_t(255 - i));
    BuildPaletteColorTables(palette);
  }
  // FiveLevelAlphaMovesPlanesToWeakerSlots fills this global table; freeing it here keeps its
  // contents from the tests that follow.
  void TearDown() override { LookupTableA.FreeData(); }

  // A frame of one row per entry of rows[plane]; planes without rows are absent.
  static CTestFrame Make(int32_t width, uint32_t format,
                         const std::vector<std::vector<std::vector<uint8_t>>>& rows) {
    // There are always five slots. A plane that is not listed, or listed without rows, stays empty
    // and counts as absent.
    std::vector<std::vector<uint8_t>> planes(5);
    std::vector<std::vector<uint32_t>> tables(5);
    int32_t height = 0;
    for (size_t p = 0; p < rows.size() && p < 5; ++p) {
      CPlaneBuilder builder;
      for (const auto& row : rows[p]) builder.AddRow(row);
      planes[p] = builder.data;
      tables[p] = builder.rows;
      // The last plane with rows decides the height, so all planes given must have the same number
      // of rows.
      if (!rows[p].empty()) height = int32_t(rows[p].size());
    }
    return CTestFrame(width, height, format, planes, tables);
  }

  CTransparentMaskBlitType m_Type;
};

}  // namespace

TEST_F(RunLength, FiveLevelPlaneZeroCopiesItsRunsAndLeavesSkips) {
  CTestFrame source =
      Make(8, kFiveLevel8, {{CRunRowWriter(1).Skip(2).Literal({5, 6}).Fill(3, 9).Skip(1).Bytes()}});
  CTestFrame dest(8, 1, 8);
  dest.FillValue(1);
  EXPECT_TRUE(dest.BlitAt(&source, 0, 0, &m_Type));
  // The runs add up to 2 + 2 + 3 + 1 = 8 columns. Columns 0, 1 and 7 are skipped and keep the
  // background of 1.
  const uint32_t expected[8] = {1, 1, 5, 6, 9, 9, 9, 1};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dest.Value(x, 0), expected[x]) << x;
}

TEST_F(RunLength, FiveLevelAlphaMovesPlanesToWeakerSlots) {
  // A[i][j] = i + 2j: the direction of each lookup shows in the result.
  LookupTableA.SetKind(CPalette::kPairTable);
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) LookupTableA.GetData()[i * 256 + j] = uint8_t(i + 2 * j);
  // Plane 0 draws columns 0 and 1, plane 4 columns 2 and 3, so each pixel shows the work of one
  // plane.
  const std::vector<uint8_t> plane0 = CRunRowWriter(1).Literal({5, 6}).Skip(2).Bytes();
  const std::vector<uint8_t> plane4 = CRunRowWriter(1).Skip(2).Fill(2, 7).Bytes();
  CTestFrame source = Make(4, kFiveLevel8, {{plane0}, {}, {}, {}, {plane4}});
  CTestFrame dest(4, 1, 8);

  dest.FillValue(1);
  dest.BlitAt(&source, 0, 0, &m_Type);  // plane 0 copied, plane 4 at level 1: A[d][s]
  EXPECT_EQ(dest.Value(0, 0), 5u);
  // Destination 1 and source 7 give 15. With the lookup turned round it would be 7 + 2 = 9.
  EXPECT_EQ(dest.Value(2, 0), uint32_t(1 + 2 * 7));

  m_Type.SetAlpha(0.3f);  // step 4: plane 0 alone, in slot 4: A[s][d]
  dest.FillValue(1);
  dest.BlitAt(&source, 0, 0, &m_Type);
  // Here the source picks the row: 5 + 2 = 7, while the other direction would give 1 + 10 = 11.
  EXPECT_EQ(dest.Value(0, 0), uint32_t(5 + 2 * 1));
  EXPECT_EQ(dest.Value(1, 0), uint32_t(6 + 2 * 1));
  // Plane 4 has no weaker slot left to move to, so its pixels drop out and the background stays.
  EXPECT_EQ(dest.Value(2, 0), 1u);

  m_Type.SetAlpha(0.1f);  // step 5: nothing
  dest.FillValue(1);
  dest.BlitAt(&source, 0, 0, &m_Type);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.Value(x, 0), 1u);
}

TEST_F(RunLength, FiveLevelOntoSixteenBitsUsesThePaletteTable) {
  CTestFrame source = Make(3, kFiveLevel8, {{CRunRowWriter(1).Literal({1, 200}).Skip(1).Bytes()}});
  CTestFrame dest(3, 1, 16);
  dest.FillValue(0x4321);
  dest.BlitAt(&source, 0, 0, &m_Type);
  // The 8-bit values are indexes, looked up in the 565 table that SetUp built.
  EXPECT_EQ(dest.Value(0, 0), Palette565Table[1]);
  EXPECT_EQ(dest.Value(1, 0), Palette565Table[200]);
  EXPECT_EQ(dest.Value(2, 0), 0x4321u);
}

TEST_F(RunLength, LiteralRunCutAtTheLeftClipEdgeSkipsItsAlphaBytes) {
  std::vector<uint32_t> colours;
  std::vector<uint8_t> alphas;
  // Ten different colours with alphas 30, 50, 70 up to 210, so a pixel paired with its neighbour's
  // alpha gives a different blend.
  for (uint32_t i = 0; i < 10; ++i) {
    colours.push_back(0x0841u * (i + 1));
    alphas.push_back(uint8_t(20 * i + 30));
  }
  // Plane 0 only skips, so each changed pixel comes from plane 4.
  const auto plane0 = CRunRowWriter(2).Skip(12).Bytes();
  const auto plane4 = CRunRowWriter(2).Skip(1).Literal(colours).Skip(1).Bytes();
  CTestFrame source = Make(12, kTranslucent16, {{plane0}, {}, {}, {alphas}, {plane4}});
  for (bool mmx : {false, true}) {
    // The flag matters while the blit type is constructed, which is when it takes its kernels. It
    // is cleared right after, so a failing check later cannot leave it set.
    GetCpuInfo().SetPlainKernelsForced(!mmx);
    CTransparentMaskBlitType type;
    GetCpuInfo().SetPlainKernelsForced(false);
    CTestFrame dest(12, 1, 16);
    dest.FillValue(0x1234);
    // Source columns 4..11 at destination 0: the run starts at column 1, three pixels early.
    EXPECT_TRUE(dest.Blit(&source, CRect{4, 0, 12, 1}, CRect{0, 0, 8, 1}, &type));
    for (int x = 0; x < 7; ++x) {
      // The run covers source columns 1 to 10, so column 4 is its fourth pixel: colour 3 with
      // alpha 90. If only the colours were skipped at the clip edge, the pixel would be blended
      // with alpha 30.
      uint32_t expected = mmx ? Blend565Mmx(0x1234, colours[3 + x], alphas[3 + x])
                              : Blend565(0x1234, colours[3 + x], alphas[3 + x]);
      // The MMX kernel blends the first four pixels as a group and the remaining three with the
      // plain formula, which can round differently.
      if (mmx && x >= 4) expected = Blend565(0x1234, colours[3 + x], alphas[3 + x]);
      EXPECT_EQ(dest.Value(x, 0), expected) << x << (mmx ? " mmx" : " plain");
    }
    // Source column 11 is the closing skip, so the background shows.
    EXPECT_EQ(dest.Value(7, 0), 0x1234u);
    EXPECT_TRUE(dest.GuardsIntact());
  }
}

TEST_F(RunLength, RunsAreCutAtTheRightEdge) {
  const auto plane0 = CRunRowWriter(2).Fill(10, 0xF800).Bytes();
  CTestFrame source = Make(10, kTranslucent16, {{plane0, plane0}});
  CTestFrame dest(10, 2, 16);
  // The rectangle starts at column 0 but stops short of the width: the clipped decoder.
  EXPECT_FALSE(IsFullWidthRunSource(&source, CRect{0, 0, 6, 2}));
  dest.Blit(&source, CRect{0, 0, 6, 2}, CRect{2, 0, 8, 2}, &m_Type);
  // The run of 10 is cut to six pixels, columns 2 to 7. The second row checks that decoding starts
  // again at its own offset after the cut.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dest.Value(x, y), x >= 2 && x < 8 ? 0xF800u : 0u) << x;
  // Now the frame does the cutting: at position 1 only three of the ten columns fit.
  CTestFrame narrow(4, 1, 16);
  EXPECT_TRUE(narrow.BlitAt(&source, 1, 0, &m_Type));
  EXPECT_EQ(narrow.Value(0, 0), 0u);
  EXPECT_EQ(narrow.Value(3, 0), 0xF800u);
  EXPECT_TRUE(narrow.GuardsIntact());
}

TEST_F(RunLength, WithoutPlaneFourOnlyTheOpaqueRunsDraw) {
  const auto plane0 = CRunRowWriter(2).Literal({0x001F, 0x07E0}).Skip(2).Bytes();
  // Alpha bytes without translucent runs have nothing to apply to and must not affect the opaque
  // pixels.
  const std::vector<uint8_t> alphas = {128, 128};
  CTestFrame source = Make(4, kTranslucent16, {{plane0}, {}, {}, {alphas}});
  CTestFrame dest(4, 1, 16);
  dest.FillValue(0x1111);
  dest.BlitAt(&source, 0, 0, &m_Type);
  EXPECT_EQ(dest.Value(0, 0), 0x001Fu);
  EXPECT_EQ(dest.Value(1, 0), 0x07E0u);
  EXPECT_EQ(dest.Value(2, 0), 0x1111u);
}

TEST_F(RunLength, WithoutPlaneZeroTheTranslucentRunsStillDraw) {
  const auto plane4 = CRunRowWriter(2).Skip(1).Fill(4, 0xFFFF).Bytes();
  CTestFrame source = Make(5, kTranslucent16, {{}, {}, {}, {{255}}, {plane4}});
  // The blit may not take a null pixel pointer for an empty source, as plane 4 still has runs.
  ASSERT_EQ(source.GetPixels(), nullptr);
  for (bool mmx : {false, true}) {
    GetCpuInfo().SetPlainKernelsForced(!mmx);
    CTransparentMaskBlitType type;
    GetCpuInfo().SetPlainKernelsForced(false);
    CTestFrame dest(5, 1, 16);
    dest.BlitAt(&source, 0, 0, &type);
    EXPECT_EQ(dest.Value(0, 0), 0u);
    // A group of four: the MMX blend is exact at 255, the plain one is not.
    EXPECT_EQ(dest.Value(1, 0), mmx ? 0xFFFFu : Blend565(0, 0xFFFF, 255));
    // Columns 1 to 4 form one group of four, so its first and last pixel must agree.
    EXPECT_EQ(dest.Value(4, 0), dest.Value(1, 0));
  }
}

TEST_F(RunLength, SixteenAndTwentyFourBitOntoThirtyTwo) {
  const auto plane0 = CRunRowWriter(2).Fill(1, 0xFFFF).Skip(1).Bytes();
  const auto plane4 = CRunRowWriter(2).Skip(1).Literal({0x001F}).Bytes();
  CTestFrame source = Make(2, kTranslucent16, {{plane0}, {}, {}, {{77}}, {plane4}});
  CTestFrame dest(2, 1, 32);
  dest.BlitAt(&source, 0, 0, &m_Type);
  EXPECT_EQ(dest.Value(0, 0), 0xFFFFFFFFu);
  // Onto 32 bits the colour is stored unblended with its alpha in the top byte, and opaque pixels
  // get 0xFF there. 0x001F widens to 0xFF in blue.
  EXPECT_EQ(dest.Value(1, 0), (77u << 24) | 0xFFu);

  const auto rgb0 = CRunRowWriter(3).Literal({0x102030}).Skip(1).Bytes();
  const auto rgb4 = CRunRowWriter(3).Skip(1).Fill(1, 0x405060).Bytes();
  CTestFrame rgb = Make(2, kTranslucent24, {{rgb0}, {}, {}, {{99}}, {rgb4}});
  CTestFrame d32(2, 1, 32), d24(2, 1, 24);
  d32.BlitAt(&rgb, 0, 0, &m_Type);
  EXPECT_EQ(d32.Value(0, 0), 0xFF102030u);
  EXPECT_EQ(d32.Value(1, 0), (99u << 24) | 0x405060u);
  d24.FillValue(0x808080);
  d24.BlitAt(&rgb, 0, 0, &m_Type);
  EXPECT_EQ(d24.Value(0, 0), 0x102030u);
  // A 24-bit destination has no place for alpha, so here the pixel is blended with the background.
  EXPECT_EQ(d24.Value(1, 0), Blend24(0x808080, 0x405060, 99));
  EXPECT_TRUE(d32.GuardsIntact() && d24.GuardsIntact());
}

// Damaged rows must neither read outside their planes nor write outside the destination rectangle.
// The planes live in exactly sized buffers, so the sanitizer build catches any read past them.
TEST_F(RunLength, DamagedRunsStayInsideThePlanesAndTheRectangle) {
  // Holds only the planes that the cases vary. Five-level cases use the plane 3 fields for plane 1
  // as well.
  struct Case {
    const char* name;
    uint32_t format;
    std::vector<uint8_t> plane0;
    std::vector<uint32_t> rows0;
    std::vector<uint8_t> plane3;
    std::vector<uint32_t> rows3;
    std::vector<uint8_t> plane4;
    std::vector<uint32_t> rows4;
  };
  const std::vector<uint8_t> longFill = CRunRowWriter(2).Fill(63, 0xFFFF).Fill(63, 0xFFFF).Bytes();
  // The control byte announces 20 pixels, 40 bytes at 16 bits, but only three bytes follow.
  const std::vector<uint8_t> truncatedLiteral = {0x40 | 20, 0xFF, 0xFF, 0xFF};
  const std::vector<uint8_t> literal8 = CRunRowWriter(2).Literal({1, 2, 3, 4, 5, 6, 7, 8}).Bytes();
  const std::vector<Case> cases = {
      {"row table outside the plane", kTranslucent16, longFill, {1000, 0xFFFFFFFFu}, {}, {}, {}, {}},
      {"runs longer than the row", kTranslucent16, longFill, {0, 0}, {}, {}, {}, {}},
      {"literal cut by the plane's end", kTranslucent16, truncatedLiteral, {0, 0}, {}, {}, {}, {}},
      {"only a control byte", kTranslucent16, {0x05}, {0, 0}, {}, {}, {}, {}},
      {"huge skips", kTranslucent16, {0xFF, 0xFF, 0xFF, 0x7F}, {0, 1}, {}, {}, {}, {}},
      {"alpha bytes run out", kTranslucent16, {0x88}, {0, 0}, {1, 2}, {0, 1}, literal8, {0, 0}},
      {"alpha row outside", kTranslucent16, {0x88}, {0, 0}, {1, 2}, {0, 77}, literal8, {0, 0}},
      {"five-level overshoot",
       kFiveLevel8,
       CRunRowWriter(1).Fill(63, 3).Literal({1, 2, 3}).Bytes(),
       {0, 2},
       {},
       {},
       {},
       {}},
      {"five-level truncated", kFiveLevel8, {0x7F, 1, 2}, {0, 0}, {0x3F}, {0, 0}, {0x45, 1}, {0, 1}},
  };
  std::mt19937 random(1234);
  for (const Case& c : cases) {
    std::vector<uint8_t> planes[5] = {c.plane0, {}, {}, c.plane3, c.plane4};
    std::vector<uint32_t> rows[5] = {c.rows0, {}, {}, c.rows3, c.rows4};
    // The same bytes go into plane 1, so the damaged run stands in a second plane of the
    // five-level frame.
    if (c.format == kFiveLevel8) {
      planes[1] = c.plane3;
      rows[1] = c.rows3;
    }
    CFrame source;
    ASSERT_TRUE(source.CreateRunLength(8, 2, c.format, planes, rows)) << c.name;
    for (int32_t depth : {8, 16, 24, 32}) {
      CTestFrame dest(12, 4, depth);
      const uint32_t background = depth == 8    ? 0x5A
                                  : depth == 16 ? 0x5A5A
                                  : depth == 24 ? 0x5A5A5A
                                                : 0x5A5A5A5A;
      dest.FillValue(background);
      // The left edge runs from -1 to 5 and the right edge from 7 to 13 in a frame 12 wide, so
      // damaged runs also meet clipping on both sides. Rows 0 and 3 are never part of the
      // rectangle.
      for (int shift = -3; shift <= 3; ++shift) {
        dest.Blit(&source, CRect{0, 0, 8, 2}, CRect{2 + shift, 1, 10 + shift, 3}, &m_Type);
        // Takes columns 2 to 5 of the source, so the damage is also met by decoding that starts
        // and ends inside a row.
        dest.Blit(&source, CRect{2, 0, 6, 2}, CRect{4, 1, 8, 3}, &m_Type);
      }
      for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(dest.Value(x, 0), background) << c.name << " depth " << depth;
        EXPECT_EQ(dest.Value(x, 3), background) << c.name << " depth " << depth;
      }
      EXPECT_TRUE(dest.GuardsIntact()) << c.name << " depth " << depth;
    }
  }
  // Random bytes as planes, for every run-length pair.
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint8_t> planes[5];
    std::vector<uint32_t> rows[5];
    for (int p = 0; p < 5; ++p) {
      planes[p].resize(size_t(1 + random() % 40));
      for (auto& b : planes[p]) b = uint8_t(random());
      // Planes have 1 to 40 bytes and offsets go up to 47, so some rows begin past the end of
      // their plane.
      for (int y = 0; y < 3; ++y) rows[p].push_back(uint32_t(random() % 48));
    }
    const uint32_t formats[] = {kFiveLevel8, kTranslucent16, kTranslucent24};
    const uint32_t format = formats[trial % 3];
    CFrame source;
    ASSERT_TRUE(source.CreateRunLength(int32_t(1 + random() % 20), 3, format, planes, rows));
    for (int32_t depth : {8, 16, 24, 32}) {
      CTestFrame dest(24, 5, depth);
      // Three rows drawn from row 1 leave rows 0 and 4 free. The horizontal position runs from -4
      // to 4, which cuts some sources at the left edge.
      dest.BlitAt(&source, int32_t(random() % 9) - 4, 1, &m_Type);
      for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(dest.Value(x, 0), 0u) << "trial " << trial;
        EXPECT_EQ(dest.Value(x, 4), 0u) << "trial " << trial;
      }
      EXPECT_TRUE(dest.GuardsIntact()) << "trial " << trial;
    }
  }
}

// Without a size the decoder has no end to check against, so it must leave the plane alone even
// though the bytes are there. The blit still reports success.
TEST_F(RunLength, APlaneOfUnknownSizeDrawsNothing) {
  const auto plane0 = CRunRowWriter(2).Fill(2, 0xFFFF).Bytes();
  CTestFrame source = Make(2, kTranslucent16, {{plane0}});
  source.SetReportedPlaneSize(0, 0);
  CTestFrame dest(2, 1, 16);
  EXPECT_TRUE(dest.BlitAt(&source, 0, 0, &m_Type));
  EXPECT_EQ(dest.Value(0, 0), 0u);
}
