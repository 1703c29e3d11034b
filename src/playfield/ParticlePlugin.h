// Particle effects on props: the plug-in that runs one system of the particle-system list on
// its prop, the starts from scripts and game code, and the invisible carrier that spawning at a
// point places and that removes itself once its effect is over.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/MathTables.h"
#include "object/PairProperty.h"
#include "script/Prop.h"
#include "script/Script.h"

class CParticleSystem;
class Polygon2D;

class CPropPluginParticleSystem : public CProp {
  DECLARE_CLASS_INFO(CPropPluginParticleSystem, CProp)
 public:
  CPropPluginParticleSystem();
  ~CPropPluginParticleSystem() override;

  // The prop's plug-in; with create, a new one stored in the prop when it has none.
  static CPropPluginParticleSystem* FindForProp(CProp* prop, bool create);
  // The running system, started from the stored index the first time it is asked for.
  static CParticleSystem* GetActiveSystemForProp(CProp* prop);

  void Update(float seconds, CProp* prop);
  bool IsComplete();
  // The template's emitter polygon, and appending to it.
  Polygon2D* GetPolygon() override;
  void SetPolygon(Polygon2D* polygon) override;
  void DrawForEditor();
  // The prop's integer position plus the offset, truncated.
  virtual CIntPair GetParticleOrigin(CProp* prop);

  CParticleSystem* GetRunningSystem() const { return m_pRunning; }
  void SetRunningSystem(CParticleSystem* system);

  uint32_t m_ParticleSystem = 0;
  CFloatPair m_OffsetFromOwner{0.0f, 0.0f};

 private:
  static void RegisterProperties(ClassInfo* info);
  CParticleSystem* GetTemplate();

  CParticleSystem* m_pRunning = nullptr;  // owned
};

// Marks itself for deletion on its second update; the stack deletes it once its effect is over.
class CPropAutoDeleteWhenAttachedParticleSystemComplete : public CProp {
  DECLARE_CLASS_INFO(CPropAutoDeleteWhenAttachedParticleSystemComplete, CProp)
 public:
  CPropAutoDeleteWhenAttachedParticleSystemComplete();
  ~CPropAutoDeleteWhenAttachedParticleSystemComplete() override;

  void Update(float seconds) override;
  void Draw() override {}
  bool IsRecordedForGhost() override { return m_bShouldBeRecorded != 0; }

  uint32_t m_Updates = 0;
  uint8_t m_bShouldBeRecorded = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementActivateParticleSystem : public CStatement {
  DECLARE_CLASS_INFO(CStatementActivateParticleSystem, CStatement)
 public:
  CStatementActivateParticleSystem();
  ~CStatementActivateParticleSystem() override;
  void Execute(ScriptExecutionContext& context) override;

  DString m_PropName;
  uint32_t m_ParticleSystem = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Starts (or restarts with another template) the indexed system on the prop; none for no prop
// or an index outside the list.
CParticleSystem* ActivateParticleSystemOnProp(CProp* prop, uint32_t index);
// On a carrier at the point, on the current layout's "particles" layer or else its last one;
// none without a layout or a layer.
CParticleSystem* SpawnParticleSystemAt(const FPoint& position, uint32_t index, bool shouldBeRecorded);

// Lets props reach their plug-ins (the prop base's particle service) and makes the prop's
// "Particle System" slot take plug-ins only.
void InstallParticleService();
