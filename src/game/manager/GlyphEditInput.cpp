// The glyph editor's input in mode 3: the mouse on the board as the level prop hands it over,
// the wheel, typed keys, the cursor of each edit tool, picking and rubber-band selection, the
// decal and particle marker that follow the mouse, and the context menu.
#include <algorithm>
#include <cmath>

#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/GameServices.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "game/manager/GlyphShapeEditHost.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropButton.h"
#include "script/PropFrameSequence.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"
#include "ui/Cursors.h"
#include "ui/EditorToolHooks.h"
#include "ui/JWindow.h"
#include "ui/Menu.h"

namespace {

enum : int32_t {
  TOOL_PAINT = 1,
  TOOL_ERASE = 2,
  TOOL_SELECT = 3,
  TOOL_SHAPE = 4,
  TOOL_PARTICLE = 5,
  TOOL_DECAL = 6,
  TOOL_HAND = 7
};

// The order must match kCursorNames, because UpdateCursor uses these values as indices into the
// sequences found by those names.
enum : int32_t {
  CURSOR_PAINT = 0,
  CURSOR_ERASE,
  CURSOR_SELECTION_ACTION,
  CURSOR_SELECTION,
  CURSOR_SOMETHING_SELECTED,
  CURSOR_HAND_MOVE
};

const char* const kCursorNames[6] = {"cursor paint",
                                     "cursor erase",
                                     "cursor selection action",
                                     "cursor selection",
                                     "cursor something selected",
                                     "cursor hand move"};

// Sixty-four notches double the size. With Shift, one turn counts as ten notches, a factor of
// about 1.114.
constexpr float kWheelScaleNotch = 1.0108893f;  // 2^(1/64)

bool KeyDown(uint32_t scanCode) { return GetKeyboard()->IsKeyDown(scanCode); }
// Either of two keys counts. This reads the keyboard as it is now, which suits mouse input; typed
// characters carry their own modifiers instead.
bool ControlHeld() { return KeyDown(29) || KeyDown(285); }
bool ShiftHeld() { return KeyDown(42) || KeyDown(54); }

bool IsDecal(CProp* prop) { return dynamic_cast<CPropDecal*>(prop) != nullptr; }

// An index of 0 or less counts as not found and gives null, so callers can pass on the result of
// Find directly.
CSequence* SequenceAt(int32_t index) { return index > 0 ? GetSequenceList().GetAt(index) : nullptr; }

CSequence* SequenceNamed(const char* name) {
  return name ? SequenceAt(GetSequenceList().Find(name)) : nullptr;
}

CIntPair MousePosition() {
  int32_t x = 0, y = 0;
  GetMouse()->GetPosition(&x, &y);
  return CIntPair{x, y};
}

// Whether the point lies on one of the engine's windows.
bool IsOverWindow(const CIntPair& point) {
  CJWindow* root = GetGlyphEditorRootWindow();
  return root && root->ChildAtContentPoint(CJPoint{point.x, point.y}) != nullptr;
}

}  // namespace

// Picking

CProp* CGameManager::PickPropAt(int32_t x, int32_t y) {
  // Finds what a click at this point means: the topmost prop under it, or else the nearest
  // particle marker within reach. Hidden decals and markers are never returned.
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!glyph) return nullptr;
  const FPoint at = ToGlyph(FPoint{float(x), float(y)});
  const CIntPair point{int32_t(at.x), int32_t(at.y)};
  float best = 9e9f;
  CProp* found = nullptr;
  if (m_bShowParticles && m_PropLayer == 0) {
    // Distances stay squared, which is enough for comparing. Walking backwards with a strict
    // comparison lets the later marker win when two are equally near.
    for (uint32_t i = glyph->GetNumParticleMarkers(); i-- > 0;) {
      CPropPositionMarker* marker = glyph->GetParticleMarker(i);
      if (!marker) continue;
      FPoint p{0.0f, 0.0f};
      marker->GetPosition(p);
      const float dx = p.x - float(point.x), dy = p.y - float(point.y);
      const float distance = dx * dx + dy * dy;
      if (distance < best) {
        best = distance;
        found = marker;
      }
    }
  }
  const uint32_t kind = GetPropListKind();
  // A prop under the point beats a marker that is merely near it, and the walk from the end finds
  // the topmost prop first. The loop stops once best is 0, so a marker lying exactly on the point
  // wins over the props.
  for (uint32_t i = glyph->GetNumProps(kind); i-- > 0 && best != 0.0f;) {
    CProp* prop = glyph->GetProp(kind, i);
    if (!prop || (!m_bShowDecals && IsDecal(prop))) continue;
    if (prop->HitTestPoint(point)) {
      best = 0.0f;
      found = prop;
    }
  }
  // 256 is 16 squared: a marker 12 across and 10 down from the point (244) is picked, one at 12
  // and 11 (265) is not. A prop that was hit has distance 0 and passes.
  return best <= 256.0f ? found : nullptr;
}

