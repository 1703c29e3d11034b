/*
 * Defines the small records a player profile is made of, and turns their numbers into text for
 * display. Each record class registers its members as named properties, which is how they reach
 * the player file. Level sets, play modes and shape styles are looked up through getter functions,
 * so the records hold only an index into lists kept elsewhere. The name tables and the Format
 * functions share their kind numbers: a kind picks its name from the table and its way of writing
 * from the function beside it, so both must change together.
 */
#include "player/PlayerRecords.h"

#include "game/LevelSet.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/GamePlayMode.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProperties.h"
#include "playfield/PlayfieldLayout.h"

using namespace playerdata;

namespace {

// clang-format off
const SStaticArrayPair kLevelStatistics[] = {
    {STAT_BEST_WIN_TIME, "Best Win Time"}, {STAT_BEST_WIN_PERCENT, "Best Win Percent"},
    {STAT_BEST_SCORE, "Best Score"},       {STAT_ATTEMPTS, "Attempts"},
    {STAT_SUCCESSES, "Successes"},         {STAT_LOSSES, "Losses"},
    {STAT_LOST_BY_TIME, "Lost by Time"},   {STAT_LOST_BY_DYING, "Lost by Dying"},
    {STAT_PLAY_TIME, "Play Time"},         {0, nullptr}};
// The numbers are the kinds that FormatTotal takes, and the entry with a null name closes the
// table.
const SStaticArrayPair kTotals[] = {{0, "Play Time"}, {1, "High Score"}, {0, nullptr}};
const SStaticArrayPair kRecentResults[] = {{0, "Win Time"}, {1, "Score"}, {0, nullptr}};
const SStaticArrayPair kSuspendedStatistics[] = {{0, "Level Index"}, {1, "Score"}, {2, "Lives"}, {0, nullptr}};
// The numbers are the values stored in m_Locked, so changing them would give existing records
// another state.
const SStaticArrayPair kLockStates[] = {{0, "Undefined"}, {1, "Locked"}, {2, "Unlocked"}, {0, nullptr}};
const SStaticArrayPair kResults[] = {{0, "Won"}, {1, "Died"}, {2, "Quit"}, {0, nullptr}};
// clang-format on

CStaticArrayList& LockStates() {
  // Built on the first call, so no caller can meet the list before it is constructed, whatever the
  // order in which globals are set up.
  static CStaticArrayList s_List(kLockStates);
  return s_List;
}

CStaticArrayList& Results() {
  static CStaticArrayList s_List(kResults);
  return s_List;
}

DString Duration(float seconds) {
  DString out;
  out.FormatDuration(seconds);
  return out;
}

// Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
// The cast alone would cut both to 2 and -2.
DString Thousands(float value) {
  DString out;
  out.FormatThousands(static_cast<int32_t>(value >= 0.0f ? value + 0.5f : value - 0.5f));
  return out;
}

}  // namespace

// Takes a function that returns the list, not the list itself, so that making the property does
// not need the list to exist yet.
CPlayerListReferenceProperty::CPlayerListReferenceProperty(const char* name, uint32_t offset, ListGetter list,
                                                           uint32_t visibility)
    : CResourceReferencePropertyBase(name, offset, sizeof(int32_t), offset, visibility, nullptr, nullptr,
                                     false),
      m_pGetList(list) {
  SetFallBackToDefault(true);
}

// With m_bGoneGivesNone set, a blank or unknown name gives index -1, and the base class reads the
// rest. Properties without that flag go straight to the base class.
void CPlayerListReferenceProperty::ValueFromText(void* object, const DString& text, CObjectFile* file) {
  // A record of no set (one kept under -1, for a story set the data lacks) is written with a
  // blank name: read as item 0 it would count as the first set's. An empty list finds nothing,
  // and nothing is dropped for that.
  if (m_bGoneGivesNone) {
    DString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    VirtualArray* list = GetList(object);
    // The trimmed copy serves only the test for a blank name; the search gets the text as it was
    // written.
    if (list != nullptr && list->GetCount() > 0 &&
        (trimmed.IsEmpty() || list->Find(text.GetText(), -1) < 0)) {
      SetIndex(object, -1);
      return;
    }
  }
  CResourceReferencePropertyBase::ValueFromText(object, text, file);
}

// For references to a level set that may since have been deleted: the record then belongs to no
// set and is not taken for one of another set.
CPlayerListReferenceProperty* NewRecordLevelSetReference(const char* name, uint32_t offset) {
  auto* property = new CPlayerListReferenceProperty(name, offset, &GetLevelSetListForRecords, kPropertyShown);
  property->SetGoneNameGivesNone();
  return property;
}

