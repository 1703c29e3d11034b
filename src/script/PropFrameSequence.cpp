/*
 * Plays a sequence of frames as a prop, with a decal variant held at the end of its sequence and a
 * function that spawns a one-time animation. The place in the sequence is a fraction from 0 to 1
 * rather than a frame number, and updating, drawing and hit testing all turn it into a frame when
 * they need one. Update moves the fraction and marks the screen area dirty when the visible frame
 * changes. Draw and HitTestPoint use the same position, angle and scale, so a click meets what is
 * on the screen.
 */
#include "script/PropFrameSequence.h"

#include <cmath>

#include "blit/BlitType.h"
#include "blit/ColorProperty.h"
#include "blit/FrameInterface.h"
#include "core/Application.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "script/ExpressionValue.h"
#include "script/PropDraw.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"
#include "script/Script.h"
#include "script/ScriptWorld.h"

namespace {

// Turns the fraction into a frame index: with 8 frames, 0.5 gives 4. A position of 1.0 would give
// 8 and is held at 7, which is how a decal gets its last frame. A count of zero gives 0, so
// callers must test for an empty sequence themselves.
int32_t ShownFrame(uint32_t count, float position) {
  auto frame = static_cast<int32_t>(std::floor(static_cast<float>(count) * position));
  if (frame > static_cast<int32_t>(count) - 1) frame = static_cast<int32_t>(count) - 1;
  return frame < 0 ? 0 : frame;
}

// Looked up on the first call only, and a failed lookup is kept too. The blit type must therefore
// be registered before the first sequence prop is drawn.
CBlitType* AmplifyLightBlitType() {
  static CBlitType* s_pType = [] {
    const int32_t id = GetBlitTypeList()->Find("Blend Amplify Light");
    return id >= 0 ? GetBlitTypeById(id) : nullptr;
  }();
  return s_pType;
}

// Null for a missing or empty sequence; both FrameHitAt and the selection pulse in Draw allow for
// that.
CFrame* FrameAtPosition(int32_t sequenceIndex, float position) {
  CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
  if (sequence == nullptr || sequence->GetFrameCount() == 0) return nullptr;
  return sequence->GetFrame(static_cast<uint32_t>(ShownFrame(sequence->GetFrameCount(), position)));
}

}  // namespace

// Builds the same kind of transformed blit that drawing uses, with the pivot at 0, 0, so rotation
// and scale count in the test. A null or empty frame is never hit.
bool FrameHitAt(CFrame* frame, float x, float y, float angle, float scale, const CIntPair& point) {
  if (frame == nullptr || frame->GetWidth() <= 0) return false;
  CBlitXParams params(frame, x, y, angle, scale, scale, CColor::CColorRGBA(255, 255, 255, 255), 0, 0.0f, 0.0f,
                      1);
  return params.HitTest(point.x, point.y, nullptr);
}

CPropFrameSequence::CPropFrameSequence() {
  ConstructOwnProperties();
  m_Color = CColor::CColorRGBA(255, 255, 255, 255);
}
CPropFrameSequence::~CPropFrameSequence() { DestructOwnProperties(); }

// The condition is evaluated on every call, so the sequence can change between two calls. The
// fraction carries over to the other sequence: 0.5 is frame 4 of 8 but frame 2 of 4.
int32_t CPropFrameSequence::GetCurrentSequence() {
  if (m_pUseAlternateIf == nullptr) return static_cast<int32_t>(m_FrameSequence);
  CExpressionValue value;
  CExpression::EvaluateForProp(m_pUseAlternateIf, value, this, 0.0f);
  return static_cast<int32_t>(value.IsTrue() ? m_AlternateSequence : m_FrameSequence);
}

// Tells whether index 0 may be drawn; Draw and the decal's editor icon skip that index otherwise.
bool CPropFrameSequence::ShowsSequenceZero() {
  return IsLevelEditorWindowOpen() || GetGameRootState().m_bEditorReveal != 0;
}

