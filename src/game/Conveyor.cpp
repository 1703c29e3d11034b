/*
 * Runs the belt that feeds shapes and power-ups to the players. The items are kept by the board,
 * ordered from the one nearest the path's end (index 0) to the newest, each in a wrapper that
 * holds its distance along the path. Update advances the generation clock, may add a shape at the
 * start, then moves the items from front to back; the move leaves behind the free end, packed
 * length and entry flag that the next Update's generation reads. Mouse presses take items off, put
 * a carried shape back or aim a falcon at a shape.
 */
#include "game/Conveyor.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "frame/DirtyRectFrame.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeSearch.h"
#include "game/elements/Falcons.h"
#include "game/elements/GamePlayMode.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// The style sheet holds the level's settings, while CurrentLevelProp gives the live level prop.
// Either can be null between levels, so the callers check the one they use, or both.
CPropTazelLevelStyleSheet* CurrentLevel() {
  return GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
}

CPropTazelLevel* CurrentLevelProp() { return GetGameManager().GetLevelProp(); }

int32_t CountIn(const std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t kind) {
  for (const auto& pair : pairs)
    if (pair.first == kind) return pair.second;
  // A kind that is not in the list counts as 0, so callers need no separate lookup.
  return 0;
}

// One planned place in a put-back: distance and extents.
struct SSlot {
  // On the path, upper reaches from d towards the start and lower towards the end, so an item
  // covers d - upper to d + lower.
  float d, upper, lower;
};

// Pushes items towards the start (index from k up) until every gap holds its spacing.
void SpreadTowardsStart(std::vector<SSlot>& slots, size_t k, float spacing) {
  // One pass is enough: each gap is measured after the item ahead of it has already moved, so a
  // push carries on down the line until it meets a gap that is wide enough.
  for (size_t i = k; i + 1 < slots.size(); ++i) {
    const float need = slots[i].upper + slots[i + 1].lower + spacing;
    const float gap = slots[i].d - slots[i + 1].d;
    if (gap < need) slots[i + 1].d -= need - gap;
  }
}

}  // namespace

SShapeGenerationValues GetShapeGenerationValues() {
  // The mode is read without a null check, so a current game play mode must exist before this is
  // called.
  const CTazelGamePlayMode* mode = GetCurrentGamePlayMode();
  SShapeGenerationValues values;
  // Both tables have five entries, one for each generate rate from 0 to 4; GetGenerationInterval
  // refuses higher rates before it indexes them.
  for (int i = 0; i < 5; ++i) {
    values.m_fNormal[i] = mode->m_fNormal[i];
    values.m_fAccelerated[i] = mode->m_fAccelerated[i];
  }
  values.m_fChanceToGivePlayableNotPresent = mode->m_fChanceToGivePlayableNotPresent;
  values.m_fChanceToGiveRandomShape = mode->m_fChanceToGiveRandomShape;
  values.m_bRandomShapeMustBePlayable = mode->m_bRandomShapeMustBePlayable != 0;
  values.m_TicketsForShapeMagic = mode->m_TicketsForShapeMagic;
  return values;
}

// Wrapper.

CWrappedPropOnConveyor::CWrappedPropOnConveyor() { ConstructOwnProperties(); }
CWrappedPropOnConveyor::~CWrappedPropOnConveyor() { DestructOwnProperties(); }

// Gives null for null and for props that are neither shape nor power-up. The getters below rely on
// this when they cast what they hold.
CWrappedPropOnConveyor* CWrappedPropOnConveyor::Wrap(CProp* prop) {
  if (!prop || !(prop->IsKindOf(CPropTazelShape::SGetClassInfo()) ||
                 prop->IsKindOf(CPropTazelPowerUp::SGetClassInfo())))
    return nullptr;
  auto* wrapper = new CWrappedPropOnConveyor;
  wrapper->m_pWrapped = prop;
  return wrapper;
}

CProp* CWrappedPropOnConveyor::GetProp() const { return static_cast<CProp*>(m_pWrapped); }

CPropTazelShape* CWrappedPropOnConveyor::GetShape() const {
  return m_pWrapped && m_pWrapped->IsKindOf(CPropTazelShape::SGetClassInfo())
             ? static_cast<CPropTazelShape*>(m_pWrapped)
             : nullptr;
}

CPropTazelPowerUp* CWrappedPropOnConveyor::GetPowerUp() const {
  return m_pWrapped && m_pWrapped->IsKindOf(CPropTazelPowerUp::SGetClassInfo())
             ? static_cast<CPropTazelPowerUp*>(m_pWrapped)
             : nullptr;
}

CProp* CWrappedPropOnConveyor::Release() {
  CProp* prop = GetProp();
  // The pointer is cleared before the wrapper goes, so that its destruction does not reach the
  // prop, which now belongs to the caller. The wrapper must already be detached from the board,
  // since it deletes itself here.
  m_pWrapped = nullptr;
  delete this;
  return prop;
}

// Reach towards the start of the path. With nothing wrapped both extents are 0, a case MoveItems
// has to treat apart.
float CWrappedPropOnConveyor::GetUpperExtent() const {
  if (CPropTazelShape* shape = GetShape()) return shape->GetUpperExtent();
  if (CPropTazelPowerUp* powerUp = GetPowerUp()) return powerUp->GetFrontExtent();
  return 0.0f;
}

