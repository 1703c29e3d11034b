/*
 * Runs scripts as state machines. CScript::Execute fills a context and hands it to the active
 * state, which runs its statements in order until one waits or asks for another state; the script
 * applies that request after the state returns. Statements answer through the context's flags and
 * not through return values. ExecuteForProp and EvaluateForProp run a lone statement or expression
 * with a context taken from the prop's script. The program-wide trigger names are kept here too,
 * as a plain list apart from the scripts.
 */
#include "script/Script.h"

#include <vector>

#include "object/ArrayProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "script/Prop.h"
#include "script/PropPlugins.h"

namespace {

// The descriptors as registered; the class records hold copies for derived classes.
ArrayProperty* g_pStatementArray = nullptr;
ArrayProperty* g_pStateArray = nullptr;

// The pointer is filled by CState::RegisterProperties, so the class info is asked for first.
ArrayProperty* StatementArrayProperty() {
  CState::SGetClassInfo();
  return g_pStatementArray;
}

ArrayProperty* StateArrayProperty() {
  CScript::SGetClassInfo();
  return g_pStateArray;
}

// Takes ownership of item in either outcome: the count tells whether the array grew, and if it did
// not the item is deleted, so a caller must not go on using it without checking the list.
template <typename T>
void AppendOwned(ArrayProperty* array, CObject* owner, TOwnedArray<T>& list, T* item) {
  const uint32_t before = list.m_Count;
  int32_t index = array->AppendElement(owner);
  if (list.m_Count != before + 1) {
    delete item;  // the array could not grow; the item has no owner
    return;
  }
  *static_cast<CObject**>(array->GetElement(owner, static_cast<uint32_t>(index))) = item;
}

std::vector<DString>& TriggerNames() {
  static std::vector<DString> s_Names;
  return s_Names;
}

}  // namespace

// CStatement

CStatement::CStatement() { ConstructOwnProperties(); }
CStatement::~CStatement() { DestructOwnProperties(); }

void CStatement::Begin() { m_bDone = 0; }

// Setting m_bContinue lets the state move on to its next statement in the same call; a statement
// that has to wait clears the flag instead.
void CStatement::Finish(ScriptExecutionContext& context) {
  m_bDone = 1;
  context.m_bContinue = 1;
}

namespace {

void BuildPropContext(ScriptExecutionContext& context, CProp* prop, float seconds, CScript*& script) {
  script = prop ? GetPropScript(prop) : nullptr;
  context.m_pProp = prop;
  context.m_bChangeState = 0;
  context.m_fSecondsThisFrame = seconds;
  if (script) {
    context.m_pStates = script->GetStateList();
    context.m_RequestedState = script->GetActiveStateIndex();
    context.m_fSecondsInState = seconds + script->GetTimeInState();
  } else {
    context.m_pStates = nullptr;
    context.m_RequestedState = 0;
    context.m_fSecondsInState = 0.0f;
  }
}

}  // namespace

void CStatement::ExecuteForProp(CStatement* statement, CProp* prop, float seconds) {
  if (!statement) return;
  ScriptExecutionContext context;
  CScript* script = nullptr;
  BuildPropContext(context, prop, seconds, script);
  statement->Begin();
  context.m_bContinue = 1;
  statement->Execute(context);
  // A requested change takes effect at once; for a prop without a script it is dropped.
  if (script && context.m_bChangeState) script->GotoState(context.m_RequestedState);
}

IMPLEMENT_ABSTRACT_CLASS(CStatement, 1.0f, nullptr);

// CExpression

CExpression::CExpression() { ConstructOwnProperties(); }
CExpression::~CExpression() { DestructOwnProperties(); }

// A null expression leaves out untouched, and a state change asked for during evaluation is not
// acted on.
void CExpression::EvaluateForProp(CExpression* expression, CExpressionValue& out, CProp* prop,
                                  float seconds) {
  if (!expression) return;
  ScriptExecutionContext context;
  CScript* script = nullptr;
  BuildPropContext(context, prop, seconds, script);
  expression->Evaluate(context, out);
}

IMPLEMENT_ABSTRACT_CLASS(CExpression, 1.0f, nullptr);

// CState

CState::CState() { ConstructOwnProperties(); }
CState::~CState() { DestructOwnProperties(); }

void CState::GetDescription(DString& out, const char* prefixToRemove) {
  if (m_Name.IsNotEmpty()) {
    out = m_Name;
  } else {
    CObject::GetDescription(out, prefixToRemove);
  }
}

void CState::AddStatement(CStatement* statement) {
  AppendOwned(StatementArrayProperty(), this, m_Statements, statement);
}

void CState::Restart() {
  m_bWasLeft = 0;
  m_CurrentStatementIndex = 0;
  if (CStatement* first = m_Statements.GetAt(0)) first->Begin();
}

// An index past the end begins nothing; the next Execute then goes to m_WhenDoneGoto.
void CState::SetStatementIndex(uint32_t index) {
  m_CurrentStatementIndex = index;
  if (CStatement* statement = m_Statements.GetAt(index)) statement->Begin();
}

