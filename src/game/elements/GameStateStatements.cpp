/*
 * Script statements that change the game: they unlock and select levels, raise the player's rank,
 * set the mouse cursor, play a rank voice-over, steer the level being edited and act on the
 * conveyor and the board. The progression statements share one cached table of six named level
 * sets and a few helpers that read lock states from the current player's profile. Unlocking a
 * set's last level counts as finishing that set, and this decides which set comes next. The rank
 * statement needs the next level still locked, so scripts must run it before the unlocking
 * statement. Statements that lack the set, level, profile or argument they need mostly return
 * without effect.
 */
#include "game/elements/GameStateStatements.h"

#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/TazelData.h"
#include "game/elements/MouseParty.h"
#include "game/elements/TazelRank.h"
#include "game/manager/GameManager.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/sound/AudioObjects.h"
#include "player/PlayerProfileSet.h"
#include "script/ExpressionValue.h"

namespace {

// The order matters: kSetNames is indexed by these values, and the rank statement walks from
// ANUBIS to TUTANKHAMUN as one range, so a set placed between them would also earn ranks.
enum ESet { ANUBIS, ISIS, RA, TUTANKHAMUN, BONUS1, BONUS2, SET_COUNT };
const char* const kSetNames[SET_COUNT] = {"Anubis", "Isis", "Ra", "Tutankhamun", "Bonus1", "Bonus2"};

// One look-up per run, as the scripts expect the list not to change under them.
struct SProgressionSets {
  bool m_bKnown = false;
  int32_t m_Index[SET_COUNT] = {-1, -1, -1, -1, -1, -1};
  // These three hold the index of a set's last level, not its number of levels: 9 for a set of
  // ten.
  int32_t m_LastTut = 0;
  int32_t m_LastBonus = 0;
  int32_t m_LastAnubis = 0;
};
SProgressionSets g_Sets;

// Fills the table on first use and hands out the same one afterwards. The names must be resolved
// first, because the last-level indices are read through them. A level set added or resized later
// goes unnoticed until the table is reset.
const SProgressionSets& ProgressionSets() {
  if (!g_Sets.m_bKnown) {
    for (int i = 0; i < SET_COUNT; ++i) g_Sets.m_Index[i] = GetLevelSetList().Find(kSetNames[i]);
    g_Sets.m_LastTut = GetLastLevelIndex(g_Sets.m_Index[TUTANKHAMUN]);
    g_Sets.m_LastBonus = GetLastLevelIndex(g_Sets.m_Index[BONUS2]);
    g_Sets.m_LastAnubis = GetLastLevelIndex(g_Sets.m_Index[ANUBIS]);
    g_Sets.m_bKnown = true;
  }
  return g_Sets;
}

// A missing set (-1) reads the list's first entry, as an index past the end does.
CPropTazelLevelSet* SetAt(int32_t index) { return GetLevelSetList().GetAt(index < 0 ? 0 : index); }

int32_t CurrentLevelIndex() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  return set ? set->GetCurrentLevelIndex() : -1;
}

void RegisterNothing(ClassInfo* info) { info->SetCategory("Tazel"); }

}  // namespace

// Walks up from level 0 and stops just before the first locked level, so an unlocked level beyond
// a gap doesn't count. With five levels and level 3 locked the answer is 2. A set whose level 0 is
// still locked gives 0, not -1, which lets an unstarted set be selected at its beginning. Without
// a profile or a set the answer is -1.
int32_t GetLastPlayableLevelIndex(int32_t levelSet) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  CPropTazelLevelSet* set = SetAt(levelSet);
  if (!profile || !set) return -1;
  if (profile->GetLevelStats(levelSet, 0)->IsLocked()) return 0;
  const auto count = static_cast<int32_t>(set->GetNumLevels());
  for (int32_t i = 1; i < count; ++i) {
    if (profile->GetLevelStats(levelSet, i)->IsLocked()) return i - 1;
  }
  return count - 1;
}

// Looks at the last level's lock alone, not at the ones before it. A win unlocks the following
// level, so this turns true once the second to last level has been won.
bool IsLastLevelUnlocked(int32_t levelSet) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  CPropTazelLevelSet* set = SetAt(levelSet);
  if (!profile || !set) return false;
  return profile->GetLevelStats(levelSet, static_cast<int32_t>(set->GetNumLevels()) - 1)->IsNotLocked();
}

