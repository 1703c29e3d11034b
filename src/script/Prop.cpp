/*
 * Implements the behaviour shared by the props of a layer: position, per-update work, dirty-area
 * marking, selection, hit testing and drawing. Much of it is handed to plug-ins and services
 * looked up by the prop's own pointer, with a plain fallback when none is attached, such as the
 * initial position or a zero velocity. Update advances the sequence and the movement before it
 * marks the area the prop left and the one it entered. Marking runs the prop's own Draw with the
 * current frame switched to blit mode 0, so Draw serves both for showing and for measuring.
 * Sequence blits narrow from a fraction to an index to a frame and end in BlitFrameAndRecord,
 * which also feeds the ghost recorder.
 */
#include "script/Prop.h"

#include <cmath>

#include "blit/BlitType.h"
#include "blit/Clip.h"
#include "blit/Color.h"
#include "blit/PropBlitFlag.h"
#include "core/Application.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/SequenceList.h"
#include "object/StringProperty.h"
#include "platform/ScreenFrame.h"
#include "port/Clock.h"
#include "script/PropDraw.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"
#include "script/Script.h"
#include "script/SmallProps.h"

namespace {

CFrame* EditorIconFrame(bool selected) {
  // Looked up once by name; the index stays for the rest of the run.
  static int32_t s_Icon = -2, s_Selected = -2;
  int32_t& index = selected ? s_Selected : s_Icon;
  // -2 stands for not searched yet. Another negative result is kept too, so that icon is not
  // searched for again and the function goes on returning null.
  if (index == -2) index = GetSequenceList().Find(selected ? "PropSelectedIcon" : "PropIcon");
  if (index < 0) return nullptr;
  CSequence* sequence = GetSequenceList().GetAt(index);
  return sequence ? sequence->GetFrame(0) : nullptr;
}

}  // namespace

CProp::CProp() { ConstructOwnProperties(); }
CProp::~CProp() {
  // Called before the properties are torn down, while the members of this prop still exist.
  CPropGroup::ForgetDestroyedProp(this);
  DestructOwnProperties();
}

// Group membership is the one reference a prop keeps.
bool CProp::KeepsObjectReferences() { return CPropGroup::FindGroupOfProp(this) != nullptr; }

// Whatever Draw would blit is marked instead of shown, so a class that overrides Draw gets a
// matching dirty area without more work. The frame's mode and flags are saved first and put back
// afterwards, since the frame is shared with the real drawing.
void CProp::MarkDirtyArea() {
  if (!GetDirtyRectDrawingSwitch()) return;
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  const uint32_t mode = frame->GetBlitMode();
  const uint32_t flags = frame->GetDirtyFlags();
  frame->SetBlitMode(0);
  frame->SetDirtyFlags(5);
  Draw();
  frame->SetBlitMode(mode);
  frame->SetDirtyFlags(flags);
}

void CProp::MarkMovedArea() {
  CPropPluginMovement* movement = CPropPluginMovement::FindForProp(this);
  FPoint before;
  if (!movement || !movement->TakeMove(before)) return;
  const FPoint now = movement->GetPositionPoint();
  // MarkDirtyArea takes no position, so the prop is put back at the old point for one marking draw
  // and then returned. For a move from x 100 to 110 it marks at 100, then at 110, and ends at 110
  // again.
  movement->SetPositionPoint(before);
  MarkDirtyArea();
  movement->SetPositionPoint(now);
  MarkDirtyArea();
}

void CProp::StartScript() {
  if (CScript* script = GetPropScript(this)) script->Start();
}

void CProp::HandleMessage(CMessage*) {}

void CProp::GetPosition(FPoint& out) {
  if (CPropPluginMovement* movement = CPropPluginMovement::FindForProp(this)) {
    out = movement->GetPositionPoint();
  } else {
    GetInitialPositionFloat(out);
  }
}

void CProp::SetPosition(const FPoint& point) { SetPropMovementPosition(this, point); }

void CProp::SetPositionInt(const CIntPair& point) {
  SetPosition(FPoint{static_cast<float>(point.x), static_cast<float>(point.y)});
}

