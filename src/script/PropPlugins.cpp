/*
 * A moving prop keeps its position, velocity, path and distance in a separate movement object that
 * comes into being when one of these is first set. Setters create that object, while getters only
 * look and fall back to null or 0. The same source builds the descriptors for the movement,
 * particle, script and sequence player slots and, during static initialisation, registers them on
 * CProp along with the ones defined elsewhere. Particle and sequence services are plain pointers
 * installed from outside, and asking for one before it is installed goes through RequireHook.
 */
#include "script/PropPlugins.h"

#include "core/Hooks.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ObjectReferenceProperty.h"
#include "object/Property.h"
#include "script/MovePath.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "script/Script.h"
#include "script/SmallProps.h"

// Movement

CPropPluginMovement::CPropPluginMovement() { ConstructOwnProperties(); }
CPropPluginMovement::~CPropPluginMovement() { DestructOwnProperties(); }

// Moves by velocity times elapsed seconds: 50 pixels a second over 0.1 seconds adds 5. The mark is
// left alone, so TakeMove can still see the change.
void CPropPluginMovement::Update(float seconds) {
  m_Position.x += seconds * m_Velocity.x;
  m_Position.y += seconds * m_Velocity.y;
}

// Reports whether the position differs from the mark and then marks the present one, so one move
// is reported once. It is false while no mark has been set. The comparison is exact, so even a
// fraction of a pixel counts.
bool CPropPluginMovement::TakeMove(FPoint& from) {
  const FPoint now = GetPositionPoint();
  const bool moved = m_bMarked && (now.x != m_Marked.x || now.y != m_Marked.y);
  // Has to be copied before the next line overwrites the mark. It is filled in even when the
  // result is false.
  from = m_Marked;
  SetMarkedPosition(now);
  return moved;
}

// The cast relies on SetMovePath taking only a CProp and on the "Move Path" property being limited
// to CPropMovePath.
CProp* CPropPluginMovement::GetMovePath() const { return static_cast<CProp*>(m_MovePath.Get()); }
void CPropPluginMovement::SetMovePath(CProp* path) { m_MovePath.Set(path); }

CPropPluginMovement* CPropPluginMovement::FindForProp(CProp* prop) {
  return prop ? static_cast<CPropPluginMovement*>(GetPropMovementProperty()->GetObject(prop)) : nullptr;
}

// Use this for writing and FindForProp for reading, since this one gives the prop a movement
// object as a side effect. Null comes back only for a null prop.
CPropPluginMovement* CPropPluginMovement::FindOrCreateForProp(CProp* prop) {
  if (!prop) return nullptr;
  if (CPropPluginMovement* found = FindForProp(prop)) return found;
  auto* plugin = new CPropPluginMovement;
  plugin->m_Position = {0.0f, 0.0f};
  GetPropMovementProperty()->SetObject(prop, plugin);
  const CIntPair& start = prop->GetInitialPositionRef();
  // Starts from the prop's initial position, so gaining the plug-in does not shift it: an initial
  // (120, 80) becomes (120.0, 80.0).
  plugin->m_Position = {static_cast<float>(start.x), static_cast<float>(start.y)};
  // Until now the prop stood, and was drawn, at its initial position.
  plugin->SetMarkedPosition(plugin->GetPositionPoint());
  return plugin;
}

