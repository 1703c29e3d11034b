/*
 * Checks a button's states, sounds, statements, keys, radio groups and clones. The tests move the
 * system mouse or hand the button a message, then call Step and look at the state it has reached.
 * Statements and sounds write to one shared log, which shows their order relative to each other.
 * The button sits in a layer of a pushed layout, but the tests update it directly, so time passes
 * only for the button being stepped.
 */
#include "script/PropButton.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/DirtyRectFrame.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/PropSequencePlayer.h"
#include "script/PropServices.h"

namespace {

std::vector<std::string> g_Log;
// The system mouse the buttons follow.
void MouseAt(int32_t x, int32_t y) { GetMouse()->SetPosition(x, y); }

class CLogStatement : public CStatementGotoNextState {
 public:
  explicit CLogStatement(const char* what) : m_What(what) {}
  // Replaces the state change of the base statement with a log entry, so running it has no effect
  // on the button's script.
  void Execute(ScriptExecutionContext&) override { g_Log.push_back(m_What); }
  std::string m_What;
};

class CLogAudio : public CAudio {
 public:
  explicit CLogAudio(const char* what) : m_What(what) {}
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams&) override { g_Log.push_back(m_What); }
  std::string m_What;
};

// Answers the flag it points at.
class CFlagExpression : public CExpressionNumber {
 public:
  explicit CFlagExpression(const bool* flag) : m_pFlag(flag) {}
  // Reads the flag afresh each time, so a test can change the button's condition by changing its
  // own local variable.
  void Evaluate(ScriptExecutionContext&, CExpressionValue& out) override { out.SetBool(*m_pFlag); }
  const bool* m_pFlag;
};

// Counts the clones made of it.
class CCloneCountingProp : public CProp {
  DECLARE_CLASS_INFO(CCloneCountingProp, CProp)
 public:
  CCloneCountingProp() { ConstructOwnProperties(); }
  ~CCloneCountingProp() override { DestructOwnProperties(); }
};
IMPLEMENT_CLASS(CCloneCountingProp, 1.0f, nullptr);

class ButtonFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Log.clear();
    MouseAt(0, 0);
    m_Screen.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Screen);
    SetAllInputEnabled(true);
    GetAudioList().AddWithObject(new CLogAudio("none"), "!None");
    for (const char* sound : {"enter sound", "exit sound", "press sound", "release sound"})
      GetAudioList().AddWithObject(new CLogAudio(sound), sound);
    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    m_pLayer->SetName("Menu");
    layout->AddLayer(m_pLayer);
    // Both layers get the same name on purpose: the clone test expects a copy in each.
    for (int i = 0; i < 2; ++i) {
      m_pEffects[i] = new CPlayfieldLayer;
      m_pEffects[i]->SetName("effects");
      layout->AddLayer(m_pEffects[i]);
    }
    GetPlayfieldStack().Push(layout);
  }
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetAudioList().RemoveAll();
    MouseAt(0, 0);
    SetAllInputEnabled(true);
    SetCurrentDirtyRectFrame(nullptr);
  }
  CDirtyRectFrame m_Screen;
  // A 100 x 100 button at (400, 300) with every event logged.
  CPropButton* AddButton() {
    auto* button = new CPropButton;
    // The position is set in three places: the current one, the initial one and the cached one,
    // which must be synchronised after a move.
    button->SetPosition(FPoint{400.0f, 300.0f});
    button->SetInitialPosition(FPoint{400.0f, 300.0f});
    button->SyncCachedPosition();
    button->m_pMouseEnter = new CLogStatement("enter");
    button->m_pMouseExit = new CLogStatement("exit");
    button->m_pMouseOver = new CLogStatement("over");
    button->m_pLeftPressed = new CLogStatement("press");
    button->m_pLeftReleased = new CLogStatement("release");
    // Sounds are stored as list indices, so SetUp must have filled the audio list before this
    // lookup.
    button->m_EnterSound = GetAudioList().Find("enter sound");
    button->m_ExitSound = GetAudioList().Find("exit sound");
    button->m_PressSound = GetAudioList().Find("press sound");
    button->m_ReleaseSound = GetAudioList().Find("release sound");
    m_pLayer->AddProp(button);
    // The layout was pushed before this button existed, so the start that comes with a push missed
    // it and is made up here.
    button->StartScript();
    return button;
  }
  static void Step(CPropButton* button) { button->Update(0.1f); }
  CPlayfieldLayer* m_pLayer = nullptr;
  CPlayfieldLayer* m_pEffects[2] = {nullptr, nullptr};
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(ButtonFixture, MouseEntersPressesReleasesAndLeavesInOrder) {
  CPropButton* button = AddButton();
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kNormal);
  // 10 right of and 10 above the button's position, well within its 100 x 100 area.
  MouseAt(410, 290);
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kOver);
  CMouseDownMessage down(1, CMessagePoint{410, 290});
  button->HandleMessage(&down);
  EXPECT_NE(down.m_Handled, 0);
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kPressed);
  CMouseUpMessage up(1, CMessagePoint{410, 290});
  button->HandleMessage(&up);
  EXPECT_NE(up.m_Handled, 0);
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kOver);
  MouseAt(10, 290);
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kNormal);
  // Each sound comes just before its statement. "over" appears once, on entry; returning from
  // pressed to over does not log it again.
  EXPECT_EQ(g_Log, (Log{"enter sound", "enter", "over", "press sound", "press", "release sound", "release",
                        "exit sound", "exit"}));
}

