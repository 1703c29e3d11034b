/*
 * Evaluates the nodes of a script's expression trees and registers their editable fields. A node
 * writes its answer into a value supplied by its caller, and operator nodes evaluate their
 * children first, so control runs down the tree and results come back up. Binary operators share
 * one base that keeps both operand results in the node. Other nodes read the prop in the execution
 * context, named triggers or global game state, and counting props needs a world installed through
 * SetScriptWorld. Some evaluators leave the caller's value untouched when an input is missing, so
 * callers should start with a known value.
 */
#include "script/GenericExpressions.h"

#include <cmath>
#include <ctime>
#include <string>

#include "core/ChannelDataFile.h"
#include "core/Hooks.h"
#include "core/Random.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "platform/ScreenFrame.h"
#include "platform/Splash.h"
#include "platform/VSynchSwitch.h"
#include "script/MovePath.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"
#include "script/ScriptWorld.h"

// The header's extern declaration, seen first, gives this array external linkage. Without it a
// const at namespace scope would be private to this source file and other users of the name would
// not link.
const char kDefaultVersionSuffix[] = "ST";

namespace {

// Borrowed: nothing here deletes it, so whoever installs a world must keep it alive until it is
// replaced or set to null.
CScriptWorld* g_pWorld = nullptr;

// Describes a child link by byte offset and pointer size. Nothing checks the field's type here, so
// the offset must belong to a CExpression pointer.
CObjectPointerProperty* ExpressionPointer(const char* name, uint32_t offset) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                    kPropertyShown);
}

CStringProperty* NameProperty(const char* name, uint32_t offset) {
  return new CStringProperty(name, offset, sizeof(DString), 0, kPropertyShown, "", nullptr);
}

// A missing child reads as "-". A child may also write nothing, as CExpressionText does when
// empty, so callers pass a fresh string.
void Describe(CExpression* expression, DString& out) {
  if (expression) {
    expression->GetDescription(out, nullptr);
  } else {
    out = "-";
  }
}

// A null argument skips that setting, which lets a class give a category without a display name.
void Classify(ClassInfo* info, const char* category, const char* displayName) {
  if (category) info->SetCategory(category);
  if (displayName) info->SetDisplayName(displayName);
}

}  // namespace

CScriptWorld* GetScriptWorld() {
  // If RequireHook returns, null is still handed back, so callers test the result before using it.
  if (!g_pWorld) RequireHook("SetScriptWorld");
  return g_pWorld;
}
// Null is accepted: it removes the world and records the hook as not installed, under the same
// name that GetScriptWorld asks for.
void SetScriptWorld(CScriptWorld* world) {
  g_pWorld = world;
  NoteHookInstalled("SetScriptWorld", world != nullptr);
}

// Constants

void CExpressionNumber::Evaluate(ScriptExecutionContext&, CExpressionValue& out) { out.SetFloat(m_fValue); }

// Five significant digits without trailing zeros: 0.5 gives "0.5", while 123456 gives
// "1.2346e+05".
void CExpressionNumber::GetDescription(DString& out, const char*) { out.Format("%.5g", double(m_fValue)); }

void CExpressionNumber::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CFloatProperty("Value", "", PROPERTY_OFFSET(CExpressionNumber, m_fValue),
                                       sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CExpressionNumber, 1.0f, &CExpressionNumber::RegisterProperties);

void CExpressionText::Evaluate(ScriptExecutionContext&, CExpressionValue& out) { out.SetString(m_Constant); }

void CExpressionText::GetDescription(DString& out, const char*) {
  // An empty constant leaves the caller's string as it was instead of clearing it.
  if (m_Constant.IsNotEmpty()) out = m_Constant;
}

void CExpressionText::RegisterProperties(ClassInfo* info) {
  info->SetCategory("");
  info->SetDescription("Use this to set a value that will not change.");
  info->AddAlias("CExpressionConstant");
  info->AddProperty(NameProperty("Constant Value", PROPERTY_OFFSET(CExpressionText, m_Constant)));
}

