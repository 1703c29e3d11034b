#include "game/manager/GameManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/Conveyor.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/LevelSetContent.h"
#include "game/LevelStyleSheet.h"
#include "game/LevelText.h"
#include "game/TestPlayerData.h"
#include "game/manager/GlyphShapeEditHost.h"
#include "object/ClassList.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "script/PropShape.h"
#include "support/TestSupport.h"

// Stand-ins for the key props' classes, each its own registered class.
#define SPY_PROP(Name)                            \
  class Name : public CProp {                     \
    DECLARE_CLASS_INFO(Name, CProp)               \
   public:                                        \
    Name() { ConstructOwnProperties(); }          \
    ~Name() override { DestructOwnProperties(); } \
  };                                              \
  IMPLEMENT_CLASS(Name, 1.0f, nullptr)

// Key props are looked up by class name, so with one shared class several entries of the table
// would match the same prop.
SPY_PROP(CSpyLevel);
SPY_PROP(CSpyObelisk);
SPY_PROP(CSpyTrap);
SPY_PROP(CSpyConveyor);
SPY_PROP(CSpyLevelText);
SPY_PROP(CSpyRank);
SPY_PROP(CSpyFalconGenerator);
SPY_PROP(CSpyTrashCan);
SPY_PROP(CSpyMetaShapeDisplay);

namespace {

// This first: nothing has set a mode yet.
TEST(GameManagerStart, ThePlayFlagIsSetAtStart) { EXPECT_TRUE(IsGamePlayFlagSet()); }

std::vector<std::string> g_Log;

// A test starts in idle mode with no resume pending, an empty key prop table and a level that has
// visibly been played.
class GameManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* spies[] = {"CSpyLevel",           "CSpyObelisk",   "CSpyTrap",
                           "CSpyConveyor",        "CSpyLevelText", "CSpyRank",
                           "CSpyFalconGenerator", "CSpyTrashCan",  "CSpyMetaShapeDisplay"};
    for (uint32_t i = 0; i < KEY_PROP_COUNT; ++i)
      SetKeyPropClassNameForTest(static_cast<EGameKeyProp>(i), spies[i]);
    g_Log.clear();
    CGameManager& manager = GetGameManager();
    // The mode is written straight into the field because SetMode does work of its own on a
    // change, such as starting a level, and that would spoil the known state.
    manager.m_Mode = CGameManager::MODE_IDLE;
    manager.m_bResumePending = 0;
    for (CProp*& prop : manager.m_pKeyProps) prop = nullptr;
    CLevelInProgress::SetInstanceForTest(&m_Level);
    PlayOneLevel();
  }

  // A level played for a while: a score, a shape's record, the set and level it belongs to.
  void PlayOneLevel() {
    // The score and the shape record must vanish on a level start, while set 2 and level 4 must
    // survive it. LevelStarted checks both halves.
    m_Level.m_CurrentLevelScore = kOldScore;
    m_Level.m_LevelStats.m_LevelSet = 2;
    m_Level.m_LevelStats.m_WhichLevel = 4;
    m_Level.FindOrAddShapeStats(3);
  }
  // Checking that set 2 and level 4 are still there tells a level start from a reset that wipes
  // the whole object.
  bool LevelStarted() const {
    return m_Level.m_CurrentLevelScore == 0 && m_Level.m_LevelStats.m_ShapeStats.m_Count == 0 &&
           m_Level.m_LevelStats.m_LevelSet == 2 && m_Level.m_LevelStats.m_WhichLevel == 4;
  }

  void TearDown() override {
    // The name overrides are shared by the program. Left in place, they would make other fixtures
    // search for spy classes instead of the real elements.
    for (uint32_t i = 0; i < KEY_PROP_COUNT; ++i)
      SetKeyPropClassNameForTest(static_cast<EGameKeyProp>(i), nullptr);
    CLevelInProgress::SetInstanceForTest(nullptr);
    GetGameManager().m_Mode = CGameManager::MODE_IDLE;
    SetGamePlayFlag(true);  // as the program starts: the editing modes clear it
    for (CProp*& prop : GetGameManager().m_pKeyProps) prop = nullptr;
    // The level prop is also held in a global of its own, which FindKeyProps sets together with
    // the table. Clearing the table alone would leave a pointer into the layout that goes next.
    SetGameManagerLevelProp(nullptr);
    GetPlayfieldStack().Clear();
  }

  // A visible layout with one prop of every spy class (the display included).
  void ShowKeyProps() {
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    // The element type is spelled out because the props have different classes, and a bare braced
    // list of unlike pointer types has no type to deduce.
    for (CProp* prop : std::initializer_list<CProp*>{
             new CSpyLevel, new CSpyObelisk, new CSpyTrap, new CSpyConveyor, new CSpyLevelText, new CSpyRank,
             new CSpyFalconGenerator, new CSpyTrashCan, new CSpyMetaShapeDisplay}) {
      layer->AddProp(prop);
    }
    GetPlayfieldStack().Push(layout);
  }

  static constexpr int32_t kOldScore = 1234;
  gametest::TestPlayers m_Player;
  CLevelInProgress m_Level;
};