float CWrappedPropOnConveyor::GetLowerExtent() const {
  if (CPropTazelShape* shape = GetShape()) return shape->GetLowerExtent();
  if (CPropTazelPowerUp* powerUp = GetPowerUp()) return powerUp->GetBackExtent();
  return 0.0f;
}

void CWrappedPropOnConveyor::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CObjectPointerProperty("Wrapped Object", PROPERTY_OFFSET(ThisClass, m_pWrapped),
                                               sizeof(CObject*), 0, CObject::SGetClassInfo(),
                                               kPropertyShown));
  // The distance is registered as run-time state, because the belt itself sets it on every move.
  info->AddProperty(CFloatPropertyWithUnits("Debug/Distance", "pixels",
                                            PROPERTY_OFFSET(ThisClass, m_fDistance), sizeof(float), 0,
                                            kPropertyRunTimeState, 0.0f, nullptr, 0.0f, 0.0f, 1.0f));
}

IMPLEMENT_CLASS(CWrappedPropOnConveyor, 1.0f, &CWrappedPropOnConveyor::RegisterProperties);

// Conveyor.

CPropTazelShapeConveyor::CPropTazelShapeConveyor() { ConstructOwnProperties(); }

CPropTazelShapeConveyor::~CPropTazelShapeConveyor() {
  delete m_pSearch;
  DestructOwnProperties();
}

void CPropTazelShapeConveyor::PlayAudio(int32_t index) {
  // An index of 0 or less means no sound was chosen, and nothing is played.
  if (index > 0) GetAudioList().PlayAudio(index, CAudioPlayParams{});
}

LargestPossibleShapeMagic* CPropTazelShapeConveyor::GetSearch() {
  // Made on first use, then shared by the generation and counting methods below; the destructor
  // deletes it.
  if (!m_pSearch) m_pSearch = new LargestPossibleShapeMagic;
  return m_pSearch;
}

// Path distances turn into points relative to this origin. To place an item, add the point from
// GetPositionAtDistance to it; to find a distance from a position, subtract it first, as PutBack
// does.
FPoint CPropTazelShapeConveyor::Origin() {
  FPoint at;
  GetPosition(at);
  return FPoint{at.x, at.y + m_fVerticalOffset};
}

// Height on the screen from the entry zone down to the last path point, used as the full length in
// the fullness ratios. An empty path counts its last point as 0, so the result can be zero or
// negative; the callers test for that before they divide.
float CPropTazelShapeConveyor::GetSpan() {
  const Polygon2D& path = GetPolygonRef();
  const float last = path.GetCount() ? path.GetPoint(path.GetCount() - 1).y : 0.0f;
  FPoint at;
  GetPosition(at);
  return last + m_fVerticalOffset + at.y - kEntryZone;
}

bool CPropTazelShapeConveyor::AddItem(CProp* prop) {
  CWrappedPropOnConveyor* item = CWrappedPropOnConveyor::Wrap(prop);
  if (!item) return false;
  // New items start at distance 0 and go in at the highest index, which keeps the board's list
  // sorted from the path's end to its start.
  item->SetDistance(0.0f);
  prop->SetPosition(Origin());
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  if (!board->InsertConveyorItem(board->GetNumConveyorItems(), item)) return true;
  // The clock restarts here and not where generation is attempted, so an attempt that yields no
  // shape leaves it running and the next Update tries again.
  board->m_fSecondsSinceGeneration = 0.0f;
  return true;
}

void CPropTazelShapeConveyor::Reset() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  board->ClearConveyor();
  m_bPowerUpRequested = false;
  // The clock starts at the value that GetGenerationInterval gives as its longest wait, so the
  // first shape need not wait a whole interval. An Update with the belt stopped sets it to 0, and
  // then the normal wait applies.
  board->m_fSecondsSinceGeneration = kNever;
  ResetTimers();
}

void CPropTazelShapeConveyor::ResetTimers() {
  // Update spends the pause before it lets the clock run. With frames of 0.016 seconds the first
  // running frame brings it to -0.006, and the clock advances from the second frame on.
  m_fPause = 0.01f;
  m_bEnabled = true;
  m_MinChainLightningPercent = 0;
}

float CPropTazelShapeConveyor::GetFullness() {
  const float span = GetSpan();
  // Written as negated comparisons, so a value that is not a number also ends as 0 rather than
  // reaching the division.
  if (!(m_fPackedLength > 0.0f) || !(span > 0.0f)) return 0.0f;
  return std::clamp(m_fPackedLength / span, 0.0f, 1.0f);
}

// Adds up the sizes of the items wherever they are on the belt, without the spacing between them.
// GetFullness instead measures the packed run at the end. This ratio is not clamped and can pass
// 1.
float CPropTazelShapeConveyor::GetItemFullness() {
  const float span = GetSpan();
  if (!(span > 0.0f)) return 0.0f;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  float sum = 0.0f;
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (CWrappedPropOnConveyor* item = board->GetConveyorItem(i))
      sum += item->GetUpperExtent() + item->GetLowerExtent();
  return sum / span;
}