IMPLEMENT_CLASS(CExpressionText, 1.0f, &CExpressionText::RegisterProperties);

// Binary operators

void CExpressionBinaryOperator::EvaluateOperands(ScriptExecutionContext& context) {
  // A runs before B, so side effects in the children, such as clearing a trigger, happen in that
  // order. Nothing resets the value members, so a missing operand leaves its member holding what
  // it held before.
  if (m_pA) m_pA->Evaluate(context, m_ValueA);
  if (m_pB) m_pB->Evaluate(context, m_ValueB);
}

void CExpressionBinaryOperator::Evaluate(ScriptExecutionContext& context, CExpressionValue&) {
  // Writes no result of its own; the concrete operators below override this to fill in the
  // caller's value.
  EvaluateOperands(context);
}

bool CExpressionBinaryOperator::CompareOperands(ScriptExecutionContext& context, int32_t& result) {
  // Leaves result unassigned on failure, so the caller must initialise it. Checking both links
  // first also means no child side effect happens for a comparison that cannot be made.
  if (!m_pA || !m_pB) return false;
  EvaluateOperands(context);
  result = m_ValueA.Compare(m_ValueB, false);
  return true;
}

void CExpressionBinaryOperator::Arithmetic(ScriptExecutionContext& context, CExpressionValue& out, char op) {
  EvaluateOperands(context);
  // The operator works on the copy in out, so m_ValueA keeps the operand as evaluated. With A = 7,
  // B = 2 and '-', out becomes 7 and then 5.
  out.Assign(m_ValueA);
  out.ApplyOperator(op, m_ValueB);
}

void CExpressionBinaryOperator::RegisterProperties(ClassInfo* info) {
  info->AddProperty(ExpressionPointer("Operand A", PROPERTY_OFFSET(CExpressionBinaryOperator, m_pA)));
  info->AddProperty(ExpressionPointer("Operand B", PROPERTY_OFFSET(CExpressionBinaryOperator, m_pB)));
}

IMPLEMENT_ABSTRACT_CLASS(CExpressionBinaryOperator, 1.0f, &CExpressionBinaryOperator::RegisterProperties);

// The test text is pasted in as written, so it must refer to the local named result. The && looks
// at the test only when both operands exist. For A = 3 and B = 5, a Compare result of -1 makes
// Less Than true and Greater Than false. Pasting the class name into the registration function
// gives each class its own.
#define TROVEL_COMPARISON(Class, test, displayName)                                            \
  void Class::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {               \
    int32_t result = 0;                                                                        \
    out.SetBool(CompareOperands(context, result) && (test));                                   \
  }                                                                                            \
  static void Register##Class(ClassInfo* info) { Classify(info, "Conditional", displayName); } \
  IMPLEMENT_CLASS(Class, 1.0f, &Register##Class)

// These tests look for exactly -1 and 1, so they depend on Compare returning those values and not
// just any negative or positive number.
TROVEL_COMPARISON(CExpressionIfLessThan, result == -1, "Less Than");
TROVEL_COMPARISON(CExpressionIfGreaterThan, result == 1, "Greater Than");
TROVEL_COMPARISON(CExpressionIfEqualTo, result == 0, "Equal To");
// A missing operand makes this false, not true, because CompareOperands fails before the test is
// reached.
TROVEL_COMPARISON(CExpressionIfNotEqualTo, result != 0, "Not Equal To");

void CExpressionAnd::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // Both children run before the && below, which can only skip a truth test. A check-and-reset
  // trigger in B is therefore cleared even when A is false.
  EvaluateOperands(context);
  out.SetBool(m_ValueA.IsTrue() && m_ValueB.IsTrue());
}

void CExpressionAnd::GetDescription(DString& out, const char*) {
  // Each child writes to its own string because a description may overwrite its output. With the
  // number 5 as A and no B the text is "Both 5 and -".
  DString a, b;
  Describe(m_pA, a);
  Describe(m_pB, b);
  out = "Both ";
  out += a;
  out += " and ";
  out += b;
}

