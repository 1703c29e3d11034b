/*
 * Turns mouse messages over the glyph polygon into moves on the board, and tells whether a point
 * lies in that polygon. A left press is tried in order as fitting the carried shape, sending the
 * attached falcon at a placed piece, or starting a press that may become a drag. Later moves turn
 * the press into a drag that scrolls the board, and a release ends it. What lasts between messages
 * is kept in MouseParty under the mouse index, so one mouse's press does not disturb another's.
 */
#include "game/ClickArea.h"

#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/Shape.h"
#include "game/ShapeSearch.h"
#include "game/TazelGame.h"
#include "game/elements/Falcons.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Trap.h"
#include "game/manager/GameManager.h"
#include "platform/InputMessages.h"
#include "vector/Polygon2D.h"

namespace {

// Compared with a squared length, which spares the root: an offset of (3, 0) gives 9 and starts
// nothing, (3, 1) gives 10 and starts a drag.
constexpr float kDragStartSquared = 9.0f;

CPropTazelLevel* CurrentLevelProp() { return GetGameManager().GetLevelProp(); }

}  // namespace

bool IsPointInClickArea(const FPoint& point) {
  return GetClickOnGlyphAreaPolygon().ContainsPoint(point.x, point.y);
}

Polygon2D& GetClickOnGlyphAreaPolygon() {
  static Polygon2D s_Outline;
  CProp* prop = FindVisibleGameProp(CPropTazelClickOnGlyphArea::SGetClassInfo());
  if (!prop) return s_Outline;
  auto* area = static_cast<CPropTazelClickOnGlyphArea*>(prop);
  // Copying the prop's own points afresh keeps the offset below from adding up over calls. The
  // outline is one static object, so a reference kept from an earlier call changes with the next
  // one.
  s_Outline.CopyFrom(area->GetPolygonRef());
  FPoint at;
  area->GetPosition(at);
  const uint32_t count = s_Outline.GetCount();
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const FPoint p = s_Outline.GetPoint(i);
    s_Outline.SetPoint(i, p.x + at.x, p.y + at.y);
  }
  return s_Outline;
}

CPropTazelClickOnGlyphArea::CPropTazelClickOnGlyphArea() { ConstructOwnProperties(); }
CPropTazelClickOnGlyphArea::~CPropTazelClickOnGlyphArea() { DestructOwnProperties(); }

CPropTazelClickOnGlyphArea* CPropTazelClickOnGlyphArea::Cast(CObject* object) {
  return object && object->IsKindOf(SGetClassInfo()) ? static_cast<CPropTazelClickOnGlyphArea*>(object)
                                                     : nullptr;
}

void CPropTazelClickOnGlyphArea::HandleMessage(CMessage* message) {
  if (!message) return;
  const uint32_t type = message->GetType();
  if (type != MouseDownMessageType() && type != MouseUpMessageType() && type != MouseMovedMessageType() &&
      type != MouseDoubleClickedMessageType())
    return;
  auto* mouseMessage = static_cast<CMouseMessage*>(message);
  const int32_t m = GetMessageMouseIndex(message);
  const FPoint p{static_cast<float>(mouseMessage->m_X), static_cast<float>(mouseMessage->m_Y)};
  const bool left = (mouseMessage->m_Buttons & 1) != 0;

  if (type == MouseDownMessageType() && left) {
    CPropTazelTrap* trap = GetGameManager().GetTrap();
    CPropTazelShape* carried = MouseParty::GetShapeOnMouse(m);
    if (carried && trap && !trap->HasFireBegun()) {
      CPropTazelLevel* level = CurrentLevelProp();
      // The shape leaves the mouse only when the level could place it; otherwise it stays carried.
      if (IsPointInClickArea(p) && level && GetCurrentLevelSet() && level->PlaceFittedShape(carried, false)) {
        MouseParty::SetPowerBuildShape(carried, m);
        MouseParty::SetShapeOnMouse(nullptr, m);
      }
    } else if (MouseParty::IsFalconAttachedToMouse(m) && IsPointInClickArea(p)) {
      CLevelInProgressBoard* board = GetLevelInProgressBoard();
      CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator();
      for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
        if (board->GetGlyphStatus(g)->m_Status != GLYPH_EDIT_PLAY) continue;
        CPropTazelShape* target = nullptr;
        for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i) {
          CPropTazelShape* piece = board->GetPlacedShape(g, i);
          // There is no break here: where pieces overlap, the last one hit in placed order becomes
          // the target.
          if (piece && piece->HitTestPrimitives(p)) target = piece;
        }
        // A piece that a falcon is already after is passed over, and the search goes on with the
        // next glyph.
        if (!target || (generator && generator->FindFalconTargeting(target))) continue;
        if (generator) generator->SendFalconToBoardShape(g, target);
        MouseParty::SetFalconAttachedToMouse(false, m);
        MouseParty::ShowMenuCursor();
        break;
      }
      // This also runs when no piece was hit, so a click inside the area takes the falcon off the
      // mouse either way.
      MouseParty::SetFalconAttachedToMouse(false, m);
    } else if (IsPointInClickArea(p)) {
      MouseParty::SetDragStart(CIntPair{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)}, m);
      MouseParty::SetPressedInArea(true, m);
    }
  } else if (type == MouseUpMessageType() && left) {
    MouseParty::SetPressedInArea(false, m);
    MouseParty::SetDragging(false, m);
    MouseParty::EndPowerBuild(m);
  } else if (type == MouseMovedMessageType()) {
    if (!MouseParty::IsDragging(m) && MouseParty::IsPressedInArea(m)) {
      const CIntPair d = MouseParty::GetDragOffset(m);
      if (d.x * d.x + d.y * d.y > kDragStartSquared) MouseParty::SetDragging(true, m);
    }
    CPropTazelLevel* level = CurrentLevelProp();
    // The move that starts a drag already scrolls. Each message passes on just the step since the
    // previous one.
    if (MouseParty::IsDragging(m) && level && GetCurrentLevelSet() && GetTazelGame() &&
        GetTazelGame()->DragsBoard()) {
      auto* moved = static_cast<CMouseMovedMessage*>(message);
      level->ScrollBoard(moved->m_Y - moved->m_PreviousY);
    }
  } else if (type == MouseDoubleClickedMessageType()) {
    MouseParty::SetFalconAttachedToMouse(false, m);
    // A double click with another button drops the falcon but leaves a left press and its drag
    // alone.
    if (left) {
      MouseParty::SetPressedInArea(false, m);
      MouseParty::SetDragging(false, m);
      MouseParty::EndPowerBuild(m);
    }
  }
}

IMPLEMENT_CLASS(CPropTazelClickOnGlyphArea, 1.0f, nullptr);
