#include "game/ClickArea.h"

#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/Shape.h"
#include "game/ShapeSearch.h"
#include "game/manager/GameManager.h"
#include "platform/InputMessages.h"
#include "vector/Polygon2D.h"

namespace {

CClickAreaMiceView* g_pMice = nullptr;

constexpr float kDragStartSquared = 9.0f;

CPropTazelLevel* CurrentLevelProp() {
  return dynamic_cast<CPropTazelLevel*>(GetGameManager().GetLevelProp());
}

bool IsInArea(const FPoint& point) { return GetClickOnGlyphAreaPolygon().ContainsPoint(point.x, point.y); }

bool ContainsPointInSearch(const FPoint& point) { return IsInArea(point); }

}  // namespace

void SetClickAreaMiceView(CClickAreaMiceView* mice) { g_pMice = mice; }
CClickAreaMiceView* GetClickAreaMiceView() { return g_pMice; }

void InstallClickAreaForSearch() { SetClickAreaContainsHook(&ContainsPointInSearch); }

Polygon2D& GetClickOnGlyphAreaPolygon() {
  static Polygon2D s_Outline;
  CProp* prop = FindVisibleGameProp(CPropTazelClickOnGlyphArea::SGetClassInfo());
  if (!prop) return s_Outline;
  auto* area = static_cast<CPropTazelClickOnGlyphArea*>(prop);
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
  if (!message || !g_pMice) return;
  const uint32_t type = message->GetType();
  if (type != MouseDownMessageType() && type != MouseUpMessageType() && type != MouseMovedMessageType() &&
      type != MouseDoubleClickedMessageType())
    return;
  auto* mouseMessage = static_cast<CMouseMessage*>(message);
  const int32_t m = GetMessageMouseIndex(message);
  const FPoint p{static_cast<float>(mouseMessage->m_X), static_cast<float>(mouseMessage->m_Y)};
  const bool left = (mouseMessage->m_Buttons & 1) != 0;

  if (type == MouseDownMessageType() && left) {
    CTazelTrapView* trap = GetGameManager().GetTrap();
    CPropTazelShape* carried = g_pMice->GetShapeOnMouse(m);
    if (carried && trap && !trap->HasFireBegun()) {
      CPropTazelLevel* level = CurrentLevelProp();
      if (IsInArea(p) && level && GetCurrentLevelSet() && level->PlaceFittedShape(carried, false)) {
        g_pMice->SetPowerBuildShape(m, carried);
        g_pMice->SetShapeOnMouse(m, nullptr);
      }
    } else if (g_pMice->IsFalconAttachedToMouse(m) && IsInArea(p)) {
      CLevelInProgressBoard* board = GetLevelInProgressBoard();
      for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
        if (board->GetGlyphStatus(g)->m_Status != GLYPH_EDIT_PLAY) continue;
        CPropTazelShape* target = nullptr;
        for (uint32_t i = 0; i < board->GetNumPlacedShapes(g); ++i) {
          CPropTazelShape* piece = board->GetPlacedShape(g, i);
          if (piece && piece->HitTestPrimitives(p)) target = piece;
        }
        if (!target || g_pMice->IsPieceTargeted(target)) continue;
        g_pMice->LaunchFalconAt(target, g);
        g_pMice->SetFalconAttachedToMouse(m, false);
        g_pMice->ShowMenuCursor();
        break;
      }
      g_pMice->SetFalconAttachedToMouse(m, false);
    } else if (IsInArea(p)) {
      g_pMice->SetDragStart(m, p);
      g_pMice->SetPressedInArea(m, true);
    }
  } else if (type == MouseUpMessageType() && left) {
    g_pMice->SetPressedInArea(m, false);
    g_pMice->SetDragging(m, false);
    g_pMice->EndPowerBuild(m);
  } else if (type == MouseMovedMessageType()) {
    if (!g_pMice->IsDragging(m) && g_pMice->IsPressedInArea(m)) {
      const FPoint d = g_pMice->GetDragOffset(m, p);
      if (d.x * d.x + d.y * d.y > kDragStartSquared) g_pMice->SetDragging(m, true);
    }
    CPropTazelLevel* level = CurrentLevelProp();
    if (g_pMice->IsDragging(m) && level && GetCurrentLevelSet() && g_pMice->IsBoardDragOn()) {
      auto* moved = static_cast<CMouseMovedMessage*>(message);
      level->ScrollBoard(moved->m_Y - moved->m_PreviousY);
    }
  } else if (type == MouseDoubleClickedMessageType()) {
    g_pMice->SetFalconAttachedToMouse(m, false);
    if (left) {
      g_pMice->SetPressedInArea(m, false);
      g_pMice->SetDragging(m, false);
      g_pMice->EndPowerBuild(m);
    }
  }
}

IMPLEMENT_CLASS(CPropTazelClickOnGlyphArea, 1.0f, nullptr);
