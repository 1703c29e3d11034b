/*
 * Serves counter and tick readings from the monotonic system clock, or from the FakeClock that
 * g_Fake points to while one is alive.
 */
#include "port/Clock.h"

#include <time.h>

namespace port {

namespace {

FakeClock* g_Fake = nullptr;

int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

int64_t PortPerformanceCounter() {
  if (g_Fake != nullptr) {
    return g_Fake->Counts();
  }
  // One count is 100 ns, so 12,345 ns reads as 123 counts.
  return MonotonicNanoseconds() / (1'000'000'000 / kPerformanceFrequency);
}

bool AreRealWaitsSkipped() { return g_Fake != nullptr && g_Fake->AreRealWaitsSkipped(); }

bool SkipRealWait() {
  if (!AreRealWaitsSkipped()) return false;
  g_Fake->CountSkippedWait();
  return true;
}

int64_t PortPerformanceFrequency() { return kPerformanceFrequency; }

uint32_t PortTickCount() {
  if (g_Fake != nullptr) {
    return g_Fake->Ticks();
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicNanoseconds() / 1'000'000));
}

FakeClock::FakeClock(int64_t startCounts, uint32_t startTicks) : m_Counts(startCounts), m_Ticks(startTicks) {
  g_Fake = this;
}

FakeClock::~FakeClock() {
  // Only the clock currently installed uninstalls itself, so destroying another one leaves g_Fake
  // alone.
  if (g_Fake == this) {
    g_Fake = nullptr;
  }
}

void FakeClock::Advance(int64_t counts) {
  m_Counts += counts;
  constexpr int64_t kPerMs = kPerformanceFrequency / 1000;
  // The remainder is carried between calls so that small steps add up: two advances of 6,000
  // counts give 0 ms and then 1 ms, with 2,000 counts left over.
  m_SubMillisecond += counts;
  int64_t ms = m_SubMillisecond / kPerMs;
  m_SubMillisecond -= ms * kPerMs;
  m_Ticks += static_cast<uint32_t>(ms);
}

void FakeClock::SetTicks(uint32_t ticks) { m_Ticks = ticks; }

}  // namespace port
