/*
 * Holds one player's record: named integer variables, statistics per level, finished attempts and
 * two slots for suspended games. The arrays grow and shrink through the descriptors that
 * RegisterProperties stores, so registration has to come first. Stored set indices can go stale
 * when the level-set list changes: BeforeWrite therefore files the current set's name next to its
 * index, and AfterRead drops records without a set and looks the name up again. Suspending and
 * resuming copy the shared CLevelInProgress into and out of the profile.
 */
#include "player/PlayerProfile.h"

#include "game/LevelSet.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerProperties.h"

using namespace playerdata;

namespace {

// These three are null until RegisterProperties has run; Append and the removals below work
// through them.
ArrayProperty* g_pLevelStats = nullptr;
ArrayProperty* g_pVariables = nullptr;
ArrayProperty* g_pLevelAttempts = nullptr;

// Appends an object made here to an owned array through its descriptor.
template <typename T>
T* Append(ArrayProperty* property, CObject* owner, TOwnedArray<T>& array, T* object) {
  // Takes ownership of the object in either case: if the array cannot grow the object is freed
  // here and null returned, so callers must not use their own pointer afterwards.
  const int32_t index = property->AppendElement(owner);
  if (index < 0) {
    delete object;
    return nullptr;
  }
  // Frees whatever AppendElement placed in the new slot before the caller's object replaces it.
  delete array.m_pData[index];
  array.m_pData[index] = object;
  return object;
}

}  // namespace

CStaticArrayList& GetDifficultyNames() {
  // The pair with the null name ends the list. "Normal" is also the default that
  // RegisterProperties gives by name, so a rename has to be made in both places.
  static const SStaticArrayPair s_Names[] = {{0, "Normal"}, {1, "Insane"}, {0, nullptr}};
  static CStaticArrayList s_List(s_Names);
  return s_List;
}

CPlayerProfile::CPlayerProfile() { ConstructOwnProperties(); }
CPlayerProfile::~CPlayerProfile() { DestructOwnProperties(); }

// Ignores case and returns the first match, so of two variables with the same name only the
// earlier is read or written.
CProfileVariable* CPlayerProfile::FindVariable(const char* name) const {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < m_ProfileVariables.m_Count; ++i) {
    CProfileVariable* variable = m_ProfileVariables.m_pData[i];
    if (variable && variable->m_Name.CompareNoCaseToText(name) == 0) return variable;
  }
  return nullptr;
}

// A missing variable reads as 0 and cannot be told from one that holds 0; FindVariable tells them
// apart.
int32_t CPlayerProfile::GetIntegerVariable(const char* name) {
  CProfileVariable* variable = FindVariable(name);
  return variable ? variable->m_Value : 0;
}

void CPlayerProfile::SetIntegerVariable(const char* name, int32_t value) {
  if (CProfileVariable* variable = FindVariable(name)) {
    variable->m_Value = value;
    return;
  }
  auto* variable = new CProfileVariable;
  variable->ResetAllPropertiesToDefault();
  variable->m_Name = name ? name : "";
  variable->m_Value = value;
  Append(g_pVariables, this, m_ProfileVariables, variable);
}

CPlayerLevelStats* CPlayerProfile::FindLevelStats(int32_t levelSet, uint32_t level) const {
  for (uint32_t i = 0; i < m_LevelStats.m_Count; ++i) {
    CPlayerLevelStats* stats = m_LevelStats.m_pData[i];
    if (stats && stats->m_LevelSet == levelSet && stats->m_LevelWithinSet == level) return stats;
  }
  return nullptr;
}

CPlayerLevelStats* CPlayerProfile::CreateLevelStats(int32_t levelSet, uint32_t level) {
  auto* stats = new CPlayerLevelStats;
  stats->ResetAllPropertiesToDefault();
  stats->m_LevelSet = levelSet;
  stats->m_LevelWithinSet = level;
  // Locked before it is filed, so that a level which was merely looked up does not appear
  // unlocked.
  stats->Lock();
  return Append(g_pLevelStats, this, m_LevelStats, stats);
}

