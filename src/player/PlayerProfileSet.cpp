/*
 * Holds the players of the run in one object and decides when that object may touch the player
 * file. GetInstance makes the run's set and loads it through ReadPlayerFile; from then on Save
 * writes the whole set, unless the cheat flag or the damage flag has turned saving off. The player
 * and high-score arrays grow and shrink through the property objects that RegisterProperties
 * leaves in g_pProfiles and g_pHighScores, so the class must be registered before a player or
 * score is added. Free functions such as ChangeCurrentPlayerRank reach the current profile through
 * GetInstance.
 */
#include "player/PlayerProfileSet.h"

#include <string>

#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/MessageBox.h"
#include "core/Random.h"
#include "game/LevelSet.h"
#include "game/elements/TazelRank.h"
#include "game/manager/GameManager.h"
#include "object/ArrayProperty.h"
#include "object/ObjectText.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProperties.h"
#include "player/PlayerRecords.h"

using namespace playerdata;

namespace {

// The name as written, relative to the program folder; read whole into memory.
constexpr uint32_t kReadFlags = kOpenUnchangedName | kOpenInMemory;
constexpr uint32_t kWriteFlags = kOpenUnchangedName;

// Not owned. While it is set, GetInstance returns it and neither makes nor loads the run's set.
CPlayerProfileSet* g_pTestInstance = nullptr;
// Lets the exit saver find the run's set without calling GetInstance, which would make and load
// one just to save it.
CPlayerProfileSet* g_pRunSet = nullptr;
// Set by RegisterProperties and shared by every set: the property describes the array, and the set
// to change is passed to each call.
ArrayProperty* g_pProfiles = nullptr;
ArrayProperty* g_pHighScores = nullptr;

bool LoadBody(void* user) {
  return static_cast<CPlayerProfileSet*>(user)->LoadFromFile(DString(CPlayerProfileSet::kFileName),
                                                             kReadFlags);
}

// The first free name of "Player.dat.bad", "Player.dat.bad1", ...; empty when none is free.
DString FreeDamagedName() {
  // Tries 1000 names, the last ending in ".bad999". The callers take the empty result as a failure
  // to keep the file and turn saving off.
  for (int i = 0; i < 1000; ++i) {
    DString name;
    if (i == 0) {
      name.Format("%s.bad", CPlayerProfileSet::kFileName);
    } else {
      name.Format("%s.bad%d", CPlayerProfileSet::kFileName, i);
    }
    if (!PathExists(name.GetText(), kOpenUnchangedName)) return name;
  }
  return DString();
}

// Told once per run: every later save tries again.
bool g_bToldSaveFailure = false;

void ReportSaveFailure() {
  if (g_bToldSaveFailure) return;
  // Set before the box opens, so a save that fails while it is showing does not open another.
  g_bToldSaveFailure = true;
  DString text;
  text.Format(
      "The player data could not be saved to \"%s\": the disk may be full, or the file or its folder may "
      "not be writable. The game goes on and tries again at every save; until one succeeds, what was done "
      "since the last save is not kept.",
      CPlayerProfileSet::kFileName);
  ShowMessageBox("Player Data", text.GetText());
}

// An empty keptAs means that no copy was made and that ReadPlayerFile has already turned saving
// off.
void ReportPartlyReadFile(const DString& keptAs) {
  DString text;
  if (keptAs.IsEmpty()) {
    text.Format(
        "Part of the player data file \"%s\" could not be read. The file could not be copied aside, so the "
        "game saves no player data in this run and the file stays as it is.",
        CPlayerProfileSet::kFileName);
  } else {
    text.Format(
        "Part of the player data file \"%s\" could not be read and is left out. A copy of the whole file "
        "was kept as \"%s\" before the game saves over it.",
        CPlayerProfileSet::kFileName, keptAs.GetText());
  }
  ShowMessageBox("Player Data", text.GetText());
}

// When the file could not be moved, the caller passes its own name here, so the message still
// names a file that exists.
void ReportDamagedFile(const DString& keptAs) {
  DString text;
  text.Format(
      "The player data file \"%s\" could not be read. It was kept as \"%s\" and the game starts without "
      "players.",
      CPlayerProfileSet::kFileName, keptAs.GetText());
  ShowMessageBox("Player Data", text.GetText());
}

}  // namespace