static void RegisterBoolean(ClassInfo* info) { Classify(info, "Boolean", nullptr); }
IMPLEMENT_CLASS(CExpressionAnd, 1.0f, &RegisterBoolean);

void CExpressionOr::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // As with And, B is evaluated even when A already decides the answer.
  EvaluateOperands(context);
  out.SetBool(m_ValueA.IsTrue() || m_ValueB.IsTrue());
}

void CExpressionOr::GetDescription(DString& out, const char*) {
  DString a, b;
  Describe(m_pA, a);
  Describe(m_pB, b);
  out = "Either ";
  out += a;
  out += " or ";
  out += b;
}

IMPLEMENT_CLASS(CExpressionOr, 1.0f, &RegisterBoolean);

// The expansion names RegisterMath, so that function must be defined before the first use of this
// macro, though not before the macro itself.
#define TROVEL_ARITHMETIC(Class, op)                                             \
  void Class::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) { \
    Arithmetic(context, out, op);                                                \
  }                                                                              \
  IMPLEMENT_CLASS(Class, 1.0f, &RegisterMath)

static void RegisterMath(ClassInfo* info) { Classify(info, "Math", nullptr); }
TROVEL_ARITHMETIC(CExpressionAdd, '+');
TROVEL_ARITHMETIC(CExpressionSubtract, '-');
TROVEL_ARITHMETIC(CExpressionMultiply, '*');
TROVEL_ARITHMETIC(CExpressionDivide, '/');
TROVEL_ARITHMETIC(CExpressionModulo, '%');

// Not, IfThen

void CExpressionNot::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // A fresh value keeps the caller's old result out of the test. With no operand, the answer is
  // the negation of a newly constructed value.
  CExpressionValue value;
  if (m_pOperand) m_pOperand->Evaluate(context, value);
  out.SetBool(!value.IsTrue());
}

void CExpressionNot::RegisterProperties(ClassInfo* info) {
  Classify(info, "Boolean", nullptr);
  info->AddProperty(ExpressionPointer("Operand", PROPERTY_OFFSET(CExpressionNot, m_pOperand)));
}

IMPLEMENT_CLASS(CExpressionNot, 1.0f, &CExpressionNot::RegisterProperties);

void CExpressionIfThen::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  // With no condition neither branch runs and the caller's value stays as it was.
  if (!m_pCondition) return;
  // The condition is evaluated straight into the result, which matters when the chosen branch is
  // missing.
  m_pCondition->Evaluate(context, out);
  CExpression* branch = out.IsTrue() ? m_pIfTrue : m_pIfFalse;
  // Only the chosen branch runs, so the other one's side effects do not happen. If the chosen
  // branch is null, the condition's own value remains as the result: a true condition with no If
  // True yields that true value.
  if (branch) branch->Evaluate(context, out);
}

void CExpressionIfThen::RegisterProperties(ClassInfo* info) {
  info->AddProperty(ExpressionPointer("Condition", PROPERTY_OFFSET(CExpressionIfThen, m_pCondition)));
  info->AddProperty(ExpressionPointer("If True", PROPERTY_OFFSET(CExpressionIfThen, m_pIfTrue)));
  info->AddProperty(ExpressionPointer("If False", PROPERTY_OFFSET(CExpressionIfThen, m_pIfFalse)));
}

IMPLEMENT_CLASS(CExpressionIfThen, 1.0f, &CExpressionIfThen::RegisterProperties);

// Random numbers

void CExpressionRandomInteger::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Each evaluation draws again from the shared generator, so asking the same node twice can give
  // two different numbers.
  out.SetInt(GetGlobalRandom().RandomRange(m_Minimum, m_Maximum));
}

void CExpressionRandomInteger::GetDescription(DString& out, const char*) {
  out.Format("Random %d to %d inclusive", m_Minimum, m_Maximum);
}

