/*
 * Plays a transition over one rectangle of the playfield by capturing two pictures of it, blending
 * them into an off-screen result and blitting that back. A marker's Draw calls CaptureFrame on the
 * transition prop it names, once for A and once for B. The prop's Draw starts the transition as
 * soon as both pictures exist and the prop is running, and from then on Update advances it and
 * decides about reverse and loop runs. Control therefore goes capture, Draw, Update, and Update
 * does nothing until a Draw has begun the run. Two script statements trigger a named transition
 * and hide background layers.
 */
#include "playfield/PropABTransition.h"

#include "blit/NormalBlitType.h"
#include "core/Application.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/ScreenFrame.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropDraw.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// The numbers are the values stored in m_WhichFrame, so they must agree with CaptureFrame, where 1
// selects B and anything else selects A.
const SStaticArrayPair kWhichFrames[] = {{0, "A Frame"}, {1, "B Frame"}, {0, nullptr}};
// The local static is built on the first call and lives until the program ends, so
// RegisterProperties can hand out its address whenever class registration happens to run.
CStaticArrayList& WhichFrameList() {
  static CStaticArrayList s_List(kWhichFrames);
  return s_List;
}

CPropABTransition* FindTransitionProp(const DString& name) {
  // The cast gives null both for an unknown name and for a prop of another class, so callers need
  // only one test.
  return dynamic_cast<CPropABTransition*>(GetPlayfieldStack().FindVisiblePropByName(name));
}

// The designers' marker: the named sequence's picture and a label under it.
void DrawMarker(CProp* prop, const char* sequenceName, const DString& label) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  FPoint at;
  prop->GetPosition(at);
  const int32_t sequenceIndex = GetSequenceList().Find(sequenceName);
  // Index 0 is treated like a failed lookup here, whereas the font lookup below accepts 0.
  CSequence* sequence = sequenceIndex > 0 ? GetSequenceList().GetAt(sequenceIndex) : nullptr;
  if (CFrame* frame = sequence ? sequence->GetFrameAtFraction(0.0f) : nullptr) {
    DrawPropFrame(target, frame, at.x, at.y, 0.0f, 1.0f, CColor::CColorRGBA(255, 255, 255, 255), 0, 0, 0);
    // Moves the label below the picture. Without a picture the label is drawn at the prop's own
    // position, 2 pixels down.
    at.y += static_cast<float>(frame->GetOffsetY() + frame->GetHeight());
  }
  const int32_t fontIndex = GetFontList().Find("EditorComboBox");
  if (CFont* font = fontIndex >= 0 ? GetFontList().GetAt(fontIndex) : nullptr)
    font->DrawText(target, static_cast<int32_t>(at.x), static_cast<int32_t>(at.y + 2.0f), label, 1, 0);
}

}  // namespace

CPropABTransition::CPropABTransition() { ConstructOwnProperties(); }
CPropABTransition::~CPropABTransition() { DestructOwnProperties(); }

// Copies the rectangle from the frame being drawn at this moment, so the picture holds only what
// was drawn before the call. Without a screen frame, or with corners that give a zero or negative
// size, the earlier snapshot stays as it was.
void CPropABTransition::CaptureFrame(uint32_t which) {
  CFrame& target = which == 1 ? m_FrameB : m_FrameA;
  const CRect area{m_UpperLeft.x, m_UpperLeft.y, m_LowerRight.x, m_LowerRight.y};
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  CDirtyRectFrame* screen = GetCurrentDirtyRectFrame();
  if (screen == nullptr || width <= 0 || height <= 0) return;
  if (!target.Create(width, height, 32)) return;
  // The source is in screen coordinates and the destination starts at 0, 0. Corners (100, 50) and
  // (500, 350) give a 400 by 300 snapshot.
  target.Blit(screen, area, CRect{0, 0, width, height}, GetNormalBlitType());
  // The result gets its size and first contents together with A, so it exists whenever
  // HasBothSnapshots holds and Draw can hand it to the transition. Capturing B leaves it alone.
  if (which != 1 && m_Result.Create(width, height, 32)) m_Result.BlitAt(&m_FrameA, 0, 0, GetNormalBlitType());
}

