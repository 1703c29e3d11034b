/*
 * Runs a timed lightning effect that empties the conveyor, and the script statements that act on
 * the conveyor. The effect prop plays its sequence for a while, then takes one shape off the belt
 * per interval until DestroyLastShape reports false, then fades and deletes itself. The destroy
 * statement only puts a clone of such a prop on the hud layer; the clone's own updates do the work
 * afterwards. The other statements act at once on the conveyor that the game manager returns, and
 * do nothing when there is none.
 */
#include <cmath>

#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/Conveyor.h"
#include "game/Shape.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

// Lightning destroyer.

CPropTazelLightningDestroyer::CPropTazelLightningDestroyer() { ConstructOwnProperties(); }
CPropTazelLightningDestroyer::~CPropTazelLightningDestroyer() { DestructOwnProperties(); }

void CPropTazelLightningDestroyer::AdvanceFrame(float seconds) {
  m_fFramePosition += seconds * m_fFramesPerSecond;
  CSequence* sequence = m_LightningSequence > 0 ? GetSequenceList().GetAt(m_LightningSequence) : nullptr;
  const uint32_t frames = sequence ? sequence->GetFrameCount() : 0;
  // Rounds as Draw does, so the frame drawn stays below the count. With 10 frames, position 9.4
  // shows frame 9, while 9.5 would round to 10 and goes back to 0. A missing or empty sequence
  // holds the position at 0.
  if (frames == 0 || std::lround(m_fFramePosition) >= static_cast<long>(frames)) m_fFramePosition = 0.0f;
}

void CPropTazelLightningDestroyer::Update(float seconds) {
  MarkDirtyArea();
  if (m_fDisplayTime < m_fTimeToDisplay) {
    m_fDisplayTime += seconds;
    AdvanceFrame(seconds);
    return;
  }
  if (m_bDestroying) {
    AdvanceFrame(seconds);
    m_fDestructionTimer += seconds;
    if (m_fDestructionTimer >= m_fTimeBetweenShapeDestruction) {
      // Restarts at 0 instead of keeping the excess, so one update takes at most one shape,
      // however long it lasted.
      m_fDestructionTimer = 0.0f;
      CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor();
      // A missing conveyor ends this phase too, so the effect goes on to fade instead of waiting
      // for good.
      m_bDestroying = conveyor && conveyor->DestroyLastShape();
    }
    return;
  }
  if (m_fFadeTime < m_fTimeToFade) {
    m_fFadeTime += seconds;
    // The animation stands still during the fade; only the alpha drops. 0.05 of 0.2 seconds leaves
    // 0.75, which gives alpha 191. A step past the end gives 0 rather than a negative value, which
    // the 8-bit cast could not hold. With a fade time of 0 this branch is not entered, so nothing
    // divides by zero.
    const float left = m_fFadeTime < m_fTimeToFade ? 1.0f - m_fFadeTime / m_fTimeToFade : 0.0f;
    m_Alpha = static_cast<uint8_t>(left * 255.0f);
    return;
  }
  MarkForDeletion();
}

void CPropTazelLightningDestroyer::Draw() {
  // Index 0 counts as no sequence, as in AdvanceFrame. The phases still run without one, so the
  // belt is cleared unseen.
  if (m_LightningSequence <= 0) return;
  FPoint at;
  GetPosition(at);
  BlitSequenceFrameAndRecord(m_LightningSequence, static_cast<int32_t>(std::lround(m_fFramePosition)), at.x,
                             at.y, 0.0f, 1.0f, CColor::CColorRGBA(255, 255, 255, m_Alpha), 0, 0, 0);
}

void CPropTazelLightningDestroyer::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CResourceReferenceProperty("Lightning Sequence", PROPERTY_OFFSET(ThisClass, m_LightningSequence),
                                     sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown, nullptr));
  // The values repeat the member initialisers of the class, so a changed default belongs in both
  // places.
  const struct {
    const char* name;
    const char* units;
    uint32_t offset;
    float value;
  } floats[] = {
      {"Time To Display", "seconds", PROPERTY_OFFSET(ThisClass, m_fTimeToDisplay), 0.75f},
      {"Frames Per Second", "frames per second", PROPERTY_OFFSET(ThisClass, m_fFramesPerSecond), 25.0f},
      {"Time To Fade", "seconds", PROPERTY_OFFSET(ThisClass, m_fTimeToFade), 0.2f},
      {"Time Between Shape Destruction", "seconds",
       PROPERTY_OFFSET(ThisClass, m_fTimeBetweenShapeDestruction), 0.2f},
  };
  for (const auto& f : floats)
    info->AddProperty(CFloatPropertyWithUnits(f.name, f.units, f.offset, sizeof(float), 0, kPropertyShown,
                                              f.value, nullptr, 0.0f, 0.0f, 1.0f));
}

