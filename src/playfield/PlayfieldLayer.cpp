/*
 * Owns an ordered array of props and hands each phase of a frame, from messages and scripts to
 * updates and drawing, to them in array order. A visible layer named "background" can be
 * flattened: after a short countdown its drawn result is kept as a snapshot that becomes the
 * target's background, and the props are no longer drawn one by one. Starting scripts, covering or
 * uncovering the layout and opening the level editor drop the snapshot and restart the countdown.
 * The rest edits the array and finds related props by name.
 */
#include "playfield/PlayfieldLayer.h"

#include <vector>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "core/Application.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "script/Prop.h"
#include "script/PropPlugins.h"
#include "script/PropServices.h"

namespace {

// Set by RegisterProperties. Adding, removing and detaching props all go through it, so the class
// must be registered before any of them runs.
ArrayProperty* g_pPropArray = nullptr;

// True for a recorded prop while the ghost recorder plays in place of gameplay. The per-frame
// passes leave such props out; StartScripts, the layout notices and DrawEditor do not ask.
bool IsGhostSkipped(CProp* prop) {
  return GetGhostRecorder()->IsPlayingInsteadOfGameplay() && prop->IsRecordedForGhost();
}

// Accepts a null target, so LateUpdate can pass the current frame unchecked.
void MarkWholeTargetDirty(CDirtyRectFrame* target) {
  if (target) target->MarkDirty(5, nullptr);
}

// The number of trailing digits, never counting the first character.
uint32_t TrailingDigitCount(const DString& name) {
  // "Gate12" gives 2, but "2024" gives 3 because its first character is left out. A name that is
  // empty or one character long gives 0.
  const uint32_t length = name.GetLength();
  uint32_t count = 0;
  while (count + 1 < length) {
    uint16_t c = name.GetAt(length - 1 - count);
    if (c < '0' || c > '9') break;
    ++count;
  }
  return count;
}

}  // namespace

// The first of the transformed blit's smoothing switches.
bool IsLayerFlatteningOn() { return BlitXSmoothSwitchLayer != 0; }
void SetLayerFlatteningOn(bool on) { BlitXSmoothSwitchLayer = on ? 1 : 0; }

// "Gate9" becomes "Gate10" and "Gate09" also becomes "Gate10", since leading zeros are kept as
// digits. Without trailing digits the result is false and out is left untouched.
bool NextNameInSequence(const DString& name, DString& out) {
  const uint32_t digits = TrailingDigitCount(name);
  if (digits == 0) return false;
  const uint32_t length = name.GetLength();
  // Raised on the text with carry, so a run of any length works.
  DString number = name.Mid(length - digits, digits);
  std::string text(number.GetText());
  int i = static_cast<int>(text.size()) - 1;
  for (; i >= 0; --i) {
    if (text[i] == '9') {
      text[i] = '0';
    } else {
      ++text[i];
      break;
    }
  }
  // Only a run made up entirely of nines gets here: "99" has turned into "00" and becomes "100".
  if (i < 0) text.insert(text.begin(), '1');
  out = name.Left(length - digits);
  out += text.c_str();
  return true;
}

CPlayfieldLayer::CPlayfieldLayer() { ConstructOwnProperties(); }

CPlayfieldLayer::~CPlayfieldLayer() {
  // The current target may still have the snapshot as its background, so it is detached and
  // deleted before the layer goes away.
  ReleaseFlattenedFrame();
  DestructOwnProperties();
}

// Goes from the last entry to the first, so that a removal shifts only entries already checked.
void CPlayfieldLayer::AfterRead(CObjectSlot* replacementSlot) {
  CObject::AfterRead(replacementSlot);
  // Entries whose stored prop failed to load.
  for (uint32_t i = m_Props.m_Count; i-- > 0;)
    if (!m_Props.m_pData[i]) g_pPropArray->RemoveElementAt(this, i);
}

bool CPlayfieldLayer::KeepsObjectReferences() {
  for (uint32_t i = 0; i < m_Props.m_Count; ++i)
    if (CProp* prop = m_Props.m_pData[i]; prop && prop->KeepsObjectReferences()) return true;
  return false;
}

void CPlayfieldLayer::HandleMessage(CMessage* message) {
  // The number of rounds is fixed before the loop, so props added by a handler cannot prolong it.
  // The other passes over the props do the same.
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop || prop->IsMarkedForDeletion() || IsGhostSkipped(prop)) continue;
    prop->HandleMessage(message);
  }
}