// Adds to the selection without clearing it; OnMouseUp clears first unless Control is held. Props
// that are already selected are skipped, so a Control drag only extends the selection.
void CGameManager::RubberBandSelect(const CRect& rect) {
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!glyph) return;
  const FPoint origin = GetLevelOrigin();
  const CRect band{rect.left - int32_t(origin.x), rect.top - int32_t(origin.y),
                   rect.right - int32_t(origin.x), rect.bottom - int32_t(origin.y)};
  CGlyphSelection& selection = GetGlyphSelection();
  if (m_bShowParticles && m_PropLayer == 0) {
    for (uint32_t i = 0; i < glyph->GetNumParticleMarkers(); ++i) {
      CPropPositionMarker* marker = glyph->GetParticleMarker(i);
      if (!marker || selection.Contains(marker)) continue;
      FPoint p{0.0f, 0.0f};
      marker->GetPosition(p);
      // The left and top edges belong to the band, the right and bottom ones do not: from 10 to
      // 50, a marker at 10 is in and one at 50 is out.
      if (p.x >= float(band.left) && p.x < float(band.right) && p.y >= float(band.top) &&
          p.y < float(band.bottom))
        selection.Add(marker);
    }
  }
  const uint32_t kind = GetPropListKind();
  for (uint32_t i = 0; i < glyph->GetNumProps(kind); ++i) {
    CProp* prop = glyph->GetProp(kind, i);
    if (!prop || (!m_bShowDecals && IsDecal(prop)) || selection.Contains(prop)) continue;
    if (prop->HitTestRect(band)) selection.Add(prop);
  }
}

// The mouse

void CGameManager::PaintToolPress(uint32_t buttons, const FPoint& point) {
  // On layer 1 with shapes shown, the tool works on board cells. Otherwise it recolours the prop
  // under the mouse, so only then is one picked.
  const bool onCells = m_bShowShapes && m_PropLayer == 1;
  CProp* prop = onCells ? nullptr : PickPropAt(int32_t(point.x), int32_t(point.y));
  if (buttons & 1) {
    if (onCells) {
      // The undo point is made once, at the press. OnMouseMove goes on painting without another,
      // so one undo takes back the whole stroke.
      SaveUndoPoint(UNDO_NONE);
      PaintPrimitive(point);
      m_bLeftDragActive = 1;
    } else if (auto* shape = dynamic_cast<CPropShape*>(prop)) {
      SaveUndoPoint(UNDO_NONE);
      shape->m_FillColour = m_FillColour;
      shape->m_OutlineColour = m_OutlineColour;
      shape->m_fOutlineWidth = m_fLineWidth;
    } else if (auto* decal = dynamic_cast<CPropDecal*>(prop)) {
      SaveUndoPoint(UNDO_NONE);
      decal->m_Color = m_FillColour;
    }
  } else if (buttons & 2) {
    if (onCells) {
      SaveUndoPoint(UNDO_NONE);
      if (CPropTazelLevel* level = GetLevel()) level->RemoveBoardPrimitive(point);
      m_bRightDragActive = 1;
    } else if (auto* decal = dynamic_cast<CPropDecal*>(prop)) {
      // The right button takes the colour from the prop instead of giving it one. The glyph does
      // not change, so no undo point is needed.
      m_FillColour = decal->m_Color;
    } else if (auto* shape = dynamic_cast<CPropShape*>(prop)) {
      m_FillColour = shape->m_FillColour;
      m_OutlineColour = shape->m_OutlineColour;
      m_fLineWidth = shape->m_fOutlineWidth;
    }
  }
}