VirtualArray* GetLevelSetListForRecords() { return &GetLevelSetList(); }
VirtualArray* GetPlayModeListForRecords() { return &GetPlayModeList(); }
VirtualArray* GetShapeStyleSheetListForRecords() { return &GetShapeStyleSheetList(); }

// An index outside the list, or an empty place in it, has 0 levels, so a loop over the levels, as
// in UnlockAllLevels, simply does not run.
uint32_t GetNumLevelsOfLevelSet(int32_t levelSet) {
  CTazelLevelSetList& sets = GetLevelSetList();
  if (levelSet < 0 || levelSet >= sets.GetCount()) return 0;
  CPropTazelLevelSet* set = sets.GetAt(levelSet);
  return set ? set->GetNumLevels() : 0;
}

CStaticArrayList& GetLevelStatisticNames() {
  static CStaticArrayList s_List(kLevelStatistics);
  return s_List;
}

CStaticArrayList& GetTotalNames() {
  static CStaticArrayList s_List(kTotals);
  return s_List;
}

CStaticArrayList& GetRecentLevelResultNames() {
  static CStaticArrayList s_List(kRecentResults);
  return s_List;
}

CStaticArrayList& GetSuspendedGameStatisticNames() {
  static CStaticArrayList s_List(kSuspendedStatistics);
  return s_List;
}

DString FormatLevelStatistic(int32_t kind, float value) {
  switch (kind) {
    case STAT_BEST_WIN_TIME:
    case STAT_PLAY_TIME:
      return Duration(value);
    // The value is a fraction of 1 and is cut, not rounded: 0.875 shows as 87% and 0.999 as 99%,
    // so 100% appears only for a full 1. Exactly 0 means that there is no win to show.
    case STAT_BEST_WIN_PERCENT: {
      if (value == 0.0f) return DString("N/A");
      DString out;
      out.Format("%d%%", static_cast<int>(value * 100.0f));
      return out;
    }
    default:
      return Thousands(value);
  }
}

// Kind 0 is the time in kRecentResults; any other kind is shown as a plain number.
DString FormatRecentLevelResult(int32_t kind, float value) {
  return kind == 0 ? Duration(value) : Thousands(value);
}

DString FormatTotal(int32_t kind, float value) { return kind == 0 ? Duration(value) : Thousands(value); }

DString FormatSuspendedGameStatistic(int32_t kind, float value) {
  // The level index travels as a float like the other statistics and is turned back into a list
  // index here, to show the layout's description and not its number.
  if (kind == 0) return GetPlayfieldLayoutList().GetItemDescription(static_cast<int32_t>(value));
  return Thousands(value);
}

// Level statistics

CPlayerLevelStats::CPlayerLevelStats() { ConstructOwnProperties(); }
CPlayerLevelStats::~CPlayerLevelStats() { DestructOwnProperties(); }

// Gives every statistic as a float, so that callers can compare and add them without knowing the
// member's type. Whole numbers are exact up to 16,777,216; a kind without a case gives 0, the same
// as a level never played.
float CPlayerLevelStats::GetStatistic(int32_t kind) const {
  switch (kind) {
    case STAT_BEST_WIN_TIME:
      return m_fBestWinTime;
    case STAT_BEST_WIN_PERCENT:
      return m_fBestWinPercent;
    case STAT_BEST_SCORE:
      return static_cast<float>(m_BestWinScore);
    case STAT_ATTEMPTS:
      return static_cast<float>(m_Attempts);
    case STAT_SUCCESSES:
      return static_cast<float>(m_Successes);
    case STAT_LOST_BY_TIME:
      return static_cast<float>(m_TimeFailures);
    case STAT_LOST_BY_DYING:
      return static_cast<float>(m_Deaths);
    case STAT_PLAY_TIME:
      return m_fTotalPlayTime;
    default:
      return 0.0f;
  }
}