void CExpressionRandomInteger::RegisterProperties(ClassInfo* info) {
  Classify(info, "Math", nullptr);
  // The defaults 1 and 100 repeat the initial values in the header; change them together.
  info->AddProperty(new CLongProperty("Minumum (inclusive)",
                                      PROPERTY_OFFSET(CExpressionRandomInteger, m_Minimum), sizeof(int32_t),
                                      0, kPropertyShown, 1, nullptr, 0, 0));
  info->AddProperty(new CLongProperty("Maximum (inclusive)",
                                      PROPERTY_OFFSET(CExpressionRandomInteger, m_Maximum), sizeof(int32_t),
                                      0, kPropertyShown, 100, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CExpressionRandomInteger, 1.0f, &CExpressionRandomInteger::RegisterProperties);

void CExpressionRandomFloat::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetFloat(GetGlobalRandom().RandomFloatRange(m_fMinimum, m_fMaximum));
}

void CExpressionRandomFloat::GetDescription(DString& out, const char*) {
  // %f prints six decimals, so the default bounds read "Random 0.000000 to 1.000000 inclusive".
  out.Format("Random %f to %f inclusive", double(m_fMinimum), double(m_fMaximum));
}

void CExpressionRandomFloat::RegisterProperties(ClassInfo* info) {
  Classify(info, "Math", nullptr);
  info->AddProperty(new CFloatProperty("Minumum (inclusive)", "",
                                       PROPERTY_OFFSET(CExpressionRandomFloat, m_fMinimum), sizeof(float), 0,
                                       kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CFloatProperty("Maximum (inclusive)", "",
                                       PROPERTY_OFFSET(CExpressionRandomFloat, m_fMaximum), sizeof(float), 0,
                                       kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CExpressionRandomFloat, 1.0f, &CExpressionRandomFloat::RegisterProperties);

// Roman numerals

DString FormatRomanNumerals(int32_t value) {
  DString result;
  // Only large positive values leave here as digits. -10000 carries on and becomes "-(V)MMMMM".
  if (value >= 10000) {
    result.Format("%d", value);
    return result;
  }
  // Zero has no numeral, and the loop below would add nothing for it.
  if (value == 0) return DString("0");
  // Wide, so the smallest integer negates too; built in one buffer, as a large negative
  // value repeats its thousands.
  std::string text;
  int64_t n = value;
  if (n < 0) {
    text = "-";
    n = -n;
  }
  // All three tables are indexed by decimal place, thousands first. Each entry in kFives is worth
  // five of the kOnes entry at the same index, so "(V)" stands for 5000.
  static const char* const kOnes[] = {"M", "C", "X", "I"};
  static const char* const kFives[] = {"(V)", "D", "L", "V"};
  static const int64_t kDivisors[] = {1000, 100, 10, 1};
  // Each pass takes one digit and leaves the remainder for the next. 1994 gives digits 1, 9, 9, 4,
  // which add "M", "CM", "XC" and "IV" to make "MCMXCIV".
  for (int place = 0; place < 4; ++place) {
    const int64_t d = n / kDivisors[place];
    n %= kDivisors[place];
    // A nine borrows the one-letter of the next larger place. Thousands have no larger place, so
    // the place > 0 test prevents an index of -1 and 9000 falls through to become "(V)MMMM".
    if (d == 9 && place > 0) {
      text += kOnes[place];
      // Four is written as one before five, so 4000 becomes "M(V)".
      text += kOnes[place - 1];
    } else if (d == 4) {
      text += kOnes[place];
      text += kFives[place];
    } else {
      // Seven becomes the five-letter and two ones. In the thousands place a large negative can
      // give more than 9: for -12000 the count is 12, which writes "(V)" and seven "M"s.
      int64_t ones = d;
      if (d >= 5) {
        text += kFives[place];
        ones = d - 5;
      }
      text.append(static_cast<size_t>(ones), kOnes[place][0]);
    }
  }
  result = text.c_str();
  return result;
}

void CExpressionAsRomanNumerals::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  if (!m_pValue) {
    out.SetString("?");
    return;
  }
  // The child's result goes into a separate value because it is read as an integer while the
  // output is text: 14 comes out as "XIV".
  CExpressionValue value;
  m_pValue->Evaluate(context, value);
  out.SetString(FormatRomanNumerals(value.GetInt()));
}

void CExpressionAsRomanNumerals::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      ExpressionPointer("Value to Convert", PROPERTY_OFFSET(CExpressionAsRomanNumerals, m_pValue)));
}

IMPLEMENT_CLASS(CExpressionAsRomanNumerals, 1.0f, &CExpressionAsRomanNumerals::RegisterProperties);

// Variables

IMPLEMENT_ABSTRACT_CLASS(CExpressionVariable, 1.0f, nullptr);

void CExpressionVariableDistanceToTarget::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CProp* target = GetTargetOfProp(context.m_pProp);
  // With no target the result is left untouched, so a script can test Has A Target before relying
  // on the distance.
  if (!target) return;
  FPoint a, b;
  context.m_pProp->GetPosition(a);
  target->GetPosition(b);
  const float dx = b.x - a.x, dy = b.y - a.y;
  // Straight-line distance between the two positions: offsets of 3 and 4 give 5.
  out.SetFloat(std::sqrt(dx * dx + dy * dy));
}

