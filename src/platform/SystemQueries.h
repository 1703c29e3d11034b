// Small platform services: rolling timing statistics on the performance counter, the
// processor class, the system cursor's position and clip, the keyboard's repeat timing,
// and the watchers that fire when the player types a given word.
#pragma once

#include <cstdint>

class CTimingStat {
 public:
  static constexpr uint32_t kSamples = 30;

  CTimingStat();
  void Reset();
  void Start();
  // The rate of the last 30 intervals (events per second), 0 until there are 30.
  float Sample();
  float GetLastRate() const;
  float GetValue() const { return m_Value; }
  uint32_t GetSampleCount() const { return m_Count; }
  uint64_t GetStartedAt() const { return m_StartedAt; }

 private:
  uint64_t m_Samples[kSamples];
  uint64_t m_Total;
  uint64_t m_StartedAt;
  uint32_t m_Index;
  uint32_t m_Count;
  uint32_t m_Frequency;  // low 32 bits of the counter frequency
  float m_Value;
};

// 1 to 8 from the processor's family and model.
int32_t GetProcessorClass();
int32_t ProcessorClassOf(int32_t family, int32_t model);

void SetCursorPosClient(int32_t x, int32_t y);
bool UnclipCursor();

float GetKeyRepeatDelaySeconds();
float GetKeyRepeatIntervalSeconds();
// The formulas over the system's settings (delay 0 to 3, speed 0 to 31).
float KeyRepeatDelayFromSetting(uint32_t delay);
float KeyRepeatIntervalFromSetting(uint32_t speed);

class CKeySequenceWatchers {
 public:
  CKeySequenceWatchers() = default;
  ~CKeySequenceWatchers();
  CKeySequenceWatchers(const CKeySequenceWatchers&) = delete;
  CKeySequenceWatchers& operator=(const CKeySequenceWatchers&) = delete;

  void AddKeySequence(const char* text, void (*callback)());
  // Forgets every sequence (the game that added them is going).
  void RemoveAll();
  void Activate() { m_bActive = true; }
  void Deactivate() { m_bActive = false; }
  bool IsActive() const { return m_bActive; }
  // One typed character; never consumes it.
  void OnCharacter(uint32_t character);

 private:
  struct Entry {
    const char* m_pStart;
    void (*m_pCallback)();
    Entry* m_pNext;
    const char* m_pPosition;
  };
  Entry* m_pFirst = nullptr;
  bool m_bActive = false;
  bool m_bRegistered = false;
};

CKeySequenceWatchers& GetKeySequenceWatchers();
void AddKeySequence(const char* text, void (*callback)());
void ActivateWatchers();
void DeactivateWatchers();
// The game's sequences go with it; a later game adds its own.
void RemoveAllKeySequences();
