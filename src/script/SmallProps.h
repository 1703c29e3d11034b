// The small props: an invisible named point, a group that moves its members together, an event
// statement with no effect of its own, and a frame sequence on a clock of its own that fades
// towards a target opacity.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"
#include "script/PropFrameSequence.h"
#include "script/PropPlugins.h"
#include "script/Script.h"

class CPropPositionMarker : public CProp {
  DECLARE_CLASS_INFO(CPropPositionMarker, CProp)
 public:
  CPropPositionMarker() { ConstructOwnProperties(); }
  ~CPropPositionMarker() override { DestructOwnProperties(); }
  void Update(float seconds) override { CProp::Update(seconds); }
  void Draw() override {}
  void DrawEditorIcon() override;
};

// Members are held weakly: a member deleted while listed reads as gone and is skipped.
class CPropGroup : public CProp {
  DECLARE_CLASS_INFO(CPropGroup, CProp)
 public:
  CPropGroup();
  ~CPropGroup() override;

  static CPropGroup* FindGroupOfProp(CProp* prop);
  void AddMember(CProp* prop);
  void RemoveMember(CProp* prop);
  bool HasMember(CProp* prop) const;
  // The live members in order.
  std::vector<CProp*> GetMembers() const;

  void SetPosition(const FPoint& point) override;
  void SetVelocity(const FPoint& velocity) override;
  void RotateBy(float) override {}

  uint32_t m_UniqueId = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  std::vector<std::unique_ptr<CWeakObjectPointer>> m_Members;
};

class CStatementSendEvent : public CStatement {
  DECLARE_CLASS_INFO(CStatementSendEvent, CStatement)
 public:
  CStatementSendEvent() { ConstructOwnProperties(); }
  ~CStatementSendEvent() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext&) override {}
  DString m_RecipientName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropOutsideOfTimeFrameSequence : public CPropFrameSequence {
  DECLARE_CLASS_INFO(CPropOutsideOfTimeFrameSequence, CPropFrameSequence)
 public:
  enum Clock : int32_t { kTobbTime = 0, kGameTime = 1 };
  CPropOutsideOfTimeFrameSequence();
  ~CPropOutsideOfTimeFrameSequence() override;

  float ConvertSeconds(float seconds) const;
  void ExecuteScript(float seconds) override { CPropFrameSequence::ExecuteScript(ConvertSeconds(seconds)); }
  void LateUpdate(float seconds) override { CPropFrameSequence::LateUpdate(ConvertSeconds(seconds)); }
  void UpdateParticles(float seconds) override;
  void Update(float seconds) override;
  void Draw() override;

  int32_t m_Clock = kGameTime;
  float m_fCurrentAlpha = 1.0f;
  float m_fTargetAlpha = 1.0f;
  float m_fAlphaChangeRate = 2.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementFadeThisOutsideOfTimeProp : public CStatement {
  DECLARE_CLASS_INFO(CStatementFadeThisOutsideOfTimeProp, CStatement)
 public:
  CStatementFadeThisOutsideOfTimeProp() { ConstructOwnProperties(); }
  ~CStatementFadeThisOutsideOfTimeProp() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  float m_fTargetAlpha = 0.0f;
  float m_fAlphaChangeRate = 2.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};
