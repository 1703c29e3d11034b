/*
 * Drives the services between the program and its desktop: command line, paths, child processes,
 * window messages, key codes, object saving and the loading console. Much of this state is global
 * to the process, such as the main window handle, the console target and the desktop opener, so
 * the tests set it up, act, and mostly put it back before their local objects go away. Fakes
 * record what would have reached the screen or the desktop, and the assertions read those records.
 */
#include "core/LoadingConsole.h"
#include "core/SystemServices.h"
#include "object/Object.h"
#include "core/Application.h"
#include "platform/Keyboard.h"
#include "port/Clock.h"
#include "port/ConsoleText.h"
#include "port/DynamicLibrary.h"
#include "port/Presenter.h"
#include "port/Process.h"
#include "port/Window.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CommandLine, SwitchMustEndTheLineOrBeFollowedByWhitespace) {
  struct Case {
    const char* line;
    bool expected;
  } cases[] = {
      {"Trovel.exe /SkipMovies", true},     {"Trovel.exe /skipmovies /NoJPEG", true}, {"Trovel.exe /SkipMovies\t", true},
      {"Trovel.exe /SKIPMOVIES\r\n", true}, {"Trovel.exe /SkipMoviesNow", false},     {"Trovel.exe", false},
      // Only the first occurrence counts.
      {"Trovel.exe /SkipMoviesNow /SkipMovies", false},
  };
  for (const Case& c : cases) {
    SetCommandLineText(c.line);
    // Case is ignored. A longer word that merely starts with the switch does not count, which is
    // what the SkipMoviesNow row checks.
    EXPECT_EQ(HasCommandLineSwitch("/SkipMovies"), c.expected) << c.line;
  }
  EXPECT_STREQ(GetCommandLineText().GetText(), "Trovel.exe /SkipMoviesNow /SkipMovies");
  SetCommandLineText("");
}

