/*
 * Copies a template prop into the generator's own layer at timed intervals. Update evaluates the
 * count and interval expressions, calls Generate when a copy is due, and runs the closing
 * statement when the count is reached. m_Generated and m_fSinceLast carry the progress from one
 * update to the next, and a script statement resets them by generator name. The generator draws
 * itself only while the level editor is open.
 */
#include "playfield/PropGenerator.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "core/Application.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/PropDraw.h"

namespace {
CFrame* GeneratorFrame() {
  // As with other icon lookups, index 0 counts as not found, and callers must accept a null frame.
  const int32_t index = GetSequenceList().Find("Generator");
  CSequence* sequence = index > 0 ? GetSequenceList().GetAt(index) : nullptr;
  return sequence ? sequence->GetFrame(0) : nullptr;
}
}  // namespace

// The huge elapsed time makes the first copy due at the next Update: with an interval of 3
// seconds, 9e9 is already past it. A generator enabled by its property with the default elapsed
// time of 0 waits one interval first.
void CPropGenerator::ResetAndActivate() {
  m_bEnabled = 1;
  m_Generated = 0;
  m_fSinceLast = 9e9f;
}

// Clones before looking for a place, so each way out after this must either give the copy to a
// layer or delete it.
void CPropGenerator::Generate(int32_t index) {
  auto* clone = m_pTemplate ? dynamic_cast<CProp*>(m_pTemplate->Clone()) : nullptr;
  if (clone == nullptr) return;
  // The generator's own position is the fallback, used when no target is named or the named one is
  // not in the current layout.
  CIntPair at = GetInitialPositionRef();
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  if (layout && !m_TargetName.IsEmpty())
    if (CProp* target = layout->FindPropByName(m_TargetName)) {
      FPoint position;
      target->GetPosition(position);
      // The target's position is cut to whole pixels toward zero, so 12.9 becomes 12.
      at = CIntPair{static_cast<int32_t>(position.x), static_cast<int32_t>(position.y)};
    }
  // The clone brings the template's position along, so both its initial and its current position
  // are replaced.
  clone->SetInitialPositionInt(at);
  clone->SetPositionInt(at);
  CPlayfieldLayer* layer = layout ? layout->FindLayerContainingProp(this) : nullptr;
  // Outside the current layout there is no layer to take the copy.
  if (layer == nullptr) {
    // No layer took the copy, so it is still owned here.
    delete clone;
    return;
  }
  layer->AddProp(clone, index < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(index));
}

// Makes at most one copy per call, however long the step. A disabled generator returns before the
// clock is advanced, so its waiting time stands still.
void CPropGenerator::Update(float seconds) {
  if (!m_bEnabled || m_pTemplate == nullptr) return;
  // Without a count expression there is no limit. The count then stays 0 while m_Generated is at
  // least 1 after a copy, so the closing statement does not run.
  bool more = true;
  int32_t count = 0;
  if (m_pHowMany) {
    CExpressionValue value;
    // The count is evaluated again in every update, so a script can raise it while the generator
    // runs, or after it has finished to make it go on.
    CExpression::EvaluateForProp(m_pHowMany, value, this, 0.0f);
    count = value.GetInt();
    // Widened to 64 bits because comparing unsigned with int would turn a count of -1 into
    // 4294967295; this way a negative count makes no copies.
    more = static_cast<int64_t>(m_Generated) < count;
  }
  // The clock runs on even when the count has been reached, so a count raised later may find the
  // next copy already due.
  m_fSinceLast += seconds;
  if (!more) return;
  float interval = 0.0f;
  if (m_pSecondsBetween) {
    CExpressionValue value;
    CExpression::EvaluateForProp(m_pSecondsBetween, value, this, 0.0f);
    interval = value.GetFloat();
  }
  // An interval of 0, which is also the value without an expression, gives one copy per update.
  if (interval > m_fSinceLast) return;
  Generate(-1);
  // Starts again from 0 and drops the excess. With an interval of 1.0 and steps of 0.4, copies
  // come at 1.2 and 2.4 seconds.
  m_fSinceLast = 0.0f;
  ++m_Generated;
  // Equality holds in the update that makes the last copy. With a count of 3, m_Generated goes
  // from 2 to 3 and the statement runs; the next update returns earlier because 3 is not below 3.
  if (m_pWhenDone && static_cast<int64_t>(count) == static_cast<int64_t>(m_Generated))
    CStatement::ExecuteForProp(m_pWhenDone, this, 0.0f);
}

