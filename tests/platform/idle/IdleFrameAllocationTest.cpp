// An idle frame (nothing changed on screen) allocates nothing on the heap. This binary
// replaces the global operator new to count calls, so it holds this test alone.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "platform/GameBase.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "port/Clock.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/TestSupport.h"

namespace {

// Only the thread that runs the frames counts: the audio and event threads of SDL are not
// the frame's.
thread_local bool g_Counting = false;
std::atomic<long> g_News{0};

void* Allocate(std::size_t size) {
  if (g_Counting) g_News.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (g_Counting) g_News.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// The game's draw of a static scene: the target's dirty cells restored (none), nothing drawn,
// the changed cells (none) copied to the screen, then the base's present.
class StaticGame : public CGameBase {
 public:
  StaticGame() : CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15) {}
  bool Draw() override {
    ++m_Draws;
    DrawThroughCurrentTarget(nullptr);
    return CGameBase::Draw();
  }
  int m_Draws = 0;
};

TEST(IdleFrame, TicksOfAStaticScreenAllocateNothing) {
  // The count is live in this binary.
  g_Counting = true;
  delete new int(1);
  g_Counting = false;
  ASSERT_EQ(g_News.load(), 1);

  testsupport::TempDataFolder folder;
  folder.Write("Config.INI", "");
  port::FakePresenter presenter;
  port::SetPresenter(&presenter);
  port::SetDisplayModesForTest({{800, 600, 32}}, 32);
  SetDefaultFrameBitDepth(32);
  ASSERT_NE(port::CreateMainWindow("Test", nullptr, kCreationStyle, kAppWindowExStyle), nullptr);
  {
    port::FakeClock clock;
    StaticGame game;
    game.SetInForeground(true);
    // The first frames send the whole picture and size what is kept between frames.
    for (int i = 0; i < 10; ++i) {
      clock.AdvanceMicroseconds(16667);
      game.Tick();
    }
    const int draws = game.m_Draws;
    const int presents = presenter.PresentCount();
    g_News = 0;
    g_Counting = true;
    for (int i = 0; i < 300; ++i) {
      clock.AdvanceMicroseconds(16667);
      game.Tick();
    }
    g_Counting = false;
    EXPECT_EQ(g_News.load(), 0) << "operator new calls over 300 idle frames";
    EXPECT_EQ(game.m_Draws - draws, 300);
    EXPECT_EQ(presenter.PresentCount() - presents, 300);
  }
  port::DestroyMainWindow();
  port::SetDisplayModesForTest({}, 0);
  port::SetPresenter(nullptr);
}

}  // namespace
