// Statements that act on the program around the script: audio, triggers, deleting and
// spawning props, screen fades, input, VSynch, the screen mode, the idle-mouse timer and
// leaving the game. Each does its work in one update.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "script/Script.h"

// A declaration is enough here, because the header only holds a pointer to a CProp and never looks
// inside it.
class CProp;
class CStaticArrayList;

// For statements that have no fields of their own. The macro declares Execute but does not define
// it, so each use needs an Execute and an IMPLEMENT_CLASS line in the source file. A statement
// with fields is written out in full, because it also needs its own RegisterProperties.
#define TROVEL_SYSTEM_STATEMENT(Class)                      \
  class Class : public CStatement {                         \
    DECLARE_CLASS_INFO(Class, CStatement)                   \
   public:                                                  \
    Class() { ConstructOwnProperties(); }                   \
    ~Class() override { DestructOwnProperties(); }          \
    void Execute(ScriptExecutionContext& context) override; \
  };

class CStatementPlayAudio : public CStatement {
  DECLARE_CLASS_INFO(CStatementPlayAudio, CStatement)
 public:
  // Each class makes this call in its own constructor and the matching DestructOwnProperties call
  // in its own destructor. A new statement class must keep the pair.
  CStatementPlayAudio() { ConstructOwnProperties(); }
  ~CStatementPlayAudio() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // A number from GetAudioList(), chosen through the "Which Audio" property.
  int32_t m_WhichAudio = 0;

 private:
  // Static, so that IMPLEMENT_CLASS can take its address as a plain function pointer.
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetTriggerNamed : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetTriggerNamed, CStatement)
 public:
  CStatementSetTriggerNamed() { ConstructOwnProperties(); }
  ~CStatementSetTriggerNamed() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // Handed to SetTrigger as it stands; an empty name is not filtered out.
  DString m_TriggerName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementClearTriggerNamed : public CStatement {
  DECLARE_CLASS_INFO(CStatementClearTriggerNamed, CStatement)
 public:
  CStatementClearTriggerNamed() { ConstructOwnProperties(); }
  ~CStatementClearTriggerNamed() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // Handed to ClearTrigger as it stands, so it has to name the trigger just as the setting
  // statement does.
  DString m_TriggerName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

TROVEL_SYSTEM_STATEMENT(CStatementDeleteMe)

class CStatementDeleteNamedObject : public CStatement {
  DECLARE_CLASS_INFO(CStatementDeleteNamedObject, CStatement)
 public:
  CStatementDeleteNamedObject() { ConstructOwnProperties(); }
  ~CStatementDeleteNamedObject() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // Compared with prop names when the statement runs. No pointer to a prop is kept, so the target
  // may be created later than the statement or be gone already.
  DString m_NameToDelete;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementFadeScreenDown : public CStatement {
  DECLARE_CLASS_INFO(CStatementFadeScreenDown, CStatement)
 public:
  CStatementFadeScreenDown() { ConstructOwnProperties(); }
  ~CStatementFadeScreenDown() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // The property registration repeats this 2.0 as its default.
  float m_fTimeUntilAutoFadeUp = 2.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

TROVEL_SYSTEM_STATEMENT(CStatementFadeScreenUp)
TROVEL_SYSTEM_STATEMENT(CStatementDisableAllInput)
TROVEL_SYSTEM_STATEMENT(CStatementEnableAllInput)
TROVEL_SYSTEM_STATEMENT(CStatementEnableVSynch)
TROVEL_SYSTEM_STATEMENT(CStatementDisableVSynch)
TROVEL_SYSTEM_STATEMENT(CStatementRunInAWindow)
TROVEL_SYSTEM_STATEMENT(CStatementRunFullScreen)
TROVEL_SYSTEM_STATEMENT(CStatementResetNumberOfSecondsSinceMouseLastMoved)
TROVEL_SYSTEM_STATEMENT(CStatementExitGame)
// Opens the sound options window over the game, centred; one at a time.
TROVEL_SYSTEM_STATEMENT(CStatementOpenSoundOptionsWindow)

class CStatementSpawnObject : public CStatement {
  DECLARE_CLASS_INFO(CStatementSpawnObject, CStatement)
 public:
  // These values are stored in m_HowToPosition and repeated in the table behind
  // GetSpawnPositionList(), so renumbering one side would make the choice shown differ from the
  // choice acted on.
  enum : int32_t { POSITION_OF_CLONE = 0, POSITION_OF_EXECUTING = 1 };
  CStatementSpawnObject() { ConstructOwnProperties(); }
  ~CStatementSpawnObject() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // The pattern for the copies: each run clones it afresh, so one statement can spawn many times.
  // Null is allowed and spawns nothing.
  CProp* m_pObjectToSpawn = nullptr;
  int32_t m_HowToPosition = POSITION_OF_CLONE;

 private:
  static void RegisterProperties(ClassInfo* info);
};

CStaticArrayList& GetSpawnPositionList();
bool IsInputEnabled();
