// Statements that give the script's prop a target or a move path and move it: towards the
// target, by a force, on the target, along the path, or not at all.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "script/Script.h"

// Each class here is one script statement: its settings are plain public fields and its work is
// done in Execute, which gets only the script context. The selecting statements hold a name or a
// number to choose by, and the moving ones hold a speed, a stop flag or a choice of axes. No field
// points to a target or a path, so a selection must reach a moving statement through state kept
// outside these objects.
class CStatementSelectNamedTarget : public CStatement {
  DECLARE_CLASS_INFO(CStatementSelectNamedTarget, CStatement)
 public:
  // The call stands in the constructor body, so it runs after the default values of the fields
  // below are set. Each class makes it for itself and pairs it with DestructOwnProperties in its
  // own destructor; a new statement needs both.
  CStatementSelectNamedTarget() { ConstructOwnProperties(); }
  ~CStatementSelectNamedTarget() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_TargetName;
  uint32_t m_SelectClosestWithin = 0;
  uint8_t m_bChooseUntargetedOnly = 0;
  // The two playfield flags are independent, so both or neither can be set; as built, the game one
  // is on and the HUD one off.
  uint8_t m_bSearchGamePlayfield = 1;
  uint8_t m_bSearchHudPlayfield = 0;

 private:
  // Static, because it describes the class and not one object.
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSelectNextTargetInGroup : public CStatement {
  DECLARE_CLASS_INFO(CStatementSelectNextTargetInGroup, CStatement)
 public:
  CStatementSelectNextTargetInGroup() { ConstructOwnProperties(); }
  ~CStatementSelectNextTargetInGroup() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  uint32_t m_SelectClosestWithin = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSelectNamedMovePath : public CStatement {
  DECLARE_CLASS_INFO(CStatementSelectNamedMovePath, CStatement)
 public:
  CStatementSelectNamedMovePath() { ConstructOwnProperties(); }
  ~CStatementSelectNamedMovePath() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_MovePathName;
  uint32_t m_SelectClosestWithin = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Unlike its neighbours, this statement keeps a value from one execution to the next, so props
// that run the same instance also share its last distance.
class CStatementMoveTowardsTargetAtFixedSpeed : public CStatement {
  DECLARE_CLASS_INFO(CStatementMoveTowardsTargetAtFixedSpeed, CStatement)
 public:
  CStatementMoveTowardsTargetAtFixedSpeed() { ConstructOwnProperties(); }
  ~CStatementMoveTowardsTargetAtFixedSpeed() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  float m_fVelocity = 64.0f;
  uint8_t m_bStopAtEnd = 0;
  // The distance left at the last execution.
  float m_fLastDistance = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementApplyForceTowardsTarget : public CStatement {
  DECLARE_CLASS_INFO(CStatementApplyForceTowardsTarget, CStatement)
 public:
  CStatementApplyForceTowardsTarget() { ConstructOwnProperties(); }
  ~CStatementApplyForceTowardsTarget() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  float m_fVelocity = 64.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementTrackTargetForever : public CStatement {
  DECLARE_CLASS_INFO(CStatementTrackTargetForever, CStatement)
 public:
  // These are alternatives and not bit flags: kHorizontally | kVertically would give 3, which
  // names nothing here, while both directions together are 0.
  enum { kBoth = 0, kHorizontally = 1, kVertically = 2 };
  CStatementTrackTargetForever() { ConstructOwnProperties(); }
  ~CStatementTrackTargetForever() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  // Held as int32_t because the size of a plain enum is left to the compiler.
  int32_t m_TrackType = kBoth;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementMoveAlongMovePathAtFixedSpeed : public CStatement {
  DECLARE_CLASS_INFO(CStatementMoveAlongMovePathAtFixedSpeed, CStatement)
 public:
  CStatementMoveAlongMovePathAtFixedSpeed() { ConstructOwnProperties(); }
  ~CStatementMoveAlongMovePathAtFixedSpeed() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  float m_fVelocity = 64.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// There is nothing to set, so the class has no fields and no RegisterProperties.
class CStatementStopMoving : public CStatement {
  DECLARE_CLASS_INFO(CStatementStopMoving, CStatement)
 public:
  CStatementStopMoving() { ConstructOwnProperties(); }
  ~CStatementStopMoving() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
};