void CProp::GetInitialPositionFloat(FPoint& out) {
  out = {static_cast<float>(m_InitialPosition.x), static_cast<float>(m_InitialPosition.y)};
}

CIntPair& CProp::GetInitialPositionRef() { return m_InitialPosition; }

void CProp::SetInitialPosition(const FPoint& point) {
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
  // gives 4. The cached position keeps the fraction, so for 100.6 the initial x is 101 while the
  // cached x stays 100.6.
  m_InitialPosition = {static_cast<int32_t>(std::nearbyint(point.x)),
                       static_cast<int32_t>(std::nearbyint(point.y))};
  m_CachedPosition = point;
}

void CProp::SetInitialPositionInt(const CIntPair& point) {
  m_InitialPosition = point;
  m_CachedPosition = {static_cast<float>(point.x), static_cast<float>(point.y)};
}

void CProp::SyncCachedPosition() { GetPosition(m_CachedPosition); }
void CProp::GetCachedPosition(FPoint& out) { out = m_CachedPosition; }

void CProp::ExecuteScript(float seconds) {
  // The cached position is refreshed before the script runs, so it holds where the prop stood when
  // the script began, even if the script then moves it.
  SyncCachedPosition();
  if (CScript* script = GetPropScript(this)) script->Execute(this, seconds);
}

void CProp::Update(float seconds) {
  if (CPropSequenceService* sequences = GetPropSequenceService())
    if (sequences->HasPlayer(this)) sequences->Update(this, seconds);
  if (CPropPluginMovement* movement = CPropPluginMovement::FindForProp(this)) movement->Update(seconds);
  // Must follow the movement update, or this update's step would stay unmarked until the next one.
  MarkMovedArea();
  UpdatePropToolTip(this, seconds);
}

void CProp::LateUpdate(float) {}

void CProp::UpdateParticles(float seconds) {
  if (CPropParticleService* particles = GetPropParticleService())
    if (particles->HasPlugin(this)) particles->UpdateParticles(this, seconds);
}

void CProp::OnLayoutUncovered() {}
void CProp::OnLayoutCovered() {}

void CProp::Draw() {
  if (CPropSequenceService* sequences = GetPropSequenceService())
    if (sequences->HasPlayer(this)) sequences->Draw(this);
}

void CProp::DrawToolTip() { DrawPropToolTip(this); }

