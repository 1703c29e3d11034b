// The glyph editor's script vocabulary over a level set of one level of three glyphs.
#include "editor/LevelEditorVocabulary.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/TestFont.h"
#include "editor/PropertyWindow.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardState.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelSetCache.h"
#include "game/LevelSetContent.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/TestPlayerData.h"
#include "game/manager/GameManager.h"
#include "game/manager/GameManagerVocabulary.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"
#include "player/LevelInProgress.h"
#include "playfield/ABTransition.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/GenericExpressions.h"
#include "script/PropButton.h"
#include "script/PropFrameSequence.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"
#include "support/TestSupport.h"
#include "ui/ScreenWindow.h"

namespace {

// Runs one statement in a fresh context, so nothing carries over between calls. `prop` plays the
// part of the prop the script belongs to; statements that work on the manager or the level alone
// are run with null.
void Exec(CStatement& statement, CProp* prop = nullptr) {
  ScriptExecutionContext context;
  context.m_pProp = prop;
  statement.Execute(context);
}

// Evaluates in a fresh context, like Exec. The result can be true, false or empty; empty means
// that the expression had no answer for this prop, and tests must tell it from false with IsEmpty.
CExpressionValue Evaluate(CExpression& expression, CProp* prop = nullptr) {
  ScriptExecutionContext context;
  context.m_pProp = prop;
  CExpressionValue value;
  expression.Evaluate(context, value);
  return value;
}

TEST(LevelEditorVocabulary, EveryClassIsRegisteredWithItsCategoryAndProperties) {
  struct Case {
    const char* name;
    const char* category;
    // Only the properties the class adds itself, in the order they were registered; inherited ones
    // are left out.
    std::vector<std::string> properties;
  };
  const char* const kNone = "Miscellaneous";  // the registry's name for no category of its own
  // clang-format off
  const Case cases[] = {
      {"CStatementSetGameManagerMode", "Tazel", {"Mode To Set"}},
      {"CExpressionIsInGameManagerModePlay", "Tazel", {}},
      {"CStatementSetGameManagerLevelSet", "Tazel", {"Level Set", "Optional Level Set Index Expression"}},
      {"CStatementClearGameManagerSelection", "Tazel Editor", {}},
      {"CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection", "Tazel", {}},
      {"CStatementOpenPropertyEditorWindow", kNone, {}},
      {"CStatementOpenPropertyEditorGlyph", kNone, {}},
      {"CStatementClosePropertyEditor", kNone, {}},
      {"CStatementSetEditorColorToMyColor", "Tazel Editor", {}},
      {"CStatementSetMyColorToEditorColor", "Tazel Editor", {}},
      {"CExpressionIsMyColorTheEditorColor", "Tazel Editor", {}},
      {"CStatementSetMyLineWidthToEditorLineWidth", "Tazel Editor", {}},
      {"CStatementSetMyOutlineColorToEditorOutlineColor", "Tazel Editor", {}},
      {"CStatementSetMyParticleIndexToEditorParticleIndex", "Tazel Editor", {}},
      {"CStatementSetEditorParticleIndexToMyParticleIndex", "Tazel Editor", {}},
      {"CStatementAddMetaShapeToLevel", "Tazel Editor", {}},
      {"CStatementDeleteMetaShapeFromLevel", "Tazel Editor", {}},
      {"CStatementSetMetaShapeIndexOfCurrentMetaShapeToMetaShapeIndexOfMetaShapeDisplayClosestToThisProp",
       "Tazel Editor", {}},
      {"CExpressionIsNearestMetaShapeDiplayMetaShapeIndexTheCurrentMetaShapeIndex", "Tazel Editor", {}},
      {"CStatementClearMetaShapeDisplayCompleted", "Tazel Editor", {}},
      {"CStatementSaveCurrentLevelSet", "Tazel Editor", {}},
      {"CStatementDeleteGlyphFromLevel", "Tazel Editor", {}},
      {"CStatementAddGlyphToLevel", "Tazel Editor", {}},
      {"CStatementMoveGlyphUp", "Tazel Editor", {}},
      {"CStatementMoveGlyphDown", "Tazel Editor", {}},
      {"CStatementTestTransition", "Tazel Editor", {"Test Next Glyph Transition"}},
      {"CStatementOpenLevelSetEditorWindow", kNone, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ClassInfo* info = GetClassList()->Find(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    // A std::string cannot be built from a null pointer, so a category without text is compared as
    // "".
    EXPECT_EQ(std::string(info->GetCategory().GetText() ? info->GetCategory().GetText() : ""), c.category)
        << c.name;
    // The stored version folds in the own properties and the parent's: 1.0 declared.
    EXPECT_FLOAT_EQ(info->GetVersion(),
                    1.0f + 7.0f * float(c.properties.size()) + 3.0f * info->GetParent()->GetVersion())
        << c.name;
    std::vector<std::string> own;
    // Inherited properties come first in the list, so the class's own start at the inherited
    // count.
    for (uint32_t i = info->GetInheritedPropertyCount(); i < info->GetPropertyCount(); ++i)
      own.emplace_back(info->GetProperty(i)->GetName().GetText());
    EXPECT_EQ(own, c.properties) << c.name;
    const bool statement = info->IsDerivedFrom(CStatement::SGetClassInfo());
    EXPECT_TRUE(statement || info->IsDerivedFrom(CExpression::SGetClassInfo())) << c.name;
  }
}

TEST(LevelEditorVocabulary, PlayModeIsModeFiveOnly) {
  CGameManager& manager = GetGameManager();
  // The manager is shared by the tests, so its mode is saved here and put back at the end.
  const int32_t before = manager.m_Mode;
  CExpressionIsInGameManagerModePlay expression;
  for (int32_t mode = 0; mode <= 5; ++mode) {
    manager.m_Mode = mode;
    CExpressionValue value = Evaluate(expression);
    EXPECT_EQ(value.IsTrue(), mode == CGameManager::MODE_PLAY) << "mode " << mode;
  }
  manager.m_Mode = before;
}

// Builds a set "Edit" of one level with glyphs a, b and c, saves it in a temporary folder and has
// the level set list load it again. The tests then edit the loaded set through script statements
// and read the outcome with Level() and Names(). Much of the state is global, namely the manager,
// the selection, the playfield stack and the level set list, so TearDown has to undo all of it.
class LevelEditorVocabularyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* set = new CPropTazelLevelSet();
    set->SetName(DString("Edit"));
    auto* level = new CPropTazelLevelStyleSheet();
    for (const char* name : {"a", "b", "c"}) {
      auto* glyph = new CPropTazelGlyphStyleSheet();
      glyph->SetName(DString(name));
      // Inserting at the current count appends, which gives the order a, b, c.
      level->InsertGlyph(level->GetNumGlyphs(), glyph);
    }
    set->InsertLevel(0, level);
    m_Folder.Write("Resources/LevelSets/Edit.VarnelOrv", "");
    ASSERT_TRUE(set->SaveToFile(DString("Resources/LevelSets/Edit.VarnelOrv"), 0x20));
    // Only the file is left after this, so the level the tests see has been read back from it.
    delete set;
    CLevelInProgress::SetInstanceForTest(&m_InProgress);
    m_Player.SetVariable("level index", 0);
    SetUpLevelSetList();
    // The result is dropped: the call is made for its effect on the list, ahead of the Find on the
    // next line.
    GetLevelSetList().GetCount();
    GetGameManager().SetLevelSetIndex(GetLevelSetList().Find("Edit", -1));
    ASSERT_NE(Level(), nullptr);
    ASSERT_EQ(Names(), "abc");
  }
  void TearDown() override {
    // The selection holds plain pointers to props, some of them in the loaded level, so it is
    // emptied before the cache is destroyed.
    GetGlyphSelection().Clear();
    CGameManager& manager = GetGameManager();
    // The manager outlives the fixture, and this slot may point at its member m_LevelProp.
    manager.m_pKeyProps[KEY_PROP_LEVEL] = nullptr;
    manager.m_Mode = CGameManager::MODE_IDLE;
    CLevelInProgress::SetInstanceForTest(nullptr);
    GetPlayfieldStack().Clear();
    CPropTazelLevelSetInfoCache::DestroyInstance();
    // Points the shared list away from this test's temporary folder, so that later tests do not
    // find the set "Edit" in it.
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
  }

  static CPropTazelLevelStyleSheet* Level() { return GetCurrentLevelStyleSheet(); }
  // Joins the glyph names in order, so one string such as "bac" shows the whole arrangement. It
  // needs a current level, which is why SetUp asserts Level() before calling it.
  static std::string Names() {
    std::string out;
    for (uint32_t i = 0; i < Level()->GetNumGlyphs(); ++i)
      out += Level()->GetGlyph(int32_t(i))->GetName().GetText();
    return out;
  }
  // Puts the level prop in the manager's slot where the statements look for it. Tests call this
  // only when they want the prop found; setting the slot back to null covers the case without one.
  void CacheLevelProp() { GetGameManager().m_pKeyProps[KEY_PROP_LEVEL] = &m_LevelProp; }
  // The layout the editor's props stand on, with the given props.
  void ShowLayout(std::initializer_list<CProp*> props) {
    // Layout and layer are handed to the playfield stack, which TearDown clears; the caller passes
    // props made with new and does not delete them.
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    layout->AddLayer(layer);
    for (CProp* prop : props) layer->AddProp(prop);
    GetPlayfieldStack().Push(layout);
  }

  testsupport::TempDataFolder m_Folder;
  gametest::TestPlayers m_Player;
  CLevelInProgress m_InProgress;
  CPropTazelLevel m_LevelProp;
};

TEST_F(LevelEditorVocabularyFixture, AnIndexExpressionPicksTheLevelSetOverTheNamedOne) {
  CStatementSetGameManagerLevelSet statement;
  // The named set is 0 and the expression says 3, so the two choices cannot be confused in the
  // result.
  statement.m_LevelSet = 0;
  auto* three = new CExpressionNumber;
  three->m_fValue = 3.0f;
  statement.m_pIndexExpression = three;
  Exec(statement);
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), 3);
  // The choice is also written to the player's "level set" variable, not just to the manager.
  EXPECT_EQ(m_Player.Variable("level set"), 3);
}

