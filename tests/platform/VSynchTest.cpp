/*
 * Presents one screen frame with the vertical blank switch at 0, 1 and 0 again, and asks a fake
 * presenter after each present whether it was told to wait. The switch takes effect at the next
 * Present, without another SetMode.
 */
#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "platform/VSynchSwitch.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"

// The screen's presents wait for the vertical blank exactly while the switch is set.
TEST(VSynch, PresentsFollowTheSwitch) {
  testsupport::TempDataFolder folder;
  port::FakePresenter presenter;
  port::SetPresenter(&presenter);
  port::SetDisplayModesForTest({{800, 600, 32}}, 32);
  ASSERT_NE(port::CreateMainWindow("Test", nullptr, kCreationStyle, kAppWindowExStyle), nullptr);
  SetDefaultFrameBitDepth(32);
  {
    // The inner scope destroys the screen frame before the window it presents to and the presenter
    // are taken away.
    CScreenFrame screen;
    ASSERT_TRUE(screen.SetMode(false));
    EXPECT_EQ(GetVSynchSwitch(), 0);
    ASSERT_TRUE(screen.Present());
    EXPECT_FALSE(presenter.WaitsForVerticalBlank());
    SetVSynchSwitch(1);
    ASSERT_TRUE(screen.Present());
    EXPECT_TRUE(presenter.WaitsForVerticalBlank());
    SetVSynchSwitch(0);
    ASSERT_TRUE(screen.Present());
    EXPECT_FALSE(presenter.WaitsForVerticalBlank());
  }
  SetDefaultFrameBitDepth(24);
  port::DestroyMainWindow();
  port::SetDisplayModesForTest({}, 0);
  port::SetPresenter(nullptr);
}
