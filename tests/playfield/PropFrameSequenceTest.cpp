/*
 * Checks sequence props, decals and spawned one-shot props against small in-memory sequences whose
 * red value gives away which frame was drawn. The fixture puts these sequences into the global
 * list, and a prop refers to one by its index there, so a test sets the index, calls Update and
 * then reads the position, the deletion mark or a pixel. Drawing and dirty marking go to the
 * current dirty rectangle frame, a global pointer that must be reset before the frame behind it
 * dies. The last test runs a layer's update steps without a draw and reads the dirty grid.
 */
#include "script/PropFrameSequence.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/GenericExpressions.h"

namespace {

// Frames of 4 x 4 pixels, frame i filled with red 10 x (i + 1).
class CHeldSequence : public CSequence {
 public:
  // A count of 0 is allowed and gives a sequence without frames. The red value fits its byte up to
  // 25 frames (250); a 26th would wrap to 4 and no longer identify its index.
  CHeldSequence(uint32_t count, float fps) : m_fFps(fps) {
    for (uint32_t i = 0; i < count; ++i) {
      auto frame = std::make_unique<CFrame>();
      frame->Create(4, 4, 32);
      frame->FillAll(CColor::CColorRGBA(static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255));
      m_Frames.push_back(std::move(frame));
    }
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  // The sequence keeps ownership of the frame; an index past the end gives null.
  CFrame* GetFrame(uint32_t index) override {
    return index < m_Frames.size() ? m_Frames[index].get() : nullptr;
  }
  uint32_t GetFrameCount() override { return static_cast<uint32_t>(m_Frames.size()); }
  float GetFramesPerSecond() override { return m_fFps; }
  // The fraction is scaled by the frame count and cut down: with 10 frames, 0.35 gives index 3. A
  // fraction of 1.0 would give index 10, so it is clamped to 9. The empty case must leave first,
  // because size() - 1 would wrap around.
  CFrame* GetFrameAtFraction(float fraction) override {
    if (m_Frames.empty()) return nullptr;
    auto index = static_cast<size_t>(fraction * static_cast<float>(m_Frames.size()));
    return m_Frames[std::min(index, m_Frames.size() - 1)].get();
  }
  // Compares addresses, not pixels, so an equal copy of a frame is not found and gives 0xFFFFFFFF.
  uint32_t IndexOfFrame(CFrame* frame) override {
    for (uint32_t i = 0; i < m_Frames.size(); ++i)
      if (m_Frames[i].get() == frame) return i;
    return 0xFFFFFFFFu;
  }
  std::vector<std::unique_ptr<CFrame>> m_Frames;
  float m_fFps;
};

// Reads the bool through the pointer at each evaluation, so a test can flip its variable after
// handing the expression over. The variable must outlive the expression.
class CFlagExpression : public CExpressionNumber {
 public:
  explicit CFlagExpression(const bool* flag) : m_pFlag(flag) {}
  void Evaluate(ScriptExecutionContext&, CExpressionValue& out) override { out.SetBool(*m_pFlag); }
  const bool* m_pFlag;
};

class FrameSequenceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Screen.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Screen);
    GetSequenceList().AddWithObject(new CHeldSequence(1, 15.0f), "!None");
    GetSequenceList().AddWithObject(new CHeldSequence(10, 15.0f), "Ten");
    GetSequenceList().AddWithObject(new CHeldSequence(1, 15.0f), "One");
    GetSequenceList().AddWithObject(new CHeldSequence(0, 15.0f), "Empty");
    GetSequenceList().AddWithObject(new CHeldSequence(3, 15.0f), "Three");
    // The indices are looked up after the last add, so they hold however the list orders its
    // entries.
    m_Ten = GetSequenceList().Find("Ten");
    m_One = GetSequenceList().Find("One");
    m_Empty = GetSequenceList().Find("Empty");
    m_Three = GetSequenceList().Find("Three");
  }
  void TearDown() override {
    // Props on the stack refer to sequences by index, so the stack is cleared before the list is
    // emptied.
    GetPlayfieldStack().Clear();
    GetSequenceList().RemoveAll();
    // m_Screen is destroyed after this method, so the global pointer to it is dropped here.
    SetCurrentDirtyRectFrame(nullptr);
  }
  CDirtyRectFrame m_Screen;
  int32_t m_Ten = 0, m_One = 0, m_Empty = 0, m_Three = 0;
};

}  // namespace

