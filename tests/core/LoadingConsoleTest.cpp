/*
 * Checks the console that draws progress messages during loading. CLoadingMessages keeps a cursor
 * within its area, measures a message through a target, blackens its rectangle, draws the text and
 * flushes. The window handle, the target and the on/off setting are shared by the whole program,
 * so the tests reset them at the end. The last test sets no target and checks the pixels that
 * reach a presenter.
 */
#include "core/LoadingConsole.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Application.h"
#include "port/ConsoleText.h"
#include "port/Presenter.h"

namespace {

// Records drawing calls as text so that their order and positions can be compared. A character
// measures 6 by 12, which makes the expected numbers easy to work out.
class FakeConsoleTarget : public CLoadingConsoleTarget {
 public:
  bool HasFont() const override { return true; }
  void MeasureText(const char* text, int32_t* pWidth, int32_t* pHeight) override {
    *pWidth = static_cast<int32_t>(std::strlen(text)) * 6;
    *pHeight = 12;
  }
  void FillBlack(int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back("fill " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) +
                    "x" + std::to_string(height));
  }
  void DrawText(int32_t x, int32_t y, const char* text) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
  void Flush() override { ++flushes; }

  std::vector<std::string> calls;
  int flushes = 0;
};

TEST(LoadingConsole, SilentUntilWindowTargetAndSettingExist) {
  CLoadingMessages console;
  FakeConsoleTarget target;
  EXPECT_EQ(console.DrawMessage("Loading", true), 0);
  console.SetArea(200, 40);
  SetLoadingConsoleTarget(&target);
  SetLoadingMessagesSetting(true);
  EXPECT_EQ(console.DrawMessage("Loading", true), 0);  // no main window yet
  // The address of a local serves as a window handle; here it just has to be non-null.
  int window = 0;
  SetMainWindowHandle(&window);
  SetLoadingMessagesSetting(false);
  EXPECT_EQ(console.DrawMessage("Loading", true), 0);
  EXPECT_TRUE(target.calls.empty());
  SetLoadingMessagesSetting(true);
  // The result is the width drawn, 7 characters of 6, while the silent calls above gave 0.
  EXPECT_EQ(console.DrawMessage("Loading", true), 42);
  EXPECT_EQ(target.flushes, 1);
  SetMainWindowHandle(nullptr);
  SetLoadingConsoleTarget(nullptr);
  SetLoadingMessagesSetting(false);
}

TEST(LoadingConsole, WrapsLinesAndRestartsWithTheExitHint) {
  CLoadingMessages console;
  FakeConsoleTarget target;
  int window = 0;
  SetMainWindowHandle(&window);
  SetLoadingConsoleTarget(&target);
  SetLoadingMessagesSetting(true);
  console.SetArea(100, 30);

  EXPECT_EQ(console.DrawMessage("abcdef", false), 36);          // x 1 -> 37
  // The last argument indents a wrapped line: it starts at x 1 + 2 = 3 and y 1 + 12 = 13, and
  // leaves the cursor at 3 + 66 = 69.
  EXPECT_EQ(console.DrawMessage("ghijklmnopq", false, 2), 66);  // 37 + 66 > 100: next line
  EXPECT_EQ(console.GetCursorY(), 13);
  EXPECT_EQ(console.GetCursorX(), 69);
  std::vector<std::string> expected = {"fill 1,1 36x12", "text 1,1 abcdef", "fill 3,13 66x12",
                                       "text 3,13 ghijklmnopq"};
  EXPECT_EQ(target.calls, expected);

  target.calls.clear();
  console.DrawMessage("end", true);  // 69 + 18 fits; 13 + 12 fits
  EXPECT_EQ(console.GetCursorY(), 25);
  EXPECT_EQ(console.GetCursorX(), 1);
  // Clearing puts the exit hint on the first line. Its 28 characters measure 168 and are drawn
  // although the area is 100 wide. The message follows at y 13 and leaves the cursor at 25.
  console.DrawMessage("next", true);  // 25 + 12 > 30: clear and start again
  expected = {"fill 69,13 18x12",
              "text 69,13 end",
              "fill 0,0 100x30",
              "fill 1,1 168x12",
              "text 1,1 *** Press Alt-F4 to exit ***",
              "fill 1,13 24x12",
              "text 1,13 next"};
  EXPECT_EQ(target.calls, expected);
  EXPECT_EQ(console.GetCursorY(), 25);

  SetMainWindowHandle(nullptr);
  SetLoadingConsoleTarget(nullptr);
  SetLoadingMessagesSetting(false);
}

TEST(LoadingConsole, DrawsOnTheMainWindowsPicture) {
  port::FakePresenter presenter;
  port::Presenter* previous = port::SetPresenter(&presenter);
  int window = 0;
  ASSERT_TRUE(presenter.Open(&window, 160, 40, 32, true));
  if (!port::ConsoleText::IsReady()) {
    // The presenter is a local object, so the previous one goes back before FAIL leaves the test.
    port::SetPresenter(previous);
    FAIL() << "no console font installed: run scripts/setup (fonts-dejavu-core)";
  }
  // A grey that is neither 0 nor 0xFF, so pixels the console did not touch can be told from its
  // black and white ones.
  std::fill(presenter.Pixels(), presenter.Pixels() + presenter.Pitch() * 40, uint8_t{0x80});
  SetMainWindowHandle(&window);
  SetLoadingMessagesSetting(true);
  CLoadingMessages console;
  console.SetArea(160, 40);
  int32_t width = console.DrawMessage("Loading", true);
  EXPECT_GT(width, 20);
  EXPECT_EQ(presenter.PresentCount(), 1);
  int black = 0, white = 0, untouched = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 160; ++x) {
      // At 32 bits a pixel takes 4 bytes, and rows are Pitch bytes apart, which need not equal the
      // width times 4.
      uint8_t blue = presenter.Pixels()[y * presenter.Pitch() + x * 4];
      (blue == 0 ? black : blue == 0xFF ? white : untouched)++;
    }
  }
  EXPECT_GT(black, 10);
  EXPECT_GT(white, 10);
  // More than half of the 6400 pixels keep the grey, so drawing a message must not clear the whole
  // picture.
  EXPECT_GT(untouched, 160 * 20);
  SetMainWindowHandle(nullptr);
  SetLoadingMessagesSetting(false);
  port::SetPresenter(previous);
}

}  // namespace
