/*
 * Ties particle systems to props through a plug-in object stored in a property slot of the prop.
 * Starting an effect looks up a template in the global particle-system list, makes or reuses the
 * plug-in, gives it a running copy and points that copy at the template. Each update then moves
 * the running copy to its prop and advances it. Effects at a bare point go through the same path
 * on a carrier prop added to a layer. InstallParticleService must run before props can reach any
 * of this through the service interface.
 */
#include "playfield/ParticlePlugin.h"

#include "object/BoolProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "playfield/ParticleSystem.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"

// CPropPluginParticleSystem

CPropPluginParticleSystem::CPropPluginParticleSystem() { ConstructOwnProperties(); }

// The running system is owned here and belongs to no registered property, so it is deleted by hand
// before the properties are torn down.
CPropPluginParticleSystem::~CPropPluginParticleSystem() {
  delete m_pRunning;
  m_pRunning = nullptr;
  DestructOwnProperties();
}

// Takes ownership of the system and deletes the one it replaces. The equality test keeps a
// repeated call with the same pointer from deleting the system that is meant to stay.
void CPropPluginParticleSystem::SetRunningSystem(CParticleSystem* system) {
  if (system == m_pRunning) return;
  delete m_pRunning;
  m_pRunning = system;
}

// The cast from the slot's object is unchecked and relies on InstallParticleService having limited
// the slot to this class. After storing a new plug-in the slot is read again, so the caller gets
// what the slot really holds.
CPropPluginParticleSystem* CPropPluginParticleSystem::FindForProp(CProp* prop, bool create) {
  if (!prop) return nullptr;
  CObjectPointerProperty* slot = GetPropParticleSystemProperty();
  auto* plugin = static_cast<CPropPluginParticleSystem*>(slot->GetObject(prop));
  if (plugin || !create) return plugin;
  plugin = new CPropPluginParticleSystem;
  slot->SetObject(prop, plugin);
  return static_cast<CPropPluginParticleSystem*>(slot->GetObject(prop));
}

// ActivateParticleSystemOnProp finds this same plug-in and fills m_pRunning through
// SetRunningSystem, which is why the field is read again afterwards. It is still null when the
// stored index is outside the list.
CParticleSystem* CPropPluginParticleSystem::GetActiveSystemForProp(CProp* prop) {
  CPropPluginParticleSystem* plugin = FindForProp(prop, false);
  if (!plugin) return nullptr;
  if (!plugin->m_pRunning) ActivateParticleSystemOnProp(prop, plugin->m_ParticleSystem);
  return plugin->m_pRunning;
}

CParticleSystem* CPropPluginParticleSystem::GetTemplate() {
  CResourceList<CParticleSystem>& list = GetParticleSystemList();
  // The count is cast to unsigned to match the index, so one comparison is enough to reject
  // everything past the end.
  if (m_ParticleSystem >= static_cast<uint32_t>(list.GetCount())) return nullptr;
  return list.GetAt(static_cast<int32_t>(m_ParticleSystem));
}

// The position is set before the particles advance, so those emitted in this step start at the
// prop's present place plus the offset.
void CPropPluginParticleSystem::Update(float seconds, CProp* prop) {
  if (!m_pRunning || !prop) return;
  FPoint at;
  prop->GetPosition(at);
  m_pRunning->SetPosition(at.x + m_OffsetFromOwner.x, at.y + m_OffsetFromOwner.y);
  // A prop on its way out cuts a long effect short but lets a nearly finished one run out. With 20
  // seconds of generating and 3 elapsed, 17 remain and generation stops; with 18 elapsed, the last
  // 2 are left to play. Particles already alive keep going either way.
  if (prop->IsMarkedForDeletion())
    if (CParticleSystem* source = m_pRunning->GetTemplate())
      if (source->m_fHowLongToGenerate - m_pRunning->GetElapsed() > 5.0f) m_pRunning->StopGenerating();
  m_pRunning->UpdateParticles(seconds);
}

// A plug-in that has never started a system counts as complete, so it cannot hold up whoever waits
// for the effect to end.
bool CPropPluginParticleSystem::IsComplete() { return !m_pRunning || !m_pRunning->IsActive(); }

Polygon2D* CPropPluginParticleSystem::GetPolygon() {
  CParticleSystem* source = GetTemplate();
  return source ? source->GetPolygon() : nullptr;
}

void CPropPluginParticleSystem::SetPolygon(Polygon2D* polygon) {
  if (CParticleSystem* source = GetTemplate()) source->SetPolygon(polygon);
}