TEST_F(LevelEditorVocabularyFixture, GlyphListEditsKeepTheEditedIndexAndStopAtTheEnds) {
  CacheLevelProp();
  struct Case {
    uint32_t edited;
    bool up;
    const char* after;
  };
  const Case moves[] = {
      {0, true, "abc"},   // the first cannot move up
      {2, false, "abc"},  // the last cannot move down
      {1, true, "bac"},
      {1, false, "acb"},
  };
  for (const Case& c : moves) {
    // The recently edited index is what tells the statements which glyph to act on.
    Level()->SetRecentlyEditedGlyph(c.edited);
    const std::string before = Names();
    CStatementMoveGlyphUp up;
    CStatementMoveGlyphDown down;
    if (c.up)
      Exec(up);
    else
      Exec(down);
    EXPECT_EQ(Names(), c.after) << c.edited << (c.up ? " up" : " down");
    // The index names a place and does not travel with the glyph: moving b up from 1 gives "bac",
    // and 1 now means a. That is why running the same move a second time restores "abc" below.
    EXPECT_EQ(Level()->GetRecentlyEditedGlyph(), c.edited);
    // Put the order back for the next case.
    if (Names() != before) c.up ? Exec(up) : Exec(down);
  }

  Level()->SetRecentlyEditedGlyph(0);
  CStatementAddGlyphToLevel add;
  Exec(add);
  // With index 0 edited the new glyph goes in at 1: a, new, b, c.
  EXPECT_EQ(Level()->GetNumGlyphs(), 4u);
  EXPECT_EQ(Level()->GetGlyph(0)->GetName(), DString("a"));
  EXPECT_EQ(Level()->GetGlyph(2)->GetName(), DString("b"));  // a fresh glyph after the edited one
  EXPECT_EQ(Level()->GetRecentlyEditedGlyph(), 0u);

  CStatementDeleteGlyphFromLevel remove;
  // Index 1 is the fresh glyph, so deleting it brings back "abc".
  Level()->SetRecentlyEditedGlyph(1);
  Exec(remove);
  EXPECT_EQ(Names(), "abc");

  // Without the level prop nothing is added or moved; a delete needs only the level.
  GetGameManager().m_pKeyProps[KEY_PROP_LEVEL] = nullptr;
  Level()->SetRecentlyEditedGlyph(1);
  Exec(add);
  CStatementMoveGlyphUp up;
  Exec(up);
  EXPECT_EQ(Names(), "abc");
  Exec(remove);
  // Index 1 is b, since the add and the move before it did nothing.
  EXPECT_EQ(Names(), "ac");
}