TEST_F(ButtonFixture, EnterKeyActsAsAClickReleasedInTheNextUpdate) {
  CPropButton* button = AddButton();
  button->m_bKeyFlags[CPropButton::kKeyEnter] = 1;
  Step(button);
  // 13 is the carriage return character, which the Enter key types.
  CCharacterTypedMessage enter(13);
  button->HandleMessage(&enter);
  EXPECT_NE(enter.m_Handled, 0);
  Step(button);
  // The key makes the button behave as if hovered and then released, although the mouse is at (0,
  // 0). No press is logged.
  EXPECT_EQ(g_Log, (Log{"enter sound", "enter", "over", "release sound", "release"}));
  g_Log.clear();
  Step(button);  // the mouse is elsewhere
  EXPECT_EQ(g_Log, (Log{"exit sound", "exit"}));
  // Without the flag the key is left for others.
  button->m_bKeyFlags[CPropButton::kKeyEnter] = 0;
  CCharacterTypedMessage again(13);
  button->HandleMessage(&again);
  EXPECT_EQ(again.m_Handled, 0);
}

TEST_F(ButtonFixture, CustomKeyMatchesIgnoringCase) {
  CPropButton* button = AddButton();
  button->m_CustomKey = "q";
  Step(button);
  CCharacterTypedMessage typed('Q');
  button->HandleMessage(&typed);
  Step(button);
  // "release" is last because the test stops here; one more update would log the exit, as with the
  // Enter key.
  EXPECT_EQ(g_Log.back(), "release");
}

TEST_F(ButtonFixture, RadioGroupHandsTheHeldStateOver) {
  CPropButton* first = AddButton();
  CPropButton* second = AddButton();
  CPropButton* loner = AddButton();
  first->m_RadioGroup = second->m_RadioGroup = "Modes";
  loner->SetPosition(FPoint{100.0f, 100.0f});
  // Without this the button would still be cached at its old place, under the same mouse position
  // as the other two.
  loner->SyncCachedPosition();
  MouseAt(400, 300);
  // First and second lie on top of each other at (400, 300), so both are hovered before the first
  // press.
  for (CPropButton* b : {first, second, loner}) Step(b);
  CMouseDownMessage down(1, CMessagePoint{400, 300});
  first->HandleMessage(&down);
  Step(first);
  EXPECT_EQ(first->GetState(), CPropButton::kHeld);
  CMouseUpMessage up(1, CMessagePoint{400, 300});
  first->HandleMessage(&up);
  Step(first);
  // In a radio group the mouse coming up does not end the press; the button stays held until
  // another member takes over.
  EXPECT_EQ(first->GetState(), CPropButton::kHeld);
  second->HandleMessage(&down);
  Step(second);
  EXPECT_EQ(second->GetState(), CPropButton::kHeld);
  // First was not stepped again: second's own update put it back to normal.
  EXPECT_EQ(first->GetState(), CPropButton::kNormal);
  // A button of no group presses without releasing anyone.
  MouseAt(100, 100);
  Step(loner);
  // The message still carries (400, 300), yet the loner is pressed, because the system mouse at
  // (100, 100) is what counts.
  loner->HandleMessage(&down);
  Step(loner);
  EXPECT_EQ(loner->GetState(), CPropButton::kPressed);
  EXPECT_EQ(second->GetState(), CPropButton::kHeld);
}

