/*
 * A prop that tallies the calls it receives, for tests to read from its public counters. Update,
 * ExecuteScript and StartScript run the base version before counting and keep its behaviour; the
 * other counted calls replace it.
 */
#pragma once

#include "script/Prop.h"

// Counts the layer's calls.
class CTestCountingProp : public CProp {
  DECLARE_CLASS_INFO(CTestCountingProp, CProp)
 public:
  CTestCountingProp() { ConstructOwnProperties(); }
  ~CTestCountingProp() override { DestructOwnProperties(); }
  void Draw() override { ++m_Draws; }
  void Update(float seconds) override {
    CProp::Update(seconds);
    ++m_Updates;
  }
  void LateUpdate(float) override { ++m_LateUpdates; }
  void ExecuteScript(float seconds) override {
    CProp::ExecuteScript(seconds);
    ++m_Scripts;
  }
  void UpdateParticles(float) override { ++m_Particles; }
  void HandleMessage(CMessage*) override { ++m_Messages; }
  void StartScript() override {
    CProp::StartScript();
    ++m_Starts;
  }
  // Answers from m_bGhost, which is true until a test clears it.
  bool IsRecordedForGhost() override { return m_bGhost; }
  int m_Draws = 0, m_Updates = 0, m_LateUpdates = 0, m_Scripts = 0, m_Particles = 0, m_Messages = 0,
      m_Starts = 0;
  bool m_bGhost = true;
};
