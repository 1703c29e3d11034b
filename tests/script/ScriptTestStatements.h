// Statements for driving the script machine in tests.
#pragma once

#include "script/Script.h"

// Counts its begins and executions and completes at once.
class CTestCountStatement : public CStatement {
  DECLARE_CLASS_INFO(CTestCountStatement, CStatement)
 public:
  CTestCountStatement() { ConstructOwnProperties(); }
  ~CTestCountStatement() override { DestructOwnProperties(); }
  void Begin() override {
    CStatement::Begin();
    ++m_Begins;
  }
  void Execute(ScriptExecutionContext&) override { ++m_Executions; }
  int m_Begins = 0;
  int m_Executions = 0;
};

// Waits a number of seconds of its own clock.
class CTestWaitStatement : public CStatement {
  DECLARE_CLASS_INFO(CTestWaitStatement, CStatement)
 public:
  CTestWaitStatement() { ConstructOwnProperties(); }
  ~CTestWaitStatement() override { DestructOwnProperties(); }
  void Begin() override {
    CStatement::Begin();
    m_fElapsed = 0.0f;
  }
  void Execute(ScriptExecutionContext& context) override {
    m_fElapsed += context.m_fSecondsThisFrame;
    if (m_fElapsed >= m_fSeconds) {
      Finish(context);
    } else {
      context.m_bContinue = 0;
    }
  }
  float m_fSeconds = 1.0f;
  float m_fElapsed = 0.0f;
};

// Asks for a state: a fixed index, or the next one when the index is -1.
class CTestGotoStatement : public CStatement {
  DECLARE_CLASS_INFO(CTestGotoStatement, CStatement)
 public:
  CTestGotoStatement() { ConstructOwnProperties(); }
  ~CTestGotoStatement() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override {
    context.m_RequestedState = m_Target < 0 ? context.m_RequestedState + 1 : static_cast<uint32_t>(m_Target);
    context.m_bChangeState = 1;
    if (m_bBlock) context.m_bContinue = 0;
  }
  int32_t m_Target = -1;
  bool m_bBlock = false;
};
