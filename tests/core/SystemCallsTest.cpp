/*
 * Pins down two integer helpers at their limits: ticks cut to 24 bits, and a * 2^shift / b rounded
 * with halves away from zero, so 5 / 2 gives 3.
 */
#include "core/SystemCalls.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "port/Clock.h"

namespace {

TEST(SystemCalls, TickCountKeepsItsLow24Bits) {
  port::FakeClock clock(1, 0x12345678u);
  // Keeping 24 bits drops the top byte, 0x12.
  EXPECT_EQ(GetTickCount24(), 0x345678u);
}

TEST(SystemCalls, MulDivPow2RoundsLikeMulDiv) {
  struct Case {
    int32_t a, b, shift, expected;
  } cases[] = {
      {3, 2, 0, 2},    {5, 2, 0, 3},    {-5, 2, 0, -3},        {5, -2, 0, -3}, {1, 3, 1, 1},
      {10, 4, 4, 40},  {7, 0, 3, -1},   {1 << 20, 1, 12, -1},  {1, 1, 32, 1},  {1, 1, 33, 2},
      {-1, 1, 31, -1}, {1, -1, 31, -1}, {1, 1, 31, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDivPow2(c.a, c.b, c.shift), c.expected) << c.a << " " << c.b << " " << c.shift;
  }
}

}  // namespace