// Gives 0 when there is no set, unlike the playable index above, which gives -1.
int32_t GetLastLevelIndex(int32_t levelSet) {
  CPropTazelLevelSet* set = SetAt(levelSet);
  return set ? static_cast<int32_t>(set->GetNumLevels()) - 1 : 0;
}

// Writes the profiles out on each call, so a caller that unlocks two levels saves twice. The level
// index isn't checked here.
void UnlockLevelForCurrentPlayer(int32_t levelSet, int32_t level) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (!profile) return;
  profile->GetLevelStats(levelSet, level)->Unlock();
  CPlayerProfileSet::GetInstance()->Save();
}

// Puts the table back to unknown, so the next use looks the sets up again.
void ForgetProgressionLevelSetsForTest() { g_Sets = SProgressionSets(); }

void CStatementUnlockNextLevel::Execute(ScriptExecutionContext& context) {
  const int32_t s = GetGameManager().GetLevelSetIndex();
  if (!GetCurrentLevelSet()) return;
  const int32_t c = CurrentLevelIndex();
  const int32_t n = c + 1;
  // This must come before the tests below: winning a set's second to last level opens its last one
  // here, and the same run then already sees that set as finished and can open the next.
  UnlockLevelForCurrentPlayer(s, n);
  const SProgressionSets& sets = ProgressionSets();
  for (int i = 0; i < SET_COUNT; ++i) GetLastPlayableLevelIndex(sets.m_Index[i]);

  // The target starts as the level just unlocked. While Anubis, Isis or Ra is unfinished it stays
  // so, and the second unlock merely repeats the first.
  int32_t t = s, l = n;
  CStatement* announcement = nullptr;
  if (!IsLastLevelUnlocked(sets.m_Index[ANUBIS]) || !IsLastLevelUnlocked(sets.m_Index[ISIS]) ||
      !IsLastLevelUnlocked(sets.m_Index[RA])) {
  } else if (!IsLastLevelUnlocked(sets.m_Index[TUTANKHAMUN])) {
    t = sets.m_Index[TUTANKHAMUN];
    l = 0;
  } else if (!IsLastLevelUnlocked(sets.m_Index[BONUS1])) {
    t = sets.m_Index[BONUS1];
    l = 0;
    // In a set of ten levels m_LastTut is 9, so this matches a win on level 8, the one that opens
    // the last level.
    if (s == sets.m_Index[TUTANKHAMUN] && c == sets.m_LastTut - 1)
      announcement = GetUnlockedLastTutLevelStatement();
  } else if (!IsLastLevelUnlocked(sets.m_Index[BONUS2])) {
    t = sets.m_Index[BONUS2];
    // The last bonus set has no successor to open, so the target stays on the level just unlocked
    // and only the announcement is added.
    l = 0;
  } else if (s == sets.m_Index[BONUS2] && c == sets.m_LastBonus - 1) {
    announcement = GetUnlockedLastBonusLevelStatement();
  }
  UnlockLevelForCurrentPlayer(t, l);
  // Runs last, when both unlocks are already in the profile and saved.
  if (announcement) announcement->Execute(context);
}
void CStatementUnlockNextLevel::RegisterProperties(ClassInfo* info) {
  RegisterNothing(info);
  // Declared because running this statement changes and saves the player's profile.
  info->SetOutsideReach(kReachPlayerData);
}
IMPLEMENT_CLASS(CStatementUnlockNextLevel, 1.0f, &CStatementUnlockNextLevel::RegisterProperties);

