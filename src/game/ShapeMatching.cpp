// What a dropped shape does to the board: matching it to the open cells under it, the
// fold-out that fills and clears the cells around it, and breaking it into single cells.
#include <algorithm>
#include <cmath>

#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/Shape.h"
#include "game/ShapeStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/Obelisk.h"
#include "game/manager/GameManager.h"
#include "platform/sound/AudioObjects.h"
#include "script/PropFrameSequence.h"

namespace {

// Compares two angles in degrees for a piece that looks the same after every 360/order turn, by
// trying b in each of its order positions. With order 4, a = 10 and b = 280 fail at first (90
// apart), then b becomes 370 and the difference wraps to 0.
bool AnglesMatch(float a, float b, uint32_t order) {
  const float step = 360.0f / static_cast<float>(order);
  for (uint32_t k = 0; k < order; ++k) {
    // Adding 180 before the fmod and taking it off after gives the shortest way round, so 359.5
    // against 0 counts as 0.5 and lies within the one degree tolerance.
    if (std::fabs(std::fmod(std::fabs(a - b) + 180.0f, 360.0f) - 180.0f) < 1.0f) return true;
    b += step;
  }
  return false;
}

// The board cell at a shape primitive's place in the glyph: closed list first.
CTazelPrimitive* BoardCellAt(CLevelInProgressBoard* board, uint32_t glyph, const CTazelPrimitive& own) {
  CTazelPrimitive* cell = board->FindClosedPrimitive(glyph, own.GetGridU(), own.GetGridV(), own.GetGridW());
  return cell ? cell : board->FindOpenPrimitive(glyph, own.GetGridU(), own.GetGridV(), own.GetGridW());
}

}  // namespace

// Each primitive takes the first open cell of its own kind and angle that contains its centre. The
// result can hold fewer cells than the shape has primitives, and position stays untouched when
// nothing matches, so callers have to look at matched first.
void CPropTazelShape::MatchToOpenPrimitives(const TOwnedArray<CTazelPrimitive>& open,
                                            std::vector<CTazelPrimitive*>& matched, FPoint& position) {
  std::vector<CTazelPrimitive*>().swap(matched);
  bool depthFixed = false;
  int32_t depth = 0;
  FPoint shapeAt;
  GetPosition(shapeAt);
  for (uint32_t i = 0; i < GetPrimitiveCount(); ++i) {
    CTazelPrimitive* p = GetPrimitive(i);
    if (!p) continue;
    float a = std::fmod(p->GetAngle(), 360.0f);
    // fmod keeps the sign of its input, so -30 becomes 330 here.
    for (int twice = 0; twice < 2 && a < 0.0f; ++twice) a += 360.0f;
    CPropTazelShapePrimitiveStyleSheet* sheet = p->GetStyleSheet();
    const uint32_t order = sheet ? sheet->GetSymmetryOrder() : 1;
    const FPoint q = p->GetPositionRef();
    for (uint32_t j = 0; j < open.m_Count; ++j) {
      CTazelPrimitive* o = open.m_pData[j];
      if (!o || !AnglesMatch(a, std::fmod(o->GetAngle(), 360.0f), order)) continue;
      if (o->GetStyleSheetIndex() != p->GetStyleSheetIndex() || !o->ContainsPoint(q)) continue;
      // The first cell found fixes the depth for the whole shape; later cells at another depth are
      // left out, so a shape never lands half on one level and half on another.
      if (!depthFixed) {
        depthFixed = true;
        depth = o->GetPlayableDepth();
      }
      if (o->GetPlayableDepth() == depth) {
        matched.push_back(o);
        // Moves the shape by the offset between cell and primitive: a cell at (105, 50), a
        // primitive at (102, 48) and a shape at (200, 100) give (203, 102). Each match overwrites
        // the last, so the final matched primitive decides.
        position = {o->GetPositionRef().x - q.x + shapeAt.x, o->GetPositionRef().y - q.y + shapeAt.y};
      }
      break;
    }
  }
}

int32_t CPropTazelShape::FoldOutEffectFor(uint32_t primitives) {
  if (primitives >= 5) return GetFoldOutEffect(2);
  if (primitives >= 2) return GetFoldOutEffect(1);
  return GetFoldOutEffect(0);
}