// Starts the first run from A to B. Draw calls this every time, and the flag keeps later calls
// from sending the transition back to its beginning; further runs go through StartNextRun.
void CPropABTransition::BeginOnce() {
  if (m_bBegun || m_pTransition == nullptr) return;
  m_bBegun = 1;
  m_pTransition->Start(&m_FrameA, &m_FrameB);
}

// Chooses the direction from the last run. With reverse and loop both on, the runs alternate A to
// B, B to A, A to B; with loop alone each run goes A to B.
void CPropABTransition::StartNextRun() {
  m_fSecondsSinceFinished = 0.0f;
  if (m_pTransition == nullptr) return;
  if (m_bLastRunForward && m_bReverse) {
    m_pTransition->Start(&m_FrameB, &m_FrameA);
    m_bLastRunForward = 0;
  } else {
    m_pTransition->Start(&m_FrameA, &m_FrameB);
    m_bLastRunForward = 1;
  }
}

void CPropABTransition::StartScript() {
  CProp::StartScript();
  // Sets the running state afresh, so a Trigger made before the script starts is overwritten. A
  // waiting prop draws nothing and the playfield shows through.
  m_bRunning = m_bWaitForTrigger ? 0 : 1;
}

void CPropABTransition::Update(float seconds) {
  CProp::Update(seconds);
  // Not begun: the transition has no frames to run on yet.
  if (m_pTransition == nullptr || !m_bRunning || !m_bBegun) return;
  // Finished is tested before the step, so the waiting time starts to count in the update after
  // the one that ended the run.
  if (!m_pTransition->IsFinished()) {
    if (!HasBothSnapshots()) return;
    m_pTransition->Update(seconds);
    // The screen redraws only what is marked: the rectangle changes with every step, the last
    // one included.
    if (GetDirtyRectDrawingSwitch())
      if (CDirtyRectFrame* screen = GetCurrentDirtyRectFrame()) {
        const CRect area{m_UpperLeft.x, m_UpperLeft.y, m_LowerRight.x, m_LowerRight.y};
        screen->MarkDirty(5, &area);
      }
    return;
  }
  // With neither option the transition stays finished, and Draw keeps showing its final picture.
  if (!m_bReverse && !m_bLoop) return;
  m_fSecondsSinceFinished += seconds;
  float threshold = 0.0f;
  // A forward run with reverse on waits the reverse time, even if looping is on too. With 2
  // seconds for reverse and 5 for loop, the way back starts 2 seconds after A to B ends, and the
  // next A to B starts 5 seconds after the way back ends.
  if (m_bLastRunForward && m_bReverse)
    threshold = m_fTimeBetweenReverse;
  else if (m_bLoop)
    threshold = m_fTimeBetweenLoops;
  if (m_fSecondsSinceFinished < threshold) return;
  // With reverse but no loop, the prop rests after the way back: the last run was not forward, so
  // nothing more is started.
  if (m_bLastRunForward || m_bLoop) StartNextRun();
}

void CPropABTransition::Draw() {
  CProp::Draw();
  // The snapshots may arrive in different draws, so this waits until both have a width; before
  // that the transition would have no pictures to start from.
  if (m_pTransition == nullptr || !HasBothSnapshots() || !m_bRunning) return;
  BeginOnce();
  // The transition paints into the off-screen result, whose origin is 0, 0, and only the blit
  // places it on the playfield. BeginOnce must come first because it gives the transition its two
  // frames.
  m_pTransition->Draw(&m_Result);
  if (CDirtyRectFrame* screen = GetCurrentDirtyRectFrame())
    screen->BlitAt(&m_Result, m_UpperLeft.x, m_UpperLeft.y, GetNormalBlitType());
}

void CPropABTransition::DrawEditorIcon() {
  CProp::DrawEditorIcon();
  DrawMarker(this, "ABTransition", GetName());
  // Outlines the area that CaptureFrame will copy, so a designer can see what the snapshots will
  // cover.
  if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame())
    target->DrawRectOutline(CRect{m_UpperLeft.x, m_UpperLeft.y, m_LowerRight.x, m_LowerRight.y},
                            CColor::CColorRGBA(255, 255, 255, 255));
}

