#include "ui/Cursors.h"

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "platform/Keyboard.h"

namespace {

class OneFrame : public CSequence {
 public:
  OneFrame() { m_Frame.Create(2, 2, 32); }
  uint32_t GetFrameCount() override { return 3; }
  CFrame* GetFrame(uint32_t) override { return &m_Frame; }
  CFrame m_Frame;
};

// The engine mouse may still show a cursor whose sequence a finished game has deleted.
TEST(Cursors, ACursorWhoseSequenceDiedShowsNothing) {
  auto* sequence = new OneFrame;
  CCursorSequence* cursor = CursorForSequence(sequence);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor, CursorForSequence(sequence)) << "one cursor per sequence";
  EXPECT_EQ(cursor->GetFrameCount(), 3u);
  CMouseRect bounds{};
  EXPECT_TRUE(cursor->GetFrameBounds(0, &bounds));
  delete sequence;
  EXPECT_EQ(cursor->GetFrameCount(), 0u);
  EXPECT_FALSE(cursor->GetFrameBounds(0, &bounds));
  CFrame target;
  target.Create(8, 8, 32);
  EXPECT_FALSE(cursor->DrawFrameAt(&target, 0, 1, 1));
  // The engine mouse animating it does not reach the dead sequence.
  CMouse* mouse = GetMouse();
  CCursorSequence* previous = mouse->SetCursorImage(cursor, true, false, false);
  mouse->AdvanceCursorAnimation(0.5f);
  if (previous) mouse->SetCursorImage(previous, false, false, false);
}

}  // namespace