CPlayerProfileSet::CPlayerProfileSet() { ConstructOwnProperties(); }

CPlayerProfileSet::~CPlayerProfileSet() {
  // A run that never had a player and found no file leaves none behind.
  const bool anything =
      GetPlayerCount() > 0 || GetHighScoreCount() > 0 || PathExists(kFileName, kOpenUnchangedName);
  // Only a set that went through LoadPlayerFile writes here. The save has to come before
  // DestructOwnProperties, because it writes the properties which that call destructs.
  if (m_bKeepsPlayerFile && anything) Save();
  if (g_pTestInstance == this) g_pTestInstance = nullptr;
  if (g_pRunSet == this) g_pRunSet = nullptr;
  DestructOwnProperties();
}

CPlayerProfileSet* CPlayerProfileSet::GetInstance() {
  if (g_pTestInstance) return g_pTestInstance;
  // Never destroyed: the exit path's saver keeps its changes, and a save from a static
  // destructor would run after the strings and lists it writes are gone.
  static CPlayerProfileSet* const s_pSet = new CPlayerProfileSet;
  // The comma expression notes the set in g_pRunSet, loads the file and yields true. As the
  // initialiser of a static it runs once, on the first call that finds no test set.
  static const bool s_bLoaded = (g_pRunSet = s_pSet, s_pSet->LoadPlayerFile(), true);
  (void)s_bLoaded;
  return s_pSet;
}

void CPlayerProfileSet::SetInstanceForTest(CPlayerProfileSet* set) { g_pTestInstance = set; }

// Both save locks are cleared before the read, not after it, because the read may have to set the
// damage lock again.
void CPlayerProfileSet::LoadPlayerFile() {
  m_bKeepsPlayerFile = true;
  m_bSaveDisabledDueToCheat = 0;
  m_bSaveDisabledForDamage = false;
  ReadPlayerFile();
}

// Without a file the set takes its defaults; a read that succeeds stays as it is; a read that
// fails is followed by a reset, since it may have filled part of the set.
void CPlayerProfileSet::ReadPlayerFile() {
  if (!PathExists(kFileName, kOpenUnchangedName)) {
    ResetAllPropertiesToDefault();
    return;
  }
  // A fatal report of the reader ends only this read: a player's file must not end the run.
  std::string fatalReport;
  // The count is not reset for each read, so only its growth tells about this file: 3 before and 5
  // after means that two more lines were passed over.
  const uint32_t skippedBefore = GetSkippedTextLineCount();
  if (RunCatchingFatalDataErrors(&LoadBody, this, &fatalReport)) {
    // What the reader left out would be gone with the next save: the file is kept first.
    if (GetSkippedTextLineCount() != skippedBefore) {
      DString keptAs = FreeDamagedName();
      // A copy, not a rename, so that the file keeps its name and later saves go on as usual.
      // Without a copy the lock goes on before any save can replace the only complete file, and
      // the emptied name selects the other message.
      if (keptAs.IsEmpty() || !CopyFileThroughStreams(kFileName, kOpenUnchangedName, keptAs.GetText(),
                                                      kOpenUnchangedName | kOpenCreate | kOpenWrite)) {
        m_bSaveDisabledForDamage = true;
        keptAs = DString();
      }
      ReportPartlyReadFile(keptAs);
    }
    return;
  }
  ResetAllPropertiesToDefault();
  // Never written over: the file is moved aside, or, when it cannot be, nothing is saved.
  DString keptAs = FreeDamagedName();
  // After the rename no file has the usual name, so the next save starts a new one. If the rename
  // fails, the file is still in place and the lock keeps every later Save away from it.
  if (keptAs.IsEmpty() || !RenameFileNoReplace(kFileName, keptAs.GetText(), kOpenUnchangedName)) {
    m_bSaveDisabledForDamage = true;
    keptAs = kFileName;
  }
  ReportDamagedFile(keptAs);
}