float CPropTazelShapeConveyor::GetPowerUpFullness() {
  const float span = GetSpan();
  if (!(span > 0.0f)) return 0.0f;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  float sum = 0.0f;
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
    // Shapes are left out, so this is the share of the belt that power-ups take up.
    if (item && item->GetPowerUp()) sum += item->GetUpperExtent() + item->GetLowerExtent();
  }
  return std::clamp(sum / span, 0.0f, 1.0f);
}

// Seconds to wait between shapes. A belt packed to the full, a missing level or a rate outside the
// tables gives kNever.
float CPropTazelShapeConveyor::GetGenerationInterval() {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (GetFullness() >= 1.0f || !CurrentLevelProp() || !level) return kNever;
  const uint32_t rate = level->m_ConveyorGenerateRate;
  if (rate > 4) return kNever;
  const SShapeGenerationValues values = GetShapeGenerationValues();
  // Either condition is enough to speed up: a belt too empty, or too few playable shapes at hand.
  // The level's limit is a percentage: at 30, items that cover 0.25 of the span speed generation
  // up, and items that cover 0.35 do not.
  const bool accelerated =
      GetItemFullness() < level->m_fMaxConveyorFullnessForAcceleratedGeneration * 0.01f ||
      CountPlayableShapesInPlay() < level->m_AccelerateWhenPlayableIsLess;
  return accelerated ? values.m_fAccelerated[rate] : values.m_fNormal[rate];
}

uint32_t CPropTazelShapeConveyor::CountPlayableShapesInPlay() {
  std::vector<int32_t> playable;
  GetSearch()->GetPlayable(playable, nullptr);
  auto isPlayable = [&](CPropTazelShape* shape) {
    return shape &&
           std::find(playable.begin(), playable.end(), shape->GetStyleSheetIndex()) != playable.end();
  };
  uint32_t count = 0;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (isPlayable(board->GetConveyorItem(i)->GetShape())) ++count;
  // Shapes carried on a mouse count too, as players can still place them.
  for (uint32_t i = 0, n = MouseParty::GetNumCarriedShapes(); i < n; ++i)
    if (isPlayable(MouseParty::GetCarriedShape(i))) ++count;
  return count;
}

uint32_t CPropTazelShapeConveyor::CountShapesInPlay(int32_t kind) {
  auto counts = [&](CPropTazelShape* shape) {
    // Kind 0 stands for no particular kind, so it counts every shape on the belt and on the mice.
    return shape && (kind == 0 || shape->GetStyleSheetIndex() == kind);
  };
  uint32_t count = 0;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (counts(board->GetConveyorItem(i)->GetShape())) ++count;
  for (uint32_t i = 0, n = MouseParty::GetNumCarriedShapes(); i < n; ++i)
    if (counts(MouseParty::GetCarriedShape(i))) ++count;
  return count;
}

// Power-ups are passed over: GetShape gives null for them.
bool CPropTazelShapeConveyor::IsPointOnBeltShape(const FPoint& point) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape();
    if (shape && shape->HitTestPrimitives(point)) return true;
  }
  return false;
}

void CPropTazelShapeConveyor::GetKindsInPlay(std::vector<std::pair<int32_t, int32_t>>& out) {
  out.clear();
  auto add = [&](CPropTazelShape* shape) {
    if (!shape) return;
    for (auto& pair : out)
      if (pair.first == shape->GetStyleSheetIndex()) {
        // The number kept for a kind is its primitives, not its shapes: two shapes of one kind
        // with 4 primitives each give a single pair with 8.
        pair.second += static_cast<int32_t>(shape->GetPrimitiveCount());
        return;
      }
    out.emplace_back(shape->GetStyleSheetIndex(), static_cast<int32_t>(shape->GetPrimitiveCount()));
  };
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) add(board->GetConveyorItem(i)->GetShape());
  for (uint32_t i = 0, n = MouseParty::GetNumCarriedShapes(); i < n; ++i) add(MouseParty::GetCarriedShape(i));
}

// Only the belt is compared here, unlike in GetKindsInPlay, so a playable kind that is merely
// carried on a mouse stays in the list.
void CPropTazelShapeConveyor::GetPlayableNotInPlay(std::vector<int32_t>& out) {
  GetSearch()->GetPlayable(out, nullptr);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape())
      out.erase(std::remove(out.begin(), out.end(), shape->GetStyleSheetIndex()), out.end());
}