static void RegisterDistance(ClassInfo* info) { Classify(info, "Variable", "Distance To Target"); }
IMPLEMENT_CLASS(CExpressionVariableDistanceToTarget, 1.0f, &RegisterDistance);

void CExpressionVariableSecondsExecutingCurrentState::Evaluate(ScriptExecutionContext& context,
                                                               CExpressionValue& out) {
  // The time comes from the context, so this node needs no clock or reset of its own.
  out.SetFloat(context.m_fSecondsInState);
}

static void RegisterSeconds(ClassInfo* info) {
  Classify(info, "Variable", "Number Of Seconds In This State");
}
IMPLEMENT_CLASS(CExpressionVariableSecondsExecutingCurrentState, 1.0f, &RegisterSeconds);

void CExpressionVariableHasATarget::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  out.SetBool(GetTargetOfProp(context.m_pProp) != nullptr);
}

static void RegisterHasTarget(ClassInfo* info) { Classify(info, "Variable", "Has A Target"); }
IMPLEMENT_CLASS(CExpressionVariableHasATarget, 1.0f, &RegisterHasTarget);

void CExpressionVariableHasReachedEndOfMovePath::Evaluate(ScriptExecutionContext& context,
                                                          CExpressionValue& out) {
  CProp* path = GetPropMovePath(context.m_pProp);
  // The path arrives as a plain CProp, so its kind is checked before the cast below. No path, or a
  // prop of another kind, counts as not finished.
  if (!path || !path->IsKindOf(CPropMovePath::SGetClassInfo())) {
    out.SetBool(false);
    return;
  }
  const float travelled = GetPropDistanceAlongPath(context.m_pProp);
  // Uses >= because movement can step past the end: 103.5 travelled on a path of length 100 still
  // counts as reached.
  out.SetBool(travelled >= static_cast<CPropMovePath*>(path)->GetPathLength());
}

static void RegisterEndOfPath(ClassInfo* info) {
  Classify(info, "Variable", "Has Reached The End Of Current Move Path");
}
IMPLEMENT_CLASS(CExpressionVariableHasReachedEndOfMovePath, 1.0f, &RegisterEndOfPath);

void CExpressionCheckTriggerNamed::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Only reads the trigger, so repeated checks do not use it up.
  out.SetBool(IsTriggerSet(m_TriggerName));
}

void CExpressionCheckTriggerNamed::RegisterProperties(ClassInfo* info) {
  Classify(info, "Triggers", nullptr);
  info->AddProperty(
      NameProperty("Trigger Name", PROPERTY_OFFSET(CExpressionCheckTriggerNamed, m_TriggerName)));
}

IMPLEMENT_CLASS(CExpressionCheckTriggerNamed, 1.0f, &CExpressionCheckTriggerNamed::RegisterProperties);

void CExpressionCheckAndResetTriggerNamed::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The state is read before the clear, so the caller sees the trigger as it was. One setting is
  // reported as true once, and later checks give false until it is set again.
  const bool set = IsTriggerSet(m_TriggerName);
  out.SetBool(set);
  if (set) ClearTrigger(m_TriggerName);
}

