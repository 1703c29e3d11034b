/*
 * Answers small system queries through the port layer and does the scaled division itself in
 * 64-bit arithmetic.
 */
#include "core/SystemCalls.h"

#include <cstdio>

#include "port/Clock.h"
#include "port/Display.h"

uint32_t GetScreenColorDepth() { return port::GetDesktopDepth(); }

// The count returns to 0 every 16777216 ms, about 4.7 hours.
uint32_t GetTickCount24() { return port::PortTickCount() & 0xFFFFFFu; }

int32_t MulDivPow2(int32_t a, int32_t b, int32_t shift) {
  if (b == 0) return -1;
  // 2^31 does not fit a signed 32-bit factor and wraps to its lowest value.
  int64_t factor = static_cast<int32_t>(1u << (static_cast<uint32_t>(shift) & 31));
  int64_t product = static_cast<int64_t>(a) * factor;
  bool negative = (product < 0) != (b < 0);
  uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  uint64_t divisor = b < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(b)) : static_cast<uint64_t>(b);
  // Adding half the divisor to the magnitude rounds halves away from zero: 5 / 2 gives 3 and -5 /
  // 2 gives -3.
  uint64_t quotient = (magnitude + divisor / 2) / divisor;
  if (negative ? quotient > 0x80000000ull : quotient > 0x7FFFFFFFull) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(quotient)) : static_cast<int32_t>(quotient);
}

void OutputDebugText(const char* text) {
  if (text == nullptr) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}