// Picks a kind in up to three stages, each tried only while the kind is still 0: a playable kind
// missing from the belt, a random kind, then the search's own pick. The first two depend on
// percentage rolls. If the last stage also gives 0, no shape is made.
void CPropTazelShapeConveyor::GenerateNextShape() {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  CPropTazelShapePlaySet* playSet =
      level ? GetShapePlaySetList().GetAt(static_cast<int32_t>(level->m_ShapeSetToPlay)) : nullptr;
  if (!CurrentLevelProp() || !playSet) return;
  CRandom& random = GetGlobalRandom();
  const SShapeGenerationValues values = GetShapeGenerationValues();
  auto pick = [&](const std::vector<int32_t>& kinds) {
    // An empty list gives 0, which sends the choice on to the next stage and avoids a random draw
    // over no entries.
    return kinds.empty() ? 0 : kinds[random.Random(static_cast<uint32_t>(kinds.size()))];
  };
  std::vector<std::pair<int32_t, int32_t>> inPlay;
  int32_t kind = 0;
  if (random.RandomFloatRange(0.0f, 100.0f) < values.m_fChanceToGivePlayableNotPresent) {
    std::vector<int32_t> kinds;
    GetPlayableNotInPlay(kinds);
    kind = pick(kinds);
  }
  if (kind == 0 && random.RandomFloatRange(0.0f, 100.0f) < values.m_fChanceToGiveRandomShape) {
    if (values.m_bRandomShapeMustBePlayable) {
      GetKindsInPlay(inPlay);
      std::vector<int32_t> kinds;
      GetSearch()->GetPlayable(kinds, &inPlay);
      kind = pick(kinds);
    } else if (playSet->GetTotalShapeCount() > 0) {
      kind = playSet->GetShape(random.Random(playSet->GetTotalShapeCount()));
    }
  }
  if (kind == 0) {
    // The list may already be filled from the random stage; GetKindsInPlay clears it first, so
    // nothing is counted twice.
    GetKindsInPlay(inPlay);
    kind = GetSearch()->PickShapeMagic(static_cast<int32_t>(values.m_TicketsForShapeMagic), &inPlay);
  }
  if (kind == 0) return;
  auto* shape = new CPropTazelShape;
  shape->SetStyleSheetIndex(kind);
  shape->SetAngleAndPosition(0.0f, Origin());
  shape->SetTargetAngle(0.0f, 0);
  // The belt's own minimum can raise the level's chance but not lower it: with 5 from the level
  // and a minimum of 20, draws of 0 to 19 out of 0 to 99 give lightning.
  const uint32_t chance = std::max(level->m_ChainLightningChance, m_MinChainLightningPercent);
  bool lightning = random.Random(100) < chance;
  bool foldOut = random.Random(100) < level->m_FoldOutChance;
  // A shape that won both extras keeps one of them, chosen by an even draw. A level with a
  // fold-out chance of 100 is the exception: there the shape may keep both.
  if (lightning && foldOut && level->m_FoldOutChance < 100) {
    if (random.Random(100) < 50)
      lightning = false;
    else
      foldOut = false;
  }
  shape->BuildPrimitives();
  if (lightning) shape->PickChainLightningPrimitive();
  if (foldOut) shape->SetHasFoldOut();
  AddItem(shape);
}

// Draws a power-up kind by the level's weights. The caller owns the new prop; null means there is
// no level or no weight is left to draw from.
CPropTazelPowerUp* CPropTazelShapeConveyor::CreatePowerUp() {
  CPropTazelLevelStyleSheet* level = CurrentLevel();
  if (!level) return nullptr;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  std::vector<std::pair<int32_t, int32_t>> onBelt;
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (CPropTazelPowerUp* powerUp = board->GetConveyorItem(i)->GetPowerUp()) {
      auto found =
          std::find_if(onBelt.begin(), onBelt.end(), [&](auto& p) { return p.first == powerUp->m_Kind; });
      if (found == onBelt.end())
        onBelt.emplace_back(powerUp->m_Kind, 1);
      else
        ++found->second;
    }
  const uint32_t entries = level->m_PowerUpProbabilities.m_Count;
  const bool limitRepeats = onBelt.size() < 2 * static_cast<size_t>(entries);
  std::vector<const CPowerUpProbability*> remaining;
  uint32_t total = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    const CPowerUpProbability* entry = level->m_PowerUpProbabilities.GetAt(i);
    // While the limit holds, a kind with two on the belt is left out. Its weight is then missing
    // from the total as well, so the remaining kinds share its chance in proportion to their own
    // weights.
    if (!entry || (limitRepeats && CountIn(onBelt, static_cast<int32_t>(entry->m_PowerUp)) >= 2)) continue;
    remaining.push_back(entry);
    total += entry->m_AppearanceProbability;
  }
  // Also covers an empty list, and keeps the draw below from being asked for a number out of none.
  if (total == 0) return nullptr;
  // r lies in [0, total): strictly below the running total, so a weight of 0 never wins.
  const uint32_t r = GetGlobalRandom().Random(total);
  uint32_t running = 0;
  for (const CPowerUpProbability* entry : remaining) {
    running += entry->m_AppearanceProbability;
    // With weights 10 and 30 the total is 40: draws 0 to 9 take the first entry, 10 to 39 the
    // second.
    if (r < running) {
      auto* powerUp = new CPropTazelPowerUp;
      powerUp->m_Kind = static_cast<int32_t>(entry->m_PowerUp);
      return powerUp;
    }
  }
  return nullptr;
}

