// The scripts' access to the player data: statements that choose, add and delete players,
// set difficulty, variables and scores, unlock levels and keep suspended games; expressions
// that read players, locks, statistics, high scores and suspended games. Slots that are not
// set stand for -1 where a level, level set or player is meant and 0 where an amount is;
// without a current player every operation on it is skipped or gives its stated value. Only
// adding and deleting players, saving, unlocking and saving or deleting a suspended game
// write "Player.dat".
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "script/Script.h"

// An incomplete type is enough here because the list is only handed back by reference. Code that
// reads entries from it has to include the full definition itself.
class CStaticArrayList;

// {0 "Score", 1 "NumPowerBuildOuts", ... 6 "NumShapesCrushed"}.
CStaticArrayList& GetCurrentGameStatisticNames();
// Called at the end of a game with a current player: the score enters the high-score table
// under the player's name and becomes the player's last-game score.
void SaveDataForEndOfGame();

// The player is named by a plain field, so one statement object selects one fixed player. A script
// that offers several players needs one such statement for each of them.
class CStatementSetCurrentPlayer : public CStatement {
  // The macro takes the class and its direct base, so both names have to follow the declaration
  // above it whenever a class is renamed or moved to another base.
  DECLARE_CLASS_INFO(CStatementSetCurrentPlayer, CStatement)
 public:
  // Default member initialisers run before this body, so ConstructOwnProperties meets fields that
  // already hold their declared values and has the last word on them. A call from the base
  // constructor would come too early, because the fields of this class do not exist yet at that
  // point.
  CStatementSetCurrentPlayer() { ConstructOwnProperties(); }
  // The body runs before the members and the base are destroyed, so DestructOwnProperties still
  // finds every field of this class intact.
  ~CStatementSetCurrentPlayer() override { DestructOwnProperties(); }
  // Nothing is returned, so a statement that does nothing looks to its caller the same as one that
  // worked. A script that must tell the two apart has to ask through an expression.
  void Execute(ScriptExecutionContext& context) override;
  // Static because it describes the class and not one object. The burn transition shows the
  // pattern: fields are registered by offset and byte size, and the address of this function goes
  // to IMPLEMENT_CLASS. Changing the type of a registered field therefore means changing its
  // registered size as well.
  static void RegisterProperties(ClassInfo* info);
  // Unsigned, so there is no negative value to mean "no player": a -1 stored here reads back as
  // 4294967295 and fails any check against a player count.
  uint32_t m_PlayerIndex = 0;
};

class CStatementAddPlayer : public CStatement {
  DECLARE_CLASS_INFO(CStatementAddPlayer, CStatement)
 public:
  CStatementAddPlayer() { ConstructOwnProperties(); }
  ~CStatementAddPlayer() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // Null until a script fills the slot, so it has to be tested before it is evaluated. The type
  // says nothing about ownership; the only cleanup this class runs is DestructOwnProperties.
  CExpression* m_pPlayerName = nullptr;
};

// The player is picked by number and not by name, so two players with equal names can still be
// told apart.
class CStatementDeletePlayer : public CStatement {
  DECLARE_CLASS_INFO(CStatementDeletePlayer, CStatement)
 public:
  CStatementDeletePlayer() { ConstructOwnProperties(); }
  ~CStatementDeletePlayer() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // A slot and not a fixed index, so the number can be worked out while the script runs, for
  // example by CExpressionGetCurrentPlayerIndex.
  CExpression* m_pPlayerNumber = nullptr;
};

// Gives the current player the name the slot yields; an empty name changes nothing. Saves.
class CStatementRenameCurrentPlayer : public CStatement {
  DECLARE_CLASS_INFO(CStatementRenameCurrentPlayer, CStatement)
 public:
  CStatementRenameCurrentPlayer() { ConstructOwnProperties(); }
  ~CStatementRenameCurrentPlayer() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // A null slot and a slot that yields an empty string are separate cases: the first must be
  // caught before evaluation, the second can only be seen after it.
  CExpression* m_pPlayerName = nullptr;
};

