/*
 * Scales the game's time step by a list of timed stages. The statement hands its embedded stages
 * to SetCurrentSpeedChange, which copies them into the current change, starts that at stage 0 and
 * publishes the result. From then on ScaleTimeStep moves the change forward with the time step it
 * is given, returns the scaled step and publishes again. Readers of the game-root state therefore
 * see values as fresh as the last publish. Adding and deleting stages goes through the array
 * property, so the class's properties must be registered first.
 */
#include "playfield/SpeedChange.h"

#include "core/Hooks.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/ObjectPointerProperty.h"
#include "script/PropServices.h"

namespace {

// Set by CSpeedChange::RegisterProperties and null before that; AddCheckPoint and
// DeleteCheckPoints use it without a test.
ArrayProperty* g_pCheckPointArray = nullptr;
SpeedChangeSource g_pSource = nullptr;

// Written whatever its value: the constructor's true differs from the declared default false,
// so an omitted false would read back true.
class CAlwaysWrittenBoolProperty : public CBoolProperty {
 public:
  using CBoolProperty::CBoolProperty;
  // The copy must be of this class: a plain CBoolProperty would lose the IsDefault override below.
  CProperty* Clone() override { return new CAlwaysWrittenBoolProperty(*this); }
  bool IsDefault(void*) override { return false; }
};

}  // namespace

// CSpeedChangeCheckPoint

CSpeedChangeCheckPoint::CSpeedChangeCheckPoint() { ConstructOwnProperties(); }
CSpeedChangeCheckPoint::~CSpeedChangeCheckPoint() { DestructOwnProperties(); }

// The defaults 1.0, 0.5 and 1.0 equal the member initialisers in the header. Change them together,
// or a value left out as default would read back as a different one.
void CSpeedChangeCheckPoint::RegisterProperties(ClassInfo* info) {
  using C = CSpeedChangeCheckPoint;
  info->AddProperty(CFloatPropertyWithUnits("Time in CheckPoint", "seconds", PROPERTY_OFFSET(C, m_fTime),
                                            sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 60.0f,
                                            0.0f));
  info->AddProperty(CFloatPropertyWithUnits("General Multiplier", "ratio",
                                            PROPERTY_OFFSET(C, m_fGeneralMultiplier), sizeof(float), 0,
                                            kPropertyShown, 0.5f, nullptr, 0.001f, 100.0f, 0.1f));
  info->AddProperty(CFloatPropertyWithUnits("Exempt Multiplier", "ratio",
                                            PROPERTY_OFFSET(C, m_fExemptMultiplier), sizeof(float), 0,
                                            kPropertyShown, 1.0f, nullptr, 0.01f, 100.0f, 0.1f));
  info->AddProperty(new CObjectPointerProperty("On Stage Enter", PROPERTY_OFFSET(C, m_pOnStageEnter),
                                               sizeof(CStatement*), 0, CStatement::SGetClassInfo(),
                                               kPropertyShown));
}

IMPLEMENT_CLASS(CSpeedChangeCheckPoint, 0.0f, &CSpeedChangeCheckPoint::RegisterProperties);

// CSpeedChange

CSpeedChange::CSpeedChange() {
  ConstructOwnProperties();
  m_bMovingObjectsExempt = 1;
}

CSpeedChange::~CSpeedChange() { DestructOwnProperties(); }

void CSpeedChange::AddCheckPoint(CSpeedChangeCheckPoint* checkPoint) {
  // Success is judged by the count: with 2 stages it must be 3 after the append. On failure the
  // stage is deleted here, because the caller has already given up ownership.
  const uint32_t count = m_CheckPoints.m_Count;
  const int32_t index = g_pCheckPointArray->AppendElement(this);
  if (m_CheckPoints.m_Count != count + 1) {
    delete checkPoint;  // the array could not grow
    return;
  }
  *static_cast<CObject**>(g_pCheckPointArray->GetElement(this, static_cast<uint32_t>(index))) = checkPoint;
}

void CSpeedChange::DeleteCheckPoints() { g_pCheckPointArray->SetCount(this, 0, -1, true); }

