/*
 * Shows a small one-colour picture as a splash on a test window and measures how long FinishSplash
 * holds it. ShowSplashFrame fades the picture in and returns; FinishSplash then waits out the hold
 * time unless a key or a requested close ends it, and takes the picture down. Hold times of 30 s
 * against limits of 10 s keep the timing checks clear of slow machines. The build time text is
 * tested at the end.
 */
#include "platform/Splash.h"

#include <chrono>
#include <thread>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/LocalizedString.h"
#include "frame/Frame.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/ScreenTestWindow.h"
#include "support/TestSupport.h"

namespace {

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper returns from the helper alone; this wrapper makes SetUp stop
    // as well.
    ASSERT_NO_FATAL_FAILURE(testsupport::OpenScreenTestWindow(&m_Presenter));
    m_Picture.Create(101, 51, 32);
    CColor colour;
    colour.Set(200, 100, 50, 255);
    m_Picture.FillAll(colour);
  }
  void TearDown() override { testsupport::CloseScreenTestWindow(); }
  double TimeFinish(CSplash& splash) {
    auto start = std::chrono::steady_clock::now();
    splash.FinishSplash();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  testsupport::TempDataFolder m_Folder;
  port::FakePresenter m_Presenter;
  CFrame m_Picture;
};

TEST_F(SplashTest, APictureIsFadedInCentredAndTheFirstDoesNotWait) {
  CSplash splash;
  splash.SetHoldTime(30.0f);
  auto start = std::chrono::steady_clock::now();
  splash.ShowSplashFrame(&m_Picture, nullptr, 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
  // An odd difference leaves the extra pixel on the right and lower side.
  EXPECT_EQ(splash.GetDestRect().left, 349);
  // On an 800 x 600 screen (800 - 101) / 2 is cut to 349 and (600 - 51) / 2 to 274, leaving 350
  // columns on the right and 275 rows below.
  EXPECT_EQ(splash.GetDestRect().top, 274);
  EXPECT_EQ(splash.GetDestRect().right, 450);
  EXPECT_EQ(splash.GetDestRect().bottom, 325);
  EXPECT_EQ(GetScreenFrame()->GetFadeLevel(), 1.0f);
  CColor colour;
  GetScreenFrame()->GetPixel(349, 274, colour);
  EXPECT_EQ(colour.GetRed(), 200);
  GetScreenFrame()->GetPixel(348, 274, colour);
  EXPECT_EQ(colour.GetRed(), 0);
  EXPECT_EQ(splash.GetPicture(), &m_Picture) << "a plain picture without overlays is shown as it is";
}

TEST_F(SplashTest, AKeyPressedDuringTheHoldEndsItAtOnce) {
  CSplash splash;
  splash.SetHoldTime(30.0f);
  splash.ShowSplashFrame(&m_Picture, nullptr, 0);
  // The delay lets FinishSplash enter its hold on the main thread before the key arrives. The
  // thread must be joined before it goes out of scope, or its destructor ends the program.
  std::thread presser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_SPACE;
    event.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&event);
  });
  double seconds = TimeFinish(splash);
  presser.join();
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(splash.GetPicture(), nullptr);
  EXPECT_LE(GetScreenFrame()->GetFadeLevel(), 0.0f);
  EXPECT_FALSE(GetKeyboard()->IsKeyDown(0x39));
}

// The session ending while the game starts: the close waits for the start, not for the hold.
TEST_F(SplashTest, ACloseAskedForDuringTheStartEndsTheHold) {
  CSplash splash;
  splash.SetHoldTime(30.0f);
  splash.ShowSplashFrame(&m_Picture, nullptr, 0);
  RequestDeferredClose();
  const double seconds = TimeFinish(splash);
  // The request is kept outside the splash, so it is withdrawn here before it can reach later
  // tests.
  ForgetDeferredCloseForTest();
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(splash.GetPicture(), nullptr);
}

TEST_F(SplashTest, AButtonHeldWhenTheHoldBeganDoesNotEndIt) {
  CSplash splash;
  splash.SetHoldTime(0.3f);
  splash.ShowSplashFrame(&m_Picture, nullptr, 0);
  GetMouse()->SetButtonBits(1, 0);
  // The check sits a little below the 0.3 s hold to allow for timer inaccuracy.
  EXPECT_GE(TimeFinish(splash), 0.25);
}

TEST(VersionInformation, TextAndBuildTime) {
  DString text;
  GetVersionText(text);
  EXPECT_STREQ(text.GetText(), "1.0 Build 1");
  // The text has the form of the compiler's date and time macros, where a one-digit day is padded
  // with a second space. It is read as local time, so localtime_r gives the same fields in
  // whatever time zone the test runs.
  std::time_t built = ParseBuildTime("Jun  8 2006", "15:58:35");
  std::tm local{};
  localtime_r(&built, &local);
  EXPECT_EQ(local.tm_year, 106);
  EXPECT_EQ(local.tm_mon, 5);
  EXPECT_EQ(local.tm_mday, 8);
  EXPECT_EQ(local.tm_hour, 15);
  EXPECT_EQ(local.tm_min, 58);
  EXPECT_EQ(local.tm_sec, 35);
  // The library's own compile date, which is never before this project existed.
  built = GetBuildTime();
  localtime_r(&built, &local);
  EXPECT_GE(local.tm_year, 124);
}

}  // namespace