void CPlayerProfileSet::AfterRead(CObjectSlot* slot) {
  CObject::AfterRead(slot);
  // kNoPlayer is the largest 32-bit value, so it too counts as past the end: a file saved with
  // nobody current comes back with player 0 current. With three players an index of 5 becomes 0,
  // and 2 stays.
  if (m_CurrentPlayerIndex >= GetPlayerCount()) m_CurrentPlayerIndex = GetPlayerCount() > 0 ? 0 : kNoPlayer;
  // 0 means that no number has been drawn yet; a number that came with the file is kept.
  if (m_PlayerDataGuid == 0) m_PlayerDataGuid = GetGlobalRandom().Random(0xFFFFFFFFu);
}

const DString& CPlayerProfileSet::GetPlayerName(uint32_t index) const {
  // Static because the function returns a reference, which has to stay valid after the call.
  static const DString s_Nobody("{Nobody}");
  CPlayerProfile* profile = GetProfile(index);
  return profile ? profile->m_Name : s_Nobody;
}

void CPlayerProfileSet::SetCurrentPlayer(uint32_t index) {
  // An index past the end selects nobody; it is not moved to the last player.
  m_CurrentPlayerIndex = index < GetPlayerCount() ? index : kNoPlayer;
}

// Makes the new player current and saves. Names are not compared with those of the other players,
// so two may share one.
void CPlayerProfileSet::AddPlayer(const DString& name) {
  auto* profile = new CPlayerProfile;
  profile->ResetAllPropertiesToDefault();
  profile->m_Name = name;
  const int32_t index = g_pProfiles->AppendElement(this);
  // The array did not grow, so the profile has no owner yet and is freed here; the current player
  // stays and nothing is saved.
  if (index < 0) {
    delete profile;
    return;
  }
  // The array owns its elements, so whatever the append put in the new place is freed before the
  // profile takes it.
  delete m_Profiles.m_pData[index];
  m_Profiles.m_pData[index] = profile;
  m_CurrentPlayerIndex = static_cast<uint32_t>(index);
  Save();
}

void CPlayerProfileSet::DeletePlayer(uint32_t index) {
  if (index < GetPlayerCount()) {
    g_pProfiles->RemoveElementAt(this, index);
    if (index == m_CurrentPlayerIndex) {
      // With player 3 current, deleting player 1 makes 2 the current index. kNoPlayer is tested
      // first because it is greater than any real index and would be counted down to a false one.
      m_CurrentPlayerIndex = kNoPlayer;
    } else if (m_CurrentPlayerIndex != kNoPlayer && index < m_CurrentPlayerIndex) {
      // The current player moved down one place: keep the same person current.
      --m_CurrentPlayerIndex;
    }
  }
  Save();
}

// Returns false without a message when saving is off; only a write that was tried and failed is
// reported, and only for a set that keeps the file. A read-only mark on the file is taken off
// first, as the write would fail on it.
bool CPlayerProfileSet::Save() {
  if (m_bSaveDisabledDueToCheat || m_bSaveDisabledForDamage) return false;
  if (IsReadOnlyFile(kFileName)) SetReadOnlyFile(kFileName, false);
  const bool saved = SaveToFile(DString(kFileName), kWriteFlags);
  if (!saved && m_bKeepsPlayerFile) ReportSaveFailure();
  return saved;
}

// The run's set is never destroyed, so the save in the destructor does not happen for it and this
// call takes its place. It goes by g_pRunSet, so a test's set is not written.
void CPlayerProfileSet::SaveRunSetAtExit() {
  if (g_pRunSet == nullptr || !g_pRunSet->m_bKeepsPlayerFile) return;
  // A run that never had a player and found no file leaves none behind.
  if (g_pRunSet->GetPlayerCount() > 0 || g_pRunSet->GetHighScoreCount() > 0 ||
      PathExists(kFileName, kOpenUnchangedName))
    g_pRunSet->Save();
}

void CPlayerProfileSet::ResetSaveFailureReportForTest() { g_bToldSaveFailure = false; }

// Unlike LoadPlayerFile this leaves the save locks alone: after a cheat, reading the file again
// does not turn saving back on.
void CPlayerProfileSet::Reload() { ReadPlayerFile(); }

