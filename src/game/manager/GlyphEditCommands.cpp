// The glyph editor's commands on the current glyph: selection, the manager's own clipboard,
// deletion, stacking order, moving, rotating and scaling, painting board cells, shapes,
// decals and particle markers. Each change saves an undo point first; nothing happens without
// a current glyph (or, where a command needs them, a selection or the level prop).
#include <algorithm>
#include <cmath>

#include "core/Message.h"
#include "core/ObjectFileNames.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/GameServices.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "game/manager/GlyphShapeEditHost.h"
#include "object/PropertyWindow.h"
#include "platform/InputMessages.h"
#include "player/LevelSetInfoCache.h"
#include "player/PlayerProfileSet.h"
#include "script/PropFrameSequence.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"

namespace {

// Pi / 180, so 90 degrees becomes about 1.5708. RotateSelection needs both units: decals store
// degrees, while shapes are turned by radians.
constexpr float kDegreesToRadiansForShapes = 0.017453292f;

// Finds whether an object is the container or is owned somewhere inside it.
class CContainsObject : public CPropertyVisitor {
 public:
  explicit CContainsObject(CObject* wanted) : m_pWanted(wanted) {}
  void VisitObject(CObject* object) override {
    if (object == m_pWanted) m_bFound = true;
  }
  // References are passed over on purpose: an object that is merely referred to does not belong to
  // the container and does not go away with it.
  void VisitReference(int32_t, CProperty*, void*) override {}
  bool m_bFound = false;

 private:
  CObject* m_pWanted;
};

// A null on either side counts as not inside, so ReleaseEditedObject can pass on whatever the
// property window or the shape host returns.
bool IsObjectInside(CObject* object, CObject* container) {
  if (!object || !container) return false;
  if (object == container) return true;
  CContainsObject visitor(object);
  container->Accept(&visitor);
  return visitor.m_bFound;
}

bool IsDecal(CProp* prop) { return dynamic_cast<CPropDecal*>(prop) != nullptr; }

// Sets the current and the initial position together, so that an edit leaves no difference between
// where a prop is and where it starts.
void SetPropPlace(CProp* prop, const FPoint& at) {
  prop->SetPosition(at);
  prop->SetInitialPosition(at);
}

}  // namespace

// Returns null when the level set, the level or the glyph is missing, which the commands take as
// the sign to do nothing. The index -1 asks the level for its current glyph instead of a numbered
// one.
CPropTazelGlyphStyleSheet* CGameManager::GetCurrentGlyph() {
  if (!GetCurrentLevelSet()) return nullptr;
  CPropTazelLevelStyleSheet* level = GetCurrentLevelStyleSheet();
  return level ? level->GetGlyph(-1) : nullptr;
}

CPropTazelLevel* CGameManager::GetLevel() {
  return dynamic_cast<CPropTazelLevel*>(m_pKeyProps[KEY_PROP_LEVEL]);
}

// Without a level prop the origin is (0, 0), and ToGlyph then returns its point unchanged.
FPoint CGameManager::GetLevelOrigin() {
  FPoint origin{0.0f, 0.0f};
  if (CProp* level = m_pKeyProps[KEY_PROP_LEVEL]) level->GetPosition(origin);
  return origin;
}

// Turns mouse coordinates into the glyph's own, which count from the level prop: with the level at
// (100, 40), the point (130, 90) becomes (30, 50). Prop positions in a glyph use this second form.
FPoint CGameManager::ToGlyph(const FPoint& point) {
  const FPoint origin = GetLevelOrigin();
  return FPoint{point.x - origin.x, point.y - origin.y};
}

// When nothing could be written the result is false and m_bUnsavedGlyphEdits keeps its value, so
// SaveGlyphEditsAtExit can still try again.
bool CGameManager::SaveCurrentLevelSet() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  // A set the player deleted in this run stays deleted: a save would write its file back.
  if (set == nullptr || set->IsDeleted() || !SaveObject(set)) return false;
  m_bUnsavedGlyphEdits = 0;
  // The selection lists a set that a run has not loaded from its summary: the summary follows
  // the file now, or a run that never lists the sets again leaves the old level count there.
  CLevelSetInfoCache::GetInstance()->Refresh(m_LevelSetIndex);
  return true;
}

void CGameManager::SaveGlyphEditsAtExit() {
  if (m_bUnsavedGlyphEdits) SaveCurrentLevelSet();
}

