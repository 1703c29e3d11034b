// The statements that shape a script's flow: state switches, a branch, the three blocking
// waits and the two composites that run statements together or one after another.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "script/Script.h"

// A forward declaration is enough because only a reference to this type appears below. Code that
// uses the returned list needs its full definition.
class CStaticArrayList;

// The constructor body runs after m_StateName is built and the destructor body runs before it is
// destroyed, so both property calls see a live member. Every statement class here keeps this pair
// of calls.
class CStatementGotoNamedState : public CStatement {
  DECLARE_CLASS_INFO(CStatementGotoNamedState, CStatement)
 public:
  CStatementGotoNamedState() { ConstructOwnProperties(); }
  ~CStatementGotoNamedState() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_StateName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Adds no fields, so it has no RegisterProperties of its own, unlike the named switch above.
class CStatementGotoNextState : public CStatement {
  DECLARE_CLASS_INFO(CStatementGotoNextState, CStatement)
 public:
  CStatementGotoNextState() { ConstructOwnProperties(); }
  ~CStatementGotoNextState() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementIfCondition : public CStatement {
  DECLARE_CLASS_INFO(CStatementIfCondition, CStatement)
 public:
  CStatementIfCondition() { ConstructOwnProperties(); }
  ~CStatementIfCondition() override { DestructOwnProperties(); }
  void Begin() override;
  void Execute(ScriptExecutionContext& context) override;
  // The condition and both branches start null, so a newly made statement has nothing to test or
  // run until they are set.
  CExpression* m_pCondition = nullptr;
  CStatement* m_pIfTrue = nullptr;
  CStatement* m_pIfFalse = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementWait : public CStatement {
  DECLARE_CLASS_INFO(CStatementWait, CStatement)
 public:
  CStatementWait() { ConstructOwnProperties(); }
  ~CStatementWait() override { DestructOwnProperties(); }
  void Begin() override;
  void Execute(ScriptExecutionContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  uint8_t m_bStartPending = 0;
  CExpression* m_pTimeToWait = nullptr;
  // Progress is stored in the statement and not in the execution context, so one instance can
  // follow only one wait at a time.
  float m_fSecondsRemaining = 0.0f;
  uint8_t m_bWaitInExemptTime = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Keeps no progress between calls and so, unlike the other two waits, does not override Begin.
class CStatementWaitForCondition : public CStatement {
  DECLARE_CLASS_INFO(CStatementWaitForCondition, CStatement)
 public:
  CStatementWaitForCondition() { ConstructOwnProperties(); }
  ~CStatementWaitForCondition() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  CExpression* m_pCondition = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementWaitForNumberOfFrames : public CStatement {
  DECLARE_CLASS_INFO(CStatementWaitForNumberOfFrames, CStatement)
 public:
  CStatementWaitForNumberOfFrames() { ConstructOwnProperties(); }
  ~CStatementWaitForNumberOfFrames() override { DestructOwnProperties(); }
  void Begin() override;
  void Execute(ScriptExecutionContext& context) override;
  // Held apart from m_FramesToWait, so the count in progress and the configured length do not
  // overwrite each other.
  uint32_t m_FramesLeft = 0;
  uint32_t m_FramesToWait = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementMulti : public CStatement {
  DECLARE_CLASS_INFO(CStatementMulti, CStatement)
 public:
  // The mode is stored as a plain number, so renumbering these changes the meaning of values
  // already held.
  enum : uint32_t { NEVER_DONE = 0, WHEN_ANY_DONE = 1, WHEN_ALL_DONE = 2, ALWAYS_DONE = 3, RANDOM_DONE = 4 };
  CStatementMulti() { ConstructOwnProperties(); }
  ~CStatementMulti() override { DestructOwnProperties(); }
  void Begin() override;
  void Execute(ScriptExecutionContext& context) override;
  void AddStatement(CStatement* statement);
  CStatementList m_Statements;
  // Signed, while the enumerators are unsigned. In a comparison with them -1 converts to
  // 4294967295 and so matches none of the five modes.
  int32_t m_HowToKnowWhenDone = WHEN_ANY_DONE;
  uint32_t m_DoneTarget = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSequence : public CStatement {
  DECLARE_CLASS_INFO(CStatementSequence, CStatement)
 public:
  CStatementSequence() { ConstructOwnProperties(); }
  ~CStatementSequence() override { DestructOwnProperties(); }
  void Begin() override;
  void Execute(ScriptExecutionContext& context) override;
  void AddStatement(CStatement* statement);
  CStatementList m_Statements;
  // Position in m_Statements, starting at the first entry. It belongs to the object, so one
  // sequence cannot be at two places at once.
  uint32_t m_CurrentIndex = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

CStaticArrayList& GetMultiDoneChoiceList();
