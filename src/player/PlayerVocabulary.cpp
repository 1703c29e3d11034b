/*
 * Gives scripts their statements and expressions over player profiles, the score of the running
 * game, level statistics, suspended games and high scores. A statement's Execute or an
 * expression's Evaluate reads its slots, which are optional sub-expressions, and then works
 * through the shared CPlayerProfileSet, its current profile or the level in progress. Having no
 * current player is a normal state, so code that needs one tests for it before use. Each class
 * sets its category and fields in RegisterProperties, and IMPLEMENT_CLASS connects that function
 * to the class. Statements report that they are done through Finish, apart from the two that
 * handle the start and end of a game.
 */
#include "player/PlayerVocabulary.h"

#include "object/BoolProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"

namespace {

// clang-format off
const SStaticArrayPair kCurrentGameStatistics[] = {
    {0, "Score"}, {1, "NumPowerBuildOuts"}, {2, "NumChainLightnings"}, {3, "NumFalconsRemaining"},
    {4, "NumObelisksRasied"}, {5, "NumWormsStomped"}, {6, "NumShapesCrushed"}, {0, nullptr}};
// clang-format on

CPlayerProfileSet* Set() { return CPlayerProfileSet::GetInstance(); }
// May be null, when no player is selected, so each caller tests the result. Set() itself is used
// without a test: the profile set has to exist before a script can run any of this.
CPlayerProfile* Current() { return Set()->GetCurrentProfile(); }
// Used by the expressions that read fields of the level directly. The score is mostly read and
// written through static functions of CLevelInProgress instead, which need no instance at the
// call.
CLevelInProgress* Level() { return CLevelInProgress::GetInstance(); }

// Returns false for an empty slot and leaves out as it was, so a caller must check the result
// before it reads the value. The slot is evaluated exactly once per call, which matters when its
// expression has an effect or gives a different value each time.
bool SlotValue(CExpression* slot, ScriptExecutionContext& context, CExpressionValue& out) {
  if (!slot) return false;
  slot->Evaluate(context, out);
  return true;
}

// The caller picks what an empty slot means: 0 for an amount, -1 for an index. Many callers then
// cast to uint32_t, which turns -1 into 4294967295, an index far past the end of a list, so that
// an empty slot does not pass for item 0.
int32_t SlotInt(CExpression* slot, ScriptExecutionContext& context, int32_t unset) {
  CExpressionValue value;
  return SlotValue(slot, context, value) ? value.GetInt() : unset;
}

// The override's integer when set, else the stored level.
uint32_t LevelOf(CExpression* override, uint32_t level, ScriptExecutionContext& context) {
  // The -1 is never used here, since the override is known to be set. A negative result of the
  // override still becomes a huge level: -1 gives 4294967295, which a check against a count turns
  // away.
  return override ? static_cast<uint32_t>(SlotInt(override, context, -1)) : level;
}

// The category is a path with "/" between its parts, as in "Player Data/High Scores".
void Classify(ClassInfo* info, const char* category) { info->SetCategory(category); }

// The helpers from here to LevelSetChoice fix the size of the field they describe, so the offset
// must belong to a member of just that type. For this one it is a pointer to a CExpression; the
// class info passed along names CExpression as the class of the object it points to.
CProperty* Slot(const char* name, uint32_t offset) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                    kPropertyShown);
}

// For a uint32_t member. A maximum of 0 is what a caller passes by leaving it out; the level
// choice of the expressions gives 999.
CProperty* Unsigned(const char* name, uint32_t offset, uint32_t maximum = 0) {
  return new CUIntProperty(name, offset, sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, maximum);
}

// For a member of one byte, not necessarily a bool. That is why the code that reads such a field
// often compares it with 0 before handing it on as a bool.
CProperty* Bool(const char* name, uint32_t offset, uint8_t defaultValue = 0) {
  return new CBoolProperty(name, offset, 1, 0, kPropertyShown, defaultValue, nullptr);
}

// For a DString member, with an empty text as its default.
CProperty* Text(const char* name, uint32_t offset) {
  return new CStringProperty(name, offset, sizeof(DString), 0, kPropertyShown, "", nullptr);
}

// For an int32_t member that holds a choice from a fixed list of names. The property receives the
// list's address, so the list must outlive it; the getters that return a reference to a static
// list meet this. A null defaultName names no default.
CProperty* Choice(const char* name, uint32_t offset, CStaticArrayList& list,
                  const char* defaultName = nullptr) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &list, kPropertyShown, defaultName);
}

// Passes the function that finds the list, not the list, so the level sets are looked up when the
// property needs them. SetGoneNameGivesNone is not called, so a script that names a level set no
// longer there gets the first one, where a stored record would get -1.
CProperty* LevelSetChoice(const char* name, uint32_t offset) {
  return new CPlayerListReferenceProperty(name, offset, &GetLevelSetListForRecords, kPropertyShown);
}

CStaticArrayList& WinTimeAndScore() { return GetRecentLevelResultNames(); }

DString Thousands(int32_t value) {
  DString out;
  out.FormatThousands(value);
  return out;
}

