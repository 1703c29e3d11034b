/*
 * Defines the class information that the three test statements declare.
 */
#include "script/ScriptTestStatements.h"

IMPLEMENT_CLASS(CTestCountStatement, 1.0f, nullptr);
IMPLEMENT_CLASS(CTestWaitStatement, 1.0f, nullptr);
IMPLEMENT_CLASS(CTestGotoStatement, 1.0f, nullptr);
