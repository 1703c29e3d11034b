/*
 * Small system services: a rate meter over recent intervals, a processor class number, pointer
 * placement, key repeat times and watchers for typed character sequences. The free sequence
 * functions share one static watcher object, which hooks into the keyboard when the first sequence
 * is added and then receives characters through WatchCharacter.
 */
#include "platform/SystemQueries.h"

#include <cctype>
#include <cstring>

#include "core/CpuInfo.h"
#include "platform/Keyboard.h"
#include "port/Clock.h"
#include "port/Window.h"

CTimingStat::CTimingStat() { Reset(); }

void CTimingStat::Reset() {
  std::memset(m_Samples, 0, sizeof m_Samples);
  m_Total = 0;
  m_StartedAt = 0;
  m_Index = 0;
  m_Count = 0;
  m_Frequency = static_cast<uint32_t>(GetPerformanceFrequency());
  m_Value = 0;
}

void CTimingStat::Start() { m_StartedAt = static_cast<uint64_t>(GetPerformanceCounter()); }

// Measures from the previous Sample or Start, and without either only sets the starting point. The
// result stays 0 until the ring is full, then is the average rate: at frequency 1000, intervals of
// 20 give 50 per second.
float CTimingStat::Sample() {
  m_Value = 0;
  uint64_t now = static_cast<uint64_t>(GetPerformanceCounter());
  if (m_StartedAt != 0) {
    if (m_Count < kSamples) ++m_Count;
    uint64_t interval =
        static_cast<uint32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_StartedAt));
    // A long pause counts as one second at most, so it cannot swamp the average.
    if (interval > m_Frequency) interval = m_Frequency;
    // The slot's old value leaves the total as the new one enters; Reset zeroes the slots so this
    // also holds while the ring first fills.
    m_Total += interval - m_Samples[m_Index];
    m_Samples[m_Index] = interval;
    m_Index = (m_Index + 1) % kSamples;
    if (m_Total != 0 && m_Count == kSamples) {
      m_Value = static_cast<float>(static_cast<double>(m_Frequency) * m_Count / static_cast<double>(m_Total));
    }
  }
  m_StartedAt = now;
  return m_Value;
}

float CTimingStat::GetLastRate() const {
  // m_Index is the next slot to write, so the newest is one before it; adding kSamples keeps index
  // 0 from going negative.
  uint64_t last = m_Samples[(m_Index + kSamples - 1) % kSamples];
  return last == 0 ? 0.0f : static_cast<float>(static_cast<double>(m_Frequency) / static_cast<double>(last));
}

// Unlisted families, and unlisted models of family 6, fall to class 6. Family 15 gives 8 for
// models 0 to 2, otherwise 7.
int32_t ProcessorClassOf(int32_t family, int32_t model) {
  if (family >= 1 && family <= 5) return 1;
  if (family == 6) {
    // clang-format off
    switch (model) {
      case 1: return 2;
      case 3: return 3;
      case 5: return 4;
      case 7: return 5;
      default: return 6;
    }
    // clang-format on
  }
  if (family == 15) return (model >= 0 && model <= 2) ? 8 : 7;
  return 6;
}

int32_t GetProcessorClass() {
  const CCpuInfo& info = GetCpuInfo();
  return ProcessorClassOf(info.GetFamily(), info.GetModel());
}

void SetCursorPosClient(int32_t x, int32_t y) { port::WarpPointerInWindow(port::GetMainWindow(), x, y); }

bool UnclipCursor() {
  port::ClipCursorToWindow(false);
  return true;
}

// Setting 0 gives 0.25 seconds, 1 gives 0.5 and 3 gives 1.0.
float KeyRepeatDelayFromSetting(uint32_t delay) {
  return static_cast<float>(delay) * (1.0f / 3.0f) * 0.75f + 0.25f;
}

// Speed 0 gives 0.4 seconds and 31 about 0.033. It must not exceed 31, as the unsigned subtraction
// would wrap.
float KeyRepeatIntervalFromSetting(uint32_t speed) {
  return static_cast<float>(31 - speed) * (1.0f / 31.0f) * 0.36666667f + 0.033333335f;
}

// The desktop does not tell its repeat settings here: use the usual ones (delay 1, speed 31).
float GetKeyRepeatDelaySeconds() { return KeyRepeatDelayFromSetting(1); }
float GetKeyRepeatIntervalSeconds() { return KeyRepeatIntervalFromSetting(31); }

CKeySequenceWatchers::~CKeySequenceWatchers() {
  // Unhooked before the entries are freed, with the same pointer that was registered as context.
  if (m_bRegistered) GetKeyboard()->RemoveCharCallbacks(this);
  RemoveAll();
}

// Leaves the keyboard registration in place, so a later add does not register twice.
void CKeySequenceWatchers::RemoveAll() {
  while (m_pFirst != nullptr) {
    Entry* next = m_pFirst->m_pNext;
    delete m_pFirst;
    m_pFirst = next;
  }
}

namespace {
bool WatchCharacter(void* context, uint32_t character) {
  static_cast<CKeySequenceWatchers*>(context)->OnCharacter(character);
  return false;
}
}  // namespace

void CKeySequenceWatchers::AddKeySequence(const char* text, void (*callback)()) {
  if (text == nullptr || *text == 0) return;
  // Keeps pointers into text rather than a copy, so the text must outlive the entry. New entries
  // go to the front.
  m_pFirst = new Entry{text, callback, m_pFirst, text};
  if (!m_bRegistered) {
    m_bRegistered = true;
    GetKeyboard()->AddCharCallback(WatchCharacter, this);
  }
}

// Each entry advances separately, without regard to case; a mismatch sends it back to its start.
void CKeySequenceWatchers::OnCharacter(uint32_t character) {
  if (!m_bActive) return;
  for (Entry* e = m_pFirst; e != nullptr; e = e->m_pNext) {
    unsigned char expected = static_cast<unsigned char>(*e->m_pPosition);
    if (character < 256 && std::tolower(static_cast<int>(character)) == std::tolower(expected)) {
      ++e->m_pPosition;
      if (*e->m_pPosition == 0) {
        // Rewound before the callback, so the sequence can be typed again. The callback must not
        // remove the entries, because the loop still reads this one's next pointer.
        e->m_pPosition = e->m_pStart;
        if (e->m_pCallback != nullptr) e->m_pCallback();
      }
    } else {
      e->m_pPosition = e->m_pStart;
    }
  }
}

CKeySequenceWatchers& GetKeySequenceWatchers() {
  static CKeySequenceWatchers watchers;
  return watchers;
}

void AddKeySequence(const char* text, void (*callback)()) {
  GetKeySequenceWatchers().AddKeySequence(text, callback);
}
void ActivateWatchers() { GetKeySequenceWatchers().Activate(); }
void DeactivateWatchers() { GetKeySequenceWatchers().Deactivate(); }
void RemoveAllKeySequences() { GetKeySequenceWatchers().RemoveAll(); }
