/*
 * Exercises process-wide application state: the cursor's display count, the startup record, the
 * main window handle, the closing flag and the error hook. Because this state outlives a test,
 * each test puts back what a later one relies on, such as a null window handle.
 */
#include "core/Application.h"

#include <string>

#include <gtest/gtest.h>

#include "port/Window.h"

namespace {

TEST(SystemCursor, ShowRaisesTheCountToVisibleAndHideStopsAtMinusOne) {
  while (port::GetCursorDisplayCount() > -4) port::ShowCursor(false);
  // One call lifts the count from -4 or below straight to 0; a further call adds just one.
  EXPECT_EQ(ShowSystemCursor(), 0);
  EXPECT_TRUE(IsArrowCursorSet());
  EXPECT_EQ(ShowSystemCursor(), 1);
  EXPECT_EQ(HideSystemCursor(), 0);
  EXPECT_EQ(HideSystemCursor(), -1);
  EXPECT_EQ(HideSystemCursor(), -1);
  EXPECT_FALSE(IsArrowCursorSet());
  EXPECT_EQ(GetSystemCursorDisplayCount(), -1);
  EXPECT_EQ(ShowSystemCursor(), 0);
}

TEST(ApplicationState, StartupRecordWindowAndFlags) {
  // Static because the record is kept by address, not copied, as the next check shows.
  static const CStartupRecord record = {"Trovel", reinterpret_cast<void*>(0x1234)};
  KeepStartupRecord(&record);
  EXPECT_EQ(GetStartupRecord(), &record);
  EXPECT_EQ(GetStartupModuleHandle(), record.m_hModule);
  KeepStartupRecord(nullptr);
  EXPECT_EQ(GetStartupModuleHandle(), nullptr);

  EXPECT_EQ(MainWindowHandle(), nullptr);
  EXPECT_FALSE(IsApplicationClosing());
  SetApplicationClosing(true);
  EXPECT_TRUE(IsApplicationClosing());
  SetApplicationClosing(false);
  EXPECT_TRUE(IsFeatureEnabled("Quorbin Only Property"));
}

TEST(ApplicationState, CloseMainWindowPostsCloseOnlyWithAWindow) {
  port::ClearMessageQueue();
  CloseMainWindow();
  port::MSG message{};
  EXPECT_FALSE(port::PeekWindowMessage(&message));
  // Only the address serves as a handle; no real window is needed to see where the message is
  // sent.
  int window = 0;
  SetMainWindowHandle(&window);
  CloseMainWindow();
  ASSERT_TRUE(port::PeekWindowMessage(&message));
  EXPECT_EQ(message.message, port::WM_CLOSE);
  EXPECT_EQ(message.hwnd, &window);
  SetMainWindowHandle(nullptr);
}

std::string g_LastReport;

TEST(ApplicationState, ProgrammingErrorsReachTheHookOnly) {
  ReportProgrammingError("ignored");
  ProgrammingErrorHook previous = SetProgrammingErrorHook([](const char* text) { g_LastReport = text; });
  ReportProgrammingError("Object was not saved");
  EXPECT_EQ(g_LastReport, "Object was not saved");
  // The setter returned the earlier hook, so it can be reinstated.
  SetProgrammingErrorHook(previous);
}

}  // namespace