// Running off the end does not wrap around within the same call, so statements that finish at once
// cannot loop forever. With 3 statements and m_WhenDoneGoto 1, the first call runs 0, 1 and 2 and
// leaves the index at 3; the next call starts again at 1.
void CState::Execute(ScriptExecutionContext& context) {
  const uint32_t count = m_Statements.m_Count;
  if (m_CurrentStatementIndex >= count) {
    // Run out: resume at "When Done Goto" next time; past the end (or "Stop When Done") idles.
    m_CurrentStatementIndex = m_WhenDoneGoto;
    if (CStatement* resumed = m_Statements.GetAt(m_CurrentStatementIndex)) resumed->Begin();
  }
  while (m_CurrentStatementIndex < count) {
    if (CStatement* statement = m_Statements.m_pData[m_CurrentStatementIndex]) {
      context.m_bContinue = 1;
      statement->Execute(context);
      // The index stays on a waiting statement, so the next call executes it again without a new
      // Begin.
      if (!context.m_bContinue) return;
      if (context.m_bChangeState) return;
    }
    ++m_CurrentStatementIndex;
    if (CStatement* next = m_Statements.GetAt(m_CurrentStatementIndex)) next->Begin();
  }
  context.m_bContinue = 1;
}

void CState::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CState, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(g_pStatementArray = new ArrayProperty(
                        "Statements", PROPERTY_OFFSET(CState, m_Statements.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(CState, m_Statements.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(CState, m_Statements.m_pData), sizeof(CStatement**),
                        "m_pStatementArray", false,
                        new CObjectPointerProperty("Statement", 0, sizeof(CObject*), 0,
                                                   CStatement::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  auto* whenDone = new CUIntProperty("When Done Goto", "", PROPERTY_OFFSET(CState, m_WhenDoneGoto),
                                     sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0);
  whenDone->AddNamedValue(STOP_WHEN_DONE, "Stop When Done");
  info->AddProperty(whenDone);
}

IMPLEMENT_CLASS(CState, 1.0f, &CState::RegisterProperties);

// CScript

CScript::CScript() { ConstructOwnProperties(); }
CScript::~CScript() { DestructOwnProperties(); }

void CScript::AddState(CState* state) { AppendOwned(StateArrayProperty(), this, m_States, state); }

// Reset, as written here, already restarts the states, so the first statement of the active state
// gets Begin twice; Begin must bear being repeated.
void CScript::Start() {
  Reset();
  if (CState* active = m_States.GetAt(m_ActiveStateIndex)) active->Restart();
}

void CScript::Reset() {
  m_ActiveStateIndex = 0;
  for (uint32_t i = 0; i < m_States.m_Count; ++i)
    if (CState* state = m_States.m_pData[i]) state->Restart();
}

// An index past the last state stops the script. Going to the state that is already active
// restarts it from its first statement.
void CScript::GotoState(uint32_t index) {
  m_ActiveStateIndex = index;
  if (CState* state = m_States.GetAt(index)) state->Restart();
  m_fTimeInState = 0.0f;
}

// Time is counted even when the script is stopped. A new state is entered at the end of the call
// and first executes in the next one, where its time in state is just that frame's seconds.
void CScript::Execute(CProp* prop, float seconds) {
  m_fTimeInState += seconds;
  if (m_ActiveStateIndex >= m_States.m_Count) return;
  ScriptExecutionContext context;
  context.m_pProp = prop;
  context.m_pStates = &m_States;
  context.m_RequestedState = m_ActiveStateIndex;
  context.m_bChangeState = 0;
  context.m_fSecondsThisFrame = seconds;
  context.m_fSecondsInState = m_fTimeInState;
  CState* state = m_States.m_pData[m_ActiveStateIndex];
  if (state) state->Execute(context);
  if (context.m_bChangeState) {
    // Must come before GotoState, whose Restart clears the flag on the state entered: a state that
    // goes to itself thus ends up not marked as left.
    if (state) state->SetWasLeft();
    GotoState(context.m_RequestedState);
  }
}

void CScript::RegisterProperties(ClassInfo* info) {
  info->AddProperty(g_pStateArray = new ArrayProperty(
                        "States/States", PROPERTY_OFFSET(CScript, m_States.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(CScript, m_States.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(CScript, m_States.m_pData), sizeof(CState**), "m_pStateArray", false,
                        new CObjectPointerProperty("States/State", 0, sizeof(CObject*), 0,
                                                   CState::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(new CUIntProperty("Debug/Active State Index", "",
                                      PROPERTY_OFFSET(CScript, m_ActiveStateIndex), sizeof(uint32_t), 0,
                                      kPropertyRunTimeState, 0, nullptr, 0, 0));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Time In State", "Seconds",
                                            PROPERTY_OFFSET(CScript, m_fTimeInState), sizeof(float), 0,
                                            kPropertyRunTimeState, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CScript, 1.0f, &CScript::RegisterProperties);

// The prop's script

CScript* GetPropScript(CProp* prop) {
  return prop ? static_cast<CScript*>(GetPropScriptProperty()->GetObject(prop)) : nullptr;
}

void SetPropScript(CProp* prop, CScript* script) {
  if (prop) GetPropScriptProperty()->SetObject(prop, script);
}

// Triggers

bool IsTriggerSet(const DString& name) {
  for (const DString& entry : TriggerNames())
    if (entry.Compare(name) == 0) return true;
  return false;
}

// The check for duplicates is what lets ClearTrigger stop at the first match.
void SetTrigger(const DString& name) {
  if (!IsTriggerSet(name)) TriggerNames().push_back(name);
}

void ClearTrigger(const DString& name) {
  auto& names = TriggerNames();
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (it->Compare(name) == 0) {
      names.erase(it);
      return;
    }
  }
}

uint32_t GetSetTriggerCount() { return static_cast<uint32_t>(TriggerNames().size()); }

// The reference points into the list, so setting or clearing a trigger can invalidate it; an index
// past the end gets a shared empty string.
const DString& GetSetTriggerAt(uint32_t index) {
  static const DString s_Empty;
  return index < TriggerNames().size() ? TriggerNames()[index] : s_Empty;
}

void ClearAllTriggers() { TriggerNames().clear(); }