// Builds the description of an item whose level may come from an expression. With an override the
// text is the lead followed by the override's own description, so the lead must end in a space.
// Without one the general description of the object's properties is used.
void DescribeWithOverride(CObject* object, const char* lead, CExpression* override, DString& out,
                          const char* prefixToRemove) {
  if (!override) {
    // The qualified call is needed. The classes that use this helper override GetDescription and
    // call the helper from there, so a plain virtual call would come straight back here and
    // recurse without end.
    object->CObject::GetDescription(out, prefixToRemove);
    return;
  }
  // The override writes into a string of its own, so that the lead can be put in front whatever
  // the call does with the text it is given.
  DString inner;
  override->GetDescription(inner, nullptr);
  out = lead;
  out += inner;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so its address stays good
// for the properties that refer to it. The pair with the null name closes the table and must stay
// last.
CStaticArrayList& GetCurrentGameStatisticNames() {
  static CStaticArrayList s_List(kCurrentGameStatistics);
  return s_List;
}

// A finished game, won or lost, enters the high-score table under the player's name when it
// scored at all (a full table keeps it only above its lowest); its score is the one the last-game
// rank looks for, so a game that scored nothing ranks "-".
void SaveDataForEndOfGame() {
  CPlayerProfile* profile = Current();
  if (!profile) return;
  const int32_t score = CLevelInProgress::GetCurrentLevelScore();
  // A negative score is stored as 0. Cast as it is, -5 would become 4294967291 and pass the test
  // below as an enormous high score. The value is stored even when it is 0, so that the result of
  // an earlier game does not remain as the last one.
  profile->m_LastGameScore = static_cast<uint32_t>(score > 0 ? score : 0);
  if (profile->m_LastGameScore > 0) Set()->AddHighScore(profile->m_Name, profile->m_LastGameScore);
}

// Statements

void CStatementSetCurrentPlayer::Execute(ScriptExecutionContext& context) {
  // The index is a fixed number set on the statement, not a slot, so a script cannot compute it.
  Set()->SetCurrentPlayer(m_PlayerIndex);
  Finish(context);
}
void CStatementSetCurrentPlayer::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->AddProperty(Unsigned("Player Index", PROPERTY_OFFSET(CStatementSetCurrentPlayer, m_PlayerIndex)));
}
// Connects the class to the function above that fills its ClassInfo. A class added here needs both
// parts.
IMPLEMENT_CLASS(CStatementSetCurrentPlayer, 1.0f, &CStatementSetCurrentPlayer::RegisterProperties);

void CStatementAddPlayer::Execute(ScriptExecutionContext& context) {
  CExpressionValue name;
  // An empty slot and an empty name both add nothing. The statement finishes all the same, so the
  // script goes on and has to look at the number of players if it wants to know whether one was
  // added.
  if (SlotValue(m_pPlayerName, context, name) && name.GetText().IsNotEmpty()) {
    Set()->AddPlayer(name.GetText());
    Set()->Save();
  }
  Finish(context);
}
void CStatementAddPlayer::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  // The statements here that call Save carry this mark, and so do those that delete a player or
  // handle stored games. Those that only change the running score do not.
  info->SetOutsideReach(kReachPlayerData);
  info->AddProperty(Slot("Player Name", PROPERTY_OFFSET(CStatementAddPlayer, m_pPlayerName)));
}
IMPLEMENT_CLASS(CStatementAddPlayer, 1.0f, &CStatementAddPlayer::RegisterProperties);

void CStatementDeletePlayer::Execute(ScriptExecutionContext& context) {
  // The slot is tested first so that an empty one deletes nobody; without the test, -1 would go to
  // DeletePlayer as 4294967295. A slot that is set but yields a negative number is still passed on
  // in that form.
  if (m_pPlayerNumber) Set()->DeletePlayer(static_cast<uint32_t>(SlotInt(m_pPlayerNumber, context, -1)));
  Finish(context);
}
void CStatementDeletePlayer::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->SetOutsideReach(kReachPlayerData);
  info->AddProperty(Slot("Player Number", PROPERTY_OFFSET(CStatementDeletePlayer, m_pPlayerNumber)));
}
IMPLEMENT_CLASS(CStatementDeletePlayer, 1.0f, &CStatementDeletePlayer::RegisterProperties);

void CStatementRenameCurrentPlayer::Execute(ScriptExecutionContext& context) {
  CExpressionValue name;
  CPlayerProfile* profile = Current();
  // The order of the tests matters: the name is evaluated only when there is a profile to rename,
  // and its text is read only after the slot has supplied a value. An empty name leaves the old
  // one in place and saves nothing.
  if (profile && SlotValue(m_pPlayerName, context, name) && name.GetText().IsNotEmpty()) {
    profile->m_Name = name.GetText();
    Set()->Save();
  }
  Finish(context);
}
void CStatementRenameCurrentPlayer::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->SetOutsideReach(kReachPlayerData);
  info->AddProperty(Slot("Player Name", PROPERTY_OFFSET(CStatementRenameCurrentPlayer, m_pPlayerName)));
}
IMPLEMENT_CLASS(CStatementRenameCurrentPlayer, 1.0f, &CStatementRenameCurrentPlayer::RegisterProperties);

void CStatementSaveProfiles::Execute(ScriptExecutionContext& context) {
  Set()->Save();
  Finish(context);
}
void CStatementSaveProfiles::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->SetOutsideReach(kReachPlayerData);
}
IMPLEMENT_CLASS(CStatementSaveProfiles, 1.0f, &CStatementSaveProfiles::RegisterProperties);

