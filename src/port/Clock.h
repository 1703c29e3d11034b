// Time sources: a monotonic performance counter at a fixed frequency and a millisecond
// tick that wraps at 32 bits. A FakeClock, while alive, replaces both so that tests can
// drive time exactly.
#pragma once

#include <cstdint>

namespace port {

// Fixed, so that code which keeps only the low 32 bits of a count still sees sane
// differences (about 7 minutes before a 32-bit difference wraps).
constexpr int64_t kPerformanceFrequency = 10'000'000;

int64_t PortPerformanceCounter();
int64_t PortPerformanceFrequency();
// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t PortTickCount();

// Time stands still unless the test moves it. Fakes do not nest.
class FakeClock {
 public:
  explicit FakeClock(int64_t startCounts = 1'000'000, uint32_t startTicks = 1000);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  // Moves the counter; the millisecond tick follows whole milliseconds of it.
  void Advance(int64_t counts);
  void AdvanceMicroseconds(int64_t us) { Advance(us * (kPerformanceFrequency / 1'000'000)); }
  void SetTicks(uint32_t ticks);
  // A test that moves time itself can have the main loop's rest between updates skipped:
  // real time passing never brings the next update on this clock.
  void SetRealWaitsSkipped(bool skipped) { m_bRealWaitsSkipped = skipped; }
  bool AreRealWaitsSkipped() const { return m_bRealWaitsSkipped; }
  // Rests asked for and skipped, so a test sees the rest without timing it.
  int SkippedWaits() const { return m_SkippedWaits; }
  void CountSkippedWait() { ++m_SkippedWaits; }

  int64_t Counts() const { return m_Counts; }
  uint32_t Ticks() const { return m_Ticks; }

 private:
  int64_t m_Counts;
  uint32_t m_Ticks;
  int64_t m_SubMillisecond = 0;
  bool m_bRealWaitsSkipped = false;
  int m_SkippedWaits = 0;
};

// True while a fake clock that skips real waits stands in.
bool AreRealWaitsSkipped();
// For a rest about to be taken: true, and counted on the fake clock, when it skips real waits.
bool SkipRealWait();

}  // namespace port

// The engine's names for the platform's counter.
inline int64_t GetPerformanceCounter() { return port::PortPerformanceCounter(); }
inline int64_t GetPerformanceFrequency() { return port::PortPerformanceFrequency(); }