TEST_F(LevelEditorVocabularyFixture, AGlyphListChangeLetsGoOfTheSelectionAndTheUndoHistory) {
  CacheLevelProp();
  CGameManager& manager = GetGameManager();
  Level()->SetRecentlyEditedGlyph(1);
  auto* prop = new CPropShape;
  Level()->GetGlyph(1)->AddProp(1, prop);
  GetGlyphSelection().Add(prop);
  // The key sits on the shared manager, so it gets a known value before the save. The assertion
  // after it makes sure there is a history to lose.
  manager.m_UndoCoalescingKey = 0;
  manager.SaveUndoPoint(0);
  ASSERT_TRUE(manager.CanUndo());

  CStatementMoveGlyphUp up;
  Exec(up);
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);
  EXPECT_FALSE(manager.CanUndo()) << "the history was glyph b's, and index 1 is now glyph a";

  // Deleting the glyph that holds a selected prop leaves nothing pointing at it.
  Level()->SetRecentlyEditedGlyph(0);
  // The move left "bac", so index 0 is glyph b, the one holding the prop; without it the names
  // read "ac".
  GetGlyphSelection().Add(prop);
  CStatementDeleteGlyphFromLevel remove;
  Exec(remove);
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);
  EXPECT_EQ(Names(), "ac");
}