// Picks the set and level to play next. Until Anubis, Isis and Ra are all finished it moves
// through them in turn, a bin of levels at a time; after that it takes Tutankhamun and the two
// bonus sets one after another.
void CStatementSelectLevelForPlay::Execute(ScriptExecutionContext&) {
  const int32_t s = GetGameManager().GetLevelSetIndex();
  if (!GetCurrentLevelSet()) return;
  const SProgressionSets& sets = ProgressionSets();
  int32_t p[SET_COUNT];
  for (int i = 0; i < SET_COUNT; ++i) p[i] = GetLastPlayableLevelIndex(sets.m_Index[i]);

  int32_t t = s, l = -1;
  if (IsLastLevelUnlocked(sets.m_Index[ANUBIS]) && IsLastLevelUnlocked(sets.m_Index[ISIS]) &&
      IsLastLevelUnlocked(sets.m_Index[RA])) {
    if (!IsLastLevelUnlocked(sets.m_Index[TUTANKHAMUN])) {
      t = sets.m_Index[TUTANKHAMUN];
      l = p[TUTANKHAMUN];
    } else if (!IsLastLevelUnlocked(sets.m_Index[BONUS1])) {
      t = sets.m_Index[BONUS1];
      l = p[BONUS1];
    } else if (!IsLastLevelUnlocked(sets.m_Index[BONUS2])) {
      t = sets.m_Index[BONUS2];
      l = p[BONUS2];
    } else {
      t = sets.m_Index[BONUS2];
      // With all ten levels of the set unlocked p is 9 and level 8 is chosen, the one whose win
      // finished the set.
      l = p[BONUS2] - 1;
    }
  } else {
    // A bin size of 0 would divide by zero: it counts as 1.
    uint32_t b = GetNumLevelsPerBin();
    if (b == 0) b = 1;
    const auto a = static_cast<uint32_t>(sets.m_LastAnubis);
    // Rounds up, so a partial bin still gets a pass: a last index of 20 with bins of 5 gives 4
    // passes, and 21 gives 5. Anubis sets the number of passes for all three sets.
    const uint32_t k = (a + b - 1) / b;
    bool chosen = false;
    const ESet story[3] = {ANUBIS, ISIS, RA};
    for (uint32_t j = 0; j < k && !chosen; ++j) {
      // Each pass lets a set through until its playable index reaches the limit. With bins of 5
      // and playable levels 7, 4 and 5, the first limit is 5: Anubis is past it, so Isis is chosen
      // at level 4. Once all three stand at 5 or more, the limit becomes 10 and Anubis gets its
      // turn again.
      const uint32_t limit = (j + 1) * b;
      for (ESet x : story) {
        // Unsigned: a set without a playable level (-1) never chooses.
        if (static_cast<uint32_t>(p[x]) < limit) {
          t = sets.m_Index[x];
          l = p[x];
          chosen = true;
          break;
        }
      }
    }
  }
  // The set goes first, so that the level index is then stored in the newly chosen set and not in
  // the previous one. If no pass chose anything, the set stays the same and the index is -1.
  GetGameManager().SetLevelSetIndex(t);
  if (CPropTazelLevelSet* current = GetCurrentLevelSet()) current->SetCurrentLevelIndex(l);
}
void CStatementSelectLevelForPlay::RegisterProperties(ClassInfo* info) { RegisterNothing(info); }
IMPLEMENT_CLASS(CStatementSelectLevelForPlay, 1.0f, &CStatementSelectLevelForPlay::RegisterProperties);

// Raises the rank by one when a scoring win is about to open a new level in one of the four story
// sets. The result is left in the profile's "new rank" variable as 1 or 0. Outside those sets, or
// without a set or profile, both variables keep their values.
void CStatementIncreaseRankIfNextLevelIsLocked::Execute(ScriptExecutionContext&) {
  const SProgressionSets& sets = ProgressionSets();
  const int32_t s = GetGameManager().GetLevelSetIndex();
  bool story = false;
  for (int i = ANUBIS; i <= TUTANKHAMUN; ++i) story = story || s == sets.m_Index[i];
  if (!story) return;
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (!GetCurrentLevelSet() || !profile) return;
  const int32_t n = CurrentLevelIndex() + 1;
  const int32_t r = profile->GetIntegerVariable("rank");
  const auto ranks = static_cast<uint32_t>(GetRankStyleSheetList().GetCount());
  // A level won without a point (completed at once by the designers' command) earns no rank.
  const bool scored = GetLevelInProgressBoard()->GetAttemptScore() > 0;
  // A next level that is already unlocked means this one was won before, so a replay earns
  // nothing. With ten ranks, rank 8 rises to 9 and 9 stays. A negative rank becomes a huge
  // unsigned number and isn't raised.
  if (scored && profile->GetLevelStats(s, n)->IsLocked() && static_cast<uint32_t>(r) < ranks - 1u) {
    profile->SetIntegerVariable("rank", r + 1);
    profile->SetIntegerVariable("new rank", 1);
  } else {
    profile->SetIntegerVariable("new rank", 0);
  }
}
void CStatementIncreaseRankIfNextLevelIsLocked::RegisterProperties(ClassInfo* info) { RegisterNothing(info); }
IMPLEMENT_CLASS(CStatementIncreaseRankIfNextLevelIsLocked, 1.0f,
                &CStatementIncreaseRankIfNextLevelIsLocked::RegisterProperties);

