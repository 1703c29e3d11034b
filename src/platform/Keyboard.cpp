/*
 * Holds what the input pump reports about keys, typed characters and the mouse until game code
 * reads or takes it. Keys keep two bits each, one that follows the key and one that stays set
 * until a reader takes the press, so a tap between two looks is still seen. Typed characters go
 * first to the registered callbacks and then into a ring that drops its oldest entry when full.
 * The mouse half turns button changes into press and release records, advances the cursor
 * animation and decides whether the system cursor shows beside the engine's own.
 */
#include "platform/Keyboard.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Application.h"
#include "platform/MessagePump.h"
#include "port/Window.h"

namespace {

// Shared by the static setters and the press readers. While set, ConsumeKeyPress, TakeAnyKey and
// TakeFirstPressedKey report nothing, but KeyDown, KeyUp and AddTypedChar still record, and
// IsKeyDown still answers.
bool g_bIgnoreKeyboard = false;

// Keys still queued in the system reach the state before it is cleared.
void Pump(bool noPump) {
  if (!noPump) ProcessSystemEvents();
}

}  // namespace

CKeyboard::CKeyboard()
    : m_Typed{},
      m_TypedModifiers{},
      m_TypedCount(0),
      m_TypedWrite(0),
      m_TypedRead(0),
      m_pCallbacks(nullptr),
      m_CallbackCount(0),
      m_CallbackCapacity(0) {
  std::memset(m_KeyStates, 0, sizeof m_KeyStates);
}

CKeyboard::~CKeyboard() { std::free(m_pCallbacks); }

// KEY_DOWN lasts until KeyUp or ClearDown; KEY_PRESSED outlives the release and goes when a reader
// or ClearPressed removes it. Codes from KEY_COUNT up are ignored.
void CKeyboard::KeyDown(uint32_t scanCode) {
  if (scanCode < KEY_COUNT) m_KeyStates[scanCode] |= KEY_DOWN | KEY_PRESSED;
}

void CKeyboard::KeyUp(uint32_t scanCode) {
  if (scanCode < KEY_COUNT) m_KeyStates[scanCode] &= ~static_cast<uint32_t>(KEY_DOWN);
}

// Callbacks run in the order they were added, and the first to return true keeps the character out
// of the ring. Zero is refused because TakeTypedChar returns 0 for an empty ring.
void CKeyboard::AddTypedChar(uint32_t character) {
  if (character == 0) return;
  for (uint32_t i = 0; i < m_CallbackCount; ++i) {
    if (m_pCallbacks[i].m_pFunction(m_pCallbacks[i].m_pContext, character)) return;
  }
  // The ring stores the low eight bits, while callbacks receive the full value. The modifiers go
  // into the same slot, so both arrays share one read and one write index.
  m_Typed[m_TypedWrite] = static_cast<uint8_t>(character);
  m_TypedModifiers[m_TypedWrite] = static_cast<uint8_t>(GetModifierState());
  m_TypedWrite = (m_TypedWrite + 1) % TYPED_RING;
  // The ring holds nine: the tenth drops the oldest.
  if (++m_TypedCount == TYPED_RING) {
    m_TypedCount = TYPED_RING - 1;
    m_TypedRead = (m_TypedRead + 1) % TYPED_RING;
  }
}

// Each modifier has two scan codes, and either one held is enough to set its bit.
uint32_t CKeyboard::GetModifierState() const {
  uint32_t modifiers = 0;
  if (IsKeyDown(42) || IsKeyDown(54)) modifiers |= MODIFIER_SHIFT;
  if (IsKeyDown(29) || IsKeyDown(285)) modifiers |= MODIFIER_CONTROL;
  if (IsKeyDown(56) || IsKeyDown(312)) modifiers |= MODIFIER_ALT;
  return modifiers;
}

uint32_t CKeyboard::TakeTypedChar(uint32_t* modifiers) {
  if (modifiers) *modifiers = 0;
  if (m_TypedCount == 0) return 0;
  uint32_t c = m_Typed[m_TypedRead];
  if (modifiers) *modifiers = m_TypedModifiers[m_TypedRead];
  m_TypedRead = (m_TypedRead + 1) % TYPED_RING;
  --m_TypedCount;
  return c;
}