TEST_F(GameManagerFixture, SettingsLoadFromTheProfileWithTheirCorrections) {
  CGameManager& manager = GetGameManager();
  struct Case {
    int32_t stored;
    int32_t loaded;
  };
  // Only 0 and 1 pass unchanged here; 5 and -1 both load as 1. The corrected value is written back
  // to the profile too, so the variable is checked as well as the field.
  for (const Case c : {Case{5, 1}, Case{-1, 1}, Case{0, 0}, Case{1, 1}}) {
    m_Player.SetVariable("prop layer", c.stored);
    manager.LoadSettings();
    EXPECT_EQ(manager.m_PropLayer, c.loaded) << c.stored;
    EXPECT_EQ(m_Player.Variable("prop layer"), c.loaded) << c.stored;
  }
  // The depth has a lower limit of 1: 0 and -3 are raised to it, while 3 stays.
  for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{3, 3}}) {
    m_Player.SetVariable("primitive depth", c.stored);
    manager.LoadSettings();
    EXPECT_EQ(manager.m_PrimitiveDepth, c.loaded) << c.stored;
    EXPECT_EQ(m_Player.Variable("primitive depth"), c.loaded) << c.stored;
  }
  // The 7 stored for the decals flag has to load as 1, which shows that flags are reduced to 0 or
  // 1. The flag for shapes is left out of this list on purpose.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, int32_t>>{
           {"edit tool", 6}, {"decal", 4}, {"show decals", 7}, {"show grid", 0}, {"level set", 2}})
    m_Player.SetVariable(name, value);
  // Setting the index writes the profile at once. The profile is then changed to 3 behind the
  // manager's back, so the load makes 3 current and remembers 1 as the previous set.
  manager.SetLevelSetIndex(1);
  EXPECT_EQ(m_Player.Variable("level set"), 1);
  m_Player.SetVariable("level set", 3);
  manager.LoadSettings();
  EXPECT_EQ(manager.m_EditTool, 6);
  EXPECT_EQ(manager.m_DecalIndex, 4);
  EXPECT_EQ(manager.m_bShowDecals, 1);
  EXPECT_EQ(manager.m_bShowShapes, 0);  // missing reads as 0
  EXPECT_EQ(manager.m_bShowGrid, 0);
  EXPECT_EQ(manager.m_LevelSetIndex, 3);
  EXPECT_EQ(manager.m_PreviousLevelSetIndex, 1);

  // Without a player nothing is read or written.
  m_Player.SetPlayer(false);
  // A load that fails leaves the fields as they were, which the edit tool still at 6 shows.
  EXPECT_FALSE(manager.LoadSettings());
  EXPECT_EQ(manager.m_EditTool, 6);
  EXPECT_EQ(manager.GetBoardScale(), 28.0f);
}

// The resets of the elements themselves are shown with the real elements (ElementResumeTest);
// here the level in progress tells whether a level started.
TEST_F(GameManagerFixture, AFreshStartStartsTheLevelAndAPauseStartsNothing) {
  ShowKeyProps();
  m_Player.SetVariable("flashcaste", 7);
  CGameManager& manager = GetGameManager();
  // The fixture leaves the manager idle, and going from idle to play counts as a fresh start.
  // Coming back from a pause, further down, does not.
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_EQ(m_Player.Variable("flashcaste"), 0) << "the rank's flash is over";
  EXPECT_TRUE(g_Log.empty());
  EXPECT_TRUE(LevelStarted()) << "score 0, then the level-start reset";
  EXPECT_TRUE(IsGamePlayFlagSet());
  EXPECT_EQ(GetGameManagerMode(), 5u);
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_PROPS);
  EXPECT_EQ(manager.GetMode(), CGameManager::MODE_LEVEL_EDIT_PROPS);
  EXPECT_EQ(manager.GetKeyProp(KEY_PROP_LEVEL), nullptr);
  manager.SetMode(CGameManager::MODE_IDLE);
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_NE(manager.GetKeyProp(KEY_PROP_LEVEL_TEXT), nullptr);

  // The starts above have wiped the level, so it gets played values again. Without them the check
  // after the pause could not tell whether a start had run.
  PlayOneLevel();
  manager.SetMode(CGameManager::MODE_PAUSE);
  EXPECT_FALSE(IsGamePlayFlagSet());
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_FALSE(LevelStarted());
  // The manager is already playing here, so this restart works without a change of mode.
  manager.StartCurrentLevel();
  EXPECT_TRUE(LevelStarted()) << "a script's restart";

  // Without a player the level in progress is left alone.
  m_Player.SetPlayer(false);
  PlayOneLevel();
  manager.SetMode(CGameManager::MODE_IDLE);
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_EQ(m_Level.m_CurrentLevelScore, kOldScore);
}

