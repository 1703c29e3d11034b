// Presenting the game's 800 x 600 picture at 32 bits: the dirty-rectangle target copied onto
// the screen and uploaded to the window with 0 %, 10 % and 100 % of it changed, against one
// plain full-frame SDL_UpdateTexture + SDL_RenderCopy + SDL_RenderPresent of the same picture
// (on a window of its own, of the same kind). "path" 0 is the presenter's own choice (the window
// surface, the picture scaled into it in full screen), 1 forces its renderer path, 2 stops
// before the upload (the drawing and the copy onto the screen alone, what any present costs at
// least); "window" 1 is an 800 x 600 window, 0 the desktop full screen (the dummy driver's
// desktop is 1024 x 768: the picture scaled by 1.28). SdlFullWindowSurface is the whole window
// surface sent at once, the floor of a full-frame present in a window. ReadyPresent times the
// present of a picture already drawn, what the reference does: compare its 10 % row with
// SdlFullUpdateTexture. The video driver comes from SDL_VIDEODRIVER ("dummy" when there is no
// DISPLAY either); run it under the dummy driver and under Xvfb (SDL_RENDER_DRIVER picks the
// renderer). Each run's label names the driver and renderer.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"

namespace {

bool OpenScreen() {
  static bool open = [] {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
    port::SetDisplayModesForTest({{800, 600, 32}}, 32);
    // The screen takes the default frame depth, which starts at 8 bits.
    SetDefaultFrameBitDepth(32);
    if (port::CreateMainWindow("Bench", nullptr, kCreationStyle, kAppWindowExStyle) == nullptr) return false;
    return GetScreenFrame()->SetMode(false);
  }();
  return open;
}

// Windowed, the window is the picture's size, as the main window makes it after a switch.
bool SetScreenMode(bool fullScreen) {
  if (!GetScreenFrame()->SetMode(fullScreen)) return false;
  if (!fullScreen) port::SetWindowClientSize(port::GetMainWindow(), 800, 600);
  // The window's new size reaches SDL through its events.
  SDL_PumpEvents();
  port::ClearMessageQueue();
  return true;
}

std::string DriverLabel() {
  std::string label = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "?";
  SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(port::GetMainWindow()));
  SDL_RendererInfo info;
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) {
    label += std::string("/") + info.name;
  } else {
    label += "/window surface";
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(port::GetMainWindow()), &width, &height);
  return label + " " + std::to_string(width) + "x" + std::to_string(height);
}

