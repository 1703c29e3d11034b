/*
 * Checks prop groups, movement paths and props that run on a clock of their own. The group and
 * path tests use inner scopes to destroy a group, a member or a path while another object still
 * refers to it, so that the weak references can be seen to clear. The game time test also writes
 * to the global game state, the sequence list and the current screen frame, and puts these back
 * before it ends.
 */
#include "script/SmallProps.h"

#include <memory>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/ClassInfo.h"
#include "object/ObjectReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "script/MovePath.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"

namespace {

// Ten frames at ten per second last one second, so a time in seconds is also the fraction of the
// sequence that has played.
class CTenFrames : public CSequence {
 public:
  CTenFrames() {
    for (auto& frame : m_Frames) frame.Create(2, 2, 32);
  }
  ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
  CFrame* GetFrame(uint32_t index) override { return index < 10 ? &m_Frames[index] : nullptr; }
  uint32_t GetFrameCount() override { return 10; }
  float GetFramesPerSecond() override { return 10.0f; }
  CFrame m_Frames[10];
};

// Sets the global speed change for one scope. The destructor writes the fixed values 0 and 1.0,
// not the ones found before, so two of these must not overlap.
class SpeedChange {
 public:
  explicit SpeedChange(float general) {
    GetGameRootState().m_bSpeedChangeActive = 1;
    GetGameRootState().m_fGeneralMultiplier = general;
  }
  ~SpeedChange() {
    GetGameRootState().m_bSpeedChangeActive = 0;
    GetGameRootState().m_fGeneralMultiplier = 1.0f;
  }
};

}  // namespace

TEST(PropGroup, MovesItsMembersAndHoldsThemWeakly) {
  CPropGroup group;
  CProp a, b;
  a.SetPosition(FPoint{10.0f, 20.0f});
  b.SetPosition(FPoint{-5.0f, 7.0f});
  group.SetPosition(FPoint{100.0f, 100.0f});
  group.AddMember(&a);
  group.AddMember(&b);
  group.AddMember(&a);      // already in
  group.AddMember(&group);  // never itself
  EXPECT_EQ(group.GetMembers().size(), 2u);
  // Joining left the members where they were. The group now moves by (10, -5) and both follow: a
  // goes from (10, 20) to (20, 15), b from (-5, 7) to (5, 2).
  group.SetPosition(FPoint{110.0f, 95.0f});
  FPoint at;
  a.GetPosition(at);
  EXPECT_EQ(at.x, 20.0f);
  EXPECT_EQ(at.y, 15.0f);
  b.GetPosition(at);
  EXPECT_EQ(at.x, 5.0f);
  EXPECT_EQ(at.y, 2.0f);

  // A member of a second group leaves the first.
  CPropGroup second;
  second.AddMember(&a);
  EXPECT_EQ(CPropGroup::FindGroupOfProp(&a), &second);
  EXPECT_FALSE(group.HasMember(&a));
  CProp stranger;
  // Removing a prop that was never a member changes nothing: b is the one left.
  group.RemoveMember(&stranger);
  EXPECT_EQ(group.GetMembers().size(), 1u);

  // A member deleted while listed is skipped.
  {
    CProp gone;
    group.AddMember(&gone);
  }
  EXPECT_EQ(group.GetMembers().size(), 1u);
  // Moves the group once more after the deletion, when the dead prop must no longer be reached.
  group.SetPosition(FPoint{0.0f, 0.0f});
}

TEST(PropGroup, MembersNameTheirGroupAndKeepReferencesWhileTheyDo) {
  CObjectReferenceProperty* membership = GetMemberOfGroupProperty();
  CProp member;
  EXPECT_EQ(membership->GetReference(&member), nullptr);  // no storage yet
  EXPECT_FALSE(member.KeepsObjectReferences());
  {
    CPropGroup group;
    group.AddMember(&member);
    EXPECT_EQ(membership->GetReference(&member), &group);
    EXPECT_TRUE(member.KeepsObjectReferences());
    group.RemoveMember(&member);
    EXPECT_EQ(CPropGroup::FindGroupOfProp(&member), nullptr);
    EXPECT_FALSE(member.KeepsObjectReferences());
    // Added again so that the group's destructor, not RemoveMember, has to end the membership.
    group.AddMember(&member);
  }
  // The group is gone: the member names none and its file keeps no references again.
  EXPECT_EQ(CPropGroup::FindGroupOfProp(&member), nullptr);
  EXPECT_FALSE(member.KeepsObjectReferences());
}

