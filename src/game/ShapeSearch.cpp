/*
 * Works out which template shapes fit on the open cells of the board and where a given shape can
 * go. Refresh compares its cached keys with the level and the board, rebuilds the templates when
 * the play set changes, and has DetermineWeights recount the fits. GetPlayable, PickShapeMagic and
 * CountPlacesForKind call Refresh first and then read those counts. FindClosest and FindTightest
 * leave the counts alone: they walk the candidate placements of the caller's own shape and keep
 * the best one.
 */
#include "game/ShapeSearch.h"

#include <cmath>
#include <limits>

#include "core/DString.h"
#include "core/Profiling.h"
#include "core/Random.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/ClickArea.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapePlaySet.h"
#include "game/ShapeStyleSheet.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// The scope in GetPlayable opens before its Refresh, so a recount made there runs inside both the
// playable zone and the weights zone.
CProfileZone g_PlayableZone("LargestPossibleShapeMagic_GetPlayable");
CProfileZone g_WeightsZone("LargestPossibleShapeMagic_DetermineWeights");
CProfileZone g_ClosestZone("LargestPossibleShapeMagic_FindClosest");
CProfileZone g_TightestZone("LargestPossibleShapeMagic_FindTightest");

constexpr float kDegreesToRadians = 0.017453292f;

CPropTazelLevelStyleSheet* CurrentLevel() {
  return GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
}

// A null list and a kind that is not listed both count as 0, so callers can pass their exclusions
// on unchecked.
int32_t CountFor(const ShapeKindCounts* pairs, int32_t kind) {
  if (!pairs) return 0;
  for (const auto& pair : *pairs)
    if (pair.first == kind) return pair.second;
  return 0;
}

// New kinds go to the end, so the pairs stand in the order in which the board walk first met them.
// PickShapeMagic relies on that order staying put while it draws.
void AddTo(ShapeKindCounts& pairs, int32_t kind) {
  for (auto& pair : pairs)
    if (pair.first == kind) {
      ++pair.second;
      return;
    }
  pairs.emplace_back(kind, 1);
}

// The shape position that puts primitive t (offset d from the shape's origin) on the cell when
// the shape turns by delta degrees, as the fit test turns it.
FPoint PositionPutting(const FPoint& cell, const FPoint& d, float delta) {
  float sine, cosine;
  TableSinCos(delta * kDegreesToRadians, &sine, &cosine);
  // Turns d by delta and steps back from the cell by the result. With the cell at (10, 5), d = (2,
  // 0) and delta = 90, the turned offset is (0, 2) and the position is (10, 3).
  return FPoint{cell.x - (cosine * d.x - sine * d.y), cell.y - (sine * d.x + cosine * d.y)};
}

// Brings a turn into the range from -180 up to but not including 180. 270 gives fmod(450, 360) -
// 180 = -90. fmod keeps the sign of its input, so -270 first gives -270, and the added 360 makes
// it 90.
float FoldTurn(float delta) {
  float diff = std::fmod(delta + 180.0f, 360.0f) - 180.0f;
  if (diff < -180.0f) diff += 360.0f;
  return diff;
}