// Works on the initial position, not the moving one. A point that ClampToScreen leaves alone gets
// one icon. Otherwise a line joins the true point to the clamped one and the icon is drawn at
// both: in a frame 800 wide, x 900 is joined to 776. A point inside the frame but within the 24
// pixel border, such as x 790, is treated the same way.
void CProp::DrawEditorIcon() {
  if (!IsLevelEditorWindowOpen()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  CFrame* icon = EditorIconFrame(IsSelected());
  const CIntPair position = m_InitialPosition;
  const CIntPair clamped = ClampToScreen(position);
  if (clamped.x == position.x && clamped.y == position.y) {
    if (icon) target->BlitAt(icon, position.x, position.y, GetBlitTypeById(0));
  } else {
    static const CColor s_Line = CColor::CColorRGBA(255, 255, 255, 128);
    target->DrawLineThin(position.x, position.y, clamped.x, clamped.y, s_Line);
    if (icon) {
      target->BlitAt(icon, position.x, position.y, GetBlitTypeById(0));
      target->BlitAt(icon, clamped.x, clamped.y, GetBlitTypeById(0));
    }
  }
  if (IsSelected() && PropHasToolTip(this)) DrawToolTip();
}

void CProp::MarkForDeletion() { m_Flags |= FLAG_MARKED_FOR_DELETION; }
bool CProp::IsMarkedForDeletion() { return (m_Flags & FLAG_MARKED_FOR_DELETION) != 0; }

bool CProp::AreParticleSystemsComplete() {
  CPropParticleService* particles = GetPropParticleService();
  // Without a particle plug-in there is nothing to wait for, so the answer is true.
  if (!particles || !particles->HasPlugin(this)) return true;
  return particles->AreSystemsComplete(this);
}

bool CProp::IsSecondaryMarked() { return (m_Flags & FLAG_SECONDARY_MARK) != 0; }
void CProp::SetSecondaryMark() { m_Flags |= FLAG_SECONDARY_MARK; }
void CProp::OnReserved() {}
bool CProp::IsSelected() { return m_SelectionCounter != 0; }
// The counter lets a selection run out by itself. After this call IsSelected stays true through
// one TickSelection and turns false at the second, unless the prop is marked again in between.
void CProp::MarkSelected() { m_SelectionCounter = 2; }

void CProp::TickSelection() {
  // The test keeps the unsigned counter from wrapping below zero, which would leave the prop
  // selected.
  if (m_SelectionCounter) --m_SelectionCounter;
}

bool CProp::HitTestRect(const CRect& rect) {
  // Tests a box reaching 20 pixels each way around the clamped point, so a prop outside the frame
  // is picked by its icon at the edge. Touching edges do not count: with p.x 100 and rect.left
  // 120, 120 <= 120 is a miss.
  const CIntPair p = ClampToScreen(m_InitialPosition);
  return !(p.x + 20 <= rect.left || p.x - 20 >= rect.right || p.y + 20 <= rect.top ||
           p.y - 20 >= rect.bottom);
}

bool CProp::HitTestPoint(const CIntPair& point) {
  const CIntPair p = ClampToScreen(m_InitialPosition);
  // The differences are widened to 64 bits so that far-off points cannot overflow the squares. The
  // limit 676 is 26 squared and is itself outside: an offset of (10, 24) gives 676 and misses,
  // (10, 23) gives 629 and hits.
  const int64_t dx = int64_t(point.x) - p.x, dy = int64_t(point.y) - p.y;
  return dx * dx + dy * dy < 676;
}

void CProp::RotateBy(float) {}
float CProp::GetScale() { return 1.0f; }
void CProp::ScaleBy(float) {}
void CProp::SetVelocity(const FPoint& velocity) { SetPropMovementVelocity(this, velocity); }

void CProp::GetVelocity(FPoint& out) {
  CPropPluginMovement* movement = CPropPluginMovement::FindForProp(this);
  out = movement ? movement->GetVelocity() : FPoint{0.0f, 0.0f};
}

void CProp::StopMoving() { SetVelocity(FPoint{0.0f, 0.0f}); }
void CProp::OnReservedArg(int32_t) {}

Polygon2D* CProp::GetPolygon() {
  CPropParticleService* particles = GetPropParticleService();
  return particles && particles->HasPlugin(this) ? particles->GetPolygon(this) : nullptr;
}

void CProp::SetPolygon(Polygon2D* polygon) {
  CPropParticleService* particles = GetPropParticleService();
  if (particles && particles->HasPlugin(this)) particles->SetPolygon(this, polygon);
}

CIntPair CProp::GetEmitterPosition() {
  CPropParticleService* particles = GetPropParticleService();
  if (particles && particles->HasPlugin(this)) return particles->GetEmitterPosition(this);
  return GetInitialPositionRef();
}

bool CProp::GetGhostBlitFlag() { return false; }
bool CProp::IsRecordedForGhost() { return true; }
void CProp::FlagBlit() { SetPropBlitFlag(1); }
int32_t CProp::QueryReserved(int32_t) { return 0; }

void CProp::BlitFrameAndRecord(int32_t sequenceIndex, CFrame* frame, float x, float y, float angle,
                               float scale, const CColor& colour, uint32_t flags, uint32_t word1,
                               uint32_t word2) {
  // The draw happens in every case, while recording needs a real draw, a running recorder and the
  // prop's consent through IsRecordedForGhost. A missing target does not stop the recording.
  FlagBlit();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  DrawPropFrame(target, frame, x, y, angle, scale, colour, flags, word1, word2);
  // A draw that only marks its area (blit mode 0) shows nothing: recorded, the ghost would show
  // the prop again where it stood before it moved.
  if (target && target->GetBlitMode() == 0) return;
  CGhostRecorder* recorder = GetGhostRecorder();
  if (recorder->IsRecording() && IsRecordedForGhost()) {
    // Stays -1 when the index names no sequence; the blit is still recorded with that value.
    int32_t frameIndex = -1;
    if (CSequence* sequence = GetSequenceList().GetAt(sequenceIndex))
      frameIndex = static_cast<int32_t>(sequence->IndexOfFrame(frame));
    recorder->RecordSequenceBlit(GetGhostBlitFlag(), sequenceIndex, frameIndex, x, y, angle, scale, colour,
                                 flags, word1, word2);
  }
}

void CProp::BlitSequenceFrameAndRecord(int32_t sequenceIndex, int32_t frameIndex, float x, float y,
                                       float angle, float scale, const CColor& colour, uint32_t flags,
                                       uint32_t word1, uint32_t word2) {
  // BlitSequenceAtFraction passes -1 for a sequence without frames, and that ends here.
  if (frameIndex < 0) return;
  CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
  if (!sequence || static_cast<uint32_t>(frameIndex) >= sequence->GetFrameCount()) return;
  CFrame* frame = sequence->GetFrame(static_cast<uint32_t>(frameIndex));
  if (!frame) return;
  BlitFrameAndRecord(sequenceIndex, frame, x, y, angle, scale, colour, flags, word1, word2);
}

void CProp::BlitSequenceAtFraction(int32_t sequenceIndex, float fraction, float x, float y, float angle,
                                   float scale, const CColor& colour, uint32_t flags, uint32_t word1,
                                   uint32_t word2) {
  CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
  if (!sequence) return;
  const int32_t count = static_cast<int32_t>(sequence->GetFrameCount());
  // With 10 frames, 0.37 gives 3.7 and so frame 3. A fraction of 1.0 gives 10 and is pulled back
  // to 9, and -0.1 gives -1 and is raised to 0. With no frames the index ends as -1, which draws
  // nothing.
  int32_t index = static_cast<int32_t>(std::floor(static_cast<float>(count) * fraction));
  if (index > count - 1) index = count - 1;
  if (index < 0) index = count > 0 ? 0 : -1;
  BlitSequenceFrameAndRecord(sequenceIndex, index, x, y, angle, scale, colour, flags, word1, word2);
}

void CProp::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CProp, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  // The defaults 400 and 300 repeat the member initialisers in the class; keep the two in step.
  info->AddProperty(new CIntPairProperty("Initial Position", PROPERTY_OFFSET(CProp, m_InitialPosition),
                                         sizeof(CIntPair), 0, kPropertyShown, 400, 300, nullptr));
}

