// The script machine: a script is a state machine of states, each an ordered list of
// statements; statements take their values from expression trees. All four are registered
// classes, built by designers as nested objects and stored with the props that carry them.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "script/ExpressionValue.h"

class CProp;
class CState;
class CStatement;
class CScript;

// An owned array of owned pointers as the property machinery lays it out.
template <typename T>
struct TOwnedArray {
  T** m_pData = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;

  T* GetAt(uint32_t index) const { return index < m_Count ? m_pData[index] : nullptr; }
};

using CStateList = TOwnedArray<CState>;
using CStatementList = TOwnedArray<CStatement>;

// Handed by reference to every statement's execution and every expression's evaluation.
struct ScriptExecutionContext {
  CProp* m_pProp = nullptr;
  CStateList* m_pStates = nullptr;
  uint32_t m_RequestedState = 0;
  uint8_t m_bChangeState = 0;
  float m_fSecondsThisFrame = 0.0f;
  float m_fSecondsInState = 0.0f;
  uint8_t m_bContinue = 0;
};

class CStatement : public CObject {
  DECLARE_CLASS_INFO(CStatement, CObject)
 public:
  CStatement();
  ~CStatement() override;

  virtual void Begin();
  virtual void Execute(ScriptExecutionContext& context) = 0;

  void Finish(ScriptExecutionContext& context);
  bool IsDone() const { return m_bDone != 0; }
  // Runs the statement once on behalf of a prop, outside any state; a statement that must
  // wait is left where it stopped.
  static void ExecuteForProp(CStatement* statement, CProp* prop, float seconds);

 protected:
  uint8_t m_bDone = 0;
};

class CExpression : public CObject {
  DECLARE_CLASS_INFO(CExpression, CObject)
 public:
  CExpression();
  ~CExpression() override;

  virtual void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) = 0;

  static void EvaluateForProp(CExpression* expression, CExpressionValue& out, CProp* prop, float seconds);
};

class CState : public CObject {
  DECLARE_CLASS_INFO(CState, CObject)
 public:
  enum : uint32_t { STOP_WHEN_DONE = 0xFFFFFFFFu };

  CState();
  ~CState() override;

  void GetDescription(DString& out, const char* prefixToRemove) override;
  virtual const DString& GetName() const { return m_Name; }

  void Restart();
  void SetStatementIndex(uint32_t index);
  void Execute(ScriptExecutionContext& context);

  uint32_t GetCurrentStatementIndex() const { return m_CurrentStatementIndex; }
  uint32_t GetWhenDoneGoto() const { return m_WhenDoneGoto; }
  void SetWhenDoneGoto(uint32_t index) { m_WhenDoneGoto = index; }
  void SetName(const DString& name) { m_Name = name; }
  bool WasLeft() const { return m_bWasLeft != 0; }
  void SetWasLeft() { m_bWasLeft = 1; }
  uint32_t GetStatementCount() const { return m_Statements.m_Count; }
  CStatement* GetStatement(uint32_t index) const { return m_Statements.GetAt(index); }
  // Appends an owned statement (null allowed).
  void AddStatement(CStatement* statement);

 private:
  static void RegisterProperties(ClassInfo* info);

  uint32_t m_CurrentStatementIndex = 0;
  uint32_t m_WhenDoneGoto = 0;
  DString m_Name;
  CStatementList m_Statements;
  uint8_t m_bWasLeft = 0;
};

class CScript : public CObject {
  DECLARE_CLASS_INFO(CScript, CObject)
 public:
  CScript();
  ~CScript() override;

  virtual void Start();
  virtual void Execute(CProp* prop, float seconds);
  virtual void Reset();

  void GotoState(uint32_t index);

  uint32_t GetStateCount() const { return m_States.m_Count; }
  CState* GetState(uint32_t index) const { return m_States.GetAt(index); }
  CStateList* GetStateList() { return &m_States; }
  uint32_t GetActiveStateIndex() const { return m_ActiveStateIndex; }
  float GetTimeInState() const { return m_fTimeInState; }
  void SetTimeInState(float seconds) { m_fTimeInState = seconds; }
  bool IsStopped() const { return m_ActiveStateIndex >= m_States.m_Count; }
  // Appends an owned state (null allowed).
  void AddState(CState* state);

 private:
  static void RegisterProperties(ClassInfo* info);

  CStateList m_States;
  uint32_t m_ActiveStateIndex = 0;
  float m_fTimeInState = 0.0f;
};

// The prop's script, the dynamic property "Script".
CScript* GetPropScript(CProp* prop);
// Stores a new script and deletes the one held before.
void SetPropScript(CProp* prop, CScript* script);

// The program-wide set triggers: each name once, in the order of setting, case-sensitive.
bool IsTriggerSet(const DString& name);
void SetTrigger(const DString& name);
void ClearTrigger(const DString& name);
uint32_t GetSetTriggerCount();
const DString& GetSetTriggerAt(uint32_t index);
void ClearAllTriggers();