// Unlike Update, this does not leave out props marked for deletion.
void CPlayfieldLayer::ExecuteScripts(float seconds) {
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop || IsGhostSkipped(prop)) continue;
    prop->ExecuteScript(seconds);
  }
}

void CPlayfieldLayer::Update(float seconds) {
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop || prop->IsMarkedForDeletion() || IsGhostSkipped(prop)) continue;
    prop->Update(seconds);
  }
}

// Props marked for deletion are included, which matches Draw: their particle system is still drawn
// after the prop itself no longer is.
void CPlayfieldLayer::UpdateParticles(float seconds) {
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop || IsGhostSkipped(prop)) continue;
    prop->UpdateParticles(seconds);
  }
}

// Must run before Draw. When the countdown stands at 1, the coming Draw may take it to 0 and
// flatten, hence the full repaint.
void CPlayfieldLayer::LateUpdate(float seconds) {
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop || prop->IsMarkedForDeletion() || IsGhostSkipped(prop)) continue;
    prop->LateUpdate(seconds);
    // Moved after its own update (by a later prop's update or its own late one): marked
    // before anything draws.
    prop->MarkMovedArea();
  }
  // The draw before the snapshot repaints everything the snapshot will hold.
  if (m_FlattenCountdown == 1) MarkWholeTargetDirty(GetCurrentDirtyRectFrame());
}

void CPlayfieldLayer::StartScripts() {
  // While a snapshot exists Draw skips the props, so anything the scripts change would stay
  // hidden.
  ReleaseFlattenedFrame();
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i)
    if (CProp* prop = GetProp(i)) prop->StartScript();
}

void CPlayfieldLayer::OnLayoutUncovered() {
  ReleaseFlattenedFrame();
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i)
    if (CProp* prop = GetProp(i)) prop->OnLayoutUncovered();
}

void CPlayfieldLayer::OnLayoutCovered() {
  ReleaseFlattenedFrame();
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i)
    if (CProp* prop = GetProp(i)) prop->OnLayoutCovered();
}

void CPlayfieldLayer::Draw() {
  // An invisible layer also leaves the flatten countdown where it is.
  if (!m_bIsVisible) return;
  bool flattenNow = false;
  if (IsLevelEditorWindowOpen()) {
    // Repeated on every draw while the editor is open, which holds the countdown at 2 and keeps
    // the props drawn live.
    ReleaseFlattenedFrame();
  } else if (!m_pFlattenedFrame && m_bFlattenIfNamedBackground) {
    // After a release the countdown is 2: the first draw takes it to 1, LateUpdate then marks the
    // whole target, and the second draw reaches 0 and flattens.
    --m_FlattenCountdown;
    if (m_FlattenCountdown < 1 && m_Name.CompareNoCaseToText("background") == 0) {
      // On only for the draw that ends up in the snapshot; it is switched off again once Flatten
      // has run.
      SetLayerFlatteningOn(true);
      flattenNow = true;
    }
  }
  if (!m_pFlattenedFrame) {
    CPropParticleService* particles = GetPropParticleService();
    const uint32_t count = m_Props.m_Count;
    for (uint32_t i = 0; i < count; ++i) {
      CProp* prop = GetProp(i);
      if (!prop || IsGhostSkipped(prop)) continue;
      CProp* system = particles ? particles->GetActiveSystemForProp(prop) : nullptr;
      // The value for a prop without a system matches neither order below. Order 0 puts the
      // particles beneath the prop, order 1 on top of it.
      const uint32_t order = system ? particles->GetDrawOrder(system) : 0xFFFFFFFFu;
      if (system && order == 0) system->Draw();
      if (!prop->IsMarkedForDeletion()) prop->Draw();
      if (system && order == 1) system->Draw();
    }
  } else {
    CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
    // The background is set and the target repainted only when another one is in place, so a
    // flattened layer costs nothing in an ordinary frame.
    if (target && target->GetBackground() != m_pFlattenedFrame) {
      target->SetBackground(m_pFlattenedFrame);
      MarkWholeTargetDirty(target);
    }
  }
  if (flattenNow) {
    // Has to follow the prop loop, because the snapshot is made from the target as drawn.
    Flatten();
    SetLayerFlatteningOn(false);
  }
}

// Works on a flattened layer too, since the snapshot is not consulted here.
void CPlayfieldLayer::DrawToolTips() {
  if (!m_bIsVisible) return;
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop || IsGhostSkipped(prop) || prop->IsMarkedForDeletion()) continue;
    prop->DrawToolTip();
  }
}

