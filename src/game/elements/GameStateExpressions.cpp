/*
 * Answers script questions about the level set, level, board, belt and player by reading the
 * game's current state. An Evaluate here asks the game manager, the current lists or the profile
 * afresh and writes one value into out. Arguments come in two kinds, a nested expression that
 * yields an index at run time and a stored index into a resource list, and small helpers register
 * and read both. Much of the work lies in the fallbacks, because scripts also run without a level,
 * a set or a player. Depending on the expression, the answer is then an error text, a 0 or -1, or
 * out left untouched, and scripts can depend on which. The one cached fact is whether the level
 * editor's marker file exists.
 */
#include "game/elements/GameStateExpressions.h"

#include "core/FileUtils.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/MetaShape.h"
#include "game/ShapeSearch.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/MouseParty.h"
#include "game/elements/TazelRank.h"
#include "game/manager/GameManager.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "player/PlayerProfileSet.h"
#include "script/ExpressionValue.h"

namespace {

int g_MarkerFile = -1;  // unknown, 0 or 1

// The index is itself an expression, so a script may supply a constant or a computed value. The
// property may be left empty, in which case the pointer is null and EvaluateIndex reports it.
void RegisterIndex(ClassInfo* info, const char* name, uint32_t offset) {
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
}

// Stores an int32 index into the given list. The property keeps the list's address, so the list
// must outlive the class information.
void RegisterReference(ClassInfo* info, const char* name, uint32_t offset, VirtualArray* list) {
  info->SetCategory("Tazel");
  info->AddProperty(
      new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, nullptr));
}

void RegisterNothing(ClassInfo* info) { info->SetCategory("Tazel"); }

// Returns false and leaves out alone when the script gave no expression, so callers put their
// default in out first. True means only that an expression was there; its value still needs a
// range check.
bool EvaluateIndex(CExpression* argument, ScriptExecutionContext& context, int32_t& out) {
  if (argument == nullptr) return false;
  CExpressionValue value;
  argument->Evaluate(context, value);
  out = value.GetInt();
  return true;
}

// Takes the rank from the player's variables and lets an optional expression replace it. The order
// matters, since EvaluateIndex overwrites rank only when an expression is given. The gender always
// comes from the player, even when the rank asked for is not the player's own, and it is filled in
// before the sheet is looked up.
CTazelRankStyleSheet* RankSheet(CExpression* specific, ScriptExecutionContext& context,
                                CPlayerProfile& profile, int32_t& gender) {
  static const char* const kRank = "rank";
  static const char* const kGender = "gender";
  int32_t rank = profile.GetIntegerVariable(kRank);
  gender = profile.GetIntegerVariable(kGender);
  EvaluateIndex(specific, context, rank);
  return GetRankStyleSheetList().GetAt(rank);
}

// A negative index picks the first set, so -1 and 0 give the same answer. Callers still check for
// null.
CPropTazelLevelSet* SetAt(int32_t index) { return GetLevelSetList().GetAt(index < 0 ? 0 : index); }

}  // namespace

// For expressions without arguments: defines the registration function that IMPLEMENT_CLASS refers
// to, and sets just the category.
#define TAZEL_NO_PROPERTIES(Class) \
  void Class::RegisterProperties(ClassInfo* info) { RegisterNothing(info); }

void CExpressionGetLevelSetName::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  // The text "error" stands in for a missing set, so a script that shows the name displays
  // something visible.
  out.SetString(set ? set->GetName() : DString("error"));
}
TAZEL_NO_PROPERTIES(CExpressionGetLevelSetName)
IMPLEMENT_CLASS(CExpressionGetLevelSetName, 1.0f, &CExpressionGetLevelSetName::RegisterProperties);

void CExpressionGetNumberOfLevelSets::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetInt(GetLevelSetList().GetCount());
}
TAZEL_NO_PROPERTIES(CExpressionGetNumberOfLevelSets)
IMPLEMENT_CLASS(CExpressionGetNumberOfLevelSets, 1.0f, &CExpressionGetNumberOfLevelSets::RegisterProperties);

