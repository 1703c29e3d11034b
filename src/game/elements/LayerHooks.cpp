// What the game's elements answer for the engine below them, installed at program load.
#include <vector>

#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/ClickArea.h"
#include "game/Conveyor.h"
#include "game/GameServices.h"
#include "game/TazelGame.h"
#include "game/elements/Falcons.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/MouseParty.h"
#include "game/elements/TazelRank.h"
#include "game/elements/Trap.h"
#include "object/StaticInit.h"
#include "player/LevelInProgress.h"

namespace {

CIntPair ToPair(const FPoint& point) {
  return {static_cast<int32_t>(point.x), static_cast<int32_t>(point.y)};
}

// The conveyor's and the click area's view of the mice; falcons go through the visible
// falcon generator.
class CGameMiceView : public CConveyorMiceView, public CClickAreaMiceView {
 public:
  CPropTazelShape* GetShapeOnMouse(int32_t mouse) override { return MouseParty::GetShapeOnMouse(mouse); }
  void SetShapeOnMouse(int32_t mouse, CPropTazelShape* shape) override {
    MouseParty::SetShapeOnMouse(shape, mouse);
  }
  uint32_t GetNumCarriedShapes() override { return static_cast<uint32_t>(Carried().size()); }
  CPropTazelShape* GetCarriedShape(uint32_t index) override {
    const std::vector<CPropTazelShape*>& carried = Carried();
    return index < carried.size() ? carried[index] : nullptr;
  }
  void RecordShapeAction(int32_t kind, int32_t shapeKind) override {
    CLevelInProgress::GetInstance()->RecordShapeAction(kind, shapeKind);
  }
  void SetPowerBuildShape(int32_t mouse, CPropTazelShape* shape) override {
    MouseParty::SetPowerBuildShape(shape, mouse);
  }
  void EndPowerBuild(int32_t mouse) override { MouseParty::EndPowerBuild(mouse); }
  bool IsFalconAttachedToMouse(int32_t mouse) override { return MouseParty::IsFalconAttachedToMouse(mouse); }
  void SetFalconAttachedToMouse(int32_t mouse, bool attached) override {
    MouseParty::SetFalconAttachedToMouse(attached, mouse);
  }
  void SetDragStart(int32_t mouse, const FPoint& point) override {
    MouseParty::SetDragStart(ToPair(point), mouse);
  }
  FPoint GetDragOffset(int32_t mouse, const FPoint& point) override {
    (void)point;
    const CIntPair offset = MouseParty::GetDragOffset(mouse);
    return {static_cast<float>(offset.x), static_cast<float>(offset.y)};
  }
  bool IsDragging(int32_t mouse) override { return MouseParty::IsDragging(mouse); }
  void SetDragging(int32_t mouse, bool dragging) override { MouseParty::SetDragging(dragging, mouse); }
  bool IsPressedInArea(int32_t mouse) override { return MouseParty::IsPressedInArea(mouse); }
  void SetPressedInArea(int32_t mouse, bool pressed) override {
    MouseParty::SetPressedInArea(pressed, mouse);
  }
  bool IsPieceTargeted(CPropTazelShape* piece) override {
    CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator();
    return generator && generator->FindFalconTargeting(piece) != nullptr;
  }
  void LaunchFalconAt(CPropTazelShape* piece, uint32_t glyph) override {
    if (CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator())
      generator->SendFalconToBoardShape(glyph, piece);
  }
  bool SendFalconToConveyorShape(CPropTazelShapeConveyor* conveyor, CPropTazelShape* shape) override {
    CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator();
    return generator && generator->SendFalconToConveyorShape(conveyor, shape);
  }
  void ShowMenuCursor() override {
    CSequenceList& list = GetSequenceList();
    const int32_t index = list.Find("Menu Cursor");
    if (index >= 0) MouseParty::SetCurrentCursor(list.GetAt(index));
  }
  bool IsBoardDragOn() override { return GetTazelGame() && GetTazelGame()->DragsBoard(); }

 private:
  // The shapes the system mouse and the party's active mice carry.
  const std::vector<CPropTazelShape*>& Carried() {
    m_Carried.clear();
    if (CPropTazelShape* shape = MouseParty::GetShapeOnMouse(-1)) m_Carried.push_back(shape);
    if (MouseParty::IsEnabled())
      for (uint32_t i = 0; i < MouseParty::GetNumMice(); ++i)
        if (MouseParty::IsMouseActive(static_cast<int32_t>(i)))
          if (CPropTazelShape* shape = MouseParty::GetShapeOnMouse(static_cast<int32_t>(i)))
            m_Carried.push_back(shape);
    return m_Carried;
  }
  std::vector<CPropTazelShape*> m_Carried;
};

CGameMiceView g_MiceView;

void InstallElementHooks() {
  SetConveyorMiceView(&g_MiceView);
  SetClickAreaMiceView(&g_MiceView);
  SetGameList("TazelGamePlayMode", &GetPlayModeList());
  SetGameList("TazelRankStyleSheet", &GetRankStyleSheetList());
}

const CStaticInitCall s_InstallElementHooks(&InstallElementHooks);

}  // namespace