TEST_F(GameManagerFixture, EditingGlyphsRestartsTheLevelWhenThePlayersLevelSetChanges) {
  ShowKeyProps();
  CGameManager& manager = GetGameManager();
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_GLYPHS);
  EXPECT_TRUE(LevelStarted());  // entering with a level shown
  // This update runs before the level is marked as played again, so that anything done on first
  // seeing the level set can't be taken for a later restart.
  manager.Update(0.1f);
  PlayOneLevel();
  manager.Update(0.1f);
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_GLYPHS);  // already editing: no reset
  EXPECT_FALSE(LevelStarted());
  // The change is made in the profile and not through the manager, so the update has to notice it
  // by itself. One change gives one restart: the update after it leaves the replayed level alone.
  m_Player.SetVariable("level set", 4);
  manager.Update(0.1f);
  EXPECT_TRUE(LevelStarted());
  PlayOneLevel();
  manager.Update(0.1f);
  EXPECT_FALSE(LevelStarted());
  // The host was made on entering the mode and would outlive the test. With the pointer back at
  // null, the next entry makes a new one.
  delete manager.m_pShapeEditHost;
  manager.m_pShapeEditHost = nullptr;
}

TEST_F(GameManagerFixture, AResumeStartsNothingOnceAndTheNextStartIsFresh) {
  ShowKeyProps();
  CGameManager& manager = GetGameManager();
  // The flag is good for one start. The first start uses it up and leaves the level as played; the
  // ResetLevelObjects call that follows finds it cleared and wipes the level.
  manager.SetResumePending(true);
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_FALSE(LevelStarted());
  EXPECT_FALSE(manager.IsResumePending());
  manager.ResetLevelObjects();
  EXPECT_TRUE(LevelStarted());
}

TEST_F(GameManagerFixture, AResumedLevelKeepsItsFalconCountersAndHintTimingAndAFreshStartClearsThem) {
  ShowKeyProps();
  m_Level.m_NumFalconsGenerated = 3;
  m_Level.m_NumFalconLights = 2;
  m_Level.m_fFalconSecondsSinceLastGeneration = 7.5f;
  m_Level.m_ShapeHintEyeState = CLevelInProgress::HINT_FULL;
  m_Level.m_fTimeRemaining = 12.0f;
  m_Level.m_fFullHintTime = 20.0f;
  // Suspended and resumed: the clone is copied back.
  std::unique_ptr<CLevelInProgress> suspended(static_cast<CLevelInProgress*>(m_Level.Clone()));
  // The live object is wiped before the copy, so the values checked below can only have come back
  // from the clone.
  m_Level.ResetAllPropertiesToDefault();
  m_Level.CopyFrom(suspended.get());
  CGameManager& manager = GetGameManager();
  manager.SetResumePending(true);
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_EQ(m_Level.m_NumFalconsGenerated, 3u);
  EXPECT_EQ(m_Level.m_NumFalconLights, 2u);
  EXPECT_FLOAT_EQ(m_Level.m_fFalconSecondsSinceLastGeneration, 7.5f);
  EXPECT_EQ(m_Level.m_ShapeHintEyeState, CLevelInProgress::HINT_FULL);
  EXPECT_FLOAT_EQ(m_Level.m_fTimeRemaining, 12.0f);
  EXPECT_FLOAT_EQ(m_Level.m_fFullHintTime, 20.0f);
  // The resume was spent on the first start, so this second one from idle is fresh and clears the
  // same fields.
  manager.SetMode(CGameManager::MODE_IDLE);
  manager.SetMode(CGameManager::MODE_PLAY);
  EXPECT_EQ(m_Level.m_NumFalconsGenerated, 0u);
  EXPECT_EQ(m_Level.m_NumFalconLights, 0u);
  EXPECT_EQ(m_Level.m_ShapeHintEyeState, CLevelInProgress::HINT_NO_POWER_UP);
  EXPECT_FLOAT_EQ(m_Level.m_fTimeRemaining, 0.0f);
}