void CKeyboard::FlushTypedChars(bool noPump) {
  Pump(noPump);
  m_TypedCount = 0;
  // Moving the read index up to the write index empties the ring without resetting it to slot 0;
  // the next character goes in where writing left off.
  m_TypedRead = m_TypedWrite;
}

// True for a key that is held or was pressed and released since the last take. Taking clears the
// press but not KEY_DOWN, so a held key answers true on every call until it is released.
bool CKeyboard::ConsumeKeyPress(uint32_t key) {
  if (g_bIgnoreKeyboard || key >= KEY_COUNT) return false;
  if ((m_KeyStates[key] & (KEY_DOWN | KEY_PRESSED)) == 0) return false;
  m_KeyStates[key] &= ~static_cast<uint32_t>(KEY_PRESSED);
  return true;
}

bool CKeyboard::IsKeyDown(uint32_t key) const {
  // Key 0 counts as held, so a condition that names no key is met. The scans below start at 1 for
  // the same slot to stay out of their results.
  if (key == 0) return true;
  return key < KEY_COUNT && (m_KeyStates[key] & KEY_DOWN) != 0;
}

// The lowest scan code wins when several keys qualify. A held key is returned again on later
// calls, unlike in TakeFirstPressedKey, which needs a fresh KEY_PRESSED.
uint32_t CKeyboard::TakeAnyKey() {
  if (g_bIgnoreKeyboard) return 0;
  for (uint32_t key = 1; key < KEY_COUNT; ++key) {
    if (m_KeyStates[key] & (KEY_DOWN | KEY_PRESSED)) {
      m_KeyStates[key] &= ~static_cast<uint32_t>(KEY_PRESSED);
      return key;
    }
  }
  return 0;
}

uint32_t CKeyboard::TakeFirstPressedKey() {
  if (g_bIgnoreKeyboard) return 0;
  for (uint32_t key = 1; key < KEY_COUNT; ++key) {
    if (m_KeyStates[key] & KEY_PRESSED) {
      m_KeyStates[key] &= ~static_cast<uint32_t>(KEY_PRESSED);
      return key;
    }
  }
  return 0;
}

void CKeyboard::ClearPressed(bool noPump) {
  Pump(noPump);
  for (uint32_t key = 1; key < KEY_COUNT; ++key) m_KeyStates[key] &= ~static_cast<uint32_t>(KEY_PRESSED);
}

void CKeyboard::ClearDown(bool noPump) {
  Pump(noPump);
  for (uint32_t key = 1; key < KEY_COUNT; ++key) m_KeyStates[key] &= ~static_cast<uint32_t>(KEY_DOWN);
}

// With noPump false, system events are processed before each of the three steps, not once for all.
void CKeyboard::Reset(bool noPump) {
  ClearPressed(noPump);
  ClearDown(noPump);
  FlushTypedChars(noPump);
}

bool CKeyboard::SetIgnoreInput(bool ignore) {
  bool previous = g_bIgnoreKeyboard;
  g_bIgnoreKeyboard = ignore;
  return previous;
}

bool CKeyboard::IsIgnoringInput() { return g_bIgnoreKeyboard; }

void CKeyboard::AddCharCallback(bool (*function)(void* context, uint32_t character), void* context) {
  if (function == nullptr) return;
  if (m_CallbackCount == m_CallbackCapacity) {
    // Grows by a fifth but by at least one slot: capacity 0 becomes 1, 5 becomes 6 and 10 becomes
    // 12.
    uint32_t grown = static_cast<uint32_t>(m_CallbackCapacity * 1.2);
    uint32_t capacity = grown > m_CallbackCount + 1 ? grown : m_CallbackCount + 1;
    void* block = std::realloc(m_pCallbacks, capacity * sizeof(CKeyCharCallback));
    // A failed realloc leaves the old block valid, so the existing callbacks stay and the new one
    // is not added.
    if (block == nullptr) return;
    m_pCallbacks = static_cast<CKeyCharCallback*>(block);
    m_CallbackCapacity = capacity;
  }
  m_pCallbacks[m_CallbackCount++] = {function, context};
}