void CGameManager::EraseToolPress(uint32_t buttons, const FPoint& point) {
  if (!(buttons & 1)) return;
  if (m_bShowShapes && m_PropLayer == 1) {
    SaveUndoPoint(UNDO_NONE);
    if (CPropTazelLevel* level = GetLevel()) level->RemoveBoardPrimitive(point);
    m_bLeftDragActive = 1;
  } else {
    // DeleteProp ignores null and makes its own undo point, so a click on an empty place changes
    // nothing.
    DeleteProp(PickPropAt(int32_t(point.x), int32_t(point.y)));
  }
}

void CGameManager::SelectToolPress(uint32_t buttons, const FPoint& point) {
  if (buttons & 2) {
    OpenContextMenu(CIntPair{int32_t(point.x), int32_t(point.y)});
    return;
  }
  if (!(buttons & 1)) return;
  // The press point is kept as one corner of a possible rubber band; OnMouseUp supplies the other.
  m_RubberBandStartX = int32_t(point.x);
  m_RubberBandStartY = int32_t(point.y);
  m_fPressTimer = 0.0f;
  m_bLeftDragActive = 1;
  m_UndoCoalescingKey = UNDO_NONE;
  CProp* prop = PickPropAt(int32_t(point.x), int32_t(point.y));
  CGlyphSelection& selection = GetGlyphSelection();
  // Control switches a single prop in or out and starts no drag of the selection. As
  // m_bLeftDragActive stays set, moving on from here and letting go still draws a band that adds
  // to the selection.
  if (ControlHeld()) {
    if (prop) {
      if (selection.Contains(prop))
        selection.Remove(prop);
      else
        selection.Add(prop);
    }
    return;
  }
  if (!prop) {
    ClearSelection();
    return;
  }
  m_bDraggingSelection = 1;
  // Pressing a prop that is already selected keeps the whole selection, so that a group can be
  // dragged by any of its members.
  if (!selection.Contains(prop)) {
    ClearSelection();
    selection.Add(prop);
  }
}

void CGameManager::ShapeToolPress(uint32_t buttons, const FPoint& point) {
  CShapeEditHost* host = GetOrCreateShapeEditHost();
  if (buttons & 2) {
    if (host->HasShape()) host->MouseDown(1, point);
    return;
  }
  if (!(buttons & 1)) return;
  auto* under = dynamic_cast<CPropShape*>(PickPropAt(int32_t(point.x), int32_t(point.y)));
  // With no shape bound, the press takes the shape under the mouse or creates one there. The same
  // press then goes on to the host, so no second click is needed to start editing.
  if (!host->HasShape()) {
    if (!under) {
      SaveUndoPoint(UNDO_NONE);
      under = CreateShapeAt(point);
    }
    if (!under) return;
    BindShape(under);
    host->MouseDown(0, point);
    return;
  }
  // The host has first claim on a press. Only when it declines does the press choose another shape
  // or, on an empty place, end the editing; pressing the bound shape itself then changes nothing.
  if (host->MouseDown(0, point)) return;
  if (under && under != host->GetProp()) {
    BindShape(under);
  } else if (!under) {
    // The selection has to be cleared along with the host, or the next EditUpdate would find the
    // shape still selected and bind it again.
    host->ReleaseShape();
    ClearSelection();
  }
}

// In glyph edit mode the press is reported as used even for tools that do nothing with it here:
// the particle and decal tools act on release.
bool CGameManager::OnMouseDown(uint32_t buttons, const FPoint& point) {
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS) return false;
  switch (m_EditTool) {
    case TOOL_PAINT:
      PaintToolPress(buttons, point);
      break;
    case TOOL_ERASE:
      EraseToolPress(buttons, point);
      break;
    case TOOL_SELECT:
      SelectToolPress(buttons, point);
      break;
    case TOOL_SHAPE:
      ShapeToolPress(buttons, point);
      break;
    default:
      break;
  }
  return true;
}