void CExpressionGetCurrentEditingLevel::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Without a set nothing is written, so the result is whatever out held on entry, not a 0 or -1.
  if (CPropTazelLevelSet* set = GetCurrentLevelSet()) out.SetInt(set->GetCurrentLevelIndex());
}
TAZEL_NO_PROPERTIES(CExpressionGetCurrentEditingLevel)
IMPLEMENT_CLASS(CExpressionGetCurrentEditingLevel, 1.0f,
                &CExpressionGetCurrentEditingLevel::RegisterProperties);

void CExpressionGetLevelName::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Asks for the style sheet only once a current set is known. The other level expressions keep
  // the same order.
  CPropTazelLevelStyleSheet* level = GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
  out.SetString(level ? level->GetName() : DString("error"));
}
TAZEL_NO_PROPERTIES(CExpressionGetLevelName)
IMPLEMENT_CLASS(CExpressionGetLevelName, 1.0f, &CExpressionGetLevelName::RegisterProperties);

void CExpressionGetNumberOfLevels::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  out.SetInt(set ? static_cast<int32_t>(set->GetNumLevels()) : 0);
}
TAZEL_NO_PROPERTIES(CExpressionGetNumberOfLevels)
IMPLEMENT_CLASS(CExpressionGetNumberOfLevels, 1.0f, &CExpressionGetNumberOfLevels::RegisterProperties);

void CExpressionGetNumberOfLevelsInSpecificLevelSet::Evaluate(ScriptExecutionContext&,
                                                              CExpressionValue& out) {
  CPropTazelLevelSet* set = SetAt(m_Reference);
  out.SetInt(set ? static_cast<int32_t>(set->GetNumLevels()) : 0);
}
void CExpressionGetNumberOfLevelsInSpecificLevelSet::RegisterProperties(ClassInfo* info) {
  RegisterReference(info, "Level Set",
                    PROPERTY_OFFSET(CExpressionGetNumberOfLevelsInSpecificLevelSet, m_Reference),
                    &GetLevelSetList());
}
IMPLEMENT_CLASS(CExpressionGetNumberOfLevelsInSpecificLevelSet, 1.0f,
                &CExpressionGetNumberOfLevelsInSpecificLevelSet::RegisterProperties);

// Looks up a puzzle's name in the current level and answers with a distinct text for each way it
// can fail, so a script's output shows which step went wrong.
void CExpressionGetGlyphName::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // -1 stands for no index. An expression that evaluates to -1 is therefore reported just like a
  // missing one.
  int32_t index = -1;
  const bool given = EvaluateIndex(m_pIndex, context, index);
  CPropTazelLevelStyleSheet* level = GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
  if (!given || index == -1 || !level) {
    out.SetString("error: no puzzle index");
    return;
  }
  // The cast folds both bounds into one test: -2 becomes 4294967294 and fails like any index that
  // is too large. With five glyphs, 0 to 4 pass.
  if (static_cast<uint32_t>(index) >= level->GetNumGlyphs()) {
    out.SetString("error: bad puzzle index");
    return;
  }
  CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(index);
  if (!glyph || glyph->GetName().IsEmpty()) {
    out.SetString("<No Puzzle Name>");
    return;
  }
  out.SetString(glyph->GetName());
}
void CExpressionGetGlyphName::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Glyph Index", PROPERTY_OFFSET(CExpressionGetGlyphName, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionGetGlyphName, 1.0f, &CExpressionGetGlyphName::RegisterProperties);

void CExpressionGetCurrentEditingGlyph::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
  // As with the current level, out stays untouched when there is no level to ask.
  if (level) out.SetInt(static_cast<int32_t>(level->GetRecentlyEditedGlyph()));
}
TAZEL_NO_PROPERTIES(CExpressionGetCurrentEditingGlyph)
IMPLEMENT_CLASS(CExpressionGetCurrentEditingGlyph, 1.0f,
                &CExpressionGetCurrentEditingGlyph::RegisterProperties);