// Calls visit(X, diff) for every candidate placement of the shape on the open cells of the glyphs
// in play: each primitive of a cell's style put on the cell at each symmetric turn.
template <typename Visit>
void ForEachCandidate(CPropTazelShape* shape, Visit visit) {
  // The origin is read once, before the walk, and the offsets are taken against it, so visit must
  // not move the shape.
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  FPoint origin;
  shape->GetPosition(origin);
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    if (!board->IsGlyphInPlay(g)) continue;
    for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i) {
      CTazelPrimitive* o = board->GetOpenPrimitive(g, i);
      if (!o) continue;
      CPropTazelShapePrimitiveStyleSheet* sheet = o->GetStyleSheet();
      // A primitive without a style sheet has order 1: one candidate turn, with no symmetric
      // repeats.
      const uint32_t order = sheet ? sheet->GetSymmetryOrder() : 1;
      const float step = 360.0f / static_cast<float>(order);
      for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
        CTazelPrimitive* t = shape->GetPrimitive(p);
        if (!t || t->GetStyleSheetIndex() != o->GetStyleSheetIndex()) continue;
        const FPoint d{t->GetPositionRef().x - origin.x, t->GetPositionRef().y - origin.y};
        // The first turn brings the primitive to the cell's own angle; the others are equal looks
        // by symmetry. At order 4 and a first delta of 30 the turns are 30, -60, -150 and -240.
        float delta = o->GetAngle() - t->GetAngle();
        for (uint32_t k = 0; k < order; ++k, delta -= step)
          visit(PositionPutting(o->GetPositionRef(), d, delta), delta, origin);
      }
    }
  }
}

}  // namespace

LargestPossibleShapeMagic::~LargestPossibleShapeMagic() { DeleteGroups(); }

// Clears the lists after deleting the shapes, so no freed pointer stays behind and a second call
// does nothing.
void LargestPossibleShapeMagic::DeleteGroups() {
  for (auto& group : m_Groups)
    for (CPropTazelShape* shape : group) delete shape;
  m_Groups.clear();
}

void LargestPossibleShapeMagic::RebuildGroups(int32_t playSetIndex) {
  DeleteGroups();
  CPropTazelShapePlaySet* set = GetShapePlaySetList().GetAt(playSetIndex);
  if (!set) return;
  for (uint32_t i = 0; i < set->GetPriorityGroupCount(); ++i) {
    const uint32_t size = set->GetPriorityGroupSize(i);
    // Empty groups are dropped, so an index in m_Groups can be lower than the group's index in the
    // play set. Of three groups with an empty middle one, two remain, and DetermineWeights gives
    // them 0 and 1.
    if (size == 0) continue;
    std::vector<CPropTazelShape*> group;
    for (uint32_t j = 0; j < size; ++j) {
      auto* shape = new CPropTazelShape;
      shape->SetStyleSheetIndex(set->GetPriorityGroupShape(i, j));
      shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
      shape->BuildPrimitives();
      group.push_back(shape);
    }
    m_Groups.push_back(std::move(group));
  }
}

CPropTazelLevel* FindPlayLevelProp() {
  CPlayfieldStack& stack = GetPlayfieldStack();
  for (uint32_t i = 0; i < stack.GetCount(); ++i) {
    CPlayfieldLayout* layout = stack.GetLayout(i);
    CProp* prop = layout ? layout->FindPropByName(DString("play level")) : nullptr;
    // The class is checked before the cast; a prop of another class under this name is passed over
    // and the search goes on with the next layout.
    if (prop && prop->IsKindOf(CPropTazelLevel::SGetClassInfo())) return static_cast<CPropTazelLevel*>(prop);
  }
  return nullptr;
}

void LargestPossibleShapeMagic::Refresh() {
  CPropTazelLevel* level = FindPlayLevelProp();
  CPropTazelLevelStyleSheet* sheet = CurrentLevel();
  // Without a level prop or a level sheet the old counts and keys stay as they are, so callers
  // then read the last result.
  if (!level || !sheet) return;
  const int32_t playSet = static_cast<int32_t>(sheet->m_ShapeSetToPlay);
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  int64_t open = 0;
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) open += board->GetNumOpenPrimitives(g);
  const bool rebuilt = playSet != m_PlaySetKey;
  if (rebuilt) RebuildGroups(playSet);
  // A new play set forces a recount even when the other three keys are equal, because the counts
  // belong to the old templates.
  if (!rebuilt && level->GetBoardChangeCount() == m_ChangeKey && open == m_OpenKey &&
      board->m_VerticalScroll == m_ScrollKey)
    return;
  DetermineWeights();
  m_PlaySetKey = playSet;
  m_ChangeKey = level->GetBoardChangeCount();
  m_OpenKey = open;
  m_ScrollKey = board->m_VerticalScroll;
}