void CStatementSetMouseCursor::Execute(ScriptExecutionContext&) {
  // Index 0 stands for no sequence and is passed on as null instead of being looked up.
  MouseParty::SetCurrentCursor(m_CursorSequence == 0 ? nullptr : GetSequenceList().GetAt(m_CursorSequence));
}
void CStatementSetMouseCursor::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CResourceReferenceProperty(
      "Cursor Sequence", PROPERTY_OFFSET(CStatementSetMouseCursor, m_CursorSequence), sizeof(int32_t), 0,
      &GetSequenceList(), kPropertyShown, nullptr));
}
IMPLEMENT_CLASS(CStatementSetMouseCursor, 1.0f, &CStatementSetMouseCursor::RegisterProperties);

void CStatementForceCreateObjectOnConveyor::Execute(ScriptExecutionContext&) {}
void CStatementForceCreateObjectOnConveyor::RegisterProperties(ClassInfo* info) { RegisterNothing(info); }
IMPLEMENT_CLASS(CStatementForceCreateObjectOnConveyor, 1.0f,
                &CStatementForceCreateObjectOnConveyor::RegisterProperties);

void CStatementPlayRankVoiceOver::Execute(ScriptExecutionContext& context) {
  if (!m_pIndex) return;
  CExpressionValue value;
  m_pIndex->Evaluate(context, value);
  // As an unsigned number, -1 becomes 4294967295, so the single comparison with count also turns
  // negative positions away.
  const auto position = static_cast<uint32_t>(value.GetInt());
  uint32_t count = 0;
  const int32_t* voiceOvers = GetRankVoiceOvers(count);
  if (!voiceOvers || position >= count) return;
  const int32_t audio = voiceOvers[position];
  CAudioList& list = GetAudioList();
  // The table's entry is itself an index into the audio list and needs its own range check.
  if (audio < 0 || audio >= list.GetCount()) return;
  list.PlayAudio(audio, CAudioPlayParams{});
}
void CStatementPlayRankVoiceOver::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty(
      "Rank Voice Over Index", PROPERTY_OFFSET(CStatementPlayRankVoiceOver, m_pIndex), sizeof(CObject*), 0,
      CExpression::SGetClassInfo(), kPropertyShown));
}
IMPLEMENT_CLASS(CStatementPlayRankVoiceOver, 1.0f, &CStatementPlayRankVoiceOver::RegisterProperties);

namespace {

// Shared by the statements with a single index argument. The offset must be that of a pointer
// field, and the class info limits the property to expressions.
void RegisterIndex(ClassInfo* info, const char* name, uint32_t offset) {
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
}

// Returns false and leaves out untouched when no argument is set, so callers preset it to -1 and
// can treat a missing argument and an explicit -1 alike.
bool EvaluateIndex(CExpression* argument, ScriptExecutionContext& context, int32_t& out) {
  if (argument == nullptr) return false;
  CExpressionValue value;
  argument->Evaluate(context, value);
  out = value.GetInt();
  return true;
}

}  // namespace

void CStatementSetCurrentEditingLevel::Execute(ScriptExecutionContext& context) {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!set) return;
  int32_t index = -1;
  // The result is ignored on purpose of the preset: without an argument, -1 is handed to the set
  // and the level is still started.
  EvaluateIndex(m_pIndex, context, index);
  set->SetCurrentLevelIndex(index);
  GetGameManager().StartCurrentLevel();
}
void CStatementSetCurrentEditingLevel::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Level Index", PROPERTY_OFFSET(CStatementSetCurrentEditingLevel, m_pIndex));
}
IMPLEMENT_CLASS(CStatementSetCurrentEditingLevel, 1.0f,
                &CStatementSetCurrentEditingLevel::RegisterProperties);

