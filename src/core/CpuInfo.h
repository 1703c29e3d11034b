// What the processor offers the blitter. x86-64 always has MMX; the blit types pick the MMX
// twin of a kernel when HasMMX answers true, and TROVEL_PLAIN_KERNELS=1 (or the setting below)
// forces the plain twins so that both can be exercised.
#pragma once

#include <cstdint>
#include <string>

class CCpuInfo {
 public:
  enum : uint32_t { kMMX = 1, kSSE = 2, kSSE2 = 4, k3DNow = 8 };

  CCpuInfo();

  // Both the reported and the tried feature sets hold MMX, and plain kernels are not forced.
  bool HasMMX() const;
  uint32_t GetReportedFeatures() const { return m_Reported; }
  uint32_t GetWorkingFeatures() const { return m_Working; }
  const std::string& GetVendor() const { return m_Vendor; }
  int32_t GetFamily() const { return m_Family; }
  int32_t GetModel() const { return m_Model; }
  int32_t GetStepping() const { return m_Stepping; }

  // Blit types built after this call use the plain twins (true) or the MMX ones (false).
  void SetPlainKernelsForced(bool forced) { m_PlainForced = forced; }
  bool ArePlainKernelsForced() const { return m_PlainForced; }

 private:
  std::string m_Vendor;
  int32_t m_Family = 0;
  int32_t m_Model = 0;
  int32_t m_Stepping = 0;
  uint32_t m_Reported = 0;
  uint32_t m_Working = 0;
  bool m_PlainForced = false;
};

// Filled on first use; never fails.
CCpuInfo& GetCpuInfo();
