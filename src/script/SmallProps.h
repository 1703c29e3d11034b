// The small props: an invisible named point, a group that moves its members together, an event
// statement with no effect of its own, and a frame sequence on a clock of its own that fades
// towards a target opacity.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"
#include "object/ObjectReferenceProperty.h"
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

// Members are listed on both sides: in the group's array and, on each member, "Member Of Group".
// Both are references that files save and resolve. A member that dies leaves every group's
// array at once, and a member's group counts only while that group is alive and lists it.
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

  bool KeepsObjectReferences() override { return true; }
  void SetPosition(const FPoint& point) override;
  void SetVelocity(const FPoint& velocity) override;
  void RotateBy(float) override {}

  // Called as any prop dies: it leaves every group that lists it.
  static void ForgetDestroyedProp(CProp* prop);

  uint32_t m_UniqueId = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void RemoveAt(uint32_t index);

  struct {
    CProp** m_pData = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
  } m_GroupMemberReferenceArray;
};

// The member's dynamic "Member Of Group": a reference to its group, saved with the prop.
CObjectReferenceProperty* GetMemberOfGroupProperty();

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