void CStatementSetCurrentDifficulty::Execute(ScriptExecutionContext& context) {
  // Changes the profile without a call to Save here, unlike adding or renaming a player. A script
  // that wants the change written at once can follow it with CStatementSaveProfiles.
  if (CPlayerProfile* profile = Current()) profile->SetDifficulty(m_Difficulty);
  Finish(context);
}
void CStatementSetCurrentDifficulty::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->AddProperty(Choice("Difficulty", PROPERTY_OFFSET(CStatementSetCurrentDifficulty, m_Difficulty),
                           GetDifficultyNames(), "Normal"));
}
IMPLEMENT_CLASS(CStatementSetCurrentDifficulty, 1.0f, &CStatementSetCurrentDifficulty::RegisterProperties);

void CStatementSetIntegerVariable::Execute(ScriptExecutionContext& context) {
  // The value is evaluated before the profile is looked up, so the slot's expression runs even
  // when no player is selected. An empty slot stores 0. As with the difficulty, no Save is called
  // here.
  const int32_t value = SlotInt(m_pValue, context, 0);
  if (CPlayerProfile* profile = Current()) profile->SetIntegerVariable(m_VariableName.GetText(), value);
  Finish(context);
}
void CStatementSetIntegerVariable::RegisterProperties(ClassInfo* info) {
  using O = CStatementSetIntegerVariable;
  Classify(info, "Player Data");
  info->AddProperty(Text("Variable Name", PROPERTY_OFFSET(O, m_VariableName)));
  info->AddProperty(Slot("Value", PROPERTY_OFFSET(O, m_pValue)));
}
IMPLEMENT_CLASS(CStatementSetIntegerVariable, 1.0f, &CStatementSetIntegerVariable::RegisterProperties);

void CStatementUnlockLevel::Execute(ScriptExecutionContext& context) {
  const uint32_t level = LevelOf(m_pLevelOverride, m_LevelInSet, context);
  CPlayerProfile* profile = Current();
  // The level must be below the number of playfield layouts in the game. With 50 layouts, 49 is
  // accepted, while 50 and an override of -1, read as 4294967295, unlock nothing. The test comes
  // before GetLevelStats, so no record is asked for with such a number.
  if (profile && level < static_cast<uint32_t>(GetPlayfieldLayoutList().GetCount())) {
    profile->GetLevelStats(m_LevelSet, level)->Unlock();
    // Saved after the record has changed, so that the unlocked state is part of what is written.
    Set()->Save();
  }
  Finish(context);
}
void CStatementUnlockLevel::GetDescription(DString& out, const char* prefixToRemove) {
  // With an override the stored level is not the one that will be used, so the description shows
  // the override's text in its place.
  DescribeWithOverride(this, "Unlock Level ", m_pLevelOverride, out, prefixToRemove);
}
void CStatementUnlockLevel::RegisterProperties(ClassInfo* info) {
  using O = CStatementUnlockLevel;
  Classify(info, "Player Data/Level Select");
  info->SetOutsideReach(kReachPlayerData);
  info->AddProperty(LevelSetChoice("Level Set Name", PROPERTY_OFFSET(O, m_LevelSet)));
  info->AddProperty(Unsigned("Level In Set", PROPERTY_OFFSET(O, m_LevelInSet)));
  info->AddProperty(Slot("Optional Level In Set Override", PROPERTY_OFFSET(O, m_pLevelOverride)));
}
IMPLEMENT_CLASS(CStatementUnlockLevel, 1.0f, &CStatementUnlockLevel::RegisterProperties);

// These two leave their done flag clear; the state still goes on in the same update.
void CStatementResetStatisticsForStartOfGame::Execute(ScriptExecutionContext&) {
  // The score belongs to the level and not to the profile, yet it is reset only when a player is
  // selected; otherwise it keeps its value.
  if (Current()) CLevelInProgress::SetCurrentLevelScore(0);
}
void CStatementResetStatisticsForStartOfGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Current Game");
}
IMPLEMENT_CLASS(CStatementResetStatisticsForStartOfGame, 1.0f,
                &CStatementResetStatisticsForStartOfGame::RegisterProperties);

void CStatementSaveDataForEndOfGame::Execute(ScriptExecutionContext&) {
  // SaveDataForEndOfGame makes the same test itself, because it can also be called from outside
  // this statement.
  if (Current()) SaveDataForEndOfGame();
}
void CStatementSaveDataForEndOfGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Current Game");
  info->SetOutsideReach(kReachPlayerData);
}
IMPLEMENT_CLASS(CStatementSaveDataForEndOfGame, 1.0f, &CStatementSaveDataForEndOfGame::RegisterProperties);

void CStatementGivePoints::Execute(ScriptExecutionContext& context) {
  if (Current()) {
    // The sum is made in 64 bits because a signed 32-bit overflow is undefined in C++. The casts
    // then keep the low 32 bits: 2147483647 plus 1 gives 2147483648, which is stored as
    // -2147483648. A negative number takes points away, and an empty slot adds 0.
    const int64_t score =
        int64_t(CLevelInProgress::GetCurrentLevelScore()) + SlotInt(m_pNumberToGive, context, 0);
    CLevelInProgress::SetCurrentLevelScore(static_cast<int32_t>(static_cast<uint32_t>(score)));
  }
  Finish(context);
}
void CStatementGivePoints::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Current Game");
  info->AddProperty(Slot("Number To Give", PROPERTY_OFFSET(CStatementGivePoints, m_pNumberToGive)));
}
IMPLEMENT_CLASS(CStatementGivePoints, 1.0f, &CStatementGivePoints::RegisterProperties);