// Tells whether some primitive of the shape can lie on this cell with the whole shape fitting. It
// returns at the first hit, so DetermineWeights counts a template at most once per cell, however
// many turns or primitives would fit.
bool LargestPossibleShapeMagic::FitsAt(CPropTazelShape* shape, CTazelPrimitive* cell) {
  FPoint origin;
  shape->GetPosition(origin);
  CPropTazelShapePrimitiveStyleSheet* sheet = cell->GetStyleSheet();
  const uint32_t order = sheet ? sheet->GetSymmetryOrder() : 1;
  const float step = 360.0f / static_cast<float>(order);
  for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
    CTazelPrimitive* t = shape->GetPrimitive(p);
    if (!t || t->GetStyleSheetIndex() != cell->GetStyleSheetIndex()) continue;
    const FPoint d{t->GetPositionRef().x - origin.x, t->GetPositionRef().y - origin.y};
    float delta = cell->GetAngle() - t->GetAngle();
    for (uint32_t k = 0; k < order; ++k, delta -= step) {
      const FPoint at = PositionPutting(cell->GetPositionRef(), d, delta);
      if (IsPointInClickArea(at) && CPropTazelLevel_SimpleTestShape(shape, at, delta)) return true;
    }
  }
  return false;
}

void LargestPossibleShapeMagic::DetermineWeights() {
  CProfileZoneScope scope(g_WeightsZone);
  ++m_DetermineCount;
  m_FitCounts.clear();
  m_BestCounts.clear();
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const size_t groups = m_Groups.size();
  for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
    if (!board->IsGlyphInPlay(g)) continue;
    for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i) {
      CTazelPrimitive* o = board->GetOpenPrimitive(g, i);
      if (!o) continue;
      // Cells outside the click area are marked with -1 and add to neither count.
      if (!IsPointInClickArea(o->GetPositionRef())) {
        o->SetPriority(-1.0f);
        continue;
      }
      bool first = true;
      // Groups run in priority order, and the first one with a fit sets the cell's priority: with
      // three groups the values are 0, 0.5 and 1. Later groups still add to the fit counts.
      for (size_t gi = 0; gi < groups; ++gi) {
        int32_t matches = 0;
        for (CPropTazelShape* s : m_Groups[gi]) {
          if (!FitsAt(s, o)) continue;
          // One group has no spread to divide: it counts as the first.
          if (first)
            o->SetPriority(groups > 1 ? static_cast<float>(gi) / static_cast<float>(groups - 1) : 0.0f);
          AddTo(m_FitCounts, s->GetStyleSheetIndex());
          if (first) AddTo(m_BestCounts, s->GetStyleSheetIndex());
          ++matches;
        }
        // Cleared only after the whole group, so every fitting template of the best group enters
        // the best counts, not just the first.
        if (matches > 0) first = false;
      }
    }
  }
}

void LargestPossibleShapeMagic::GetPlayable(std::vector<int32_t>& out, const ShapeKindCounts* exclusions) {
  CProfileZoneScope scope(g_PlayableZone);
  Refresh();
  out.clear();
  for (const auto& pair : m_FitCounts)
    if (pair.second - CountFor(exclusions, pair.first) > 0) out.push_back(pair.first);
}