void CPlayfieldLayer::DrawEditor() {
  if (!m_bIsVisible) return;
  // A consumed key press suppresses the icons, lines and markers for this one call.
  if (GetKeyboard()->ConsumeKeyPress(0x23)) return;
  CPropParticleService* particles = GetPropParticleService();
  const uint32_t count = m_Props.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CProp* prop = GetProp(i);
    if (!prop) continue;
    if (IsLevelEditorWindowOpen() && GetGameRootState().m_bEditorReveal) {
      // Links a prop to its target with a translucent line, drawn before the icon so that the icon
      // lies over it.
      if (CProp* target = GetPropTarget(prop)) {
        if (CDirtyRectFrame* frame = GetCurrentDirtyRectFrame()) {
          FPoint from, to;
          target->GetPosition(from);
          prop->GetPosition(to);
          static const CColor s_Line = CColor::CColorRGBA(0, 190, 255, 120);
          frame->DrawLine(static_cast<int32_t>(from.x), static_cast<int32_t>(from.y),
                          static_cast<int32_t>(to.x), static_cast<int32_t>(to.y), s_Line, 1);
        }
      }
    }
    prop->DrawEditorIcon();
    if (particles && particles->HasPlugin(prop)) particles->DrawEditorMarker(prop);
  }
}

// Takes ownership, even on failure: when the array cannot grow the prop is deleted, so the caller
// must not use it afterwards. An index past the end appends; with 5 props, index 9 becomes 5.
void CPlayfieldLayer::AddProp(CProp* prop, uint32_t index) {
  if (!prop) return;
  const uint32_t count = m_Props.m_Count;
  const uint32_t at = index >= count ? count : index;
  g_pPropArray->SetCount(this, count + 1, static_cast<int32_t>(at));
  if (m_Props.m_Count != count + 1) {
    delete prop;  // the array could not grow
    return;
  }
  m_Props.m_pData[at] = prop;
  // Started only after it is stored, so the script already finds its prop in the layer.
  prop->StartScript();
}

// Takes ownership as AddProp does but does not start the script; that is left to StartScripts or
// the caller.
void CPlayfieldLayer::AppendProp(CProp* prop) {
  if (!prop) return;
  const uint32_t count = m_Props.m_Count;
  g_pPropArray->SetCount(this, count + 1);
  if (m_Props.m_Count != count + 1) {
    delete prop;
    return;
  }
  m_Props.m_pData[count] = prop;
}

void CPlayfieldLayer::RemovePropAt(uint32_t index) {
  if (index >= m_Props.m_Count) return;
  // The array's removal releases the slot, which deletes the prop.
  g_pPropArray->RemoveElementAt(this, index);
}

// A null argument would match an empty entry, which is why the callers here test for null first.
int32_t CPlayfieldLayer::IndexOf(CProp* prop) const {
  for (uint32_t i = 0; i < m_Props.m_Count; ++i)
    if (m_Props.m_pData[i] == prop) return static_cast<int32_t>(i);
  return -1;
}

void CPlayfieldLayer::DeleteProp(CProp* prop) {
  int32_t index = prop ? IndexOf(prop) : -1;
  if (index >= 0) RemovePropAt(static_cast<uint32_t>(index));
}

// Takes the prop out without deleting it, so ownership passes to the caller. A prop that is not in
// this layer is ignored.
void CPlayfieldLayer::DetachProp(CProp* prop) {
  int32_t index = prop ? IndexOf(prop) : -1;
  if (index < 0) return;
  m_Props.m_pData[index] = nullptr;  // the removal must not delete it
  g_pPropArray->RemoveElementAt(this, static_cast<uint32_t>(index));
}

// Entry i of from is the old index of the prop that moves to i: A, B, C with 2, 0, 1 becomes C, A,
// B. Everything is checked before anything moves, so false leaves the order as it was. A repeated
// index would lose one prop and own another twice.
bool CPlayfieldLayer::SetPropOrder(const uint32_t* from, uint32_t count) {
  if (count != m_Props.m_Count) return false;
  std::vector<uint8_t> taken(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    if (from[i] >= count || taken[from[i]]) return false;
    taken[from[i]] = 1;
  }
  std::vector<CProp*> before(m_Props.m_pData, m_Props.m_pData + count);
  for (uint32_t i = 0; i < count; ++i) m_Props.m_pData[i] = before[from[i]];
  return true;
}

bool CPlayfieldLayer::ContainsProp(CProp* prop) const { return prop && IndexOf(prop) >= 0; }

