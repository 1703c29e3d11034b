/*
 * Exercises a scrolling layer through the shared playfield stack: which messages pass its clip,
 * how rows are repeated from a template prop, how the offset glides, what scripts can ask of it,
 * and what it may paint. The fixture puts a layer named List into a layout and pushes that on the
 * stack, where statements and expressions run without a prop can find it. Time passes only when a
 * test calls ExecuteScripts or StepScroll, and in the first updates after a start the offset jumps
 * instead of gliding, so gliding tests must first let these pass.
 */
#include "playfield/PlayfieldLayerScrolling.h"

#include <vector>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionTestSupport.h"
#include "script/GenericExpressions.h"
#include "script/PropPluginKinds.h"
#include "script/PropText.h"

namespace {

// What the recorder keeps of a message. It is copied on arrival because the message itself lives
// only as long as the call; the position stays 0, 0 for kinds without one.
struct SeenMessage {
  uint32_t type;
  int32_t x, y;
};

// Notes the messages that get through the layer and marks each as handled, so a test can also see
// whether that mark comes back to the sender.
class CTestMessageRecorder : public CProp {
  DECLARE_CLASS_INFO(CTestMessageRecorder, CProp)
 public:
  CTestMessageRecorder() { ConstructOwnProperties(); }
  ~CTestMessageRecorder() override { DestructOwnProperties(); }
  void HandleMessage(CMessage* message) override {
    int32_t x = 0, y = 0;
    // Only these kinds are cast, since a message of another kind need not have a position to read.
    if (message->GetType() == MouseDownMessageType() || message->GetType() == MouseUpMessageType() ||
        message->GetType() == MouseMovedMessageType()) {
      x = static_cast<CMouseMessage*>(message)->m_X;
      y = static_cast<CMouseMessage*>(message)->m_Y;
    }
    m_Seen.push_back(SeenMessage{message->GetType(), x, y});
    message->m_Handled = 1;
  }
  std::vector<SeenMessage> m_Seen;
};

IMPLEMENT_CLASS(CTestMessageRecorder, 1.0f, nullptr);

// Paints a rectangle far larger than any window.
class CTestPainter : public CProp {
  DECLARE_CLASS_INFO(CTestPainter, CProp)
 public:
  CTestPainter() { ConstructOwnProperties(); }
  ~CTestPainter() override { DestructOwnProperties(); }
  void Draw() override {
    if (CDirtyRectFrame* frame = GetCurrentDirtyRectFrame())
      frame->FillRect(CRect{-1000, -1000, 2000, 2000}, CColor::CColorRGBA(0, 255, 0, 255));
  }
};

IMPLEMENT_CLASS(CTestPainter, 1.0f, nullptr);

using scripttest::Number;

// The layer belongs to the layout and the layout to the stack; the pointer kept here is only for
// access and must not be used after the stack is cleared.
class ScrollingLayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayerScrolling;
    m_pLayer->SetName("List");
    layout->AddLayer(m_pLayer);
    GetPlayfieldStack().Push(layout);
  }
  void TearDown() override { GetPlayfieldStack().Clear(); }
  // Past the updates after a start in which every change is taken at once.
  void SettleStart() {
    for (int i = 0; i < 5; ++i) m_pLayer->ExecuteScripts(0.02f);
  }
  CPlayfieldLayerScrolling* m_pLayer = nullptr;
};

}  // namespace