void CPropFrameSequence::Update(float seconds) {
  // A move by the script is marked with the frame that was drawn there, before a new frame.
  MarkMovedArea();
  if (m_bShouldAnimate) {
    CSequence* sequence = GetSequenceList().GetAt(GetCurrentSequence());
    const uint32_t count = sequence ? sequence->GetFrameCount() : 0;
    // A sequence without frames has nothing to play.
    if (count > 0) {
      const float old = m_fFramePosition;
      // Dividing by the count turns frames into a fraction. With 8 frames at 16 per second, 0.05
      // seconds adds 0.1, so 0.95 becomes 1.05 and wraps to 0.05. The remainder is kept so that
      // the loop does not lose time.
      float next = old + sequence->GetFramesPerSecond() * seconds / static_cast<float>(count);
      const bool wrapped = next >= 1.0f;
      if (wrapped) next = std::fmod(next, 1.0f);
      // Nothing is marked while the same frame stays visible: with 8 frames, going from 0.50 to
      // 0.55 remains on frame 4.
      if (ShownFrame(count, old) != ShownFrame(count, next)) {
        m_fFramePosition = old;
        // Marked once at the old position and once at the new one, since the two frames can cover
        // different areas and both need drawing again.
        MarkDirtyArea();
        // Draw returns at once for a prop marked for deletion, so the first frame does not flash
        // up again after the wrap.
        if (m_bDeleteWhenDone && wrapped) MarkForDeletion();
        m_fFramePosition = next;
        MarkDirtyArea();
      }
      // Stored even when the frame did not change; otherwise steps shorter than one frame would
      // never add up.
      m_fFramePosition = next;
    }
  }
  CProp::Update(seconds);
}

// Green when the picture sits on whole pixels, at scale 1 and turned by a multiple of 90 degrees;
// red otherwise. At 10, 20 with an angle of 180 the tint is green, while x 10.5 or an angle of 45
// makes it red. The alpha is limited to 0 to 255 before the cast, so 300 becomes 255 instead of
// wrapping.
CColor CPropFrameSequence::GetPulseTint(int32_t alpha) {
  FPoint at;
  GetPosition(at);
  const bool rightAngle =
      std::floor(m_fInitialAngle) == m_fInitialAngle && std::fmod(m_fInitialAngle, 90.0f) == 0.0f;
  const bool whole =
      m_fInitialScale == 1.0f && rightAngle && std::floor(at.x) == at.x && std::floor(at.y) == at.y;
  const auto a = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
  return whole ? CColor::CColorRGBA(50, 180, 50, a) : CColor::CColorRGBA(240, 50, 50, a);
}

void CPropFrameSequence::Draw() {
  if (IsMarkedForDeletion()) return;
  const int32_t index = GetCurrentSequence();
  if (index == 0 && !ShowsSequenceZero()) return;
  CSequence* sequence = GetSequenceList().GetAt(index);
  // The null test matters: without it, a sequence with no blit type would compare equal to a
  // lookup that found nothing.
  const uint32_t flag = sequence != nullptr && AmplifyLightBlitType() != nullptr &&
                                sequence->GetBlitType() == AmplifyLightBlitType()
                            ? 1
                            : 0;
  FPoint at;
  GetPosition(at);
  BlitSequenceAtFraction(index, m_fFramePosition, at.x, at.y, m_fInitialAngle, m_fInitialScale, m_Color, flag,
                         0, 0);
  // The pulse is a second blit of the same frame over the picture, with the same placement, so it
  // follows the frame's shape.
  if (IsSelected()) {
    const int32_t pulse = GetSelectionPulseAlpha();
    if (pulse > 0)
      if (CFrame* frame = FrameAtPosition(index, m_fFramePosition))
        DrawPropFrame(GetCurrentDirtyRectFrame(), frame, at.x, at.y, m_fInitialAngle, m_fInitialScale,
                      GetPulseTint(pulse), 1, 0, 0);
  }
  if (PropHasToolTip(this)) DrawToolTip();
}

// The visible frame is tested first and the base class only after a miss, so a prop without a
// frame to show can still be hit through the base test.
bool CPropFrameSequence::HitTestPoint(const CIntPair& point) {
  FPoint at;
  GetPosition(at);
  if (FrameHitAt(FrameAtPosition(GetCurrentSequence(), m_fFramePosition), at.x, at.y, m_fInitialAngle,
                 m_fInitialScale, point))
    return true;
  return CProp::HitTestPoint(point);
}