// The phrases stay with the places of the glyphs, as the set's next read gives them, and an
// undone edit keeps the glyph's phrase.
TEST_F(LevelEditorVocabularyFixture, GlyphsKeepTheirPhrasesThroughListEditsAndUndo) {
  CacheLevelProp();
  // Puts a slash after each phrase, so a glyph with an empty phrase still shows as a bare slash.
  const auto Phrases = [] {
    std::string out;
    for (uint32_t i = 0; i < Level()->GetNumGlyphs(); ++i)
      out += std::string(Level()->GetGlyph(int32_t(i))->GetRevealText().GetText()) + "/";
    return out;
  };
  // There are four phrases for three glyphs; the fourth stays unused until a glyph is added.
  Level()->SetRevealText(DString("one | two | three | four"));
  Level()->DistributeRevealText();
  ASSERT_EQ(Phrases(), "one/two/three/");
  Level()->SetRecentlyEditedGlyph(0);
  CStatementAddGlyphToLevel add;
  Exec(add);
  // Phrases go by place: the fresh glyph at 1 takes "two", b moves on to "three", and c gets
  // "four".
  EXPECT_EQ(Phrases(), "one/two/three/four/");
  Level()->SetRecentlyEditedGlyph(1);
  CStatementMoveGlyphDown down;
  Exec(down);
  // The order was a, fresh, b, c, and moving index 1 down makes it a, b, fresh, c.
  ASSERT_EQ(Level()->GetGlyph(1)->GetName(), DString("b")) << "the fresh glyph did not move down";
  EXPECT_EQ(Phrases(), "one/two/three/four/");

  CGameManager& manager = GetGameManager();
  // Index 2 is the fresh glyph, whose phrase "three" has to survive both the undo and the redo.
  Level()->SetRecentlyEditedGlyph(2);
  manager.m_UndoCoalescingKey = 0;
  manager.SaveUndoPoint(CGameManager::UNDO_NONE);
  ASSERT_TRUE(manager.Undo());
  EXPECT_EQ(Phrases(), "one/two/three/four/");
  ASSERT_TRUE(manager.Redo());
  EXPECT_EQ(Phrases(), "one/two/three/four/");
}

