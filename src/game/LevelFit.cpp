/*
 * Tests whether a shape fits the open cells of the current level's board, and places a shape that
 * does. Both test functions turn each primitive about the shape's own position, carry it to the
 * trial point and look for an open cell that agrees in place, style sheet and angle, while one
 * SFitSearch per test holds the matched cells to a single depth. Placement matches through the
 * shape itself instead, then plays the cells, hands the shape to the board and gives out score,
 * chain lightning and obelisk credit.
 */
#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/Profiling.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/Shape.h"
#include "game/ShapeStyleSheet.h"
#include "game/elements/ChainLightning.h"
#include "game/elements/FloatingScore.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Obelisk.h"
#include "game/manager/GameManager.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"

namespace {

CProfileZone g_SimpleTestZone("CPropTazelLevel_SimpleTestShape");
CProfileZone g_TighterFitZone("CPropTazelLevel_TestForTighterFit");

constexpr float kDegreesToRadians = 0.017453292f;
// Compared with a squared distance, so a cell must lie less than 3 units from the wanted point;
// exactly 3 is already too far.
constexpr float kFitDistanceSquared = 9.0f;

// One test's state: the depth fixed by the first cell that matched.
struct SFitSearch {
  bool m_bDepthFixed = false;
  int32_t m_Depth = 0;
};

// Angles count as equal when they differ by a multiple of 360 / order, within one degree. With
// order 4, a cell at 10 and a wanted angle of 280 start at d = -270, and the added steps of 90
// reach 0 on the fourth pass. An order of 0 makes no pass and gives false.
bool AnglesMatch(float cellAngle, float wanted, uint32_t order) {
  float d = cellAngle - wanted;
  const float step = 360.0f / static_cast<float>(order);
  for (uint32_t k = 0; k < order; ++k) {
    // Folds the difference into 0 to 180 so that values near a full turn count as near: 359.5
    // becomes 539.5, then 179.5 after fmod, and finally 0.5.
    if (std::fabs(std::fmod(std::fabs(d) + 180.0f, 360.0f) - 180.0f) < 1.0f) return true;
    d += step;
  }
  return false;
}

bool CellMatches(CTazelPrimitive* q, const FPoint& at, float angle, int32_t styleSheet, SFitSearch& search) {
  const float dx = q->GetPositionRef().x - at.x;
  const float dy = q->GetPositionRef().y - at.y;
  if (dx * dx + dy * dy >= kFitDistanceSquared) return false;
  if (q->GetStyleSheetIndex() != styleSheet) return false;
  // A cell without a style sheet is taken to have no symmetry, so only its own angle will do.
  CPropTazelShapePrimitiveStyleSheet* sheet = q->GetStyleSheet();
  if (!AnglesMatch(q->GetAngle(), angle, sheet ? sheet->GetSymmetryOrder() : 1)) return false;
  // This comes after the other tests because it writes to the search: only a cell that already
  // agrees in place, sheet and angle may set the depth that later primitives must meet.
  if (!search.m_bDepthFixed) {
    search.m_bDepthFixed = true;
    search.m_Depth = q->GetPlayableDepth();
    return true;
  }
  return q->GetPlayableDepth() == search.m_Depth;
}

// The first open cell of a glyph in play that takes primitive p of the shape placed at the
// point and angle; its glyph in outGlyph.
CTazelPrimitive* FindCellFor(CLevelInProgressBoard* board, uint32_t glyphs, const FPoint& origin,
                             CTazelPrimitive* p, const FPoint& point, float sine, float cosine, float angle,
                             SFitSearch& search, uint32_t& outGlyph) {
  const float dx = p->GetPositionRef().x - origin.x;
  const float dy = p->GetPositionRef().y - origin.y;
  // Rotation of the primitive's offset from the shape's position, then a move to the trial point.
  // At 90 degrees an offset of (10, 0) lands at point + (0, 10).
  const FPoint at{point.x + cosine * dx - sine * dy, point.y + sine * dx + cosine * dy};
  const float wanted = p->GetAngle() + angle;
  for (uint32_t g = 0; g < glyphs; ++g) {
    // The count comes from the level, and the board may hold fewer glyphs, so the index is checked
    // before the board is asked about it.
    if (g >= board->GetNumGlyphs() || !board->IsGlyphInPlay(g)) continue;
    for (uint32_t i = 0; i < board->GetNumOpenPrimitives(g); ++i) {
      CTazelPrimitive* q = board->GetOpenPrimitive(g, i);
      if (q && CellMatches(q, at, wanted, p->GetStyleSheetIndex(), search)) {
        outGlyph = g;
        return q;
      }
    }
  }
  return nullptr;
}

// Zero stands for no level set, no level or a level without glyphs, and the callers give up on it
// before they touch the board.
uint32_t CurrentGlyphCount() {
  CPropTazelLevelStyleSheet* level = GetCurrentLevelSet() ? GetCurrentLevelStyleSheet() : nullptr;
  return level ? level->GetNumGlyphs() : 0;
}

}  // namespace