void CStatementSetCurrentStatistic::Execute(ScriptExecutionContext& context) {
  // Value 0 is "Score" in kCurrentGameStatistics, the one choice this statement writes. For
  // another choice, or with no player, the slot is not evaluated at all. An empty slot sets the
  // score to 0.
  if (Current() && m_Statistic == 0) CLevelInProgress::SetCurrentLevelScore(SlotInt(m_pNewValue, context, 0));
  Finish(context);
}
void CStatementSetCurrentStatistic::RegisterProperties(ClassInfo* info) {
  using O = CStatementSetCurrentStatistic;
  Classify(info, "Player Data/Current Game");
  info->AddProperty(Choice("Statistic", PROPERTY_OFFSET(O, m_Statistic), GetCurrentGameStatisticNames()));
  info->AddProperty(Slot("New Value", PROPERTY_OFFSET(O, m_pNewValue)));
}
IMPLEMENT_CLASS(CStatementSetCurrentStatistic, 1.0f, &CStatementSetCurrentStatistic::RegisterProperties);

void CStatementSaveSuspendedGame::Execute(ScriptExecutionContext& context) {
  if (CPlayerProfile* profile = Current()) profile->SaveSuspendedGame(m_bSaveForLevelInProgress != 0);
  Finish(context);
}
void CStatementSaveSuspendedGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Suspended Game");
  info->SetOutsideReach(kReachPlayerData);
  // Starts switched on, where the other switches registered here start off.
  info->AddProperty(Bool("Save for Level In Progress",
                         PROPERTY_OFFSET(CStatementSaveSuspendedGame, m_bSaveForLevelInProgress), 1));
}
IMPLEMENT_CLASS(CStatementSaveSuspendedGame, 1.0f, &CStatementSaveSuspendedGame::RegisterProperties);

void CStatementResumeCurrentPlayersSuspendedGame::Execute(ScriptExecutionContext& context) {
  CPlayerProfile* profile = Current();
  // The same flag goes to both calls, so the game that is resumed is of the kind that was found.
  // When there is none, the statement finishes without changing anything.
  if (profile && profile->HasSuspendedGame(m_bUserMade != 0)) profile->ResumeSuspendedGame(m_bUserMade != 0);
  Finish(context);
}
void CStatementResumeCurrentPlayersSuspendedGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Suspended Game");
  info->AddProperty(Bool("Resume the User Made One",
                         PROPERTY_OFFSET(CStatementResumeCurrentPlayersSuspendedGame, m_bUserMade)));
}
IMPLEMENT_CLASS(CStatementResumeCurrentPlayersSuspendedGame, 1.0f,
                &CStatementResumeCurrentPlayersSuspendedGame::RegisterProperties);

void CStatementDeleteCurrentPlayersSuspendedGame::Execute(ScriptExecutionContext& context) {
  if (CPlayerProfile* profile = Current()) {
    // Giving up the suspended game counts as quitting a level, so the result is recorded first and
    // the game is deleted after it. Both steps are skipped without a current player.
    profile->RecordLevelResult(LEVEL_RESULT_QUIT);
    profile->DeleteSuspendedGame(m_bUserMade != 0);
  }
  Finish(context);
}
void CStatementDeleteCurrentPlayersSuspendedGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Suspended Game");
  info->SetOutsideReach(kReachPlayerData);
  info->AddProperty(Bool("Delete the User Made One",
                         PROPERTY_OFFSET(CStatementDeleteCurrentPlayersSuspendedGame, m_bUserMade)));
}
IMPLEMENT_CLASS(CStatementDeleteCurrentPlayersSuspendedGame, 1.0f,
                &CStatementDeleteCurrentPlayersSuspendedGame::RegisterProperties);

// Expressions

void CExpressionGetCurrentPlayerIndex::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The index is cast as it comes, with no test for the case that nobody is selected.
  // CExpressionNoPlayerIsSelected answers that by comparing with kNoPlayer.
  out.SetInt(static_cast<int32_t>(Set()->GetCurrentPlayerIndex()));
}
void CExpressionGetCurrentPlayerIndex::RegisterProperties(ClassInfo* info) { Classify(info, "Player Data"); }
IMPLEMENT_CLASS(CExpressionGetCurrentPlayerIndex, 1.0f,
                &CExpressionGetCurrentPlayerIndex::RegisterProperties);

void CExpressionGetNumPlayers::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetInt(static_cast<int32_t>(Set()->GetPlayerCount()));
}
void CExpressionGetNumPlayers::RegisterProperties(ClassInfo* info) { Classify(info, "Player Data"); }
IMPLEMENT_CLASS(CExpressionGetNumPlayers, 1.0f, &CExpressionGetNumPlayers::RegisterProperties);

void CExpressionGetPlayerName::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // An empty slot asks for player 4294967295; which name belongs to such a number is left to
  // GetPlayerName.
  out.SetString(Set()->GetPlayerName(static_cast<uint32_t>(SlotInt(m_pPlayerNumber, context, -1))));
}
void CExpressionGetPlayerName::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->AddProperty(Slot("Player Number", PROPERTY_OFFSET(CExpressionGetPlayerName, m_pPlayerNumber)));
}
IMPLEMENT_CLASS(CExpressionGetPlayerName, 1.0f, &CExpressionGetPlayerName::RegisterProperties);