TEST_F(ScrollingLayerFixture, OnlyLeftMouseMessagesReachThePropsThroughTheClip) {
  auto* recorder = new CTestMessageRecorder;
  m_pLayer->AddProp(recorder);
  // Outside press and release: nothing; right button and keys and the wheel: nothing.
  CMouseDownMessage outsideDown(1, CMessagePoint{10, 10});
  m_pLayer->HandleMessage(&outsideDown);
  CMouseUpMessage outsideUp(1, CMessagePoint{10, 10});
  m_pLayer->HandleMessage(&outsideUp);
  CMouseDownMessage rightDown(2, CMessagePoint{150, 150});
  m_pLayer->HandleMessage(&rightDown);
  CKeyDownMessage key(13);
  m_pLayer->HandleMessage(&key);
  CMouseWheelMovedMessage wheel(0, CMessagePoint{150, 150}, 1);
  m_pLayer->HandleMessage(&wheel);
  EXPECT_TRUE(recorder->m_Seen.empty());

  // Press inside, release outside: the release arrives far away and its handling comes back.
  CMouseDownMessage down(1, CMessagePoint{150, 150});
  m_pLayer->HandleMessage(&down);
  // The same release was dropped above when no press had gone before it. After a press inside it
  // must be passed on, or the pressed prop would never learn of it; the position of -1000 keeps it
  // from counting as a hit.
  CMouseUpMessage up(1, CMessagePoint{10, 10});
  m_pLayer->HandleMessage(&up);
  ASSERT_EQ(recorder->m_Seen.size(), 2u);
  EXPECT_EQ(recorder->m_Seen[0].type, MouseDownMessageType());
  EXPECT_EQ(recorder->m_Seen[1].type, MouseUpMessageType());
  EXPECT_EQ(recorder->m_Seen[1].x, -1000);
  EXPECT_EQ(recorder->m_Seen[1].y, -1000);
  EXPECT_EQ(up.m_Handled, 1);

  // A handled message is left alone; a move outside tells the props the pointer left.
  CMouseMovedMessage handled(0, CMessagePoint{150, 150}, CMessagePoint{0, 0});
  handled.m_Handled = 1;
  m_pLayer->HandleMessage(&handled);
  // The old position is inside and the new one outside. Only this move is added to the two
  // messages seen before, so the handled one was not passed on.
  CMouseMovedMessage away(0, CMessagePoint{400, 150}, CMessagePoint{150, 150});
  m_pLayer->HandleMessage(&away);
  ASSERT_EQ(recorder->m_Seen.size(), 3u);
  EXPECT_EQ(recorder->m_Seen[2].x, -1000);
}

TEST_F(ScrollingLayerFixture, EnumerationRepeatsTheTemplateAndRebuildsOnAChange) {
  // The test keeps the expression so that it can change the count later and see the layer notice.
  auto* count = Number(3.0f);
  m_pLayer->m_pEnumerationExpression = count;
  m_pLayer->m_EnumerationOffset = CIntPair{0, 100};
  auto* row = new CProp;
  row->SetName("Row");
  row->SetInitialPositionInt(CIntPair{50, 40});
  m_pLayer->AddProp(row);
  m_pLayer->ExecuteScripts(0.02f);
  ASSERT_EQ(m_pLayer->GetPropCount(), 3u);
  // The template is itself row 0 and the copies follow at the offset: y is 40, 140 and 240. Every
  // row carries its own Index variable.
  for (uint32_t i = 0; i < 3; ++i) {
    FPoint at;
    m_pLayer->GetProp(i)->GetPosition(at);
    EXPECT_EQ(at.x, 50.0f) << i;
    EXPECT_EQ(at.y, 40.0f + 100.0f * static_cast<float>(i)) << i;
    CExpressionValue index;
    ASSERT_TRUE(GetPropLocalVariable(m_pLayer->GetProp(i), "Index", index)) << i;
    EXPECT_EQ(index.GetInt(), static_cast<int32_t>(i));
  }
  count->m_fValue = 2.0f;
  m_pLayer->ExecuteScripts(0.02f);
  ASSERT_EQ(m_pLayer->GetPropCount(), 2u);
  // The rebuild replaces the copies but keeps the template, so the first prop is still the same
  // object.
  EXPECT_EQ(m_pLayer->GetProp(0), row);
  EXPECT_EQ(m_pLayer->GetProp(1)->GetInitialPositionRef().y, 140);
  // A row deleted by other means is skipped when the rows go.
  m_pLayer->DeleteProp(m_pLayer->GetProp(1));
  m_pLayer->OnLayoutCovered();
  EXPECT_EQ(m_pLayer->GetPropCount(), 1u);
  // A name filter leaves other props single.
  m_pLayer->m_RequiredNameForEnumeration = "other";
  m_pLayer->OnLayoutUncovered();
  EXPECT_EQ(m_pLayer->GetPropCount(), 1u);
}