// An index that was given must lie inside the level, while a missing one leaves the choice of
// glyph to the level by passing -1. The two differ: an expression that evaluates to -1 fails the
// range test and yields 0.
void CExpressionGetNumberOfPrimitives::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
  CPropTazelGlyphStyleSheet* glyph = nullptr;
  int32_t index = -1;
  // Empty on purpose: glyph stays null and the answer is 0. Testing the level first also means the
  // index expression is not evaluated when there is no level.
  if (!level) {
  } else if (EvaluateIndex(m_pIndex, context, index)) {
    if (static_cast<uint32_t>(index) < level->GetNumGlyphs()) glyph = level->GetGlyph(index);
  } else {
    glyph = level->GetGlyph(-1);
  }
  out.SetInt(glyph ? static_cast<int32_t>(glyph->GetNumPrimitives()) : 0);
}
void CExpressionGetNumberOfPrimitives::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Glyph Index", PROPERTY_OFFSET(CExpressionGetNumberOfPrimitives, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionGetNumberOfPrimitives, 1.0f,
                &CExpressionGetNumberOfPrimitives::RegisterProperties);

// Picks the title by the player's gender variable: 0 takes the male title, 1 the female one, and
// any other value builds a title from the male one.
void CExpressionPlayerRankTitle::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  int32_t gender = 0;
  CTazelRankStyleSheet* sheet = profile ? RankSheet(m_pIndex, context, *profile, gender) : nullptr;
  if (!sheet) {
    out.SetString("error");
    return;
  }
  if (gender == 0) {
    out.SetString(sheet->m_MaleTitle.m_Localized);
    return;
  }
  if (gender == 1) {
    DString title = sheet->m_FemaleTitle.m_Localized;
    // Removes the first "%s[female]" marker from the stored title, so the script does not show it.
    // The edit is made on a local string, not on the sheet.
    title.ReplaceFirstText("%s[female]", "");
    out.SetString(title);
    return;
  }
  DString title = sheet->m_MaleTitle.m_Localized;
  // The search ignores case and finds the letters inside words too: "Foreman" becomes
  // "ForePickle", while "Captain" has no match and becomes "Captain Pickle".
  if (title.FindTextNoCase("man") >= 0) {
    title.ReplaceAllNoCase("man", DString("Pickle"));
  } else {
    title.AppendText(" Pickle");
  }
  out.SetString(title);
}
void CExpressionPlayerRankTitle::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Optional Specific Rank Index", PROPERTY_OFFSET(CExpressionPlayerRankTitle, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionPlayerRankTitle, 1.0f, &CExpressionPlayerRankTitle::RegisterProperties);

void CExpressionPlayerRankDescription::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  int32_t gender = 0;
  CTazelRankStyleSheet* sheet = profile ? RankSheet(m_pIndex, context, *profile, gender) : nullptr;
  if (!sheet) {
    out.SetString("error");
    return;
  }
  // Two texts only: a gender other than 1 gets the male description, with none of the rewording
  // that the title goes through.
  out.SetString(gender == 1 ? sheet->m_FemaleDescription.m_Localized : sheet->m_MaleDescription.m_Localized);
}
void CExpressionPlayerRankDescription::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Optional Specific Rank Index",
                PROPERTY_OFFSET(CExpressionPlayerRankDescription, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionPlayerRankDescription, 1.0f,
                &CExpressionPlayerRankDescription::RegisterProperties);

void CExpressionSpecificGridIndex::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The stored index is the answer. This lets a script pick a grid by name and compare it with the
  // number from CExpressionGetCurrentLevelGridIndex.
  out.SetInt(m_Reference);
}
void CExpressionSpecificGridIndex::RegisterProperties(ClassInfo* info) {
  RegisterReference(info, "Grid", PROPERTY_OFFSET(CExpressionSpecificGridIndex, m_Reference),
                    &GetGridTypeNames());
}
IMPLEMENT_CLASS(CExpressionSpecificGridIndex, 1.0f, &CExpressionSpecificGridIndex::RegisterProperties);

void CExpressionIsCurrentLevelSet::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Compares indexes, not sets, so the reference must count in the same list as the manager's
  // index. A negative reference is not turned into the first set here, unlike in SetAt.
  out.SetBool(GetGameManager().GetLevelSetIndex() == m_Reference);
}
void CExpressionIsCurrentLevelSet::RegisterProperties(ClassInfo* info) {
  RegisterReference(info, "Level Set", PROPERTY_OFFSET(CExpressionIsCurrentLevelSet, m_Reference),
                    &GetLevelSetList());
}
IMPLEMENT_CLASS(CExpressionIsCurrentLevelSet, 1.0f, &CExpressionIsCurrentLevelSet::RegisterProperties);

