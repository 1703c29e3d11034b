#include "core/Profiling.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "port/Clock.h"

namespace {

// Zones are constructed during static initialisation in any order, so the storage is
// created on first use and never destroyed (zones outlive every exit-time routine).
std::vector<CProfileZone*>& ZoneStorage() {
  static auto* zones = new std::vector<CProfileZone*>();
  return *zones;
}

CProfileZone* g_pRoot = nullptr;
CProfileZone* g_pCalibration = nullptr;

// The root and calibration zones come first in the registry, whichever zone is built first.
void EnsureRegistryZones() {
  static bool s_bMade = false;
  if (s_bMade) return;
  s_bMade = true;
  static CProfileZone s_Everything("Everything", 0, 1000.0f);
  static CProfileZone s_Nothing("Nothing", 0, 1000.0f);
  g_pRoot = &s_Everything;
  g_pCalibration = &s_Nothing;
}

CProfileZone* g_pCurrent = nullptr;
int32_t g_MeasuringCounter = 1;
bool g_bRequestedMaster = false;
bool g_bPending = false;

// Runs fn with the measuring counter forced to 1, so the root zone is always measured.
template <typename Fn>
void WithMeasuringForced(Fn&& fn) {
  int32_t saved = g_MeasuringCounter;
  g_MeasuringCounter = 1;
  fn();
  g_MeasuringCounter = saved;
}

}  // namespace

const char* CProfileZoneRegistry::GetItemNameText(int32_t index) const {
  CProfileZone* zone = GetZone(index);
  return zone != nullptr ? zone->GetName() : "";
}

DString CProfileZoneRegistry::GetItemName(int32_t index) const { return DString(GetItemNameText(index)); }

int32_t CProfileZoneRegistry::GetCount() const { return static_cast<int32_t>(ZoneStorage().size()); }

CProfileZone* CProfileZoneRegistry::GetZone(int32_t index) const {
  const auto& zones = ZoneStorage();
  return index >= 0 && static_cast<size_t>(index) < zones.size() ? zones[static_cast<size_t>(index)]
                                                                 : nullptr;
}

CProfileZone* CProfileZoneRegistry::FindZone(const char* name) const {
  if (name == nullptr) return nullptr;
  return GetZone(Find(name));
}

CProfileZone::CProfileZone(const char* name, uint32_t displayFlag, float callWeight)
    : m_pName(name != nullptr ? name : ""),
      m_DisplayFlag(displayFlag),
      m_CallWeight(callWeight > 0.0f ? callWeight : 1000.0f) {
  EnsureRegistryZones();
  ZoneStorage().push_back(this);
  EndSample();
}

void CProfileZone::EnterMeasured() {
  if (m_bFocused) ++g_MeasuringCounter;
  if (g_MeasuringCounter == 0) return;
  if (m_Depth == 0) {
    int64_t now = GetPerformanceCounter();
    m_Start = now;
    m_LastSwitch = now;
    ++m_Calls;
    if (g_pCurrent != nullptr) {
      g_pCurrent->m_SelfTime += static_cast<uint32_t>(now - g_pCurrent->m_LastSwitch);
      g_pCurrent->m_LastSwitch = 0;
    }
    m_pParent = g_pCurrent;
    g_pCurrent = this;
  }
  ++m_Depth;
}

void CProfileZone::LeaveMeasured() {
  // A zone whose entry was not counted (profiling switched on, or the frame closed,
  // while it was open) has depth 0 and is left alone.
  if (g_MeasuringCounter != 0 && m_Depth > 0) {
    if (--m_Depth == 0) {
      int64_t now = GetPerformanceCounter();
      m_InclusiveTime += static_cast<uint32_t>(now - m_Start);
      m_SelfTime += static_cast<uint32_t>(now - m_LastSwitch);
      m_Start = 0;
      m_LastSwitch = 0;
      g_pCurrent = m_pParent;
      if (m_pParent != nullptr) m_pParent->m_LastSwitch = now;
    }
  }
  if (m_bFocused && g_MeasuringCounter > 0) --g_MeasuringCounter;
}

void CProfileZone::EndSample() {
  if (m_Samples < kRingSize) {
    ++m_Samples;
  } else {
    m_SelfSum -= m_SelfRing[m_RingIndex];
    m_InclusiveSum -= m_InclusiveRing[m_RingIndex];
    m_CallSum -= m_CallRing[m_RingIndex];
  }
  m_SelfRing[m_RingIndex] = m_SelfTime;
  m_InclusiveRing[m_RingIndex] = m_InclusiveTime;
  m_CallRing[m_RingIndex] = m_Calls;
  m_SelfSum += m_SelfTime;
  m_InclusiveSum += m_InclusiveTime;
  m_CallSum += m_Calls;
  m_RingIndex = (m_RingIndex + 1) % kRingSize;
  m_Depth = 0;
  m_Start = 0;
  m_LastSwitch = 0;
  m_InclusiveTime = 0;
  m_SelfTime = 0;
  m_Calls = 0;
}

