/*
 * Drives CKeyboard and CMouse objects directly, with no window or message queue, and checks what a
 * reader gets back after scripted input. Taking or consuming input changes the state, so the order
 * of the expectations is part of each scenario. The ignore flag is static and shared by all
 * keyboards, so the test that sets it puts it back. Cursor animation runs on the seconds passed
 * in, against a fake sequence at 10 frames per second.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/Keyboard.h"

namespace {

TEST(Keyboard, TypedRingKeepsTheLastNine) {
  CKeyboard keyboard;
  // Twelve characters, a to l, go in; a, b and c are pushed out and the nine from d to l remain,
  // oldest first.
  for (char c = 'a'; c < 'a' + 12; ++c) keyboard.AddTypedChar(static_cast<uint32_t>(c));
  std::string taken;
  while (uint32_t c = keyboard.TakeTypedChar()) taken.push_back(static_cast<char>(c));
  EXPECT_EQ(taken, "defghijkl");
  // Zero is not queued: TakeTypedChar returns zero for an empty ring, so a stored zero would end a
  // draining loop early.
  keyboard.AddTypedChar(0);
  EXPECT_EQ(keyboard.GetTypedCount(), 0u);
}

TEST(Keyboard, ATypedCharacterKeepsTheModifiersHeldWhenItWasQueued) {
  CKeyboard keyboard;
  keyboard.KeyDown(29);  // left Control
  keyboard.AddTypedChar(26);
  keyboard.KeyUp(29);
  keyboard.KeyDown(54);   // right Shift
  keyboard.KeyDown(312);  // right Alt
  keyboard.AddTypedChar('z');
  // The modifiers are released before anything is read, so the values below can only come from the
  // queued entries.
  keyboard.KeyUp(54);
  keyboard.KeyUp(312);
  keyboard.AddTypedChar(26);
  uint32_t modifiers = 99;
  EXPECT_EQ(keyboard.TakeTypedChar(&modifiers), 26u);
  EXPECT_EQ(modifiers, uint32_t(CKeyboard::MODIFIER_CONTROL));
  EXPECT_EQ(keyboard.TakeTypedChar(&modifiers), uint32_t('z'));
  EXPECT_EQ(modifiers, uint32_t(CKeyboard::MODIFIER_SHIFT | CKeyboard::MODIFIER_ALT));
  EXPECT_EQ(keyboard.TakeTypedChar(&modifiers), 26u);
  EXPECT_EQ(modifiers, 0u);
  EXPECT_EQ(keyboard.TakeTypedChar(&modifiers), 0u);
  EXPECT_EQ(modifiers, 0u);
}

// Counts its calls through the context and consumes only x.
bool TakeX(void* context, uint32_t c) {
  ++*static_cast<int*>(context);
  return c == 'x';
}

TEST(Keyboard, ACallbackThatConsumesKeepsTheCharacterFromLaterCallbacksAndTheRing) {
  CKeyboard keyboard;
  int first = 0, second = 0;
  keyboard.AddCharCallback(TakeX, &first);
  keyboard.AddCharCallback(TakeX, &second);
  keyboard.AddTypedChar('x');
  keyboard.AddTypedChar('y');
  // The first callback sees x and y. It consumes x, so the second sees only y, which both decline
  // and which then reaches the ring.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(keyboard.TakeTypedChar(), static_cast<uint32_t>('y'));
  EXPECT_EQ(keyboard.TakeTypedChar(), 0u);
}

TEST(Keyboard, KeyStatesPressesAndTheIgnoreFlag) {
  CKeyboard keyboard;
  EXPECT_TRUE(keyboard.IsKeyDown(0));
  keyboard.KeyDown(285);
  EXPECT_TRUE(keyboard.IsKeyDown(285));
  EXPECT_TRUE(keyboard.ConsumeKeyPress(285));
  EXPECT_TRUE(keyboard.ConsumeKeyPress(285));  // still held
  keyboard.KeyUp(285);
  EXPECT_FALSE(keyboard.ConsumeKeyPress(285));

  // Pressed and released before anyone looks: the press stays recorded, so a short tap between two
  // polls is not lost.
  keyboard.KeyDown(30);
  keyboard.KeyUp(30);
  bool previous = CKeyboard::SetIgnoreInput(true);
  // The flag hides presses from these calls without discarding them. Key 30 is still there once
  // the flag is restored, and key 31 is recorded while it is set.
  EXPECT_FALSE(keyboard.ConsumeKeyPress(30));
  EXPECT_EQ(keyboard.TakeAnyKey(), 0u);
  EXPECT_EQ(keyboard.TakeFirstPressedKey(), 0u);
  keyboard.KeyDown(31);
  EXPECT_TRUE(keyboard.IsKeyDown(31));
  CKeyboard::SetIgnoreInput(previous);
  EXPECT_EQ(keyboard.TakeFirstPressedKey(), 30u);
  EXPECT_EQ(keyboard.TakeAnyKey(), 31u);
  EXPECT_EQ(keyboard.TakeFirstPressedKey(), 0u);
  EXPECT_EQ(keyboard.TakeAnyKey(), 31u);  // down counts for any key

  keyboard.AddTypedChar('q');
  keyboard.Reset(true);
  EXPECT_FALSE(keyboard.IsKeyDown(31));
  EXPECT_EQ(keyboard.TakeTypedChar(), 0u);
  EXPECT_EQ(keyboard.GetKeyState(511), 0u);
  keyboard.KeyDown(600);  // out of range: ignored
}

TEST(Mouse, WheelStepsKeepTheFractionAndDoubleClicksAreTakenOnce) {
  CMouse mouse;
  // 2.5 gives 2 steps and leaves 0.5. Adding -2.0 makes -1.5, which truncates toward zero to -1
  // and leaves -0.5; rounding down would give -2.
  mouse.AddWheel(2.5f);
  EXPECT_EQ(mouse.TakeWheelSteps(), 2);
  EXPECT_FLOAT_EQ(mouse.GetWheel(), 0.5f);
  mouse.AddWheel(-2.0f);
  EXPECT_EQ(mouse.TakeWheelSteps(), -1);
  EXPECT_FLOAT_EQ(mouse.GetWheel(), -0.5f);

  mouse.SetButtonBits(CMouse::BUTTON_LEFT | CMouse::BUTTON_RIGHT, 0);
  mouse.SetDoubleClickBits(CMouse::BUTTON_LEFT);
  EXPECT_FALSE(mouse.ConsumeDoubleClick(CMouse::BUTTON_RIGHT));
  // Taking a double click also clears that button's held bit, which is why only the right button
  // is left at the end.
  EXPECT_TRUE(mouse.ConsumeDoubleClick(CMouse::BUTTON_LEFT));
  EXPECT_FALSE(mouse.ConsumeDoubleClick(CMouse::BUTTON_LEFT));
  EXPECT_EQ(mouse.GetButtons(), static_cast<uint32_t>(CMouse::BUTTON_RIGHT));
}

// Records the frame index it is asked to draw, so a test can see which frame DrawCursor chose; -1
// means none yet.
class FakeSequence : public CCursorSequence {
 public:
  explicit FakeSequence(uint32_t frames) : m_Frames(frames) {}
  uint32_t GetFrameCount() const override { return m_Frames; }
  float GetFramesPerSecond() const override { return 10.0f; }
  uint32_t GetCurrentFrame() const override { return 0; }
  bool DrawFrameAt(CFrameInterface*, uint32_t index, int32_t, int32_t) override {
    m_LastDrawn = static_cast<int>(index);
    return true;
  }
  bool GetFrameBounds(uint32_t, CMouseRect* rect) const override {
    *rect = {-1, -2, 3, 4};
    return true;
  }
  int m_LastDrawn = -1;

 private:
  uint32_t m_Frames;
};

TEST(Mouse, CursorAnimationWrapsOrHoldsAndReversedStopsAtZero) {
  CMouse mouse;
  FakeSequence sequence(4);
  // Reversed and not looping, so it starts on the last frame, 3. After 0.25 s it has moved 2.5
  // frames to 0.5; another 0.1 s would reach -0.5 and is held at 0.
  mouse.SetCursorImage(&sequence, false, true, false);
  EXPECT_FLOAT_EQ(mouse.GetAnimationFrame(), 3.0f);
  mouse.AdvanceCursorAnimation(0.25f);
  EXPECT_FLOAT_EQ(mouse.GetAnimationFrame(), 0.5f);
  EXPECT_FALSE(mouse.IsAnimationFinished());
  mouse.AdvanceCursorAnimation(0.1f);
  EXPECT_FLOAT_EQ(mouse.GetAnimationFrame(), 0.0f);
  EXPECT_TRUE(mouse.IsAnimationFinished());

  CMouse looping;
  looping.SetCursorImage(&sequence, true, false, false);
  // 4.5 frames on a sequence of 4 restart at 0 and not at 0.5: the excess is dropped, and the
  // finished flag is set for a looping cursor too.
  looping.AdvanceCursorAnimation(0.45f);
  EXPECT_FLOAT_EQ(looping.GetAnimationFrame(), 0.0f);
  EXPECT_TRUE(looping.IsAnimationFinished());

  CMouseRect rect;
  EXPECT_FALSE(looping.GetCursorRect(&rect));
  looping.ShowEngineCursor();
  looping.SetPositionFromSystem(10, 20);
  ASSERT_TRUE(looping.GetCursorRect(&rect));
  // The frame bounds are offset by the mouse position: 10 - 1 = 9 and 20 + 4 = 24.
  EXPECT_EQ(rect.left, 9);
  EXPECT_EQ(rect.bottom, 24);
  // 1.5 frames on, the whole part, frame 1, is drawn. The fake ignores the frame pointer, so the
  // address of rect is only a placeholder and must not be dereferenced.
  looping.AdvanceCursorAnimation(0.15f);
  looping.DrawCursor(reinterpret_cast<CFrameInterface*>(&rect));
  EXPECT_EQ(sequence.m_LastDrawn, 1);
}

}  // namespace
