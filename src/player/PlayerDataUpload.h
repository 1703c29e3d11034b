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

// What the upload asks of the player's profile set: save it, the saved file's full path and
// the set's GUID. Until installed there is nothing to send.
struct SPlayerDataUploadSource {
  void (*m_pSave)() = nullptr;
  std::string (*m_pGetFilePath)() = nullptr;
  uint32_t (*m_pGetGuid)() = nullptr;
};
// Answers the source it replaces.
SPlayerDataUploadSource SetPlayerDataUploadSource(const SPlayerDataUploadSource& source);

// The folder of "Upload.CFG" and "FTPScript.log" (the program's folder unless a test sets one)
// and the clock of the remote name.
void SetPlayerDataUploadFolderForTest(const std::string& folder);
void SetPlayerDataUploadClockForTest(std::time_t (*clock)());