TEST_F(GameManagerFixture, MissingKeyPropsAreSkippedAndEditingPropsForgetsTheLevel) {
  CGameManager& manager = GetGameManager();
  manager.SetMode(CGameManager::MODE_PLAY);  // nothing shown: only the level in progress
  EXPECT_TRUE(LevelStarted());
  // With no layout on the stack there is no level prop to ask, and -1 is the answer for no grid
  // type.
  EXPECT_EQ(manager.GetCurrentGridType(), -1);
  EXPECT_EQ(manager.GetLevelProp(), nullptr);
  EXPECT_EQ(manager.GetObelisk(), nullptr);

  ShowKeyProps();
  // Entering this mode fills the table but drops the level, both from the table and from the
  // separate global. The explicit search afterwards brings it back in both places.
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_PROPS);
  EXPECT_EQ(manager.GetKeyProp(KEY_PROP_LEVEL), nullptr);
  EXPECT_EQ(GetGameManagerLevelProp(), nullptr);
  EXPECT_NE(manager.GetKeyProp(KEY_PROP_OBELISK), nullptr);
  manager.FindKeyProps();
  EXPECT_NE(manager.GetKeyProp(KEY_PROP_LEVEL), nullptr);
  EXPECT_EQ(GetGameManagerLevelProp(), manager.GetKeyProp(KEY_PROP_LEVEL));
}

TEST_F(GameManagerFixture, TheConveyorAndLevelTextAreFoundAsKeyProps) {
  // GetConveyor and GetLevelText return the real types, which the spies are not, so these two
  // entries are pointed at the real classes.
  SetKeyPropClassNameForTest(KEY_PROP_CONVEYOR, "CPropTazelShapeConveyor");
  SetKeyPropClassNameForTest(KEY_PROP_LEVEL_TEXT, "CPropTazelLevelText");
  CGameManager& manager = GetGameManager();
  manager.FindKeyProps();
  EXPECT_EQ(manager.GetConveyor(), nullptr);
  EXPECT_EQ(manager.GetLevelText(), nullptr);
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  auto* conveyor = new CPropTazelShapeConveyor;
  auto* text = new CPropTazelLevelText;
  layer->AddProp(conveyor);
  layer->AddProp(text);
  GetPlayfieldStack().Push(layout);
  manager.FindKeyProps();
  EXPECT_EQ(manager.GetConveyor(), conveyor);
  EXPECT_EQ(manager.GetLevelText(), text);
}

// Keeps each mouse sample as x, y, left and right, with the buttons as 1 or 0, so that a whole
// call can be compared as one vector. The recording flag is public so that a test can switch it
// off midway.
class RecordingSpy : public CGhostRecorder {
 public:
  bool IsRecording() override { return m_bRecording; }
  void RecordMouse(int32_t x, int32_t y, bool left, bool right) override {
    m_Calls.push_back({x, y, left ? 1 : 0, right ? 1 : 0});
  }
  bool m_bRecording = true;
  std::vector<std::vector<int32_t>> m_Calls;
};

TEST_F(GameManagerFixture, PlayingAndEditingGlyphsFeedARecordingRecorderTheMouse) {
  RecordingSpy recorder;
  SetGhostRecorder(&recorder);
  // The first argument holds the button bits to set and the second those to clear. This puts the
  // left button down and the right one up, which is why the samples below end in 1, 0.
  GetMouse()->SetButtonBits(1, 2);
  CGameManager& manager = GetGameManager();
  manager.Update(0.1f);  // idle
  EXPECT_TRUE(recorder.m_Calls.empty());
  manager.SetMode(CGameManager::MODE_PLAY);
  manager.Update(0.1f);
  manager.SetMode(CGameManager::MODE_PAUSE);
  manager.Update(0.1f);
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_GLYPHS);
  manager.Update(0.1f);
  recorder.m_bRecording = false;
  manager.Update(0.1f);
  // The recorder is a local, and a failed ASSERT returns from the test at once. Taking it off
  // before the checks keeps the shared pointer from outliving it.
  SetGhostRecorder(nullptr);
  GetMouse()->SetButtonBits(0, 1);
  // Five updates ran: idle, play, pause, glyph editing, and glyph editing with the recording
  // switched off. Only the second and the fourth leave a sample.
  ASSERT_EQ(recorder.m_Calls.size(), 2u);  // playing and editing glyphs, while recording
  int32_t x = 0;
  int32_t y = 0;
  GetMouse()->GetPosition(&x, &y);
  EXPECT_EQ(recorder.m_Calls[0], (std::vector<int32_t>{x, y, 1, 0}));
  EXPECT_EQ(recorder.m_Calls[1], recorder.m_Calls[0]);
}