void DirtyPresent(benchmark::State& state) {
  if (!OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  const int percent = static_cast<int>(state.range(0));
  // A new path starts from a reopened presenter.
  port::SetPresentThroughRenderer(state.range(1) == 1);
  const bool upload = state.range(1) != 2;
  if (!SetScreenMode(state.range(2) == 0)) return state.SkipWithError("no screen mode");
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  target.SetHistoryCount(1);
  CFrame sprite;
  sprite.Create(32, 32, 32);
  sprite.FillAll(CColor::CColorRGBA(200, 40, 40, 255));
  // 10 % of 800 x 600 is 47 sprites of 32 x 32.
  const int sprites = percent == 100 ? 0 : percent * 800 * 600 / 100 / (32 * 32);
  CScreenFrame* screen = GetScreenFrame();
  int frame = 0;
  for (auto _ : state) {
    target.RestoreBackground();
    if (percent == 100) {
      target.FillAll(CColor::CColorRGBA(static_cast<uint8_t>(frame), 0, 0, 255));
    }
    for (int i = 0; i < sprites; ++i) {
      int x = ((i * 97 + frame * 3) % 24) * 32, y = ((i * 13) % 18) * 32;
      target.Blit(&sprite, CRect{0, 0, 32, 32}, CRect{x, y, x + 32, y + 32}, GetNormalBlitType());
    }
    target.ClearDirtyGrid();
    target.Present(screen, GetNormalBlitType());
    if (upload) {
      screen->Present();
    } else {
      benchmark::ClobberMemory();
    }
    ++frame;
  }
  port::SetPresentThroughRenderer(false);
  state.counters["Mpixel/s"] = benchmark::Counter(
      800.0 * 600.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(DriverLabel());
}
// Real time: under X11 the upload and the drawing happen partly in the server and the GL driver.
BENCHMARK(DirtyPresent)
    ->ArgNames({"dirty%", "path", "window"})
    ->ArgsProduct({{0, 10, 100}, {0, 1, 2}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The present of a frame already drawn, as the reference uploads a ready picture: the drawing
// (restore, sprites) is done outside the timed part. "from" 0 times the screen's present alone
// (the dirty rectangles already copied onto it); 1 also the copy of the dirty runs from the
// drawing target onto the screen, everything between a drawn picture and the window.
void ReadyPresent(benchmark::State& state) {
  if (!OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  const int percent = static_cast<int>(state.range(0));
  port::SetPresentThroughRenderer(state.range(1) == 1);
  const bool withCopy = state.range(2) == 1;
  if (!SetScreenMode(state.range(3) == 0)) return state.SkipWithError("no screen mode");
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  target.SetHistoryCount(1);
  CFrame sprite;
  sprite.Create(32, 32, 32);
  sprite.FillAll(CColor::CColorRGBA(200, 40, 40, 255));
  const int sprites = percent == 100 ? 0 : percent * 800 * 600 / 100 / (32 * 32);
  CScreenFrame* screen = GetScreenFrame();
  int frame = 0;
  for (auto _ : state) {
    target.RestoreBackground();
    if (percent == 100) {
      target.FillAll(CColor::CColorRGBA(static_cast<uint8_t>(frame), 0, 0, 255));
    }
    for (int i = 0; i < sprites; ++i) {
      int x = ((i * 97 + frame * 3) % 24) * 32, y = ((i * 13) % 18) * 32;
      target.Blit(&sprite, CRect{0, 0, 32, 32}, CRect{x, y, x + 32, y + 32}, GetNormalBlitType());
    }
    target.ClearDirtyGrid();
    if (!withCopy) target.Present(screen, GetNormalBlitType());
    const auto start = std::chrono::steady_clock::now();
    if (withCopy) target.Present(screen, GetNormalBlitType());
    screen->Present();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ++frame;
  }
  port::SetPresentThroughRenderer(false);
  state.SetLabel(DriverLabel());
}
BENCHMARK(ReadyPresent)
    ->ArgNames({"dirty%", "path", "from", "window"})
    ->ArgsProduct({{0, 10, 100}, {0, 1}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A window and renderer of the reference's own, made as the presenter makes its renderer: an
// 800 x 600 window, or the desktop full screen with the picture scaled by the renderer.
struct ReferenceWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  explicit ReferenceWindow(bool fullScreen) {
    window = SDL_CreateWindow("Reference", 0, 0, 800, 600,
                              SDL_WINDOW_SHOWN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window == nullptr) return;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  ~ReferenceWindow() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

std::string RendererLabel(SDL_Window* window, SDL_Renderer* renderer) {
  std::string label = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "?";
  SDL_RendererInfo info;
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) label += std::string("/") + info.name;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return label + " " + std::to_string(width) + "x" + std::to_string(height);
}

void SdlFullUpdateTexture(benchmark::State& state) {
  if (!OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  ReferenceWindow reference(state.range(0) == 0);
  if (reference.renderer == nullptr) {
    state.SkipWithError("no renderer");
    return;
  }
  SDL_Renderer* renderer = reference.renderer;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 800, 600);
  SDL_RenderSetLogicalSize(renderer, 800, 600);
  std::vector<uint8_t> pixels(800 * 600 * 4, 0x40);
  for (auto _ : state) {
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 800 * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    benchmark::ClobberMemory();
  }
  SDL_DestroyTexture(texture);
  state.SetLabel(RendererLabel(reference.window, renderer));
  state.counters["Mpixel/s"] = benchmark::Counter(
      800.0 * 600.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(SdlFullUpdateTexture)
    ->ArgName("window")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void SdlFullWindowSurface(benchmark::State& state) {
  if (!OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("Reference", 0, 0, 800, 600, SDL_WINDOW_SHOWN);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    if (window != nullptr) SDL_DestroyWindow(window);
    state.SkipWithError("no window surface");
    return;
  }
  std::vector<uint8_t> pixels(800 * 600 * 4, 0x40);
  for (auto _ : state) {
    for (int y = 0; y < 600 && surface->pitch >= 800 * 4; ++y) {
      std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                  pixels.data() + static_cast<size_t>(y) * 800 * 4, 800 * 4);
    }
    SDL_UpdateWindowSurface(window);
    benchmark::ClobberMemory();
  }
  SDL_DestroyWindow(window);
  state.SetLabel(SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "?");
  state.counters["Mpixel/s"] = benchmark::Counter(
      800.0 * 600.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(SdlFullWindowSurface)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