TEST_F(LevelEditorVocabularyFixture, TheTransitionTestPlaysNothingOnTheLastGlyph) {
  // The preview's pictures need a board; index 0 of the sequences names none.
  struct CBoard : CSequence {
    CBoard() { m_Frame.Create(40, 40, 32); }
    // This local type has no class info of its own, so it reports that of its base.
    ClassInfo* GetClassInfo() const override { return CSequence::SGetClassInfo(); }
    // Null beyond index 0 agrees with the frame count of 1.
    CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
    uint32_t GetFrameCount() override { return 1; }
    CFrame m_Frame;
  };
  // In an empty list the board would land at index 0 and count as none, so a placeholder takes
  // that place first.
  if (GetSequenceList().GetCount() == 0) GetSequenceList().AddWithObject(new CBoard, DString("!None"));
  // The sequence list is shared and keeps its entries, so the board is added only if its name is
  // not there yet.
  if (GetSequenceList().Find("Vocabulary Board") < 0)
    GetSequenceList().AddWithObject(new CBoard, DString("Vocabulary Board"));
  m_LevelProp.SetBoardSequence(GetSequenceList().Find("Vocabulary Board"));
  CacheLevelProp();
  for (uint32_t g = 0; g < 3; ++g)
    for (const char* slot : {"Reveal", "Next Glyph"}) {
      // Every glyph gets both transitions, each a separate object. A missing transition therefore
      // cannot be the reason why the last glyph plays nothing.
      auto* descriptor = dynamic_cast<CObjectPointerProperty*>(
          CPropTazelGlyphStyleSheet::SGetClassInfo()->FindProperty(slot));
      ASSERT_NE(descriptor, nullptr) << slot;
      descriptor->SetPointer(Level()->GetGlyph(int32_t(g)), new CABAlphaTransition);
    }
  CStatementTestTransition test;
  test.m_bTestNextGlyphTransition = 1;
  // Index 2 is the last of three glyphs, so there is no next one to pass to, even with the
  // next-glyph option on.
  Level()->SetRecentlyEditedGlyph(2);
  Exec(test);
  EXPECT_FALSE(m_LevelProp.IsTransitionPreviewShown());
  GetGameManager().m_pKeyProps[KEY_PROP_LEVEL] = nullptr;
  // Index 0 does have a next glyph, so here the missing level prop is the only thing that stops
  // the preview.
  Level()->SetRecentlyEditedGlyph(0);
  Exec(test);  // no cached level prop
  EXPECT_FALSE(m_LevelProp.IsTransitionPreviewShown());
  CacheLevelProp();
  Exec(test);
  // The same statement plays once the prop is back, which shows that the two refusals above did
  // not come from the setup.
  EXPECT_TRUE(m_LevelProp.IsTransitionPreviewShown());
}

TEST_F(LevelEditorVocabularyFixture, ColoursMoveBetweenMyPropAndTheEditor) {
  CGameManager& manager = GetGameManager();
  // The two colours differ in each channel, alpha included, so comparing whole ARGB values catches
  // any channel that was not copied.
  const CColor red = CColor::CColorRGBA(200, 10, 20, 255);
  const CColor blue = CColor::CColorRGBA(5, 6, 250, 128);
  manager.m_FillColour = red;

  CPropButton button;
  CStatementSetMyColorToEditorColor toMine;
  Exec(toMine, &button);
  EXPECT_EQ(button.GetDrawColour().GetARGB(), red.GetARGB());
  EXPECT_EQ(button.m_Color.GetARGB(), red.GetARGB()) << "the fill colour too";

  CExpressionIsMyColorTheEditorColor same;
  EXPECT_TRUE(Evaluate(same, &button).IsTrue());
  manager.m_FillColour = blue;
  // Different colours give a real value that is false, unlike the shape below, for which there is
  // no value at all.
  CExpressionValue differs = Evaluate(same, &button);
  EXPECT_FALSE(differs.IsEmpty());
  EXPECT_FALSE(differs.IsTrue());
  CPropShape shape;
  EXPECT_TRUE(Evaluate(same, &shape).IsEmpty()) << "no value for a prop that is no button";

  CStatementSetEditorColorToMyColor toEditor;
  Exec(toEditor, &button);
  EXPECT_EQ(manager.m_FillColour.GetARGB(), red.GetARGB());
  Exec(toEditor, &shape);  // no button: nothing
  EXPECT_EQ(manager.m_FillColour.GetARGB(), red.GetARGB());

  // The outline is blue while the fill is red again, so a statement that took the wrong one would
  // show.
  manager.m_OutlineColour = blue;
  manager.m_fLineWidth = 7.5f;
  CStatementSetMyOutlineColorToEditorOutlineColor outline;
  CStatementSetMyLineWidthToEditorLineWidth width;
  // Taking the editor's colour works for a shape as well, although comparing with it and giving a
  // colour to it need a button.
  Exec(toMine, &shape);
  Exec(outline, &shape);
  Exec(width, &shape);
  EXPECT_EQ(shape.m_FillColour.GetARGB(), red.GetARGB());
  EXPECT_EQ(shape.m_OutlineColour.GetARGB(), blue.GetARGB());
  EXPECT_FLOAT_EQ(shape.m_fOutlineWidth, 7.5f);
}

