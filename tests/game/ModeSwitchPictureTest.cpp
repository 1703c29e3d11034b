// Alt+Enter on the running game, to full screen and straight back (in the same pump, or a frame
// or two apart), with the cursor moved away afterwards: the window then shows the game's own
// picture, every pixel of it, and no piece of the cursor where it stood during the switch. Both
// through the fake presenter and through the SDL presenter on the dummy driver, whose window is
// read back (the dummy driver leaves the window at the desktop's size: the picture is compared
// scaled as the presenter scales it).
#include <algorithm>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "port/PictureScaler.h"

namespace {

class ModeSwitchPictureTest : public GameFixture {
 protected:
  static void AltEnter() {
    port::HWND window = port::GetMainWindow();
    port::PostWindowMessage(window, port::WM_SYSKEYDOWN, 18, port::MakeLParam(1, 56 | 0x2000));
    port::PostWindowMessage(window, port::WM_SYSKEYDOWN, 13, port::MakeLParam(1, 28 | 0x2000));
    port::PostWindowMessage(window, port::WM_SYSKEYUP, 13, port::MakeLParam(1, 28 | 0xE000));
    port::PostWindowMessage(window, port::WM_KEYUP, 18, port::MakeLParam(1, 56 | 0xC000));
  }
  // The game's picture, 32 bits a pixel (blue, green, red, 0).
  static std::vector<uint32_t> GamePicture() {
    std::vector<uint32_t> picture(800 * 600);
    CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        CColor c;
        target->GetPixel(x, y, c);
        picture[size_t(y) * 800 + size_t(x)] =
            (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) | c.GetBlue();
      }
    }
    return picture;
  }
  // Pixels of a shown picture of width x height (the game's, scaled into it when larger) that
  // differ from the game's picture.
  static int DifferingPixels(const uint8_t* shown, int pitch, int width, int height) {
    std::vector<uint32_t> expected = GamePicture();
    port::PictureRect area{0, 0, 800, 600};
    if (width != 800 || height != 600) {
      area = port::FitPicture(800, 600, width, height);
      const int w = area.right - area.left, h = area.bottom - area.top;
      std::vector<uint32_t> scaled(size_t(w) * size_t(h));
      port::PictureScaler scaler;
      scaler.SetSizes(800, 600, w, h);
      scaler.Scale(reinterpret_cast<const uint8_t*>(expected.data()), 800 * 4,
                   reinterpret_cast<uint8_t*>(scaled.data()), w * 4, {0, 0, w, h});
      expected.swap(scaled);
    }
    const int w = area.right - area.left;
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        uint32_t v;
        std::memcpy(&v, shown + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
        if ((v & 0xFFFFFF) != (expected[size_t(y - area.top) * size_t(w) + size_t(x - area.left)] & 0xFFFFFF))
          ++differing;
      }
    }
    return differing;
  }
  void SwitchQuicklyAndCompare(bool throughSdl) {
    port::SetDisplayModesForTest({{1024, 768, 32}}, 32);
    if (throughSdl) port::SetPresenter(nullptr);
    CGameBase* game = CreateGameApplication();
    ASSERT_NE(game, nullptr);
    game->SetInForeground(true);
    Frames(game, 40);
    // Frames between the two switches: none (one pump takes both), one, two.
    for (int between : {0, 1, 2}) {
      GetMouse()->SetPositionFromSystem(300 + 40 * between, 320);
      Frames(game, 3);
      AltEnter();
      Frames(game, between);
      AltEnter();
      Frames(game, 1);
      GetMouse()->SetPositionFromSystem(600, 450);
      Frames(game, 4);
      ASSERT_FALSE(GetScreenFrame()->IsFullScreen()) << between;
      if (!throughSdl) {
        EXPECT_EQ(DifferingPixels(m_Presenter.LastPicture().data(), m_Presenter.Pitch(), 800, 600), 0)
            << between;
        continue;
      }
      SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(port::GetMainWindow()));
      ASSERT_NE(surface, nullptr);
      ASSERT_EQ(surface->format->BytesPerPixel, 4);
      EXPECT_EQ(DifferingPixels(static_cast<const uint8_t*>(surface->pixels), surface->pitch, surface->w,
                                surface->h),
                0)
          << between;
    }
    delete game;
  }
};

TEST_F(ModeSwitchPictureTest, AQuickSwitchAndBackShowsTheGamesPictureThroughTheFakePresenter) {
  SwitchQuicklyAndCompare(false);
}

TEST_F(ModeSwitchPictureTest, AQuickSwitchAndBackShowsTheGamesPictureInTheSdlWindow) {
  SwitchQuicklyAndCompare(true);
}

}  // namespace
