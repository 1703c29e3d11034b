/*
 * Reads the processor's identity once, on the first GetCpuInfo call, and keeps the features it
 * reports apart from those that work when tried, so that HasMMX can demand both.
 */
#include "core/CpuInfo.h"

#include "port/Cpu.h"

CCpuInfo::CCpuInfo() {
  port::CpuIdentity identity = port::QueryCpuIdentity();
  m_Vendor = identity.vendor;
  // The signature packs three 4-bit fields, lowest first: 0x6A5 gives stepping 5, model 10 and
  // family 6.
  m_Stepping = int32_t(identity.signature & 15);
  m_Model = int32_t((identity.signature >> 4) & 15);
  m_Family = int32_t((identity.signature >> 8) & 15);
  uint32_t working = port::WorkingFeatureBits(identity);
  auto collect = [](uint32_t bits, uint32_t extended) {
    uint32_t features = 0;
    if (bits & (1u << 23)) features |= kMMX;
    if (bits & (1u << 25)) features |= kSSE;
    if (bits & (1u << 26)) features |= kSSE2;
    if (extended & (1u << 31)) features |= k3DNow;
    return features;
  };
  m_Reported = collect(identity.featureBits, identity.extendedBits);
  // 3DNow is never tried: nothing in the engine uses it.
  m_Working = collect(working, 0);
  m_PlainForced = port::PlainKernelsRequested();
}

bool CCpuInfo::HasMMX() const { return !m_PlainForced && (m_Reported & kMMX) && (m_Working & kMMX); }

CCpuInfo& GetCpuInfo() {
  static CCpuInfo info;
  return info;
}
