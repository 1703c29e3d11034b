/*
 * Checks how pictures reach a window, along with the display modes, the single-instance lock, the
 * free-space query and the clipboard. The tests with a real window choose SDL's video driver
 * first, then create and size the window, open the shared presenter on it, present, and mostly
 * read the result back from SDL's window surface. The main window, the presenter and the choice of
 * renderer are shared by the whole process, so these tests put them back at their end. Rectangles
 * are left, top, right, bottom, with right and bottom just outside the area.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "port/Clipboard.h"
#include "port/Disk.h"
#include "port/Display.h"
#include "port/Instance.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"

namespace {

using namespace port;

TEST(Presenter, FakeKeepsTheLastPictureAndRects) {
  FakePresenter fake;
  ASSERT_TRUE(fake.Open(nullptr, 4, 2, 16, true));
  // Four pixels of 16 bits make rows of 8 bytes, with no padding.
  EXPECT_EQ(fake.Pitch(), 8);
  fake.Pixels()[0] = 0x1F;
  PresentRect rect{0, 0, 1, 1};
  EXPECT_TRUE(fake.Present(&rect, 1));
  // Clearing the back surface after Present must not reach LastPicture, which shows that the fake
  // took a copy.
  fake.Pixels()[0] = 0;
  EXPECT_EQ(fake.LastPicture()[0], 0x1F);
  ASSERT_EQ(fake.LastRects().size(), 1u);
  EXPECT_EQ(fake.PresentCount(), 1);
  // A depth of 8 is refused, and the 4 by 2 picture opened before stays usable for PresentFrom
  // below.
  EXPECT_FALSE(fake.Open(nullptr, 4, 2, 8, true));

  std::vector<uint8_t> picture(2 * 12, 0x33);  // rows padded to 12 bytes
  // Pixel (1,1) starts at byte 1 * 8 + 1 * 2 = 10 of the fake's picture and is inside the
  // rectangle. Byte 8 belongs to pixel (0,1), just left of it, and must stay zero. The source has
  // rows of 12 bytes, so the two pitches must be kept apart.
  PresentRect part{1, 1, 2, 2};
  EXPECT_TRUE(fake.PresentFrom(picture.data(), 12, &part, 1));
  EXPECT_EQ(fake.LastPicture()[8 + 2], 0x33);
  EXPECT_EQ(fake.LastPicture()[8], 0x00);
}

// Under SDL's dummy video driver the real window and presenter work without a display.
TEST(Presenter, RealWindowAndPresenterRunHeadless) {
  // The last argument 0 keeps a driver that the environment has already chosen.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  HWND window = CreateMainWindow("Test", nullptr, WS_POPUP | WS_VISIBLE | WS_SYSMENU, WS_EX_APPWINDOW);
  ASSERT_NE(window, nullptr);
  SetWindowClientSize(window, 800, 600);
  Presenter* presenter = GetPresenter();
  // Each round opens the presenter again at another depth without a Close between, so Open must
  // replace what the last round set up.
  for (int bits : {16, 24, 32}) {
    ASSERT_TRUE(presenter->Open(window, 800, 600, bits, true)) << bits;
    // A row may be padded, so the pitch has only a lower bound: at 24 bits that is 800 * 24 / 8 =
    // 2400 bytes.
    EXPECT_GE(presenter->Pitch(), 800 * bits / 8);
    presenter->Pixels()[0] = 0xFF;
    PresentRect rect{0, 0, 10, 10};
    EXPECT_TRUE(presenter->Present(&rect, 1));
    // A null list with count 0 means the whole picture, unlike a list whose rectangles are empty.
    EXPECT_TRUE(presenter->Present(nullptr, 0));
  }
  presenter->Close();
  SetWindowFullScreen(window, true);
  SetWindowFullScreen(window, false);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(GetDisplayModes().empty());
  DestroyMainWindow();
  EXPECT_EQ(GetMainWindow(), nullptr);
}

// The real presenter under the dummy driver, by the window surface and by the renderer: only
// the rectangles given reach the window, an empty list shows nothing, and a window that lost
// its picture gets all of it.
TEST(Presenter, RealPresenterSendsOnlyTheRectanglesGiven) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  HWND window = CreateMainWindow("Test", nullptr, WS_POPUP | WS_VISIBLE | WS_SYSMENU, WS_EX_APPWINDOW);
  ASSERT_NE(window, nullptr);
  SetWindowClientSize(window, 800, 600);
  Presenter* presenter = GetPresenter();
  // The HWND is the SDL window's own pointer, which lets the test ask SDL directly what is shown.
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  for (bool renderer : {false, true}) {
    SetPresentThroughRenderer(renderer);
    ASSERT_TRUE(presenter->Open(window, 800, 600, 32, true)) << renderer;
    EXPECT_EQ(SDL_GetRenderer(sdlWindow) != nullptr, renderer);
    std::vector<uint8_t> picture(800 * 600 * 4, 0x20);
    ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, nullptr, 0));
    // The count after the first full picture is the base for the checks below, which look only at
    // how far it moves.
    uint64_t shown = presenter->FramesShown();

    // One rectangle has no area and the other starts at x = 900, beyond the picture's 800 columns.
    // Neither leaves anything to send, so both calls succeed without counting as a frame.
    PresentRect none{0, 0, 0, 0};
    PresentRect outside{900, 0, 950, 10};
    EXPECT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, &none, 1));
    EXPECT_TRUE(presenter->Present(&outside, 1));
    EXPECT_EQ(presenter->FramesShown(), shown) << renderer;

    // The whole source changes but only a part is announced, so a pixel outside the part tells
    // whether too much was copied.
    std::fill(picture.begin(), picture.end(), uint8_t{0x80});
    PresentRect part{10, 20, 30, 40};
    EXPECT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, &part, 1));
    EXPECT_EQ(presenter->FramesShown(), shown + 1) << renderer;
    if (!renderer) {
      SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
      ASSERT_NE(surface, nullptr);
      auto at = [&](int x, int y) {
        return static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x * 4];
      };
      EXPECT_EQ(at(10, 20), 0x80);
      // (29, 39) is the last pixel inside the rectangle, and x = 30 in the next check is the first
      // one outside.
      EXPECT_EQ(at(29, 39), 0x80);
      EXPECT_EQ(at(30, 39), 0x20) << "outside the rectangle the window keeps the last picture";
      // After this the window counts as having lost its picture, so even an empty rectangle must
      // bring all of it. The source is 0x80 throughout by now, which is why pixels far from the
      // part change too.
      presenter->InvalidateWindow();
      EXPECT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, &none, 1));
      EXPECT_EQ(at(30, 39), 0x80) << "a lost picture is sent whole";
      EXPECT_EQ(at(799, 599), 0x80);
    } else {
      // No render driver is fixed in this test, so the renderer round reads no pixels and relies
      // on the frame count below.
      presenter->InvalidateWindow();
      EXPECT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, &none, 1));
    }
    // Two frames since the base: the part, and the whole picture after the loss.
    EXPECT_EQ(presenter->FramesShown(), shown + 2) << renderer;
    EXPECT_FALSE(presenter->NeedsRepaint());
    presenter->Close();
  }
  SetPresentThroughRenderer(false);
  DestroyMainWindow();
}

// Where the layouts match the window surface is the back surface itself; a change of way to
// the window (the vertical-blank wait takes the renderer) and back keeps the whole picture,
// also what was drawn into the back surface directly, and stacked pieces all arrive.
TEST(Presenter, RealPresenterKeepsThePictureAcrossItsWaysToTheWindow) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // SDL's software renderer draws into the window surface, where the test reads what is shown.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  HWND window = CreateMainWindow("Test", nullptr, WS_POPUP | WS_VISIBLE | WS_SYSMENU, WS_EX_APPWINDOW);
  ASSERT_NE(window, nullptr);
  SetWindowClientSize(window, 800, 600);
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  Presenter* presenter = GetPresenter();
  ASSERT_TRUE(presenter->Open(window, 800, 600, 32, true));
  // The surface is asked for anew on each call, because a pointer kept from before a change of way
  // could be out of date.
  auto shown = [&](int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    return static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x * 4];
  };
  std::vector<uint8_t> picture(800 * 600 * 4, 0x20);
  ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, nullptr, 0));
  // This goes straight into the back surface, at row 5 and column 5 with 4 bytes to a pixel. The
  // source picture does not have it, so later only the back surface can supply the 0x77.
  presenter->Pixels()[5 * presenter->Pitch() + 5 * 4] = 0x77;
  PresentRect dot{5, 5, 6, 6};
  ASSERT_TRUE(presenter->Present(&dot, 1));
  EXPECT_EQ(shown(5, 5), 0x77);

  // Only one pixel is announced after each change of way, so the pixels checked below can be right
  // only if the change itself carried the whole picture over.
  PresentRect corner{0, 0, 1, 1};
  for (bool wait : {true, false}) {
    presenter->SetWaitForVerticalBlank(wait);
    ASSERT_TRUE(presenter->Present(&corner, 1)) << wait;
    EXPECT_EQ(SDL_GetRenderer(sdlWindow) != nullptr, wait);
    EXPECT_EQ(shown(5, 5), 0x77) << wait;
    EXPECT_EQ(shown(400, 300), 0x20) << wait;
    EXPECT_EQ(shown(799, 599), 0x20) << wait;
  }

  // Two pieces of one column, one under the other, and a third beside them, sent by each way.
  PresentRect none{0, 0, 0, 0};
  for (bool renderer : {false, true}) {
    SetPresentThroughRenderer(renderer);
    // An empty rectangle lets the change of way happen while the source still holds the old
    // picture. Otherwise the whole picture sent by the change would already have the new value,
    // and the pixels outside the pieces would prove nothing.
    ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, &none, 1));
    const uint8_t value = renderer ? 0xA0 : 0x90;
    std::fill(picture.begin(), picture.end(), value);
    // The first two pieces meet at y = 132, and the third touches the first at x = 132. Joining
    // all three into one box would also cover (132, 110), which lies below the third piece and is
    // checked to keep its old value.
    PresentRect pieces[] = {{100, 100, 132, 132}, {100, 132, 132, 164}, {132, 100, 140, 110}};
    ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, pieces, 3));
    EXPECT_EQ(shown(100, 100), value) << renderer;
    EXPECT_EQ(shown(131, 163), value) << renderer;
    EXPECT_EQ(shown(139, 109), value) << renderer;
    EXPECT_EQ(shown(132, 110), renderer ? 0x90 : 0x20) << renderer;
    EXPECT_EQ(shown(100, 164), renderer ? 0x90 : 0x20) << renderer;
    // This makes 0x90 the shown picture for the renderer round, which expects it outside the
    // pieces where the first round expects 0x20.
    std::fill(picture.begin(), picture.end(), uint8_t{0x90});
    ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, nullptr, 0));
  }
  SetPresentThroughRenderer(false);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  presenter->Close();
  DestroyMainWindow();
}

// A window larger than the picture (the desktop full screen) shows it scaled to the largest
// size that fits, centred between black bars, by the window surface and by the renderer alike;
// the pointer's window positions come back as the picture's pixels.
TEST(Presenter, ALargerWindowShowsThePictureScaledBetweenBarsAndMapsThePointerBack) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  HWND window = CreateMainWindow("Test", nullptr, WS_POPUP | WS_VISIBLE | WS_SYSMENU, WS_EX_APPWINDOW);
  ASSERT_NE(window, nullptr);
  SetWindowClientSize(window, 1200, 700);
  SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
  Presenter* presenter = GetPresenter();
  for (bool renderer : {false, true}) {
    SetPresentThroughRenderer(renderer);
    ASSERT_TRUE(presenter->Open(window, 800, 600, 32, true)) << renderer;
    EXPECT_EQ(SDL_GetRenderer(sdlWindow) != nullptr, renderer);
    std::vector<uint8_t> picture(800 * 600 * 4, 0x20);
    ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, nullptr, 0));
    // The scale is the smaller of 1200 / 800 = 1.5 and 700 / 600 = 1.167, so the height fills the
    // window. The width becomes 800 * 7 / 6 = 933, which leaves 267 columns for the bars: 133 on
    // the left, and the picture ends at 133 + 933 = 1066.
    const PictureRect area = presenter->ShownArea();
    EXPECT_TRUE(area.left == 133 && area.top == 0 && area.right == 1066 && area.bottom == 700)
        << area.left << "," << area.top << "," << area.right << "," << area.bottom;
    auto shown = [&](int x, int y) {
      SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
      return static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x * 4];
    };
    EXPECT_EQ(shown(600, 350), 0x20) << renderer;
    // These two are the picture's outermost corners, and the next two checks step one column past
    // its left and right sides.
    EXPECT_EQ(shown(133, 0), 0x20) << renderer;
    EXPECT_EQ(shown(1065, 699), 0x20) << renderer;
    EXPECT_EQ(shown(132, 350), 0x00) << renderer << ": the bars are black";
    EXPECT_EQ(shown(1066, 10), 0x00) << renderer;

    // A changed piece shows where it is drawn, the rest stays.
    for (int y = 20; y < 40; ++y) std::fill_n(picture.begin() + (y * 800 + 10) * 4, 20 * 4, uint8_t{0x80});
    PresentRect part{10, 20, 30, 40};
    ASSERT_TRUE(presenter->PresentFrom(picture.data(), 800 * 4, &part, 1));
    // Window point (157, 35) lies over picture point (20, 30): 24 * 6 / 7 is about 20.6, and 35 *
    // 6 / 7 is 30. That is in the middle of the changed piece, away from edges that scaling might
    // blend.
    EXPECT_EQ(shown(157, 35), 0x80) << renderer;
    EXPECT_EQ(shown(600, 350), 0x20) << renderer;

    struct Point {
      int windowX, windowY, pictureX, pictureY;
    };
    // For (600, 350), x is (600 - 133) * 800 / 933, about 400.4, so 400, and y is 350 * 600 / 700
    // = 300. A point on a bar is held to the nearest picture column, 0 or 799.
    const Point points[] = {{133, 0, 0, 0},
                            {600, 350, 400, 300},
                            {1065, 699, 799, 599},
                            {10, 350, 0, 300},
                            {1199, 0, 799, 0}};  // on the bars: the picture's edge
    for (const Point& p : points) {
      int x = p.windowX, y = p.windowY;
      presenter->WindowToPicture(x, y);
      EXPECT_TRUE(x == p.pictureX && y == p.pictureY)
          << renderer << " " << p.windowX << "," << p.windowY << " -> " << x << "," << y;
    }
    int x = 400, y = 300;
    presenter->PictureToWindow(x, y);
    // The way back need not land on the same pixel: 133 + 400 * 933 / 800 is 599.5, so rounding
    // may give 599 or 600.
    EXPECT_NEAR(x, 600, 1);
    EXPECT_NEAR(y, 350, 1);

    // The window's mouse messages carry the picture's pixels.
    ClearMessageQueue();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 600;
    motion.motion.y = 350;
    QueueMessagesForSdlEvent(motion);
    MSG message{};
    bool moved = false;
    while (PeekWindowMessage(&message)) {
      // One motion event can queue other messages as well, so the loop skips them, and the flag
      // proves that a move did come.
      if (message.message != WM_MOUSEMOVE) continue;
      moved = true;
      EXPECT_EQ(LoWord(static_cast<uintptr_t>(message.lParam)), 400);
      EXPECT_EQ(HiWord(static_cast<uintptr_t>(message.lParam)), 300);
    }
    EXPECT_TRUE(moved);
    presenter->Close();
  }
  SetPresentThroughRenderer(false);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  DestroyMainWindow();
}

// Shows that the given modes and depth take the place of the driver's. They are shared by the
// whole process, so the last line takes them away again.
TEST(Display, TestModesReplaceTheDriver) {
  SetDisplayModesForTest({{800, 600, 32}, {1024, 768, 16}}, 24);
  ASSERT_EQ(GetDisplayModes().size(), 2u);
  EXPECT_EQ(GetDesktopDepth(), 24u);
  SetDisplayModesForTest({}, 0);
}

TEST(Instance, ASecondProcessIsRefusedWhileTheLockIsHeld) {
  testsupport::TempDataFolder folder;
  // The lock goes into a folder of the test's own, so a copy running elsewhere cannot disturb it.
  // It must be set before the fork for the child to use the same folder.
  setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
  // Two pipes set the order: through held the child tells how its attempt went, and through done
  // the parent lets it leave.
  int held[2], done[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    char c = AcquireSingleInstanceLock("TrovelTest", nullptr) ? 'y' : 'n';
    (void)!write(held[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  // This read waits until the child has tried for the lock, so the refusal below is tested while
  // the child surely holds it.
  ASSERT_EQ(read(held[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_FALSE(AcquireSingleInstanceLock("TrovelTest", nullptr));
  (void)!write(done[1], &c, 1);
  int status = 0;
  waitpid(child, &status, 0);
  // The lock dies with its process.
  EXPECT_TRUE(AcquireSingleInstanceLock("TrovelTest", nullptr));
  // Asking again in the process that already holds the lock succeeds.
  EXPECT_TRUE(AcquireSingleInstanceLock("TrovelTest", nullptr));
  ReleaseSingleInstanceLock();
  for (int fd : {held[0], held[1], done[0], done[1]}) close(fd);
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(Disk, FreeSpaceAnswersAndTestsCanReplaceIt) {
  uint64_t bytes = 0;
  EXPECT_TRUE(QueryFreeDiskBytes(".", &bytes));
  EXPECT_GT(bytes, 0u);
  SetFreeDiskBytesForTest(19999999);
  EXPECT_TRUE(QueryFreeDiskBytes(".", &bytes));
  EXPECT_EQ(bytes, 19999999u);
  // A negative value makes the query itself fail, while 19999999 above came back as it was given.
  SetFreeDiskBytesForTest(-1);
  EXPECT_FALSE(QueryFreeDiskBytes(".", &bytes));
  ClearFreeDiskBytesForTest();
}

TEST(Clipboard, TextAndPrivateFormatsRoundTrip) {
  // The text is UTF-8, with the accented letter in two bytes, and must come back byte for byte.
  SetClipboardUtf8("h\xC3\xA9llo");
  EXPECT_EQ(GetClipboardUtf8(), "h\xC3\xA9llo");
  EXPECT_TRUE(ClipboardHasText());
  SetClipboardData("Trovel Object", {1, 2, 3});
  std::vector<uint8_t> data;
  ASSERT_TRUE(GetClipboardData("Trovel Object", &data));
  EXPECT_EQ(data.size(), 3u);
  // Data is found by the name of its format, so a name that was not set gives false.
  EXPECT_FALSE(GetClipboardData("Other", &data));
}

}  // namespace