TEST_F(FrameSequenceFixture, TenFramesAtFifteenWrapAfterTwoThirdsOfASecond) {
  CPropFrameSequence prop;
  prop.m_FrameSequence = static_cast<uint32_t>(m_Ten);
  prop.m_bShouldAnimate = 1;
  prop.m_bDeleteWhenDone = 1;
  // Ten frames at 15 per second last 2/3 s, and the position is the fraction of that time. Eighths
  // add up without rounding, which is what lets the wrap be compared with exactly 0 below.
  const float step = (2.0f / 3.0f) / 8.0f;  // a position step of exactly 1/8
  for (int i = 0; i < 7; ++i) prop.Update(step);
  EXPECT_FLOAT_EQ(prop.GetFramePosition(), 0.875f);
  EXPECT_FALSE(prop.IsMarkedForDeletion());
  prop.Update(step);  // exactly 1.0 wraps to 0
  EXPECT_EQ(prop.GetFramePosition(), 0.0f);
  EXPECT_TRUE(prop.IsMarkedForDeletion());

  // Not animating: the position stays.
  CPropFrameSequence still;
  still.m_FrameSequence = static_cast<uint32_t>(m_Ten);
  still.Update(1.0f);
  EXPECT_EQ(still.GetFramePosition(), 0.0f);
}

TEST_F(FrameSequenceFixture, OneFrameNeverDeletesItselfAndNoFramesDoNotAnimate) {
  CPropFrameSequence one;
  one.m_FrameSequence = static_cast<uint32_t>(m_One);
  one.m_bShouldAnimate = one.m_bDeleteWhenDone = 1;
  // This covers 10 s, while a single frame at 15 per second lasts 1/15 s, so a prop that counted
  // its passes would have finished long before.
  for (int i = 0; i < 100; ++i) one.Update(0.1f);
  EXPECT_FALSE(one.IsMarkedForDeletion());
  CPropFrameSequence empty;
  empty.m_FrameSequence = static_cast<uint32_t>(m_Empty);
  empty.m_bShouldAnimate = 1;
  empty.Update(0.5f);
  // No frames means a length of 0 s, so the elapsed time has nothing to be divided by and the
  // position must stay put.
  EXPECT_EQ(empty.GetFramePosition(), 0.0f);
  EXPECT_FALSE(empty.HitTestPoint(CIntPair{0, 0}));  // the base test: 26 px about (400, 300)
}

TEST_F(FrameSequenceFixture, PulseTintIsGreenOnlyOnWholePixels) {
  struct Case {
    float x, angle, scale;
    bool green;
  };
  // Each row that expects no green breaks one condition alone: a fractional x, a scale other than
  // 1, or an angle of 45 degrees. The rows with 180 and -90 show that quarter turns in either
  // direction still count as whole pixels.
  const Case cases[] = {{100.0f, 180.0f, 1.0f, true},
                        {100.5f, 180.0f, 1.0f, false},
                        {100.0f, 180.0f, 1.01f, false},
                        {100.0f, 45.0f, 1.0f, false},
                        {100.0f, -90.0f, 1.0f, true}};
  for (const Case& c : cases) {
    CPropFrameSequence prop;
    prop.SetPosition(FPoint{c.x, 50.0f});
    prop.m_fInitialAngle = c.angle;
    prop.m_fInitialScale = c.scale;
    const CColor tint = prop.GetPulseTint(200);
    EXPECT_EQ(tint.GetGreen(), c.green ? 180 : 50) << c.x << " " << c.angle << " " << c.scale;
    EXPECT_EQ(tint.GetAlpha(), 200);
  }
}

TEST_F(FrameSequenceFixture, DecalShowsItsLastFrameAndAlternateFollowsItsCondition) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  // A black background means that red found later can only come from the decal.
  screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
  SetCurrentDirtyRectFrame(&screen);
  CPropDecal decal;
  decal.m_FrameSequence = static_cast<uint32_t>(m_Three);
  decal.m_bShouldAnimate = 1;
  decal.SetPosition(FPoint{10.0f, 10.0f});
  // Plain animation would reach 0.1 / 0.2 = 0.5 here, since three frames last 0.2 s. The decal is
  // at 1.0 after one update instead.
  decal.Update(0.1f);
  EXPECT_EQ(decal.GetFramePosition(), 1.0f);
  EXPECT_EQ(decal.m_Color.GetARGB(), 0xFFFFFFFFu);
  decal.Draw();
  CColor colour;
  // The pixel lies inside the 4 x 4 frame placed at (10, 10). Position 1.0 selects the last of
  // three frames, index 2, whose red is 30.
  screen.GetPixel(11, 11, colour);
  EXPECT_EQ(colour.GetRed(), 30);

  // Declared before the prop, and so destroyed after it, because the expression keeps a pointer to
  // it.
  bool alternate = false;
  CPropFrameSequence prop;
  prop.m_FrameSequence = static_cast<uint32_t>(m_Ten);
  prop.m_AlternateSequence = static_cast<uint32_t>(m_Empty);
  prop.m_pUseAlternateIf = new CFlagExpression(&alternate);
  prop.SetPosition(FPoint{100.0f, 100.0f});
  EXPECT_EQ(prop.GetCurrentSequence(), m_Ten);
  EXPECT_TRUE(prop.HitTestPoint(CIntPair{102, 101}));
  // No Update follows: the condition is evaluated when the current sequence is asked for.
  alternate = true;
  EXPECT_EQ(prop.GetCurrentSequence(), m_Empty);
  // The local screen dies at the end of this test, before TearDown runs, so the global pointer
  // must be reset here.
  SetCurrentDirtyRectFrame(nullptr);
}