bool CGameManager::OnMouseUp(uint32_t buttons, const FPoint& point) {
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS) return false;
  const bool left = (buttons & 1) != 0;
  switch (m_EditTool) {
    case TOOL_PAINT:
    case TOOL_ERASE:
    case TOOL_HAND:
      // Saving waits for the release, so a stroke over many cells writes the file once instead of
      // on each move.
      if (left) SaveCurrentLevelSet();
      break;
    case TOOL_SELECT:
      if (!left) break;
      if (m_bDraggingSelection) {
        SaveCurrentLevelSet();
      } else if (m_bLeftDragActive) {
        if (!ControlHeld()) ClearSelection();
        const int32_t x = int32_t(point.x), y = int32_t(point.y);
        // Sorts the corners, so a drag may go in any direction: from (50, 60) to (20, 10) gives a
        // band from (20, 10) to (50, 60).
        const CRect band{std::min(x, m_RubberBandStartX), std::min(y, m_RubberBandStartY),
                         std::max(x, m_RubberBandStartX), std::max(y, m_RubberBandStartY)};
        // A click without a drag spans nothing and selects nothing.
        if (band.left != band.right || band.top != band.bottom) RubberBandSelect(band);
      }
      break;
    case TOOL_SHAPE:
      if (m_pShapeEditHost && m_pShapeEditHost->HasShape()) m_pShapeEditHost->MouseUp(left ? 0 : 1, point);
      break;
    case TOOL_PARTICLE:
      if (left && m_pAttachedMarker) {
        CPropPositionMarker* marker = m_pAttachedMarker;
        // The pointer is given up before PlaceMarker takes over the object; otherwise EditUpdate
        // would go on moving a placed marker and later delete it. With the tool still active, the
        // next update makes a new one, so markers can be placed one after another.
        m_pAttachedMarker = nullptr;
        PlaceMarker(marker);
      }
      break;
    case TOOL_DECAL:
      if (left && m_pAttachedDecal) {
        CPropDecal* decal = m_pAttachedDecal;
        m_pAttachedDecal = nullptr;
        PlaceDecal(decal);
        if (m_pAttachedMarker) {
          CPropPositionMarker* marker = m_pAttachedMarker;
          m_pAttachedMarker = nullptr;
          PlaceMarker(marker);
        }
      }
      break;
    default:
      break;
  }
  // The flags are reset whatever the tool, so a tool change in the middle of a drag does not leave
  // one running.
  if (left) {
    m_bLeftDragActive = 0;
    m_bDraggingSelection = 0;
  }
  if (buttons & 2) m_bRightDragActive = 0;
  return true;
}

bool CGameManager::OnMouseMove(const FPoint& point, const FPoint& delta) {
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS) return false;
  switch (m_EditTool) {
    case TOOL_SELECT:
      if (m_bLeftDragActive && m_bDraggingSelection) {
        // Props move by whole pixels, so fractions are saved up: two moves of 0.6 give 0 and then
        // 1, and 0.2 is carried over. Without this, slow drags would lose distance.
        m_fMoveRemainderX += delta.x;
        m_fMoveRemainderY += delta.y;
        const int32_t dx = int32_t(m_fMoveRemainderX), dy = int32_t(m_fMoveRemainderY);
        if (dx != 0 || dy != 0) {
          MoveSelectionBy(dx, dy);
          m_fMoveRemainderX -= float(dx);
          m_fMoveRemainderY -= float(dy);
        }
      }
      break;
    case TOOL_PAINT:
      if (!m_bShowShapes) break;
      if (m_bLeftDragActive) PaintPrimitive(point);
      // Both drag flags are set only by presses on board cells, so a drag that began on a prop
      // paints and erases nothing.
      if (m_bRightDragActive)
        if (CPropTazelLevel* level = GetLevel()) level->RemoveBoardPrimitive(point);
      break;
    case TOOL_ERASE:
      if (m_bLeftDragActive && m_bShowShapes)
        if (CPropTazelLevel* level = GetLevel()) level->RemoveBoardPrimitive(point);
      break;
    case TOOL_SHAPE:
      if (m_pShapeEditHost && m_pShapeEditHost->HasShape()) m_pShapeEditHost->MouseMove(point, delta);
      break;
    default:
      break;
  }
  return true;
}

bool CGameManager::OnMouseDoubleClick(uint32_t buttons, const FPoint& point) {
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS) return false;
  if (m_EditTool == TOOL_SELECT && (buttons & 1)) EditPropertiesAt(int32_t(point.x), int32_t(point.y));
  return true;
}

