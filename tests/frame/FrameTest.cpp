#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "blit/BlitTables.h"
#include "blit/WrapBlitType.h"
#include "frame/Color.h"
#include "frame/Frame.h"
#include "frame/Palette.h"
#include "support/TestSupport.h"

namespace {

// A 2 x 2 run-length frame whose rows are all skips.
bool MakeCompressed(CFrame& frame) {
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rows[5];
  planes[0] = {0x82, 0x82};
  rows[0] = {0, 1};
  return frame.CreateRunLength(2, 2, kFormat16 | kFormatRunLengthTranslucent, planes, rows);
}

}  // namespace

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
  EXPECT_EQ(c.GetARGB(), 0x04010203u);
  EXPECT_EQ(c.Get24()[0], 3);
  EXPECT_EQ(c.Get24()[2], 1);
  EXPECT_EQ(c.GetFlags(), uint32_t(CColor::kPaletteIndexValid));  // the cached index stays
  c.Set(1, 2, 3, 4);
  EXPECT_EQ(c.GetFlags(), uint32_t(CColor::kPaletteIndexValid | CColor::kUseDefaultPalette));
  c.SetOpaqueBlack();
  EXPECT_EQ(c.GetARGB(), 0xFF000000u);
  EXPECT_EQ(c.GetCachedPaletteIndex(), 0);
  EXPECT_EQ(ColorWhite.Get565(), 0xFFFF);
  EXPECT_EQ(ColorTransparentBlack.GetARGB(), 0u);
}

TEST(Palette, KindsAndTables) {
  CPalette palette;
  EXPECT_EQ(palette.GetData(), nullptr);
  palette.SetKind(CPalette::kRemap);
  ASSERT_NE(palette.GetData(), nullptr);
  EXPECT_EQ(palette.GetDataSize(), 256u);
  EXPECT_EQ(palette.GetData()[200], 200);  // a fresh remap is the identity
  palette.GetData()[3] = 9;
  palette.SetKind(CPalette::kRemap);
  EXPECT_EQ(palette.GetData()[3], 9);  // the same kind keeps the table
  palette.SetKind(CPalette::kColors);
  EXPECT_EQ(palette.GetDataSize(), 768u);
  palette.SetEntry(4, 10, 20, 30);
  uint8_t r, g, b;
  palette.GetEntry(4, r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(palette.GetData()[12], 30);  // stored blue, green, red
  CPalette copy;
  copy.CopyFrom(palette);
  EXPECT_FALSE(copy.Differs(palette));
  copy.SetEntry(4, 11, 20, 30);
  EXPECT_TRUE(copy.Differs(palette));
  copy.FreeData();
  EXPECT_EQ(copy.GetData(), nullptr);
  EXPECT_EQ(copy.GetKind(), CPalette::kColors);
  EXPECT_EQ(CPalette::GetKindSize(CPalette::kInverse555), 32768u);
  EXPECT_EQ(CPalette::GetKindSize(99), 0u);
}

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

TEST(Frame, BlittingIntoACompressedFrameIsFatal) {
  CFrame compressed, source;
  ASSERT_TRUE(MakeCompressed(compressed));
  ASSERT_TRUE(source.Create(2, 2, 16));
  testsupport::FatalCapture capture;
  int code = testsupport::CaptureExit([&] { compressed.BlitAt(&source, 0, 0, GetTransparentMaskBlitType()); });
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Blitting To A Compressed Frame Error");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "The game is trying to Blit to a compressed frame.\nThis is possiblly a programming issue, but just as "
            "likely a problem in the settings of a CFrames' property file.");
}

TEST(Frame, TilingACompressedFrameIsReportedWithoutEnding) {
  CFrame compressed, dest;
  ASSERT_TRUE(MakeCompressed(compressed));
  ASSERT_TRUE(dest.Create(4, 4, 16));
  testsupport::FatalCapture capture;
  int code = testsupport::CaptureExit([&] { EXPECT_TRUE(dest.BlitAt(&compressed, 0, 0, GetWrapBlitType())); });
  EXPECT_EQ(code, INT32_MIN);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Text,
            "The game is trying to Blit Wrapped (tile) a compressed frame.  This is possiblly a programming issue, but "
            "just as likely a problem in the settings of a CFrames' property file.");
  capture.Clear();
  // Any other pair without a kernel is skipped silently.
  CFrame deep;
  ASSERT_TRUE(deep.Create(2, 2, 32));
  EXPECT_TRUE(dest.BlitAt(&deep, 0, 0, GetWrapHorizontalBlitType()));
  EXPECT_TRUE(capture.Boxes().empty());
}
