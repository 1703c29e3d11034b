// What the user's hands are doing: one state word per key with a short ring of typed
// characters, and the mouse's position, buttons, double clicks, wheel and cursor image.
// The message pump fills both; the window tree and game code read them.
#pragma once

#include <cstdint>

class CSequence;
class CFrameInterface;

struct CKeyCharCallback {
  bool (*m_pFunction)(void* context, uint32_t character);  // true: consumed
  void* m_pContext;
};

class CKeyboard {
 public:
  enum : uint32_t { KEY_DOWN = 1, KEY_PRESSED = 2, KEY_COUNT = 512, TYPED_RING = 10 };
  // The modifier keys held, as a typed character keeps them from the moment it was queued.
  enum : uint32_t { MODIFIER_SHIFT = 1, MODIFIER_CONTROL = 2, MODIFIER_ALT = 4 };

  CKeyboard();
  ~CKeyboard();
  CKeyboard(const CKeyboard&) = delete;
  CKeyboard& operator=(const CKeyboard&) = delete;

  void KeyDown(uint32_t scanCode);
  void KeyUp(uint32_t scanCode);
  void AddTypedChar(uint32_t character);
  // modifiers (when given) receives the modifier keys held when the character was queued:
  // by the time it is taken the keys may long be up again.
  uint32_t TakeTypedChar(uint32_t* modifiers = nullptr);
  uint32_t GetModifierState() const;
  void FlushTypedChars(bool noPump);

  bool ConsumeKeyPress(uint32_t key);
  bool IsKeyDown(uint32_t key) const;
  uint32_t TakeAnyKey();
  uint32_t TakeFirstPressedKey();
  void ClearPressed(bool noPump);
  void ClearDown(bool noPump);
  void Reset(bool noPump);

  static bool SetIgnoreInput(bool ignore);
  static bool IsIgnoringInput();

  void AddCharCallback(bool (*function)(void* context, uint32_t character), void* context);
  // Removes every callback with that context (its owner is going away).
  void RemoveCharCallbacks(void* context);

  uint32_t GetKeyState(uint32_t key) const { return key < KEY_COUNT ? m_KeyStates[key] : 0; }
  uint32_t GetTypedCount() const { return m_TypedCount; }

 private:
  uint32_t m_KeyStates[KEY_COUNT];
  uint8_t m_Typed[TYPED_RING];
  uint8_t m_TypedModifiers[TYPED_RING];
  uint32_t m_TypedCount;
  uint32_t m_TypedWrite;
  uint32_t m_TypedRead;
  CKeyCharCallback* m_pCallbacks;
  uint32_t m_CallbackCount;
  uint32_t m_CallbackCapacity;
};

struct CMousePoint {
  int32_t x, y;
};

struct CMouseRect {
  int32_t left, top, right, bottom;
};

// What the mouse needs of an animation sequence; the sequence class answers it.
class CCursorSequence {
 public:
  virtual ~CCursorSequence() = default;
  virtual uint32_t GetFrameCount() const = 0;
  virtual float GetFramesPerSecond() const = 0;
  virtual uint32_t GetCurrentFrame() const = 0;  // the sequence's own frame
  // Draws frame index with its hot spot at (x, y); false when there is nothing to draw.
  virtual bool DrawFrameAt(CFrameInterface* target, uint32_t index, int32_t x, int32_t y) = 0;
  virtual bool GetFrameBounds(uint32_t index, CMouseRect* rect) const = 0;  // at the origin
};

class CMouse {
 public:
  enum : uint32_t { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 4, BUTTON_X1 = 8, BUTTON_X2 = 16 };

  CMouse();

  CMousePoint GetPosition() const { return {m_X, m_Y}; }
  void CopyPosition(CMousePoint* point) const { *point = {m_X, m_Y}; }
  void GetPosition(int32_t* x, int32_t* y) const {
    *x = m_X;
    *y = m_Y;
  }
  void GetPosition(float* x, float* y) const {
    *x = static_cast<float>(m_X);
    *y = static_cast<float>(m_Y);
  }
  uint32_t GetButtons() const { return m_Buttons; }
  uint32_t GetDoubleClicks() const { return m_DoubleClicks; }
  bool ConsumeDoubleClick(uint32_t bits);
  int32_t GetWheelPosition() const { return static_cast<int32_t>(m_Wheel); }
  float GetWheel() const { return m_Wheel; }
  int32_t TakeWheelSteps();

  // The pump's input.
  void SetPositionFromSystem(int32_t x, int32_t y);
  void SetButtonBits(uint32_t set, uint32_t clear);
  // The buttons pressed since the last call, released again or not: a quick click between
  // two looks at the state is not lost.
  uint32_t TakePressedButtons() {
    const uint32_t pressed = m_PressedSinceTaken;
    m_PressedSinceTaken = 0;
    return pressed;
  }
  // Each button's (0 to 4) presses so far and where its latest press and release happened: a
  // reader that looks once a frame can still replay a click made and undone in between.
  uint32_t GetPressCount(uint32_t button) const { return button < 5 ? m_Presses[button] : 0; }
  CMousePoint GetPressPoint(uint32_t button) const {
    return button < 5 ? m_PressPoints[button] : CMousePoint{};
  }
  CMousePoint GetReleasePoint(uint32_t button) const {
    return button < 5 ? m_ReleasePoints[button] : CMousePoint{};
  }
  // Gives back buttons that ConsumeDoubleClick took when the double click did not use them:
  // still the same press.
  void RestoreButtons(uint32_t bits) { m_Buttons |= bits; }
  void SetDoubleClickBits(uint32_t bits) { m_DoubleClicks |= bits; }
  void AddWheel(float notches) { m_Wheel += notches; }

  void SetPosition(int32_t x, int32_t y);
  // A game that ends leaves the next one of this process a mouse as a fresh start has it: no
  // buttons, presses or position of its own, and no cursor from its sequences, now gone.
  void ForgetGame();

  CCursorSequence* SetCursorImage(CCursorSequence* sequence, bool loop, bool reverse, bool useOwnFrame);
  CCursorSequence* GetCursorImage() const { return m_pCursor; }
  void AdvanceCursorAnimation(float seconds);
  void DrawCursor(CFrameInterface* target);
  bool GetCursorRect(CMouseRect* rect) const;
  float GetAnimationFrame() const { return m_AnimationFrame; }
  bool IsAnimationFinished() const { return m_Finished != 0; }

  bool ShowEngineCursor();
  bool HideEngineCursor();
  bool SetEngineCursorVisible(bool visible);
  bool IsEngineCursorVisible() const { return m_EngineCursorVisible != 0; }

  void SystemCursorOn();
  void SystemCursorOff();
  void RefreshSystemCursor();
  void ReleaseCursorClip();
  bool IsSystemCursorOn() const { return m_SystemCursorOn != 0; }

 private:
  void ShowOrHideWindowsCursor(bool show);

  CCursorSequence* m_pCursor;
  float m_AnimationFrame;
  uint8_t m_SystemCursorOn;
  uint8_t m_EngineCursorVisible;
  int32_t m_X, m_Y;
  uint32_t m_Buttons;
  uint32_t m_PressedSinceTaken = 0;
  uint32_t m_Presses[5] = {};
  CMousePoint m_PressPoints[5] = {};
  CMousePoint m_ReleasePoints[5] = {};
  uint32_t m_DoubleClicks;
  float m_Wheel;
  uint8_t m_Loop, m_Finished, m_Reverse, m_UseOwnFrame;
};

CKeyboard* GetKeyboard();
CMouse* GetMouse();
