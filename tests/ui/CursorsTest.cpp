#include "ui/Cursors.h"

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/StandAloneFrame.h"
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

// A cursor covers the screen only where its picture is opaque, whether its sequence names the
// mask blit type or no blit type at all.
TEST(Cursors, ACursorDrawsOnlyItsOpaquePixels) {
  for (const int32_t blitType : {-1, FindBlitTypeIndex("Transparent Mask")}) {
    OneFrame sequence;
    sequence.SetDrawingBlitTypeIndex(blitType);
    sequence.m_Frame.SetPixel(0, 0, CColor::CColorRGBA(255, 0, 0, 255));
    sequence.m_Frame.SetPixel(1, 0, CColor::CColorRGBA(0, 0, 0, 0));
    sequence.m_Frame.SetPixel(0, 1, CColor::CColorRGBA(0, 0, 0, 0));
    sequence.m_Frame.SetPixel(1, 1, CColor::CColorRGBA(0, 0, 0, 0));
    CFrame target;
    ASSERT_TRUE(target.Create(8, 8, 32));
    target.FillAll(CColor::CColorRGBA(0, 0, 255, 255));
    ASSERT_TRUE(CursorForSequence(&sequence)->DrawFrameAt(&target, 0, 3, 3));
    CColor tip, beside;
    target.GetPixel(3, 3, tip);
    target.GetPixel(4, 4, beside);
    EXPECT_EQ(tip.GetRed(), 255) << blitType;
    EXPECT_EQ(beside.GetBlue(), 255) << blitType << ": a transparent pixel hid the screen";
  }
}

}  // namespace