CPropTazelPowerUp* CPropTazelShapeConveyor::InsertPowerUpAtFirstGap() {
  CPropTazelPowerUp* powerUp = CreatePowerUp();
  if (!powerUp) return nullptr;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // p is the end of the free stretch being looked at. It begins at the path's end and then moves
  // to the rear edge of each item passed, so with no gap found the power-up goes behind the last
  // item.
  float p = GetPathLength();
  uint32_t at = board->GetNumConveyorItems();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
    // On a path of 400 with spacing 4, a front item with lower extent 20 at distance 300 gives
    // 324.01, so there is a gap ahead of it. Packed at 376 it gives 400.01 and is passed over; the
    // 0.01 keeps rounding from making a gap out of a packed item.
    if (item->GetDistance() + m_fMinShapeSpacing + item->GetLowerExtent() + 0.01f < p) {
      at = i;
      break;
    }
    p = item->GetDistance() - item->GetUpperExtent();
  }
  CWrappedPropOnConveyor* item = CWrappedPropOnConveyor::Wrap(powerUp);
  // The power-up's own size is not considered here. The items ahead are packed, so the next
  // MoveItems sets it back to its packed place and moves back those behind it that now stand too
  // far forward.
  item->SetDistance(p - 0.01f);
  FPoint point;
  GetPositionAtDistance(p - 0.01f, point);
  const FPoint origin = Origin();
  powerUp->SetPosition(FPoint{origin.x + point.x, origin.y + point.y});
  return board->InsertConveyorItem(at, item) ? powerUp : nullptr;
}

// Returns a carried shape to the belt at the path point nearest to it. New places are worked out
// on a copy, so a refusal for lack of room leaves the belt as it was and the shape with the
// caller. On success the shape belongs to the belt again.
bool CPropTazelShapeConveyor::PutBack(CPropTazelShape* shape) {
  if (!shape) return false;
  FPoint at;
  shape->GetPosition(at);
  const FPoint origin = Origin();
  float d = 0.0f;
  // Fails when the shape is farther from the path than the put-back radius. The path's points are
  // relative to the origin, so it is subtracted first.
  if (!GetPolygonRef().GetDistanceAlongOutline(FPoint{at.x - origin.x, at.y - origin.y}, m_fMaxPutBackRadius,
                                               &d, nullptr))
    return false;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const uint32_t count = board->GetNumConveyorItems();
  if (count == 0) {
    CWrappedPropOnConveyor* item = CWrappedPropOnConveyor::Wrap(shape);
    item->SetDistance(d);
    return board->InsertConveyorItem(0, item);
  }
  std::vector<SSlot> slots;
  for (uint32_t i = 0; i < count; ++i) {
    CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
    slots.push_back({item->GetDistance(), item->GetUpperExtent(), item->GetLowerExtent()});
  }
  size_t k = slots.size();
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].d < d) {
      k = i;
      break;
    }
  slots.insert(slots.begin() + static_cast<ptrdiff_t>(k),
               SSlot{d, shape->GetUpperExtent(), shape->GetLowerExtent()});
  const float spacing = m_fMinShapeSpacing;
  // The dropped shape holds its place and its neighbours give way, those behind it first. With
  // extents of 10, spacing 4 and items at 100 and 76, a drop at 90 needs gaps of 24: the item
  // behind moves to 66 here, and the loop further down moves the one ahead to 114.
  SpreadTowardsStart(slots, k, spacing);
  bool movedForward = false;
  // The last item was pushed off the start of the path, so the dropped shape and those behind it
  // move forward together until the last stands at 0.
  if (slots.back().d < 0.0f) {
    const float shift = -slots.back().d;
    for (size_t i = k; i < slots.size(); ++i) slots[i].d += shift;
    movedForward = true;
  }
  // Runs from the dropped shape towards the path's end. Starting at k - 1 lets each item see the
  // final place of the one behind it; with k at 0 nothing is ahead and the loop does not run.
  for (size_t i = k; i-- > 0;) {
    const float need = slots[i].upper + slots[i + 1].lower + spacing;
    const float gap = slots[i].d - slots[i + 1].d;
    if (gap < need) slots[i].d += need - gap;
  }
  const float length = GetPathLength();
  const float excess = slots.front().d + slots.front().lower - length;
  if (excess > 0.0f) {
    // The start has already been used up, so there is no room to move back either and the belt is
    // too full.
    if (movedForward) return false;
    // The front item passes the path's end: the items ahead and the dropped shape move back by the
    // excess, then those behind are spread again. If that pushes the last one below 0, the shape
    // does not fit.
    for (size_t i = 0; i <= k; ++i) slots[i].d -= excess;
    SpreadTowardsStart(slots, k, spacing);
    if (slots.back().d < 0.0f) return false;
  }
  CWrappedPropOnConveyor* item = CWrappedPropOnConveyor::Wrap(shape);
  if (!board->InsertConveyorItem(static_cast<uint32_t>(k), item)) return false;
  // Every item takes its solved place: the belt's move never pulls an item back, so one left
  // where it was would overlap the shapes pushed towards it.
  for (size_t i = 0; i < slots.size(); ++i)
    board->GetConveyorItem(static_cast<uint32_t>(i))->SetDistance(slots[i].d);
  return true;
}

bool CPropTazelShapeConveyor::RemoveShape(CPropTazelShape* shape) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (shape && board->GetConveyorItem(i)->GetShape() == shape) {
      // Release deletes just the wrapper; the shape lives on and is the caller's from here.
      board->DetachConveyorItem(i)->Release();
      return true;
    }
  return false;
}