// The result is false on every path, also when a tool has made use of the turn.
bool CGameManager::OnMouseWheel(int32_t delta, const FPoint& point) {
  if (m_Mode != MODE_LEVEL_EDIT_GLYPHS || delta == 0) return false;
  const bool control = ControlHeld();
  const bool shift = ShiftHeld();
  switch (m_EditTool) {
    case TOOL_SELECT:
      if (control) {
        const float notch = shift ? std::pow(kWheelScaleNotch, 10.0f) : kWheelScaleNotch;
        // A negative delta gives the inverse factor, so turning the wheel back undoes the same
        // number of notches, except where a decal's scale has met its limit.
        ScaleSelection(std::pow(notch, float(delta)));
      } else {
        // Three notches forward turn the selection by -3 degrees, or by -30 with Shift.
        RotateSelection(-float(delta) * (shift ? 10.0f : 1.0f));
      }
      break;
    case TOOL_DECAL:
      // Only the manager's own settings change here. UpdateAttachedDecal copies them to the decal
      // on the mouse, so there is no undo point and placed decals stay as they are.
      if (control)
        m_fDecalScale = std::clamp(m_fDecalScale + 0.05f * float(delta), 0.1f, 1.0f);
      else
        m_fDecalAngle -= 5.0f * float(delta);
      break;
    case TOOL_SHAPE:
      if (m_pShapeEditHost && m_pShapeEditHost->HasShape()) m_pShapeEditHost->Wheel(delta, point);
      break;
    default:
      break;
  }
  return false;
}

// Typed keys

void CGameManager::OnCharacterTyped(CCharacterTypedMessage* message) {
  // Keys are offered in a fixed order: the select tool's own keys, then the shape host, then the
  // Control commands. Whatever uses the key sets m_Handled and ends the search; the rest leave the
  // message open for other handlers.
  if (!message) return;
  const uint32_t key = message->m_Character;
  // The keys held when the character was typed, not now: they may be up again by now.
  const bool shift = (message->m_Modifiers & CKeyboard::MODIFIER_SHIFT) != 0;
  const bool control = (message->m_Modifiers & CKeyboard::MODIFIER_CONTROL) != 0;
  if (m_EditTool == TOOL_SELECT) {
    const int32_t step = shift ? 10 : 1;
    bool handled = true;
    switch (key) {
      case 5:
        MoveSelectedTop();
        break;
      case 14:
        MoveSelectedBottom();
        break;
      case 7:
        MoveSelectedUp();
        break;
      case 15:
        MoveSelectedDown();
        break;
      case 6:
        MoveSelectionBy(0, -step);
        break;
      case 10:
        MoveSelectionBy(0, step);
        break;
      case 11:
        MoveSelectionBy(-step, 0);
        break;
      case 12:
        MoveSelectionBy(step, 0);
        break;
      case 17:
        // Deleting still lets the key on to other handlers.
        DeleteSelection();
        handled = false;
        break;
      default:
        handled = false;
        break;
    }
    if (handled) {
      message->m_Handled = 1;
      return;
    }
  }
  // The host sees the key before the Control commands do, so while a shape is being edited it can
  // claim one that would otherwise copy or undo.
  if (m_EditTool == TOOL_SHAPE && m_pShapeEditHost && m_pShapeEditHost->HasShape() &&
      m_pShapeEditHost->Key(int32_t(key))) {
    message->m_Handled = 1;
    return;
  }
  // Letters typed with Control arrive as their place in the alphabet, as the menu titles confirm:
  // 1 is Ctrl-A, 3 is Ctrl-C, 22 is Ctrl-V. None of these codes appears in the select tool's
  // switch above.
  if (!control) return;
  CGlyphSelection& selection = GetGlyphSelection();
  switch (key) {
    case 1:
      SelectAll();
      break;
    case 3:
      // Returning here leaves the message unhandled, so a copy with nothing selected can still
      // serve another handler. Cut, and paste with an empty clipboard, do the same.
      if (selection.GetCount() == 0) return;
      CopySelection();
      break;
    case 4:
      ClearSelection();
      break;
    case 22: {
      if (m_Clipboard.empty()) return;
      const CIntPair mouse = MousePosition();
      PasteAt(mouse.x, mouse.y);
      break;
    }
    case 24:
      if (selection.GetCount() == 0) return;
      CutSelection();
      break;
    case 25:
      RedoOrComplain();
      break;
    case 26:
      if (shift)
        RedoOrComplain();
      else
        UndoOrComplain();
      break;
    default:
      return;
  }
  message->m_Handled = 1;
}

