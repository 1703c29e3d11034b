/*
 * Reads the processor's identity through the CPUID instruction on x86 and leaves it all zero
 * elsewhere.
 */
#include "port/Cpu.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace port {

CpuIdentity QueryCpuIdentity() {
  CpuIdentity identity{};
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d)) {
    // CPUID returns the vendor text in the order EBX, EDX, ECX, four characters in each register.
    std::memcpy(identity.vendor, &b, 4);
    std::memcpy(identity.vendor + 4, &d, 4);
    std::memcpy(identity.vendor + 8, &c, 4);
    identity.vendor[12] = 0;
  }
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    identity.signature = a;
    identity.featureBits = d;
  }
  // Leaf 0x80000000 reports the highest extended leaf in EAX, so the feature leaf is read only
  // where it exists.
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000001u &&
      __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    identity.extendedBits = d;
  }
#endif
  return identity;
}

uint32_t WorkingFeatureBits(const CpuIdentity& identity) {
#if defined(__x86_64__)
  const uint32_t architectural = (1u << 23) | (1u << 25) | (1u << 26);
  return identity.featureBits & architectural;
#else
  (void)identity;
  return 0;
#endif
}

bool PlainKernelsRequested() {
  const char* value = std::getenv("TROVEL_PLAIN_KERNELS");
  // Just the exact value "1" counts; "true" or "01" does not.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace port