void CPropGenerator::Draw() {
  // In play the generator is invisible. The icon sits at the initial position, which is also where
  // untargeted copies appear.
  if (!IsLevelEditorWindowOpen()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  CFrame* frame = GeneratorFrame();
  if (target && frame)
    target->BlitAt(frame, GetInitialPositionRef().x, GetInitialPositionRef().y, GetNormalBlitType());
}

void CPropGenerator::DrawEditorIcon() {
  Draw();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const CIntPair at = GetInitialPositionRef();
  if (IsSelected())
    if (CFrame* frame = GeneratorFrame()) {
      // Keeps the pulse between 128 and 255, so 40 becomes 128 and 300 becomes 255. Without the
      // upper limit, 300 would wrap to 44 in the byte.
      const auto alpha = static_cast<uint8_t>(std::min(255, std::max(GetSelectionPulseAlpha(), 128)));
      DrawPropFrame(target, frame, static_cast<float>(at.x), static_cast<float>(at.y), 0.0f, 1.0f,
                    CColor::CColorRGBA(255, 255, 255, alpha), 1, 0, 0);
    }
  // Near or beyond an edge the generator's picture may be hard to see, so the base icon is drawn
  // too. On a target 800 wide, x from 8 to 791 does without it.
  if (at.x < 8 || at.y < 8 || at.x >= target->GetWidth() - 8 || at.y >= target->GetHeight() - 8)
    CProp::DrawEditorIcon();
}

void CPropGenerator::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Editor");
  using G = CPropGenerator;
  info->AddProperty(new CObjectPointerProperty("How Many To Generate", PROPERTY_OFFSET(G, m_pHowMany),
                                               sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Seconds Between Generating",
                                               PROPERTY_OFFSET(G, m_pSecondsBetween), sizeof(CObject*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CObjectPointerProperty("Prop To Generate", PROPERTY_OFFSET(G, m_pTemplate),
                                               sizeof(CObject*), 0, CProp::SGetClassInfo(), kPropertyShown));
  auto* target = new CStringProperty("Target Position", PROPERTY_OFFSET(G, m_TargetName), sizeof(DString), 0,
                                     kPropertyShown, "", nullptr);
  target->SetDescription(
      "If set the generated prop will be \nat the location of the named target. \nIf not it will be at the "
      "postion "
      "of the generator.");
  info->AddProperty(target);
  info->AddProperty(new CObjectPointerProperty("When Done Generating", PROPERTY_OFFSET(G, m_pWhenDone),
                                               sizeof(CObject*), 0, CStatement::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(
      new CBoolProperty("Is Enabled", PROPERTY_OFFSET(G, m_bEnabled), 1, 0, kPropertyShown, 0, nullptr));
  // The two Debug entries expose progress that Update changes itself, unlike the designer's
  // settings above.
  info->AddProperty(new CUIntProperty("Debug/How Many Generated", "", PROPERTY_OFFSET(G, m_Generated),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(CFloatPropertyWithUnits("Debug/Time Since Last Generate", "seconds",
                                            PROPERTY_OFFSET(G, m_fSinceLast), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CPropGenerator, 1.0f, &CPropGenerator::RegisterProperties);

void CStatementResetAndActivateGenerator::Execute(ScriptExecutionContext& context) {
  // Called before the layout test, so the statement is finished even when there is no current
  // layout.
  Finish(context);
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  if (layout == nullptr) return;
  for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = layout->GetLayer(l);
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) {
      auto* generator = dynamic_cast<CPropGenerator*>(layer->GetProp(i));
      // Resets every generator with this name, in all layers. Only fields change here; the copies
      // are made by later updates, so the prop lists are not altered during the walk.
      if (generator && generator->GetName().Compare(m_GeneratorName) == 0) generator->ResetAndActivate();
    }
  }
}

void CStatementResetAndActivateGenerator::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Generator Name",
                                        PROPERTY_OFFSET(CStatementResetAndActivateGenerator, m_GeneratorName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CStatementResetAndActivateGenerator, 1.0f,
                &CStatementResetAndActivateGenerator::RegisterProperties);