void CPropFrameSequence::RegisterProperties(ClassInfo* info) {
  using F = CPropFrameSequence;
  info->AddProperty(CFloatPropertyWithUnits("Initial Angle", "degrees", PROPERTY_OFFSET(F, m_fInitialAngle),
                                            sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f,
                                            0.0f));
  info->AddProperty(new CFloatProperty("Initial Scale", "", PROPERTY_OFFSET(F, m_fInitialScale),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CResourceReferenceProperty("Frame Sequence", PROPERTY_OFFSET(F, m_FrameSequence),
                                                   sizeof(uint32_t), 0, &GetSequenceList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CResourceReferenceProperty("Alternate Frame Sequence",
                                                   PROPERTY_OFFSET(F, m_AlternateSequence), sizeof(uint32_t),
                                                   0, &GetSequenceList(), kPropertyShown, nullptr));
  info->AddProperty(new CObjectPointerProperty("Use Alternate If", PROPERTY_OFFSET(F, m_pUseAlternateIf),
                                               sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CBoolProperty("Record For Ghost", PROPERTY_OFFSET(F, m_bRecordForGhost), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CBoolProperty("Should Animate", PROPERTY_OFFSET(F, m_bShouldAnimate), 1, 0,
                                      kPropertyShown, 0, nullptr));
  // Opaque white leaves the frame's own colours as they are, since the blit multiplies by this
  // colour. It matches the value set in the constructor.
  auto* colour = new CColorProperty("Color", PROPERTY_OFFSET(F, m_Color), sizeof(CColor), 0, kPropertyShown,
                                    255, 255, 255, 255, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CBoolProperty("Delete When Done", PROPERTY_OFFSET(F, m_bDeleteWhenDone), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CPropFrameSequence, 1.0f, &CPropFrameSequence::RegisterProperties);

CPropDecal::CPropDecal() {
  ConstructOwnProperties();
  m_fFramePosition = 1.0f;
}
CPropDecal::~CPropDecal() { DestructOwnProperties(); }

// The base update may move the position when the prop is set to animate, so 1.0 is put back
// afterwards, before anything is drawn.
void CPropDecal::Update(float seconds) {
  CPropFrameSequence::Update(seconds);
  m_fFramePosition = 1.0f;
}

// In the glyph editing mode the tint is drawn over the decal without asking whether it is
// selected. The fraction 1.0 matches the position the decal is held at.
void CPropDecal::DrawEditorIcon() {
  CProp::DrawEditorIcon();
  const int32_t index = GetCurrentSequence();
  if (index == 0 && !ShowsSequenceZero()) return;
  if (GetGameManagerMode() != GAME_MODE_LEVEL_EDIT_GLYPHS) return;
  CSequence* sequence = GetSequenceList().GetAt(index);
  CFrame* frame = sequence ? sequence->GetFrameAtFraction(1.0f) : nullptr;
  if (frame == nullptr) return;
  FPoint at;
  GetPosition(at);
  DrawPropFrame(GetCurrentDirtyRectFrame(), frame, at.x, at.y, m_fInitialAngle, m_fInitialScale,
                GetPulseTint(GetSelectionPulseAlpha()), 1, 0, 0);
}

IMPLEMENT_CLASS(CPropDecal, 1.0f, nullptr);

// Creates a prop that plays once and then marks itself for deletion. With no source it keeps its
// default position.
void SpawnFrameSequenceProp(CProp* source, const DString& layerName, int32_t sequenceIndex) {
  auto* prop = new CPropFrameSequence;
  // Must come before the fields below are set, or the reset would put their defaults back.
  prop->ResetAllPropertiesToDefault();
  if (source != nullptr) {
    FPoint at;
    source->GetPosition(at);
    prop->SetPosition(at);
  }
  prop->m_FrameSequence = static_cast<uint32_t>(sequenceIndex);
  prop->m_bDeleteWhenDone = 1;
  prop->m_bShouldAnimate = 1;
  CScriptWorld* world = GetScriptWorld();
  // The new prop belongs to the layer only if the call succeeds. With no world, or when it could
  // not be added, it is still owned here and is deleted.
  if (world == nullptr || !world->AddToTopLayoutLayer(prop, layerName)) delete prop;
}