void CStatementSetCurrentEditingGlyph::Execute(ScriptExecutionContext& context) {
  int32_t index = -1;
  if (!EvaluateIndex(m_pIndex, context, index) || index == -1) return;
  CPropTazelLevelStyleSheet* level = GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
  if (!level) return;
  // The level refuses an index past its glyph limit (other negative numbers among them) and
  // keeps its glyphs; the level is then not restarted either.
  if (!level->SetRecentlyEditedGlyph(static_cast<uint32_t>(index))) return;
  // The restart follows the glyph change, so the level starts with the new glyph already recorded.
  GetGameManager().StartCurrentLevel();
}
void CStatementSetCurrentEditingGlyph::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Glyph Index", PROPERTY_OFFSET(CStatementSetCurrentEditingGlyph, m_pIndex));
}
IMPLEMENT_CLASS(CStatementSetCurrentEditingGlyph, 1.0f,
                &CStatementSetCurrentEditingGlyph::RegisterProperties);

void CStatementSetCurrentMetaShapeOnLevel::Execute(ScriptExecutionContext& context) {
  int32_t index = -1;
  if (!EvaluateIndex(m_pIndex, context, index) || index == -1) return;
  if (!GetGameManager().GetLevelProp()) return;
  // Takes effect on the board in progress without restarting the level, unlike the two editing
  // statements above. Apart from -1, the index is passed on unchecked.
  GetLevelInProgressBoard()->SetCurrentMetaShapeIndex(index);
}
void CStatementSetCurrentMetaShapeOnLevel::RegisterProperties(ClassInfo* info) {
  RegisterIndex(info, "Current Metashape", PROPERTY_OFFSET(CStatementSetCurrentMetaShapeOnLevel, m_pIndex));
}
IMPLEMENT_CLASS(CStatementSetCurrentMetaShapeOnLevel, 1.0f,
                &CStatementSetCurrentMetaShapeOnLevel::RegisterProperties);

void CStatementForceSpawnPowerup::Execute(ScriptExecutionContext&) {
  if (CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor()) conveyor->RequestPowerUp();
}
void CStatementForceSpawnPowerup::RegisterProperties(ClassInfo* info) { RegisterNothing(info); }
IMPLEMENT_CLASS(CStatementForceSpawnPowerup, 1.0f, &CStatementForceSpawnPowerup::RegisterProperties);

void CStatementAddPowerupToConveyor::Execute(ScriptExecutionContext&) {
  CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor();
  if (!conveyor || !m_pPowerUp) return;
  // The conveyor gets a copy, so the statement keeps its own power-up and can run again.
  CObject* copy = m_pPowerUp->Clone();
  auto* powerUp = dynamic_cast<CPropTazelPowerUp*>(copy);
  // The copy belongs to the conveyor only once AddItem accepts it. If it is refused or of another
  // type it is deleted here; deleting a null copy does nothing.
  if (!powerUp || !conveyor->AddItem(powerUp)) delete copy;
}
void CStatementAddPowerupToConveyor::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(
      new CObjectPointerProperty("Power Up", PROPERTY_OFFSET(CStatementAddPowerupToConveyor, m_pPowerUp),
                                 sizeof(CObject*), 0, CPropTazelPowerUp::SGetClassInfo(), kPropertyShown));
}
IMPLEMENT_CLASS(CStatementAddPowerupToConveyor, 1.0f, &CStatementAddPowerupToConveyor::RegisterProperties);

// Plays a shape made to match the open cell nearest to a screen position, as if it had been placed
// there. Nothing changes when no cell is found or no shape can be made for it.
void CStatementFillInPrimitiveClosestTo::Execute(ScriptExecutionContext&) {
  auto* level = GetGameManager().GetLevelProp();
  if (!level) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  int32_t glyph = -1;
  CTazelPrimitive* cell = board->FindClosestOpenPrimitive(m_ScreenPosition, &glyph);
  if (!cell || glyph < 0) return;
  CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
  if (!shape) return;
  // The shape was made from the cell before this depth is played. The cell is closed only if
  // PlayOneDepth returns true, but the shape joins the level's placed shapes either way.
  if (cell->PlayOneDepth(shape)) board->ClosePrimitive(static_cast<uint32_t>(glyph), cell);
  level->AddPlacedShapeStamped(shape, static_cast<uint32_t>(glyph));
}
void CStatementFillInPrimitiveClosestTo::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CIntPairProperty(
      "Screen Position", PROPERTY_OFFSET(CStatementFillInPrimitiveClosestTo, m_ScreenPosition),
      sizeof(CIntPair), 0, kPropertyShown, 400, 300, nullptr));
}
IMPLEMENT_CLASS(CStatementFillInPrimitiveClosestTo, 1.0f,
                &CStatementFillInPrimitiveClosestTo::RegisterProperties);
