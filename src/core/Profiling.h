// Profiling zones.
//
// A zone is a global object naming a piece of code. While profiling is on, each frame
// records per zone how often it was entered from outside itself (calls), how long it ran
// including the zones it called (inclusive time) and how long by itself (self time), in
// performance-counter ticks; the last 90 frames are kept in rings with running sums.
//
// Only the outermost entry of a nesting reads the counter; recursion just counts depth.
// The current zone pauses its self time while a child runs and resumes when the child
// leaves. The main loop wraps each pass in BeginProfileFrame/EndProfileFrame, which enter
// and leave the root zone "Everything"; requests to switch profiling on or off, and focus
// changes, take effect at the end of the frame in which they were made and clear the
// statistics. With a zone focused, time is only measured inside focused zones (the
// measuring counter counts how deep we are inside focused zones).
//
// While profiling is off, a scope costs one flag test on entry and one on exit.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/VirtualArray.h"

class CProfileZone;

// The registry of every zone in construction order (until SortProfileZones orders it by
// cost): a named list whose item names are the zone names.
class CProfileZoneRegistry : public SortableVirtualArray {
 public:
  const char* GetItemNameText(int32_t index) const override;
  DString GetItemName(int32_t index) const override;
  int32_t GetCount() const override;

  // Null outside the list.
  CProfileZone* GetZone(int32_t index) const;
  // The zone with that name (without case), or null.
  CProfileZone* FindZone(const char* name) const;
};

class CProfileZone {
 public:
  static constexpr uint32_t kRingSize = 90;

  // A call weight of 0, below 0 or not-a-number becomes 1000.
  explicit CProfileZone(const char* name, uint32_t displayFlag = 0, float callWeight = 0.0f);
  CProfileZone(const CProfileZone&) = delete;
  CProfileZone& operator=(const CProfileZone&) = delete;

  void Enter() {
    if (s_bMasterSwitch) EnterMeasured();
  }
  void Leave() {
    if (s_bMasterSwitch) LeaveMeasured();
  }

  // Closes this frame's values into the rings and clears them.
  void EndSample();
  // Empties the rings.
  void ClearSamples();

  const char* GetName() const { return m_pName; }
  uint32_t GetDisplayFlag() const { return m_DisplayFlag; }
  float GetCallWeight() const { return m_CallWeight; }

  // This frame, in counter ticks.
  uint32_t GetInclusiveTime() const { return m_InclusiveTime; }
  uint32_t GetSelfTime() const { return m_SelfTime; }
  uint32_t GetCalls() const { return m_Calls; }
  uint32_t GetDepth() const { return m_Depth; }

  uint32_t GetSampleCount() const { return m_Samples; }
  uint32_t GetRingIndex() const { return m_RingIndex; }
  int64_t GetSelfTimeSum() const { return m_SelfSum; }
  int64_t GetInclusiveTimeSum() const { return m_InclusiveSum; }
  int64_t GetCallSum() const { return m_CallSum; }
  // Per-frame averages over the rings; 0 without samples.
  double GetAverageSelfTime() const;
  double GetAverageInclusiveTime() const;
  double GetAverageCalls() const;

  // Takes effect at the next frame end.
  void RequestFocus(bool focus) { m_bFocusRequested = focus; }
  bool IsFocusRequested() const { return m_bFocusRequested; }
  bool IsFocused() const { return m_bFocused; }

  static bool IsProfilingOn() { return s_bMasterSwitch; }

 private:
  friend void EndProfileFrame();

  void EnterMeasured();
  void LeaveMeasured();

  static inline bool s_bMasterSwitch = false;

  const char* m_pName;
  uint32_t m_DisplayFlag;
  int64_t m_Start = 0;
  uint32_t m_InclusiveTime = 0;
  int64_t m_LastSwitch = 0;
  uint32_t m_SelfTime = 0;
  uint32_t m_Calls = 0;
  uint32_t m_Depth = 0;
  CProfileZone* m_pParent = nullptr;
  uint32_t m_Samples = 0;
  uint32_t m_RingIndex = 0;
  int64_t m_SelfRing[kRingSize] = {};
  int64_t m_SelfSum = 0;
  int64_t m_InclusiveRing[kRingSize] = {};
  int64_t m_InclusiveSum = 0;
  int64_t m_CallRing[kRingSize] = {};
  int64_t m_CallSum = 0;
  float m_CallWeight;
  bool m_bFocusRequested = false;
  bool m_bFocused = false;
};

// Enters a zone for the life of the scope.
class CProfileZoneScope {
 public:
  explicit CProfileZoneScope(CProfileZone& zone) : m_pZone(&zone) { m_pZone->Enter(); }
  ~CProfileZoneScope() { m_pZone->Leave(); }
  CProfileZoneScope(const CProfileZoneScope&) = delete;
  CProfileZoneScope& operator=(const CProfileZoneScope&) = delete;

 private:
  CProfileZone* m_pZone;
};

// Around each pass of the main loop.
void BeginProfileFrame();
void EndProfileFrame();

// Switches profiling on or off at the end of the current frame.
void RequestProfiling(bool on);

CProfileZoneRegistry& GetProfileZones();
// The root zone "Everything" and the calibration zone "Nothing".
CProfileZone& GetRootProfileZone();
CProfileZone& GetCalibrationProfileZone();

// Orders the registry by descending cost: self time weighs four times inclusive time,
// both relative to "Everything", plus the average calls divided by the call weight.
void SortProfileZones();
// Closes the current sample of every zone and empties every ring.
void ResetProfileZones();
