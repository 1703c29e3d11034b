// Stored ghost recordings, the list that holds them, and the script vocabulary that plays them
// and asks about the playback.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/DString.h"
#include "object/ResourceList.h"
#include "script/Script.h"

class CGhostRecording : public CObject {
  DECLARE_CLASS_INFO(CGhostRecording, CObject)
 public:
  CGhostRecording();
  ~CGhostRecording() override;

  void AfterRead(CObjectSlot* replacementSlot) override;
  // Keeps a copy of the bytes (none for an empty block) and saves the object.
  void SetRecordingData(const uint8_t* bytes, uint32_t length);

  static void RegisterProperties(ClassInfo* info);

  int32_t m_Playfield = 0;
  uint8_t m_bIsASolution = 0;
  float m_fRecordingTime = 0.0f;
  DString m_Name;
  uint8_t* m_pRecording = nullptr;
  uint32_t m_RecordingLength = 0;
};

class CGhostRecordingList : public CResourceList<CGhostRecording> {
 public:
  CGhostRecordingList() : CResourceList<CGhostRecording>("Ghost") {}
  // A new recording named after the background layout's file, "<name>-<n>" with the first free
  // n, saved at once.
  CGhostRecording* CreateNewRecording();
};

CGhostRecordingList& GetGhostRecordingList();
// The game's start-up: the list of kind "Ghost" over "Resources/Recordings".
void SetUpGhostRecordingList();

// The recorder's stream as a new recording; null when the stream is empty.
CGhostRecording* SaveGhostRecordingAsNew();
// The F9 key: with the level editor enabled, starts a manual recording, or stops one and
// stores it as a new recording.
void ToggleManualGhostRecording();

// Statements

class CStatementPlayGhostBaseClass : public CStatement {
  DECLARE_CLASS_INFO(CStatementPlayGhostBaseClass, CStatement)
 public:
  CStatementPlayGhostBaseClass();
  ~CStatementPlayGhostBaseClass() override;
  void Execute(ScriptExecutionContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  virtual uint32_t GetRecordingIndex() = 0;
  static void RegisterProperties(ClassInfo* info);

  CColor m_PlaybackColor;
  uint8_t m_bDontShowMouse = 0;
  uint8_t m_bStopAction = 0;
  CStatement* m_pWhenDone = nullptr;
};

class CStatementPlayGhost : public CStatementPlayGhostBaseClass {
  DECLARE_CLASS_INFO(CStatementPlayGhost, CStatementPlayGhostBaseClass)
 public:
  CStatementPlayGhost();
  ~CStatementPlayGhost() override;
  uint32_t GetRecordingIndex() override { return m_Ghost; }
  static void RegisterProperties(ClassInfo* info);

  uint32_t m_Ghost = 0;
};

class CStatementPlayLevelSolution : public CStatementPlayGhostBaseClass {
  DECLARE_CLASS_INFO(CStatementPlayLevelSolution, CStatementPlayGhostBaseClass)
 public:
  CStatementPlayLevelSolution();
  ~CStatementPlayLevelSolution() override;
  void Execute(ScriptExecutionContext& context) override;
  // The list's first recording; the level is not looked at.
  uint32_t GetRecordingIndex() override { return 0; }
  static void RegisterProperties(ClassInfo* info);

  CExpression* m_pLevelIndex = nullptr;
  float m_fPlaybackMultiplier = 1.0f;
};

#define GHOST_SIMPLE_STATEMENT(Name)                        \
  class Name : public CStatement {                          \
    DECLARE_CLASS_INFO(Name, CStatement)                    \
   public:                                                  \
    Name();                                                 \
    ~Name() override;                                       \
    void Execute(ScriptExecutionContext& context) override; \
    static void RegisterProperties(ClassInfo* info);        \
    float m_fValue = 1.0f;                                  \
  };

GHOST_SIMPLE_STATEMENT(CStatementStopGhost)
GHOST_SIMPLE_STATEMENT(CStatementSetGhostPlaybackRate)
GHOST_SIMPLE_STATEMENT(CStatementJogGhostPlaybackByTime)
GHOST_SIMPLE_STATEMENT(CStatementStartAutomaticGhostRecording)
#undef GHOST_SIMPLE_STATEMENT

// Expressions

#define GHOST_EXPRESSION(Name)                                                      \
  class Name : public CExpression {                                                 \
    DECLARE_CLASS_INFO(Name, CExpression)                                           \
   public:                                                                          \
    Name();                                                                         \
    ~Name() override;                                                               \
    void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override; \
    static void RegisterProperties(ClassInfo* info);                                \
    CExpression* m_pLevelIndex = nullptr;                                           \
    uint8_t m_bReturnRawData = 0;                                                   \
  };

GHOST_EXPRESSION(CExpressionIsGhostPlaying)
GHOST_EXPRESSION(CExpressionIsGhostPlayingInsteadOfGameplay)
GHOST_EXPRESSION(CExpressionGhostOwnersName)
GHOST_EXPRESSION(CExpressionGetGhostPlaybackRate)
GHOST_EXPRESSION(CExpressionLevelHasSolution)
GHOST_EXPRESSION(CExpressionGetOwnerOfBestLevelSolution)
GHOST_EXPRESSION(CExpressionGetTimeOfBestSolution)
GHOST_EXPRESSION(CExpressionGetCountOfLevelSolutions)
#undef GHOST_EXPRESSION