// Has to run before an object is deleted, while its pointer is still valid. The property window or
// the shape host may hold the object itself or something owned inside it, hence the containment
// test instead of a plain comparison.
void CGameManager::ReleaseEditedObject(CObject* object) {
  if (!object) return;
  CEditorService& editors = GetEditorService();
  if (IsObjectInside(editors.GetPropertyWindowObject(), object)) editors.OpenPropertyWindow(nullptr, nullptr);
  NotifyPropertyWindowObjectDeleted(object);
  if (m_pShapeEditHost && IsObjectInside(m_pShapeEditHost->GetProp(), object))
    m_pShapeEditHost->ReleaseShape();
}

// Selection and clipboard

void CGameManager::SelectAll() {
  CGlyphSelection& selection = GetGlyphSelection();
  // Clearing comes before the glyph check, so without a current glyph the result is an empty
  // selection, not the old one.
  ClearSelection();
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!glyph) return;
  // Particle markers count only on layer 0 and while they are shown. PickPropAt and
  // RubberBandSelect use the same test, which keeps hidden markers from being selected and then
  // moved or deleted unseen.
  if (m_bShowParticles && m_PropLayer == 0)
    for (uint32_t i = 0; i < glyph->GetNumParticleMarkers(); ++i) selection.Add(glyph->GetParticleMarker(i));
  const uint32_t kind = GetPropListKind();
  for (uint32_t i = 0; i < glyph->GetNumProps(kind); ++i) {
    CProp* prop = glyph->GetProp(kind, i);
    if (prop && (m_bShowDecals || !IsDecal(prop))) selection.Add(prop);
  }
}

void CGameManager::ClearSelection() { GetGlyphSelection().Clear(); }

// The clipboard owns clones, so later changes to the originals, or their deletion by CutSelection,
// do not reach it. With an empty selection the old contents stay; otherwise they are deleted and
// replaced.
void CGameManager::CopySelection() {
  const std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty()) return;
  for (CObject* object : m_Clipboard) delete object;
  m_Clipboard.clear();
  for (CProp* prop : props)
    if (CObject* clone = prop->Clone()) m_Clipboard.push_back(clone);
}

void CGameManager::CutSelection() {
  if (GetGlyphSelection().GetCount() == 0) return;
  // The copy must come first, because DeleteSelection destroys the props that are to be cloned.
  CopySelection();
  DeleteSelection();
}

// Pastes clones of the clipboard's own clones, so the same contents can be pasted again and again.
// The point is in mouse coordinates and matters only when the clipboard holds a single object.
void CGameManager::PasteAt(int32_t x, int32_t y) {
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (m_Clipboard.empty() || !glyph) return;
  SaveUndoPoint(UNDO_NONE);
  // Fetched again so that the rest works on the glyph that is current after the undo point, not on
  // a pointer taken before it.
  glyph = GetCurrentGlyph();
  ClearSelection();
  // One object lands at the point, kept on the board; several keep their copied places.
  FPoint at = ToGlyph(FPoint{float(x), float(y)});
  // With a board rectangle from 100 to 500, an x of 620 is held to 499 and becomes 399 within the
  // glyph. The inner std::max keeps the upper limit from falling below the lower one on an empty
  // board, which std::clamp does not allow.
  if (CPropTazelLevel* level = GetLevel()) {
    const CRect board = level->GetBoardRect();
    const int32_t cx = std::clamp(x, board.left, std::max(board.left, board.right - 1));
    const int32_t cy = std::clamp(y, board.top, std::max(board.top, board.bottom - 1));
    at = FPoint{float(cx - board.left), float(cy - board.top)};
  }
  const bool single = m_Clipboard.size() == 1;
  for (CObject* object : m_Clipboard) {
    if (auto* marker = dynamic_cast<CPropPositionMarker*>(object)) {
      if (m_PropLayer != 0) continue;
      auto* clone = dynamic_cast<CPropPositionMarker*>(marker->Clone());
      if (!clone) continue;
      if (single) SetPropPlace(clone, at);
      if (glyph->AddParticleMarker(clone) < 0) continue;
      // Markers are switched on, and the choice is stored in the profile, because a pasted marker
      // would otherwise stay out of reach of picking and selecting while they are hidden.
      m_bShowParticles = 1;
      if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("particles", 1);
      GetGlyphSelection().Add(clone);
      continue;
    }
    auto* prop = dynamic_cast<CProp*>(object);
    if (!prop) continue;
    CObject* made = prop->Clone();
    auto* clone = dynamic_cast<CProp*>(made);
    if (!clone) {
      delete made;
      continue;
    }
    // Recentring goes before placing, so that the position set on the next line is the one that
    // stands.
    if (auto* shape = dynamic_cast<CPropShape*>(clone)) shape->Recentre();
    if (single) SetPropPlace(clone, at);
    if (glyph->AddProp(GetPropListKind(), clone) < 0) continue;
    GetGlyphSelection().Add(clone);
  }
}

