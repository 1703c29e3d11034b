/*
 * Runs the control flow of scripts: state switches, a branch, waits, and groups that run their
 * children together or in turn. Begin arms a statement and Execute runs it, frame after frame if
 * it blocks; m_bContinue in the shared context tells the caller whether the script may go on (1)
 * or is held (0). Groups set the flag to 1 before running a child and read it afterwards, so a
 * block travels up through nested statements. A state switch only leaves a request in the context,
 * on which the groups return early.
 */
#include "script/FlowStatements.h"

#include "core/Random.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "script/PropServices.h"

namespace {

// Set by the RegisterProperties of the two groups and used by their AddStatement, so a class has
// to be registered before statements are added to it.
ArrayProperty* g_pMultiArray = nullptr;
ArrayProperty* g_pSequenceArray = nullptr;

// CStatementMulti::Execute chooses its rule by these numbers. The entry with the null name closes
// the list; its 0 is not a second choice.
const SStaticArrayPair kDoneChoices[] = {{0, "Never Done"},
                                         {1, "When Any Done"},
                                         {2, "When All Done"},
                                         {3, "Always Done"},
                                         {4, "Done When I damn well feel like it"},
                                         {0, nullptr}};

CObjectPointerProperty* Pointer(const char* name, uint32_t offset, ClassInfo* type) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, type, kPropertyShown);
}

// The property reaches count, capacity and data through separate offsets into the owner. The
// element property has offset 0 because each slot is itself the pointer.
ArrayProperty* StatementArray(uint32_t countOffset, uint32_t capacityOffset, uint32_t dataOffset) {
  return new ArrayProperty("Statements", countOffset, sizeof(uint32_t), capacityOffset, sizeof(uint32_t),
                           dataOffset, sizeof(CStatement**), "m_pStatementArray", false,
                           Pointer("Statement", 0, CStatement::SGetClassInfo()), kPropertyShown, nullptr);
}

// Takes over the statement in either case: it is stored in the list or, when the list did not
// grow, deleted.
void Append(ArrayProperty* array, CObject* owner, CStatementList& list, CStatement* statement) {
  const uint32_t count = list.m_Count;
  array->SetCount(owner, count + 1);
  // SetCount works on the owner through the property, so the list's own count tells whether the
  // growth took effect.
  if (list.m_Count != count + 1) {
    delete statement;
    return;
  }
  list.m_pData[count] = statement;
}

// Lets a wait without an expression still be described, as "Wait For {empty} Seconds".
void DescribeOrEmpty(CExpression* expression, DString& out) {
  if (expression) {
    expression->GetDescription(out, nullptr);
  } else {
    out = "{empty}";
  }
}

}  // namespace

// Built on the first call, so even a caller that runs during start-up gets a finished list.
CStaticArrayList& GetMultiDoneChoiceList() {
  static CStaticArrayList s_List(kDoneChoices);
  return s_List;
}

// State switches

void CStatementGotoNamedState::Execute(ScriptExecutionContext& context) {
  if (!context.m_pStates) return;
  for (uint32_t i = 0; i < context.m_pStates->m_Count; ++i) {
    CState* state = context.m_pStates->m_pData[i];
    if (state && state->GetName().Compare(m_StateName) == 0) {
      // Only the request is recorded here. The first state with the name wins, and an unknown name
      // leaves the context untouched.
      context.m_RequestedState = i;
      context.m_bChangeState = 1;
      return;
    }
  }
}