TEST(ProgramPaths, ModuleFileFolderAndBaseName) {
  KeepStartupRecord(nullptr);
  std::string executable = port::GetExecutablePath();
  char buffer[4096];
  ASSERT_TRUE(GetModuleFilePath(buffer, sizeof buffer));
  EXPECT_EQ(executable, buffer);
  ASSERT_TRUE(GetModuleFolder(buffer, sizeof buffer));
  // The folder keeps its final slash, hence the + 1, so a file name can be appended directly.
  EXPECT_EQ(executable.substr(0, executable.rfind('/') + 1), buffer);
  ASSERT_TRUE(GetModuleBaseName(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "test_core");
  // Five bytes hold four characters and the terminator: the base name is cut to fit and still
  // reported as success.
  ASSERT_TRUE(GetModuleBaseName(buffer, 5));
  EXPECT_STREQ(buffer, "test");
  char tiny[4] = "abc";
  // A full path that does not fit is refused instead, and the buffer is emptied so that no partial
  // path can be used.
  EXPECT_FALSE(GetModuleFilePath(tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
  ASSERT_TRUE(GetTempFolder(buffer, sizeof buffer));
  EXPECT_EQ(buffer[std::strlen(buffer) - 1], '/');

  testsupport::TempDataFolder folder;
  ASSERT_TRUE(SetCurrentFolderFromModule());
  char current[4096];
  ASSERT_TRUE(GetModuleFolder(buffer, sizeof buffer));
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  // getcwd returns no final slash, so one is added before comparing.
  EXPECT_EQ(std::string(current) + "/", buffer);
}

TEST(Programs, ArgumentsStayWholeAndSeparatorsAreConverted) {
  testsupport::TempDataFolder folder;
  folder.Write("out/.keep", "");
  ProcessHandle process = 0;
  std::string workingFolder = folder.File("out");
  // The working folder is passed with backslashes to show that it is converted like the program
  // path.
  for (char& c : workingFolder) {
    if (c == '/') c = '\\';
  }
  // touch creates one file per argument, so the file names show exactly what the child received:
  // blanks, quotes and backslashes inside arguments must arrive unchanged.
  ASSERT_TRUE(RunProgram("\\usr\\bin\\touch", {"C:\\a b\\x.exe", "y z", "\"quoted\""}, true, &process, workingFolder.c_str()));
  ASSERT_NE(process, 0);
  EXPECT_EQ(port::WaitForProcess(process), 0);
  EXPECT_TRUE(folder.Exists("out/C:\\a b\\x.exe"));
  EXPECT_TRUE(folder.Exists("out/y z"));
  EXPECT_TRUE(folder.Exists("out/\"quoted\""));
  EXPECT_FALSE(IsProcessRunning(process));
  EXPECT_FALSE(RunProgram("no-such-program-anywhere", {}, false, &process));
  // The variable still held the earlier process; a failed start must clear it, so the caller
  // cannot wait on the wrong one.
  EXPECT_EQ(process, 0);
}

// A global, because a lambda used as a plain function pointer cannot capture a local.
std::vector<std::string> g_Opened;

TEST(Programs, OpenDocumentPassesOnePath) {
  port::DesktopOpener previous = port::SetDesktopOpener([](const char* path) {
    g_Opened.push_back(path);
    return true;
  });
  EXPECT_TRUE(OpenDocument("Data\\Help\\Read Me.html"));
  EXPECT_TRUE(OpenDocument("http://example.com/a\\b"));
  ASSERT_EQ(g_Opened.size(), 2u);
  EXPECT_EQ(g_Opened[0], "Data/Help/Read Me.html");
  // Backslashes are converted in file paths only; a web address goes through as written.
  EXPECT_EQ(g_Opened[1], "http://example.com/a\\b");
  port::SetDesktopOpener(previous);
}

TEST(SystemServices, MessageBoxCloseRequestAndTicks) {
  {
    testsupport::FatalCapture capture;
    ShowMessageBox("Notice", "Saved.");
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "Notice");
    EXPECT_GE(GetSystemCursorDisplayCount(), 0);
  }

  // Messages left by earlier tests would make the next check fail.
  port::ClearMessageQueue();
  CloseMainWindow();
  port::MSG message{};
  EXPECT_FALSE(port::PeekWindowMessage(&message));
  // Only the address is used, as a distinct window handle; the integer is never read.
  int window = 0;
  SetMainWindowHandle(&window);
  CloseMainWindow();
  ASSERT_TRUE(port::PeekWindowMessage(&message));
  EXPECT_EQ(message.message, port::WM_CLOSE);
  EXPECT_EQ(message.hwnd, &window);
  SetMainWindowHandle(nullptr);

  port::FakeClock clock(1, 0x12345678u);
  EXPECT_EQ(GetTickCount24(), 0x345678u);
}

TEST(SystemServices, MulDivPow2RoundsLikeMulDiv) {
  struct Case {
    int32_t a, b, shift, expected;
  } cases[] = {
      {3, 2, 0, 2},     {5, 2, 0, 3},      {-5, 2, 0, -3},          {5, -2, 0, -3}, {1, 3, 1, 1},
      {10, 4, 4, 40},   {7, 0, 3, -1},     {1 << 20, 1, 12, -1},    {1, 1, 32, 1},  {1, 1, 33, 2},
      {-1, 1, 31, -1},  {1, -1, 31, -1},  {1, 1, 31, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivPow2(c.a, c.b, c.shift), c.expected) << c.a << " " << c.b << " " << c.shift;
  }
}

TEST(KeyTranslation, EngineCodesOfVirtualKeys) {
  struct Case {
    uint32_t virtualKey, engineKey;
  } cases[] = {
      {33, 7},   {34, 15},  {35, 14},  {36, 5},   {37, 11},  {38, 6},   {39, 12},  {40, 10},  {45, 16},  {46, 17},
      {112, 19}, {113, 30}, {115, 20}, {116, 2},  {117, 28}, {118, 21}, {119, 23}, {120, 29}, {121, 25}, {122, 26},
      {114, 0},  {123, 0},  {8, 0},    {13, 0},   {27, 0},   {32, 0},   {16, 0},   {17, 0},   {18, 0},   {65, 0},
      {48, 0},   {0, 0},    {0xFFFFFFFFu, 0},
  };
  CKeyboard* keyboard = GetKeyboard();
  // These translations must not depend on whether key 29 is held, so the whole table runs both
  // ways.
  for (bool controlHeld : {false, true}) {
    if (controlHeld) keyboard->KeyDown(29);
    for (const Case& c : cases) EXPECT_EQ(TranslateVirtualKey(c.virtualKey), c.engineKey) << c.virtualKey;
    keyboard->KeyUp(29);
  }
  // Virtual key 9 is the exception: it translates only while key 29 or key 285 is down, and stops
  // when that key is released.
  EXPECT_EQ(TranslateVirtualKey(9), 0u);
  keyboard->KeyDown(29);
  EXPECT_EQ(TranslateVirtualKey(9), 9u);
  keyboard->KeyUp(29);
  keyboard->KeyDown(285);
  EXPECT_EQ(TranslateVirtualKey(9), 9u);
  keyboard->KeyUp(285);
  EXPECT_EQ(TranslateVirtualKey(9), 0u);
}

// Each handler recognises one made-up address and declines the rest. The pointers are only
// compared, never followed, so no real object is needed.
struct Handled {
  static bool First(CObject* object, DString& name) {
    if (object != reinterpret_cast<CObject*>(1)) return false;
    name = "first.txt";
    return true;
  }
  static bool Second(CObject* object, DString& name) {
    if (object != reinterpret_cast<CObject*>(2)) return false;
    name = "second.txt";
    return true;
  }
};

TEST(SystemServices, FileNameHandlersAskedInOrder) {
  DString name;
  RegisterFileNameHandler(&Handled::First);
  RegisterFileNameHandler(&Handled::Second);
  ASSERT_TRUE(GetFileNameForObject(reinterpret_cast<CObject*>(1), name));
  EXPECT_STREQ(name.GetText(), "first.txt");
  // The first handler declines this object, so the answer shows that the search goes on to the
  // second.
  ASSERT_TRUE(GetFileNameForObject(reinterpret_cast<CObject*>(2), name));
  EXPECT_STREQ(name.GetText(), "second.txt");
}

CObject* g_pKnownObject = nullptr;

TEST(SystemServices, SavingThroughTheHandlers) {
  testsupport::TempDataFolder folder;
  CObject* unknown = new CObject;
  // No handler names this object, so saving fails, yet CanSaveObject still answers true: that
  // answer alone does not promise a successful save.
  EXPECT_FALSE(SaveObject(unknown));
  EXPECT_TRUE(CanSaveObject(unknown));

  g_pKnownObject = new CObject;
  RegisterFileNameHandler([](CObject* object, DString& name) {
    if (object != g_pKnownObject) return false;
    name = "Saved Object.txt";
    return true;
  });
  EXPECT_TRUE(CanSaveObject(g_pKnownObject));
  EXPECT_TRUE(SaveObject(g_pKnownObject));
  EXPECT_TRUE(folder.Exists("Saved Object.txt"));
  EXPECT_NE(folder.Read("Saved Object.txt").find("CObject"), std::string::npos);
  delete g_pKnownObject;
  // The handler registered above stays behind. Clearing the pointer stops it from claiming a later
  // object that happens to get the same address.
  g_pKnownObject = nullptr;
  delete unknown;
}

// Gives every character a 6 by 12 cell, so positions can be worked out by hand, and logs each fill
// and text in order as strings.
class FakeConsoleTarget : public CLoadingConsoleTarget {
 public:
  bool HasFont() const override { return true; }
  void MeasureText(const char* text, int32_t* pWidth, int32_t* pHeight) override {
    *pWidth = static_cast<int32_t>(std::strlen(text)) * 6;
    *pHeight = 12;
  }
  void FillBlack(int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back("fill " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                    std::to_string(height));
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
  // A return of 0 means nothing was drawn. Each condition is missing in turn below, and the target
  // must stay untouched until all hold.
  EXPECT_EQ(console.DrawMessage("Loading", true), 0);
  console.SetArea(200, 40);
  SetLoadingConsoleTarget(&target);
  SetLoadingMessagesSetting(true);
  EXPECT_EQ(console.DrawMessage("Loading", true), 0);  // no main window yet
  int window = 0;
  SetMainWindowHandle(&window);
  SetLoadingMessagesSetting(false);
  EXPECT_EQ(console.DrawMessage("Loading", true), 0);
  EXPECT_TRUE(target.calls.empty());
  SetLoadingMessagesSetting(true);
  // Seven characters of 6 pixels give the returned width of 42.
  EXPECT_EQ(console.DrawMessage("Loading", true), 42);
  EXPECT_EQ(target.flushes, 1);
  SetMainWindowHandle(nullptr);
  // The target is a local object, so the global pointer to it must be cleared before the test
  // returns.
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

  EXPECT_EQ(console.DrawMessage("abcdef", false), 36);  // x 1 -> 37
  EXPECT_EQ(console.DrawMessage("ghijklmnopq", false, 2), 66);  // 37 + 66 > 100: next line
  // The wrap moves y from 1 to 1 + 12 = 13. The third argument indents the new line by 2, so the
  // text starts at x = 3 and ends at 69.
  EXPECT_EQ(console.GetCursorY(), 13);
  EXPECT_EQ(console.GetCursorX(), 69);
  std::vector<std::string> expected = {"fill 1,1 36x12", "text 1,1 abcdef", "fill 3,13 66x12", "text 3,13 ghijklmnopq"};
  EXPECT_EQ(target.calls, expected);

  target.calls.clear();
  // With true the message ends its line, which puts the cursor at x = 1 on the next one.
  console.DrawMessage("end", true);  // 69 + 18 fits; 13 + 12 fits
  EXPECT_EQ(console.GetCursorY(), 25);
  EXPECT_EQ(console.GetCursorX(), 1);
  console.DrawMessage("next", true);  // 25 + 12 > 30: clear and start again
  // After the clear, the hint takes the first line and the message the second. The hint's 28
  // characters measure 168 pixels, wider than the area, and are drawn at the left edge all the
  // same.
  expected = {"fill 69,13 18x12",  "text 69,13 end",
              "fill 0,0 100x30",   "fill 1,1 168x12",
              "text 1,1 *** Press Alt-F4 to exit ***",
              "fill 1,13 24x12",   "text 1,13 next"};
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
    // FAIL returns from the test at once, so the previous presenter has to be restored first.
    port::SetPresenter(previous);
    FAIL() << "no console font installed: run scripts/setup (fonts-dejavu-core)";
  }
  // Mid grey differs from the black behind the text and from the white of the letters, so pixels
  // the console never touched can be counted.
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
      // Pixels take 4 bytes with blue first, and one channel is enough to tell black, white and
      // grey apart.
      uint8_t blue = presenter.Pixels()[y * presenter.Pitch() + x * 4];
      (blue == 0 ? black : blue == 0xFF ? white : untouched)++;
    }
  }
  EXPECT_GT(black, 10);
  EXPECT_GT(white, 10);
  // More than half of the 6400 pixels must still be grey: a short message may not black out the
  // whole area.
  EXPECT_GT(untouched, 160 * 20);
  SetMainWindowHandle(nullptr);
  SetLoadingMessagesSetting(false);
  port::SetPresenter(previous);
}

}  // namespace
