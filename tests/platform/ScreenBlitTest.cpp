/*
 * Draws on a screen frame at 16 and 32 bits per pixel and checks both the screen's own pixels and
 * the picture a fake presenter received. The fixture installs the presenter, a single 800 by 600
 * mode and the main window before a test calls SetMode, and undoes this global state afterwards.
 * Two tests use a screen of their own; the last goes through the shared screen and the current
 * drawing target, so it covers the path from target to screen to presenter.
 */
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "core/ConfigFile.h"
#include "frame/DirtyRectFrame.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"

namespace {

class ScreenBlitTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    port::SetPresenter(&m_Presenter);
    // The only mode on offer has the tested depth, so SetMode cannot settle on another one.
    port::SetDisplayModesForTest({{800, 600, static_cast<uint32_t>(GetParam())}},
                                 static_cast<uint32_t>(GetParam()));
    ASSERT_NE(port::CreateMainWindow("Test", nullptr, kCreationStyle, kAppWindowExStyle), nullptr);
    SetDefaultFrameBitDepth(static_cast<uint32_t>(GetParam()));
  }
  void TearDown() override {
    SetDefaultFrameBitDepth(24);
    port::DestroyMainWindow();
    port::SetDisplayModesForTest({}, 0);
    // The presenter is a member of the fixture, so the global pointer to it must not outlive the
    // test.
    port::SetPresenter(nullptr);
  }
  uint32_t PixelAt(CFrame& frame, int x, int y) { return frame.GetPixelValue(x, y); }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
};

// The presented picture is the back surface, and brightness changes what "Normal" draws
// without ever drawing nothing.
TEST_P(ScreenBlitTest, BrightnessChoosesTheBlitTypeAndThePresentShowsTheSurface) {
  CScreenFrame screen;
  ASSERT_TRUE(screen.SetMode(false));
  ASSERT_EQ(screen.GetWidth(), 800);
  CFrame source;
  ASSERT_TRUE(source.Create(4, 4, GetParam()));
  source.FillAll(CColor::CColorRGBA(100, 100, 100, 255));
  CRect sourceRect{0, 0, 4, 4};
  CRect destRect{10, 10, 14, 14};

  screen.SetBrightness(1.0f);
  ASSERT_TRUE(screen.Blit(&source, sourceRect, destRect, GetNormalBlitType()));
  CColor plain;
  screen.GetPixel(11, 11, plain);
  // The tolerance is for 16 bits: five bits hold 100 as 12, which expands to 96 or 99 depending on
  // how the low bits are filled.
  EXPECT_NEAR(plain.GetRed(), 100, 8);

  screen.SetBrightness(1.1f);  // 12 steps: brighter on every depth
  CRect second{20, 20, 24, 24};
  ASSERT_TRUE(screen.Blit(&source, sourceRect, second, GetNormalBlitType()));
  CColor bright;
  screen.GetPixel(21, 21, bright);
  EXPECT_GT(bright.GetRed(), plain.GetRed()) << GetParam() << " bits";

  screen.SetBrightness(0.9f);  // 25 steps darker
  CRect third{30, 30, 34, 34};
  ASSERT_TRUE(screen.Blit(&source, sourceRect, third, GetNormalBlitType()));
  CColor dark;
  screen.GetPixel(31, 31, dark);
  EXPECT_LT(dark.GetRed(), plain.GetRed()) << GetParam() << " bits";

  ASSERT_TRUE(screen.Present());
  const std::vector<uint8_t>& shown = m_Presenter.LastPicture();
  int bytes = GetParam() / 8;
  // Row 21 crosses the brighter square. Row table entries count pixels, hence the multiplication
  // by bytes, while the presenter's side is found through its own pitch.
  const uint8_t* row = screen.GetPixels() + static_cast<size_t>(screen.GetRowTable()[21]) * bytes;
  ASSERT_GE(shown.size(), static_cast<size_t>(800 * 600 * bytes));
  EXPECT_EQ(std::memcmp(shown.data() + static_cast<size_t>(21) * m_Presenter.Pitch(), row, 800 * bytes), 0);
}

// "Use Legacy Color Mode" belongs to 16-bit screens: there it is read (absent means 0, and is
// written as 0) and chooses 5-5-5; a screen of another depth leaves the user's value alone.
TEST_P(ScreenBlitTest, TheLegacyColourSettingIsOnlyReadAndWrittenAtSixteenBits) {
  CConfigFile& settings = GetSettingsFile();
  const bool sixteen = GetParam() == 16;
  // The absent case must run first, because a written value stays in the file. With nothing
  // stored, 16 bits expects max(-1, 0) = 0 to have been written, while 32 bits still reads the -1
  // default, which proves the key was not created.
  for (int32_t stored : {-1, 1, 0}) {  // -1: not in the file (each test has a fresh folder)
    if (stored >= 0) settings.WriteInt("Use Legacy Color Mode", stored);
    CScreenFrame screen;
    ASSERT_TRUE(screen.SetMode(false));
    EXPECT_EQ(settings.ReadInt("Use Legacy Color Mode", -1), sixteen ? std::max(stored, 0) : stored)
        << stored;
    EXPECT_EQ(screen.Is565(), !(sixteen && stored == 1)) << stored;
  }
}

// Both depths apply to the TEST_P further down as well, since GoogleTest pairs tests with their
// parameters only when the run starts.
INSTANTIATE_TEST_SUITE_P(Depths, ScreenBlitTest, ::testing::Values(16, 32));

}  // namespace

namespace {

void PaintSquare(CDirtyRectFrame* target) {
  target->FillRect(CRect{100, 100, 110, 110}, CColor::CColorRGBA(255, 0, 0, 255));
}

TEST_P(ScreenBlitTest, TheGamesDrawCopiesWhatChangedInTheTargetToTheScreen) {
  CScreenFrame* screen = GetScreenFrame();
  ASSERT_TRUE(screen->SetMode(false));
  screen->SetBrightness(1.0f);
  // PaintSquare is handed the drawing target and never touches the screen, so red at (105, 105)
  // must have been copied there.
  DrawThroughCurrentTarget(PaintSquare);
  ASSERT_TRUE(screen->Present());
  CColor colour;
  screen->GetPixel(105, 105, colour);
  // Full red in five bits is 31, which expands to at least 248, so 240 holds at both depths.
  EXPECT_GT(colour.GetRed(), 240);
  EXPECT_EQ(colour.GetGreen(), 0);
  screen->GetPixel(120, 120, colour);
  EXPECT_EQ(colour.GetRed(), 0);
  EXPECT_EQ(m_Presenter.LastPicture().size(), static_cast<size_t>(800 * 600 * (GetParam() / 8)));
}

}  // namespace