void CExpressionNoPlayerIsSelected::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetBool(Set()->GetCurrentPlayerIndex() == CPlayerProfileSet::kNoPlayer);
}
void CExpressionNoPlayerIsSelected::RegisterProperties(ClassInfo* info) { Classify(info, "Player Data"); }
IMPLEMENT_CLASS(CExpressionNoPlayerIsSelected, 1.0f, &CExpressionNoPlayerIsSelected::RegisterProperties);

void CExpressionCurrentDifficultyLevel::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPlayerProfile* profile = Current();
  // Gives 0 when no player is selected, so a script that must tell this from a real difficulty has
  // to ask for the player separately.
  out.SetInt(profile ? profile->GetDifficulty() : 0);
}
void CExpressionCurrentDifficultyLevel::RegisterProperties(ClassInfo* info) { Classify(info, "Player Data"); }
IMPLEMENT_CLASS(CExpressionCurrentDifficultyLevel, 1.0f,
                &CExpressionCurrentDifficultyLevel::RegisterProperties);

void CExpressionSpecificDifficultyLevel::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Looks up the number that the list pairs with the chosen name, so that it can be compared with
  // the current difficulty. It depends only on the choice and needs no player.
  out.SetInt(static_cast<int32_t>(GetDifficultyNames().GetValueAt(m_Difficulty)));
}
void CExpressionSpecificDifficultyLevel::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
  info->AddProperty(Choice("Difficulty", PROPERTY_OFFSET(CExpressionSpecificDifficultyLevel, m_Difficulty),
                           GetDifficultyNames(), "Normal"));
}
IMPLEMENT_CLASS(CExpressionSpecificDifficultyLevel, 1.0f,
                &CExpressionSpecificDifficultyLevel::RegisterProperties);

void CExpressionGetIntegerVariable::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPlayerProfile* profile = Current();
  // No player reads as 0. As text the number is written by "%d", without the grouping that
  // Thousands applies to scores.
  const int32_t value = profile ? profile->GetIntegerVariable(m_VariableName.GetText()) : 0;
  if (m_bRetrieveAsString) {
    DString text;
    text.Format("%d", value);
    out.SetString(text);
  } else {
    out.SetInt(value);
  }
}
void CExpressionGetIntegerVariable::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetIntegerVariable;
  Classify(info, "Player Data");
  info->AddProperty(Text("Variable Name", PROPERTY_OFFSET(O, m_VariableName)));
  info->AddProperty(Bool("Retrieve as String", PROPERTY_OFFSET(O, m_bRetrieveAsString)));
}
IMPLEMENT_CLASS(CExpressionGetIntegerVariable, 1.0f, &CExpressionGetIntegerVariable::RegisterProperties);

void CExpressionIsSaveDisabledDueToCheat::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetBool(Set()->IsSaveDisabledDueToCheat());
}
void CExpressionIsSaveDisabledDueToCheat::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data");
}
IMPLEMENT_CLASS(CExpressionIsSaveDisabledDueToCheat, 1.0f,
                &CExpressionIsSaveDisabledDueToCheat::RegisterProperties);

namespace {

// Shared by the expressions that ask about one level. O must have members with exactly the names
// m_LevelSet, m_LevelInSet and m_pLevelOverride, since the offsets are taken from them; a class
// without one of these does not compile.
template <typename O>
void RegisterLevelChoice(ClassInfo* info) {
  Classify(info, "Player Data/Level Select");
  info->AddProperty(LevelSetChoice("Level Set Name", PROPERTY_OFFSET(O, m_LevelSet)));
  // The maximum of 999 belongs to this property only. A level that comes from the override is not
  // held to it.
  info->AddProperty(Unsigned("Level In Set", PROPERTY_OFFSET(O, m_LevelInSet), 999));
  info->AddProperty(Slot("Optional Level In Set Override", PROPERTY_OFFSET(O, m_pLevelOverride)));
}

}  // namespace

void CExpressionIsLevelLocked::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  const uint32_t level = LevelOf(m_pLevelOverride, m_LevelInSet, context);
  CPlayerProfile* profile = Current();
  // Without a player each level reads as locked. With one, IsLocked is true for LOCK_LOCKED alone,
  // so a record still at LOCK_UNDEFINED reads as not locked.
  out.SetBool(profile ? profile->GetLevelStats(m_LevelSet, level)->IsLocked() : true);
}
void CExpressionIsLevelLocked::GetDescription(DString& out, const char* prefixToRemove) {
  DescribeWithOverride(this, "Is Level Locked ", m_pLevelOverride, out, prefixToRemove);
}
void CExpressionIsLevelLocked::RegisterProperties(ClassInfo* info) {
  RegisterLevelChoice<CExpressionIsLevelLocked>(info);
}
IMPLEMENT_CLASS(CExpressionIsLevelLocked, 1.0f, &CExpressionIsLevelLocked::RegisterProperties);