void CProfileZone::ClearSamples() {
  m_Samples = 0;
  m_RingIndex = 0;
  m_SelfSum = 0;
  m_InclusiveSum = 0;
  m_CallSum = 0;
}

double CProfileZone::GetAverageSelfTime() const {
  return m_Samples != 0 ? static_cast<double>(m_SelfSum) / m_Samples : 0.0;
}

double CProfileZone::GetAverageInclusiveTime() const {
  return m_Samples != 0 ? static_cast<double>(m_InclusiveSum) / m_Samples : 0.0;
}

double CProfileZone::GetAverageCalls() const {
  return m_Samples != 0 ? static_cast<double>(m_CallSum) / m_Samples : 0.0;
}

CProfileZoneRegistry& GetProfileZones() {
  EnsureRegistryZones();
  static CProfileZoneRegistry s_Registry;
  return s_Registry;
}

CProfileZone& GetRootProfileZone() {
  EnsureRegistryZones();
  return *g_pRoot;
}

CProfileZone& GetCalibrationProfileZone() {
  EnsureRegistryZones();
  return *g_pCalibration;
}

void BeginProfileFrame() {
  CProfileZone& root = GetRootProfileZone();
  WithMeasuringForced([&] { root.Enter(); });
}

void EndProfileFrame() {
  CProfileZone& root = GetRootProfileZone();
  WithMeasuringForced([&] { root.Leave(); });

  bool focusChanged = false;
  bool anyFocused = false;
  if (CProfileZone::s_bMasterSwitch) {
    for (CProfileZone* zone : ZoneStorage()) {
      zone->EndSample();
      if (zone->m_bFocused != zone->m_bFocusRequested) focusChanged = true;
      zone->m_bFocused = zone->m_bFocusRequested;
      if (zone->m_bFocused) anyFocused = true;
    }
    // Every nesting is closed now; a scope still open from before the frame began is no
    // longer measured, and must not stay current.
    g_pCurrent = nullptr;
  }
  g_MeasuringCounter = anyFocused ? 0 : 1;

  if (g_bPending) {
    g_bPending = false;
    CProfileZone::s_bMasterSwitch = g_bRequestedMaster;
    if (CProfileZone::s_bMasterSwitch) {
      CProfileZone& nothing = GetCalibrationProfileZone();
      root.Enter();
      nothing.Enter();
      nothing.Leave();
      root.Leave();
      nothing.EndSample();
      nothing.ClearSamples();
    }
    ResetProfileZones();
  } else if (focusChanged) {
    ResetProfileZones();
  }
}

void RequestProfiling(bool on) {
  g_bRequestedMaster = on;
  g_bPending = true;
}

void ResetProfileZones() {
  for (CProfileZone* zone : ZoneStorage()) {
    zone->EndSample();
    zone->ClearSamples();
  }
}

void SortProfileZones() {
  const double everything = static_cast<double>(GetRootProfileZone().GetInclusiveTimeSum());
  // A zone without samples, or a root without time, adds nothing rather than dividing by
  // zero: a not-a-number cost would break the ordering.
  auto cost = [everything](const CProfileZone* zone) {
    double value = 0.0;
    if (everything != 0.0) {
      value += (4.0 * static_cast<double>(zone->GetSelfTimeSum()) +
                static_cast<double>(zone->GetInclusiveTimeSum())) /
               everything;
    }
    if (zone->GetSampleCount() != 0) {
      value += static_cast<double>(zone->GetCallSum()) / zone->GetSampleCount() / zone->GetCallWeight();
    }
    return value;
  };
  auto& zones = ZoneStorage();
  std::vector<std::pair<double, CProfileZone*>> keyed;
  keyed.reserve(zones.size());
  for (CProfileZone* zone : zones) keyed.emplace_back(cost(zone), zone);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < zones.size(); ++i) zones[i] = keyed[i].second;
}

namespace {

// Zones that no code enters; they exist so that displays list them.
CProfileZone g_FileReadZone("File_Read", 1);
CProfileZone g_ReadLineZone("ReadLine");
CProfileZone g_FileContentsLoadingZone("FileContentsLoading");

}  // namespace