// Compacts the array in place and keeps the order of the rest, which decides who sees a character
// first. The capacity is kept for later additions.
void CKeyboard::RemoveCharCallbacks(void* context) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_CallbackCount; ++i) {
    if (m_pCallbacks[i].m_pContext != context) m_pCallbacks[kept++] = m_pCallbacks[i];
  }
  m_CallbackCount = kept;
}

CMouse::CMouse()
    : m_pCursor(nullptr),
      m_AnimationFrame(0),
      m_SystemCursorOn(0),
      m_EngineCursorVisible(0),
      m_X(0),
      m_Y(0),
      m_Buttons(0),
      m_DoubleClicks(0),
      m_Wheel(0),
      m_Loop(1),
      m_Finished(0),
      m_Reverse(0),
      m_UseOwnFrame(0) {
  ShowOrHideWindowsCursor(false);
}

void CMouse::ForgetGame() {
  m_pCursor = nullptr;
  m_AnimationFrame = 0;
  m_EngineCursorVisible = 0;
  m_X = m_Y = 0;
  m_Buttons = 0;
  m_PressedSinceTaken = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    m_Presses[i] = 0;
    m_PressPoints[i] = {};
    m_ReleasePoints[i] = {};
  }
  m_DoubleClicks = 0;
  m_Wheel = 0;
  m_Loop = 1;
  m_Finished = m_Reverse = m_UseOwnFrame = 0;
}

// Clear wins over set for a bit given in both. Only a change counts as a press or release: with
// buttons 1, set 2 and clear 1 give buttons 2, a press for index 1 and a release for index 0. The
// points use the stored position, so the pump must update that first.
void CMouse::SetButtonBits(uint32_t set, uint32_t clear) {
  const uint32_t before = m_Buttons;
  m_Buttons = (m_Buttons | set) & ~clear;
  m_PressedSinceTaken |= set;
  for (uint32_t b = 0; b < 5; ++b) {
    const uint32_t bit = 1u << b;
    if ((m_Buttons & bit) && !(before & bit)) {
      ++m_Presses[b];
      m_PressPoints[b] = {m_X, m_Y};
    } else if ((before & bit) && !(m_Buttons & bit)) {
      m_ReleasePoints[b] = {m_X, m_Y};
    }
  }
}

// One matching bit is enough, and then all the given bits leave both the double clicks and the
// held buttons, so the same click is not also read as a plain press. RestoreButtons can undo the
// latter without counting a new press.
bool CMouse::ConsumeDoubleClick(uint32_t bits) {
  if ((m_DoubleClicks & bits) == 0) return false;
  m_DoubleClicks &= ~bits;
  m_Buttons &= ~bits;
  return true;
}

int32_t CMouse::TakeWheelSteps() {
  // Truncation toward zero keeps the fraction for later in both directions: 2.75 returns 2 and
  // leaves 0.75, -1.5 returns -1 and leaves -0.5.
  float whole = std::trunc(m_Wheel);
  m_Wheel -= whole;
  return static_cast<int32_t>(whole);
}

void CMouse::SetPositionFromSystem(int32_t x, int32_t y) {
  m_X = x;
  m_Y = y;
}

// Also moves the real pointer, unlike SetPositionFromSystem, which just records where it already
// is.
void CMouse::SetPosition(int32_t x, int32_t y) {
  m_X = x;
  m_Y = y;
  port::WarpPointerInWindow(port::GetMainWindow(), x, y);
}

// Returns the previous image so a caller can put it back; a null sequence changes nothing. Reverse
// starts at the last frame, while forward keeps the current frame if the new sequence has one at
// that index.
CCursorSequence* CMouse::SetCursorImage(CCursorSequence* sequence, bool loop, bool reverse,
                                        bool useOwnFrame) {
  CCursorSequence* previous = m_pCursor;
  if (sequence == nullptr) return previous;
  m_pCursor = sequence;
  m_Loop = loop;
  m_Reverse = reverse;
  m_UseOwnFrame = useOwnFrame;
  uint32_t count = sequence->GetFrameCount();
  if (reverse) {
    m_AnimationFrame = static_cast<float>(count) - 1.0f;
  } else if (m_AnimationFrame >= static_cast<float>(count)) {
    m_AnimationFrame = 0;
  }
  return previous;
}