// Without fields there is nothing to choose per use: what gets saved depends wholly on the player
// data at the moment Execute runs, so its place in the script matters.
class CStatementSaveProfiles : public CStatement {
  DECLARE_CLASS_INFO(CStatementSaveProfiles, CStatement)
 public:
  CStatementSaveProfiles() { ConstructOwnProperties(); }
  ~CStatementSaveProfiles() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetCurrentDifficulty : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetCurrentDifficulty, CStatement)
 public:
  CStatementSetCurrentDifficulty() { ConstructOwnProperties(); }
  ~CStatementSetCurrentDifficulty() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // Fixed per statement; a menu with three difficulties needs three statements holding three
  // different values. CExpressionSpecificDifficultyLevel keeps its operand in the same type with
  // the same start value.
  int32_t m_Difficulty = 0;
};

// Only the value is an expression. The variable is named by a literal, so one statement writes one
// variable, but it can store a new result each time it runs.
class CStatementSetIntegerVariable : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetIntegerVariable, CStatement)
 public:
  CStatementSetIntegerVariable() { ConstructOwnProperties(); }
  ~CStatementSetIntegerVariable() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // CExpressionGetIntegerVariable names its variable by the same kind of literal, so a renamed
  // variable has to be changed in the writing and the reading objects alike.
  DString m_VariableName;
  CExpression* m_pValue = nullptr;
};

class CStatementUnlockLevel : public CStatement {
  DECLARE_CLASS_INFO(CStatementUnlockLevel, CStatement)
 public:
  CStatementUnlockLevel() { ConstructOwnProperties(); }
  ~CStatementUnlockLevel() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // The set is signed while the level inside it is unsigned, so only the set can hold -1 directly.
  // Take care when comparing the two or passing them on together.
  int32_t m_LevelSet = 0;
  uint32_t m_LevelInSet = 0;
  // Null by default, so a new statement carries just the fixed pair above. The override is a
  // single expression, not a pair, and supplies one computed value.
  CExpression* m_pLevelOverride = nullptr;
  // Overridden because what the statement means depends on its fields; the text goes into the
  // caller's string. CExpressionIsLevelLocked has the same fields and the same override, so a
  // change of wording here usually belongs there too.
  void GetDescription(DString& out, const char* prefixToRemove) override;
};

// Belongs at the start of a game, before any points are given, since figures counted earlier would
// be lost to the reset. It takes no parameters, so a script cannot limit it to one statistic.
class CStatementResetStatisticsForStartOfGame : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetStatisticsForStartOfGame, CStatement)
 public:
  CStatementResetStatisticsForStartOfGame() { ConstructOwnProperties(); }
  ~CStatementResetStatisticsForStartOfGame() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
};

// Shares its name with the free function above, which expects a current player; the check for one
// has to come before that call. Run it before the next CStatementResetStatisticsForStartOfGame,
// while the score of the finished game still stands.
class CStatementSaveDataForEndOfGame : public CStatement {
  DECLARE_CLASS_INFO(CStatementSaveDataForEndOfGame, CStatement)
 public:
  CStatementSaveDataForEndOfGame() { ConstructOwnProperties(); }
  ~CStatementSaveDataForEndOfGame() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
};

class CStatementGivePoints : public CStatement {
  DECLARE_CLASS_INFO(CStatementGivePoints, CStatement)
 public:
  CStatementGivePoints() { ConstructOwnProperties(); }
  ~CStatementGivePoints() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // An expression, so the award can depend on the state of play, such as a base amount times a
  // level number, without a separate statement for each amount.
  CExpression* m_pNumberToGive = nullptr;
};

// The statistic is chosen by a fixed number and only its new value is computed, so setting two
// statistics takes two statements.
class CStatementSetCurrentStatistic : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetCurrentStatistic, CStatement)
 public:
  CStatementSetCurrentStatistic() { ConstructOwnProperties(); }
  ~CStatementSetCurrentStatistic() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // Starts at 0, the entry that GetCurrentGameStatisticNames lists as "Score". A new statement
  // that is left as it is therefore points at the score and not at nothing.
  int32_t m_Statistic = 0;
  CExpression* m_pNewValue = nullptr;
};