void CPlayerLevelStats::RegisterProperties(ClassInfo* info) {
  using O = CPlayerLevelStats;
  info->AddProperty(NewRecordLevelSetReference("Level Set Name", PROPERTY_OFFSET(O, m_LevelSet)));
  // The default is the largest 32-bit value and not 0, because 0 is the first level of a set and a
  // record not yet filled in would pass for it.
  info->AddProperty(UInt("Level Within Set", PROPERTY_OFFSET(O, m_LevelWithinSet), 0xFFFFFFFFu));
  info->AddProperty(new CResourceReferenceProperty("Locked", PROPERTY_OFFSET(O, m_Locked), sizeof(int32_t), 0,
                                                   &LockStates(), kPropertyShown, nullptr));
  info->AddProperty(UInt("Attempts", PROPERTY_OFFSET(O, m_Attempts)));
  info->AddProperty(UInt("Successes", PROPERTY_OFFSET(O, m_Successes)));
  info->AddProperty(UInt("Deaths", PROPERTY_OFFSET(O, m_Deaths)));
  info->AddProperty(UInt("Time Failures", PROPERTY_OFFSET(O, m_TimeFailures)));
  info->AddProperty(Float("Total Play Time", PROPERTY_OFFSET(O, m_fTotalPlayTime)));
  info->AddProperty(Float("Best Win Time", PROPERTY_OFFSET(O, m_fBestWinTime)));
  info->AddProperty(UInt("Best Win Score", PROPERTY_OFFSET(O, m_BestWinScore)));
}

IMPLEMENT_CLASS(CPlayerLevelStats, 0.0f, &CPlayerLevelStats::RegisterProperties);

// Variables, suspended games, attempts and high scores

CProfileVariable::CProfileVariable() { ConstructOwnProperties(); }
CProfileVariable::~CProfileVariable() { DestructOwnProperties(); }

void CProfileVariable::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CProfileVariable, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(Int("Value", PROPERTY_OFFSET(CProfileVariable, m_Value)));
}

IMPLEMENT_CLASS(CProfileVariable, 0.0f, &CProfileVariable::RegisterProperties);

CSuspendedGame::CSuspendedGame() { ConstructOwnProperties(); }
CSuspendedGame::~CSuspendedGame() { DestructOwnProperties(); }

// Takes ownership of the level and frees the one held before; null empties the record. Passing the
// level already held must do nothing, or it would be deleted while still in use. The new pointer
// is stored before the delete, so the member never points to a freed level.
void CSuspendedGame::SetLevel(CLevelInProgress* level) {
  if (level == m_pSuspendedLevel) return;
  CLevelInProgress* old = m_pSuspendedLevel;
  m_pSuspendedLevel = level;
  delete old;
}

void CSuspendedGame::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CObjectPointerProperty("Suspended Level", PROPERTY_OFFSET(CSuspendedGame, m_pSuspendedLevel),
                                 sizeof(CObject*), 0, CLevelInProgress::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CSuspendedGame, 0.0f, &CSuspendedGame::RegisterProperties);

CCompletedLevelAttempt::CCompletedLevelAttempt() { ConstructOwnProperties(); }
CCompletedLevelAttempt::~CCompletedLevelAttempt() { DestructOwnProperties(); }

void CCompletedLevelAttempt::RegisterProperties(ClassInfo* info) {
  using O = CCompletedLevelAttempt;
  info->AddProperty(new CResourceReferenceProperty("Result", PROPERTY_OFFSET(O, m_Result), sizeof(int32_t), 0,
                                                   &Results(), kPropertyShown, nullptr));
  // Does not ask for -1 on a lost name, unlike the level set of a record, so the base class
  // decides what an unknown mode becomes.
  info->AddProperty(new CPlayerListReferenceProperty("Mode", PROPERTY_OFFSET(O, m_Mode),
                                                     &GetPlayModeListForRecords, kPropertyShown));
  // The attempt's data lies inside this object and is not pointed to, so it lives and dies with it
  // and needs no null test.
  info->AddProperty(new CEmbeddedObjectProperty("Data", PROPERTY_OFFSET(O, m_Data), sizeof(CLevelAttempt), 0,
                                                kPropertyShown));
  info->AddProperty(new CStringProperty("Version Number", PROPERTY_OFFSET(O, m_VersionNumber),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CCompletedLevelAttempt, 1.0f, &CCompletedLevelAttempt::RegisterProperties);

CHighScoreData::CHighScoreData() { ConstructOwnProperties(); }
CHighScoreData::~CHighScoreData() { DestructOwnProperties(); }

void CHighScoreData::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CHighScoreData, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  // A new entry starts with a score of 0; AddHighScore sets the real one before it looks for the
  // place in the table.
  info->AddProperty(UInt("Score", PROPERTY_OFFSET(CHighScoreData, m_Score)));
}

IMPLEMENT_CLASS(CHighScoreData, 0.0f, &CHighScoreData::RegisterProperties);