void CPropPluginMovement::RegisterProperties(ClassInfo* info) {
  // Stored as a weak pointer, so m_MovePath is a reference to the path prop and not ownership of
  // it.
  info->AddProperty(new CObjectReferenceProperty("Move Path",
                                                 PROPERTY_OFFSET(CPropPluginMovement, m_MovePath),
                                                 static_cast<uint32_t>(sizeof(CWeakObjectPointer)), 0,
                                                 CPropMovePath::SGetClassInfo(), kPropertyRunTimeState));
  info->AddProperty(CFloatPropertyWithUnits(
      "Distance Along Path", "pixels", PROPERTY_OFFSET(CPropPluginMovement, m_fDistanceAlongPath),
      sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CFloatPairProperty("Position", PROPERTY_OFFSET(CPropPluginMovement, m_Position),
                                           sizeof(CFloatPair), 0, kPropertyShown, 400.0f, 300.0f, nullptr));
}

IMPLEMENT_CLASS(CPropPluginMovement, 1.0f, &CPropPluginMovement::RegisterProperties);

void SetPropMovementPosition(CProp* prop, const FPoint& point) {
  if (CPropPluginMovement* plugin = CPropPluginMovement::FindOrCreateForProp(prop))
    plugin->SetPositionPoint(point);
}

// Widens whole coordinates and uses the overload above, so both create the plug-in in the same
// way.
void SetPropMovementPosition(CProp* prop, const CIntPair& point) {
  SetPropMovementPosition(prop, FPoint{static_cast<float>(point.x), static_cast<float>(point.y)});
}

void SetPropMovementVelocity(CProp* prop, const FPoint& velocity) {
  if (CPropPluginMovement* plugin = CPropPluginMovement::FindOrCreateForProp(prop))
    plugin->SetVelocity(velocity);
}

// A null path still creates the plug-in when the prop has none.
void SetPropMovePath(CProp* prop, CProp* path) {
  if (CPropPluginMovement* plugin = CPropPluginMovement::FindOrCreateForProp(prop)) plugin->SetMovePath(path);
}

CProp* GetPropMovePath(CProp* prop) {
  CPropPluginMovement* plugin = CPropPluginMovement::FindForProp(prop);
  return plugin ? plugin->GetMovePath() : nullptr;
}

// A result of 0 can mean the start of the path or a prop with no movement object.
float GetPropDistanceAlongPath(CProp* prop) {
  CPropPluginMovement* plugin = CPropPluginMovement::FindForProp(prop);
  return plugin ? plugin->GetDistanceAlongPath() : 0.0f;
}

// Does not use FindOrCreateForProp: a plug-in made here stands at (0, 0), and only its mark gets
// the initial position. TakeMove then gives that initial position as the place the prop came from.
void SetPropDistanceAlongPath(CProp* prop, float distance) {
  if (!prop) return;
  CPropPluginMovement* plugin = CPropPluginMovement::FindForProp(prop);
  if (!plugin) {
    plugin = new CPropPluginMovement;
    plugin->SetPositionPoint({0.0f, 0.0f});
    const CIntPair& start = prop->GetInitialPositionRef();
    plugin->SetMarkedPosition(FPoint{static_cast<float>(start.x), static_cast<float>(start.y)});
    GetPropMovementProperty()->SetObject(prop, plugin);
  }
  plugin->SetDistanceAlongPath(distance);
}

// Descriptors, registered on CProp in the order the prop's files list them.

namespace {

// Where a prop has got to (its position while it moves, the path it walks and how far along)
// belongs to the run, not to the design: a file keeps the prop's initial position only, so a
// level set saved while its props move starts them where they were placed. A file written
// before keeps a plug-in block; it is read past and forgotten.
class CMovementPluginProperty : public CObjectPointerProperty {
 public:
  CMovementPluginProperty()
      : CObjectPointerProperty("Movement System", 0, sizeof(CObject*), 0,
                               CPropPluginMovement::SGetClassInfo(), kPropertyShown) {
    SetWritesText(false);
    SetWritesBinary(false);
    SetSavedWithoutReferences(false);
    SetSavedWithReferences(false);
  }
  // Copies as this class, so a clone keeps the two overrides that drop what is read.
  CProperty* Clone() override { return new CMovementPluginProperty(*this); }
  void ValueFromText(void* owner, const DString& text, CObjectFile* file) override {
    // The base class must still parse the block, so that its content is consumed before the
    // pointer is cleared.
    CObjectPointerProperty::ValueFromText(owner, text, file);
    SetPointer(owner, nullptr);
  }
  bool ReadBinary(void* owner, CObjectFile* file) override {
    const bool read = CObjectPointerProperty::ReadBinary(owner, file);
    SetPointer(owner, nullptr);
    // The base result is passed on, so a failed read is still reported although the object is
    // dropped in either case.
    return read;
  }
};

}  // namespace

CObjectPointerProperty* GetPropMovementProperty() {
  static CObjectPointerProperty* s_Property = new CMovementPluginProperty;
  return s_Property;
}

// Typed as plain CObject, so any object class fits and no particle class has to be known here. The
// sequence player slot below does the same.
CObjectPointerProperty* GetPropParticleSystemProperty() {
  static CObjectPointerProperty* s_Property = new CObjectPointerProperty(
      "Particle System", 0, sizeof(CObject*), 0, CObject::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

CObjectPointerProperty* GetPropSequencePlayerProperty() {
  static CObjectPointerProperty* s_Property = new CObjectPointerProperty(
      "Sequence Player", 0, sizeof(CObject*), 0, CObject::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

// Unlike the two slots above, this one is limited to CScript.
CObjectPointerProperty* GetPropScriptProperty() {
  static CObjectPointerProperty* s_Property =
      new CObjectPointerProperty("Script", 0, sizeof(CObject*), 0, CScript::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

namespace {

// In the order the prop's files list them.
struct CPropPluginRegistrar {
  // Runs during static initialisation through s_PluginRegistrar. The getters build their
  // descriptors on demand, so it does not matter which source file is initialised first. Moving a
  // line changes the order of the list.
  CPropPluginRegistrar() {
    ClassInfo* prop = CProp::SGetClassInfo();
    prop->RegisterDynamicProperty(GetMemberOfGroupProperty(), 0);
    prop->RegisterDynamicProperty(GetPropLocalVariablesProperty(), 0);
    prop->RegisterDynamicProperty(GetPropMovementProperty(), 0);
    prop->RegisterDynamicProperty(GetPropParticleSystemProperty(), 0);
    prop->RegisterDynamicProperty(GetPropTargetProperty(), 0);
    prop->RegisterDynamicProperty(GetPropToolTipProperty(), 0);
    prop->RegisterDynamicProperty(GetPropScriptProperty(), 0);
    prop->RegisterDynamicProperty(GetPropSequencePlayerProperty(), 0);
  }
} s_PluginRegistrar;

// Both services stay null until installed, and nothing here deletes them, so whoever installs one
// must keep it alive while it is in use.
CPropParticleService* g_pParticleService = nullptr;
CPropSequenceService* g_pSequenceService = nullptr;

}  // namespace

// Passing null removes the service, and the hook is then noted as not installed.
void SetPropParticleService(CPropParticleService* service) {
  g_pParticleService = service;
  NoteHookInstalled("SetPropParticleService", service != nullptr);
}
CPropParticleService* GetPropParticleService() {
  // The name must match the one given to NoteHookInstalled above. The pointer is returned as it
  // stands, so it is null if RequireHook returns.
  if (!g_pParticleService) RequireHook("SetPropParticleService");
  return g_pParticleService;
}
// Replaces the earlier service without touching it; works like the particle setter.
void SetPropSequenceService(CPropSequenceService* service) {
  g_pSequenceService = service;
  NoteHookInstalled("SetPropSequenceService", service != nullptr);
}
CPropSequenceService* GetPropSequenceService() {
  if (!g_pSequenceService) RequireHook("SetPropSequenceService");
  return g_pSequenceService;
}
