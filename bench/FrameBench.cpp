// Frame drawing at 640x480: what the proxies cost over drawing on the frame itself, the 32-bit
// translucent fill against memset of the same bytes (the limit of any fill), the antialiased
// line against the aliased one, and the wallpaper type against the wrapped type on one area.
// Rates are pixels per second; compare each proxied case with its direct twin in the same run.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "blit/WrapBlitType.h"
#include "frame/AntialiasedLine.h"
#include "frame/BatchedProxyFrame.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "vector/TiledBlitType.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

const CColor kTranslucent = CColor::CColorRGBA(200, 100, 50, 128);

void BM_FillTranslucent32(benchmark::State& state) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  for (auto _ : state) frame.FillRect(CRect{0, 0, kWidth, kHeight}, kTranslucent);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_FillTranslucent32ThroughOffsetClip(benchmark::State& state) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  COffsetClippedProxyFrame proxy(&frame);
  proxy.SetOffset(-10, -10);
  proxy.SetClipRect(CRect{-10, -10, kWidth - 10, kHeight - 10});
  for (auto _ : state) proxy.FillRect(CRect{-10, -10, kWidth - 10, kHeight - 10}, kTranslucent);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_MemsetLimit32(benchmark::State& state) {
  std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    std::memset(bytes.data(), 0x55, bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// 64 small fills per batch, replayed through two clips, against the same fills drawn twice.
void BM_SmallFillsDirect(benchmark::State& state) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  for (auto _ : state) {
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t i = 0; i < 64; ++i)
        frame.FillRect(CRect{i * 8, i * 6, i * 8 + 16, i * 6 + 16}, kTranslucent);
    }
  }
  state.SetItemsProcessed(state.iterations() * 128);
}

void BM_SmallFillsBatchedTwice(benchmark::State& state) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  CClippedProxyFrame region(&frame);
  CBatchedProxyFrame batch(&region);
  for (auto _ : state) {
    batch.ClearBatch();
    for (int32_t i = 0; i < 64; ++i)
      batch.FillRect(CRect{i * 8, i * 6, i * 8 + 16, i * 6 + 16}, kTranslucent);
    batch.EndBatch();
    region.SetClipRect(CRect{0, 0, kWidth / 2, kHeight});
    batch.ReplayBatch();
    region.SetClipRect(CRect{kWidth / 2, 0, kWidth, kHeight});
    batch.ReplayBatch();
  }
  state.SetItemsProcessed(state.iterations() * 128);
}

void BM_LineAntialiased16(benchmark::State& state) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 16);
  for (auto _ : state) DrawAntialiasedLine(&frame, 3.5f, 7.25f, 630.75f, 470.5f, kTranslucent);
  state.SetItemsProcessed(state.iterations() * 628);
}

void BM_LineThin16(benchmark::State& state) {
  CFrame frame;
  frame.Create(kWidth, kHeight, 16);
  for (auto _ : state) frame.DrawLineThin(3, 7, 630, 470, kTranslucent);
  state.SetItemsProcessed(state.iterations() * 628);
}

void TileCase(benchmark::State& state, CBlitType* type) {
  CFrame tile, frame;
  tile.Create(64, 64, 24);
  tile.FillAll(CColor::CColorRGBA(10, 20, 30, 255));
  frame.Create(kWidth, kHeight, 24);
  for (auto _ : state) frame.Blit(&tile, CRect{0, 0, 64, 64}, CRect{0, 0, kWidth, kHeight}, type);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Tiled24(benchmark::State& state) { TileCase(state, GetTiledBlitType()); }
void BM_Wrapped24(benchmark::State& state) { TileCase(state, GetWrapBlitType()); }

}  // namespace

BENCHMARK(BM_FillTranslucent32);
BENCHMARK(BM_FillTranslucent32ThroughOffsetClip);
BENCHMARK(BM_MemsetLimit32);
BENCHMARK(BM_SmallFillsDirect);
BENCHMARK(BM_SmallFillsBatchedTwice);
BENCHMARK(BM_LineAntialiased16);
BENCHMARK(BM_LineThin16);
BENCHMARK(BM_Tiled24);
BENCHMARK(BM_Wrapped24);