CPlayerLevelStats* CPlayerProfile::GetLevelStats(int32_t levelSet, int32_t levelIndex) {
  // Expects a real level index: -1 would become 4294967295 and be filed as a level of its own.
  const auto level = static_cast<uint32_t>(levelIndex);
  if (CPlayerLevelStats* stats = FindLevelStats(levelSet, level)) return stats;
  if (CPlayerLevelStats* stats = CreateLevelStats(levelSet, level)) return stats;
  // Out of memory: a locked record of nobody's, so callers never see null.
  static CPlayerLevelStats s_Locked;
  // Locked again on each use, since an earlier caller may have changed the shared record.
  s_Locked.Lock();
  return &s_Locked;
}

float CPlayerProfile::GetLevelStatistic(int32_t kind, int32_t levelSet, uint32_t level) const {
  // Uses the plain search, unlike GetLevelStats, so asking for a statistic never adds a record.
  CPlayerLevelStats* stats = FindLevelStats(levelSet, level);
  return stats ? stats->GetStatistic(kind) : 0.0f;
}

void CPlayerProfile::RecordLevelResult(int32_t result) {
  // Relies on the valid results lying between WON and QUIT in the enumeration; a new one has to be
  // placed inside that range.
  if (result < LEVEL_RESULT_WON || result > LEVEL_RESULT_QUIT) return;
  auto* attempt = new CCompletedLevelAttempt;
  attempt->m_Result = result;
  attempt->m_Mode = m_CurrentPlayMode;
  attempt->m_Data.CopyFrom(&CLevelInProgress::GetInstance()->m_LevelStats);
  Append(g_pLevelAttempts, this, m_LevelAttempts, attempt);
  // The level the win records its time and score on.
  CPlayerLevelStats* stats =
      GetLevelStats(GetIntegerVariable("level set"), GetIntegerVariable("level index"));
  // Each accepted result counts as an attempt, quitting included. One win and one loss on time add
  // 2 attempts and 1 time failure; successes are not counted here.
  stats->m_Attempts += 1;
  if (result == LEVEL_RESULT_LOST_ON_TIME) stats->m_TimeFailures += 1;
}

uint32_t CPlayerProfile::CountPlayedLevels() {
  uint32_t played = 0;
  for (uint32_t i = 0; i < m_LevelStats.m_Count; ++i) {
    CPlayerLevelStats* stats = m_LevelStats.m_pData[i];
    if (stats && (stats->m_Successes != 0 || stats->m_BestWinScore != 0)) ++played;
  }
  return played;
}

bool CPlayerProfile::HasSuspendedGame(bool userMade) const { return GetSuspendedGame(userMade) != nullptr; }

void CPlayerProfile::ReplaceSuspendedGame(bool userMade, CSuspendedGame* game) {
  CSuspendedGame*& slot = userMade ? m_pSuspendedGameUserMade : m_pSuspendedGame;
  // Passing the game that is already in the slot must do nothing, or it would be deleted while the
  // slot still points to it.
  if (slot == game) return;
  CSuspendedGame* old = slot;
  // The slot is changed before the old game is deleted, so the profile never points to a freed
  // object.
  slot = game;
  delete old;
}

// The slot is picked by whether the current level set is user-made, not by the argument. Set and
// level are stamped into the level in progress before it is cloned, because ResumeSuspendedGame
// and the checks after reading go by them.
void CPlayerProfile::SaveSuspendedGame(bool) {
  CLevelInProgress* level = CLevelInProgress::GetInstance();
  CPlayerProfile* current = GetCurrentPlayerProfile();
  level->m_LevelStats.m_LevelSet = GetGameManager().GetLevelSetIndex();
  level->m_LevelStats.m_WhichLevel =
      static_cast<uint32_t>(current ? current->GetIntegerVariable("level index") : -1);
  auto* game = new CSuspendedGame;
  // A clone, so that further play does not alter the suspended state.
  game->SetLevel(static_cast<CLevelInProgress*>(level->Clone()));
  ReplaceSuspendedGame(IsCurrentLevelSetUserMade(), game);
  CPlayerProfileSet::GetInstance()->Save();
}

