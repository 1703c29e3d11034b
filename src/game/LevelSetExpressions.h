// Script expressions about user-made level sets. Each argument is an expression, read as an
// integer; without it each gives its own fixed answer.
#pragma once

#include <cstdint>

#include "script/Script.h"

class CExpressionGetNumberOfUserLevelSets : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetNumberOfUserLevelSets, CExpression)
 public:
  CExpressionGetNumberOfUserLevelSets() { ConstructOwnProperties(); }
  ~CExpressionGetNumberOfUserLevelSets() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
};

// Declares the one expression argument these share.
#define TAZEL_USER_SET_EXPRESSION(Class)                                            \
  class Class : public CExpression {                                                \
    DECLARE_CLASS_INFO(Class, CExpression)                                          \
   public:                                                                          \
    Class() { ConstructOwnProperties(); }                                           \
    ~Class() override { DestructOwnProperties(); }                                  \
    void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override; \
    CExpression* m_pIndex = nullptr;                                                \
                                                                                    \
   private:                                                                         \
    static void RegisterProperties(ClassInfo* info);                                \
  }

// 1 when the list's set at the index is exactly a user-made set, else 0; untouched without
// the argument.
TAZEL_USER_SET_EXPRESSION(CExpressionIsLevelSetIndexAUserLevelSet);
// The level count of user set i; 0 without the argument.
TAZEL_USER_SET_EXPRESSION(CExpressionGetNumberOfUserLevelsInSet);
// The display name of user set i; "error" without the argument.
TAZEL_USER_SET_EXPRESSION(CExpressionGetUserLevelSetName);
// The list index of user set i; -1 without the argument.
TAZEL_USER_SET_EXPRESSION(CExpressionGetLevelSetIndexFromUserLevelSetIndex);

#undef TAZEL_USER_SET_EXPRESSION
