// The screen transitions per 800 x 600 frame beside the obvious limits, in the same run:
//   burn, glow stages (kernel 16 and 27), waterfall, laser worm (4 and 12 worms)  memcpy of a frame
//   alpha, scroll and flip draws                     SDL_BlitSurface at the same constant alpha
//   the shape prop's point hit test                  cairo_in_fill on the same path
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "core/Random.h"
#include "frame/Frame.h"
#include "game/ABGlowTransition.h"
#include "playfield/ABBurnTransition.h"
#include "playfield/ABFlipTransition.h"
#include "playfield/ABLaserWormTransition.h"
#include "playfield/ABTransition.h"
#include "playfield/ABWaterfallTransition.h"
#include "script/PropShape.h"

namespace {

// Whole transitions run through RunFrames, which steps and draws them from start to finish again
// and again, while the alpha, scroll and flip benchmarks hold one moment and repeat only its draw.
// The glow stages are called one at a time on a prepared frame. These all work on the three
// pictures of SharedFrames, whose target carries over from one benchmark to the next. The hit
// tests use no frame and walk a point across a shape instead.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

// Opaque noise in blocks, so neighbouring pixels differ as a real screen's do.
std::unique_ptr<CFrame> MakeFrame(uint32_t seed) {
  auto frame = std::make_unique<CFrame>();
  frame->Create(kWidth, kHeight, 32);
  CRandom random;
  // A fixed seed gives the same picture in every run, and two frames made with the same seed are
  // equal.
  random.Seed(seed);
  for (int32_t y = 0; y < kHeight; ++y) {
    // The row table's entry is added to a 32-bit pointer, so it counts pixels and not bytes.
    auto* row = reinterpret_cast<uint32_t*>(frame->GetPixels()) + frame->GetRowTable()[y];
    // The top byte is forced to 255 and only the lower 24 bits are random.
    for (int32_t x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | (random.NextWord() & 0xFFFFFFu);
  }
  return frame;
}

struct Frames {
  // The target uses the seed of a, so it begins as a copy of a, the state ResetTarget restores.
  std::unique_ptr<CFrame> a = MakeFrame(1), b = MakeFrame(2), target = MakeFrame(1);
  void ResetTarget() { std::memcpy(target->GetPixels(), a->GetPixels(), kFrameBytes); }
};

Frames& SharedFrames() {
  // Built on first use and kept to the end of the program, so the cost of making the noise stays
  // out of the timed loops.
  static Frames s_Frames;
  return s_Frames;
}

void SetFrameCounters(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

// One Update then one Draw per iteration, started again (untimed) whenever it finishes.
void RunFrames(benchmark::State& state, CABTransition& transition) {
  Frames& frames = SharedFrames();
  // An earlier benchmark may have left its own picture in the target, so it is put back to a
  // before the transition starts.
  frames.ResetTarget();
  transition.Start(frames.a.get(), frames.b.get());
  for (auto _ : state) {
    transition.Update(1.0f / 60.0f);
    transition.Draw(frames.target.get());
    // Tested after the draw, so the frame on which the transition finishes is drawn and counted
    // too.
    if (transition.IsFinished()) {
      state.PauseTiming();
      frames.ResetTarget();
      transition.Start(frames.a.get(), frames.b.get());
      state.ResumeTiming();
    }
  }
  SetFrameCounters(state);
}

void BM_Memcpy(benchmark::State& state) {
  Frames& frames = SharedFrames();
  for (auto _ : state) {
    std::memcpy(frames.target->GetPixels(), frames.b->GetPixels(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state);
}

void BM_Burn(benchmark::State& state) {
  // The library may call this function several times with growing iteration counts; seeding here
  // gives each call the same random sequence.
  GetGlobalRandom().Seed(1);
  CABBurnTransition burn;
  RunFrames(state, burn);
}

void BM_Waterfall(benchmark::State& state) {
  CABWaterfallTransition waterfall;
  RunFrames(state, waterfall);
}

void BM_LaserWorm(benchmark::State& state) {
  GetGlobalRandom().Seed(1);
  CABLaserWormTransition worms;
  // Set before RunFrames, which calls Start.
  worms.m_LaserCount = static_cast<uint32_t>(state.range(0));
  RunFrames(state, worms);
}

// Passed as the first benchmark argument; the second is the kernel size.
enum GlowStage { kIntensity, kBlurRows, kBlurColumns, kColourise };

void BM_GlowStage(benchmark::State& state) {
  Frames& frames = SharedFrames();
  // The timed loop reads the kernel size through this pointer, so the sheet has to stay in the
  // list until RemoveAll after the loop. Emptying the list also lets the next run add its own
  // "Bench" sheet.
  auto* sheet = new CABGlowTransitionStyleSheet;
  sheet->m_FilterKernelSize = static_cast<uint32_t>(state.range(1));
  GetGlowStyleSheetList().AddWithObject(sheet, "Bench");
  CABGlowTransition glow;
  glow.Start(frames.a.get(), frames.b.get());
  glow.PrepareGlowFrames();
  // The stages write to this frame over and over without a reset, so each blur after the first
  // works on the result of the one before.
  CFrame& target = glow.GetGlowFrameA();
  for (auto _ : state) {
    switch (state.range(0)) {
      case kIntensity:
        glow.ComputeGlowIntensity(&target, frames.a.get(), frames.b.get());
        break;
      case kBlurRows:
        CABGlowTransition::BlurAlphaRows(&target, sheet->m_FilterKernelSize);
        break;
      case kBlurColumns:
        CABGlowTransition::BlurAlphaColumns(&target, sheet->m_FilterKernelSize);
        break;
      default:
        glow.ColorizeGlowFrame(&target, frames.a.get(), frames.b.get());
        break;
    }
  }
  GetGlowStyleSheetList().RemoveAll();
  SetFrameCounters(state);
}

void BM_AlphaDraw(benchmark::State& state) {
  Frames& frames = SharedFrames();
  CABAlphaTransition fade;
  fade.Start(frames.a.get(), frames.b.get());
  // One update to half of the fade time; the loop then repeats the draw of that moment, so no
  // iteration reaches the end of the fade.
  fade.Update(fade.m_fTimeToFade / 2.0f);
  for (auto _ : state) fade.Draw(frames.target.get());
  SetFrameCounters(state);
}

void BM_ScrollDraw(benchmark::State& state) {
  Frames& frames = SharedFrames();
  CABScrollTransition scroll;
  scroll.Start(frames.a.get(), frames.b.get());
  scroll.Update(scroll.m_fTimeToScroll / 2.0f);
  for (auto _ : state) scroll.Draw(frames.target.get());
  SetFrameCounters(state);
}

void BM_FlipDraw(benchmark::State& state) {
  Frames& frames = SharedFrames();
  CABFlipTransition flip;
  flip.Start(frames.a.get(), frames.b.get());
  flip.Update(1.0f);  // a third of the way round: a narrowed, lit face
  for (auto _ : state) flip.Draw(frames.target.get());
  SetFrameCounters(state);
}

// B over A at half alpha, as the cross-fade draws it half-way.
void BM_SDLBlitSurfaceAlpha(benchmark::State& state) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  std::memcpy(source->pixels, SharedFrames().b->GetPixels(), kFrameBytes);
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  // The source pixels are opaque, so the modulation alone sets the weight: 128 / 255, about half.
  SDL_SetSurfaceAlphaMod(source, 128);
  for (auto _ : state) SDL_BlitSurface(source, nullptr, dest, nullptr);
  SDL_FreeSurface(source);
  SDL_FreeSurface(dest);
  SetFrameCounters(state);
}

void BM_ShapeHitTest(benchmark::State& state) {
  CPropShape shape;
  shape.SetPosition(FPoint{400.0f, 300.0f});
  shape.m_OutlineColour = CColor::CColorRGBA(0, 0, 0, 0);
  int32_t x = 360;
  int64_t hits = 0;
  for (auto _ : state) {
    hits += shape.HitTestPoint(CIntPair{x, 300}) ? 1 : 0;
    // x runs from 360 to 440 and starts over, which gives 81 points along the shape's middle row.
    x = x < 440 ? x + 1 : 360;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_CairoInFill(benchmark::State& state) {
  // cairo_in_fill looks only at the path and ignores the surface's size, so one pixel is enough.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  // The shape prop's default path, at (400, 300); its quadratic raised to a cubic.
  cairo_move_to(cr, 450, 250);
  // Each cubic control point lies two thirds of the way from an end point to the quadratic's
  // control point (400, 300): from (450, 250) that is (416.67, 283.33). Half-way along, this side
  // is at x = 425 and the opposite one at 375, so the walk from 360 to 440 meets both misses and
  // hits.
  cairo_curve_to(cr, 450 - 100.0 / 3, 250 + 50.0 * 2 / 3, 450 - 100.0 / 3, 350 - 50.0 * 2 / 3, 450, 350);
  cairo_line_to(cr, 350, 350);
  cairo_curve_to(cr, 383.34, 316.66, 383.34, 283.34, 350, 250);
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  double x = 360;
  int64_t hits = 0;
  for (auto _ : state) {
    hits += cairo_in_fill(cr, x, 300.5) ? 1 : 0;
    x = x < 440 ? x + 1 : 360;
  }
  benchmark::DoNotOptimize(hits);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Burn);
BENCHMARK(BM_Waterfall);
BENCHMARK(BM_LaserWorm)->Arg(4)->Arg(12);
// Each pair is a stage and a kernel size. Only the blur calls are handed the size, so only they
// are run at 27 as well.
BENCHMARK(BM_GlowStage)
    ->Args({kIntensity, 16})
    ->Args({kBlurRows, 16})
    ->Args({kBlurColumns, 16})
    ->Args({kBlurRows, 27})
    ->Args({kBlurColumns, 27})
    ->Args({kColourise, 16});
BENCHMARK(BM_SDLBlitSurfaceAlpha);
BENCHMARK(BM_AlphaDraw);
BENCHMARK(BM_ScrollDraw);
BENCHMARK(BM_FlipDraw);
BENCHMARK(BM_CairoInFill);
BENCHMARK(BM_ShapeHitTest);