void CExpressionIsCurrentLevelLastInSet::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!set) {
    out.SetBool(false);
    return;
  }
  // Unsigned on purpose: the last two levels both count, and -1 (no player) always does.
  const auto index = static_cast<uint32_t>(set->GetCurrentLevelIndex());
  // With 10 levels the bound is 8, so indexes 8 and 9 answer true and 7 answers false.
  out.SetBool(index >= set->GetNumLevels() - 2u);
}
TAZEL_NO_PROPERTIES(CExpressionIsCurrentLevelLastInSet)
IMPLEMENT_CLASS(CExpressionIsCurrentLevelLastInSet, 1.0f,
                &CExpressionIsCurrentLevelLastInSet::RegisterProperties);

void CExpressionDoesEnableUnsupportedLevelEditorTextFileExist::Evaluate(ScriptExecutionContext&,
                                                                        CExpressionValue& out) {
  // The disk is asked once and the answer kept, so scripts may evaluate this often at little cost.
  // A file added or removed later goes unnoticed until the program restarts or the cache is
  // cleared.
  if (g_MarkerFile < 0) g_MarkerFile = FileExists("Enable Unsupported Level Editor.txt") ? 1 : 0;
  out.SetBool(g_MarkerFile == 1);
}
TAZEL_NO_PROPERTIES(CExpressionDoesEnableUnsupportedLevelEditorTextFileExist)
IMPLEMENT_CLASS(CExpressionDoesEnableUnsupportedLevelEditorTextFileExist, 1.0f,
                &CExpressionDoesEnableUnsupportedLevelEditorTextFileExist::RegisterProperties);

// Back to unknown, so the next Evaluate looks at the disk again; without it, one test's answer
// would carry over into the next.
void ForgetEnableUnsupportedLevelEditorFileForTest() { g_MarkerFile = -1; }

void CExpressionGetSpecificLevelSetIndex::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Returns the reference without looking the set up, so it can feed other expressions that take a
  // level set index.
  out.SetInt(m_Reference);
}
void CExpressionGetSpecificLevelSetIndex::RegisterProperties(ClassInfo* info) {
  RegisterReference(info, "Level Set Name", PROPERTY_OFFSET(CExpressionGetSpecificLevelSetIndex, m_Reference),
                    &GetLevelSetList());
}
IMPLEMENT_CLASS(CExpressionGetSpecificLevelSetIndex, 1.0f,
                &CExpressionGetSpecificLevelSetIndex::RegisterProperties);

void CExpressionGetSpecificLevelSetNameFromIndex::Evaluate(ScriptExecutionContext& context,
                                                           CExpressionValue& out) {
  // Without an index expression the first set is meant. If the lookup finds no set, the answer is
  // an empty string rather than the "error" of CExpressionGetLevelSetName.
  int32_t index = 0;
  EvaluateIndex(m_pIndex, context, index);
  CPropTazelLevelSet* set = SetAt(index);
  out.SetString(set ? set->GetName() : DString());
}
void CExpressionGetSpecificLevelSetNameFromIndex::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Level Set Index",
                PROPERTY_OFFSET(CExpressionGetSpecificLevelSetNameFromIndex, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionGetSpecificLevelSetNameFromIndex, 1.0f,
                &CExpressionGetSpecificLevelSetNameFromIndex::RegisterProperties);