void CStatementGotoNamedState::RegisterProperties(ClassInfo* info) {
  info->SetCategory("State Changes");
  info->SetDisplayName("Switch To A Specific State");
  info->AddProperty(new CStringProperty("State Name", PROPERTY_OFFSET(CStatementGotoNamedState, m_StateName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CStatementGotoNamedState, 1.0f, &CStatementGotoNamedState::RegisterProperties);

void CStatementGotoNextState::Execute(ScriptExecutionContext& context) {
  // Counts on from the index already in m_RequestedState: 2 becomes 3.
  context.m_RequestedState += 1;
  context.m_bChangeState = 1;
}

static void RegisterNextState(ClassInfo* info) {
  info->SetCategory("State Changes");
  info->SetDisplayName("Switch To The Next State In The List");
}

IMPLEMENT_CLASS(CStatementGotoNextState, 1.0f, &RegisterNextState);

// If

void CStatementIfCondition::Begin() {
  // Both branches are begun because the condition is not evaluated until Execute.
  if (m_pIfTrue) m_pIfTrue->Begin();
  if (m_pIfFalse) m_pIfFalse->Begin();
  CStatement::Begin();
}

void CStatementIfCondition::Execute(ScriptExecutionContext& context) {
  // Starting from 1 lets a missing condition or an empty branch finish at once.
  context.m_bContinue = 1;
  if (m_pCondition) {
    CExpressionValue value;
    m_pCondition->Evaluate(context, value);
    // The condition is evaluated again on each call, so a branch that blocked is resumed only
    // while the condition keeps choosing it.
    CStatement* branch = value.IsTrue() ? m_pIfTrue : m_pIfFalse;
    if (branch) branch->Execute(context);
  }
  if (context.m_bContinue) Finish(context);
}

void CStatementIfCondition::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Conditional");
  info->SetDisplayName("If Condition Is True Then Do This Else Do That");
  info->AddProperty(Pointer("Expression", PROPERTY_OFFSET(CStatementIfCondition, m_pCondition),
                            CExpression::SGetClassInfo()));
  info->AddProperty(
      Pointer("If True", PROPERTY_OFFSET(CStatementIfCondition, m_pIfTrue), CStatement::SGetClassInfo()));
  info->AddProperty(
      Pointer("If False", PROPERTY_OFFSET(CStatementIfCondition, m_pIfFalse), CStatement::SGetClassInfo()));
}

IMPLEMENT_CLASS(CStatementIfCondition, 1.0f, &CStatementIfCondition::RegisterProperties);

// Waits

void CStatementWait::Begin() {
  // Begin has no context to evaluate with, so the time is read on the first Execute.
  m_bStartPending = 1;
  CStatement::Begin();
}

void CStatementWait::Execute(ScriptExecutionContext& context) {
  context.m_bContinue = 1;
  if (m_bStartPending) {
    CExpressionValue value;
    if (m_pTimeToWait) m_pTimeToWait->Evaluate(context, value);
    // Read once per Begin, so later changes to the expression's result do not alter a running
    // wait. No expression means 0 seconds.
    m_fSecondsRemaining = m_pTimeToWait ? value.GetFloat() : 0.0f;
    m_bStartPending = 0;
  }
  float step = context.m_fSecondsThisFrame;
  if (m_bWaitInExemptTime) {
    const CGameRootState& root = GetGameRootState();
    // While a speed change is active, a step of 0.02 with a multiplier of 2 counts as 0.04.
    step *= root.m_bSpeedChangeActive ? root.m_fExemptMultiplier : 1.0f;
  }
  // The call that starts the wait counts too: 0.05 seconds at 0.02 a frame leave 0.03, then 0.01,
  // and the third call finishes.
  m_fSecondsRemaining -= step;
  if (m_fSecondsRemaining <= 0.0f) {
    Finish(context);
  } else {
    context.m_bContinue = 0;
  }
}

void CStatementWait::GetDescription(DString& out, const char*) {
  DString time;
  DescribeOrEmpty(m_pTimeToWait, time);
  out = "Wait For ";
  out += time;
  out += " Seconds";
}

void CStatementWait::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Wait (Blocking)");
  info->SetDisplayName("Wait For Specified Time");
  info->AddProperty(
      Pointer("Time To Wait", PROPERTY_OFFSET(CStatementWait, m_pTimeToWait), CExpression::SGetClassInfo()));
  info->AddProperty(new CBoolProperty("Wait in Exempt Time",
                                      PROPERTY_OFFSET(CStatementWait, m_bWaitInExemptTime), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CStatementWait, 1.0f, &CStatementWait::RegisterProperties);

// Unlike CStatementWait, this does not set m_bContinue to 1 itself. Without a condition the flag
// stays as the caller left it; in a sequence that is 1, so the script goes on.
void CStatementWaitForCondition::Execute(ScriptExecutionContext& context) {
  if (!m_pCondition) return;
  CExpressionValue value;
  m_pCondition->Evaluate(context, value);
  if (value.IsTrue()) {
    Finish(context);
  } else {
    context.m_bContinue = 0;
  }
}

void CStatementWaitForCondition::GetDescription(DString& out, const char*) {
  DString condition;
  DescribeOrEmpty(m_pCondition, condition);
  out = "Wait For Condition ";
  out += condition;
}

void CStatementWaitForCondition::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Wait (Blocking)");
  info->SetDisplayName("Wait For Condition");
  info->AddProperty(Pointer("Condition to Wait For",
                            PROPERTY_OFFSET(CStatementWaitForCondition, m_pCondition),
                            CExpression::SGetClassInfo()));
}

IMPLEMENT_CLASS(CStatementWaitForCondition, 1.0f, &CStatementWaitForCondition::RegisterProperties);

void CStatementWaitForNumberOfFrames::Begin() {
  // Reloaded here so that a group that begins the statement again gets the full count.
  m_FramesLeft = m_FramesToWait;
  CStatement::Begin();
}

void CStatementWaitForNumberOfFrames::Execute(ScriptExecutionContext& context) {
  // With 2 frames the first two calls block, and the third leaves m_bContinue as the caller set
  // it, which lets a sequence move on.
  if (m_FramesLeft == 0) return;
  --m_FramesLeft;
  context.m_bContinue = 0;
}

void CStatementWaitForNumberOfFrames::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Wait (Blocking)");
  info->AddProperty(new CUIntProperty("Wait For", "frames",
                                      PROPERTY_OFFSET(CStatementWaitForNumberOfFrames, m_FramesToWait),
                                      sizeof(uint32_t), 0, kPropertyShown, 1, nullptr, 1, 9999));
}

IMPLEMENT_CLASS(CStatementWaitForNumberOfFrames, 1.0f, &CStatementWaitForNumberOfFrames::RegisterProperties);

// Multi

void CStatementMulti::AddStatement(CStatement* statement) {
  Append(g_pMultiArray, this, m_Statements, statement);
}

void CStatementMulti::Begin() {
  for (uint32_t i = 0; i < m_Statements.m_Count; ++i)
    if (CStatement* child = m_Statements.m_pData[i]) child->Begin();
  // Drawn once per Begin so that the target holds still while the children run. Only RANDOM_DONE
  // reads it; a target of 0 finishes on the first Execute.
  m_DoneTarget =
      static_cast<uint32_t>(GetGlobalRandom().RandomRange(0, static_cast<int32_t>(m_Statements.m_Count)));
  CStatement::Begin();
}

// A child counts as done when IsDone says so or when its turn in this call leaves m_bContinue set.
void CStatementMulti::Execute(ScriptExecutionContext& context) {
  const uint32_t choice = static_cast<uint32_t>(m_HowToKnowWhenDone);
  uint32_t done = 0;
  for (uint32_t i = 0; i < m_Statements.m_Count; ++i) {
    CStatement* child = m_Statements.m_pData[i];
    if (!child) continue;
    if (!child->IsDone()) {
      // Reset for each child, or a block by an earlier one would be taken for this one's.
      context.m_bContinue = 1;
      child->Execute(context);
      if (context.m_bContinue) {
        if (choice == NEVER_DONE) {
          // Under NEVER_DONE a child that completes is begun again for the next call instead of
          // being counted.
          child->Begin();
        } else {
          ++done;
        }
      }
      // A requested state change ends the turn: later children do not run and the rule below is
      // not applied.
      if (context.m_bChangeState) return;
    } else if (choice == NEVER_DONE) {
      child->Begin();
    } else {
      ++done;
    }
  }
  bool finished = false;
  switch (choice) {
    case WHEN_ANY_DONE:
      // With one of three children done this finishes, while WHEN_ALL_DONE still waits. An empty
      // list blocks here but finishes there, as 0 >= 0.
      finished = done >= 1;
      break;
    case WHEN_ALL_DONE:
      finished = done >= m_Statements.m_Count;
      break;
    case ALWAYS_DONE:
      finished = true;
      break;
    case RANDOM_DONE:
      finished = done >= m_DoneTarget;
      break;
    // NEVER_DONE ends up here and so blocks on every call that reaches it.
    default:
      break;
  }
  if (finished) {
    Finish(context);
  } else {
    // The last child may have left the flag at 1; it now has to speak for the whole group.
    context.m_bContinue = 0;
  }
}

void CStatementMulti::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Miscellaneous");
  info->SetDisplayName("Do Several Things At Once");
  info->AddProperty(g_pMultiArray = StatementArray(PROPERTY_OFFSET(CStatementMulti, m_Statements.m_Count),
                                                   PROPERTY_OFFSET(CStatementMulti, m_Statements.m_Capacity),
                                                   PROPERTY_OFFSET(CStatementMulti, m_Statements.m_pData)));
  info->AddProperty(new CResourceReferenceProperty(
      "How to Know When Done", PROPERTY_OFFSET(CStatementMulti, m_HowToKnowWhenDone), sizeof(int32_t), 0,
      &GetMultiDoneChoiceList(), kPropertyShown, "When Any Done"));
}

