/*
 * Checks frames by drawing into small ones and reading the pixels back, raw with GetPixelValue or
 * as colours with GetPixel. Coordinates are frame coordinates, which the offset shifts against the
 * stored pixels. Blits that raise an error box run inside CaptureExit while a FatalCapture is
 * alive, so that exit code and box text can be compared. The game palette and the default bit
 * depth are shared by the whole process, so tests that change them set them again before they end.
 */
#include "frame/Frame.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "blit/WrapBlitType.h"
#include "frame/PaletteHolder.h"
#include "object/ObjectPointerProperty.h"
#include "support/TestSupport.h"
#include "vector/TiledBlitType.h"

namespace {

// A 2 x 2 run-length frame whose rows are all skips.
bool MakeCompressed(CFrame& frame) {
  // A row list holds the byte at which each row starts in its plane. A control byte with the top
  // bit set skips as many pixels as its low bits say, so 0x82 passes over a whole row of 2 and row
  // 1 starts at byte 1.
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  planes[0] = {0x82, 0x82};
  rows[0] = {0, 1};
  return frame.CreateRunLength(2, 2, kFormat16 | kFormatRunLengthTranslucent, planes, rows);
}

}  // namespace

TEST(Frame, CreateFillAndPixels) {
  BuildBlitColorTables();
  CFrame frame;
  EXPECT_FALSE(frame.Create(0, 4, 16));
  EXPECT_FALSE(frame.Create(4, 4, 12));
  ASSERT_TRUE(frame.Create(4, 3, 16));
  EXPECT_EQ(frame.GetFormat(), uint32_t(kFormat16));
  EXPECT_EQ(frame.GetPitch(), 4);
  frame.SetPixel(1, 1, ColorWhite);
  EXPECT_TRUE(frame.Create(4, 3, 16));
  EXPECT_EQ(frame.GetPixelValue(1, 1), 0xFFFFu);  // same size and depth keep the pixels
  frame.SetOffset(10, 20);
  EXPECT_EQ(frame.GetPixelValue(11, 21), 0xFFFFu);
  frame.SetPixel(100, 100, ColorWhite);  // outside: ignored
  // The corners come in reverse and reach past the left edge. Sorted they are x 9 to 13 and y 20
  // to 22; cut to the frame, x 10 to 12 and rows 20 and 21 are filled. Right and bottom are
  // exclusive, so (13, 22) keeps its 0.
  frame.FillRect(CRect{13, 22, 9, 20}, CColor::CColorRGBA(255, 0, 0, 255));
  EXPECT_EQ(frame.GetPixelValue(10, 20), 0xF800u);
  EXPECT_EQ(frame.GetPixelValue(12, 21), 0xF800u);
  EXPECT_EQ(frame.GetPixelValue(13, 22), 0u);
  frame.ClearRect(CRect{0, 0, 12, 21});
  EXPECT_EQ(frame.GetPixelValue(11, 20), 0u);
  EXPECT_EQ(frame.GetPixelValue(12, 20), 0xF800u);
  CColor back;
  frame.GetPixel(12, 20, back);
  EXPECT_EQ(back.GetRed(), 255);
  frame.DrawLineThin(-5, 21, 30, 21, ColorWhite);
  for (int x = 10; x < 14; ++x) EXPECT_EQ(frame.GetPixelValue(x, 21), 0xFFFFu);
  frame.FillBytes(0x11);
  EXPECT_EQ(frame.GetPixelValue(10, 20), 0x1111u);
  frame.ClearAll();
  EXPECT_FALSE(frame.IsPixelSet(10, 20));
}