void CExpressionIsHighestUnlockedUnbeatenLevelInSet::Evaluate(ScriptExecutionContext& context,
                                                              CExpressionValue& out) {
  const uint32_t level = LevelOf(m_pLevelOverride, m_LevelInSet, context);
  CPlayerProfile* profile = Current();
  bool highest = false;
  if (profile) {
    // Looks for the border between open and locked levels. If 0 to 4 are open and 5 is locked,
    // level 4 gives true; level 3 gives false because 4 is open, and level 5 gives false because
    // it is locked itself. LOCK_UNDEFINED counts as open in both tests.
    const bool unlocked = !profile->GetLevelStats(m_LevelSet, level)->IsLocked();
    const bool nextLocked = profile->GetLevelStats(m_LevelSet, level + 1)->IsLocked();
    highest = unlocked && nextLocked;
  }
  out.SetBool(highest);
}
void CExpressionIsHighestUnlockedUnbeatenLevelInSet::RegisterProperties(ClassInfo* info) {
  RegisterLevelChoice<CExpressionIsHighestUnlockedUnbeatenLevelInSet>(info);
}
IMPLEMENT_CLASS(CExpressionIsHighestUnlockedUnbeatenLevelInSet, 1.0f,
                &CExpressionIsHighestUnlockedUnbeatenLevelInSet::RegisterProperties);

void CExpressionGetCurrentStatistic::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  int32_t value = 0;
  if (Current()) {
    CLevelInProgress* level = Level();
    // The case numbers are the values of kCurrentGameStatistics, so a change to that table must be
    // made here as well.
    switch (m_Statistic) {
      case 0:
        value = level->m_CurrentLevelScore;
        break;
      case 2:
        value = static_cast<int32_t>(level->m_LevelStats.m_ChainLightningsUsed);
        break;
      case 3:
        value = static_cast<int32_t>(level->m_NumFalconsGenerated);
        break;
      case 4:
        value = static_cast<int32_t>(level->m_LevelStats.m_ObelisksRaised);
        break;
      case 5:
        value = static_cast<int32_t>(level->m_LevelStats.m_WormsStomped);
        break;
      default:
        break;
    }
  }
  // The value stays 0 when no player is selected, and it still goes out in the requested form, so
  // the result's type does not depend on there being a player.
  if (m_bReturnAsString) {
    out.SetString(Thousands(value));
  } else {
    out.SetInt(value);
  }
}
void CExpressionGetCurrentStatistic::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetCurrentStatistic;
  Classify(info, "Player Data/Current Game");
  info->AddProperty(Choice("Statistic", PROPERTY_OFFSET(O, m_Statistic), GetCurrentGameStatisticNames()));
  info->AddProperty(Bool("Return As String", PROPERTY_OFFSET(O, m_bReturnAsString)));
}
IMPLEMENT_CLASS(CExpressionGetCurrentStatistic, 1.0f, &CExpressionGetCurrentStatistic::RegisterProperties);

void CExpressionGetCurrentPlaytime::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  DString text;
  // Reads the level directly and does not ask for a current player, so it relies on GetInstance
  // giving a level.
  text.FormatDuration(Level()->m_LevelStats.m_fPlayTime);
  out.SetString(text);
}
void CExpressionGetCurrentPlaytime::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Current Game");
}
IMPLEMENT_CLASS(CExpressionGetCurrentPlaytime, 1.0f, &CExpressionGetCurrentPlaytime::RegisterProperties);

void CExpressionGetRecentLevelResults::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The 0 used without a player goes through the same formatting as a real result; how a missing
  // result looks is decided in FormatRecentLevelResult.
  const float value = Current() ? GetRecentLevelResult(m_Statistic) : 0.0f;
  if (m_bReturnRawData) {
    out.SetFloat(value);
  } else {
    out.SetString(FormatRecentLevelResult(m_Statistic, value));
  }
}
void CExpressionGetRecentLevelResults::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetRecentLevelResults;
  Classify(info, "Player Data/Current Game");
  info->AddProperty(Choice("Statistic", PROPERTY_OFFSET(O, m_Statistic), WinTimeAndScore()));
  info->AddProperty(Bool("Return Raw Data", PROPERTY_OFFSET(O, m_bReturnRawData)));
}
IMPLEMENT_CLASS(CExpressionGetRecentLevelResults, 1.0f,
                &CExpressionGetRecentLevelResults::RegisterProperties);

void CExpressionIsCurrentScoreTheHighScoreForLevel::Evaluate(ScriptExecutionContext& context,
                                                             CExpressionValue& out) {
  const int32_t levelSet = SlotInt(m_pLevelSetIndex, context, -1);
  const uint32_t level = static_cast<uint32_t>(SlotInt(m_pLevelInSet, context, -1));
  if (!Current()) return;
  // The best is taken over the whole profile set, not just the current player, and comes back as a
  // float. The score is therefore cast to float for the comparison, so that both sides are rounded
  // alike.
  const float best = Set()->GetBestLevelStatistic(STAT_BEST_SCORE, levelSet, level);
  // A best is a winning score; 0 is what a level without one reads, not a best to equal.
  const auto score = static_cast<uint32_t>(CLevelInProgress::GetCurrentLevelScore());
  out.SetBool(score != 0 && static_cast<float>(score) == best);
}
void CExpressionIsCurrentScoreTheHighScoreForLevel::RegisterProperties(ClassInfo* info) {
  using O = CExpressionIsCurrentScoreTheHighScoreForLevel;
  Classify(info, "Player Data/High Scores");
  info->AddProperty(Slot("Level Set Index", PROPERTY_OFFSET(O, m_pLevelSetIndex)));
  info->AddProperty(Slot("Level In Set", PROPERTY_OFFSET(O, m_pLevelInSet)));
}
IMPLEMENT_CLASS(CExpressionIsCurrentScoreTheHighScoreForLevel, 1.0f,
                &CExpressionIsCurrentScoreTheHighScoreForLevel::RegisterProperties);