TEST(PropGroup, PathsAreNonOwningReferences) {
  auto* movePath = dynamic_cast<CObjectReferenceProperty*>(
      CPropPluginMovement::SGetClassInfo()->FindProperty("Move Path"));
  // The cast gives null when the property is missing or of another kind, and the lines below
  // dereference it.
  ASSERT_NE(movePath, nullptr);
  EXPECT_EQ(movePath->GetRequiredClass(), CPropMovePath::SGetClassInfo());
  EXPECT_EQ(movePath->GetRawVisibility(), uint32_t(kPropertyRunTimeState));

  CProp walker;
  {
    CPropMovePath path;
    SetPropMovePath(&walker, &path);
    auto* plugin = CPropPluginMovement::FindForProp(&walker);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(movePath->GetReference(plugin), &path);
  }
  // The walker outlives the path and must read null here, not a dangling pointer.
  EXPECT_EQ(GetPropMovePath(&walker), nullptr);
}

TEST(PropOutsideOfTime, GameTimeRunsAgainstTheGeneralMultiplier) {
  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&screen);
  GetSequenceList().AddWithObject(new CTenFrames, "!None");
  GetSequenceList().AddWithObject(new CTenFrames, "Ten");
  CPropOutsideOfTimeFrameSequence prop;
  prop.m_FrameSequence = static_cast<uint32_t>(GetSequenceList().Find("Ten"));
  prop.m_bShouldAnimate = 1;
  EXPECT_EQ(prop.ConvertSeconds(1.0f), 1.0f);
  {
    SpeedChange slow(0.5f);
    // The time is divided by the multiplier: 1.0 / 0.5 = 2.0.
    EXPECT_EQ(prop.ConvertSeconds(1.0f), 2.0f);
    prop.Update(0.25f);  // half a second of its own: half the sequence
    EXPECT_FLOAT_EQ(prop.GetFramePosition(), 0.5f);
    // The general multiplier is still 0.5, so a result of 1.0 below also shows that this clock
    // does not use it.
    prop.m_Clock = CPropOutsideOfTimeFrameSequence::kTobbTime;
    GetGameRootState().m_fExemptMultiplier = 0.0f;  // a multiplier of 0 leaves the time
    EXPECT_EQ(prop.ConvertSeconds(1.0f), 1.0f);
    // SpeedChange puts back only the general multiplier, so this one is reset by hand.
    GetGameRootState().m_fExemptMultiplier = 1.0f;
  }
  GetSequenceList().RemoveAll();
  // The screen is a local, so the global pointer to it is cleared before it goes.
  SetCurrentDirtyRectFrame(nullptr);
}

TEST(PropOutsideOfTime, AlphaMovesTowardsItsTargetAtItsRate) {
  CPropOutsideOfTimeFrameSequence prop;
  CStatementFadeThisOutsideOfTimeProp fade;
  fade.m_fTargetAlpha = 0.0f;
  fade.m_fAlphaChangeRate = 2.0f;
  // A run of zero seconds completes the statement: it hands the target and the rate to the prop,
  // whose own Update does the fading.
  CStatement::ExecuteForProp(&fade, &prop, 0.0f);
  EXPECT_TRUE(fade.IsDone());
  // At 2.0 a second the alpha falls from 1.0 by 2.0 * 0.25 to 0.5.
  prop.Update(0.25f);
  EXPECT_FLOAT_EQ(prop.m_fCurrentAlpha, 0.5f);
  // The full step of 2.0 * 0.5 = 1.0 would pass the target, so the alpha stops at 0 and the next
  // update leaves it there.
  prop.Update(0.5f);
  EXPECT_EQ(prop.m_fCurrentAlpha, 0.0f);
  prop.Update(0.5f);
  EXPECT_EQ(prop.m_fCurrentAlpha, 0.0f);
  // Another class is left alone, and the statement still finishes.
  CProp other;
  CStatementFadeThisOutsideOfTimeProp again;
  CStatement::ExecuteForProp(&again, &other, 0.0f);
  EXPECT_TRUE(again.IsDone());
}
