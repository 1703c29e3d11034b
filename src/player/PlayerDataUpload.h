// Sends the player data file to the player's own FTP server. The server and account come from
// "Upload.CFG" beside the program, which the game only reads; two expressions report whether
// the transfer still runs and how it ended.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "script/Script.h"

class CStatementFTPPlayerData : public CStatement {
  DECLARE_CLASS_INFO(CStatementFTPPlayerData, CStatement)
 public:
  CStatementFTPPlayerData();
  ~CStatementFTPPlayerData() override;
  void Execute(ScriptExecutionContext& context) override;
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionIsFTPInProgress : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIsFTPInProgress, CExpression)
 public:
  CExpressionIsFTPInProgress();
  ~CExpressionIsFTPInProgress() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionFTPResultString : public CExpression {
  DECLARE_CLASS_INFO(CExpressionFTPResultString, CExpression)
 public:
  CExpressionFTPResultString();
  ~CExpressionFTPResultString() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  static void RegisterProperties(ClassInfo* info);
};

// Starts an upload unless one is pending.
void StartPlayerDataUpload();
// Finishes a transfer that has ended and sets the result text.
void PollPlayerDataUpload();
bool IsPlayerDataUploadInProgress();
const std::string& GetPlayerDataUploadResult();
// At exit: a running transfer is cancelled and its thread joined, and its result forgotten.
void ShutDownPlayerDataUpload();

// The folder of "Upload.CFG" and "FTPScript.log" (the program's folder unless a test sets one)
// and the clock of the remote name.
void SetPlayerDataUploadFolderForTest(const std::string& folder);
void SetPlayerDataUploadClockForTest(std::time_t (*clock)());