// True when every primitive finds an open cell. A shape without primitives fits anywhere, but only
// if there is a level with glyphs.
bool CPropTazelLevel_SimpleTestShape(CPropTazelShape* shape, const FPoint& point, float angle) {
  CProfileZoneScope scope(g_SimpleTestZone);
  const uint32_t glyphs = CurrentGlyphCount();
  if (glyphs == 0 || !shape) return false;
  if (shape->GetPrimitiveCount() == 0) return true;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  FPoint origin;
  shape->GetPosition(origin);
  float sine, cosine;
  TableSinCos(angle * kDegreesToRadians, &sine, &cosine);
  SFitSearch search;
  for (uint32_t i = 0; i < shape->GetPrimitiveCount(); ++i) {
    CTazelPrimitive* p = shape->GetPrimitive(i);
    uint32_t glyph = 0;
    if (!p || !FindCellFor(board, glyphs, origin, p, point, sine, cosine, angle, search, glyph)) return false;
  }
  return true;
}

// Returns the number of open neighbours summed over the matched cells, so a smaller result is a
// tighter fit. The result is -1 when a primitive finds no cell or the sum passes the limit, and 0
// when there is no level, shape or primitive to test.
int32_t CPropTazelLevel_TestForTighterFit(CPropTazelShape* shape, const FPoint& point, float angle,
                                          uint32_t limit) {
  CProfileZoneScope scope(g_TighterFitZone);
  const uint32_t glyphs = CurrentGlyphCount();
  if (glyphs == 0 || !shape || shape->GetPrimitiveCount() == 0) return 0;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  FPoint origin;
  shape->GetPosition(origin);
  float sine, cosine;
  TableSinCos(angle * kDegreesToRadians, &sine, &cosine);
  SFitSearch search;
  // A shape has a handful of primitives: a fixed buffer keeps the search free of the heap.
  constexpr uint32_t kInline = 32;
  CTazelPrimitive* inlineCells[kInline];
  std::vector<CTazelPrimitive*> extra;
  const uint32_t count = shape->GetPrimitiveCount();
  if (count > kInline) extra.resize(count);
  CTazelPrimitive** cells = count > kInline ? extra.data() : inlineCells;
  uint32_t lastGlyph = 0;
  for (uint32_t i = 0; i < count; ++i) {
    CTazelPrimitive* p = shape->GetPrimitive(i);
    CTazelPrimitive* q =
        p ? FindCellFor(board, glyphs, origin, p, point, sine, cosine, angle, search, lastGlyph) : nullptr;
    if (!q) return -1;
    cells[i] = q;
  }
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The neighbours are counted in the glyph where the last primitive matched. With a limit of 5,
    // counts of 2, 3 and 1 give sums of 2, 5 and 6: the 5 still passes, the 6 ends the test with
    // -1.
    sum += board->CountOpenNeighbours(lastGlyph, cells[i]->GetGridU(), cells[i]->GetGridV(),
                                      cells[i]->GetGridW());
    if (sum > limit) return -1;
  }
  return static_cast<int32_t>(sum);
}