// The frame is fractional, so short steps add up: 10 frames per second over 0.05 seconds moves it
// by 0.5. Passing an end sets m_Finished even when looping, and a loop restarts exactly at the
// other end, dropping any overshoot.
void CMouse::AdvanceCursorAnimation(float seconds) {
  if (m_pCursor == nullptr || m_pCursor->GetFrameCount() <= 1) {
    m_Finished = 1;
    return;
  }
  float count = static_cast<float>(m_pCursor->GetFrameCount());
  float step = m_pCursor->GetFramesPerSecond() * seconds;
  if (!m_Reverse) {
    m_AnimationFrame += step;
    if (m_AnimationFrame >= count) {
      m_Finished = 1;
      m_AnimationFrame = m_Loop ? 0.0f : count - 1.0f;
    }
  } else {
    m_AnimationFrame -= step;
    if (m_AnimationFrame < 0) {
      m_Finished = 1;
      m_AnimationFrame = m_Loop ? count - 1.0f : 0.0f;
    }
  }
}

void CMouse::DrawCursor(CFrameInterface* target) {
  if (m_pCursor == nullptr || !m_EngineCursorVisible || target == nullptr) return;
  uint32_t index =
      m_UseOwnFrame ? m_pCursor->GetCurrentFrame() : static_cast<uint32_t>(std::floor(m_AnimationFrame));
  m_pCursor->DrawFrameAt(target, index, m_X, m_Y);
}

bool CMouse::GetCursorRect(CMouseRect* rect) const {
  if (m_pCursor == nullptr || !m_EngineCursorVisible) return false;
  CMouseRect bounds{};
  if (!m_pCursor->GetFrameBounds(static_cast<uint32_t>(std::floor(m_AnimationFrame)), &bounds)) return false;
  *rect = {bounds.left + m_X, bounds.top + m_Y, bounds.right + m_X, bounds.bottom + m_Y};
  return true;
}

void CMouse::ShowOrHideWindowsCursor(bool show) {
  if (show) {
    ShowSystemCursor();
  } else {
    HideSystemCursor();
  }
}

bool CMouse::ShowEngineCursor() {
  bool previous = m_EngineCursorVisible != 0;
  m_EngineCursorVisible = 1;
  // The system cursor stands in when the engine cursor has no image; otherwise it shows only if it
  // was switched on.
  ShowOrHideWindowsCursor(!(m_SystemCursorOn == 0 && m_pCursor != nullptr));
  return previous;
}

bool CMouse::HideEngineCursor() {
  bool previous = m_EngineCursorVisible != 0;
  m_EngineCursorVisible = 0;
  ShowOrHideWindowsCursor(m_SystemCursorOn != 0);
  return previous;
}

bool CMouse::SetEngineCursorVisible(bool visible) {
  bool previous = m_EngineCursorVisible != 0;
  if (visible != previous) {
    m_EngineCursorVisible = visible;
    RefreshSystemCursor();
  }
  return previous;
}

// Frees the pointer from the window as well; SystemCursorOff does not clip it again.
void CMouse::SystemCursorOn() {
  m_SystemCursorOn = 1;
  ShowOrHideWindowsCursor(true);
  ReleaseCursorClip();
}

void CMouse::SystemCursorOff() {
  m_SystemCursorOn = 0;
  ShowOrHideWindowsCursor(false);
}

// Applies the same rule as ShowEngineCursor from the current state. SetCursorImage does not call
// it, so a change between no image and an image takes effect at the next refresh.
void CMouse::RefreshSystemCursor() {
  ShowOrHideWindowsCursor(m_SystemCursorOn != 0 || (m_EngineCursorVisible != 0 && m_pCursor == nullptr));
}

void CMouse::ReleaseCursorClip() { port::ClipCursorToWindow(false); }

// Both live until the process ends: objects destroyed at exit may still reach them.
CKeyboard* GetKeyboard() {
  static CKeyboard* keyboard = new CKeyboard();
  return keyboard;
}

CMouse* GetMouse() {
  static CMouse* mouse = new CMouse();
  return mouse;
}