// Deletion

void CGameManager::RemoveFromGlyph(CPropTazelGlyphStyleSheet* glyph, CProp* prop) {
  // The order matters: the editors let go first, then the glyph and the selection drop the
  // pointer, and only then is the prop deleted. The callers have already checked that the glyph
  // holds the prop and have saved the undo point.
  ReleaseEditedObject(prop);
  if (auto* marker = dynamic_cast<CPropPositionMarker*>(prop)) glyph->RemoveParticleMarker(marker);
  glyph->RemoveProp(prop);
  GetGlyphSelection().Remove(prop);
  delete prop;
}

void CGameManager::DeleteSelection() {
  if (GetGlyphSelection().GetCount() == 0 || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_NONE);
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  for (CProp* prop : GetGlyphSelection().GetProps()) {
    // Only what the glyph holds is the glyph's to delete.
    if (glyph->FindProp(prop) >= 0) RemoveFromGlyph(glyph, prop);
  }
  ClearSelection();
  SaveCurrentLevelSet();
}

// Null is accepted, so EraseToolPress can pass on the result of PickPropAt even when nothing was
// hit. A prop that the current glyph does not hold is left alone, and no undo point is made for
// it.
void CGameManager::DeleteProp(CProp* prop) {
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!prop || !glyph || glyph->FindProp(prop) < 0) return;
  SaveUndoPoint(UNDO_NONE);
  RemoveFromGlyph(glyph, prop);
  SaveCurrentLevelSet();
}

// Moving, rotating, scaling

void CGameManager::MoveSelectionBy(int32_t dx, int32_t dy) {
  const std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  // The key marks this change as a move. SelectToolPress resets m_UndoCoalescingKey on each left
  // press, so that a new drag is not joined to the one before.
  SaveUndoPoint(UNDO_MOVE);
  for (CProp* prop : props) {
    FPoint at{0.0f, 0.0f};
    prop->GetPosition(at);
    SetPropPlace(prop, FPoint{at.x + float(dx), at.y + float(dy)});
    // Updating by zero seconds lets the prop and its particles take up the new place without any
    // time passing for them.
    prop->Update(0.0f);
    prop->UpdateParticles(0.0f);
  }
}

// The centre is the middle of the box around the props' positions, not their average and not their
// outlines: x values of 10, 20 and 60 give 35. With recentre set, shapes are recentred before
// their positions are read, so that those positions can be used for turning or scaling.
FPoint CGameManager::GetSelectionCentre(const std::vector<CProp*>& props, bool recentre) {
  if (props.empty()) return FPoint{0.0f, 0.0f};
  // The limits start far outside any board, so the first prop replaces all four.
  float left = 9e9f, top = 9e9f, right = -9e9f, bottom = -9e9f;
  for (CProp* prop : props) {
    if (recentre)
      if (auto* shape = dynamic_cast<CPropShape*>(prop)) shape->Recentre();
    FPoint at{0.0f, 0.0f};
    prop->GetPosition(at);
    left = std::min(left, at.x);
    right = std::max(right, at.x);
    top = std::min(top, at.y);
    bottom = std::max(bottom, at.y);
  }
  return FPoint{(left + right) * 0.5f, (top + bottom) * 0.5f};
}

// Turns each decal or shape on itself and also carries its position around the common centre, so
// that a group turns as one piece.
void CGameManager::RotateSelection(float degrees) {
  const std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_ROTATE);
  const FPoint centre = GetSelectionCentre(props, true);
  const float radians = degrees * kDegreesToRadiansForShapes;
  float s = 0.0f, c = 1.0f;
  TableSinCos(radians, &s, &c);
  for (CProp* prop : props) {
    if (auto* decal = dynamic_cast<CPropDecal*>(prop)) decal->m_fInitialAngle += degrees;
    if (auto* shape = dynamic_cast<CPropShape*>(prop)) shape->Rotate(radians);
    FPoint at{0.0f, 0.0f};
    prop->GetPosition(at);
    const float x = at.x - centre.x, y = at.y - centre.y;
    // With the centre at (100, 100), a prop at (110, 100) turned by 90 degrees lands at about
    // (100, 110). As y grows downwards, positive angles look clockwise.
    SetPropPlace(prop, FPoint{centre.x + x * c - y * s, centre.y + y * c + x * s});
  }
  // Turning can shift the middle of the box. Positions (0, 0), (10, 0) and (0, 10) have the centre
  // (5, 5), but after 45 degrees it is about (5, 1.46). Moving all props back by the difference
  // keeps the selection from wandering over many small turns.
  const FPoint moved = GetSelectionCentre(props, false);
  for (CProp* prop : props) {
    FPoint at{0.0f, 0.0f};
    prop->GetPosition(at);
    SetPropPlace(prop, FPoint{at.x + centre.x - moved.x, at.y + centre.y - moved.y});
  }
}