void CExpressionGetLevelStatistics::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  const uint32_t level = static_cast<uint32_t>(SlotInt(m_pLevelInSet, context, -1));
  int32_t levelSet = -1;
  // The level set comes from the slot if there is one, else from the current player's integer
  // variable named "level set". With neither it stays -1. The variable is therefore part of the
  // contract with the scripts: renaming it there changes what this reads.
  if (m_pLevelSetIndex) {
    levelSet = SlotInt(m_pLevelSetIndex, context, -1);
  } else if (CPlayerProfile* profile = Current()) {
    levelSet = profile->GetIntegerVariable("level set");
  }
  float value = 0.0f;
  // An empty player slot means the best among all players. A slot that is set picks one player,
  // and a number without a profile leaves the value at 0; it does not fall back to all players.
  if (!m_pPlayerNumber) {
    value = Set()->GetBestLevelStatistic(m_Statistic, levelSet, level);
  } else if (CPlayerProfile* player =
                 Set()->GetProfile(static_cast<uint32_t>(SlotInt(m_pPlayerNumber, context, -1)))) {
    value = player->GetLevelStatistic(m_Statistic, levelSet, level);
  }
  if (m_bReturnRawData) {
    out.SetFloat(value);
  } else {
    out.SetString(FormatLevelStatistic(m_Statistic, value));
  }
}
void CExpressionGetLevelStatistics::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetLevelStatistics;
  Classify(info, "Player Data/High Scores");
  CProperty* player = Slot("Optional Player Number", PROPERTY_OFFSET(O, m_pPlayerNumber));
  player->SetDescription("The player number to get stats for.\nIf not set, it gets stats for all players");
  info->AddProperty(player);
  info->AddProperty(Slot("Level Set Index", PROPERTY_OFFSET(O, m_pLevelSetIndex)));
  info->AddProperty(Slot("Optional Level In Set", PROPERTY_OFFSET(O, m_pLevelInSet)));
  info->AddProperty(Choice("Statistic", PROPERTY_OFFSET(O, m_Statistic), GetLevelStatisticNames()));
  info->AddProperty(Bool("Return Raw Data", PROPERTY_OFFSET(O, m_bReturnRawData)));
}
IMPLEMENT_CLASS(CExpressionGetLevelStatistics, 1.0f, &CExpressionGetLevelStatistics::RegisterProperties);

void CExpressionGetPlayerIndexForBestLevelStatistics::Evaluate(ScriptExecutionContext& context,
                                                               CExpressionValue& out) {
  const int32_t levelSet = SlotInt(m_pLevelSet, context, -1);
  const uint32_t level = static_cast<uint32_t>(SlotInt(m_pLevelNumber, context, -1));
  // Unlike CExpressionGetLevelStatistics, an empty level set slot is not filled from the player's
  // variable: it goes on as -1. The result is a player index and always an integer, with no text
  // form.
  out.SetInt(Set()->GetPlayerIndexForBestLevelStatistic(m_Statistic, levelSet, level));
}
void CExpressionGetPlayerIndexForBestLevelStatistics::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetPlayerIndexForBestLevelStatistics;
  Classify(info, "Player Data/High Scores");
  info->AddProperty(Slot("Level Set", PROPERTY_OFFSET(O, m_pLevelSet)));
  info->AddProperty(Slot("Level Number", PROPERTY_OFFSET(O, m_pLevelNumber)));
  info->AddProperty(Choice("Statistic", PROPERTY_OFFSET(O, m_Statistic), GetLevelStatisticNames()));
}
IMPLEMENT_CLASS(CExpressionGetPlayerIndexForBestLevelStatistics, 1.0f,
                &CExpressionGetPlayerIndexForBestLevelStatistics::RegisterProperties);

void CExpressionGetPlayerTotals::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  float value = 0.0f;
  // The same rule as for level statistics: no slot gives the total over all players, and a player
  // number without a profile gives 0. The total is then returned raw as a float or as text from
  // FormatTotal.
  if (!m_pPlayerNumber) {
    value = Set()->GetTotal(m_Total);
  } else if (CPlayerProfile* player =
                 Set()->GetProfile(static_cast<uint32_t>(SlotInt(m_pPlayerNumber, context, -1)))) {
    value = player->GetTotal(m_Total);
  }
  if (m_bReturnRawData) {
    out.SetFloat(value);
  } else {
    out.SetString(FormatTotal(m_Total, value));
  }
}
void CExpressionGetPlayerTotals::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetPlayerTotals;
  Classify(info, "Player Data/High Scores");
  CProperty* player = Slot("Optional Player Number", PROPERTY_OFFSET(O, m_pPlayerNumber));
  player->SetDescription("The player number to get totals for.\nIf not set, it gets totals for all players");
  info->AddProperty(player);
  info->AddProperty(Choice("Total", PROPERTY_OFFSET(O, m_Total), GetTotalNames()));
  info->AddProperty(Bool("Return Raw Data", PROPERTY_OFFSET(O, m_bReturnRawData)));
}
IMPLEMENT_CLASS(CExpressionGetPlayerTotals, 1.0f, &CExpressionGetPlayerTotals::RegisterProperties);