// Joins the reveal texts of a level's glyphs once the player has got past that level. The index
// must leave room for a next level: in a set of 10, 0 to 8 pass and 9 does not. A negative index
// turns into a huge unsigned number and fails the same test. A missing level index means level 0.
void CExpressionGetRevealTextForLevelIfRevealed::Evaluate(ScriptExecutionContext& context,
                                                          CExpressionValue& out) {
  // For set 0 nothing is written at all, which differs from the empty text that a level not yet
  // revealed produces.
  if (m_LevelSet == 0) return;
  DString text;
  int32_t levelIndex = 0;
  EvaluateIndex(m_pLevelIndex, context, levelIndex);
  CPropTazelLevelSet* set = SetAt(m_LevelSet);
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  // The set's last level never yields text: a level is revealed once the next is not locked.
  if (set && static_cast<uint32_t>(levelIndex) < set->GetNumLevels() - 1u && profile) {
    // Reads the state of the level after the one asked for; its unlocking is what shows that this
    // level may be revealed. Missing stats count as locked.
    CPlayerLevelStats* next = profile->GetLevelStats(m_LevelSet, levelIndex + 1);
    if (next && next->IsNotLocked()) {
      CPropTazelLevelStyleSheet* level = set->GetLevel(levelIndex);
      const uint32_t glyphs = level ? level->GetNumGlyphs() : 0;
      for (uint32_t i = 0; i < glyphs; ++i) {
        CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(i));
        // A glyph without primitives adds neither text nor a space.
        if (!glyph || glyph->GetNumPrimitives() == 0) continue;
        text.Append(glyph->GetRevealText());
        // The space depends on the glyph's place in the level, not on what was added before it.
        // For three glyphs with an empty middle one, the result is the first text, one space and
        // the third text.
        if (i + 1 < glyphs) text.AppendText(" ");
      }
    }
  }
  // Reached from every failed check above as well, so no player, no such level and a locked next
  // level all give an empty string.
  out.SetString(text);
}
void CExpressionGetRevealTextForLevelIfRevealed::RegisterProperties(ClassInfo* info) {
  using T = CExpressionGetRevealTextForLevelIfRevealed;
  RegisterReference(info, "Level Set", PROPERTY_OFFSET(T, m_LevelSet), &GetLevelSetList());
  RegisterIndex(info, "Level Index In Set", PROPERTY_OFFSET(T, m_pLevelIndex));
}
IMPLEMENT_CLASS(CExpressionGetRevealTextForLevelIfRevealed, 1.0f,
                &CExpressionGetRevealTextForLevelIfRevealed::RegisterProperties);

namespace {

// Tells whether a level is in play, which is more than a current level set says: a set can be
// selected while the manager holds no level prop. The expressions below test it before they ask
// about the board or the level's contents.
bool HasLevelProp() { return GetGameManager().GetLevelProp() != nullptr; }
CPropTazelLevelStyleSheet* CurrentLevel() {
  return GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
}

}  // namespace

void CExpressionGetNumberOfGlyphs::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelLevelStyleSheet* level = HasLevelProp() ? CurrentLevel() : nullptr;
  // Writes nothing without a level in play, whereas the meta shape count below answers 0 in that
  // case.
  if (level) out.SetInt(static_cast<int32_t>(level->GetNumGlyphs()));
}
TAZEL_NO_PROPERTIES(CExpressionGetNumberOfGlyphs)
IMPLEMENT_CLASS(CExpressionGetNumberOfGlyphs, 1.0f, &CExpressionGetNumberOfGlyphs::RegisterProperties);

void CExpressionGetNumberOfMetaShapesOnLevel::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelLevelStyleSheet* level = HasLevelProp() ? CurrentLevel() : nullptr;
  out.SetInt(level ? static_cast<int32_t>(level->GetNumMetaShapesForGrid()) : 0);
}
TAZEL_NO_PROPERTIES(CExpressionGetNumberOfMetaShapesOnLevel)
IMPLEMENT_CLASS(CExpressionGetNumberOfMetaShapesOnLevel, 1.0f,
                &CExpressionGetNumberOfMetaShapesOnLevel::RegisterProperties);

void CExpressionGetCurrentMetaShapeOnLevel::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The board is asked for only while a level prop exists. The result is used without a null
  // check, so this test must stay in front of it. The fallback 0 is also a valid index, so a
  // script cannot tell the first meta shape from no level.
  out.SetInt(HasLevelProp() ? GetLevelInProgressBoard()->GetCurrentMetaShapeIndex() : 0);
}
TAZEL_NO_PROPERTIES(CExpressionGetCurrentMetaShapeOnLevel)
IMPLEMENT_CLASS(CExpressionGetCurrentMetaShapeOnLevel, 1.0f,
                &CExpressionGetCurrentMetaShapeOnLevel::RegisterProperties);