// Distances from the centre grow with the sizes: with the centre at x = 100, a factor of 2 takes a
// prop from 110 to 120. A single prop is its own centre and stays in place.
void CGameManager::ScaleSelection(float factor) {
  const std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_SCALE);
  const FPoint centre = GetSelectionCentre(props, true);
  for (CProp* prop : props) {
    // A decal's scale is held between 0.01 and 1, while its distance from the centre is not: one
    // at 0.8 scaled by 2 stops at 1.0 but still moves twice as far out.
    if (auto* decal = dynamic_cast<CPropDecal*>(prop))
      decal->m_fInitialScale = std::clamp(decal->m_fInitialScale * factor, 0.01f, 1.0f);
    if (auto* shape = dynamic_cast<CPropShape*>(prop)) shape->Scale(factor);
    FPoint at{0.0f, 0.0f};
    prop->GetPosition(at);
    SetPropPlace(prop, FPoint{centre.x + (at.x - centre.x) * factor, centre.y + (at.y - centre.y) * factor});
  }
}

// Stacking order: "up" is later in the list, drawn on top.

void CGameManager::SortSelectionByIndex(std::vector<CProp*>& props) {
  // The callers have checked that there is a glyph. The sorted order goes to the caller's vector
  // and to the stored selection alike, and entries with equal indices keep their order.
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  std::stable_sort(props.begin(), props.end(),
                   [glyph](CProp* a, CProp* b) { return glyph->FindProp(a) < glyph->FindProp(b); });
  GetGlyphSelection().SetProps(props);
}

void CGameManager::MoveSelectedUp() {
  std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_REORDER);
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  SortSelectionByIndex(props);
  // Starts with the topmost prop, so that selected neighbours do not swap with each other. With A
  // B C D and B, C selected, C passes D first and then B follows, which gives A D B C.
  for (auto it = props.rbegin(); it != props.rend(); ++it) {
    const int32_t before = glyph->FindProp(*it);
    glyph->MovePropLater(*it);
    // When the topmost prop is already at the end, none of the others move either, so they cannot
    // close up on it and change their spacing.
    if (glyph->FindProp(*it) == before) break;
  }
}

void CGameManager::MoveSelectedDown() {
  std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_REORDER);
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  SortSelectionByIndex(props);
  // The mirror of MoveSelectedUp: the lowest prop goes first, and if it cannot move the whole
  // group stays.
  for (CProp* prop : props) {
    const int32_t before = glyph->FindProp(prop);
    glyph->MovePropEarlier(prop);
    if (glyph->FindProp(prop) == before) break;
  }
}

void CGameManager::MoveSelectedTop() {
  std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_REORDER);
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  SortSelectionByIndex(props);
  // Going from the lowest to the highest keeps the order within the selection: A and C out of A B
  // C D give B D A C.
  for (CProp* prop : props) glyph->MovePropToEnd(prop);
}

void CGameManager::MoveSelectedBottom() {
  std::vector<CProp*> props = GetGlyphSelection().GetProps();
  if (props.empty() || !GetCurrentGlyph()) return;
  SaveUndoPoint(UNDO_REORDER);
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  SortSelectionByIndex(props);
  // Reversed for the same reason: each prop goes in front of the one before, so B and D out of A B
  // C D end as B D A C.
  for (auto it = props.rbegin(); it != props.rend(); ++it) glyph->MovePropToStart(*it);
}

// Board cells, shapes, decals, markers

