// Presenting the game's 800 x 600 picture at 32 bits: the dirty-rectangle target copied onto
// the screen and uploaded to the window with 0 %, 10 % and 100 % of it changed, against one
// plain full-frame SDL_UpdateTexture + SDL_RenderCopy + SDL_RenderPresent of the same picture.
// The video driver comes from SDL_VIDEODRIVER ("dummy" when there is no DISPLAY either); run
// it under the dummy driver and under Xvfb (SDL_RENDER_DRIVER picks the renderer). Each run's
// label names the driver and renderer.
#include "blit/NormalBlitType.h"
#include "blit/Color.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "port/Display.h"
#include "port/Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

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

std::string DriverLabel() {
  std::string label = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "?";
  SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(port::GetMainWindow()));
  SDL_RendererInfo info;
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) label += std::string("/") + info.name;
  return label;
}

void DirtyPresent(benchmark::State& state) {
  if (!OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  const int percent = static_cast<int>(state.range(0));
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
    screen->Present();
    ++frame;
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(800.0 * 600.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(DriverLabel());
}
// Real time: under X11 the upload and the drawing happen partly in the server and the GL driver.
BENCHMARK(DirtyPresent)->Arg(0)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

void SdlFullUpdateTexture(benchmark::State& state) {
  if (!OpenScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  SDL_Window* window = static_cast<SDL_Window*>(port::GetMainWindow());
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (renderer == nullptr) {
    state.SkipWithError("no renderer");
    return;
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 800, 600);
  std::vector<uint8_t> pixels(800 * 600 * 4, 0x40);
  for (auto _ : state) {
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 800 * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    benchmark::ClobberMemory();
  }
  SDL_DestroyTexture(texture);
  state.SetLabel(DriverLabel());
  state.counters["Mpixel/s"] =
      benchmark::Counter(800.0 * 600.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(SdlFullUpdateTexture)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