void CExpressionGetPlayerIndexRankedByTotal::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Total and rank are both fixed on the expression, so a ranking table needs one of these for
  // each row.
  out.SetInt(Set()->GetPlayerIndexRankedByTotal(m_Total, m_Rank));
}
void CExpressionGetPlayerIndexRankedByTotal::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetPlayerIndexRankedByTotal;
  Classify(info, "Player Data/High Scores");
  info->AddProperty(Choice("Total", PROPERTY_OFFSET(O, m_Total), GetTotalNames()));
  info->AddProperty(Unsigned("Rank", PROPERTY_OFFSET(O, m_Rank)));
}
IMPLEMENT_CLASS(CExpressionGetPlayerIndexRankedByTotal, 1.0f,
                &CExpressionGetPlayerIndexRankedByTotal::RegisterProperties);

void CExpressionNumHighScores::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetInt(static_cast<int32_t>(Set()->GetHighScoreCount()));
}
void CExpressionNumHighScores::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/High Scores");
}
IMPLEMENT_CLASS(CExpressionNumHighScores, 1.0f, &CExpressionNumHighScores::RegisterProperties);

void CExpressionHighScoreRankOfLastGame::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPlayerProfile* profile = Current();
  // The rank counts from 0, and -1 means the last game is not in the table. Raw data returns just
  // that, so a script must test for a negative number before it uses the rank as an index.
  const int32_t rank = profile ? Set()->FindHighScoreOfLastGame(profile) : -1;
  if (m_bReturnRawData) {
    out.SetInt(rank);
    return;
  }
  if (rank < 0) {
    out.SetString("-");
    return;
  }
  // The text counts from 1, as a player reads it: rank 0 becomes "1st" and rank 1 becomes "2nd".
  const int32_t n = rank + 1;
  DString text = Thousands(n);
  const char* suffix = "th";
  if (n / 10 != 1) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  text += suffix;
  out.SetString(text);
}
void CExpressionHighScoreRankOfLastGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/High Scores");
  info->AddProperty(
      Bool("Return Raw Data", PROPERTY_OFFSET(CExpressionHighScoreRankOfLastGame, m_bReturnRawData)));
}
IMPLEMENT_CLASS(CExpressionHighScoreRankOfLastGame, 1.0f,
                &CExpressionHighScoreRankOfLastGame::RegisterProperties);

void CExpressionHighScoreName::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // An empty slot and an index without an entry both end in a null entry, so one test below covers
  // the two and gives the placeholder name.
  CHighScoreData* entry =
      m_pIndex ? Set()->GetHighScore(static_cast<uint32_t>(SlotInt(m_pIndex, context, -1))) : nullptr;
  out.SetString(entry ? entry->m_Name : DString("{Nobody}"));
}
void CExpressionHighScoreName::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/High Scores");
  info->AddProperty(Slot("Index", PROPERTY_OFFSET(CExpressionHighScoreName, m_pIndex)));
}
IMPLEMENT_CLASS(CExpressionHighScoreName, 1.0f, &CExpressionHighScoreName::RegisterProperties);

void CExpressionHighScorePoints::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CHighScoreData* entry =
      m_pIndex ? Set()->GetHighScore(static_cast<uint32_t>(SlotInt(m_pIndex, context, -1))) : nullptr;
  // A row without an entry shows "-" where its name shows "{Nobody}", so a table can have a fixed
  // number of rows however few scores there are. The result is text even for a real score, so it
  // is meant for display and not for sums.
  out.SetString(entry ? Thousands(static_cast<int32_t>(entry->m_Score)) : DString("-"));
}
void CExpressionHighScorePoints::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/High Scores");
  info->AddProperty(Slot("Index", PROPERTY_OFFSET(CExpressionHighScorePoints, m_pIndex)));
}
IMPLEMENT_CLASS(CExpressionHighScorePoints, 1.0f, &CExpressionHighScorePoints::RegisterProperties);

void CExpressionCurrentPlayerHasSuspendedGame::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  CPlayerProfile* profile = Current();
  // The test of the profile comes first, so no player gives false and HasSuspendedGame is not
  // called on a null pointer.
  out.SetBool(profile && profile->HasSuspendedGame(m_bCheckForUserMadeOne != 0));
}
void CExpressionCurrentPlayerHasSuspendedGame::RegisterProperties(ClassInfo* info) {
  Classify(info, "Player Data/Suspended Game");
  // Off by default, so an expression left as it is asks about the suspended game that the user did
  // not make.
  info->AddProperty(Bool("Check for User Made One",
                         PROPERTY_OFFSET(CExpressionCurrentPlayerHasSuspendedGame, m_bCheckForUserMadeOne)));
}
IMPLEMENT_CLASS(CExpressionCurrentPlayerHasSuspendedGame, 1.0f,
                &CExpressionCurrentPlayerHasSuspendedGame::RegisterProperties);

void CExpressionGetSuspendedGameStatistic::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  if (m_bReturnRawData) {
    out.SetInt(0);
  } else {
    out.SetString(FormatSuspendedGameStatistic(m_Statistic, 0.0f));
  }
}
void CExpressionGetSuspendedGameStatistic::RegisterProperties(ClassInfo* info) {
  using O = CExpressionGetSuspendedGameStatistic;
  Classify(info, "Player Data/Suspended Game");
  info->AddProperty(Choice("Statistic", PROPERTY_OFFSET(O, m_Statistic), GetSuspendedGameStatisticNames()));
  info->AddProperty(Bool("Return Raw Data", PROPERTY_OFFSET(O, m_bReturnRawData)));
}
IMPLEMENT_CLASS(CExpressionGetSuspendedGameStatistic, 1.0f,
                &CExpressionGetSuspendedGameStatistic::RegisterProperties);