void CGameManager::PaintPrimitive(const FPoint& point) {
  CPropTazelLevel* level = GetLevel();
  if (!level || !GetCurrentGlyph()) return;
  int32_t g = -1, index = -1;
  // A cell that already exists at the point only gets the current depth, so painting over it never
  // stacks a second cell on top.
  if (level->FindEditedGlyphPrimitiveAt(point, g, index)) {
    level->SetPrimitiveDepthAt(m_PrimitiveDepth, point);
    return;
  }
  CTazelGridType* grid = GetCurrentGridTypeObject();
  CTazelPrimitive* place =
      grid ? grid->FindTemplatePrimitiveAt(CIntPair{int32_t(point.x), int32_t(point.y)}) : nullptr;
  if (!place) return;
  // The grid's template cell only tells where a cell belongs. The new cell copies its grid
  // coordinates and position, so painted cells sit exactly on the grid wherever in the cell the
  // mouse was.
  CTazelPrimitive* cell = CreateBoardPrimitive(place->GetGridType(), place->GetGridU(), place->GetGridV(),
                                               place->GetGridW(), PRIMITIVE_FORCE_SCROLL);
  if (!cell) return;
  cell->SetPlayableDepth(m_PrimitiveDepth);
  cell->SetPosition(place->GetPositionRef().x, place->GetPositionRef().y);
  cell->RebuildOutline();
  // Nothing else holds the new cell yet, so one that does not lie well inside the board has to be
  // deleted here.
  if (!level->IsPrimitiveWellInsideBoard(cell)) {
    delete cell;
    return;
  }
  level->AddPrimitiveToEditedGlyph(cell);
}

// Saves no undo point of its own; ShapeToolPress does that before the call. The shape starts empty
// with the current colours and line width, and keeps its default texture when "tiling texture" is
// not found.
CPropShape* CGameManager::CreateShapeAt(const FPoint& point) {
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!glyph) return nullptr;
  auto* shape = new CPropShape();
  shape->m_Shape.Clear();
  SetPropPlace(shape, ToGlyph(point));
  shape->m_FillColour = m_FillColour;
  shape->m_OutlineColour = m_OutlineColour;
  shape->m_fOutlineWidth = m_fLineWidth;
  const int32_t texture = GetSequenceList().Find("tiling texture");
  if (texture > 0) shape->m_FillTexture = texture;
  if (glyph->AddProp(GetPropListKind(), shape) < 0) return nullptr;
  return shape;
}

// Makes the shape the only selected prop and hands it to the edit host, so that selection commands
// and point editing act on the same object. Null only clears the selection.
void CGameManager::BindShape(CPropShape* prop) {
  CShapeEditHost* host = GetOrCreateShapeEditHost();
  ClearSelection();
  if (!prop) return;
  GetGlyphSelection().Add(prop);
  host->SetShape(prop);
}

// Takes over the decal: the caller has given up its pointer, so without a glyph to receive it the
// decal is deleted. Its position still follows the mouse here and is converted to glyph
// coordinates before it is added.
void CGameManager::PlaceDecal(CPropDecal* decal) {
  if (!decal) return;
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!glyph) {
    delete decal;
    return;
  }
  SaveUndoPoint(UNDO_NONE);
  glyph = GetCurrentGlyph();
  FPoint at{0.0f, 0.0f};
  decal->GetPosition(at);
  SetPropPlace(decal, ToGlyph(at));
  if (glyph->AddProp(GetPropListKind(), decal) < 0) return;
  SaveCurrentLevelSet();
}

// Takes over the marker in the same way as PlaceDecal, then switches markers on so that the new
// one can be seen and picked.
void CGameManager::PlaceMarker(CPropPositionMarker* marker) {
  if (!marker) return;
  CPropTazelGlyphStyleSheet* glyph = GetCurrentGlyph();
  if (!glyph) {
    delete marker;
    return;
  }
  SaveUndoPoint(UNDO_NONE);
  glyph = GetCurrentGlyph();
  FPoint at{0.0f, 0.0f};
  marker->GetPosition(at);
  SetPropPlace(marker, ToGlyph(at));
  if (glyph->AddParticleMarker(marker) < 0) return;
  m_bShowParticles = 1;
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) profile->SetIntegerVariable("particles", 1);
}

// Undo with a word back

void CGameManager::UndoOrComplain() {
  // Undo returns false when it could not step back, and the player then hears the error sound
  // instead of nothing at all.
  if (Undo()) return;
  CPlaySoundMessage sound("Player Error.wav");
  SendMessageToHandlers(sound);
}

void CGameManager::RedoOrComplain() {
  if (Redo()) return;
  CPlaySoundMessage sound("Player Error.wav");
  SendMessageToHandlers(sound);
}