void CSpeedChange::Assign(CSpeedChange& source) {
  // Without this test, assigning a change to itself would delete the stages before they were
  // copied. Null stages and clones of another class are skipped, so later stages can move to a
  // lower index.
  if (&source != this) {
    DeleteCheckPoints();
    for (uint32_t i = 0; i < source.GetCheckPointCount(); ++i)
      if (CSpeedChangeCheckPoint* checkPoint = source.GetCheckPoint(i))
        if (auto* copy = dynamic_cast<CSpeedChangeCheckPoint*>(checkPoint->Clone(0, -1))) AddCheckPoint(copy);
    m_bMovingObjectsExempt = source.m_bMovingObjectsExempt;
  }
  // Done for self-assignment too. Start returns early at stage 0, so a running change has to be
  // made inactive before it can start over.
  m_Current = -1;
}

void CSpeedChange::Start() {
  if (m_CheckPoints.m_Count == 0) {
    m_Current = -1;
    return;
  }
  if (m_Current == 0) return;
  // Set before the statement runs, so a Start made from inside that statement finds stage 0
  // already entered and does not run it again.
  m_Current = 0;
  if (CSpeedChangeCheckPoint* first = GetCheckPoint(0))
    CStatement::ExecuteForProp(first->m_pOnStageEnter, nullptr, 0.0f);
  m_fTime = 0.0f;
}

void CSpeedChange::GotoCheckPoint(uint32_t index) {
  // Stepping past the last stage is how a change ends: with 3 stages, index 3 makes it inactive.
  // Going to the stage already running changes nothing, not even its time.
  if (index >= m_CheckPoints.m_Count) {
    m_Current = -1;
    return;
  }
  if (static_cast<int32_t>(index) == m_Current) return;
  m_Current = static_cast<int32_t>(index);
  if (CSpeedChangeCheckPoint* stage = GetCheckPoint(index))
    CStatement::ExecuteForProp(stage->m_pOnStageEnter, nullptr, 0.0f);
  m_fTime = 0.0f;
}

void CSpeedChange::Update(float seconds) {
  if (!IsActive()) return;
  m_fTime += seconds;
  CSpeedChangeCheckPoint* stage = GetCheckPoint(static_cast<uint32_t>(m_Current));
  // Moves on by at most one stage per call, and the new stage begins at time 0. In a 1.0 second
  // stage at 0.95, a step of 0.1 gives 1.05, which enters the next stage at 0 and not at 0.05.
  if (!stage || m_fTime > stage->m_fTime) GotoCheckPoint(static_cast<uint32_t>(m_Current) + 1);
}

float CSpeedChange::Blend(float CSpeedChangeCheckPoint::*value) const {
  // A change that has just started still gives 1.0, because its first stage takes effect once
  // Update has added some time.
  if (!IsActive() || (m_Current == 0 && m_fTime == 0.0f)) return 1.0f;
  const CSpeedChangeCheckPoint* stage = GetCheckPoint(static_cast<uint32_t>(m_Current));
  if (!stage) return 1.0f;
  const CSpeedChangeCheckPoint* next = GetCheckPoint(static_cast<uint32_t>(m_Current) + 1);
  const float from = stage->*value;
  const float to = next ? next->*value : 1.0f;
  // A stage without length lasts one frame at its own values.
  if (!(stage->m_fTime > 0.0f)) return from;
  // From 0.5 to 1.0 over 2 seconds, 0.5 seconds in: 0.5 + 0.5 / 2 * 0.5 = 0.625.
  return from + (to - from) / stage->m_fTime * m_fTime;
}

float CSpeedChange::GetGeneralMultiplier() const {
  return Blend(&CSpeedChangeCheckPoint::m_fGeneralMultiplier);
}

float CSpeedChange::GetExemptMultiplier() const {
  const float exempt = Blend(&CSpeedChangeCheckPoint::m_fExemptMultiplier);
  const float general = GetGeneralMultiplier();
  // The exempt objects' step already carries the general multiplier, so that is divided out. With
  // general 0.5 and exempt 1.0 this returns 2.0: a step of 0.1 becomes 0.05 and then 0.1 again.
  return general != 0.0f ? exempt / general : exempt;
}

