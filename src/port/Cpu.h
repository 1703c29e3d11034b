// Processor identification and the switch that forces the blitter's plain kernels.
#pragma once

#include <cstdint>

namespace port {

struct CpuIdentity {
  char vendor[13];        // "GenuineIntel", "AuthenticAMD", ...; empty when unknown
  uint32_t signature;     // stepping bits 0-3, model 4-7, family 8-11
  uint32_t featureBits;   // leaf 1 EDX: MMX bit 23, SSE bit 25, SSE2 bit 26
  uint32_t extendedBits;  // leaf 0x80000001 EDX: 3DNow bit 31
};

// Zeros (and an empty vendor) on processors without the identification instruction.
CpuIdentity QueryCpuIdentity();

// The features of featureBits that the processor really executes. On x86-64 MMX, SSE and SSE2 are
// part of the architecture, so no instruction needs to be tried.
uint32_t WorkingFeatureBits(const CpuIdentity& identity);

// TROVEL_PLAIN_KERNELS=1 in the environment.
bool PlainKernelsRequested();

}  // namespace port