TEST_F(ButtonFixture, EnablingClonesIntoEachEffectsLayerOnce) {
  bool disabled = true;
  CPropButton* button = AddButton();
  button->m_pDisableIf = new CFlagExpression(&disabled);
  button->m_pCloneWhenEnabled = new CCloneCountingProp;
  // This update must see the button disabled, since the clone is made on the change from disabled
  // to enabled.
  Step(button);
  EXPECT_FALSE(button->IsEnabled());
  disabled = false;
  Step(button);
  // A further update while enabled must not clone again, so each layer still holds one prop.
  Step(button);
  // Each layer named "effects" holds a copy of its own.
  ASSERT_EQ(m_pEffects[0]->GetPropCount(), 1u);
  ASSERT_EQ(m_pEffects[1]->GetPropCount(), 1u);
  EXPECT_NE(m_pEffects[0]->GetProp(0), m_pEffects[1]->GetProp(0));
  // The prop held by the button is only the pattern; it never goes into a layer itself.
  EXPECT_NE(m_pEffects[0]->GetProp(0), button->m_pCloneWhenEnabled);
  FPoint at;
  m_pEffects[0]->GetProp(0)->GetInitialPositionFloat(at);
  // The clone starts at the button's position.
  EXPECT_EQ(at.x, 400.0f);

  // Enabled from its first update: no clone.
  CPropButton* other = AddButton();
  other->m_pCloneWhenEnabled = new CCloneCountingProp;
  Step(other);
  Step(other);
  EXPECT_EQ(m_pEffects[0]->GetPropCount(), 1u);
}

TEST_F(ButtonFixture, DisabledInputSendsAHoveredButtonBackToNormal) {
  CPropButton* button = AddButton();
  MouseAt(400, 300);
  Step(button);
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kOver);
  g_Log.clear();
  SetAllInputEnabled(false);
  // The mouse has not moved, so the exit comes from the disabled input alone.
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kNormal);
  EXPECT_EQ(g_Log, (Log{"exit sound", "exit"}));
}

TEST_F(ButtonFixture, MouseOverRetriggersAfterItsInterval) {
  CPropButton* button = AddButton();
  button->m_fMouseOverRetrigger = 0.25f;
  Step(button);
  MouseAt(400, 300);
  // The first step enters and logs one "over". Steps of 0.1 s pass 0.25 s at the third further
  // step and again by the sixth, which gives 1 + 2 = 3.
  for (int i = 0; i < 7; ++i) Step(button);  // entered, then 0.6 s more over the button
  int overs = 0;
  for (const std::string& entry : g_Log) overs += entry == "over";
  // On entry, then after each stretch of more than 0.25 s.
  EXPECT_EQ(overs, 3);
}

TEST_F(ButtonFixture, PressSequenceDrawsOncePerPlacement) {
  // Static because the hook lambda captures nothing, and a local variable would need a capture.
  static int s_Draws = 0;
  const PropSequencePlayerHooks installed = GetPropSequencePlayerHooks();
  PropSequencePlayerHooks hooks = installed;
  hooks.draw = [](CProp*, const FPoint*) { ++s_Draws; };
  SetPropSequencePlayerHooks(hooks);
  CPropButton* button = AddButton();
  button->m_bPressLeft = button->m_bPressRight = button->m_bPressAbove = button->m_bPressBelow = 1;
  button->m_bBeginRadioPressed = 1;
  // AddButton already started the script, before the flags were set, so it is started again to
  // begin in the pressed state.
  button->StartScript();
  Step(button);
  EXPECT_EQ(button->GetState(), CPropButton::kHeld);
  s_Draws = 0;
  button->Draw();
  // One draw at the button's own place and one for each of the four sides.
  EXPECT_EQ(s_Draws, 5);
  // The hooks are shared by all sequence players, so the saved ones go back for later tests.
  SetPropSequencePlayerHooks(installed);
}