TEST_F(LevelEditorVocabularyFixture, MyParticleIndexBecomesTheEditors) {
  CGameManager& manager = GetGameManager();
  manager.m_ParticleIndex = 9;
  CPropShape bare;
  CStatementSetEditorParticleIndexToMyParticleIndex take;
  Exec(take, &bare);
  EXPECT_EQ(manager.m_ParticleIndex, 9) << "no particle system: unchanged";
  CPropShape carrier;
  // Passing true makes the particle system when the prop has none, so the result can be used at
  // once.
  CPropPluginParticleSystem::FindForProp(&carrier, true)->m_ParticleSystem = 4;
  Exec(take, &carrier);
  EXPECT_EQ(manager.m_ParticleIndex, 4);
  // The manager is shared, and TearDown does not reset this index.
  manager.m_ParticleIndex = 0;
}

TEST_F(LevelEditorVocabularyFixture, MetaShapesAreAddedAfterTheCurrentAndSetFromTheNearestDisplay) {
  CacheLevelProp();
  for (uint32_t m : {5u, 6u, 7u}) Level()->AddMetaShape(m);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // Index 1 is the entry 6. The add below must put its new 0 right after it, at index 2, and leave
  // the current index where it is.
  board->SetCurrentMetaShapeIndex(1);
  auto list = [] {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < Level()->GetNumMetaShapesForGrid(); ++i)
      out.push_back(Level()->GetMetaShapeForGrid(i));
    return out;
  };

  CStatementAddMetaShapeToLevel add;
  Exec(add);
  EXPECT_EQ(list(), (std::vector<uint32_t>{5, 6, 0, 7}));

  auto* nearDisplay = new CPropTazelMetaShapeDisplay;
  nearDisplay->SetPosition(FPoint{110.0f, 100.0f});
  nearDisplay->m_OptionalMetaShape = 12;
  auto* farDisplay = new CPropTazelMetaShapeDisplay;
  farDisplay->SetPosition(FPoint{300.0f, 100.0f});
  farDisplay->m_OptionalMetaShape = 13;
  // The near display is 10 away from the prop at (100, 100) and the far one 200. The far one is
  // listed first, so merely taking the first display found would fail.
  ShowLayout({farDisplay, nearDisplay});
  CPropShape me;
  me.SetPosition(FPoint{100.0f, 100.0f});

  CExpressionIsNearestMetaShapeDiplayMetaShapeIndexTheCurrentMetaShapeIndex isCurrent;
  // The nearest display shows 12 while the current entry is 6.
  EXPECT_FALSE(Evaluate(isCurrent, &me).IsTrue());
  CStatementSetMetaShapeIndexOfCurrentMetaShapeToMetaShapeIndexOfMetaShapeDisplayClosestToThisProp take;
  Exec(take, &me);
  // The entry at the current index is replaced, 6 by 12, and the list keeps its length.
  EXPECT_EQ(list(), (std::vector<uint32_t>{5, 12, 0, 7}));
  EXPECT_TRUE(Evaluate(isCurrent, &me).IsTrue());

  CStatementDeleteMetaShapeFromLevel remove;
  Exec(remove);
  EXPECT_EQ(list(), (std::vector<uint32_t>{5, 0, 7}));
  // Four deletes meet three entries. The list shrinks below the starting index 1 on the way, so
  // the last entry, at 0, must still be found and removed.
  for (int i = 0; i < 4; ++i) Exec(remove);  // the last one finds the list empty
  EXPECT_TRUE(list().empty());

  GetGameManager().m_pKeyProps[KEY_PROP_LEVEL] = nullptr;
  EXPECT_TRUE(Evaluate(isCurrent, &me).IsEmpty()) << "no value without the level prop";
  board->SetCurrentMetaShapeIndex(0);
}

