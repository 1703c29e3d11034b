/*
 * Script expressions that let level scripts ask about user-made level sets. Two numberings are in
 * play: an index into the whole level-set list, and an index among the user-made sets alone; the
 * last class turns the second into the first. Those with an argument run it through EvaluateIndex,
 * and the ones that take a user index pass it on through AsUserIndex to the list, which does the
 * lookup.
 */
#include "game/LevelSetExpressions.h"

#include "game/LevelSet.h"
#include "object/ObjectPointerProperty.h"
#include "script/ExpressionValue.h"

namespace {

// False means just that no argument is attached, and out is then left alone, so a caller can
// choose its own fallback. The argument is itself an expression and is evaluated anew on every
// call.
bool EvaluateIndex(CExpression* argument, ScriptExecutionContext& context, int32_t& out) {
  if (argument == nullptr) return false;
  CExpressionValue value;
  argument->Evaluate(context, value);
  out = value.GetInt();
  return true;
}

// A negative index names no user set.
uint32_t AsUserIndex(int32_t index) { return index < 0 ? UINT32_MAX : static_cast<uint32_t>(index); }

// The stored offset is that of the argument pointer inside the concrete class, so each class
// passes its own m_pIndex.
void RegisterArgument(ClassInfo* info, const char* name, uint32_t offset) {
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
}

}  // namespace

void CExpressionGetNumberOfUserLevelSets::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetInt(static_cast<int32_t>(GetLevelSetList().GetNumUserLevelSets()));
}

static void RegisterNumberOfUserLevelSets(ClassInfo* info) { info->SetCategory("Tazel"); }
IMPLEMENT_CLASS(CExpressionGetNumberOfUserLevelSets, 1.0f, &RegisterNumberOfUserLevelSets);

void CExpressionIsLevelSetIndexAUserLevelSet::Evaluate(ScriptExecutionContext& context,
                                                       CExpressionValue& out) {
  int32_t index = 0;
  if (!EvaluateIndex(m_pIndex, context, index)) return;
  // Takes an index into the whole list, not a user index. A negative one never reaches the list
  // and ends as 0. GetAt may load the set, as its class is known just from the object.
  CPropTazelLevelSet* set = index >= 0 ? GetLevelSetList().GetAt(index) : nullptr;
  // The class must match exactly: a class derived from the user-made one would give 0.
  out.SetInt(set != nullptr && set->GetClassInfo() == CPropTazelLevelSetUserMade::SGetClassInfo() ? 1 : 0);
}

void CExpressionIsLevelSetIndexAUserLevelSet::RegisterProperties(ClassInfo* info) {
  RegisterArgument(info, "Level Set Index",
                   PROPERTY_OFFSET(CExpressionIsLevelSetIndexAUserLevelSet, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionIsLevelSetIndexAUserLevelSet, 1.0f,
                &CExpressionIsLevelSetIndexAUserLevelSet::RegisterProperties);

void CExpressionGetNumberOfUserLevelsInSet::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  int32_t index = 0;
  if (!EvaluateIndex(m_pIndex, context, index)) {
    out.SetInt(0);
    return;
  }
  // An index of -1 becomes UINT32_MAX, which lies past any real set, so the list handles it like
  // an index that is too large.
  out.SetInt(static_cast<int32_t>(GetLevelSetList().GetNumLevelsInUserLevelSet(AsUserIndex(index))));
}

void CExpressionGetNumberOfUserLevelsInSet::RegisterProperties(ClassInfo* info) {
  RegisterArgument(info, "User Level Set Index",
                   PROPERTY_OFFSET(CExpressionGetNumberOfUserLevelsInSet, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionGetNumberOfUserLevelsInSet, 1.0f,
                &CExpressionGetNumberOfUserLevelsInSet::RegisterProperties);

void CExpressionGetUserLevelSetName::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  int32_t index = 0;
  if (!EvaluateIndex(m_pIndex, context, index)) {
    // "error" stands for a missing argument alone; an index out of range goes on to the list,
    // which decides the text.
    out.SetString("error");
    return;
  }
  out.SetString(GetLevelSetList().GetUserLevelSetFriendlyName(AsUserIndex(index)));
}

void CExpressionGetUserLevelSetName::RegisterProperties(ClassInfo* info) {
  RegisterArgument(info, "User Level Set Index", PROPERTY_OFFSET(CExpressionGetUserLevelSetName, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionGetUserLevelSetName, 1.0f, &CExpressionGetUserLevelSetName::RegisterProperties);

void CExpressionGetLevelSetIndexFromUserLevelSetIndex::Evaluate(ScriptExecutionContext& context,
                                                                CExpressionValue& out) {
  int32_t index = 0;
  if (!EvaluateIndex(m_pIndex, context, index)) {
    out.SetInt(-1);
    return;
  }
  // This lookup reads the user-set index as it stands and does not build it, so a script that asks
  // before anything has built it gets -1 even for a set that exists.
  out.SetInt(GetLevelSetList().GetLevelSetIndexOfUserLevelSet(AsUserIndex(index)));
}

void CExpressionGetLevelSetIndexFromUserLevelSetIndex::RegisterProperties(ClassInfo* info) {
  RegisterArgument(info, "User Level Set Index",
                   PROPERTY_OFFSET(CExpressionGetLevelSetIndexFromUserLevelSetIndex, m_pIndex));
}
IMPLEMENT_CLASS(CExpressionGetLevelSetIndexFromUserLevelSetIndex, 1.0f,
                &CExpressionGetLevelSetIndexFromUserLevelSetIndex::RegisterProperties);