TEST_F(GameManagerFixture, EditingGlyphsMakesTheHostOnceAndClearingTheSelectionReleasesItsShape) {
  CGameManager& manager = GetGameManager();
  delete manager.m_pShapeEditHost;  // as at program start
  manager.m_pShapeEditHost = nullptr;
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_GLYPHS);
  CShapeEditHost* host = manager.GetShapeEditHost();
  ASSERT_NE(host, nullptr);
  manager.SetMode(CGameManager::MODE_IDLE);
  // Entering the mode a second time must not replace the host, or pointers to the first one would
  // go stale.
  manager.SetMode(CGameManager::MODE_LEVEL_EDIT_GLYPHS);
  EXPECT_EQ(manager.GetShapeEditHost(), host);
  CPropShape shape;
  // Binding does two things that the next checks tell apart: the host gets the shape to edit, and
  // the shape joins the selection. Clearing the selection must then undo both.
  manager.BindShape(&shape);
  EXPECT_TRUE(host->HasShape());
  EXPECT_TRUE(GetGlyphSelection().Contains(&shape));
  GetGlyphSelection().Clear();
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);
  EXPECT_FALSE(host->HasShape());
  {
    // This prop is destroyed at the end of the block while it is still bound and selected, so
    // neither the host nor the selection may keep a plain pointer to it.
    CPropShape gone;
    manager.BindShape(&gone);
  }
  EXPECT_FALSE(host->HasShape()) << "held weakly";
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u) << "held weakly";
}

TEST_F(GameManagerFixture, TheManagerPropIsTheManagersUpdateDrawAndMessages) {
  ClassInfo* info = GetClassList()->Find("CPropTazelGameManager");
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->GetCategory().GetText(), "Tazel");
  // The prop is made through the class list and not with new, so the test also covers its
  // registration under that name.
  CObject* object = info->CreateObject();
  auto* prop = dynamic_cast<CPropTazelGameManager*>(object);
  ASSERT_NE(prop, nullptr);
  CGameManager& manager = GetGameManager();
  // The manager's timer may hold time from earlier tests. Starting from zero, the 0.5 passed to
  // the prop shows up unchanged in the manager.
  manager.m_fPressTimer = 0.0f;
  prop->Update(0.5f);
  EXPECT_FLOAT_EQ(manager.m_fPressTimer, 0.5f);
  // Ctrl+D reaches the key handling in any mode.
  CProp selected;
  GetGlyphSelection().Add(&selected);
  GetKeyboard()->KeyDown(29);
  // With Control held, a letter arrives as its place in the alphabet, so D is 4. Key 29 is the
  // Control key pressed just above.
  CCharacterTypedMessage key(4);
  prop->HandleMessage(&key);
  GetKeyboard()->KeyUp(29);
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);
  EXPECT_EQ(key.m_Handled, 1);
  prop->Draw();  // not editing glyphs: draws nothing
  // The object was never put on a layer, so the test has to delete it itself.
  delete object;
}

