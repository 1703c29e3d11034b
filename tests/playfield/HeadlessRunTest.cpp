// A layer of scripted props loaded from its stored text and run for a few seconds of updates
// with draws, as the game runs it.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectTextOf.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionTestSupport.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "script/SystemStatements.h"
#include "script/TextFormatter.h"
#include "support/TestSupport.h"

namespace {

// Counts the plays so that the test can tell how often the script reached its audio statement,
// without sound output.
class CountingAudio : public CAudio {
 public:
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams&) override { ++m_Plays; }
  int m_Plays = 0;
};

using scripttest::Number;

CExpressionText* Text(const char* text) {
  auto* constant = new CExpressionText;
  constant->m_Constant = text;
  return constant;
}

CExpressionNumberOfPropsWithName* CountOf(const char* name) {
  auto* count = new CExpressionNumberOfPropsWithName;
  count->m_PropName = name;
  return count;
}

CStatementSetPropLocalVariable* SetVariable(const char* name, CExpression* value) {
  auto* set = new CStatementSetPropLocalVariable;
  set->m_VariableName = name;
  set->m_pValue = value;
  return set;
}

CStatementSetTriggerNamed* SetTriggerStatement(const char* name) {
  auto* set = new CStatementSetTriggerNamed;
  set->m_TriggerName = name;
  return set;
}

// Builds a state whose statements run in the order given. whenDone tells what follows once the
// last one is done; the states that end a script here pass STOP_WHEN_DONE.
CState* State(const char* name, std::initializer_list<CStatement*> statements, uint32_t whenDone = 0) {
  auto* state = new CState;
  state->SetName(name);
  state->SetWhenDoneGoto(whenDone);
  for (CStatement* s : statements) state->AddStatement(s);
  return state;
}

// Builds a layer with two props whose scripts meet only through the trigger "Ready". Director
// waits, sets the trigger, spawns a Spark, reports on it and deletes it; Listener waits for the
// trigger and then notes that it heard it. The caller owns the returned layer.
CPlayfieldLayer* BuildLayer(int32_t beepIndex) {
  auto* layer = new CPlayfieldLayer;
  layer->SetName("Front");

  auto* director = new CProp;
  director->SetName("Director");
  auto* script = new CScript;
  auto* wait = new CStatementWait;
  // Half a second is about 30 of the 60 updates that the test runs, which leaves the other half
  // for the states that follow.
  wait->m_pTimeToWait = Number(0.5f);
  auto* spawn = new CStatementSpawnObject;
  auto* spark = new CProp;
  spark->SetName("Spark");
  // This Spark belongs to the statement as its pattern and is not in the layer, so it doesn't
  // count as a prop until the statement has run.
  spawn->m_pObjectToSpawn = spark;
  auto* goWait = new CStatementGotoNamedState;
  goWait->m_StateName = "Wait";
  // The count is taken before the spawn, so "Count" must hold 0. Moving the spawn forward would
  // change the expected value.
  script->AddState(State(
      "Start", {wait, SetTriggerStatement("Ready"), SetVariable("Count", CountOf("Spark")), spawn, goWait}));
  auto* until = new CStatementWaitForCondition;
  auto* more = new CExpressionIfGreaterThan;
  more->m_pA = CountOf("Spark");
  more->m_pB = Number(0);
  // The state holds here until at least one Spark is counted in play, so the sound and the message
  // can't come before the spawned prop.
  until->m_pCondition = more;
  auto* play = new CStatementPlayAudio;
  play->m_WhichAudio = beepIndex;
  auto* message = new CExpressionLocalizedTextFormatter;
  message->SetFormattingString("Sparks: %n");
  // The segment is evaluated when the variable is set, with one Spark alive, and gives "Sparks:
  // 1".
  message->AddSegment("%n", CountOf("Spark"));
  auto* remove = new CStatementDeleteNamedObject;
  remove->m_NameToDelete = "Spark";
  // The message must be made before the removal, while the Spark still counts. The last statement
  // goes on to the state added next, so "Done" has to follow directly.
  script->AddState(
      State("Wait", {until, play, SetVariable("Message", message), remove, new CStatementGotoNextState}));
  script->AddState(State("Done", {SetTriggerStatement("Finished")}, CState::STOP_WHEN_DONE));
  SetPropScript(director, script);
  layer->AppendProp(director);

  auto* listener = new CProp;
  listener->SetName("Listener");
  auto* heard = new CScript;
  auto* ready = new CStatementWaitForCondition;
  // Checking also resets the trigger, so a successful check consumes it and "Ready" reads as unset
  // at the end of the run.
  auto* check = new CExpressionCheckAndResetTriggerNamed;
  check->m_TriggerName = "Ready";
  ready->m_pCondition = check;
  heard->AddState(State("Listen", {ready, SetVariable("Heard", Text("yes"))}, CState::STOP_WHEN_DONE));
  SetPropScript(listener, heard);
  layer->AppendProp(listener);
  return layer;
}