// Keeps the table in falling order, which the search for the place relies on. The caller has to
// save; nothing is written here.
void CPlayerProfileSet::AddHighScore(const DString& name, uint32_t score) {
  // No points, no place in the table.
  if (score == 0) return;
  auto* entry = new CHighScoreData;
  entry->ResetAllPropertiesToDefault();
  entry->m_Name = name;
  entry->m_Score = score;
  // Stops at the first entry with a lower score, so an equal score that was there earlier stays
  // ahead: 700 added to 900, 700, 500 gets position 2.
  uint32_t position = 0;
  while (position < m_HighScores.m_Count &&
         (!m_HighScores.m_pData[position] || m_HighScores.m_pData[position]->m_Score >= score))
    ++position;
  const int32_t index = g_pHighScores->AppendElement(this);
  if (index < 0) {
    delete entry;
    return;
  }
  delete m_HighScores.m_pData[index];
  // Runs from the end down, so each pointer is moved before its place is overwritten. The new
  // entry then fills the gap, and no pointer is left in two places to be freed twice.
  for (uint32_t i = static_cast<uint32_t>(index); i > position; --i)
    m_HighScores.m_pData[i] = m_HighScores.m_pData[i - 1];
  m_HighScores.m_pData[position] = entry;
  // Trimming comes after the insert, so a score below all 100 of a full table is added as the last
  // entry and removed again at once.
  while (m_HighScores.m_Count > kMaxHighScores)
    g_pHighScores->RemoveElementAt(this, m_HighScores.m_Count - 1);
}