// Works in two passes: it gathers the distinct neighbours of the covered cells, then fills or
// clears each one. An unmatched shape counts as having no primitives, so it changes no cells and
// returns 0.
int32_t CPropTazelShape::FoldOut() {
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const uint32_t n = IsMatchedToBoard() ? GetPrimitiveCount() : 0;
  const uint32_t glyph = GetGlyphIndex();
  auto* level = GetGameManager().GetLevelProp();
  if (const int32_t effect = FoldOutEffectFor(n)) SpawnFrameSequenceProp(this, DString("effects"), effect);

  // Gathered before anything changes, since the second pass opens, closes and splits things on the
  // board. These are cells of the grid's template, used only for their grid coordinates.
  std::vector<CTazelPrimitive*> around;
  for (uint32_t i = 0; i < n; ++i) {
    const CTazelPrimitive* own = GetPrimitive(i);
    const CTazelPrimitive* cell = own ? BoardCellAt(board, glyph, *own) : nullptr;
    if (!cell) continue;
    const CTazelGridType* grid = GetGridType(static_cast<int32_t>(cell->GetGridType()));
    const CTazelPrimitive* templateCell =
        grid ? grid->GetTemplatePrimitive(int32_t(cell->GetGridU()), int32_t(cell->GetGridV()),
                                          cell->GetGridW())
             : nullptr;
    if (!templateCell) continue;
    for (uint32_t k = 0; k < templateCell->GetNeighbourCount(); ++k) {
      CTazelPrimitive* neighbour = templateCell->GetNeighbour(k);
      // Two primitives can share a neighbour; listing it once keeps that cell from being played or
      // counted twice.
      if (neighbour && std::find(around.begin(), around.end(), neighbour) == around.end())
        around.push_back(neighbour);
    }
  }

  int32_t count = 0;
  bool created = false;
  bool destroyed = false;
  for (CTazelPrimitive* neighbour : around) {
    const uint32_t u = neighbour->GetGridU(), v = neighbour->GetGridV(), w = neighbour->GetGridW();
    CTazelPrimitive* cell = board->FindOpenPrimitive(glyph, u, v, w);
    const bool isOpen = cell != nullptr;
    if (!cell) cell = board->FindClosedPrimitive(glyph, u, v, w);
    if (!cell) continue;
    CPropTazelShape* top = cell->FindTopPlacedShape(glyph);
    // Neighbours of one primitive are often covered by another primitive of this same shape, and
    // those stay as they are.
    if (top == this) continue;
    // A closed cell loses its top shape only when this shape was played at least as deep as the
    // cell's remaining depth; shapes with the same placement stamp are spared.
    if (!isOpen && top && GetPlayedDepth() >= cell->GetPlayableDepth()) {
      if (top->GetPlacementStamp() == GetPlacementStamp()) continue;
      // Splitting comes first so that only the piece on this cell is removed and the rest of a
      // larger shape stays on the board. A one-primitive shape passes through unchanged.
      top->BreakIntoPrimitives(3);
      CPropTazelShape* removed = cell->RemoveTopPlacedShape(glyph);
      if (removed) {
        FPoint at;
        removed->GetPosition(at);
        SpawnBoardParticles(GetDestroyParticles(), at);
        // Without a level prop to take it, the list must not keep a deleted shape.
        board->DetachPlacedShape(glyph, removed);
        delete removed;
        --count;
        destroyed = true;
      }
    } else if (isOpen && cell->GetPlayableDepth() > GetPlayedDepth()) {
      SpawnBoardParticles(GetCreateParticles(), cell->GetPositionRef());
      CPropTazelShape* piece = CreateFromPrimitive(cell);
      if (!piece) continue;
      if (cell->PlayOneDepth(piece)) board->ClosePrimitive(glyph, cell);
      // Through the level, the new piece shows on the board at once.
      if (level) {
        level->AddPlacedShape(piece, glyph);
      } else {
        piece->SetGlyphIndex(glyph);
        board->AddPlacedShape(glyph, piece);
      }
      ++count;
      created = true;
    }
  }
  if (created && GetShapePowerBuildCreateAudio() != 0)
    GetAudioList().PlayAudio(GetShapePowerBuildCreateAudio(), CAudioPlayParams{});
  // Destruction plays no sound here, it only sets the delay, while the creation sound starts at
  // once. Both depend on what happened, not on the net count, so one gain and one loss trigger
  // both.
  if (destroyed) m_fSoundDelay = GetDelayBetweenDeleteAndSound();
  // Only a net gain feeds the obelisk: three cells filled and one cleared credit two, while a net
  // loss is just returned to the caller.
  if (count > 0) {
    CPropTazelShapeStyleSheet* sheet = GetStyleSheet();
    if (CPropTazelObelisk* obelisk = GetGameManager().GetObelisk(); obelisk && sheet)
      obelisk->AddSuccess(static_cast<float>(count) * sheet->m_fObeliskSuccessFoldOut);
  }
  return count;
}

// Replaces the shape by a separate piece on each board cell it covers. Unmatched shapes and single
// primitives are left whole, and a primitive without a board cell yields no piece.
void CPropTazelShape::BreakIntoPrimitives(int32_t) {
  if (!IsMatchedToBoard() || GetPrimitiveCount() < 2) return;
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  const uint32_t glyph = GetGlyphIndex();
  for (uint32_t i = 0; i < GetPrimitiveCount(); ++i) {
    const CTazelPrimitive* own = GetPrimitive(i);
    CTazelPrimitive* cell = own ? BoardCellAt(board, glyph, *own) : nullptr;
    if (!cell) continue;
    if (CPropTazelShape* piece = CreateFromPrimitive(cell)) {
      piece->SetGlyphIndex(glyph);
      board->AddPlacedShape(glyph, piece);
    }
  }
  // The shape is marked instead of deleted, so it still exists when control returns to a caller
  // holding a pointer to it, as FoldOut does.
  MarkForDeletion();
}
