// The generic expression vocabulary: constants, comparisons, logic, arithmetic, a choice,
// random numbers, Roman numerals, and variables that read the prop, its script and the game.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/DString.h"
#include "script/Script.h"

// Declares a class whose only addition is Evaluate. A class that needs a field, a description or a
// private RegisterProperties is written out in full instead. The closing semicolon is part of the
// macro, so uses carry none.
#define TROVEL_EXPRESSION_CLASS(Class, Parent)                                      \
  class Class : public Parent {                                                     \
    DECLARE_CLASS_INFO(Class, Parent)                                               \
   public:                                                                          \
    Class() { ConstructOwnProperties(); }                                           \
    ~Class() override { DestructOwnProperties(); }                                  \
    void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override; \
  };

class CExpressionNumber : public CExpression {
  DECLARE_CLASS_INFO(CExpressionNumber, CExpression)
 public:
  CExpressionNumber() { ConstructOwnProperties(); }
  ~CExpressionNumber() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  // The starting value matches the default given when the property is registered.
  float m_fValue = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionText : public CExpression {
  DECLARE_CLASS_INFO(CExpressionText, CExpression)
 public:
  CExpressionText() { ConstructOwnProperties(); }
  ~CExpressionText() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  // Evaluate hands this out as a string even when it looks like a number or is empty.
  DString m_Constant;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Common base for the two-operand nodes. A derived class supplies Evaluate and reaches its
// operands through the protected helpers, so the rules for missing operands and evaluation order
// live in one place.
class CExpressionBinaryOperator : public CExpression {
  DECLARE_CLASS_INFO(CExpressionBinaryOperator, CExpression)
 public:
  CExpressionBinaryOperator() { ConstructOwnProperties(); }
  ~CExpressionBinaryOperator() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

  // Both links start null. The comparisons treat a missing one as failure, while logic and
  // arithmetic go ahead with the value member as it stands.
  CExpression* m_pA = nullptr;
  CExpression* m_pB = nullptr;
  // Members and not locals, so evaluating a node changes it and the last results stay behind. One
  // node must not be evaluated by two threads at once, since both would write to these.
  CExpressionValue m_ValueA;
  CExpressionValue m_ValueB;

 protected:
  // Both operands into their values, each when present; no short-circuit.
  void EvaluateOperands(ScriptExecutionContext& context);
  // The comparison of A with B; false (and nothing evaluated) when either is missing.
  bool CompareOperands(ScriptExecutionContext& context, int32_t& result);
  // Value A with the operator applied to value B.
  void Arithmetic(ScriptExecutionContext& context, CExpressionValue& out, char op);

 private:
  // Registers the two operand links for the whole family; the derived registrations add only a
  // category and sometimes a display name.
  static void RegisterProperties(ClassInfo* info);
};

// These four differ only in the test applied to the shared comparison result, so a change to
// CompareOperands affects them all.
TROVEL_EXPRESSION_CLASS(CExpressionIfLessThan, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionIfGreaterThan, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionIfEqualTo, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionIfNotEqualTo, CExpressionBinaryOperator)

class CExpressionAnd : public CExpressionBinaryOperator {
  // Written out because the class macro has no room for the GetDescription override.
  DECLARE_CLASS_INFO(CExpressionAnd, CExpressionBinaryOperator)
 public:
  CExpressionAnd() { ConstructOwnProperties(); }
  ~CExpressionAnd() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
};

// Has the same shape as And; a true A does not stop B from being evaluated.
class CExpressionOr : public CExpressionBinaryOperator {
  DECLARE_CLASS_INFO(CExpressionOr, CExpressionBinaryOperator)
 public:
  CExpressionOr() { ConstructOwnProperties(); }
  ~CExpressionOr() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
};

// These five pass a different operator character to Arithmetic, so the meaning of each operation,
// including division by zero, is decided in CExpressionValue::ApplyOperator.
TROVEL_EXPRESSION_CLASS(CExpressionAdd, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionSubtract, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionMultiply, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionDivide, CExpressionBinaryOperator)
TROVEL_EXPRESSION_CLASS(CExpressionModulo, CExpressionBinaryOperator)

class CExpressionNot : public CExpression {
  DECLARE_CLASS_INFO(CExpressionNot, CExpression)
 public:
  CExpressionNot() { ConstructOwnProperties(); }
  ~CExpressionNot() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  // May be null; Evaluate then negates a fresh value.
  CExpression* m_pOperand = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Chooses between two expressions and evaluates only the chosen one, so unlike And and Or it can
// hold back side effects.
class CExpressionIfThen : public CExpression {
  DECLARE_CLASS_INFO(CExpressionIfThen, CExpression)
 public:
  CExpressionIfThen() { ConstructOwnProperties(); }
  ~CExpressionIfThen() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  // Required for any result: when null, Evaluate returns without writing.
  CExpression* m_pCondition = nullptr;
  // Either branch may be null, in which case the condition's own value becomes the result.
  CExpression* m_pIfTrue = nullptr;
  CExpression* m_pIfFalse = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionRandomInteger : public CExpression {
  DECLARE_CLASS_INFO(CExpressionRandomInteger, CExpression)
 public:
  CExpressionRandomInteger() { ConstructOwnProperties(); }
  ~CExpressionRandomInteger() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  // Both bounds are read again at each evaluation, so changing them takes effect on the next draw.
  // Their initial values are repeated in the property registration.
  int32_t m_Minimum = 1;
  int32_t m_Maximum = 100;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionRandomFloat : public CExpression {
  DECLARE_CLASS_INFO(CExpressionRandomFloat, CExpression)
 public:
  CExpressionRandomFloat() { ConstructOwnProperties(); }
  ~CExpressionRandomFloat() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;
  // The initial range of 0 to 1 is repeated in the property registration and should stay equal to
  // it.
  float m_fMinimum = 0.0f;
  float m_fMaximum = 1.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionAsRomanNumerals : public CExpression {
  DECLARE_CLASS_INFO(CExpressionAsRomanNumerals, CExpression)
 public:
  CExpressionAsRomanNumerals() { ConstructOwnProperties(); }
  ~CExpressionAsRomanNumerals() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  // When null the result is the text "?", so the output is a string in either case.
  CExpression* m_pValue = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The Roman form of n ("0", "-XIV"; 10000 and more as digits).
DString FormatRomanNumerals(int32_t n);

// Groups nodes that read game state and adds no behaviour. It is registered as abstract and leaves
// Evaluate to its children. Membership does not follow the "Variable" category: the
// seconds-in-state node is listed there but derives directly from CExpression, so a kind test
// against this class would miss it.
class CExpressionVariable : public CExpression {
  DECLARE_CLASS_INFO(CExpressionVariable, CExpression)
 public:
  CExpressionVariable() { ConstructOwnProperties(); }
  ~CExpressionVariable() override { DestructOwnProperties(); }
};

// The distance and target nodes use the same target lookup on the context's prop, so when one
// reports a target the other has a position to measure to.
TROVEL_EXPRESSION_CLASS(CExpressionVariableDistanceToTarget, CExpressionVariable)
TROVEL_EXPRESSION_CLASS(CExpressionVariableSecondsExecutingCurrentState, CExpression)
TROVEL_EXPRESSION_CLASS(CExpressionVariableHasATarget, CExpressionVariable)
TROVEL_EXPRESSION_CLASS(CExpressionVariableHasReachedEndOfMovePath, CExpressionVariable)

class CExpressionCheckTriggerNamed : public CExpressionVariable {
  DECLARE_CLASS_INFO(CExpressionCheckTriggerNamed, CExpressionVariable)
 public:
  CExpressionCheckTriggerNamed() { ConstructOwnProperties(); }
  ~CExpressionCheckTriggerNamed() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  // Looked up by name at each evaluation, with no cached handle, so a changed name applies at
  // once.
  DString m_TriggerName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Evaluating this changes game state, so how often and in what order it runs matters. If two
// scripts check the same trigger, the first one to run uses it up.
class CExpressionCheckAndResetTriggerNamed : public CExpressionVariable {
  DECLARE_CLASS_INFO(CExpressionCheckAndResetTriggerNamed, CExpressionVariable)
 public:
  CExpressionCheckAndResetTriggerNamed() { ConstructOwnProperties(); }
  ~CExpressionCheckAndResetTriggerNamed() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  DString m_TriggerName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionNumberOfPropsWithName : public CExpressionVariable {
  DECLARE_CLASS_INFO(CExpressionNumberOfPropsWithName, CExpressionVariable)
 public:
  CExpressionNumberOfPropsWithName() { ConstructOwnProperties(); }
  ~CExpressionNumberOfPropsWithName() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  // Compared with each visited prop's name on every evaluation, so the cost grows with the number
  // of props in the layout.
  DString m_PropName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// These four ignore the execution context and read global state, so their answers do not depend on
// which prop runs the script.
TROVEL_EXPRESSION_CLASS(CExpresionVSynchState, CExpression)
TROVEL_EXPRESSION_CLASS(CExpresionIsFullScreenState, CExpression)
TROVEL_EXPRESSION_CLASS(CExpressionNumberOfSecondsSinceMouseMoved, CExpression)
TROVEL_EXPRESSION_CLASS(CExpressionBuildNumber, CExpression)

// Appended to the build date when the channel file names no "Version Number Suffix".
extern const char kDefaultVersionSuffix[];
// "%02d%02d%02d-" of the library's build date, then the channel's suffix.
DString FormatBuildNumber();
// The same for a given build time.
DString FormatBuildNumber(std::time_t built);