TEST_F(LevelEditorVocabularyFixture, PropertyWindowsOnTheLevelAndGlyphAreOwnedByTheLevelSet) {
  CTestFont font;
  CJWindow::SetDefaultFont(&font);
  CScreenWindow root(nullptr, nullptr);  // where property windows open
  root.SetRectXYWH(0, 0, 800, 600);

  Level()->SetRecentlyEditedGlyph(1);
  CStatementOpenPropertyEditorGlyph glyph;
  Exec(glyph);
  CEditorPropertyWindow* window = GetCurrentPropertyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetEditedObject(), Level()->GetGlyph(1));
  // A glyph is edited as part of its set, so the set is the owner for the glyph's window and for
  // the level's alike.
  EXPECT_EQ(window->GetOwner(), GetCurrentLevelSet()) << "the object its close saves";
  CStatementOpenPropertyEditorWindow level;
  Exec(level);
  ASSERT_NE(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Level());
  EXPECT_EQ(GetCurrentPropertyWindow()->GetOwner(), GetCurrentLevelSet());
  CStatementClosePropertyEditor close;
  Exec(close);
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  Exec(close);  // none open

  // Closed windows are deleted and the root emptied while the local font still exists; the global
  // font pointer is cleared last, before the font goes out of scope.
  DeleteClosedPropertyWindows();
  root.CloseChildren();
  ClearPropertyHistory();
  CJWindow::SetDefaultFont(nullptr);
}

TEST_F(LevelEditorVocabularyFixture, SavingTheSetWritesItsFileAndAFailedSaveSaysSo) {
  const std::string file = "Resources/LevelSets/Edit.VarnelOrv";
  // Registered as the game registers it, so that a save finds the set's file.
  GetLevelSetList().SetSource("VarnelOrv", "Resources/LevelSets", 0);
  GetLevelSetList().GetCount();
  // The list has a new source, so the set is looked up and chosen again before Level() is used.
  GetGameManager().SetLevelSetIndex(GetLevelSetList().Find("Edit", -1));
  ASSERT_NE(Level(), nullptr);
  Level()->GetGlyph(0)->SetName(DString("renamed"));
  // Collects the message boxes raised while it is in scope, so the same object shows none after
  // the good save and one after the failed save.
  testsupport::FatalCapture capture;
  CStatementSaveCurrentLevelSet save;
  Exec(save);
  EXPECT_TRUE(capture.Boxes().empty());
  EXPECT_NE(m_Folder.Read(file).find("renamed"), std::string::npos);

  // A folder where the file was: the save cannot replace it.
  std::filesystem::remove(m_Folder.File(file));
  // A directory under the file's name makes the write fail without depending on file permissions.
  std::filesystem::create_directory(m_Folder.File(file));
  Exec(save);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Text, "The level set \"Edit\" could not be saved.");
}

TEST_F(LevelEditorVocabularyFixture, TheTrashDeletesWhatFollowsTheMouseAndKeepsTheSelection) {
  CGameManager& manager = GetGameManager();
  manager.m_pAttachedDecal = new CPropDecal;
  manager.m_pAttachedMarker = new CPropPositionMarker;
  // This prop is a local, so the trash must not delete it, and the selection has to let go of it
  // before the test returns; the clear statement at the end does that.
  CPropShape selected;
  GetGlyphSelection().Add(&selected);
  CStatementTrashPrimitiveOrShapeAttachedToMouseOrGroupSelection trash;
  Exec(trash);
  // The manager's pointers must be null after the trash, or they would be left pointing at deleted
  // props.
  EXPECT_EQ(manager.m_pAttachedDecal, nullptr);
  EXPECT_EQ(manager.m_pAttachedMarker, nullptr);
  EXPECT_EQ(GetGlyphSelection().GetCount(), 1u);
  CStatementClearGameManagerSelection clear;
  Exec(clear);
  EXPECT_EQ(GetGlyphSelection().GetCount(), 0u);
}

}  // namespace