TEST(Frame, BlitDrawsThroughTheBlitType) {
  BuildBlitColorTables();
  CFrame source, dest;
  ASSERT_TRUE(source.Create(2, 2, 32));
  ASSERT_TRUE(dest.Create(4, 4, 32));
  source.FillAll(ColorWhite);
  EXPECT_TRUE(dest.BlitAt(&source, 1, 1, GetTransparentMaskBlitType()));
  EXPECT_EQ(dest.GetPixelValue(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dest.GetPixelValue(0, 0), 0u);
  CFrame empty;
  EXPECT_FALSE(empty.BlitAt(&source, 0, 0, GetTransparentMaskBlitType()));
}

TEST(Frame, BlitClipsBothRectanglesInPlace) {
  BuildBlitColorTables();
  CFrame source, dest;
  ASSERT_TRUE(source.Create(8, 8, 32));
  ASSERT_TRUE(dest.Create(10, 10, 32));
  source.SetOffset(2, 0);
  source.FillAll(ColorWhite);
  // Half of it hangs over the destination's right edge: both rectangles lose that half, the
  // source's in its pixel coordinates.
  CRect from{2, 0, 10, 8};
  // Eight columns from x = 6 would end at 14, but the frame ends at 10, so 4 remain. The source
  // offset of 2 turns left edge 2 into pixel column 0, which gives {0, 0, 4, 8}. A caller that
  // needs its rectangles again has to keep copies.
  CRect to{6, 1, 14, 9};
  EXPECT_TRUE(dest.Blit(&source, from, to, GetNormalBlitType()));
  EXPECT_EQ(from, (CRect{0, 0, 4, 8}));
  EXPECT_EQ(to, (CRect{6, 1, 10, 9}));
  EXPECT_EQ(dest.GetPixelValue(9, 1), 0xFFFFFFFFu);
  CRect away{20, 20, 28, 28}, all{2, 0, 10, 8};
  EXPECT_FALSE(dest.Blit(&source, all, away, GetNormalBlitType()));
}

TEST(Frame, BlittingIntoACompressedFrameIsFatal) {
  CFrame compressed, source;
  ASSERT_TRUE(MakeCompressed(compressed));
  ASSERT_TRUE(source.Create(2, 2, 16));
  testsupport::FatalCapture capture;
  int code =
      testsupport::CaptureExit([&] { compressed.BlitAt(&source, 0, 0, GetTransparentMaskBlitType()); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Blitting To A Compressed Frame Error");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "The game is trying to Blit to a compressed frame.\nThis is possiblly a programming issue, but just as "
      "likely a problem in the settings of a CFrames' property file.");
}

TEST(Frame, TilingACompressedFrameIsReportedWithoutEnding) {
  CFrame compressed, dest;
  ASSERT_TRUE(MakeCompressed(compressed));
  ASSERT_TRUE(dest.Create(4, 4, 16));
  testsupport::FatalCapture capture;
  int code =
      testsupport::CaptureExit([&] { EXPECT_TRUE(dest.BlitAt(&compressed, 0, 0, GetWrapBlitType())); });
  // INT32_MIN means that the body ran to its end without exiting, unlike the -1 of the fatal case
  // above.
  EXPECT_EQ(code, INT32_MIN);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Text,
            "The game is trying to Blit Wrapped (tile) a compressed frame.  This is possiblly a programming "
            "issue, but "
            "just as likely a problem in the settings of a CFrames' property file.");
  capture.Clear();
  // Any other pair without a kernel is skipped silently.
  CFrame deep;
  ASSERT_TRUE(deep.Create(2, 2, 32));
  EXPECT_TRUE(dest.BlitAt(&deep, 0, 0, GetWrapHorizontalBlitType()));
  EXPECT_TRUE(capture.Boxes().empty());
  // The wallpaper type has no kernel for a 16-bit run-length source on 32 bits: the same report.
  EXPECT_TRUE(deep.BlitAt(&compressed, 0, 0, GetTiledBlitType()));
  EXPECT_EQ(capture.Boxes().size(), 1u);
}

// Asking for the same size and depth keeps the pixels, a new depth clears them, and the offset
// returns to zero in both cases. A failed call drops the old storage too, so a caller can't fall
// back on the earlier picture.
TEST(Frame, CreateKeepsOrRenewsAndAlwaysResetsTheOffset) {
  CFrame frame;
  ASSERT_TRUE(frame.Create(10, 10, 32));
  frame.SetPixel(3, 3, ColorWhite);
  frame.SetOffset(-5, 7);
  ASSERT_TRUE(frame.Create(10, 10, 32));
  EXPECT_EQ(frame.GetPixelValue(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(frame.GetOffsetX(), 0);
  EXPECT_EQ(frame.GetOffsetY(), 0);

  CFrame other;
  other.Create(10, 10, 24);
  other.SetPixel(3, 3, ColorWhite);
  other.SetOffset(2, 2);
  ASSERT_TRUE(other.Create(10, 10, 32));
  EXPECT_EQ(other.GetPixelValue(3, 3), 0u);
  EXPECT_EQ(other.GetOffsetX(), 0);

  EXPECT_FALSE(frame.Create(0, 5, 8));
  EXPECT_EQ(frame.GetPixels(), nullptr);
  // Width 0 fails, yet a table for 5 rows is still made. A row starts at its number times the
  // pitch, so with pitch 0 even row 4 starts at 0.
  ASSERT_NE(frame.GetRowTable(), nullptr);
  EXPECT_EQ(frame.GetRowTable()[4], 0u);
  EXPECT_FALSE(frame.Create(5, 0, 8));
  EXPECT_EQ(frame.GetRowTable(), nullptr);
  EXPECT_FALSE(frame.Create(4, 4, 12));
  EXPECT_EQ(frame.GetBitsPerPixel(), 0);
  EXPECT_EQ(frame.GetPixels(), nullptr);

  const struct {
    int32_t width;
    int32_t shift;
  } shifts[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}};
  // The shift is the base-2 logarithm of the width, rounded down: 1023 lies between 512 and 1024
  // and gives 9. Width 0 has no logarithm and gives 0, although that Create fails.
  for (const auto& c : shifts) {
    frame.Create(c.width, 1, 8);
    EXPECT_EQ(frame.GetWidthShift(), c.shift) << c.width;
  }
}

TEST(Frame, TranslucentFillsOnThirtyTwoBits) {
  CFrame frame;
  frame.Create(2, 1, 32);
  // An alpha this low skips the fill. Blending with the weight alpha >> 1 would leave 255 x 1 >> 7
  // = 1 in the colour channels instead of 0.
  frame.FillRect(CRect{0, 0, 2, 1}, CColor::CColorRGBA(255, 255, 255, 3));
  EXPECT_EQ(frame.GetPixelValue(0, 0), 0u);
  // At 252 the colour is stored as it is, alpha included. Blending would give only 10 x 126 >> 7 =
  // 9 for red.
  frame.FillRect(CRect{0, 0, 1, 1}, CColor::CColorRGBA(10, 20, 30, 252));
  EXPECT_EQ(frame.GetPixelValue(0, 0), 0xFC0A141Eu);
  // Half alpha blends all four channels over the old 0. The weight is 128 >> 1 = 64, so the
  // colours become 255 x 64 >> 7 = 127 (0x7F) and alpha becomes 128 x 64 >> 7 = 64 (0x40).
  frame.FillRect(CRect{1, 0, 2, 1}, CColor::CColorRGBA(255, 255, 255, 128));
  EXPECT_EQ(frame.GetPixelValue(1, 0), 0x407F7F7Fu);
  // Corners in either order name the same rectangle; the part outside the frame is cut off.
  frame.FillRect(CRect{5, 1, -3, 0}, CColor::CColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(frame.GetPixelValue(1, 0), 0xFF010203u);

  CFrame deep;
  deep.Create(1, 1, 16);
  deep.FillRect(CRect{0, 0, 1, 1}, CColor::CColorRGBA(255, 0, 0, 255));
  EXPECT_EQ(deep.GetPixelValue(0, 0), 0xF800u);
}

TEST(Frame, ThinLinesPixelsAndContent) {
  CFrame frame;
  frame.Create(6, 4, 8);
  CColor index = ColorWhite;
  // An 8-bit frame stores palette indexes, so the line writes the index cached in the colour and
  // not its white.
  index.SetCachedPaletteIndex(7);
  frame.DrawLineThin(0, 0, 3, 1, index);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool set = (y == 0 && x <= 1) || (y == 1 && (x == 2 || x == 3));
      EXPECT_EQ(frame.GetPixelValue(x, y), set ? 7u : 0u) << x << "," << y;
    }
  }

  CColor out = ColorWhite;
  frame.GetPixel(-1, 0, out);
  EXPECT_EQ(out.GetARGB(), 0u);
  frame.SetPixel(6, 0, index);
  EXPECT_EQ(frame.GetPixelValue(6, 0), 0u);

  CFrame alpha;
  alpha.Create(10, 10, 32);
  // Content starts at alpha 4: the white pixel with alpha 3 does not count, the black one with
  // alpha 4 does. The bounds are therefore pixel (5, 7) alone, with right and bottom one past it.
  alpha.SetPixel(2, 2, CColor::CColorRGBA(255, 255, 255, 3));
  alpha.SetPixel(5, 7, CColor::CColorRGBA(0, 0, 0, 4));
  CRect bounds;
  EXPECT_TRUE(alpha.GetContentBounds(bounds));
  EXPECT_EQ(bounds, (CRect{5, 7, 6, 8}));
  EXPECT_TRUE(alpha.HasVisiblePixels());
  CFrame blank;
  blank.Create(3, 3, 24);
  EXPECT_FALSE(blank.GetContentBounds(bounds));
  EXPECT_EQ(bounds, (CRect{0, 0, 0, 0}));
  EXPECT_FALSE(blank.HasVisiblePixels());
}

TEST(Frame, RemapRectWithTheIdentity) {
  CPalette& game = GetGamePalette();
  game.SetKind(CPalette::kColors);
  for (int32_t i = 0; i < 256; ++i) game.SetEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
  CPalette identity;
  // Nothing writes entries after SetKind, so a fresh remap palette has to leave the pixels as they
  // are at all three depths.
  identity.SetKind(CPalette::kRemap);
  for (int32_t depth : {8, 16, 24}) {
    CFrame frame;
    frame.Create(3, 3, depth);
    frame.FillAll(CColor::CColorRGBA(90, 90, 90, 255));
    const uint32_t before = frame.GetPixelValue(1, 1);
    frame.RemapRect(CRect{0, 0, 3, 3}, &identity);
    EXPECT_EQ(frame.GetPixelValue(1, 1), before) << depth;
  }
  CPalette darker;
  darker.SetKind(CPalette::kRemap);
  // At 24 bits the table is applied to each channel by itself: 200, 100 and 10 become 100, 50 and
  // 5, which is 0x643205.
  for (int32_t i = 0; i < 256; ++i) darker.GetData()[i] = uint8_t(i / 2);
  CFrame frame;
  frame.Create(2, 1, 24);
  frame.FillAll(CColor::CColorRGBA(200, 100, 10, 255));
  frame.RemapRect(CRect{1, 0, 5, 1}, &darker);
  EXPECT_EQ(frame.GetPixelValue(0, 0), 0xC8640Au);
  EXPECT_EQ(frame.GetPixelValue(1, 0), 0x643205u);
  game.SetKind(CPalette::kEmpty);
}

TEST(Frame, PaletteHolderCopiesAndDefaultDepth) {
  CFrame frame;
  EXPECT_EQ(frame.GetAttachedPalette(), nullptr);
  EXPECT_FALSE(frame.DetachPalette());
  CPalette first;
  first.SetKind(CPalette::kColors);
  first.SetEntry(1, 10, 20, 30);
  frame.SetPalette(first);
  CPaletteHolder* holder = frame.GetOrCreatePaletteHolder();
  first.SetEntry(1, 40, 50, 60);
  // Setting a palette again writes into the holder already attached, so a pointer to that holder
  // stays good across the call.
  frame.SetPalette(first);
  EXPECT_EQ(frame.GetOrCreatePaletteHolder(), holder);  // one holder, overwritten
  ASSERT_NE(frame.GetAttachedPalette(), nullptr);
  EXPECT_FALSE(frame.GetAttachedPalette()->Differs(first));

  // A wrong kind of object in the property is no palette.
  CFrame::GetPaletteProperty()->SetObject(&frame, new CFrame);
  EXPECT_EQ(frame.GetAttachedPalette(), nullptr);
  frame.SetPalette(first);

  frame.Create(6, 4, 16);
  frame.SetOffset(-5, 7);
  frame.SetPixel(-5, 7, ColorWhite);
  frame.SetSidePlane(std::vector<uint8_t>(24, 9));
  CFrame copy;
  copy.CreateLike(&frame);
  CRect a, b;
  copy.GetBounds(a);
  frame.GetBounds(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(copy.GetPixelValue(-5, 7), 0xFFFFu);
  ASSERT_NE(copy.GetSidePlane(), nullptr);
  EXPECT_EQ(copy.GetSidePlane()[0], 9);
  ASSERT_NE(copy.GetAttachedPalette(), nullptr);
  EXPECT_TRUE(frame.DetachPalette());
  EXPECT_EQ(frame.GetAttachedPalette(), nullptr);

  EXPECT_EQ(GetDefaultFrameBitDepth(), 8u);
  SetDefaultFrameBitDepth(24);
  EXPECT_EQ(GetDefaultFrameBitDepth(), 24u);
  // The depth outlives the test. A 24 left behind would break the check for 8 above when the tests
  // are repeated in one process.
  SetDefaultFrameBitDepth(0);
}

TEST(Frame, RunLengthPixelsReadThroughTheRuns) {
  // Row 0: skip 3, a repeat run of 5 pixels of one 5-6-5 value, then a literal of 2.
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  // A control byte below 0x40 repeats the one value after it; with 0x40 set, the low bits count
  // literal values. Values are two bytes, low byte first. So 0x83 skips x 0 to 2, 0x05 repeats
  // 0xF800 over x 3 to 7, and 0x42 puts 0x001F at x 8 and 0x07E0 at x 9.
  planes[0] = {0x83, 0x05, 0x00, 0xF8, 0x42, 0x1F, 0x00, 0xE0, 0x07};
  rows[0] = {0};
  // Translucent pixels have a plane of their own: skip one, then one literal at x 1. Plane 3 holds
  // their alpha, here 0x80 for that single pixel.
  planes[4] = {0x81, 0x41, 0x1F, 0x00};
  rows[4] = {0};
  planes[3] = {0x80};
  rows[3] = {0};
  CFrame frame;
  ASSERT_TRUE(frame.CreateRunLength(12, 1, kFormat16 | kFormatRunLengthTranslucent, planes, rows));
  CColor colour;
  for (int32_t x = 3; x <= 7; ++x) {
    frame.GetPixel(x, 0, colour);
    EXPECT_EQ(colour.GetARGB(), 0xFFFF0000u) << x;
    EXPECT_TRUE(frame.IsPixelSet(x, 0)) << x;
  }
  frame.GetPixel(8, 0, colour);
  EXPECT_EQ(colour.GetARGB(), 0xFF0000FFu);
  frame.GetPixel(1, 0, colour);  // from the translucent plane with its alpha byte
  EXPECT_EQ(colour.GetARGB(), 0x800000FFu);
  EXPECT_EQ(frame.GetPixelValue(1, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(frame.IsPixelSet(0, 0));
  // The runs cover 3 + 5 + 2 = 10 pixels of a row of 12. A pixel past the last run counts as
  // unset, like one in a skip.
  EXPECT_FALSE(frame.IsPixelSet(10, 0));
  frame.GetPixel(0, 0, colour);
  EXPECT_EQ(colour.GetARGB(), 0u);
}

TEST(Frame, MemoryUsageCountsThePixels) {
  CFrame frame;
  const uint32_t object = CFrame::SGetClassInfo()->GetObjectSize();
  EXPECT_EQ(frame.GetMemoryUsage(), object);
  frame.Create(4, 3, 24);
  EXPECT_EQ(frame.GetMemoryUsage(), object + 36);
  frame.Free();
  EXPECT_EQ(frame.GetMemoryUsage(), object);
  EXPECT_EQ(frame.GetPixels(), nullptr);
  EXPECT_EQ(frame.GetWidth(), 0);
}

TEST(Frame, WideTranslucentFillsMatchThePerByteRule) {
  CFrame frame;
  frame.Create(11, 2, 32);
  for (int32_t x = 0; x < 11; ++x) {
    frame.SetPixel(
        x, 0, CColor::CColorRGBA(uint8_t(x * 23), uint8_t(255 - x * 20), uint8_t(x * 7), uint8_t(x * 25)));
  }
  std::vector<uint8_t> before(frame.GetPixels(), frame.GetPixels() + 11 * 4);
  const CColor colour = CColor::CColorRGBA(30, 200, 120, 201);
  const uint8_t lanes[4] = {120, 200, 30, 201};
  frame.FillRect(CRect{0, 0, 11, 1}, colour);
  for (int32_t i = 0; i < 44; ++i) {
    const int32_t p = before[size_t(i)];
    // The weight 100 is alpha 201 >> 1, and the lanes are blue, green, red, alpha. An old blue of
    // 0 gives 120 x 100 >> 7 = 93. Negative differences round down: green 200 over 255 gives -5500
    // >> 7 = -43, so 212.
    EXPECT_EQ(frame.GetPixels()[i], uint8_t(p + (((lanes[i % 4] - p) * 100) >> 7))) << i;
  }
  EXPECT_EQ(frame.GetPixelValue(0, 1), 0u);
}

// GetPixel answers whether it read a pixel; DrawRenderable answers what the renderer answered.
TEST(Frame, PixelReadsAndRenderersAnswer) {
  CFrame plain;
  ASSERT_TRUE(plain.Create(4, 3, 32));
  plain.SetOffset(-2, 5);
  plain.FillAll(CColor::CColorRGBA(10, 20, 30, 40));
  CFrame empty;
  CFrame compressed;
  ASSERT_TRUE(MakeCompressed(compressed));
  struct Case {
    const char* name;
    CFrame* frame;
    int32_t x, y;
    bool read;
  };
  // With offset (-2, 5) and size 4 x 3 the frame covers x -2 to 1 and y 5 to 7. Being inside is
  // what counts, not being drawn: a run-length pixel in a skip still answers true.
  const Case cases[] = {
      {"inside", &plain, -2, 5, true},
      {"last pixel", &plain, 1, 7, true},
      {"left of it", &plain, -3, 5, false},
      {"right of it", &plain, 2, 5, false},
      {"below it", &plain, 0, 8, false},
      {"no storage", &empty, 0, 0, false},
      {"run-length, in a skip", &compressed, 1, 1, true},
      {"run-length, outside", &compressed, 2, 0, false},
  };
  for (const Case& c : cases) {
    CColor colour = CColor::CColorRGBA(1, 2, 3, 4);
    EXPECT_EQ(c.frame->GetPixel(c.x, c.y, colour), c.read) << c.name;
    if (!c.read) {
      EXPECT_EQ(colour.GetARGB(), 0u) << c.name;
    }
  }
  CColor colour;
  ASSERT_TRUE(plain.GetPixel(0, 6, colour));
  EXPECT_EQ(colour.GetARGB(), 0x280A141Eu);

  struct Answer : CRenderableObject {
    bool Render(CFrameInterface*) override { return answer; }
    bool answer = false;
  } renderer;
  EXPECT_FALSE(plain.DrawRenderable(&renderer));
  renderer.answer = true;
  EXPECT_TRUE(plain.DrawRenderable(&renderer));
  EXPECT_FALSE(plain.DrawRenderable(nullptr));
}

namespace {

// A frame drawing into memory it does not own, as the screen draws into the window's surface.
class BorrowingFrame : public CFrame {
 public:
  using CFrame::BorrowPixels;
  using CFrame::IsBorrowingPixels;
  using CFrame::StopBorrowing;
};

}  // namespace

TEST(Frame, BorrowedPixelsKeepTheirPitchAndOwnerUntilGivenBack) {
  BuildBlitColorTables();
  BorrowingFrame frame;
  ASSERT_TRUE(frame.Create(3, 2, 32));
  // Rows of 5 pixels, the last two of each row the owner's alone.
  std::vector<uint8_t> memory(5 * 2 * 4, 0xEE);
  EXPECT_FALSE(frame.BorrowPixels(memory.data(), 2, memory.size())) << "a pitch shorter than a row";
  // The pitch counts pixels, the size counts bytes. Two rows of 3 at pitch 5 need at least (5 + 3)
  // x 4 = 32 bytes, and only 20 are offered.
  EXPECT_FALSE(frame.BorrowPixels(memory.data(), 5, 5 * 4)) << "memory shorter than the rows";
  ASSERT_TRUE(frame.BorrowPixels(memory.data(), 5, memory.size()));
  EXPECT_EQ(frame.GetPixels(), memory.data());
  EXPECT_EQ(frame.GetRowTable()[1], 5u);
  frame.FillRect(CRect{0, 0, 3, 2}, CColor::CColorRGBA(1, 2, 3, 255));
  frame.SetPixel(2, 1, CColor::CColorRGBA(9, 8, 7, 255));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, memory.data() + (size_t(y) * 5 + size_t(x)) * 4, 4);
      const uint32_t expected = x >= 3 ? 0xEEEEEEEEu : (x == 2 && y == 1) ? 0xFF090807u : 0xFF010203u;
      EXPECT_EQ(v, expected) << x << ", " << y;
    }
  }
  // From here the frame has its own pixels again at pitch 3. Nothing is copied back from the
  // borrowed rows, so the drawing stays with the owner of the memory.
  frame.StopBorrowing();
  EXPECT_FALSE(frame.IsBorrowingPixels());
  ASSERT_NE(frame.GetPixels(), memory.data());
  EXPECT_EQ(frame.GetWidth(), 3);
  EXPECT_EQ(frame.GetRowTable()[1], 3u);
  EXPECT_EQ(frame.GetPixelValue(2, 1), 0u) << "own pixels start cleared";
  // Create drops a borrow too, whatever the size asked.
  ASSERT_TRUE(frame.BorrowPixels(memory.data(), 5, memory.size()));
  ASSERT_TRUE(frame.Create(3, 2, 32));
  EXPECT_NE(frame.GetPixels(), memory.data());
}