TEST_F(FrameSequenceFixture, SpawnedOneShotsGoIntoTheNamedLayer) {
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layer->SetName("Effects");
  layout->AddLayer(layer);
  // The spawn finds its layer by name through this stack, so the layout must be pushed first.
  GetPlayfieldStack().Push(layout);
  CPropFrameSequence source;
  source.SetPosition(FPoint{123.0f, 45.0f});
  // The layer is called "Effects", so this also shows that the name is matched without regard to
  // case. The new prop takes its position from the source.
  SpawnFrameSequenceProp(&source, DString("effects"), m_Ten);
  ASSERT_EQ(layer->GetPropCount(), 1u);
  auto* spawned = dynamic_cast<CPropFrameSequence*>(layer->GetProp(0));
  ASSERT_NE(spawned, nullptr);
  FPoint at;
  spawned->GetPosition(at);
  EXPECT_EQ(at.x, 123.0f);
  EXPECT_EQ(spawned->m_FrameSequence, static_cast<uint32_t>(m_Ten));
  EXPECT_TRUE(spawned->m_bDeleteWhenDone && spawned->m_bShouldAnimate);
  SpawnFrameSequenceProp(&source, DString("Nowhere"), m_Ten);  // destroyed at once
  EXPECT_EQ(layer->GetPropCount(), 1u);
}

namespace {

// Moves another prop in its own update, as a statement or a game element does.
class CPusherProp : public CProp {
 public:
  void Update(float) override {
    if (!m_pPushed) return;
    FPoint at;
    m_pPushed->GetPosition(at);
    // 64 pixels are two grid cells of 32, so the old and the new place cannot fall into the same
    // cell.
    m_pPushed->SetPosition(FPoint{at.x + 64.0f, at.y});
  }
  CProp* m_pPushed = nullptr;
};

}  // namespace

// A sprite on a layer that moves, by its velocity or pushed by a prop updated after it, has its
// old and its new place marked before anything draws, with the frame it showed there; a screen
// drawn by dirty rectangles would otherwise keep its old picture and never show it moved.
TEST_F(FrameSequenceFixture, AMovingSpriteMarksItsOldAndNewPlaceBeforeTheDraw) {
  CPlayfieldLayer layer;
  auto* sprite = new CPropFrameSequence;
  sprite->m_FrameSequence = static_cast<uint32_t>(m_Ten);
  sprite->m_bShouldAnimate = 1;
  sprite->SetInitialPositionInt({100, 100});
  sprite->SetPosition(FPoint{100.0f, 100.0f});
  sprite->SetVelocity(FPoint{600.0f, 0.0f});
  // The order matters: the sprite is appended before the pusher, so a push arrives after the
  // sprite's own update has run.
  layer.AppendProp(sprite);
  auto* pusher = new CPusherProp;
  layer.AppendProp(pusher);
  const CDirtyGrid& grid = m_Screen.GetMainGrid();
  auto frame = [&](float seconds) {
    // Clearing first leaves just the marks of this frame. Draw is left out on purpose, so the
    // marks must come from the update steps.
    m_Screen.ClearDirtyGrid();
    layer.ExecuteScripts(seconds);
    layer.Update(seconds);
    layer.LateUpdate(seconds);
  };
  // 600 pixels per second for 0.1 s is 60 pixels, from cell column 3 (100 >> 5) to column 5 (160
  // >> 5). Column 9 is checked as well, to rule out a grid that is marked as a whole.
  frame(0.1f);  // 100 -> 160
  EXPECT_TRUE(grid.IsCellDirty(100 >> 5, 100 >> 5));
  EXPECT_TRUE(grid.IsCellDirty(160 >> 5, 100 >> 5));
  EXPECT_FALSE(grid.IsCellDirty(300 >> 5, 100 >> 5));

  // With no velocity left, the move from column 5 to column 7 comes from the push alone.
  sprite->SetVelocity(FPoint{0.0f, 0.0f});
  pusher->m_pPushed = sprite;
  frame(0.1f);  // pushed 160 -> 224 after its own update
  EXPECT_TRUE(grid.IsCellDirty(160 >> 5, 100 >> 5)) << "the old picture stays";
  EXPECT_TRUE(grid.IsCellDirty(224 >> 5, 100 >> 5)) << "the new place is not drawn";
  pusher->m_pPushed = nullptr;
  // Animation is switched off too, as 0.1 s is more than one frame at 15 per second and a changed
  // picture would be a reason to mark the cells.
  sprite->m_bShouldAnimate = 0;
  frame(0.1f);
  EXPECT_FALSE(grid.AnyDirty()) << "a sprite standing still marks nothing";
}