void CExpressionGetCurrentLevelGridIndex::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The manager answers -1 itself without a level or play set.
  out.SetInt(HasLevelProp() ? GetGameManager().GetCurrentGridType() : -1);
}
TAZEL_NO_PROPERTIES(CExpressionGetCurrentLevelGridIndex)
IMPLEMENT_CLASS(CExpressionGetCurrentLevelGridIndex, 1.0f,
                &CExpressionGetCurrentLevelGridIndex::RegisterProperties);

void CExpressionIsCurrentMetaShapeCompleted::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The cast is unchecked and relies on the search returning a prop of the class it was given, so
  // the two class names must change together.
  auto* display = static_cast<CPropTazelMetaShapeDisplay*>(
      FindVisibleGameProp(CPropTazelMetaShapeDisplay::SGetClassInfo()));
  // Answers 1 or 0 as an integer, not as a boolean. A display that is not visible counts as not
  // completed.
  out.SetInt(display && display->IsCompleted() ? 1 : 0);
}
TAZEL_NO_PROPERTIES(CExpressionIsCurrentMetaShapeCompleted)
IMPLEMENT_CLASS(CExpressionIsCurrentMetaShapeCompleted, 1.0f,
                &CExpressionIsCurrentMetaShapeCompleted::RegisterProperties);

void CExpressionGetNumAvailableShapes::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor();
  // The count comes from the belt object, so without a conveyor the answer is 0, which looks the
  // same as having no such shape in play.
  out.SetInt(conveyor ? static_cast<int32_t>(conveyor->CountShapesInPlay(m_Reference)) : 0);
}
void CExpressionGetNumAvailableShapes::RegisterProperties(ClassInfo* info) {
  RegisterReference(info, "Shape Style Sheet", PROPERTY_OFFSET(CExpressionGetNumAvailableShapes, m_Reference),
                    &GetShapeStyleSheetList());
}
IMPLEMENT_CLASS(CExpressionGetNumAvailableShapes, 1.0f,
                &CExpressionGetNumAvailableShapes::RegisterProperties);

// Counts the places on the board where a kind of shape would fit, using the search that the
// conveyor owns or keeps at hand. The answer is 0 when the conveyor, a valid kind or the search is
// missing, so a 0 does not by itself prove that the board is full.
void CExpressionGetNumPlacesToFitShape::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor();
  LargestPossibleShapeMagic* search = nullptr;
  // The kind is checked against the style sheet list before it reaches the search: with 12 sheets,
  // 0 to 11 pass, and an unset -1 is turned away.
  if (conveyor && m_Reference >= 0 && m_Reference < GetShapeStyleSheetList().GetCount())
    search = conveyor->GetSearch();
  out.SetInt(search ? search->CountPlacesForKind(m_Reference) : 0);
}
void CExpressionGetNumPlacesToFitShape::RegisterProperties(ClassInfo* info) {
  RegisterReference(info, "Shape Style Sheet",
                    PROPERTY_OFFSET(CExpressionGetNumPlacesToFitShape, m_Reference),
                    &GetShapeStyleSheetList());
}
IMPLEMENT_CLASS(CExpressionGetNumPlacesToFitShape, 1.0f,
                &CExpressionGetNumPlacesToFitShape::RegisterProperties);

void CExpressionGetNumCompletedLevels::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  // The number is the profile's count of played levels, taken over the profile as a whole and not
  // for the current set. Without a player it is 0.
  out.SetInt(profile ? static_cast<int32_t>(profile->CountPlayedLevels()) : 0);
}
TAZEL_NO_PROPERTIES(CExpressionGetNumCompletedLevels)
IMPLEMENT_CLASS(CExpressionGetNumCompletedLevels, 1.0f,
                &CExpressionGetNumCompletedLevels::RegisterProperties);

void CExpressionIsFalconAttachedToMouse::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetBool(MouseParty::IsFalconAttachedToMouse(-1));
}
TAZEL_NO_PROPERTIES(CExpressionIsFalconAttachedToMouse)
IMPLEMENT_CLASS(CExpressionIsFalconAttachedToMouse, 1.0f,
                &CExpressionIsFalconAttachedToMouse::RegisterProperties);