IMPLEMENT_CLASS(CProp, 1.0f, &CProp::RegisterProperties);

int32_t SelectionPulseAlphaAt(uint32_t ticks) {
  // Tick 0 gives 255. The value is above zero only while the cosine exceeds 0.5, a third of each
  // cycle, so out of about 1571 ms the pulse shows for about 524 ms.
  const float value = (2.0f * std::cos(static_cast<float>(ticks) * 0.004f) - 1.0f) * 255.0f;
  return value > 0.0f ? static_cast<int32_t>(value) : 0;
}

int32_t GetSelectionPulseAlpha() { return SelectionPulseAlphaAt(port::PortTickCount()); }

CIntPair ClampToScreen(const CIntPair& point) {
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  // Without a current frame an 800 by 600 area is assumed, so (900, -5) becomes (776, 24).
  const int32_t width = frame ? frame->GetWidth() : 800;
  const int32_t height = frame ? frame->GetHeight() : 600;
  CIntPair out = point;
  // The upper limit is applied before the lower one, so the lower one wins in a frame narrower
  // than 48 pixels: at width 40 the first test gives 16 and the second raises it to 24.
  if (out.x > width - 24) out.x = width - 24;
  if (out.x < 24) out.x = 24;
  if (out.y > height - 24) out.y = height - 24;
  if (out.y < 24) out.y = 24;
  return out;
}