bool CPlayerProfile::ResumeSuspendedGame(bool userMade) {
  CSuspendedGame* game = GetSuspendedGame(userMade);
  if (!game || !game->m_pSuspendedLevel) return false;
  CLevelInProgress* level = CLevelInProgress::GetInstance();
  // Copied, not moved: the suspended game stays in its slot until it is replaced or deleted.
  level->CopyFrom(game->m_pSuspendedLevel);
  // What is not stored is not carried over either.
  level->ClearBoardPowerUps();
  level->m_LevelStats.m_WormsStomped = 0;
  // The manager writes the current player's "level set"; the next level reset rebuilds the
  // board from the level in progress, once.
  CGameManager& manager = GetGameManager();
  manager.SetLevelSetIndex(level->m_LevelStats.m_LevelSet);
  if (CPlayerProfile* current = GetCurrentPlayerProfile())
    current->SetIntegerVariable("level index", static_cast<int32_t>(level->m_LevelStats.m_WhichLevel));
  manager.SetResumePending(true);
  return true;
}

void CPlayerProfile::DeleteSuspendedGame(bool userMade) {
  ReplaceSuspendedGame(userMade, nullptr);
  CPlayerProfileSet::GetInstance()->Save();
}

void CPlayerProfile::AfterRead(CObjectSlot* slot) {
  CObject::AfterRead(slot);
  // Records whose level set is gone read -1; filed under another set they would count there.
  ForgetLevelSet(-1);
  FollowLevelSetName();
  CSuspendedGame* game = m_pSuspendedGameUserMade;
  if (!game) return;
  bool keep = false;
  if (CLevelInProgress* level = game->m_pSuspendedLevel) {
    const int32_t levelSet = level->m_LevelStats.m_LevelSet;
    const uint32_t whichLevel = level->m_LevelStats.m_WhichLevel;
    // Index 0 is never accepted for a user-made game. With 3 sets, 1 and 2 pass, and in a set of
    // 10 levels only levels 0 to 9 do.
    keep = levelSet > 0 && levelSet < GetLevelSetList().GetCount() &&
           whichLevel < GetNumLevelsOfLevelSet(levelSet);
  }
  // Also reached by a suspended game that holds no level, since keep is then still false.
  if (!keep) ReplaceSuspendedGame(true, nullptr);
}

void CPlayerProfile::ForgetLevelSet(int32_t levelSet) {
  // Runs from the end because a removal moves later elements down: after removing 2 of 0 to 4, the
  // moved ones were already checked. A forward loop would skip one.
  for (uint32_t i = m_LevelStats.m_Count; i > 0; --i) {
    CPlayerLevelStats* stats = m_LevelStats.m_pData[i - 1];
    if (stats && stats->m_LevelSet == levelSet) g_pLevelStats->RemoveElementAt(this, i - 1);
  }
  for (uint32_t i = m_LevelAttempts.m_Count; i > 0; --i) {
    CCompletedLevelAttempt* attempt = m_LevelAttempts.m_pData[i - 1];
    if (attempt && attempt->m_Data.m_LevelSet == levelSet) g_pLevelAttempts->RemoveElementAt(this, i - 1);
  }
  for (bool userMade : {false, true}) {
    CSuspendedGame* game = GetSuspendedGame(userMade);
    if (game && game->m_pSuspendedLevel && game->m_pSuspendedLevel->m_LevelStats.m_LevelSet == levelSet)
      ReplaceSuspendedGame(userMade, nullptr);
  }
}

namespace {

// Such a variable carries the set's name inside its own name, after the prefix, and the set's
// index as its value.
bool IsLevelSetNameVariable(const CProfileVariable* variable) {
  static const uint32_t s_Length = DString(CPlayerProfile::kLevelSetNamePrefix).GetLength();
  return variable &&
         variable->m_Name.CompareNoCaseNToText(CPlayerProfile::kLevelSetNamePrefix, s_Length) == 0;
}

}  // namespace

CProfileVariable* CPlayerProfile::FindLevelSetNameVariable() const {
  for (uint32_t i = 0; i < m_ProfileVariables.m_Count; ++i)
    if (IsLevelSetNameVariable(m_ProfileVariables.m_pData[i])) return m_ProfileVariables.m_pData[i];
  return nullptr;
}

// Suppose "level set" and the name variable both hold 3, and the named set is now at 5: both
// become 5. If the name variable holds 2 instead, the index was changed without it and the name is
// not trusted.
void CPlayerProfile::FollowLevelSetName() {
  CProfileVariable* index = FindVariable("level set");
  CProfileVariable* key = FindLevelSetNameVariable();
  // Without a name, or with one that no longer goes with the index, the index stands.
  if (!index || !key || key->m_Value != index->m_Value) return;
  CTazelLevelSetList& sets = GetLevelSetList();
  // With an empty list nothing could be found, and the index would be reset to 0 for no reason.
  if (sets.GetCount() == 0) return;
  const DString name = key->m_Name.MidFrom(DString(kLevelSetNamePrefix).GetLength());
  // An empty name is what BeforeWrite stores for a deleted set; it counts as not found and leads
  // to index 0.
  const int32_t found = name.IsEmpty() ? -1 : sets.Find(name);
  // A set that is gone leaves the player where a new player starts.
  index->m_Value = found >= 0 ? found : 0;
  // Kept equal to the index, or the pair would no longer match at the next read.
  key->m_Value = index->m_Value;
}