// The argument must not be null. Distances stay squared, so the starting limit leaves out
// namesakes some 94,868 units away or farther. Of two equally near, the earlier in the array wins.
CProp* CPlayfieldLayer::FindNearestNamesake(CProp* prop) {
  FPoint here;
  prop->GetPosition(here);
  float best = 9.0e9f;
  CProp* found = nullptr;
  for (uint32_t i = 0; i < m_Props.m_Count; ++i) {
    CProp* other = m_Props.m_pData[i];
    if (!other || other == prop || other->GetName().Compare(prop->GetName()) != 0) continue;
    FPoint there;
    other->GetPosition(there);
    const float dx = there.x - here.x, dy = there.y - here.y;
    const float distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      found = other;
    }
  }
  return found;
}

// Namesakes come before numbers: "Gate3" yields the nearest other "Gate3", and only without one
// "Gate4". If that is missing too, "Gate5" is not tried.
CProp* CPlayfieldLayer::FindNextPropInSequence(CProp* prop) {
  if (!prop) return nullptr;
  if (CProp* namesake = FindNearestNamesake(prop)) return namesake;
  DString next;
  if (!NextNameInSequence(prop->GetName(), next)) return nullptr;
  for (uint32_t i = 0; i < m_Props.m_Count; ++i) {
    CProp* other = m_Props.m_pData[i];
    if (other && other != prop && other->GetName().Compare(next) == 0) return other;
  }
  return nullptr;
}

CProp* CPlayfieldLayer::FindPropOfSameSeries(CProp* prop) {
  if (!prop) return nullptr;
  if (CProp* namesake = FindNearestNamesake(prop)) return namesake;
  const DString& name = prop->GetName();
  const uint32_t digits = TrailingDigitCount(name);
  if (digits == 0) return nullptr;
  // Never empty, because TrailingDigitCount leaves out the first character; an empty stem would
  // fit every name. Only the stem is compared, without regard to case, so "Gate3" accepts
  // "gate12".
  const DString stem = name.Left(name.GetLength() - digits);
  for (uint32_t i = 0; i < m_Props.m_Count; ++i) {
    CProp* other = m_Props.m_pData[i];
    if (other && other != prop && other->GetName().CompareNoCaseN(stem, stem.GetLength()) == 0) return other;
  }
  return nullptr;
}

void CPlayfieldLayer::Flatten() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  // Without a target the countdown stays below 1, so the next Draw tries again.
  if (!target) return;
  if (m_pFlattenedFrame) ReleaseFlattenedFrame();
  auto* snapshot = new CFrame;
  snapshot->CreateLike(target);
  m_pFlattenedFrame = snapshot;
  target->SetBackground(snapshot);
  MarkWholeTargetDirty(target);
}

void CPlayfieldLayer::ReleaseFlattenedFrame() {
  if (m_pFlattenedFrame) {
    CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
    // The target must let go of the frame before it is deleted, or it would keep a dangling
    // background.
    if (target && target->GetBackground() == m_pFlattenedFrame) {
      target->SetBackground(nullptr);
      MarkWholeTargetDirty(target);
    }
    delete m_pFlattenedFrame;
    m_pFlattenedFrame = nullptr;
  }
  // Reset even when there was no snapshot, so each call restarts the wait.
  m_FlattenCountdown = 2;
}

void CPlayfieldLayer::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CPlayfieldLayer, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(g_pPropArray = new ArrayProperty(
                        "Set Peices/Set Pieces", PROPERTY_OFFSET(CPlayfieldLayer, m_Props.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(CPlayfieldLayer, m_Props.m_Capacity),
                        sizeof(uint32_t), PROPERTY_OFFSET(CPlayfieldLayer, m_Props.m_pData), sizeof(CProp**),
                        "m_pPropArray", false,
                        new CObjectPointerProperty("Set Peices/Set Piece", 0, sizeof(CObject*), 0,
                                                   CProp::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(new CBoolProperty("Flatten If Named Background",
                                      PROPERTY_OFFSET(CPlayfieldLayer, m_bFlattenIfNamedBackground), 1, 0,
                                      kPropertyShown, 1, nullptr));
  info->AddProperty(new CBoolProperty("Is Visible", PROPERTY_OFFSET(CPlayfieldLayer, m_bIsVisible), 1, 0,
                                      kPropertyShown, 1, nullptr));
  info->AddProperty(new CBoolProperty("Is Selected In Editor",
                                      PROPERTY_OFFSET(CPlayfieldLayer, m_bIsSelectedInEditor), 1, 0,
                                      kPropertyHidden, 0, nullptr));
}

IMPLEMENT_CLASS(CPlayfieldLayer, 1.0f, &CPlayfieldLayer::RegisterProperties);
