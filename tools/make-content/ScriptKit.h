// Scripts for the content, built by class name through the registry as the editor builds them:
// a statement or expression is its class name and a list of properties, each given as the
// text a data file holds or as an owned object (an element, when the property is an array).
#pragma once

#include <initializer_list>
#include <string>

class CExpression;
class CObject;
class CProp;
class CScript;
class CState;
class CStatement;

namespace content {

struct Arg {
  Arg(const char* name, const char* text) : m_pName(name), m_Text(text) {}
  Arg(const char* name, const std::string& text) : m_pName(name), m_Text(text) {}
  Arg(const char* name, int value) : m_pName(name), m_Text(std::to_string(value)) {}
  Arg(const char* name, CObject* object) : m_pName(name), m_pObject(object) {}
  const char* m_pName;
  std::string m_Text;
  CObject* m_pObject = nullptr;
};

// Sets each property, the group before a '/' in its name left out; an array property takes an
// object as a new element and a text as a new element's text.
void Apply(CObject* object, std::initializer_list<Arg> args);
CObject* Make(const char* className, std::initializer_list<Arg> args = {});
CStatement* St(const char* className, std::initializer_list<Arg> args = {});
CExpression* Ex(const char* className, std::initializer_list<Arg> args = {});
// The object an embedded-object property holds.
CObject* Embedded(CObject* owner, const char* property);

// Expressions.
CExpression* Num(float value);
CExpression* Str(const char* text);
CExpression* Local(const char* name);  // the running prop's local variable
CExpression* PlayerVar(const char* name);
CExpression* Trigger(const char* name);
CExpression* Eq(CExpression* a, CExpression* b);
CExpression* Ne(CExpression* a, CExpression* b);
CExpression* Lt(CExpression* a, CExpression* b);
CExpression* Gt(CExpression* a, CExpression* b);
CExpression* And(CExpression* a, CExpression* b);
CExpression* Or(CExpression* a, CExpression* b);
CExpression* Not(CExpression* operand);
CExpression* Plus(CExpression* a, CExpression* b);
CExpression* Minus(CExpression* a, CExpression* b);
CExpression* Times(CExpression* a, CExpression* b);
// Integers divide to whole numbers; a division by 0 gives no value.
CExpression* Over(CExpression* a, CExpression* b);
CExpression* Mod(CExpression* a, CExpression* b);
CExpression* Choose(CExpression* condition, CExpression* ifTrue, CExpression* ifFalse);
CExpression* LevelSetIndex(const char* set);
CExpression* CurrentPlayer();
CExpression* NoPlayer();

// Statements.
CStatement* Seq(std::initializer_list<CStatement*> statements);
CStatement* If(CExpression* condition, CStatement* ifTrue, CStatement* ifFalse = nullptr);
CStatement* ToState(const char* name);
CStatement* Wait(float seconds);
CStatement* WaitFor(CExpression* condition);
CStatement* SetLocal(const char* name, CExpression* value);
CStatement* SetPlayerVar(const char* name, CExpression* value);
CStatement* SetTrigger(const char* name);
CStatement* ClearTrigger(const char* name);
CStatement* GotoLayout(const char* layout);
CStatement* PushLayout(const char* layout);
CStatement* PopLayout();
CStatement* PlaySound(const char* audio);
CStatement* SetMode(int mode);  // the game manager's mode

// Scripts: states run their statements in order; a state that stops idles once they are done.
CState* State(const char* name, std::initializer_list<CStatement*> statements, bool stopWhenDone = false);
CScript* Script(std::initializer_list<CState*> states);
CScript* RunOnce(std::initializer_list<CStatement*> statements);
// An invisible prop at the screen's top left that runs the script.
CProp* ScriptProp(const char* name, CScript* script);

}  // namespace content