// Makes the stored name fit the index just before writing: the first name variable is kept and
// brought up to date, extra ones are removed, and all of them go when the index names no set.
void CPlayerProfile::BeforeWrite() {
  CObject::BeforeWrite();
  CProfileVariable* key = FindLevelSetNameVariable();
  const CProfileVariable* index = FindVariable("level set");
  CTazelLevelSetList& sets = GetLevelSetList();
  const bool named = index && index->m_Value >= 0 && index->m_Value < sets.GetCount();
  // One name at most, and none for an index that names no set.
  for (uint32_t i = m_ProfileVariables.m_Count; i > 0; --i) {
    CProfileVariable* variable = m_ProfileVariables.m_pData[i - 1];
    if (IsLevelSetNameVariable(variable) && (variable != key || !named))
      g_pVariables->RemoveElementAt(this, i - 1);
  }
  if (!named) return;
  DString name(kLevelSetNamePrefix);
  // Asks whether the set is loaded first, so that saving does not load one just to see if it was
  // deleted; a set that is not loaded is named as usual.
  CPropTazelLevelSet* set = sets.IsItemLoaded(index->m_Value) ? sets.GetAt(index->m_Value) : nullptr;
  // A set deleted in this run is named by nothing: a set made later under its name is another.
  if (!set || !set->IsDeleted()) name += sets.GetItemName(index->m_Value);
  if (!key) {
    // No name variable exists at this point, so this appends a new one with the index as its
    // value.
    SetIntegerVariable(name.GetText(), index->m_Value);
    return;
  }
  // Renamed in place: setting a variable under the new name would leave the old one beside it.
  key->m_Name = name;
  key->m_Value = index->m_Value;
}

void CPlayerProfile::RegisterProperties(ClassInfo* info) {
  using O = CPlayerProfile;
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(O, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(g_pLevelStats =
                        OwnedArray("Level Stat List", PROPERTY_OFFSET(O, m_LevelStats), "Level Stats",
                                   CPlayerLevelStats::SGetClassInfo(), "m_LevelStats"));
  info->AddProperty(UInt("Personal Best", PROPERTY_OFFSET(O, m_PersonalBest)));
  info->AddProperty(g_pVariables =
                        OwnedArray("Variable List", PROPERTY_OFFSET(O, m_ProfileVariables), "Variable",
                                   CProfileVariable::SGetClassInfo(), "m_ProfileVariables"));
  info->AddProperty(new CResourceReferenceProperty("Difficulty", PROPERTY_OFFSET(O, m_Difficulty),
                                                   sizeof(int32_t), 0, &GetDifficultyNames(), kPropertyShown,
                                                   "Normal"));
  info->AddProperty(new CObjectPointerProperty("Suspended Game Quorbin", PROPERTY_OFFSET(O, m_pSuspendedGame),
                                               sizeof(CObject*), 0, CSuspendedGame::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Suspended Game User Made",
                                               PROPERTY_OFFSET(O, m_pSuspendedGameUserMade), sizeof(CObject*),
                                               0, CSuspendedGame::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CPlayerListReferenceProperty("Current Play Mode",
                                                     PROPERTY_OFFSET(O, m_CurrentPlayMode),
                                                     &GetPlayModeListForRecords, kPropertyShown));
  // Kept for RecordLevelResult, which appends attempts, and ForgetLevelSet, which removes them.
  info->AddProperty(g_pLevelAttempts = OwnedArray("Level Attempts List", PROPERTY_OFFSET(O, m_LevelAttempts),
                                                  "Level Attempts", CCompletedLevelAttempt::SGetClassInfo(),
                                                  "m_LevelAttempts"));
}

IMPLEMENT_CLASS(CPlayerProfile, 0.0f, &CPlayerProfile::RegisterProperties);