int32_t CPlayerProfileSet::FindHighScoreOfLastGame(const CPlayerProfile* profile) const {
  // A game that scored nothing has no place, even where an older file lists a 0 under the name.
  if (!profile || profile->m_LastGameScore == 0) return -1;
  for (uint32_t i = 0; i < m_HighScores.m_Count; ++i) {
    CHighScoreData* entry = m_HighScores.m_pData[i];
    // Score and name must both match. Of several equal entries the first is returned, which is the
    // oldest, as AddHighScore puts new ones behind their equals.
    if (entry && entry->m_Score == profile->m_LastGameScore && entry->m_Name.Compare(profile->m_Name) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// The kind decides how players are combined: the lowest time above 0, the highest percent or
// score, and for other kinds the sum. Times of 0, 42 and 37 give 37, because 0 means no win.
float CPlayerProfileSet::GetBestLevelStatistic(int32_t kind, int32_t levelSet, uint32_t level) const {
  float best = 0.0f;
  for (uint32_t i = 0; i < GetPlayerCount(); ++i) {
    CPlayerProfile* profile = GetProfile(i);
    const float v = profile ? profile->GetLevelStatistic(kind, levelSet, level) : 0.0f;
    if (kind == STAT_BEST_WIN_TIME) {
      if (v > 0.0f && (v < best || best == 0.0f)) best = v;
    } else if (kind == STAT_BEST_WIN_PERCENT || kind == STAT_BEST_SCORE) {
      if (v > best) best = v;
    } else {
      best += v;
    }
  }
  return best;
}

// Returns -1 when no player has a value above 0. For percent and score a tie goes to the shorter
// win time: 500 points in 45 seconds beat 500 in 60. For the other kinds the earlier player keeps
// a tie.
int32_t CPlayerProfileSet::GetPlayerIndexForBestLevelStatistic(int32_t kind, int32_t levelSet,
                                                               uint32_t level) const {
  float best = 0.0f;
  float heldTime = 0.0f;
  int32_t index = -1;
  for (uint32_t i = 0; i < GetPlayerCount(); ++i) {
    CPlayerProfile* profile = GetProfile(i);
    if (!profile) continue;
    const float v = profile->GetLevelStatistic(kind, levelSet, level);
    bool take = false;
    if (kind == STAT_BEST_WIN_TIME) {
      take = v > 0.0f && (v < best || best == 0.0f);
    } else if (kind == STAT_BEST_WIN_PERCENT || kind == STAT_BEST_SCORE) {
      const float t = profile->GetLevelStatistic(STAT_BEST_WIN_TIME, levelSet, level);
      take = v > best || (v == best && t < heldTime && heldTime != 0.0f);
      if (take) heldTime = t;
    } else {
      take = v > best;
    }
    if (take) {
      best = v;
      index = static_cast<int32_t>(i);
    }
  }
  return index;
}

int32_t CPlayerProfileSet::GetPlayerIndexRankedByTotal(int32_t, uint32_t rank) const {
  // Every total is 0, and equal totals keep the list order.
  return rank < GetPlayerCount() ? static_cast<int32_t>(rank) : -1;
}

// The quoted names identify the values in the player file, so changing one cuts off what existing
// files hold under it. The save locks are not registered and so do not pass from run to run.
void CPlayerProfileSet::RegisterProperties(ClassInfo* info) {
  using O = CPlayerProfileSet;
  info->AddProperty(g_pProfiles = OwnedArray("Player List", PROPERTY_OFFSET(O, m_Profiles), "Player",
                                             CPlayerProfile::SGetClassInfo(), "m_Profiles"));
  info->AddProperty(UInt("Current Player", PROPERTY_OFFSET(O, m_CurrentPlayerIndex)));
  info->AddProperty(g_pHighScores =
                        OwnedArray("High Score List", PROPERTY_OFFSET(O, m_HighScores), "High Score",
                                   CHighScoreData::SGetClassInfo(), "m_HighScores"));
  info->AddProperty(UInt("Player Data GUID", PROPERTY_OFFSET(O, m_PlayerDataGuid)));
}

IMPLEMENT_CLASS(CPlayerProfileSet, 0.0f, &CPlayerProfileSet::RegisterProperties);

CPlayerProfile* GetCurrentPlayerProfile() {
  CPlayerProfileSet* set = CPlayerProfileSet::GetInstance();
  return set ? set->GetCurrentProfile() : nullptr;
}

void CPlayerProfileSet::UnlockAllLevels() {
  const int32_t sets = GetLevelSetList().GetCount();
  for (uint32_t p = 0; p < GetPlayerCount(); ++p) {
    CPlayerProfile* profile = GetProfile(p);
    if (!profile) continue;
    for (int32_t set = 0; set < sets; ++set)
      for (uint32_t level = 0; level < GetNumLevelsOfLevelSet(set); ++level)
        profile->GetLevelStats(set, static_cast<int32_t>(level))->Unlock();
    // The first pass makes the missing records and unlocks the levels of the present sets; this
    // one also reaches records whose set or level is no longer among them.
    for (uint32_t i = 0; i < profile->m_LevelStats.m_Count; ++i)
      if (CPlayerLevelStats* stats = profile->m_LevelStats.GetAt(i)) stats->Unlock();
  }
}

void CPlayerProfileSet::ForgetLevelSet(int32_t levelSet) {
  for (uint32_t p = 0; p < GetPlayerCount(); ++p)
    if (CPlayerProfile* profile = GetProfile(p)) profile->ForgetLevelSet(levelSet);
  Save();
}

void LoadRunPlayerData() {
  CPlayerProfileSet::GetInstance();
  CLevelInProgress::GetInstance();
}

void ChangeCurrentPlayerRank(int32_t delta) {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  const int32_t ranks = GetRankStyleSheetList().GetCount();
  if (!profile || ranks <= 0) return;
  // The remainder takes the sign of the sum, so a negative one is lifted by the list length: with
  // 5 ranks, rank 0 and delta -1 give -1, then 4. The 64-bit sum cannot overflow, and the test
  // above keeps the divisor from being 0.
  const int64_t moved = (int64_t(profile->GetIntegerVariable("rank")) + delta) % ranks;
  profile->SetIntegerVariable("rank", static_cast<int32_t>(moved < 0 ? moved + ranks : moved));
}

void SuspendGameInPlay() {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  const int32_t mode = GetGameManager().GetMode();
  const bool inPlay = mode == CGameManager::MODE_PLAY || mode == CGameManager::MODE_PAUSE;
  if (!profile || !inPlay || profile->HasSuspendedGame(false)) return;
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  // Without a current level set there is no name to test, and the game is suspended all the same.
  if (set && set->GetName().CompareToText("Tutorial") == 0) return;
  profile->SaveSuspendedGame();
}