IMPLEMENT_CLASS(CStatementMulti, 1.0f, &CStatementMulti::RegisterProperties);

// Sequence

void CStatementSequence::AddStatement(CStatement* statement) {
  Append(g_pSequenceArray, this, m_Statements, statement);
}

void CStatementSequence::Begin() {
  m_CurrentIndex = 0;
  // Only the first child is begun. Execute begins each later one when its turn comes, so a wait
  // starts its time then.
  if (CStatement* first = m_Statements.GetAt(0)) first->Begin();
  CStatement::Begin();
}

void CStatementSequence::Execute(ScriptExecutionContext& context) {
  // Children that complete at once run within one call. With an instant child followed by a wait,
  // the first call stops at index 1 and later calls resume there.
  while (m_CurrentIndex < m_Statements.m_Count) {
    if (CStatement* child = m_Statements.m_pData[m_CurrentIndex]) {
      context.m_bContinue = 1;
      child->Execute(context);
      if (!context.m_bContinue) return;
      // Returns before the index moves, so no further child is begun or run once another state is
      // requested.
      if (context.m_bChangeState) return;
    }
    ++m_CurrentIndex;
    // GetAt is used instead of m_pData because the index may just have reached m_Count.
    if (CStatement* next = m_Statements.GetAt(m_CurrentIndex)) next->Begin();
  }
  // An empty list gets here on its first call.
  Finish(context);
}

void CStatementSequence::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Miscellaneous");
  info->SetDisplayName("Do Several Things In Sequence");
  info->AddProperty(g_pSequenceArray =
                        StatementArray(PROPERTY_OFFSET(CStatementSequence, m_Statements.m_Count),
                                       PROPERTY_OFFSET(CStatementSequence, m_Statements.m_Capacity),
                                       PROPERTY_OFFSET(CStatementSequence, m_Statements.m_pData)));
}

IMPLEMENT_CLASS(CStatementSequence, 1.0f, &CStatementSequence::RegisterProperties);