class CStatementSaveSuspendedGame : public CStatement {
  DECLARE_CLASS_INFO(CStatementSaveSuspendedGame, CStatement)
 public:
  CStatementSaveSuspendedGame() { ConstructOwnProperties(); }
  ~CStatementSaveSuspendedGame() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // Starts at 1, whereas the flags of the statements that resume and delete start at 0 and carry
  // another name. Do not copy one into the other as if they were the same setting.
  uint8_t m_bSaveForLevelInProgress = 1;
};

class CStatementResumeCurrentPlayersSuspendedGame : public CStatement {
  DECLARE_CLASS_INFO(CStatementResumeCurrentPlayersSuspendedGame, CStatement)
 public:
  CStatementResumeCurrentPlayersSuspendedGame() { ConstructOwnProperties(); }
  ~CStatementResumeCurrentPlayersSuspendedGame() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // Resuming, deleting and CExpressionCurrentPlayerHasSuspendedGame each hold a flag of this kind,
  // all starting at 0. A script that tests for one kind of suspended game and then resumes or
  // deletes it has to set the flags alike, or it asks about one game and acts on another.
  uint8_t m_bUserMade = 0;
};

class CStatementDeleteCurrentPlayersSuspendedGame : public CStatement {
  DECLARE_CLASS_INFO(CStatementDeleteCurrentPlayersSuspendedGame, CStatement)
 public:
  CStatementDeleteCurrentPlayersSuspendedGame() { ConstructOwnProperties(); }
  ~CStatementDeleteCurrentPlayersSuspendedGame() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
  // Independent of the flag in the resuming statement: changing one leaves the other as it was,
  // even when both stand in the same script.
  uint8_t m_bUserMade = 0;
};

class CExpressionGetCurrentPlayerIndex : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetCurrentPlayerIndex, CExpression)
 public:
  CExpressionGetCurrentPlayerIndex() { ConstructOwnProperties(); }
  ~CExpressionGetCurrentPlayerIndex() override { DestructOwnProperties(); }
  // The result goes into a value owned by the caller. A path that returns without storing anything
  // leaves there whatever the caller had before, so each early exit needs its own stored result.
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

// Gives the bound for a script that walks through the players by number and feeds each number to
// CExpressionGetPlayerName.
class CExpressionGetNumPlayers : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetNumPlayers, CExpression)
 public:
  CExpressionGetNumPlayers() { ConstructOwnProperties(); }
  ~CExpressionGetNumPlayers() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionGetPlayerName : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetPlayerName, CExpression)
 public:
  CExpressionGetPlayerName() { ConstructOwnProperties(); }
  ~CExpressionGetPlayerName() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  // Takes any expression that yields a number, so it can be chained:
  // CExpressionGetPlayerIndexRankedByTotal placed here gives the name of the player at a rank.
  CExpression* m_pPlayerNumber = nullptr;
};

// A direct test for the missing player, which spares scripts from comparing
// CExpressionGetCurrentPlayerIndex with a special number.
class CExpressionNoPlayerIsSelected : public CExpression {
  DECLARE_CLASS_INFO(CExpressionNoPlayerIsSelected, CExpression)
 public:
  CExpressionNoPlayerIsSelected() { ConstructOwnProperties(); }
  ~CExpressionNoPlayerIsSelected() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionCurrentDifficultyLevel : public CExpression {
  DECLARE_CLASS_INFO(CExpressionCurrentDifficultyLevel, CExpression)
 public:
  CExpressionCurrentDifficultyLevel() { ConstructOwnProperties(); }
  ~CExpressionCurrentDifficultyLevel() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

// Its operand lies in the object, so it names a fixed level, whereas
// CExpressionCurrentDifficultyLevel has no field and must find its level elsewhere. Comparing the
// two is how a script can branch on difficulty.
class CExpressionSpecificDifficultyLevel : public CExpression {
  DECLARE_CLASS_INFO(CExpressionSpecificDifficultyLevel, CExpression)
 public:
  CExpressionSpecificDifficultyLevel() { ConstructOwnProperties(); }
  ~CExpressionSpecificDifficultyLevel() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  int32_t m_Difficulty = 0;
};

class CExpressionGetIntegerVariable : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetIntegerVariable, CExpression)
 public:
  CExpressionGetIntegerVariable() { ConstructOwnProperties(); }
  ~CExpressionGetIntegerVariable() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  DString m_VariableName;
  // Off by default. It selects the form of the result, so switching it on also changes what the
  // surrounding expression receives: text cannot stand where arithmetic is expected.
  uint8_t m_bRetrieveAsString = 0;
};

