// The table trigonometry and square root against the C library, the R250 generator
// against std::mt19937, and the cost of a profiling scope with profiling off and on.
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "core/MathTables.h"
#include "core/Profiling.h"
#include "core/Random.h"

namespace {

// Fn is a template parameter, so each lambda can be inlined and no indirect call is timed. The
// changing angle keeps the result from being computed once and reused.
template <typename Fn>
void RunOverAngles(benchmark::State& state, Fn fn) {
  float angle = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(angle));
    angle += 0.37f;
    // Keeps the angle within about -20 to 20. The 55th step reaches 20.35 and wraps to -19.65.
    if (angle > 20.0f) angle -= 40.0f;
  }
}

void BM_TableSin(benchmark::State& state) {
  RunOverAngles(state, [](float a) { return TableSin(a); });
}
void BM_StdSin(benchmark::State& state) {
  RunOverAngles(state, [](float a) { return std::sin(a); });
}
// With x = 3 - a, the sweep gives negative y, then both positive, then negative x once a passes 3.
void BM_TableAtan2(benchmark::State& state) {
  RunOverAngles(state, [](float a) { return TableAtan2(a, 3.0f - a); });
}
void BM_StdAtan2(benchmark::State& state) {
  RunOverAngles(state, [](float a) { return std::atan2(a, 3.0f - a); });
}
// Adding 1 keeps the argument at 1 or more.
void BM_TableSqrt(benchmark::State& state) {
  RunOverAngles(state, [](float a) { return TableSqrt(a * a + 1.0f); });
}
void BM_StdSqrt(benchmark::State& state) {
  RunOverAngles(state, [](float a) { return std::sqrt(a * a + 1.0f); });
}
BENCHMARK(BM_TableSin);
BENCHMARK(BM_StdSin);
BENCHMARK(BM_TableAtan2);
BENCHMARK(BM_StdAtan2);
BENCHMARK(BM_TableSqrt);
BENCHMARK(BM_StdSqrt);

void BM_RandomR250(benchmark::State& state) {
  CRandom random;
  random.Seed(1);
  for (auto _ : state) benchmark::DoNotOptimize(random.NextWord());
}
void BM_RandomMt19937(benchmark::State& state) {
  std::mt19937 random(1);
  for (auto _ : state) benchmark::DoNotOptimize(random());
}
BENCHMARK(BM_RandomR250);
BENCHMARK(BM_RandomMt19937);

CProfileZone g_BenchZone("Bench_Zone");

// An empty frame follows each profiling request, and the last request turns profiling off again
// for the next row.
void ProfiledScopes(benchmark::State& state, bool on) {
  RequestProfiling(on);
  BeginProfileFrame();
  EndProfileFrame();
  int64_t frames = 0;
  BeginProfileFrame();
  for (auto _ : state) {
    CProfileZoneScope scope(g_BenchZone);
    benchmark::ClobberMemory();
    // Both modes close and reopen the frame every 10,000 scopes, spreading that cost thinly. The
    // final EndProfileFrame closes whichever frame is still open.
    if (++frames % 10000 == 0) {
      EndProfileFrame();
      BeginProfileFrame();
    }
  }
  EndProfileFrame();
  RequestProfiling(false);
  BeginProfileFrame();
  EndProfileFrame();
}
void BM_ProfileScopeOff(benchmark::State& state) { ProfiledScopes(state, false); }
void BM_ProfileScopeOn(benchmark::State& state) { ProfiledScopes(state, true); }
BENCHMARK(BM_ProfileScopeOff);
BENCHMARK(BM_ProfileScopeOn);

}  // namespace
