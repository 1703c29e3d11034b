// Small stand-ins for system calls: the screen's colour depth, the tick count, MulDiv by a
// power of two and the debugger output.
#pragma once

#include <cstdint>

uint32_t GetScreenColorDepth();
// The millisecond tick, low 24 bits.
uint32_t GetTickCount24();
// a * 2^(shift & 31) / b, rounded to nearest; -1 when b is 0 or the result overflows.
int32_t MulDivPow2(int32_t a, int32_t b, int32_t shift);
void OutputDebugText(const char* text);