// Changes nothing on the board and returns false unless all primitives match within one glyph.
// With magic set, the neighbour score replaces the chain lightning, the obelisk credit and the
// placement sound.
bool CPropTazelLevel::PlaceFittedShape(CPropTazelShape* shape, bool magic) {
  const uint32_t n = shape ? shape->GetPrimitiveCount() : 0;
  const uint32_t glyphs = CurrentGlyphCount();
  if (n == 0 || glyphs == 0) return false;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  std::vector<CTazelPrimitive*> matched;
  FPoint snap{0.0f, 0.0f};
  int32_t found = -1;
  for (uint32_t g = 0; g < glyphs && g < board->GetNumGlyphs(); ++g) {
    if (!board->IsGlyphInPlay(g)) continue;
    shape->MatchToOpenPrimitives(board->m_GlyphOpen.GetAt(g)->m_Primitives, matched, snap);
    if (matched.size() == n) {
      found = static_cast<int32_t>(g);
      break;
    }
    // Some but not all primitives matched here, which ends the attempt without trying the later
    // glyphs.
    if (!matched.empty()) return false;
  }
  if (found < 0) return false;
  const uint32_t g = static_cast<uint32_t>(found);

  shape->SetGlyphIndex(g);
  shape->SetPosition(snap);
  shape->StopRotation();
  // Read before the cells are played below, since playing a cell uses up one of its depths.
  shape->SetPlayedDepth(matched[0]->GetPlayableDepth());
  shape->BuildPrimitives(matched.data(), n);
  shape->SetPlacementStamp(static_cast<int32_t>(m_PlacementEventID));
  // A cell leaves the open list only when PlayOneDepth returns true; otherwise it stays open for a
  // further shape.
  for (CTazelPrimitive* cell : matched)
    if (cell->PlayOneDepth(shape)) board->ClosePrimitive(g, cell);
  AddPlacedShape(shape, g);

  FPoint position;
  shape->GetPosition(position);
  if (magic) {
    // A set, so that a place bordering several cells of the shape counts once.
    std::unordered_set<const CTazelPrimitive*> neighbours;
    const CTazelGridType* grid = nullptr;
    for (uint32_t i = 0; i < n && shape->IsMatchedToBoard(); ++i) {
      const CTazelPrimitive* cell = shape->GetBoardPrimitive(i);
      if (!cell) continue;
      grid = GetGridType(static_cast<int32_t>(cell->GetGridType()));
      if (!grid || cell->GetGridW() >= grid->GetTilesPerCell()) continue;
      const CTazelPrimitive* place = grid->GetTemplatePrimitive(
          static_cast<int32_t>(cell->GetGridU()), static_cast<int32_t>(cell->GetGridV()), cell->GetGridW());
      for (uint32_t k = 0; place && k < place->GetNeighbourCount(); ++k)
        if (const CTazelPrimitive* next = place->GetNeighbour(k)) neighbours.insert(next);
    }
    int32_t u = static_cast<int32_t>(neighbours.size());
    const int32_t count = static_cast<int32_t>(n);
    // A single cell has no partner in the shape that could bring it into the set as a neighbour,
    // so it is added by hand.
    if (n == 1) ++u;
    // Three cells with 8 distinct places in the set give (8 + 3 - 1) * (8 - 3) * 100 = 5000; one
    // cell with 4 neighbours has u = 5 and gives 5 * 4 * 100 = 2000.
    SpawnFloatingScore((u + count - 1) * (u - count) * 100, &position);
  } else {
    board->m_LastShapeAddedPosition = CFloatPair{position.x, position.y};
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    CPlayfieldLayer* layer = layout ? layout->FindLayer(DString("chain lightning")) : nullptr;
    if (shape->GetChainLightningIndex() != CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND && layer) {
      // Ends at the first partner that connects, and does not start at all once the glyph has no
      // open cell left.
      for (uint32_t i = 0; i < board->GetNumPlacedShapes(g) && board->GetNumOpenPrimitives(g) > 0; ++i) {
        CPropTazelShape* other = board->GetPlacedShape(g, i);
        if (!other || other == shape ||
            other->GetChainLightningIndex() == CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND)
          continue;
        uint32_t filled = 0, steps = 0;
        uint8_t found = 0;
        // The new prop reports its result through the last three arguments, and the layer receives
        // it even when no link was found.
        layer->AddProp(new CPropTazelChainLightning(shape, other, board, this, g, filled, steps, found));
        if (!found) continue;
        // Both ends lose their lightning, so neither can take part in a second link.
        shape->ClearChainLightning();
        other->ClearChainLightning();
        const int32_t k = static_cast<int32_t>(filled);
        if (k > 0)
          if (CPropTazelObelisk* obelisk = GetGameManager().GetObelisk())
            obelisk->AddSuccess(static_cast<float>(k));
        const CIntPair at = MouseParty::GetMousePosition(-1);
        const FPoint mouse{static_cast<float>(at.x), static_cast<float>(at.y)};
        // With 4 filled and 6 steps this is (16 + 6) * 97 = 2134, shown at the mouse and not at
        // the shape.
        SpawnFloatingScore((k * k + static_cast<int32_t>(steps)) * 97, &mouse);
        board->RecordChainLightning(filled);
        break;
      }
    }
    if (CPropTazelObelisk* obelisk = GetGameManager().GetObelisk())
      if (CPropTazelShapeStyleSheet* sheet = shape->GetStyleSheet())
        obelisk->AddSuccess(sheet->m_fObeliskSuccessPlacement);
  }
  // Silent when this shape filled the glyph, because CompleteGlyph plays its own sound on the next
  // update.
  if (board->GetNumOpenPrimitives(g) > 0 && !magic) PlayAudio(m_ShapePlacedAudio);
  // Raised after the stamp was taken, so the next placement gets a different number.
  ++m_PlacementEventID;
  return true;
}
