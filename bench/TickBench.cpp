// One frame of the game base's tick (update, draw, present) on an 800 x 600 32-bit screen,
// idle (a scene of 47 sprites standing still) and with 10 % of the picture changed (the same
// sprites moving), against the 60 Hz budget of 16.7 ms. The game's
// clock is a fake advanced by 1/60 s a frame, so every tick runs one update and one draw as at
// 60 Hz; the time measured is the real time the tick takes. The video driver comes from
// SDL_VIDEODRIVER ("dummy" when there is no DISPLAY either), with the real presenter; "window"
// 0 is the desktop full screen (the picture scaled), 1 an 800 x 600 window.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "blit/Color.h"
#include "blit/NormalBlitType.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "platform/GameBase.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "port/Clock.h"
#include "port/Display.h"
#include "port/Window.h"

namespace {

// Draws as a game's draw does: the marked cells restored from the background, the scene drawn
// into what is marked (mode 2, as the playfield draws), the dirty runs presented onto the
// screen, then the base draws (and flips). The scene is 47 sprites of 32 x 32 (10 % of the
// picture); while idle they stand still, so nothing is marked and nothing reaches the screen,
// and while moving each marks where it was and where it is.
class CBenchGame : public CGameBase {
 public:
  static constexpr int kSprites = 800 * 600 / 10 / (32 * 32);
  CBenchGame() : CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15) {
    m_Target.Create(800, 600, 32);
    m_Target.SetHistoryCount(1);
    m_Background.Create(800, 600, 32);
    m_Background.FillAll(CColor::CColorRGBA(30, 60, 90, 255));
    m_Target.SetBackground(&m_Background);
    m_Sprite.Create(32, 32, 32);
    m_Sprite.FillAll(CColor::CColorRGBA(200, 40, 40, 255));
  }
  CRect SpriteRect(int i, int step) const {
    const int x = ((i * 97 + step * 3) % 24) * 32, y = ((i * 13) % 18) * 32;
    return CRect{x, y, x + 32, y + 32};
  }
  bool Draw() override {
    ++m_Draws;
    if (m_bMoving) {
      for (int i = 0; i < kSprites; ++i) {
        const CRect was = SpriteRect(i, m_Step), now = SpriteRect(i, m_Step + 1);
        m_Target.MarkDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_EVERY_SLOT, &was);
        m_Target.MarkDirty(CDirtyRectFrame::DIRTY_MAIN | CDirtyRectFrame::DIRTY_EVERY_SLOT, &now);
      }
      ++m_Step;
    }
    m_Target.RedrawBackground();
    m_Target.SetBlitMode(2);
    m_Target.SetDirtyFlags(0);
    for (int i = 0; i < kSprites; ++i)
      m_Target.Blit(&m_Sprite, CRect{0, 0, 32, 32}, SpriteRect(i, m_Step), GetNormalBlitType());
    m_Target.SetBlitMode(1);
    m_Target.SetDirtyFlags(3);
    m_Target.ClearDirtyGrid();
    m_Target.Present(GetScreenFrame(), GetNormalBlitType());
    m_Target.AdvanceHistory();
    return CGameBase::Draw();
  }
  bool m_bMoving = false;
  int m_Draws = 0;

 private:
  int m_Step = 0;
  CDirtyRectFrame m_Target;
  CFrame m_Background;
  CFrame m_Sprite;
};

struct Setup {
  // The game lives to exit: its teardown at static destruction would outlive the engine's own.
  ~Setup() {
    (void)game.release();
    (void)clock.release();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::unique_ptr<port::FakeClock> clock;
  std::unique_ptr<CBenchGame> game;
};

// One game for the whole program, started in a temporary data folder with empty settings.
Setup& GetSetup() {
  static Setup s;
  static bool made = [] {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "trovel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    s.folder = pattern;
    std::filesystem::current_path(s.folder);
    std::ofstream("Config.INI") << "";
    port::SetDisplayModesForTest({{800, 600, 32}}, 32);
    // The screen takes the default frame depth, which starts at 8 bits.
    SetDefaultFrameBitDepth(32);
    if (port::CreateMainWindow("Bench", nullptr, kCreationStyle, kAppWindowExStyle) == nullptr) return false;
    s.clock = std::make_unique<port::FakeClock>();
    s.game = std::make_unique<CBenchGame>();
    s.game->SetInForeground(true);
    s.game->Tick();  // the first tick measures from counter 0
    return true;
  }();
  (void)made;
  return s;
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
  // A full screen shows the 800 x 600 picture scaled to the desktop's size.
  int width = 0, height = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(port::GetMainWindow()), &width, &height);
  return label + " window " + std::to_string(width) + "x" + std::to_string(height);
}

void GameTick(benchmark::State& state) {
  Setup& s = GetSetup();
  if (!s.game) return state.SkipWithError("no game");
  CBenchGame& game = *s.game;
  game.m_bMoving = state.range(0) != 0;
  if (GetScreenFrame()->IsFullScreen() != (state.range(1) == 0) &&
      !GetScreenFrame()->SetMode(state.range(1) == 0)) {
    return state.SkipWithError("no screen mode");
  }
  // As the main window does after a switch: a window is the picture's size.
  if (!GetScreenFrame()->IsFullScreen()) port::SetWindowClientSize(port::GetMainWindow(), 800, 600);
  const int drawsBefore = game.m_Draws;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    s.clock->AdvanceMicroseconds(16667);
    game.Tick();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (game.m_Draws - drawsBefore != static_cast<int>(state.iterations()))
    return state.SkipWithError("a tick did not draw once");
  // The share of the 60 Hz frame budget (16.7 ms) that one tick takes, in percent.
  state.counters["budget %"] = seconds / double(state.iterations()) * 60.0 * 100.0;
  state.SetLabel(DriverLabel());
}
BENCHMARK(GameTick)
    ->ArgNames({"dirty%", "window"})
    ->ArgsProduct({{0, 10}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
