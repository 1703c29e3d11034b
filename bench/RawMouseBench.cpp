// A thousand raw mouse packets from a source through the queue into their devices (drained,
// posted as WM_INPUT, taken back and applied), against SDL pushing and polling as many
// mouse-motion events: what a burst from several mice costs beside the ordinary event path.
#include <cstdlib>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "game/elements/RawInputMice.h"
#include "platform/MessagePump.h"
#include "port/RawMouse.h"
#include "port/Window.h"

namespace {

constexpr int kPackets = 1000;

void RawPacketsThroughTheQueue(benchmark::State& state) {
  port::FakeRawMouseSource source;
  port::SetRawMouseSource(&source);
  CRawInputMouseManager* manager = GetRawInputMouseManager();
  manager->ClearDevices();
  port::ClearMessageQueue();
  for (auto _ : state) {
    for (int i = 0; i < kPackets; ++i) {
      port::RawMousePacket packet;
      packet.device = 1 + (i & 3);
      packet.name = (i & 1) != 0 ? "odd" : "even";
      packet.x = (i & 2) != 0 ? 3 : -3;
      packet.y = 1;
      packet.pressed = (i & 15) == 0 ? port::RAW_MOUSE_LEFT : 0;
      source.Push(packet);
    }
    port::MSG message;
    while (port::PeekWindowMessage(&message)) {
      MainWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
    }
    benchmark::DoNotOptimize(manager->GetDevice(0)->GetX());
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
  port::SetRawMouseSource(nullptr);
}
BENCHMARK(RawPacketsThroughTheQueue);

void SdlPushAndPoll(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    state.SkipWithError("SDL events did not start");
    return;
  }
  int sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPackets; ++i) {
      SDL_Event event = {};
      event.type = SDL_MOUSEMOTION;
      event.motion.xrel = (i & 2) != 0 ? 3 : -3;
      event.motion.yrel = 1;
      SDL_PushEvent(&event);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) sum += event.motion.xrel;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPackets);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(SdlPushAndPoll);

}  // namespace