bool CPropTazelShapeConveyor::DestroyLastShape() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  // Searches from the highest index, so the shape nearest the belt's start goes first; power-ups
  // are passed over.
  for (uint32_t i = board->GetNumConveyorItems(); i-- > 0;) {
    CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape();
    if (!shape) continue;
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    CPlayfieldLayer* hud = layout ? layout->FindLayer(DString("hud")) : nullptr;
    if (m_pSpawnOnShapeDestruction && hud) {
      auto* spawned = static_cast<CProp*>(m_pSpawnOnShapeDestruction->Clone());
      FPoint at;
      // The position must be read while the shape still exists: it is where the spawned prop
      // appears, and the shape's wrapper is deleted below.
      shape->GetPosition(at);
      spawned->SetPosition(at);
      hud->AddProp(spawned);
    }
    delete board->DetachConveyorItem(i);
    return true;
  }
  return false;
}

void CPropTazelShapeConveyor::TryGenerate() {
  // The entry flag and free end come from the last MoveItems, since Update generates before it
  // moves. A free end below 0 means that the items would overfill the path even if packed tight.
  if (!m_bEntryBlocked && m_fFreeEnd >= 0.0f && CurrentLevelProp() && CurrentLevel()) GenerateNextShape();
}

void CPropTazelShapeConveyor::Update(float seconds) {
  // The screen sends only what changed: where the items were, and where they are after moving.
  MarkDirtyArea();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelLevel* level = CurrentLevelProp();
  const bool running = m_bEnabled && level && !level->IsBoardBusy();
  if (running) {
    if (m_fPause > 0.0f) {
      m_fPause -= seconds;
    } else {
      board->m_fSecondsSinceGeneration += seconds;
      // The clock is not reset here: once the interval has passed, each running frame tries again
      // until a shape goes on the belt.
      if (board->m_fSecondsSinceGeneration >= GetGenerationInterval()) TryGenerate();
    }
  } else {
    // While the belt is stopped or the board is busy no waiting time builds up, so a full interval
    // has to pass afterwards.
    board->m_fSecondsSinceGeneration = 0.0f;
  }
  // Called for a stopped belt as well: the items then take no step, but their scripts, packing and
  // positions are still kept up to date.
  MoveItems(seconds, running);
  MarkDirtyArea();
}

// Moves the items from the path's end backwards, each up to its packed place, and measures the
// belt anew for GetFullness and TryGenerate. The front-first order matters, because each item's
// limit depends on the sizes of those ahead of it.
void CPropTazelShapeConveyor::MoveItems(float seconds, bool running) {
  if (!CurrentLevelProp() || !CurrentLevel()) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  m_bEntryBlocked = false;
  const float modifier = CurrentLevel()->m_fConveyorBeltSpeedModifier * 0.01f;
  const FPoint origin = Origin();
  const float length = GetPathLength();
  const float spacing = m_fMinShapeSpacing;
  m_fFreeEnd = length;
  m_fPackedLength = 0.0f;
  bool allPacked = true;
  // Scripts run in a pass of their own, so they have all run before the first size is read below.
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (CProp* prop = board->GetConveyorItem(i)->GetProp()) prop->ExecuteScript(seconds);
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
    CProp* prop = item->GetProp();
    const float upper = item->GetUpperExtent(), lower = item->GetLowerExtent();
    float d = item->GetDistance();
    FPoint point;
    if (running) {
      const float step = modifier * m_fSpeed * seconds;
      // An item still above the screen catches up within the same frame.
      for (int guard = 0; guard < 100000; ++guard) {
        if (d + spacing + lower < m_fFreeEnd) d += step;
        // An item without size, or a step that is not positive, gets one round at most. Without
        // this a stopped speed would spin until the guard ran out.
        if (!(upper > 0.0f || lower > 0.0f) || !(step > 0.0f)) break;
        GetPositionAtDistance(d, point);
        // The catch-up ends when the item's lower edge reaches 10 pixels down the screen or the
        // item is packed. An ordinary item already on the screen therefore takes a single step per
        // frame.
        if (origin.y + point.y + lower >= 10.0f || d + spacing + lower + 0.01f >= m_fFreeEnd) break;
      }
    }
    // Also catches a step that went too far, so the step itself needs no cap. With the free end at
    // 400, a lower extent of 10 and spacing 4, the item comes to rest at 386.
    if (d + spacing + lower + 0.01f > m_fFreeEnd)
      d = m_fFreeEnd - lower - spacing;
    else
      allPacked = false;
    item->SetDistance(d);
    GetPositionAtDistance(d, point);
    const FPoint at{origin.x + point.x, origin.y + point.y};
    if (prop) {
      prop->SetPosition(at);
      // Rebuilt after the position is set, so that the primitives follow the shape; the hit tests
      // use them.
      if (CPropTazelShape* shape = item->GetShape()) shape->BuildPrimitives();
      prop->Update(seconds);
    }
    // One item whose upper edge is still in the entry zone is enough to hold back the next shape.
    if (at.y - upper < kEntryZone) m_bEntryBlocked = true;
    // The free end drops by the item's size and spacing wherever the item really is, so it marks
    // the packed place of the next one and not the edge of the item ahead. Loose items on the
    // screen keep their gaps because they all take the same step.
    m_fFreeEnd -= lower + spacing + upper;
    // Grows only along the unbroken packed run from the end: two packed items with extents of 10
    // and spacing 4 give 48, and a loose item stops the count for all behind it.
    if (allPacked) m_fPackedLength = length - m_fFreeEnd;
  }
}

