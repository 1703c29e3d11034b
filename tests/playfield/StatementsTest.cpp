/*
 * Checks how script statements take up time, finish and hand on control, and how some of them
 * reach props, input, the vsynch setting and the main window. Small builders make statements and
 * states on the heap, and the tests pass them on as raw pointers they never delete. Plain tests
 * drive Begin and Execute with a context filled by hand, while the fixture tests put a layer on
 * the global playfield stack and run statements through ExecuteForProp. Triggers, the input and
 * vsynch switches, the window handle and the closing flag are process-wide, so a test that changes
 * them puts them back before it ends.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/ConfigFile.h"
#include "object/ObjectSaveLoad.h"
#include "platform/MainWindow.h"
#include "platform/VSynchSwitch.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/PlayfieldTestProps.h"
#include "port/Window.h"
#include "script/ExpressionTestSupport.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/PropServices.h"
#include "script/SystemStatements.h"
#include "support/TestSupport.h"

namespace {

using scripttest::Number;

// The length is stored as a number expression, not as a float. A wait whose expression is left
// null ends on its first Execute, as noTime shows below.
CStatementWait* Wait(float seconds) {
  auto* wait = new CStatementWait;
  wait->m_pTimeToWait = Number(seconds);
  return wait;
}

// Statements run in the order of the list. An empty list gives a state that does nothing, which is
// enough for the target of a switch or for the script of a spawned prop.
CState* State(const char* name, std::initializer_list<CStatement*> statements) {
  auto* state = new CState;
  state->SetName(name);
  for (CStatement* s : statements) state->AddStatement(s);
  return state;
}

// Only the name is kept, and it is looked up when the statement runs. State "A" can therefore name
// "B" before "B" has been added to the script.
CStatementGotoNamedState* GotoNamed(const char* name) {
  auto* go = new CStatementGotoNamedState;
  go->m_StateName = name;
  return go;
}

// Completes at once, counting its runs.
class CCountStatement : public CStatementGotoNextState {
 public:
  // The base class's Execute is not called and the context stays untouched, so a run leaves no
  // trace but the count. Being done comes from the base class.
  void Execute(ScriptExecutionContext&) override { ++m_Runs; }
  int m_Runs = 0;
};

// A stack with one layout of one layer for the statements that reach the playfield.
class StackFixture : public ::testing::Test {
 protected:
  // The layer joins its layout before the layout is pushed, so the stack holds a complete layout
  // from the start. m_pLayer is only borrowed from the stack and must not be used after TearDown.
  void SetUp() override {
    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    m_pLayer->SetName("Front");
    layout->AddLayer(m_pLayer);
    GetPlayfieldStack().Push(layout);
  }
  // Runs even when an ASSERT ends a test early, so no layout is left on the global stack for the
  // next test.
  void TearDown() override { GetPlayfieldStack().Clear(); }
  CPlayfieldLayer* m_pLayer = nullptr;
};

}  // namespace

TEST(FlowStatements, NamedSwitchAndWaits) {
  CScript script;
  script.AddState(State("A", {Wait(2.0f), GotoNamed("B")}));
  script.AddState(State("B", {}));
  script.Start();
  // Four updates of 0.5 s add up to the 2 s wait, and the goto runs within that same fourth
  // update, so the active index leaves 0 there. The limit of 10 keeps a wait that never ends from
  // hanging the test.
  int update = 0;
  while (script.GetActiveStateIndex() == 0 && update < 10) {
    script.Execute(nullptr, 0.5f);
    ++update;
  }
  EXPECT_EQ(update, 4);

  // A goto to a name the script does not have finishes without switching, and the statement behind
  // it still runs in the same update.
  auto* after = new CCountStatement;
  CScript unknown;
  unknown.AddState(State("A", {GotoNamed("Nowhere"), after}));
  unknown.Start();
  unknown.Execute(nullptr, 0.1f);
  EXPECT_EQ(after->m_Runs, 1);

  CStatementWait noTime;
  ScriptExecutionContext context;
  noTime.Begin();
  noTime.Execute(context);
  EXPECT_TRUE(noTime.IsDone());

  // With its default count this wait clears m_bContinue on the first Execute and leaves it alone
  // on the second. The flag is set back to 1 by hand in between, since otherwise the second check
  // could not tell a cleared flag from an old one.
  CStatementWaitForNumberOfFrames frames;
  frames.Begin();
  frames.Execute(context);
  EXPECT_EQ(context.m_bContinue, 0);
  context.m_bContinue = 1;
  frames.Execute(context);
  EXPECT_EQ(context.m_bContinue, 1);
}

TEST(FlowStatements, MultiChoicesTable) {
  // Each row gives the choice, whether a 1 s wait joins the counting statement, and whether the
  // multi is done after one update of 0.5 s. By then the wait is unfinished and the counter is
  // done, so "any" is satisfied and "all" is not.
  struct Case {
    int32_t choice;
    bool withWait;
    bool finishedFirstUpdate;
  } cases[] = {
      {CStatementMulti::NEVER_DONE, false, false},   {CStatementMulti::WHEN_ANY_DONE, true, true},
      {CStatementMulti::WHEN_ALL_DONE, true, false}, {CStatementMulti::ALWAYS_DONE, true, true},
      {CStatementMulti::WHEN_ANY_DONE, false, true},
  };
  for (const Case& c : cases) {
    CStatementMulti multi;
    multi.m_HowToKnowWhenDone = c.choice;
    if (c.withWait) multi.AddStatement(Wait(1.0f));
    multi.AddStatement(new CCountStatement);
    multi.Begin();
    ScriptExecutionContext context;
    context.m_fSecondsThisFrame = 0.5f;
    context.m_bContinue = 1;
    multi.Execute(context);
    EXPECT_EQ(multi.IsDone(), c.finishedFirstUpdate) << c.choice;
  }
  // Empty lists: "When Any Done" never finishes, the others at once.
  for (int32_t choice : {1, 2, 3, 4}) {
    CStatementMulti empty;
    empty.m_HowToKnowWhenDone = choice;
    empty.Begin();
    ScriptExecutionContext context;
    empty.Execute(context);
    EXPECT_EQ(empty.IsDone(), choice != 1) << choice;
  }
}

TEST(FlowStatements, SequenceWithWaitsEndsInThirdUpdate) {
  CStatementSequence sequence;
  sequence.AddStatement(Wait(1.0f));
  sequence.AddStatement(new CCountStatement);
  sequence.AddStatement(Wait(1.0f));
  sequence.Begin();
  // The first wait ends in update 2. The counter and the second wait start in that same update,
  // and the second wait is given its 0.5 s at once, so it ends in update 3. Starting each
  // statement only in the following update would take longer.
  int update = 0;
  while (!sequence.IsDone() && update < 10) {
    // A fresh context for each update keeps flags set by the last one from leaking into the next.
    ScriptExecutionContext context;
    context.m_fSecondsThisFrame = 0.5f;
    sequence.Execute(context);
    ++update;
  }
  EXPECT_EQ(update, 3);
}

TEST(FlowStatements, IfResumesTheBranchWithoutANewBegin) {
  // The trigger store is shared between tests, so a "Go" left over from elsewhere would choose the
  // wrong branch.
  ClearAllTriggers();
  CStatementIfCondition branch;
  auto* condition = new CExpressionCheckTriggerNamed;
  condition->m_TriggerName = "Go";
  branch.m_pCondition = condition;
  auto* wait = Wait(1.0f);
  branch.m_pIfTrue = wait;
  auto* other = new CCountStatement;
  branch.m_pIfFalse = other;
  branch.Begin();
  // The condition is evaluated anew on each Execute: the first run spends 0.5 s of the wait, the
  // second takes the false branch, the third returns to the wait. Had the wait begun again it
  // would have 1 s to go, and IsDone would fail.
  SetTrigger("Go");
  ScriptExecutionContext context;
  context.m_fSecondsThisFrame = 0.5f;
  branch.Execute(context);
  ClearTrigger("Go");
  branch.Execute(context);
  EXPECT_EQ(other->m_Runs, 1);
  SetTrigger("Go");
  branch.Execute(context);  // the wait goes on with its remaining half second
  EXPECT_TRUE(branch.IsDone());
  ClearAllTriggers();
}

TEST_F(StackFixture, DeleteSpawnAndInput) {
  testsupport::TempDataFolder folder;
  auto* a = new CTestCountingProp;
  a->SetName("Rock");
  auto* b = new CTestCountingProp;
  b->SetName("Rock");
  m_pLayer->AddProp(a);
  m_pLayer->AddProp(b);
  // Deleting by name marks every match and not just the first. The props stay in the layer for
  // now, which is why the spawned ones are found at indexes 2 and 3 further down.
  CStatementDeleteNamedObject deleter;
  deleter.m_NameToDelete = "Rock";
  CStatement::ExecuteForProp(&deleter, nullptr, 0.0f);
  EXPECT_TRUE(a->IsMarkedForDeletion());
  EXPECT_TRUE(b->IsMarkedForDeletion());

  CStatementSpawnObject spawn;
  auto* templateProp = new CProp;
  templateProp->SetName("Spark");
  auto* script = new CScript;
  script->AddState(State("Only", {}));
  SetPropScript(templateProp, script);
  spawn.m_pObjectToSpawn = templateProp;
  spawn.m_HowToPosition = CStatementSpawnObject::POSITION_OF_EXECUTING;
  // With no executing prop there is no position to take, and the new prop ends up at x 400. The
  // second run takes x 10 from the mover.
  CStatement::ExecuteForProp(&spawn, nullptr, 0.0f);
  CProp mover;
  mover.SetInitialPositionInt({10, 20});
  CStatement::ExecuteForProp(&spawn, &mover, 0.0f);
  ASSERT_EQ(m_pLayer->GetPropCount(), 4u);
  CProp* first = m_pLayer->GetProp(2);
  CProp* second = m_pLayer->GetProp(3);
  // Each spawned prop needs a script of its own, because a shared one would make both props step
  // through the same active state.
  EXPECT_NE(GetPropScript(first), GetPropScript(second));
  EXPECT_EQ(first->GetInitialPositionRef().x, 400);
  EXPECT_EQ(second->GetInitialPositionRef().x, 10);

  CStatementDisableAllInput off;
  CStatement::ExecuteForProp(&off, nullptr, 0.0f);
  EXPECT_FALSE(IsInputEnabled());
  UpdateInputReenable(1.5f);
  UpdateInputReenable(1.5f);
  EXPECT_FALSE(IsInputEnabled());  // exactly 3 s is not more than 3 s
  UpdateInputReenable(0.01f);
  EXPECT_TRUE(IsInputEnabled());

  GetSettingsFile().SetFileName("./Config.INI");
  // The value 7 written after each run shows that the statement stores the setting every time,
  // even when the switch is already 1: the last run must turn the 7 back into a 1.
  for (int run = 0; run < 2; ++run) {
    CStatementEnableVSynch vsynch;
    CStatement::ExecuteForProp(&vsynch, nullptr, 0.0f);
    EXPECT_EQ(GetVSynchSwitch(), 1);
    WriteConfigInt("./Config.INI", GetSettingsFile().GetSection(), "VSynch", 7);
  }
  CStatementEnableVSynch again;
  CStatement::ExecuteForProp(&again, nullptr, 0.0f);
  EXPECT_EQ(ReadConfigInt("./Config.INI", GetSettingsFile().GetSection(), "VSynch", 0), 1);
  SetVSynchSwitch(0);
}

TEST(SystemStatements, AliasesLoadAndSaveCanonical) {
  const std::string text =
      "CState\r\n{\r\n\tStatements=Array\r\n\t{\r\n"
      "\t\tStatement=CStatementPlaySound\r\n\t\t{\r\n\t\t}\r\n"
      "\t\tStatement=CStatementDissableAllInput\r\n\t\t{\r\n\t\t}\r\n"
      "\t\tStatement=CStatementMulti\r\n\t\t{\r\n\t\t\tHow to Know When Done=When All Done\r\n\t\t}\r\n"
      "\t}\r\n}\r\n";
  CObject* object = CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(object, nullptr);
  auto* state = static_cast<CState*>(object);
  ASSERT_EQ(state->GetStatementCount(), 3u);
  EXPECT_EQ(static_cast<CStatementMulti*>(state->GetStatement(2))->m_HowToKnowWhenDone,
            int32_t(CStatementMulti::WHEN_ALL_DONE));
  uint32_t size = 0;
  // The buffer is allocated by the call and released with free, not delete. Its length comes from
  // size, so the text is copied into a string first.
  void* data = object->WriteTextToMemory(size);
  const std::string written(static_cast<const char*>(data), size);
  std::free(data);
  EXPECT_NE(written.find("CStatementPlayAudio"), std::string::npos) << written;
  EXPECT_NE(written.find("CStatementDisableAllInput"), std::string::npos) << written;
  // The loaded statement named no audio, so the property is not written out either.
  EXPECT_EQ(written.find("Which Audio"), std::string::npos) << written;
  EXPECT_NE(written.find("When All Done"), std::string::npos) << written;
  delete object;
}

TEST_F(StackFixture, NamedDeletionReachesTheTopLayoutOnlyAndExitLetsTheUpdateGoOn) {
  auto* below = new CTestCountingProp;
  below->SetName("Rock");
  m_pLayer->AddProp(below);
  auto* top = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  auto* above = new CTestCountingProp;
  above->SetName("Rock");
  layer->AddProp(above);
  top->AddLayer(layer);
  GetPlayfieldStack().Push(top);
  CStatementDeleteNamedObject deleter;
  deleter.m_NameToDelete = "Rock";
  CStatement::ExecuteForProp(&deleter, nullptr, 0.0f);
  EXPECT_TRUE(above->IsMarkedForDeletion());
  EXPECT_FALSE(below->IsMarkedForDeletion());

  ClearAllTriggers();
  port::HWND window = port::CreateMainWindow("Test", nullptr, kCreationStyle, kAppWindowExStyle);
  ASSERT_NE(window, nullptr);
  SetMainWindowHandle(window);
  // Messages from creating the window are drained first, so that the count below sees only what
  // the script posted.
  port::MSG message;
  while (port::PeekWindowMessage(&message)) {
  }
  CScript script;
  auto* state = new CState;
  state->AddStatement(new CStatementExitGame);
  auto* after = new CStatementSetTriggerNamed;
  after->m_TriggerName = "After";
  state->AddStatement(after);
  // Exit must not cut the update short: the trigger behind it has to be set by the one Execute
  // call, after which the state stops.
  state->SetWhenDoneGoto(CState::STOP_WHEN_DONE);
  script.AddState(state);
  script.Start();
  script.Execute(nullptr, 0.1f);
  EXPECT_TRUE(IsApplicationClosing());
  EXPECT_TRUE(IsTriggerSet("After"));
  int closes = 0;
  while (port::PeekWindowMessage(&message))
    if (message.message == port::WM_CLOSE) ++closes;
  EXPECT_EQ(closes, 1);
  SetMainWindowHandle(nullptr);
  port::DestroyMainWindow();
  SetApplicationClosing(false);
  ClearAllTriggers();
}
