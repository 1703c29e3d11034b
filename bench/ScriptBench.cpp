// Script machine speed beside the libraries a designer's tool might embed instead: one
// expression tree against muParser on the same formula, and 200 three-state scripts against
// Lua 5.4 running the same state machines.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <muParser.h>

#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"

namespace {

CExpressionNumber* Number(float value) {
  auto* number = new CExpressionNumber;
  number->m_fValue = value;
  return number;
}

// a is the left operand and b the right, which matters for subtraction and division.
template <typename T>
T* Binary(CExpression* a, CExpression* b) {
  auto* op = new T;
  op->m_pA = a;
  op->m_pB = b;
  return op;
}

// a*b + (c/d - e*f), eleven nodes.
std::unique_ptr<CExpression> BuildTree() {
  // Six numbers and five operators: 1.5 * 2 = 3, 7 / 4 = 1.75 and 3 * 0.5 = 1.5, so the tree gives
  // 3 + (1.75 - 1.5) = 3.25. The unique_ptr holds the root alone; the other nodes hang from it by
  // raw pointers.
  return std::unique_ptr<CExpression>(Binary<CExpressionAdd>(
      Binary<CExpressionMultiply>(Number(1.5f), Number(2.0f)),
      Binary<CExpressionSubtract>(Binary<CExpressionDivide>(Number(7.0f), Number(4.0f)),
                                  Binary<CExpressionMultiply>(Number(3.0f), Number(0.5f)))));
}

void BM_ExpressionTree(benchmark::State& state) {
  auto tree = BuildTree();
  ScriptExecutionContext context;
  CExpressionValue value;
  for (auto _ : state) {
    tree->Evaluate(context, value);
    benchmark::DoNotOptimize(value.GetFloat());
  }
}
BENCHMARK(BM_ExpressionTree);

void BM_MuParser(benchmark::State& state) {
  mu::Parser parser;
  // The parser binds these by address, so they must stay alive while it evaluates. The values are
  // the tree's, so this also gives 3.25.
  double a = 1.5, b = 2.0, c = 7.0, d = 4.0, e = 3.0, f = 0.5;
  parser.DefineVar("a", &a);
  parser.DefineVar("b", &b);
  parser.DefineVar("c", &c);
  parser.DefineVar("d", &d);
  parser.DefineVar("e", &e);
  parser.DefineVar("f", &f);
  // muParser parses on the first Eval and reuses its bytecode afterwards, so the loop times
  // evaluation almost alone.
  parser.SetExpr("a*b + (c/d - e*f)");
  for (auto _ : state) benchmark::DoNotOptimize(parser.Eval());
}
BENCHMARK(BM_MuParser);

// Each machine: wait 0.1 s, then count into a variable, then hold one update, and again.
CScript* BuildMachine() {
  auto* script = new CScript;
  auto* waiting = new CState;
  auto* wait = new CStatementWait;
  wait->m_pTimeToWait = Number(0.1f);
  waiting->AddStatement(wait);
  // This statement is given no target, so the order of the AddState calls decides which state
  // follows.
  waiting->AddStatement(new CStatementGotoNextState);
  script->AddState(waiting);
  auto* counting = new CState;
  auto* set = new CStatementSetPropLocalVariable;
  // The read below and the starting value set in BM_Props200Scripts must use this same name.
  set->m_VariableName = "Count";
  auto* count = new CExpressionAdd;
  auto* read = new CExpressionGetPropLocalVariable;
  read->m_VariableName = "Count";
  count->m_pA = read;
  count->m_pB = Number(1.0f);
  set->m_pValue = count;
  counting->AddStatement(set);
  counting->AddStatement(new CStatementGotoNextState);
  script->AddState(counting);
  auto* holding = new CState;
  holding->AddStatement(new CStatementWaitForNumberOfFrames);
  auto* back = new CStatementGotoNamedState;
  holding->AddStatement(back);
  script->AddState(holding);
  return script;
}

void BM_Props200Scripts(benchmark::State& state) {
  std::vector<std::unique_ptr<CProp>> props;
  for (int i = 0; i < 200; ++i) {
    auto prop = std::make_unique<CProp>();
    SetPropScript(prop.get(), BuildMachine());
    prop->StartScript();
    CExpressionValue zero;
    zero.SetFloat(0.0f);
    // The script adds 1 to what it reads, so Count gets a starting 0 before the first
    // ExecuteScript.
    SetPropLocalVariable(prop.get(), "Count", zero);
    props.push_back(std::move(prop));
  }
  for (auto _ : state)
    for (auto& prop : props) prop->ExecuteScript(1.0f / 60.0f);
}
BENCHMARK(BM_Props200Scripts);

// At 1/60 s a step, a machine waits about six updates and counts in one. It then spends two in the
// last state: the first takes frames from 1 to 0, the second restores the 0.1 s wait.
const char kLuaMachines[] = R"(
machines = {}
for i = 1, 200 do machines[i] = { state = 0, remaining = 0.1, frames = 1, count = 0 } end
function update(dt)
  for i = 1, 200 do
    local m = machines[i]
    if m.state == 0 then
      m.remaining = m.remaining - dt
      if m.remaining <= 0 then m.state = 1 end
    elseif m.state == 1 then
      m.count = m.count + 1
      m.state = 2
      m.frames = 1
    else
      if m.frames > 0 then m.frames = m.frames - 1 else m.state = 0; m.remaining = 0.1 end
    end
  end
end
)";

void BM_Lua200Machines(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_dostring(lua, kLuaMachines) != LUA_OK) {
    state.SkipWithError("the Lua machines did not load");
    lua_close(lua);
    return;
  }
  for (auto _ : state) {
    // lua_call pops the function and its argument and asks for no results, so the stack is level
    // after each pass. The call is unprotected: an error inside update would not return here.
    lua_getglobal(lua, "update");
    lua_pushnumber(lua, 1.0 / 60.0);
    lua_call(lua, 1, 0);
  }
  lua_close(lua);
}
BENCHMARK(BM_Lua200Machines);

}  // namespace