// Detaches the item, which shifts the index of those after it, so a caller looping over the belt
// must stop once this returns true.
bool CPropTazelShapeConveyor::TakeItem(uint32_t index, int32_t mouse) {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CWrappedPropOnConveyor* item = board->GetConveyorItem(index);
  if (!item) return false;
  if (item->GetShape()) {
    auto* shape = static_cast<CPropTazelShape*>(board->DetachConveyorItem(index)->Release());
    MouseParty::SetShapeOnMouse(shape, mouse);
    PlayAudio(m_ShapeAttachedAudio);
    return true;
  }
  if (CPropTazelPowerUp* powerUp = item->GetPowerUp()) {
    // The wrapper has to let go first: Select deletes the power-up, and a wrapper still on the
    // belt would be left with a dead pointer.
    board->DetachConveyorItem(index)->Release();
    powerUp->Select();  // deletes it
    CLevelInProgress::GetInstance()->RecordShapeAction(CLevelInProgress::ACTION_POWER_UP_USED, -1);
    return true;
  }
  return false;
}

// Handles a left press in a fixed order: aim an attached falcon, put back a carried shape, take
// the item under the mouse, then take the nearest shape. A mouse that holds a falcon or a shape
// never gets as far as taking an item.
void CPropTazelShapeConveyor::HandleMessage(CMessage* message) {
  if (!message || message->GetType() != MouseDownMessageType()) return;
  auto* down = static_cast<CMouseDownMessage*>(message);
  if (!(down->m_Buttons & 1)) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  bool anyPlaying = false;
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    const int32_t status = board->GetGlyphStatus(g)->m_Status;
    // One glyph in this range of states blocks the belt for the whole board, even while another
    // glyph is being played.
    if (status >= GLYPH_TRANSITION && status <= GLYPH_FORCE_SCROLL) return;
    if (status == GLYPH_EDIT_PLAY) anyPlaying = true;
  }
  if (!anyPlaying || GetGameManager().IsTrapActive()) return;
  // A mouse that has not joined is handled under index -1.
  const int32_t mouse =
      MouseParty::HasJoined(GetMessageMouseIndex(message)) ? GetMessageMouseIndex(message) : -1;
  const FPoint point{static_cast<float>(down->m_X), static_cast<float>(down->m_Y)};
  if (MouseParty::IsFalconAttachedToMouse(mouse)) {
    CPropTazelFalconGenerator* generator = FindVisibleFalconGenerator();
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
      CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape();
      // A shape that a falcon is already after is skipped, so a second falcon is not spent on it.
      if (!shape || !shape->HitTestPrimitives(point) || (generator && generator->FindFalconTargeting(shape)))
        continue;
      // The falcon leaves the mouse even when the stock had none to send.
      if (generator && generator->SendFalconToConveyorShape(this, shape)) PlayAudio(m_ShapeTargetedAudio);
      MouseParty::SetFalconAttachedToMouse(false, mouse);
      MouseParty::ShowMenuCursor();
      message->m_Handled = 1;
      return;
    }
    // A click that hits no free shape leaves the falcon on the mouse for another try.
    return;
  }
  if (CPropTazelShape* carried = MouseParty::GetShapeOnMouse(mouse)) {
    // If the shape does not fit or is too far from the path, it stays on the mouse and the message
    // stays unhandled.
    if (PutBack(carried)) {
      CLevelInProgress::GetInstance()->RecordShapeAction(CLevelInProgress::ACTION_PUT_BACK,
                                                         carried->GetStyleSheetIndex());
      MouseParty::SetShapeOnMouse(nullptr, mouse);
      message->m_Handled = 1;
    }
    return;
  }
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
    bool hit = false;
    if (CPropTazelShape* shape = item->GetShape()) hit = shape->HitTestPrimitives(point);
    if (CPropTazelPowerUp* powerUp = item->GetPowerUp()) {
      FPoint at;
      powerUp->GetPosition(at);
      // Power-ups are hit by a band across the belt: the point must lie in the belt area and
      // between the power-up's front and back extents in height.
      hit = IsInBeltArea(point) && point.y > at.y - powerUp->GetFrontExtent() &&
            point.y < at.y + powerUp->GetBackExtent();
    }
    if (hit && TakeItem(i, mouse)) {
      message->m_Handled = 1;
      return;
    }
  }
  if (!IsInBeltArea(point)) return;
  // A squared distance, so shapes must lie within 100 pixels: one 60 across and 80 down gives
  // exactly 10000 and is not taken. Power-ups are not considered here and need a direct hit.
  float best = 10000.0f;
  int32_t nearest = -1;
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape();
    if (!shape) continue;
    FPoint at;
    shape->GetPosition(at);
    const float d = (at.x - point.x) * (at.x - point.x) + (at.y - point.y) * (at.y - point.y);
    if (d < best) {
      best = d;
      nearest = static_cast<int32_t>(i);
    }
  }
  if (nearest >= 0 && TakeItem(static_cast<uint32_t>(nearest), mouse)) message->m_Handled = 1;
}

