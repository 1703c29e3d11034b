// A real conveyor whose fullness a test chooses: one item of the length wanted, packed against
// the belt's end. Its items move only while a level prop and a current level are there, so
// the test holds both; the belt itself never generates a shape.
#pragma once

#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/elements/Trap.h"

namespace gametest {

// A power-up of a fixed length along the belt and no picture.
class CSizedPowerUp : public CPropTazelPowerUp {
 public:
  explicit CSizedPowerUp(float length) : m_fHalf(length * 0.5f) {}
  float GetFrontExtent() override { return m_fHalf; }
  float GetBackExtent() override { return m_fHalf; }
  float m_fHalf;
};

class CTestBelt : public CPropTazelShapeConveyor {
 public:
  static constexpr float kSpan = 100.0f;  // pixels of belt below the entry zone, no platform inset

  CTestBelt() {
    const FPoint path[] = {{0.0f, 0.0f}, {0.0f, kSpan + kEntryZone}};
    GetPolygonRef().Clear();
    GetPolygonRef().AppendPoints(path, 2);
    SetInitialPositionInt(CIntPair{0, 0});
    SetPosition(FPoint{0.0f, 0.0f});
    m_fMinShapeSpacing = 0.0f;
    SetEnabled(false);
  }
  // A share of the span without a platform inset; 1 and more stays full whatever the inset.
  // The belt's own update measures it.
  void Fill(float share) {
    GetLevelInProgressBoard()->ClearConveyor();
    const float length = share >= 1.0f ? 100.0f * kSpan : share * kSpan;
    if (length > 0.0f && AddItem(new CSizedPowerUp(length)))
      GetLevelInProgressBoard()->GetConveyorItem(0)->SetDistance(GetPathLength());
    Update(0.0f);
  }
  // How far below its path the belt shows its items: the trap's platform covers its end.
  float ItemDrop() {
    Update(0.0f);
    CWrappedPropOnConveyor* item = GetLevelInProgressBoard()->GetConveyorItem(0);
    if (!item) return 0.0f;
    FPoint at, onPath, origin;
    item->GetProp()->GetPosition(at);
    GetPositionAtDistance(item->GetDistance(), onPath);
    GetPosition(origin);
    return at.y - origin.y - onPath.y;
  }
};

// Brings a trap over the belt to the beginning of its fire in one update: the belt full, the
// platform down at once and no delay before the fire.
inline void BeginTrapFire(CPropTazelTrap& trap, CTestBelt& belt) {
  belt.Fill(1.0f);
  trap.m_ConveyorName = belt.GetName();
  trap.m_fPlatformDownRate = 1e6f;
  trap.m_fBeginFireDelay = 0.0f;
  trap.SetEnabled(true);
  trap.Update(1.0f / 64.0f);
}

}  // namespace gametest