// The edit update

void CGameManager::UpdateCursor() {
  // The names are looked up once and the indices kept, as this runs on every edit update.
  if (!m_bCursorsLoaded) {
    m_bCursorsLoaded = true;
    for (int32_t i = 0; i < 6; ++i) m_CursorSequences[i] = GetSequenceList().Find(kCursorNames[i]);
  }
  const CIntPair mouse = MousePosition();
  int32_t which = -1;
  CSequence* cursor = nullptr;
  switch (m_EditTool) {
    case TOOL_PAINT:
      which = CURSOR_PAINT;
      break;
    case TOOL_ERASE:
      which = CURSOR_ERASE;
      break;
    case TOOL_SELECT:
      which = PickPropAt(mouse.x, mouse.y) ? CURSOR_SELECTION_ACTION : CURSOR_SELECTION;
      break;
    case TOOL_SHAPE:
      if (m_pShapeEditHost && m_pShapeEditHost->HasShape()) {
        const int32_t slot = m_pShapeEditHost->CursorAt(FPoint{float(mouse.x), float(mouse.y)});
        // The host answers with a slot number for the place under the mouse; with no positive
        // slot, cursor stays null and the cursor shown before remains.
        if (slot > 0) cursor = SequenceNamed(GetJWindowCursorName(slot));
      }
      break;
    case TOOL_PARTICLE:
    case TOOL_DECAL:
      which = CURSOR_SOMETHING_SELECTED;
      break;
    case TOOL_HAND:
      which = CURSOR_HAND_MOVE;
      break;
    default:
      break;
  }
  if (which >= 0) cursor = SequenceAt(m_CursorSequences[which]);
  // Comes after the tool's choice so that it wins: over a window the ordinary window cursor is
  // shown, whatever the tool.
  if (IsOverWindow(mouse)) cursor = SequenceNamed(GetJWindowCursorName(0));
  if (cursor) MouseParty::SetCurrentCursor(cursor);
}

void CGameManager::UpdateAttachedDecal(float seconds) {
  // Made on demand, with its picture taken from the visible button of that number: m_DecalIndex 3
  // looks for "decal button 3". The index is read only here, so a new choice shows once the
  // current decal has been placed or deleted. Without such a button the decal keeps its default
  // sequence.
  if (!m_pAttachedDecal) {
    m_pAttachedDecal = new CPropDecal();
    DString name;
    name.Format("decal button %d", m_DecalIndex);
    if (auto* button = dynamic_cast<CPropButton*>(GetPlayfieldStack().FindVisiblePropByName(name)))
      m_pAttachedDecal->m_FrameSequence = uint32_t(std::max(0, button->m_NormalSequence));
  }
  const CIntPair mouse = MousePosition();
  const FPoint at{float(mouse.x), float(mouse.y)};
  // The place stays in mouse coordinates while the decal is attached; PlaceDecal converts it.
  // Colour, angle and scale are copied on each update, so wheel turns and colour changes show at
  // once.
  m_pAttachedDecal->SetPosition(at);
  m_pAttachedDecal->SetInitialPosition(at);
  m_pAttachedDecal->m_Color = m_FillColour;
  m_pAttachedDecal->m_fInitialAngle = m_fDecalAngle;
  m_pAttachedDecal->m_fInitialScale = m_fDecalScale;
  m_pAttachedDecal->Update(seconds);
}

void CGameManager::UpdateAttachedMarker(float seconds) {
  if (m_pAttachedMarker && m_AttachedMarkerSystem != m_ParticleIndex) {
    // Another particle definition: the marker starts over with it.
    delete m_pAttachedMarker;
    m_pAttachedMarker = nullptr;
  }
  if (!m_pAttachedMarker) {
    // Index 0 means no particle system, and as the old marker was deleted above, nothing follows
    // the mouse then.
    if (m_ParticleIndex == 0) return;
    m_pAttachedMarker = new CPropPositionMarker();
    // Remembered so that the test above can notice when m_ParticleIndex changes.
    m_AttachedMarkerSystem = m_ParticleIndex;
    StartPropParticles(m_pAttachedMarker, m_ParticleIndex);
  }
  const CIntPair mouse = MousePosition();
  const FPoint at{float(mouse.x), float(mouse.y)};
  m_pAttachedMarker->SetPosition(at);
  m_pAttachedMarker->SetInitialPosition(at);
  m_pAttachedMarker->UpdateParticles(seconds);
}