class CExpressionIsSaveDisabledDueToCheat : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsSaveDisabledDueToCheat, CExpression)
 public:
  CExpressionIsSaveDisabledDueToCheat() { ConstructOwnProperties(); }
  ~CExpressionIsSaveDisabledDueToCheat() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

// Holds the same three operands as CStatementUnlockLevel, with the same types and start values. A
// script that tests a level and then unlocks it has to fill both objects alike.
class CExpressionIsLevelLocked : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsLevelLocked, CExpression)
 public:
  CExpressionIsLevelLocked() { ConstructOwnProperties(); }
  ~CExpressionIsLevelLocked() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  int32_t m_LevelSet = 0;
  uint32_t m_LevelInSet = 0;
  CExpression* m_pLevelOverride = nullptr;
  void GetDescription(DString& out, const char* prefixToRemove) override;
};

// Takes the same operands as CExpressionIsLevelLocked but does not declare a GetDescription of its
// own, so its description comes from the inherited one.
class CExpressionIsHighestUnlockedUnbeatenLevelInSet : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsHighestUnlockedUnbeatenLevelInSet, CExpression)
 public:
  CExpressionIsHighestUnlockedUnbeatenLevelInSet() { ConstructOwnProperties(); }
  ~CExpressionIsHighestUnlockedUnbeatenLevelInSet() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  int32_t m_LevelSet = 0;
  uint32_t m_LevelInSet = 0;
  CExpression* m_pLevelOverride = nullptr;
};

class CExpressionGetCurrentStatistic : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetCurrentStatistic, CExpression)
 public:
  CExpressionGetCurrentStatistic() { ConstructOwnProperties(); }
  ~CExpressionGetCurrentStatistic() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  int32_t m_Statistic = 0;
  // Opposite in sense to the m_bReturnRawData flags further down, though both start at 0: here 0
  // leaves the text form off, while there 0 leaves the raw form off. Copying a flag value between
  // such classes turns its meaning round.
  uint8_t m_bReturnAsString = 0;
};

class CExpressionGetCurrentPlaytime : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetCurrentPlaytime, CExpression)
 public:
  CExpressionGetCurrentPlaytime() { ConstructOwnProperties(); }
  ~CExpressionGetCurrentPlaytime() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionGetRecentLevelResults : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetRecentLevelResults, CExpression)
 public:
  CExpressionGetRecentLevelResults() { ConstructOwnProperties(); }
  ~CExpressionGetRecentLevelResults() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  int32_t m_Statistic = 0;
  uint8_t m_bReturnRawData = 0;
};

// Both operands are slots, unlike the fixed pair in CExpressionIsLevelLocked, so one expression
// can serve whichever level is being played.
class CExpressionIsCurrentScoreTheHighScoreForLevel : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsCurrentScoreTheHighScoreForLevel, CExpression)
 public:
  CExpressionIsCurrentScoreTheHighScoreForLevel() { ConstructOwnProperties(); }
  ~CExpressionIsCurrentScoreTheHighScoreForLevel() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  CExpression* m_pLevelSetIndex = nullptr;
  CExpression* m_pLevelInSet = nullptr;
};

// Three slots choose set, player and level, while the statistic is fixed. One object can thus fill
// a column of a table, but each column needs its own.
class CExpressionGetLevelStatistics : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetLevelStatistics, CExpression)
 public:
  CExpressionGetLevelStatistics() { ConstructOwnProperties(); }
  ~CExpressionGetLevelStatistics() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  CExpression* m_pLevelSetIndex = nullptr;
  CExpression* m_pPlayerNumber = nullptr;
  CExpression* m_pLevelInSet = nullptr;
  int32_t m_Statistic = 0;
  uint8_t m_bReturnRawData = 0;
};