void CPropABTransition::RegisterProperties(ClassInfo* info) {
  using P = CPropABTransition;
  info->AddProperty(new CObjectPointerProperty("Transition", PROPERTY_OFFSET(P, m_pTransition),
                                               sizeof(CObject*), 0, CABTransition::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CIntPairProperty("Upper Left Point", PROPERTY_OFFSET(P, m_UpperLeft),
                                         sizeof(CIntPair), 0, kPropertyShown, 0, 0, nullptr));
  // The default of 400, 300 repeats the member's initial value in the header; change both
  // together.
  info->AddProperty(new CIntPairProperty("Lower Right Point", PROPERTY_OFFSET(P, m_LowerRight),
                                         sizeof(CIntPair), 0, kPropertyShown, 400, 300, nullptr));
  info->AddProperty(new CBoolProperty("Should Wait For Trigger", PROPERTY_OFFSET(P, m_bWaitForTrigger), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CBoolProperty("Should Transition Reverse", PROPERTY_OFFSET(P, m_bReverse), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CFloatProperty("Time Between Transition Reverse", "",
                                       PROPERTY_OFFSET(P, m_fTimeBetweenReverse), sizeof(float), 0,
                                       kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CBoolProperty("Should Transition Loop", PROPERTY_OFFSET(P, m_bLoop), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CFloatProperty("Time Between Transition Loops", "",
                                       PROPERTY_OFFSET(P, m_fTimeBetweenLoops), sizeof(float), 0,
                                       kPropertyShown, 0.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CPropABTransition, 2.0f, &CPropABTransition::RegisterProperties);

// Takes the snapshot during drawing, so the marker's place in the drawing order decides what the
// picture contains: whatever is drawn after it is missing.
void CPropABTransitionMarker::Draw() {
  CProp::Draw();
  CPropABTransition* transition = FindTransitionProp(m_TransitionPropName);
  // If the named prop is not found, the marker stays and tries again at its next draw. With the
  // level editor open it also stays, so it is not lost from the level being edited.
  if (transition == nullptr || IsLevelEditorWindowOpen()) return;
  transition->CaptureFrame(m_WhichFrame != 0 ? 1 : 0);
  // One capture is enough. A marker that stayed would replace its snapshot at every draw, and an A
  // marker would also reset the result to A in the middle of a run.
  MarkForDeletion();
}

void CPropABTransitionMarker::DrawEditorIcon() {
  CProp::DrawEditorIcon();
  // The label is the name of the transition the marker serves, not the marker's own name.
  DrawMarker(this, m_WhichFrame == 0 ? "ATransitionMarker" : "BTransitionMarker", m_TransitionPropName);
}

void CPropABTransitionMarker::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("A B Transition Prop Name",
                                        PROPERTY_OFFSET(CPropABTransitionMarker, m_TransitionPropName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
  info->AddProperty(
      new CResourceReferenceProperty("Which Frame", PROPERTY_OFFSET(CPropABTransitionMarker, m_WhichFrame),
                                     sizeof(uint32_t), 0, &WhichFrameList(), kPropertyShown, "A Frame"));
}

IMPLEMENT_CLASS(CPropABTransitionMarker, 1.0f, &CPropABTransitionMarker::RegisterProperties);

void CStatementTriggerABTransition::Execute(ScriptExecutionContext&) {
  // Trigger only sets the running flag, so triggering before the snapshots exist makes the
  // transition begin later, in the first Draw that has both. Triggering again does not restart a
  // run.
  if (CPropABTransition* transition = FindTransitionProp(m_PropName)) transition->Trigger();
}

void CStatementTriggerABTransition::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("A B Transition Prop Name",
                                        PROPERTY_OFFSET(CStatementTriggerABTransition, m_PropName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CStatementTriggerABTransition, 1.0f, &CStatementTriggerABTransition::RegisterProperties);

// Looks in the background layout and carries on after a match, so several layers sharing the name
// are all hidden.
void CStatementHideLayer::Execute(ScriptExecutionContext&) {
  CPlayfieldLayout* layout = GetPlayfieldStack().GetBackgroundLayout();
  if (layout == nullptr) return;
  for (uint32_t i = 0; i < layout->GetLayerCount(); ++i) {
    CPlayfieldLayer* layer = layout->GetLayer(i);
    if (layer != nullptr && layer->GetName().Compare(m_LayerName) == 0) layer->SetVisible(false);
  }
}

void CStatementHideLayer::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Layer Name", PROPERTY_OFFSET(CStatementHideLayer, m_LayerName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CStatementHideLayer, 1.0f, &CStatementHideLayer::RegisterProperties);