void CExpressionCheckAndResetTriggerNamed::RegisterProperties(ClassInfo* info) {
  Classify(info, "Triggers", nullptr);
  info->AddProperty(
      NameProperty("Trigger Name", PROPERTY_OFFSET(CExpressionCheckAndResetTriggerNamed, m_TriggerName)));
}

IMPLEMENT_CLASS(CExpressionCheckAndResetTriggerNamed, 1.0f,
                &CExpressionCheckAndResetTriggerNamed::RegisterProperties);

namespace {
// Carries the wanted name in and the count out through the visitor's untyped pointer. The name is
// borrowed from the node for the length of the visit.
struct CountRequest {
  const DString* name;
  int32_t count;
};
bool CountNamed(CProp* prop, void* user) {
  auto* request = static_cast<CountRequest*>(user);
  if (prop->GetName().Compare(*request->name) == 0) ++request->count;
  // Counting needs the whole walk, so a match returns the same answer as a miss.
  return true;
}
}  // namespace

void CExpressionNumberOfPropsWithName::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // Puts a valid 0 in place before the world is requested. With no world the visit is skipped and
  // the count stays 0.
  out.SetInt(0);
  CountRequest request{&m_PropName, 0};
  if (CScriptWorld* world = GetScriptWorld()) world->VisitTopLayoutProps(&CountNamed, &request);
  out.SetInt(request.count);
}

void CExpressionNumberOfPropsWithName::RegisterProperties(ClassInfo* info) {
  Classify(info, "Variable", nullptr);
  info->AddProperty(
      NameProperty("Prop Name To Count", PROPERTY_OFFSET(CExpressionNumberOfPropsWithName, m_PropName)));
}

IMPLEMENT_CLASS(CExpressionNumberOfPropsWithName, 1.0f,
                &CExpressionNumberOfPropsWithName::RegisterProperties);

void CExpresionVSynchState::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetBool(GetVSynchSwitch() != 0);
}

static void RegisterUI(ClassInfo* info) { Classify(info, "UI", nullptr); }
IMPLEMENT_CLASS(CExpresionVSynchState, 1.0f, &RegisterUI);

void CExpresionIsFullScreenState::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  // The existence test comes first so that GetScreenFrame is not dereferenced without a frame; the
  // answer is then false.
  out.SetBool(ScreenFrameExists() && GetScreenFrame()->IsFullScreen());
}

IMPLEMENT_CLASS(CExpresionIsFullScreenState, 1.0f, &RegisterUI);

void CExpressionNumberOfSecondsSinceMouseMoved::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetFloat(GetGameRootState().m_fSecondsSinceMouseMoved);
}

static void RegisterVariable(ClassInfo* info) { Classify(info, "Variable", nullptr); }
IMPLEMENT_CLASS(CExpressionNumberOfSecondsSinceMouseMoved, 1.0f, &RegisterVariable);

DString FormatBuildNumber() { return FormatBuildNumber(GetBuildTime()); }

DString FormatBuildNumber(std::time_t built) {
  // Zeroed so that a failed conversion still gives defined fields; the text would then start
  // "000100-", as the month has 1 added.
  std::tm date{};
  // localtime returns a pointer to shared storage that a later call may overwrite, or null on
  // failure, so the fields are copied at once. The day follows the machine's local time zone.
  if (const std::tm* local = std::localtime(&built)) date = *local;
  DString text;
  // tm_year counts from 1900 and tm_mon from 0. Fields of 124, 2 and 5 therefore give "240305-".
  text.Format("%02d%02d%02d-", date.tm_year % 100, date.tm_mon + 1, date.tm_mday);
  // Loaded with the default first so that it survives when the channel file has no entry.
  DString suffix(kDefaultVersionSuffix);
  GetChannelDataFile().ReadString("Version Number Suffix", suffix);
  text += suffix;
  return text;
}

void CExpressionBuildNumber::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  out.SetString(FormatBuildNumber());
}

IMPLEMENT_CLASS(CExpressionBuildNumber, 1.0f, nullptr);