TEST_F(ScrollingLayerFixture, TheOffsetGlidesByTheRateAndSnapsAtTheEnd) {
  auto* prop = new CProp;
  prop->SetInitialPositionInt(CIntPair{120, 150});
  m_pLayer->AddProp(prop);
  // Each step covers half of what remains: a distance of 100 gives 50, 25, 12.5 and so on.
  m_pLayer->m_fScrollRate = 0.5f;
  // During the first updates after the start a new target is taken at once.
  m_pLayer->SetTargetOffset(CFloatPair{0.0f, 10.0f});
  m_pLayer->ExecuteScripts(0.02f);
  EXPECT_EQ(m_pLayer->GetScrollOffset().y, 10.0f);
  SettleStart();
  // If instant updates were left, the new target would be reached in one jump and there would be
  // no steps to measure.
  ASSERT_EQ(m_pLayer->GetInstantFrames(), 0);
  m_pLayer->SetTargetOffset(CFloatPair{0.0f, 110.0f});
  std::vector<float> steps;
  float last = m_pLayer->GetScrollOffset().y;
  // The limit of 20 ends the loop even if the offset never settles; halving brings the step below
  // 0.1 by the tenth.
  for (int i = 0; i < 20 && m_pLayer->StepScroll(); ++i) {
    steps.push_back(m_pLayer->GetScrollOffset().y - last);
    last = m_pLayer->GetScrollOffset().y;
  }
  ASSERT_GE(steps.size(), 4u);
  EXPECT_FLOAT_EQ(steps[0], 50.0f);
  EXPECT_FLOAT_EQ(steps[1], 25.0f);
  EXPECT_FLOAT_EQ(steps[2], 12.5f);
  EXPECT_EQ(m_pLayer->GetScrollOffset().y, 110.0f);
  EXPECT_LT(steps.back(), 0.1f);
  EXPECT_GT(steps.back(), 0.0f);
  m_pLayer->ApplyScrollToProps();
  FPoint at;
  prop->GetPosition(at);
  // The shown position is the initial one plus the offset, 150 + 110. The initial position stays
  // as it was, so applying the scroll again does not add up.
  EXPECT_EQ(at.y, 260.0f);
  EXPECT_EQ(prop->GetInitialPositionRef().y, 150);
}

TEST_F(ScrollingLayerFixture, ScrollUpTakesNoMoreThanRemainsAndKeepsItsStoredDistance) {
  auto* text = new CPropText;
  text->SetInitialPositionInt(CIntPair{150, 70});  // 30 above the clip
  m_pLayer->AddProp(text);
  SettleStart();
  m_pLayer->ApplyScrollToProps();
  EXPECT_EQ(m_pLayer->GetRemainingScrollDistanceAbove(), 30);
  CStatementScrollUp up;
  // The statement asks for 40 but only 30 remain, so the target stops at 30.
  up.m_DistanceToScroll = 40;
  CStatement::ExecuteForProp(&up, nullptr, 0.0f);
  EXPECT_EQ(m_pLayer->GetTargetOffset().y, 30.0f);
  // The statement runs again with no update in between, so the props have not moved. The target
  // already set has to be taken into account, or a second 30 would be added.
  up.Begin();
  CStatement::ExecuteForProp(&up, nullptr, 0.0f);
  EXPECT_EQ(m_pLayer->GetTargetOffset().y, 30.0f);

  // Auto scroll works its distance out once and never writes it into the stored value.
  CStatementScrollDown down;
  // The layer is named List; the lookup ignores case.
  down.m_LayerToCheck = "list";
  CStatement::ExecuteForProp(&down, nullptr, 0.0f);
  EXPECT_EQ(down.m_DistanceToScroll, 0u);
}

TEST_F(ScrollingLayerFixture, ExpressionsAnswerFromTheLayerOrTheirDefaults) {
  CExpressionGetScrollingWindowHeight height;
  CExpressionValue value;
  CExpression::EvaluateForProp(&height, value, nullptr, 0.0f);
  EXPECT_EQ(value.GetInt(), 200);
  // With no such layer the answer is the default, a float of 1, where a found layer answers with
  // an integer.
  height.m_LayerToCheck = "missing";
  CExpressionValue missing;
  CExpression::EvaluateForProp(&height, missing, nullptr, 0.0f);
  EXPECT_EQ(missing.GetKind(), CExpressionValue::KIND_FLOAT);
  EXPECT_FLOAT_EQ(missing.GetFloat(), 1.0f);
  CExpressionIsSelectableObjectAbove above;
  CExpressionValue none;
  CExpression::EvaluateForProp(&above, none, nullptr, 0.0f);
  EXPECT_EQ(none.GetInt(), 0);
}

TEST_F(ScrollingLayerFixture, NothingOfTheLayerIsDrawnOutsideTheClip) {
  CDirtyRectFrame screen;
  screen.Create(400, 400, 32);
  // Black everywhere first, so any green outside the clip can only come from the painter.
  screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  SetCurrentDirtyRectFrame(&screen);
  m_pLayer->AddProp(new CTestPainter);
  m_pLayer->Draw();
  CColor inside, outside;
  screen.GetPixel(150, 150, inside);
  screen.GetPixel(50, 150, outside);
  EXPECT_EQ(inside.GetGreen(), 255);
  EXPECT_EQ(outside.GetGreen(), 0);
  CRect bounds;
  screen.GetBounds(bounds);
  EXPECT_EQ(bounds.right, 400);  // the override goes with the draw
  // The frame is local to this test and must not stay current once it is gone.
  SetCurrentDirtyRectFrame(nullptr);
}