void CPropPluginParticleSystem::DrawForEditor() {
  if (m_pRunning) m_pRunning->DrawEmitterForEditor();
}

CIntPair CPropPluginParticleSystem::GetParticleOrigin(CProp* prop) {
  const CIntPair at = prop ? prop->GetInitialPositionRef() : CIntPair{0, 0};
  // Only the offset is truncated, toward zero: a prop at x = 100 with an offset of -1.9 gives 99,
  // not 98.
  return {at.x + static_cast<int32_t>(m_OffsetFromOwner.x), at.y + static_cast<int32_t>(m_OffsetFromOwner.y)};
}

void CPropPluginParticleSystem::RegisterProperties(ClassInfo* info) {
  using P = CPropPluginParticleSystem;
  info->AddProperty(new CResourceReferenceProperty("Particle System", PROPERTY_OFFSET(P, m_ParticleSystem),
                                                   sizeof(uint32_t), 0, &GetParticleSystemList(),
                                                   kPropertyShown, nullptr));
  info->AddProperty(new CFloatPairProperty("Offset From Owner", PROPERTY_OFFSET(P, m_OffsetFromOwner),
                                           sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
}

IMPLEMENT_CLASS(CPropPluginParticleSystem, 1.0f, &CPropPluginParticleSystem::RegisterProperties);

// The carrier

CPropAutoDeleteWhenAttachedParticleSystemComplete::CPropAutoDeleteWhenAttachedParticleSystemComplete() {
  ConstructOwnProperties();
}
CPropAutoDeleteWhenAttachedParticleSystemComplete::~CPropAutoDeleteWhenAttachedParticleSystemComplete() {
  DestructOwnProperties();
}

// The first call sees 0 and only counts; the second sees 1 and marks the prop. Testing for
// equality means later calls, while the effect is still playing, do not mark it again.
void CPropAutoDeleteWhenAttachedParticleSystemComplete::Update(float) {
  if (m_Updates == 1) MarkForDeletion();
  ++m_Updates;
}

void CPropAutoDeleteWhenAttachedParticleSystemComplete::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CBoolProperty(
      "Should be Recorded",
      PROPERTY_OFFSET(CPropAutoDeleteWhenAttachedParticleSystemComplete, m_bShouldBeRecorded), 1, 0,
      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CPropAutoDeleteWhenAttachedParticleSystemComplete, 1.0f,
                &CPropAutoDeleteWhenAttachedParticleSystemComplete::RegisterProperties);

// The statement

CStatementActivateParticleSystem::CStatementActivateParticleSystem() { ConstructOwnProperties(); }
CStatementActivateParticleSystem::~CStatementActivateParticleSystem() { DestructOwnProperties(); }

void CStatementActivateParticleSystem::Execute(ScriptExecutionContext& context) {
  // Finishing comes first, so the statement is done whether or not a target is found below.
  Finish(context);
  CProp* target = context.m_pProp;
  if (!m_PropName.IsEmpty()) {
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    // A name that matches nothing leaves the target null and starts no effect; it does not fall
    // back to the calling prop.
    target = layout ? layout->FindPropByName(m_PropName) : nullptr;
  }
  if (target) ActivateParticleSystemOnProp(target, m_ParticleSystem);
}

void CStatementActivateParticleSystem::RegisterProperties(ClassInfo* info) {
  using S = CStatementActivateParticleSystem;
  auto* name = new CStringProperty("Prop Name To Get Particles", PROPERTY_OFFSET(S, m_PropName),
                                   sizeof(DString), 0, kPropertyShown, "", nullptr);
  name->SetDescription("If name is empty, it will add the particles to the calling prop");
  info->AddProperty(name);
  info->AddProperty(new CResourceReferenceProperty("Particle System", PROPERTY_OFFSET(S, m_ParticleSystem),
                                                   sizeof(uint32_t), 0, &GetParticleSystemList(),
                                                   kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementActivateParticleSystem, 1.0f,
                &CStatementActivateParticleSystem::RegisterProperties);

// Starting and spawning

CParticleSystem* ActivateParticleSystemOnProp(CProp* prop, uint32_t index) {
  CResourceList<CParticleSystem>& list = GetParticleSystemList();
  if (!prop || index >= static_cast<uint32_t>(list.GetCount())) return nullptr;
  CGhostRecorder* recorder = GetGhostRecorder();
  // The recording test asks the prop itself, so whatever IsRecordedForGhost depends on has to be
  // set before this function is called.
  if (recorder->IsRecording() && prop->IsRecordedForGhost()) {
    FPoint at;
    prop->GetPosition(at);
    recorder->RecordParticleSpawn(false, at.x, at.y, static_cast<int32_t>(index));
  }
  CParticleSystem* source = list.GetAt(static_cast<int32_t>(index));
  if (!source) return nullptr;
  CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, true);
  if (!plugin) return nullptr;
  CParticleSystem* running = plugin->GetRunningSystem();
  if (!running) {
    // A system already running on the prop is reused below; only the first start clones one. A
    // clone of the wrong type is deleted here, since nothing owns it yet.
    CObject* copy = source->Clone(0, -1);
    running = dynamic_cast<CParticleSystem*>(copy);
    if (!running) {
      delete copy;
      return nullptr;
    }
    plugin->SetRunningSystem(running);
    plugin->m_OffsetFromOwner = {0.0f, 0.0f};
    // The copy's own settings may go back to defaults because emission reads rates, angles,
    // polygon and definitions from the template set below.
    running->ResetAllPropertiesToDefault();
  }
  plugin->m_ParticleSystem = index;
  running->SetTemplate(source);
  running->Restart();
  FPoint at;
  prop->GetPosition(at);
  running->SetPosition(at.x, at.y);
  return running;
}

CParticleSystem* SpawnParticleSystemAt(const FPoint& position, uint32_t index, bool shouldBeRecorded) {
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  if (!layout) return nullptr;
  CPlayfieldLayer* layer = layout->FindLayer(DString("particles"));
  // Without a layer named "particles" the last one is used, and a layout with no layers leaves
  // this null.
  if (!layer && layout->GetLayerCount() > 0) layer = layout->GetLayer(layout->GetLayerCount() - 1);
  if (!layer) return nullptr;
  auto* carrier = new CPropAutoDeleteWhenAttachedParticleSystemComplete;
  carrier->SetPosition(position);
  // Set before the activation below, which reads it through IsRecordedForGhost to decide whether
  // the spawn is recorded.
  carrier->m_bShouldBeRecorded = shouldBeRecorded ? 1 : 0;
  layer->AddProp(carrier);
  // A layer that could not grow has deleted the carrier.
  if (!layer->ContainsProp(carrier)) return nullptr;
  // If the index is bad this returns null while the carrier stays in its layer, where its second
  // update marks it for deletion.
  return ActivateParticleSystemOnProp(carrier, index);
}

// The prop base's view of the plug-in

namespace {

// Holds no state: each call looks the plug-in up afresh and never creates one, so merely asking
// about a prop does not give it particles.
class CParticleService : public CPropParticleService {
 public:
  bool HasPlugin(CProp* prop) override {
    return CPropPluginParticleSystem::FindForProp(prop, false) != nullptr;
  }
  void UpdateParticles(CProp* prop, float seconds) override {
    if (CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false))
      plugin->Update(seconds, prop);
  }
  bool AreSystemsComplete(CProp* prop) override {
    CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false);
    return !plugin || plugin->IsComplete();
  }
  Polygon2D* GetPolygon(CProp* prop) override {
    CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false);
    return plugin ? plugin->GetPolygon() : nullptr;
  }
  void SetPolygon(CProp* prop, Polygon2D* polygon) override {
    if (CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false))
      plugin->SetPolygon(polygon);
  }
  CIntPair GetEmitterPosition(CProp* prop) override {
    CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false);
    return plugin ? plugin->GetParticleOrigin(prop) : prop->GetInitialPositionRef();
  }
  void DrawEditorMarker(CProp* prop) override {
    if (CPropPluginParticleSystem* plugin = CPropPluginParticleSystem::FindForProp(prop, false))
      plugin->DrawForEditor();
  }
  CProp* GetActiveSystemForProp(CProp* prop) override {
    return CPropPluginParticleSystem::GetActiveSystemForProp(prop);
  }
  uint32_t GetDrawOrder(CProp* system) override {
    auto* running = dynamic_cast<CParticleSystem*>(system);
    CParticleSystem* source = running ? running->GetTemplate() : nullptr;
    // The order is a setting of the template, not of the running copy. Anything that is not a
    // particle system, or has no template, is treated as drawing before its owner.
    return source ? source->m_DrawOrder : CParticleSystem::DRAW_BEFORE_OWNER;
  }
};

}  // namespace

void InstallParticleService() {
  static CParticleService s_Service;
  SetPropParticleService(&s_Service);
  // This restriction is what makes the unchecked casts in FindForProp valid.
  GetPropParticleSystemProperty()->SetRequiredClass(CPropPluginParticleSystem::SGetClassInfo());
}