// Undo history over a set of two levels of two glyphs, the first level current.
class GameManagerUndo : public GameManagerFixture {
 protected:
  void SetUp() override {
    GameManagerFixture::SetUp();
    auto* set = new CPropTazelLevelSet();
    set->SetName(DString("Edit"));
    for (uint32_t i = 0; i < 2; ++i) {
      auto* level = new CPropTazelLevelStyleSheet();
      // Naming a recently edited glyph creates it when it isn't there. Going from 1 to 0 therefore
      // leaves two glyphs with glyph 0 as the current one.
      level->SetRecentlyEditedGlyph(1);
      level->SetRecentlyEditedGlyph(0);
      set->InsertLevel(i, level);
    }
    m_Folder.Write("Resources/LevelSets/Edit.VarnelOrv", "");
    ASSERT_TRUE(set->SaveToFile(DString("Resources/LevelSets/Edit.VarnelOrv"), 0x20));
    delete set;
    SetUpLevelSetList();
    GetLevelSetList().GetCount();
    GetGameManager().SetLevelSetIndex(GetLevelSetList().Find("Edit", -1));
    m_Player.SetVariable("level index", 0);
    // A failed ASSERT in SetUp keeps the test body from running, so Rename and Name can use the
    // glyph without checking it for null.
    ASSERT_NE(Glyph(), nullptr);
    // The key of the last save stays in the manager. One left by an earlier test could make the
    // first save here merge into a step that no longer exists.
    GetGameManager().m_UndoCoalescingKey = 0;
  }
  void TearDown() override {
    CGameManager& manager = GetGameManager();
    m_Player.SetVariable("level index", 1);  // empties the history at the next check
    // CanUndo is called for its check and not for its answer: on seeing another level it drops the
    // stored glyph states. This has to happen while the level set is still loaded, before the
    // cache is destroyed.
    manager.CanUndo();
    m_Player.SetVariable("level index", 0);
    manager.CanUndo();
    CPropTazelLevelSetInfoCache::DestroyInstance();
    // The temporary folder goes away with the fixture, so the list is turned away from the set it
    // found there.
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    GameManagerFixture::TearDown();
  }
  // The glyph is fetched anew on each call because an undo puts another glyph object into the
  // level. A pointer kept across an undo would no longer be the current glyph.
  static CPropTazelGlyphStyleSheet* Glyph() {
    CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
    return level ? level->GetGlyph(-1) : nullptr;
  }
  static void Rename(const char* name) { Glyph()->SetName(DString(name)); }
  static std::string Name() { return Glyph()->GetName().GetText(); }

  testsupport::TempDataFolder m_Folder;
};

TEST_F(GameManagerUndo, UndoAndRedoSwapGlyphStatesAndANewChangeDropsTheRedo) {
  CGameManager& manager = GetGameManager();
  Rename("one");
  // A save point holds the state before a change, so it is taken first and the rename follows.
  // Undoing then turns "two" back into "one".
  manager.SaveUndoPoint(0);
  Rename("two");
  EXPECT_TRUE(manager.CanUndo());
  EXPECT_FALSE(manager.CanRedo());
  EXPECT_TRUE(manager.Undo());
  EXPECT_EQ(Name(), "one");
  EXPECT_FALSE(manager.CanUndo());
  EXPECT_FALSE(manager.Undo());
  EXPECT_TRUE(manager.Redo());
  EXPECT_EQ(Name(), "two");
  EXPECT_TRUE(manager.Undo());
  // After the last undo the glyph is "one" again with one redo state waiting. Saving here stores
  // one undo state and drops the redo, which leaves a count of 1.
  manager.SaveUndoPoint(0);  // a change after the undo
  EXPECT_FALSE(manager.CanRedo());
  EXPECT_EQ(manager.GetUndoCount(), 1u);
}

TEST_F(GameManagerUndo, TheHistoryKeepsFortyAndCoalescesRunsOfOneKind) {
  CGameManager& manager = GetGameManager();
  // Each pass names the glyph and then saves it, which makes 41 states from "0" to "40". The limit
  // of 40 pushes "0" out, so undoing all the way ends at "1".
  for (int i = 0; i < 41; ++i) {
    Rename(std::to_string(i).c_str());
    manager.SaveUndoPoint(0);
  }
  EXPECT_EQ(manager.GetUndoCount(), 40u);
  while (manager.Undo()) {
  }
  EXPECT_EQ(Name(), "1");  // the oldest kept state

  // Saves with key 0 each made a step of their own above. Two moves in a row share one step, and
  // the rotation has a different key and so begins a second.
  manager.SaveUndoPoint(CGameManager::UNDO_MOVE);
  manager.SaveUndoPoint(CGameManager::UNDO_MOVE);  // two nudges
  EXPECT_EQ(manager.GetUndoCount(), 1u);           // the forty redo states went first
  manager.SaveUndoPoint(CGameManager::UNDO_ROTATE);
  EXPECT_EQ(manager.GetUndoCount(), 2u);

  // Another glyph: the history is emptied before the next undo.
  GetCurrentLevelStyleSheet()->SetRecentlyEditedGlyph(1);
  EXPECT_FALSE(manager.CanUndo());
  EXPECT_EQ(manager.GetUndoCount(), 0u);
  GetCurrentLevelStyleSheet()->SetRecentlyEditedGlyph(0);
}

}  // namespace