// Yields a player and not the figure itself. To show the figure as well, use the result as the
// player number of CExpressionGetLevelStatistics with the same set, level and statistic.
class CExpressionGetPlayerIndexForBestLevelStatistics : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetPlayerIndexForBestLevelStatistics, CExpression)
 public:
  CExpressionGetPlayerIndexForBestLevelStatistics() { ConstructOwnProperties(); }
  ~CExpressionGetPlayerIndexForBestLevelStatistics() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  CExpression* m_pLevelSet = nullptr;
  CExpression* m_pLevelNumber = nullptr;
  int32_t m_Statistic = 0;
};

class CExpressionGetPlayerTotals : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetPlayerTotals, CExpression)
 public:
  CExpressionGetPlayerTotals() { ConstructOwnProperties(); }
  ~CExpressionGetPlayerTotals() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  CExpression* m_pPlayerNumber = nullptr;
  // Has to agree with m_Total in CExpressionGetPlayerIndexRankedByTotal when both feed one table;
  // otherwise the rows are ordered by one total and show another.
  int32_t m_Total = 0;
  uint8_t m_bReturnRawData = 0;
};

class CExpressionGetPlayerIndexRankedByTotal : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetPlayerIndexRankedByTotal, CExpression)
 public:
  CExpressionGetPlayerIndexRankedByTotal() { ConstructOwnProperties(); }
  ~CExpressionGetPlayerIndexRankedByTotal() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  int32_t m_Total = 0;
  // A plain field and not a slot, so a table with five rows needs five expressions, each with its
  // own rank. Being unsigned, it starts at 0 and cannot go below that.
  uint32_t m_Rank = 0;
};

class CExpressionNumHighScores : public CExpression {
  DECLARE_CLASS_INFO(CExpressionNumHighScores, CExpression)
 public:
  CExpressionNumHighScores() { ConstructOwnProperties(); }
  ~CExpressionNumHighScores() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

// Depends on the last-game score that SaveDataForEndOfGame stores. Asked before that call, it
// still speaks of the game before.
class CExpressionHighScoreRankOfLastGame : public CExpression {
  DECLARE_CLASS_INFO(CExpressionHighScoreRankOfLastGame, CExpression)
 public:
  CExpressionHighScoreRankOfLastGame() { ConstructOwnProperties(); }
  ~CExpressionHighScoreRankOfLastGame() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  uint8_t m_bReturnRawData = 0;
};

// Name and points of an entry come from two separate expressions, so a table row is consistent
// only if both are given the same index and no new score is entered between them.
// CExpressionNumHighScores tells how many entries there are to ask for.
class CExpressionHighScoreName : public CExpression {
  DECLARE_CLASS_INFO(CExpressionHighScoreName, CExpression)
 public:
  CExpressionHighScoreName() { ConstructOwnProperties(); }
  ~CExpressionHighScoreName() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  CExpression* m_pIndex = nullptr;
};

class CExpressionHighScorePoints : public CExpression {
  DECLARE_CLASS_INFO(CExpressionHighScorePoints, CExpression)
 public:
  CExpressionHighScorePoints() { ConstructOwnProperties(); }
  ~CExpressionHighScorePoints() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  CExpression* m_pIndex = nullptr;
};

class CExpressionCurrentPlayerHasSuspendedGame : public CExpression {
  DECLARE_CLASS_INFO(CExpressionCurrentPlayerHasSuspendedGame, CExpression)
 public:
  CExpressionCurrentPlayerHasSuspendedGame() { ConstructOwnProperties(); }
  ~CExpressionCurrentPlayerHasSuspendedGame() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  // Set it to match m_bUserMade in the statement that the test guards.
  uint8_t m_bCheckForUserMadeOne = 0;
};

class CExpressionGetSuspendedGameStatistic : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetSuspendedGameStatistic, CExpression)
 public:
  CExpressionGetSuspendedGameStatistic() { ConstructOwnProperties(); }
  ~CExpressionGetSuspendedGameStatistic() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
  // Only the statistic can be chosen here. Unlike the test above, this class has no flag for the
  // kind of suspended game.
  int32_t m_Statistic = 0;
  uint8_t m_bReturnRawData = 0;
};