IMPLEMENT_CLASS(CPropTazelLightningDestroyer, 1.0f, &CPropTazelLightningDestroyer::RegisterProperties);

// Statements.

CStatementDestroyAllShapesOnConveyor::CStatementDestroyAllShapesOnConveyor() { ConstructOwnProperties(); }
CStatementDestroyAllShapesOnConveyor::~CStatementDestroyAllShapesOnConveyor() { DestructOwnProperties(); }

void CStatementDestroyAllShapesOnConveyor::Execute(ScriptExecutionContext&) {
  CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
  CPlayfieldLayer* hud = top ? top->FindLayer(DString("hud")) : nullptr;
  // A clone is needed because the prop deletes itself after its fade: the statement keeps its own
  // as a template and can run again.
  if (m_pDestroyer && hud) hud->AddProp(static_cast<CProp*>(m_pDestroyer->Clone()));
}

void CStatementDestroyAllShapesOnConveyor::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CObjectPointerProperty(
      "Lightning Destroyer To Clone", PROPERTY_OFFSET(ThisClass, m_pDestroyer), sizeof(CObject*), 0,
      CPropTazelLightningDestroyer::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CStatementDestroyAllShapesOnConveyor, 1.0f,
                &CStatementDestroyAllShapesOnConveyor::RegisterProperties);

void CStatementResetConveyor::Execute(ScriptExecutionContext&) {
  if (CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor()) conveyor->Reset();
}

IMPLEMENT_CLASS(CStatementResetConveyor, 1.0f, nullptr);

void CStatementSetTimeToPauseAutomaticConveyorAdding::Execute(ScriptExecutionContext&) {
  // Replaces a pause still running rather than adding to it: 3 seconds set while 5 remain leaves
  // 3.
  if (CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor()) conveyor->SetPause(m_fTimeToPause);
}

void CStatementSetTimeToPauseAutomaticConveyorAdding::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(CFloatPropertyWithUnits("Time To Pause", "seconds",
                                            PROPERTY_OFFSET(ThisClass, m_fTimeToPause), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, 0.0f, 5.0f, 1.0f));
}

IMPLEMENT_CLASS(CStatementSetTimeToPauseAutomaticConveyorAdding, 1.0f,
                &CStatementSetTimeToPauseAutomaticConveyorAdding::RegisterProperties);

void CStatementSetMinChainLightningPercent::Execute(ScriptExecutionContext&) {
  if (CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor())
    conveyor->SetMinChainLightningPercent(m_Percent);
}

void CStatementSetMinChainLightningPercent::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CUIntProperty("Min Chain Lightning Percent", PROPERTY_OFFSET(ThisClass, m_Percent),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 100));
}

IMPLEMENT_CLASS(CStatementSetMinChainLightningPercent, 1.0f,
                &CStatementSetMinChainLightningPercent::RegisterProperties);

CStatementAddShapeToConveyor::CStatementAddShapeToConveyor() { ConstructOwnProperties(); }
CStatementAddShapeToConveyor::~CStatementAddShapeToConveyor() { DestructOwnProperties(); }

void CStatementAddShapeToConveyor::Execute(ScriptExecutionContext&) {
  CPropTazelShapeConveyor* conveyor = GetGameManager().GetConveyor();
  if (!conveyor || !m_pShape) return;
  auto* shape = static_cast<CPropTazelShape*>(m_pShape->Clone());
  if (!shape) return;
  // AddItem takes the clone over only when it returns true; after false it still belongs to this
  // method, which deletes it. Primitives are built only for a shape that the belt accepted.
  if (conveyor->AddItem(shape))
    shape->BuildPrimitives();
  else
    delete shape;
}

void CStatementAddShapeToConveyor::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Tazel");
  info->AddProperty(new CObjectPointerProperty("Shape", PROPERTY_OFFSET(ThisClass, m_pShape),
                                               sizeof(CObject*), 0, CPropTazelShape::SGetClassInfo(),
                                               kPropertyShown));
}

IMPLEMENT_CLASS(CStatementAddShapeToConveyor, 1.0f, &CStatementAddShapeToConveyor::RegisterProperties);