void CGameManager::EditUpdate(float seconds) {
  UpdateCursor();
  if (m_EditTool == TOOL_SHAPE) {
    CShapeEditHost* host = GetOrCreateShapeEditHost();
    // Carries a selection over from the select tool: the first selected shape becomes the one
    // being edited. The loop ends right after BindShape, because that call rewrites the selection
    // being walked.
    if (!host->HasShape()) {
      for (CProp* prop : GetGlyphSelection().GetProps()) {
        if (auto* shape = dynamic_cast<CPropShape*>(prop)) {
          BindShape(shape);
          break;
        }
      }
    }
  }
  if (m_EditTool == TOOL_PARTICLE) UpdateAttachedMarker(seconds);
  if (m_EditTool == TOOL_DECAL) UpdateAttachedDecal(seconds);
  // An object that was never placed still belongs to the manager, so it is deleted as soon as
  // another tool is chosen.
  if (m_EditTool != TOOL_DECAL && m_pAttachedDecal) {
    delete m_pAttachedDecal;
    m_pAttachedDecal = nullptr;
  }
  if (m_EditTool != TOOL_PARTICLE && m_pAttachedMarker) {
    delete m_pAttachedMarker;
    m_pAttachedMarker = nullptr;
  }
}

// Property windows and the context menu

void CGameManager::EditPropertiesAt(int32_t x, int32_t y) {
  CProp* prop = PickPropAt(x, y);
  if (!prop) return;
  // The set is what gets saved when the window closes: the level inside it is held by no list.
  GetEditorService().OpenPropertyWindow(prop, GetCurrentLevelSet());
}

// Opens the menu at the press point and returns it, or null when there is no root window to hold
// it.
CJPopupMenu* CGameManager::OpenContextMenu(const CIntPair& point) {
  CJWindow* root = GetGlyphEditorRootWindow();
  if (!root) return nullptr;
  // The button state and the waiting presses are dropped, so that the click that opened the menu
  // does not also act on it.
  GetMouse()->SetButtonBits(0, ~0u);
  GetMouse()->TakePressedButtons();
  auto* menu = new CJPopupMenu(root);
  auto add = [menu](const char* title, std::function<void()> run, std::function<bool()> enabled = nullptr) {
    menu->AddEntry(new CJMenuEntry(menu, title, new CFunctionCommand(std::move(run), std::move(enabled)), 0));
  };
  // Passed as a function and not as a value, so the entries ask for the selection when the menu
  // needs the answer, not while it is being built.
  auto selected = [] { return GetGlyphSelection().GetCount() > 0; };
  // Copied out because the commands run after this call has returned, when the point reference may
  // be gone. Paste and Edit Properties therefore act where the menu was opened, not where the
  // mouse is by then.
  const int32_t x = point.x, y = point.y;
  add("Select All (Ctrl-A)", [this] { SelectAll(); });
  add(
      "Deselect All (Ctrl-D)", [this] { ClearSelection(); }, selected);
  menu->AddSeparator();
  add(
      "Copy Selected (Ctrl-C)", [this] { CopySelection(); }, selected);
  add(
      "Cut Selected (Ctrl-X)", [this] { CutSelection(); }, selected);
  add(
      "Paste (Ctrl-V)", [this, x, y] { PasteAt(x, y); }, [this] { return !m_Clipboard.empty(); });
  menu->AddSeparator();
  add(
      "Move Selected Up (PgUp)", [this] { MoveSelectedUp(); }, selected);
  add(
      "Move Selected Down (PgDn)", [this] { MoveSelectedDown(); }, selected);
  add(
      "Move Selected Top (Home)", [this] { MoveSelectedTop(); }, selected);
  add(
      "Move Selected Bottom (End)", [this] { MoveSelectedBottom(); }, selected);
  menu->AddSeparator();
  add(
      "Edit Properties", [this, x, y] { EditPropertiesAt(x, y); },
      [this, x, y] { return PickPropAt(x, y) != nullptr; });
  root->AddToTopLevel(menu, 0);
  return menu;
}
