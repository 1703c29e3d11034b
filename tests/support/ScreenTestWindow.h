// A main window over the dummy video driver with an 800 x 600 screen at 32 bits drawn into a
// test's presenter, and input state cleared before and after.
#pragma once

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"

namespace testsupport {

inline void ClearInputState() {
  port::ClearMessageQueue();
  GetKeyboard()->Reset(true);
  GetMouse()->SetButtonBits(0, 0xFFFFFFFF);
}

// Call through ASSERT_NO_FATAL_FAILURE.
inline void OpenScreenTestWindow(port::Presenter* presenter) {
  ClearInputState();
  port::SetPresenter(presenter);
  port::SetDisplayModesForTest({{800, 600, 32}}, 32);
  SetDefaultFrameBitDepth(32);
  ASSERT_NE(port::CreateMainWindow("Test", MainWindowProcedure, kCreationStyle, kAppWindowExStyle), nullptr);
  SetMainWindowActive(true);
  ASSERT_TRUE(GetScreenFrame()->SetMode(false));
}

inline void CloseScreenTestWindow() {
  ClearInputState();
  // The screen lives for the process: a splash leaves it faded out for the next window's test.
  GetScreenFrame()->SetFadeLevel(1.0f);
  port::DestroyMainWindow();
  port::SetDisplayModesForTest({}, 0);
  port::SetPresenter(nullptr);
}

}  // namespace testsupport
