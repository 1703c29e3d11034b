/*
 * Turns class names and property lists into live script objects for the content. Make creates an
 * object through the class list and hands it to Apply, which resolves each argument by name and
 * stores it as text, as an owned object or as a new array element. St and Ex add a type check on
 * top, and nearly all the small builders below them are a single St or Ex call. Because arguments
 * are built first, a nested call grows a tree from the leaves up, and each object passed in
 * belongs to its parent from then on. Failures go to Fail, after which the rejected objects are
 * deleted.
 */
#include "ScriptKit.h"

#include <cstdio>
#include <cstring>

#include "ContentKit.h"
#include "object/ArrayProperty.h"
#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/ObjectPointerProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

namespace content {

namespace {

// Cuts the name after its last slash, so "Disabled/Disable If" is looked up as "Disable If" and a
// name without a slash stays whole. The result points into the argument and lives no longer than
// it does.
const char* StoredName(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

// Takes over arg.m_pObject: each path below either gives it to a pointer property or deletes it,
// so the caller must not touch it afterwards. Deleting is harmless for a text argument, whose
// pointer is null.
void ApplyOne(CObject* object, const Arg& arg) {
  const char* name = StoredName(arg.m_pName);
  CProperty* property = object->GetClassInfo()->FindProperty(name);
  if (property == nullptr) {
    Fail(std::string("no property \"") + name + "\" in " + object->GetClassInfo()->GetName());
    delete arg.m_pObject;
    return;
  }
  // Arrays come first because their value goes into a freshly appended element, not into the
  // property itself. Setting the same array property twice therefore adds two elements and
  // replaces nothing.
  if (auto* array = dynamic_cast<ArrayProperty*>(property)) {
    const int32_t index = array->AppendElement(object);
    // The sign is tested before the cast, since an index of -1 would turn into 4294967295 as an
    // unsigned number.
    void* slot = index >= 0 ? array->GetElement(object, static_cast<uint32_t>(index)) : nullptr;
    CProperty* element = array->GetElementProperty();
    if (slot == nullptr || element == nullptr) {
      Fail(std::string("could not add to \"") + name + "\"");
      delete arg.m_pObject;
      return;
    }
    // A null object pointer looks just like a text argument here and would be read as empty text.
    // Callers with an optional object have to leave the argument out.
    if (arg.m_pObject == nullptr) {
      element->ValueFromText(slot, DString(arg.m_Text.c_str()), nullptr);
    } else if (auto* pointer = dynamic_cast<CObjectPointerProperty*>(element)) {
      // The element property works on the address of the new slot, while the plain case further
      // down passes the whole owning object.
      pointer->SetPointer(slot, arg.m_pObject);
    } else {
      Fail(std::string("\"") + name + "\" holds no objects");
      delete arg.m_pObject;
    }
    return;
  }
  if (arg.m_pObject == nullptr) {
    property->ValueFromText(object, DString(arg.m_Text.c_str()), nullptr);
    return;
  }
  if (auto* pointer = dynamic_cast<CObjectPointerProperty*>(property)) {
    pointer->SetPointer(object, arg.m_pObject);
    return;
  }
  if (auto* embedded = dynamic_cast<CEmbeddedObjectProperty*>(property)) {
    // The object is copied into the embedded one.
    CObject* target = embedded->GetEmbedded(object);
    // The class infos are compared for identity, so an object of a derived class with its own
    // class info is refused as well.
    if (target && target->GetClassInfo() == arg.m_pObject->GetClassInfo()) {
      target->CopyFrom(arg.m_pObject);
    } else {
      Fail(std::string("\"") + name + "\" embeds another class");
    }
    // Only the contents were copied, so the source is deleted whether or not the classes matched.
    delete arg.m_pObject;
    return;
  }
  Fail(std::string("\"") + name + "\" takes no object");
  delete arg.m_pObject;
}

}  // namespace

// Applies the arguments in the order given, which is also the order of new array elements. The
// object must not be null, as its class info is read for each argument.
void Apply(CObject* object, std::initializer_list<Arg> args) {
  for (const Arg& arg : args) ApplyOne(object, arg);
}

// Returns null for an unknown class, after deleting the objects among the arguments; nobody else
// would own them by then. The caller owns the result until it is attached to something.
CObject* Make(const char* className, std::initializer_list<Arg> args) {
  CObject* object = GetClassList()->CreateObjectByName(className, 0, -1, false);
  if (object == nullptr) {
    Fail(std::string("no class ") + className);
    for (const Arg& arg : args) delete arg.m_pObject;
    return nullptr;
  }
  Apply(object, args);
  return object;
}

// If Make has failed, the cast of null gives null and no second failure is reported. An object of
// the wrong kind is deleted here together with whatever was applied to it.
CStatement* St(const char* className, std::initializer_list<Arg> args) {
  CObject* object = Make(className, args);
  auto* statement = dynamic_cast<CStatement*>(object);
  if (object && !statement) {
    Fail(std::string(className) + " is no statement");
    delete object;
  }
  return statement;
}

CExpression* Ex(const char* className, std::initializer_list<Arg> args) {
  CObject* object = Make(className, args);
  auto* expression = dynamic_cast<CExpression*>(object);
  if (object && !expression) {
    Fail(std::string(className) + " is no expression");
    delete object;
  }
  return expression;
}

// Gives access to the held object so that it can be changed in place with Apply, without building
// a second one to copy from. It stays part of its owner and must not be deleted. A missing
// property and one of another kind both give null.
CObject* Embedded(CObject* owner, const char* property) {
  auto* embedded =
      dynamic_cast<CEmbeddedObjectProperty*>(owner->GetClassInfo()->FindProperty(StoredName(property)));
  if (embedded == nullptr) {
    Fail(std::string("no embedded \"") + property + "\" in " + owner->GetClassInfo()->GetName());
    return nullptr;
  }
  return embedded->GetEmbedded(owner);
}

// The format keeps at most six significant digits and drops trailing zeros: 0.15 becomes "0.15",
// 100 becomes "100", but 1234567 becomes "1.23457e+06".
CExpression* Num(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return Ex("CExpressionNumber", {{"Value", text}});
}
CExpression* Str(const char* text) { return Ex("CExpressionText", {{"Constant Value", text}}); }
CExpression* Local(const char* name) {
  return Ex("CExpressionGetPropLocalVariable", {{"Variable Name", name}});
}
CExpression* PlayerVar(const char* name) {
  return Ex("CExpressionGetIntegerVariable", {{"Variable Name", name}});
}
CExpression* Trigger(const char* name) {
  return Ex("CExpressionCheckTriggerNamed", {{"Trigger Name", name}});
}

namespace {
// Takes over both operands, so one expression cannot serve as a and b, nor in two trees; build or
// clone a second one.
CExpression* Binary(const char* className, CExpression* a, CExpression* b) {
  return Ex(className, {{"Operand A", a}, {"Operand B", b}});
}
}  // namespace

CExpression* Eq(CExpression* a, CExpression* b) { return Binary("CExpressionIfEqualTo", a, b); }
CExpression* Ne(CExpression* a, CExpression* b) { return Binary("CExpressionIfNotEqualTo", a, b); }
CExpression* Lt(CExpression* a, CExpression* b) { return Binary("CExpressionIfLessThan", a, b); }
CExpression* Gt(CExpression* a, CExpression* b) { return Binary("CExpressionIfGreaterThan", a, b); }
CExpression* And(CExpression* a, CExpression* b) { return Binary("CExpressionAnd", a, b); }
CExpression* Or(CExpression* a, CExpression* b) { return Binary("CExpressionOr", a, b); }
CExpression* Not(CExpression* operand) { return Ex("CExpressionNot", {{"Operand", operand}}); }
CExpression* Plus(CExpression* a, CExpression* b) { return Binary("CExpressionAdd", a, b); }
CExpression* Minus(CExpression* a, CExpression* b) { return Binary("CExpressionSubtract", a, b); }
CExpression* Times(CExpression* a, CExpression* b) { return Binary("CExpressionMultiply", a, b); }
CExpression* Over(CExpression* a, CExpression* b) { return Binary("CExpressionDivide", a, b); }
CExpression* Mod(CExpression* a, CExpression* b) { return Binary("CExpressionModulo", a, b); }
CExpression* Choose(CExpression* condition, CExpression* ifTrue, CExpression* ifFalse) {
  return Ex("CExpressionIfThen", {{"Condition", condition}, {"If True", ifTrue}, {"If False", ifFalse}});
}
CExpression* LevelSetIndex(const char* set) {
  return Ex("CExpressionGetSpecificLevelSetIndex", {{"Level Set Name", set}});
}
CExpression* CurrentPlayer() { return Ex("CExpressionGetCurrentPlayerIndex"); }
// The current index may name no player (the default index 0 before any player exists), which the
// no-player expression counts as selected; the game's own statements go by the profile.
CExpression* NoPlayer() {
  // With index 0 and no players, 0 < 0 is false and Not makes it true, so no player is reported.
  // With one player, 0 < 1 holds and the first operand alone decides.
  return Or(Ex("CExpressionNoPlayerIsSelected"), Not(Lt(CurrentPlayer(), Ex("CExpressionGetNumPlayers"))));
}

CStatement* Seq(std::initializer_list<CStatement*> statements) {
  CStatement* sequence = St("CStatementSequence");
  for (CStatement* statement : statements) Apply(sequence, {{"Statements", statement}});
  return sequence;
}

CStatement* If(CExpression* condition, CStatement* ifTrue, CStatement* ifFalse) {
  CStatement* statement = St("CStatementIfCondition", {{"Expression", condition}});
  // The branches are set separately so that a missing one keeps the statement's default.
  if (ifTrue) Apply(statement, {{"If True", ifTrue}});
  if (ifFalse) Apply(statement, {{"If False", ifFalse}});
  return statement;
}

CStatement* ToState(const char* name) { return St("CStatementGotoNamedState", {{"State Name", name}}); }
CStatement* Wait(float seconds) { return St("CStatementWait", {{"Time To Wait", Num(seconds)}}); }
CStatement* WaitFor(CExpression* condition) {
  return St("CStatementWaitForCondition", {{"Condition to Wait For", condition}});
}
CStatement* SetLocal(const char* name, CExpression* value) {
  return St("CStatementSetPropLocalVariable", {{"Variable Name", name}, {"Value", value}});
}
CStatement* SetPlayerVar(const char* name, CExpression* value) {
  return St("CStatementSetIntegerVariable", {{"Variable Name", name}, {"Value", value}});
}
CStatement* SetTrigger(const char* name) { return St("CStatementSetTriggerNamed", {{"Trigger Name", name}}); }
CStatement* ClearTrigger(const char* name) {
  return St("CStatementClearTriggerNamed", {{"Trigger Name", name}});
}
CStatement* GotoLayout(const char* layout) {
  LayoutIndex(layout);  // named before it is used
  return St("CStatementGotoPlayfieldLayout", {{"Playfield", layout}});
}
CStatement* PushLayout(const char* layout) {
  LayoutIndex(layout);
  return St("CStatementPushPlayfieldLayout", {{"Playfield To Push", layout}});
}
CStatement* PopLayout() { return St("CStatementPopPlayfieldLayout"); }
CStatement* PlaySound(const char* audio) { return St("CStatementPlayAudio", {{"Which Audio", audio}}); }
// Translates 1 to 5 into the property's text, so 4 gives "Pause Game". Another number leaves the
// new statement's mode as it was created.
CStatement* SetMode(int mode) {
  CStatement* statement = St("CStatementSetGameManagerMode");
  static const char* const kModes[] = {"",           "Idle",     "Level Edit Props", "Level Edit Glyphs",
                                       "Pause Game", "Play Game"};
  if (mode >= 1 && mode <= 5) Apply(statement, {{"Mode To Set", kModes[mode]}});
  return statement;
}

CState* State(const char* name, std::initializer_list<CStatement*> statements, bool stopWhenDone) {
  auto* state = new CState;
  state->SetName(DString(name));
  if (stopWhenDone) state->SetWhenDoneGoto(CState::STOP_WHEN_DONE);
  for (CStatement* statement : statements) state->AddStatement(statement);
  return state;
}

CScript* Script(std::initializer_list<CState*> states) {
  auto* script = new CScript;
  for (CState* state : states) script->AddState(state);
  return script;
}

// Equals a script of one state named "Start" made by State with stopWhenDone set.
CScript* RunOnce(std::initializer_list<CStatement*> statements) {
  auto* state = new CState;
  state->SetName(DString("Start"));
  state->SetWhenDoneGoto(CState::STOP_WHEN_DONE);
  for (CStatement* statement : statements) state->AddStatement(statement);
  return Script({state});
}

// The cast is unchecked and relies on the fixed class being a CProp. The new prop belongs to no
// layer until the caller appends it.
CProp* ScriptProp(const char* name, CScript* script) {
  CProp* prop = static_cast<CProp*>(Make("CPropPositionMarker"));
  prop->SetName(DString(name));
  prop->SetInitialPositionInt({0, 0});
  SetPropScript(prop, script);
  return prop;
}

}  // namespace content