int32_t LargestPossibleShapeMagic::PickShapeMagic(int32_t tickets, const ShapeKindCounts* exclusions) {
  Refresh();
  std::vector<int32_t> weights;
  int64_t total = 0;
  for (const auto& pair : m_BestCounts) {
    // Exclusions can exceed the count, so the weight is held at 0 before tickets caps it. Counts
    // of 10, 2 and 1 with 4 tickets give weights 4, 2 and 1, total 7; a draw of 5 passes the first
    // kind, leaves 1 and takes the second.
    int32_t w = pair.second - CountFor(exclusions, pair.first);
    if (w < 0) w = 0;
    if (w > tickets) w = tickets;
    weights.push_back(w);
    total += w;
  }
  // Nothing to draw from: return before asking for a random number out of an empty range.
  if (total <= 0) return 0;
  int64_t r = GetGlobalRandom().Random(static_cast<uint32_t>(total));
  for (size_t i = 0; i < weights.size(); ++i) {
    if (r < weights[i]) return m_BestCounts[i].first;
    r -= weights[i];
  }
  return 0;
}

int32_t LargestPossibleShapeMagic::CountPlacesForKind(int32_t kind) {
  Refresh();
  CPropTazelShapeStyleSheet* sheet = kind >= 0 && kind < GetShapeStyleSheetList().GetCount()
                                         ? GetShapeStyleSheetList().GetAt(kind)
                                         : nullptr;
  const int32_t fits = CountFor(&m_FitCounts, kind);
  if (!sheet || fits == 0 || sheet->GetPrimitiveCount() == 0) return 0;
  // One place is counted at each cell it covers, so a kind of three primitives with a single place
  // has 3 fits and gives 1. Overlapping places share cells and lower the result: two places over
  // four cells give 4 / 3 = 1.
  return fits / static_cast<int32_t>(sheet->GetPrimitiveCount());
}

bool LargestPossibleShapeMagic::FindClosest(CPropTazelShape* shape, FPoint& outPosition,
                                            float distancePerAngle, float& outAngle, float limit,
                                            float& outCost) {
  CProfileZoneScope scope(g_ClosestZone);
  // Set before the early return, so a failed search reports the limit as its cost. The position
  // and angle are written only when a placement is found.
  outCost = limit;
  if (!shape || !FindPlayLevelProp()) return false;
  float best = limit;
  bool found = false;
  const float angle = shape->GetAngle();
  ForEachCandidate(shape, [&](const FPoint& at, float delta, const FPoint& origin) {
    const float dx = at.x - origin.x, dy = at.y - origin.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // The turn adds to the distance as long as distancePerAngle is not negative, so a candidate
    // already too far away is dropped before the fit test.
    if (!(dist < best) || !IsPointInClickArea(at)) return;
    const float diff = FoldTurn(delta);
    // Uses the folded turn, so 270 degrees costs the same as 90. At 0.5 per degree and a distance
    // of 10 that makes 55.
    const float cost = std::fabs(diff) * distancePerAngle + dist;
    if (cost < best && CPropTazelLevel_SimpleTestShape(shape, at, diff)) {
      best = cost;
      found = true;
      outAngle = angle - diff;
      outPosition = at;
    }
  });
  outCost = best;
  return found;
}

bool LargestPossibleShapeMagic::FindTightest(CPropTazelShape* shape, FPoint& outPosition, float& outAngle) {
  CProfileZoneScope scope(g_TightestZone);
  if (!shape || !FindPlayLevelProp()) return false;
  uint32_t best = std::numeric_limits<uint32_t>::max();
  bool found = false;
  const float angle = shape->GetAngle();
  ForEachCandidate(shape, [&](const FPoint& at, float delta, const FPoint&) {
    if (!IsPointInClickArea(at)) return;
    const float diff = FoldTurn(delta);
    const int32_t score = CPropTazelLevel_TestForTighterFit(shape, at, diff, best);
    // -1 means no fit and must be caught before the cast: as unsigned it equals the starting value
    // of best and would pass as a find.
    if (score == -1 || static_cast<uint32_t>(score) > best) return;
    best = static_cast<uint32_t>(score);
    found = true;
    outAngle = angle - diff;
    outPosition = at;
  });
  return found;
}

LargestPossibleShapeMagic& GetLargestPossibleShapeMagic() {
  static LargestPossibleShapeMagic s_Search;
  return s_Search;
}
