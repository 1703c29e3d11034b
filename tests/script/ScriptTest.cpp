#include "script/Script.h"

#include <vector>

#include <gtest/gtest.h>

#include "script/Prop.h"
#include "script/ScriptTestStatements.h"

namespace {

CState* NewState(const std::vector<CStatement*>& statements, uint32_t whenDone = 0) {
  auto* state = new CState;
  for (CStatement* s : statements) state->AddStatement(s);
  state->SetWhenDoneGoto(whenDone);
  return state;
}

CTestWaitStatement* Wait(float seconds) {
  auto* wait = new CTestWaitStatement;
  wait->m_fSeconds = seconds;
  return wait;
}

CTestGotoStatement* Goto(int32_t target, bool block = false) {
  auto* statement = new CTestGotoStatement;
  statement->m_Target = target;
  statement->m_bBlock = block;
  return statement;
}

// The update (1-based) in which the script first leaves state 0, or 0 when it never does.
int UpdateOfFirstSwitch(CScript& script, float step, int limit) {
  for (int update = 1; update <= limit; ++update) {
    script.Execute(nullptr, step);
    if (script.GetActiveStateIndex() != 0) return update;
  }
  return 0;
}

}  // namespace

TEST(Script, TimingTable) {
  {  // a 2 s wait, then a switch, at 0.5 s per update: the switch comes in the 4th update
    CScript script;
    script.AddState(NewState({Wait(2.0f), Goto(1)}));
    script.AddState(NewState({}));
    script.Start();
    EXPECT_EQ(UpdateOfFirstSwitch(script, 0.5f, 10), 4);
  }
  {  // a 1 s wait at 0.25 s ends in its 4th update
    CScript script;
    script.AddState(NewState({Wait(1.0f), Goto(1)}));
    script.AddState(NewState({}));
    script.Start();
    EXPECT_EQ(UpdateOfFirstSwitch(script, 0.25f, 10), 4);
  }
  {  // [1 s wait, instant, 1 s wait] at 0.5 s ends in its 3rd update
    CScript script;
    auto* instant = new CTestCountStatement;
    script.AddState(NewState({Wait(1.0f), instant, Wait(1.0f), Goto(1)}));
    script.AddState(NewState({}));
    script.Start();
    EXPECT_EQ(UpdateOfFirstSwitch(script, 0.5f, 10), 3);
    EXPECT_EQ(instant->m_Executions, 1);
  }
}

TEST(Script, WhenDoneGotoResumesAtThatStatementBegunFirst) {
  std::vector<CTestCountStatement*> counts;
  std::vector<CStatement*> list;
  for (int i = 0; i < 5; ++i) {
    counts.push_back(new CTestCountStatement);
    list.push_back(counts.back());
  }
  CScript script;
  script.AddState(NewState(list, 2));
  script.Start();
  script.Execute(nullptr, 0.1f);
  for (auto* c : counts) EXPECT_EQ(c->m_Executions, 1);
  script.Execute(nullptr, 0.1f);
  EXPECT_EQ(counts[0]->m_Executions, 1);
  EXPECT_EQ(counts[1]->m_Executions, 1);
  EXPECT_EQ(counts[2]->m_Executions, 2);
  EXPECT_EQ(counts[4]->m_Executions, 2);
  // Begun when the first pass reached it, and again on the resume.
  EXPECT_EQ(counts[2]->m_Begins, 2);
}

TEST(Script, StopWhenDoneIdlesAndPastTheEndDoesToo) {
  for (uint32_t whenDone : {uint32_t(CState::STOP_WHEN_DONE), 7u}) {
    auto* count = new CTestCountStatement;
    CScript script;
    script.AddState(NewState({count}, whenDone));
    script.Start();
    for (int i = 0; i < 4; ++i) script.Execute(nullptr, 0.1f);
    EXPECT_EQ(count->m_Executions, 1) << whenDone;
    EXPECT_FALSE(script.IsStopped());
  }
}

TEST(Script, NextStateInLastStateStopsAndTimeKeepsGrowing) {
  CScript script;
  script.AddState(NewState({Goto(-1)}));
  script.Start();
  script.Execute(nullptr, 0.5f);
  EXPECT_TRUE(script.IsStopped());
  EXPECT_TRUE(script.GetState(0)->WasLeft());
  EXPECT_FLOAT_EQ(script.GetTimeInState(), 0.0f);
  script.Execute(nullptr, 0.5f);
  script.Execute(nullptr, 0.25f);
  EXPECT_FLOAT_EQ(script.GetTimeInState(), 0.75f);
}

