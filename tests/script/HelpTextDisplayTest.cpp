/*
 * Checks the help box from its arithmetic to its pixels, along with the grey copy of a frame and
 * the fatal exit when no display exists. The box tests first work out edges from plain numbers,
 * then draw real text and sample points just inside and outside those edges. Drawing goes through
 * the global current screen, which must be set before and cleared after.
 */
#include "script/HelpTextDisplay.h"

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "support/TestSupport.h"

TEST(HelpTextDisplay, BoxWidths) {
  // Widths below 40 are raised to 40, while -1 passes through and lets the text decide.
  EXPECT_EQ(CHelpTextDisplay::EffectiveWidth(10), 40);
  EXPECT_EQ(CHelpTextDisplay::EffectiveWidth(41), 41);
  EXPECT_EQ(CHelpTextDisplay::EffectiveWidth(-1), -1);
  CRect box = CHelpTextDisplay::ComputeBox(100, 50, 10, 0, 12, 300);
  EXPECT_EQ(box.left, 96);
  EXPECT_EQ(box.right, 136);  // exactly the width wide, from x - 4
  // With width -1 the text's 70 counts: right is 100 + 70 + 4, top is 50 - 20 - 4 and bottom is 50
  // + 12 + 4.
  box = CHelpTextDisplay::ComputeBox(100, 50, -1, 20, 12, 70);
  EXPECT_EQ(box.right, 174);
  EXPECT_EQ(box.top, 26);  // the top margin extends the box above the first line
  EXPECT_EQ(box.bottom, 66);
}

TEST(GrayscaleFrame, LightnessKeepsAlphaAndIsMadeOnce) {
  CFrame frame;
  frame.Create(2, 1, 32);
  frame.SetOffset(-3, 4);
  uint8_t* pixels = frame.GetPixels();
  const uint8_t pixel[4] = {50, 100, 200, 77};  // blue, green, red, alpha
  for (int i = 0; i < 4; ++i) pixels[i] = pixel[i];
  CGrayscaleFrameProperty* grey = GetGrayscaleFrameProperty(&frame);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(GetGrayscaleFrameProperty(&frame), grey);
  CFrame* copy = grey->GetFrame();
  ASSERT_EQ(copy->GetWidth(), 2);
  const uint8_t* out = copy->GetPixels();
  // Lightness is the mean of the strongest and weakest channel: (200 + 50) / 2 = 125.
  EXPECT_EQ(out[0], 125);
  EXPECT_EQ(out[1], 125);
  EXPECT_EQ(out[2], 125);
  EXPECT_EQ(out[3], 77);
  EXPECT_EQ(copy->GetOffsetX(), -3);

  CFrame small;
  small.Create(4, 4, 16);  // other depths give an empty copy
  EXPECT_EQ(GetGrayscaleFrameProperty(&small)->GetFrame()->GetWidth(), 0);
}

TEST(HelpTextDisplay, AMissingDisplayIsTheListsFatalReport) {
  testsupport::FatalCapture capture;
  // The call ends in an exit, so it runs inside a capture that hands back the exit code.
  const int code = testsupport::CaptureExit([] { GetHelpTextDisplay(); });
  EXPECT_EQ(code, -1);
  ASSERT_FALSE(capture.Boxes().empty());
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Not Found Error");
  EXPECT_NE(capture.Boxes()[0].Text.find("Help Text Display"), std::string::npos);
}

#include "frame/DirtyRectFrame.h"
#include "platform/ScreenFrame.h"
#include "vector/Font.h"
#include "vector/FontTestData.h"

namespace {
class HelpTextFontTest : public fonttest::FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    // The font files must be there before a test constructs a CFont.
    WriteDefaultFonts();
  }
};
}  // namespace

TEST_F(HelpTextFontTest, TheBoxFitsTheWidestLineOfRealText) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  SetCurrentDirtyRectFrame(&screen);
  CFont font;
  CHelpTextDisplay help;
  const DString text("Hello there");
  // Measured with the same wrap settings as the draw, so the expected right edge follows the font.
  const int32_t widest = font.GetWrappedTextWidth(&text, -1, 2, 0, 4, 4, 0, 4, 4);
  ASSERT_GT(widest, 20);
  help.DrawText(&font, 100, 100, text, -1, 2, 0, 20);
  CColor inside, outside, above;
  // The box starts at 100 - 20 - 4 = 76, so row 77 is just within it.
  screen.GetPixel(97, 77, above);  // the top margin raises the box
  screen.GetPixel(100 + widest + 2, 101, inside);
  screen.GetPixel(100 + widest + 6, 101, outside);
  EXPECT_GT(above.GetRed(), 100);  // white at alpha 128 over black
  EXPECT_GT(inside.GetRed(), 100);
  EXPECT_EQ(outside.GetRed(), 0);
  SetCurrentDirtyRectFrame(nullptr);
}