void CPropTazelShapeConveyor::Draw() {
  // The path prop is drawn first, so the items lie over it.
  CPropMovePath::Draw();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
    CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
    if (CPropTazelShape* shape = item->GetShape())
      shape->DrawInList();
    else if (CProp* prop = item->GetProp())
      prop->Draw();
  }
}

void CPropTazelShapeConveyor::DrawToolTip() {
  CPropMovePath::DrawToolTip();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (CPropTazelPowerUp* powerUp = board->GetConveyorItem(i)->GetPowerUp()) powerUp->DrawToolTip();
  // The overlay comes last, over the tool tips, and only while the editor reveal is on.
  if (GetGameRootState().m_bEditorReveal) DrawDebugOverlay();
}

DString CPropTazelShapeConveyor::GetDebugOverlayText() {
  DString text;
  text.Format("Spawn: %0.1f of %g - Fullness: %.2f/%.2f",
              double(GetLevelInProgressBoard()->m_fSecondsSinceGeneration), double(GetGenerationInterval()),
              double(GetFullness()), double(GetItemFullness()));
  return text;
}

void CPropTazelShapeConveyor::DrawDebugOverlay() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const FPoint origin = Origin();
  const float length = GetPathLength();
  float items = 0.0f;
  for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
    if (CWrappedPropOnConveyor* item = board->GetConveyorItem(i))
      items += item->GetUpperExtent() + item->GetLowerExtent();
  // Two runs back from the end of the path, side by side: the packed items, and all items.
  const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
  auto run = [&](float covered, float side) {
    FPoint last;
    GetPositionAtDistance(length, last);
    // Steps back 4 pixels at a time so the line follows the bends of the path, and the max below
    // cuts the last piece to size. For a length of 400 and 50 covered, d runs from 396 to 348, and
    // the final point is taken at 350.
    for (float d = length - 4.0f; d > length - covered - 4.0f && d > -4.0f; d -= 4.0f) {
      FPoint at;
      GetPositionAtDistance(std::max(d, length - covered), at);
      target->DrawLine(origin.x + last.x + side, origin.y + last.y, origin.x + at.x + side, origin.y + at.y,
                       white, 1.0f);
      last = at;
    }
  };
  run(m_fPackedLength, -3.0f);
  run(items, 3.0f);
  CFont* font = GetFontList().GetAt(1);
  // Without the font the two runs stay on the screen and just the text is left out.
  if (!font) return;
  const DString text = GetDebugOverlayText();
  const int32_t x = int32_t(origin.x), y = int32_t(origin.y) + 2;
  const int32_t w = font->GetStringWidth(text);
  // Filled before the text is drawn and partly see-through, so the text is readable while the belt
  // still shows behind it.
  target->FillRectBlended(CRect{x - 2, y - 1, x + w + 2, y + font->GetLineStep() + 1},
                          CColor::CColorRGBA(0, 0, 0, 160));
  font->DrawText(target, x, y, text, CFont::kAlignLeft, 0);
}

void CPropTazelShapeConveyor::RegisterProperties(ClassInfo* info) {
  info->AddProperty(CFloatPropertyWithUnits("Speed", "pixels/second", PROPERTY_OFFSET(ThisClass, m_fSpeed),
                                            sizeof(float), 0, kPropertyShown, 24.0f, nullptr, 0.0f, 0.0f,
                                            1.0f));
  info->AddProperty(CFloatPropertyWithUnits("Min Shape Spacing", "pixels",
                                            PROPERTY_OFFSET(ThisClass, m_fMinShapeSpacing), sizeof(float), 0,
                                            kPropertyShown, 4.0f, nullptr, 0.0f, 0.0f, 1.0f));
  info->AddProperty(CFloatPropertyWithUnits("Max Put Shape Back On Radius", "pixels",
                                            PROPERTY_OFFSET(ThisClass, m_fMaxPutBackRadius), sizeof(float), 0,
                                            kPropertyShown, 64.0f, nullptr, 0.0f, 0.0f, 1.0f));
  // The value is an index into the audio list; left at 0 it makes PlayAudio do nothing.
  info->AddProperty(new CResourceReferenceProperty(
      "Shape Attached To Mouse", PROPERTY_OFFSET(ThisClass, m_ShapeAttachedAudio), sizeof(int32_t), 0,
      &GetAudioList(), kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty(
      "Shape Targeted By Falcon", PROPERTY_OFFSET(ThisClass, m_ShapeTargetedAudio), sizeof(int32_t), 0,
      &GetAudioList(), kPropertyShown, nullptr));
  // Naming CProp as the class here is what the cast of the clone in DestroyLastShape relies on.
  info->AddProperty(new CObjectPointerProperty("Spawn On Shape Destruction",
                                               PROPERTY_OFFSET(ThisClass, m_pSpawnOnShapeDestruction),
                                               sizeof(CObject*), 0, CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CResourceReferenceProperty(
      "Shapes Destroyed Audio", PROPERTY_OFFSET(ThisClass, m_ShapesDestroyedAudio), sizeof(int32_t), 0,
      &GetAudioList(), kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty(
      "No Shapes To Destroy Audio", PROPERTY_OFFSET(ThisClass, m_NoShapesToDestroyAudio), sizeof(int32_t), 0,
      &GetAudioList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelShapeConveyor, 1.0f, &CPropTazelShapeConveyor::RegisterProperties);