TEST(Script, StartBeginsStateZeroTwiceAndOthersOnce) {
  CScript script;
  CTestCountStatement* firsts[3];
  for (auto*& first : firsts) {
    first = new CTestCountStatement;
    script.AddState(NewState({first}));
  }
  script.SetTimeInState(1.5f);
  script.Start();
  EXPECT_EQ(firsts[0]->m_Begins, 2);
  EXPECT_EQ(firsts[1]->m_Begins, 1);
  EXPECT_EQ(firsts[2]->m_Begins, 1);
  EXPECT_FLOAT_EQ(script.GetTimeInState(), 1.5f);
}

TEST(Script, EdgeCases) {
  {  // no states: Start does nothing, Execute only counts time
    CScript script;
    script.Start();
    script.Execute(nullptr, 0.2f);
    EXPECT_FLOAT_EQ(script.GetTimeInState(), 0.2f);
  }
  {  // a blocking statement that asks for a change: applied in the same update
    auto* target = new CTestCountStatement;
    CScript script;
    script.AddState(NewState({Goto(1, true)}));
    script.AddState(NewState({target}));
    script.Start();
    script.Execute(nullptr, 0.1f);
    EXPECT_EQ(script.GetActiveStateIndex(), 1u);
    EXPECT_EQ(target->m_Executions, 0);
    script.Execute(nullptr, 0.1f);
    EXPECT_EQ(target->m_Executions, 1);
  }
  {  // switching to the active state restarts it and zeroes the time; nulls are skipped
    auto* first = new CTestCountStatement;
    CScript script;
    script.AddState(NewState({first, nullptr, Wait(5.0f)}));
    script.AddState(nullptr);
    script.Start();
    script.Execute(nullptr, 0.3f);
    EXPECT_EQ(script.GetState(0)->GetCurrentStatementIndex(), 2u);
    script.GotoState(0);
    EXPECT_EQ(script.GetState(0)->GetCurrentStatementIndex(), 0u);
    EXPECT_FLOAT_EQ(script.GetTimeInState(), 0.0f);
    script.GotoState(1);  // a null state: the script runs nothing
    script.Execute(nullptr, 0.3f);
    EXPECT_EQ(first->m_Executions, 1);
  }
}

TEST(Script, ExecuteForPropRunsOnceAndSwitchesThePropsScript) {
  CProp prop;
  auto* script = new CScript;
  script->AddState(NewState({Wait(10.0f)}));
  script->AddState(NewState({}));
  SetPropScript(&prop, script);
  EXPECT_EQ(GetPropScript(&prop), script);
  prop.StartScript();

  CTestWaitStatement wait;
  wait.m_fSeconds = 1.0f;
  CStatement::ExecuteForProp(&wait, &prop, 0.5f);
  EXPECT_FALSE(wait.IsDone());

  CTestGotoStatement go;
  go.m_Target = 1;
  CStatement::ExecuteForProp(&go, &prop, 0.1f);
  EXPECT_EQ(script->GetActiveStateIndex(), 1u);
  EXPECT_FALSE(script->GetState(0)->WasLeft());

  // Without a prop (or a script) a requested change is dropped.
  CStatement::ExecuteForProp(&go, nullptr, 0.1f);
  SetPropScript(&prop, nullptr);
  EXPECT_EQ(GetPropScript(&prop), nullptr);
}

TEST(Script, Triggers) {
  ClearAllTriggers();
  SetTrigger("Go");
  SetTrigger("Go");
  SetTrigger("go");
  SetTrigger("Stop");
  EXPECT_EQ(GetSetTriggerCount(), 3u);
  EXPECT_TRUE(IsTriggerSet("go"));
  ClearTrigger("Go");
  ClearTrigger("Absent");
  EXPECT_FALSE(IsTriggerSet("Go"));
  EXPECT_STREQ(GetSetTriggerAt(0).GetText(), "go");
  EXPECT_STREQ(GetSetTriggerAt(1).GetText(), "Stop");
  ClearAllTriggers();
}