void CSpeedChange::RegisterProperties(ClassInfo* info) {
  info->AddProperty(g_pCheckPointArray = new ArrayProperty(
                        "Check Point List", PROPERTY_OFFSET(CSpeedChange, m_CheckPoints.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(CSpeedChange, m_CheckPoints.m_Capacity),
                        sizeof(uint32_t), PROPERTY_OFFSET(CSpeedChange, m_CheckPoints.m_pData),
                        sizeof(CSpeedChangeCheckPoint**), "m_CheckPoints", false,
                        new CObjectPointerProperty("Check Point", 0, sizeof(CObject*), 0,
                                                   CSpeedChangeCheckPoint::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(new CAlwaysWrittenBoolProperty("Moving Objects Exempt",
                                                   PROPERTY_OFFSET(CSpeedChange, m_bMovingObjectsExempt), 1,
                                                   0, kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CSpeedChange, 0.0f, &CSpeedChange::RegisterProperties);

// The statement

CStatementSetCurrentSpeedChange::CStatementSetCurrentSpeedChange() { ConstructOwnProperties(); }
CStatementSetCurrentSpeedChange::~CStatementSetCurrentSpeedChange() { DestructOwnProperties(); }

void CStatementSetCurrentSpeedChange::Execute(ScriptExecutionContext& context) {
  // The embedded change is a template that is copied, so running the statement again begins with
  // unused stages. The statement finishes at once and does not wait for the stages to pass.
  SetCurrentSpeedChange(m_SpeedChange);
  Finish(context);
}

void CStatementSetCurrentSpeedChange::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Power-up");
  info->AddProperty(new CEmbeddedObjectProperty(
      "Speed Change", PROPERTY_OFFSET(CStatementSetCurrentSpeedChange, m_SpeedChange), sizeof(CSpeedChange),
      0, kPropertyShown));
}

IMPLEMENT_CLASS(CStatementSetCurrentSpeedChange, 1.0f, &CStatementSetCurrentSpeedChange::RegisterProperties);

// The current speed change

void SetCurrentSpeedChangeSource(SpeedChangeSource source) {
  g_pSource = source;
  NoteHookInstalled("SetCurrentSpeedChangeSource", source != nullptr);
}

CSpeedChange& GetCurrentSpeedChange() {
  // The source is asked on each call and may return null; the local change, built when first
  // needed, then stands in.
  if (g_pSource)
    if (CSpeedChange* change = g_pSource()) return *change;
  static CSpeedChange s_Change;
  return s_Change;
}

void PublishSpeedChange(const CSpeedChange& change) {
  CGameRootState& state = GetGameRootState();
  state.m_bSpeedChangeActive = change.IsActive() ? 1 : 0;
  state.m_bMovingObjectsExempt = change.IsMovingObjectsExempt() ? 1 : 0;
  state.m_fGeneralMultiplier = change.GetGeneralMultiplier();
  state.m_fExemptMultiplier = change.GetExemptMultiplier();
}

void SetCurrentSpeedChange(CSpeedChange& source) {
  CSpeedChange& current = GetCurrentSpeedChange();
  current.Assign(source);
  // Assign leaves the change inactive, so Start enters stage 0 if there is one. Publishing comes
  // last, to pass on the state after both.
  current.Start();
  PublishSpeedChange(current);
}

float ScaleTimeStep(CSpeedChange& change, float seconds) {
  float scaled = seconds;
  if (change.IsActive()) {
    // Updated before the multiplier is read, so the step that ends the last stage is already
    // unscaled. One stage of 0.5 lasting 1 second, with a first step of 0.1, gives 0.5 + 0.5 * 0.1
    // = 0.55 and a scaled step of 0.055.
    change.Update(seconds);
    scaled = seconds * change.GetGeneralMultiplier();
  }
  PublishSpeedChange(change);
  return scaled;
}