using objecttest::TextWithoutIds;

}  // namespace

TEST(HeadlessRun, ScriptedLayerRunsAsStored) {
  testsupport::TempDataFolder folder;
  // Triggers are global, so leftovers from another test could release the listener early; they are
  // cleared again at the end.
  ClearAllTriggers();
  auto* none = new CountingAudio;
  auto* beep = new CountingAudio;
  GetAudioList().AddWithObject(none, "!None");
  GetAudioList().AddWithObject(beep, "Beep");
  // The script stores the index and not the name, so the sound must be in the list before the
  // layer is built.
  const int32_t beepIndex = GetAudioList().Find("Beep");

  CPlayfieldLayer* built = BuildLayer(beepIndex);
  // Ids are left out so that the text of the built layer and that of the reloaded one can be
  // compared.
  const std::string stored = TextWithoutIds(built);
  delete built;
  folder.Write("Front.txt", stored);
  CObject* loaded = CreateObjectFromMemory(stored.data(), static_cast<uint32_t>(stored.size()));
  ASSERT_NE(loaded, nullptr) << stored;
  // The cast to CPlayfieldLayer further down is unchecked and relies on this assertion.
  ASSERT_TRUE(loaded->IsKindOf(CPlayfieldLayer::SGetClassInfo()));
  EXPECT_TRUE(TextWithoutIds(loaded) == stored);

  CDirtyRectFrame screen;
  screen.Create(800, 600, 32);
  // Draw needs a current frame. The screen is a local object, so the pointer is set back to null
  // before the test returns.
  SetCurrentDirtyRectFrame(&screen);
  auto* layout = new CPlayfieldLayout;
  auto* layer = static_cast<CPlayfieldLayer*>(loaded);
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);

  bool sawSpark = false;
  // Sixty updates of a sixtieth make one second of game time.
  for (int update = 0; update < 60; ++update) {
    // The game's order: the sweep of dead props first, then the update and the particles.
    GetPlayfieldStack().DeleteDeadProps();
    GetPlayfieldStack().Update(1.0f / 60.0f);
    GetPlayfieldStack().UpdateParticles(1.0f / 60.0f);
    GetPlayfieldStack().Draw();
    // The Spark lives only briefly, so it is looked for after each update; at the end there would
    // be nothing to find.
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) sawSpark |= layer->GetProp(i)->GetName() == "Spark";
  }
  EXPECT_TRUE(sawSpark);
  CProp* director = layout->FindPropByName("Director");
  CProp* listener = layout->FindPropByName("Listener");
  ASSERT_NE(director, nullptr);
  ASSERT_NE(listener, nullptr);
  // The loop sweeps before it updates, so a prop that died in the last update is still there; one
  // more sweep removes it.
  GetPlayfieldStack().DeleteDeadProps();
  EXPECT_EQ(layout->FindPropByName("Spark"), nullptr);  // deleted and swept
  EXPECT_TRUE(IsTriggerSet("Finished"));
  EXPECT_FALSE(IsTriggerSet("Ready"));  // the listener consumed it
  CExpressionValue value;
  ASSERT_TRUE(GetPropLocalVariable(director, "Count", value));
  EXPECT_EQ(value.GetInt(), 0);
  // The count keeps its integer kind on the way through the variable.
  EXPECT_EQ(value.GetKind(), CExpressionValue::KIND_INT);
  ASSERT_TRUE(GetPropLocalVariable(director, "Message", value));
  EXPECT_STREQ(value.GetText().GetText(), "Sparks: 1");
  ASSERT_TRUE(GetPropLocalVariable(listener, "Heard", value));
  EXPECT_STREQ(value.GetText().GetText(), "yes");
  EXPECT_EQ(beep->m_Plays, 1);
  EXPECT_EQ(none->m_Plays, 0);
  // The states are numbered from 0 in the order they were added, so 2 is "Done". A stopped script
  // keeps its last state as the active one.
  EXPECT_EQ(GetPropScript(director)->GetActiveStateIndex(), 2u);

  // Clearing the stack ends the use of layer, director and listener; nothing may read them from
  // here on. The play counts were read before the audio list is emptied for the same reason.
  GetPlayfieldStack().Clear();
  SetCurrentDirtyRectFrame(nullptr);
  GetAudioList().RemoveAll();
  ClearAllTriggers();
}
