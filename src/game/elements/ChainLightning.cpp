/*
 * Builds a map of way points from a glyph's cells, searches it for a route between two marked
 * shapes and fills the open cells along that route with new pieces. The strike constructor does
 * the whole run in order: publish the closed cells, add the way points, connect them, search,
 * fill, withdraw. The search gets its step factors from CChainLightningPathCost, which reads the
 * published board and glyph and holds nothing itself, so the cells must be published before the
 * search starts.
 */
#include "game/elements/ChainLightning.h"

#include <cmath>

#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/Shape.h"
#include "game/TazelData.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ParticlePlugin.h"

namespace {

// The strike in progress: one at a time, so one program-wide pair.
const CLevelInProgressBoard* g_pClosedBoard = nullptr;
uint32_t g_ClosedGlyph = 0;

// Halves round away from zero, so 12.5 gives 13 and -12.5 gives -13. Positions are compared as
// whole pixels.
CIntPair Rounded(const FPoint& point) {
  return {static_cast<int32_t>(std::lround(point.x)), static_cast<int32_t>(std::lround(point.y))};
}

bool IsClosedAt(const CIntPair& at) {
  for (uint32_t i = 0; i < g_pClosedBoard->GetNumClosedPrimitives(g_ClosedGlyph); ++i)
    if (const CTazelPrimitive* cell = g_pClosedBoard->GetClosedPrimitive(g_ClosedGlyph, i)) {
      const CIntPair there = Rounded(cell->GetPositionRef());
      if (there.x == at.x && there.y == at.y) return true;
    }
  return false;
}

FPoint MarkerPosition(CPropTazelShape* shape) {
  const CTazelPrimitive* cell = shape ? shape->GetBoardPrimitive(shape->GetChainLightningIndex()) : nullptr;
  return cell ? cell->GetPositionRef() : FPoint{0.0f, 0.0f};
}

// Every neighbour of the cell that the glyph has, open or closed, joined to it.
void ConnectNeighbours(CWayPointMap& map, const CTazelPrimitive* cell, const CLevelInProgressBoard* board,
                       uint32_t glyph) {
  if (!cell) return;
  const CTazelGridType* grid = GetGridType(static_cast<int32_t>(cell->GetGridType()));
  // The tile number must lie below the grid's tiles per cell before it is used for the template
  // lookup; a cell that fails this keeps its way point but gets no connections from here.
  if (!grid || cell->GetGridW() >= grid->GetTilesPerCell()) return;
  const CTazelPrimitive* place = grid->GetTemplatePrimitive(
      static_cast<int32_t>(cell->GetGridU()), static_cast<int32_t>(cell->GetGridV()), cell->GetGridW());
  for (uint32_t k = 0; place && k < place->GetNeighbourCount(); ++k)
    if (const CTazelPrimitive* next = FindPrimitiveAtCell(place->GetNeighbour(k), board, glyph))
      map.ConnectPositions(cell->GetPositionRef(), next->GetPositionRef());
}

}  // namespace

void PublishChainLightningClosedCells(const CLevelInProgressBoard* board, uint32_t glyph) {
  g_pClosedBoard = board;
  g_ClosedGlyph = glyph;
}

// Clearing the pointer is enough: the glyph number is read only after the pointer is found set.
void WithdrawChainLightningClosedCells() { g_pClosedBoard = nullptr; }

CTazelPrimitive* FindPrimitiveAtCell(const CTazelPrimitive* cell, const CLevelInProgressBoard* board,
                                     uint32_t glyph) {
  if (!cell || !board) return nullptr;
  const uint32_t u = cell->GetGridU(), v = cell->GetGridV(), w = cell->GetGridW();
  if (CTazelPrimitive* open = board->FindOpenPrimitive(glyph, u, v, w)) return open;
  return board->FindClosedPrimitive(glyph, u, v, w);
}

float CChainLightningPathCost::GetCost(const FPoint& a, const FPoint& b) {
  if (!g_pClosedBoard) return 1.0f;
  const CIntPair ra = Rounded(a), rb = Rounded(b);
  if (ra.x == rb.x && ra.y == rb.y) return 8999999488.0f;
  // The factor depends on direction: from open to closed it is 1.0, from closed to open -0.9.
  // Crossing one closed cell between two open ones thus adds up to 0.1, while a second closed cell
  // in a row adds another 5.0.
  const bool closedA = IsClosedAt(ra), closedB = IsClosedAt(rb);
  if (closedA && closedB) return 5.0f;
  if (closedA) return -0.9f;
  if (closedB) return 1.0f;
  return 0.1f;
}

CPropTazelChainLightning::CPropTazelChainLightning() { ConstructOwnProperties(); }

CPropTazelChainLightning::CPropTazelChainLightning(CPropTazelShape* placed, CPropTazelShape* other,
                                                   CLevelInProgressBoard* board, CPropTazelLevel* level,
                                                   uint32_t glyph, uint32_t& filled, uint32_t& steps,
                                                   uint8_t& found) {
  ConstructOwnProperties();
  filled = 0;
  found = 0;
  // Leaving here gives zero filled and nothing found, leaves steps as the caller had it, and has
  // published nothing that would need withdrawing.
  if (!board || glyph >= board->GetNumGlyphs()) return;
  PublishChainLightningClosedCells(board, glyph);
  m_Start = MarkerPosition(placed);
  m_End = MarkerPosition(other);

  const uint32_t open = board->GetNumOpenPrimitives(glyph);
  const uint32_t closed = board->GetNumClosedPrimitives(glyph);
  for (uint32_t i = 0; i < open; ++i)
    if (const CTazelPrimitive* cell = board->GetOpenPrimitive(glyph, i))
      m_Map.AddWayPoint(CFloatPair{cell->GetPositionRef().x, cell->GetPositionRef().y}, false);
  for (uint32_t i = 0; i < closed; ++i)
    if (const CTazelPrimitive* cell = board->GetClosedPrimitive(glyph, i))
      m_Map.AddWayPoint(CFloatPair{cell->GetPositionRef().x, cell->GetPositionRef().y}, false);
  // Connections start only once both the open and the closed cells have way points, because a
  // neighbour may belong to either group.
  for (uint32_t i = 0; i < open; ++i)
    ConnectNeighbours(m_Map, board->GetOpenPrimitive(glyph, i), board, glyph);
  for (uint32_t i = 0; i < closed; ++i)
    ConnectNeighbours(m_Map, board->GetClosedPrimitive(glyph, i), board, glyph);

  m_Path.SetEndpoints(CFloatPair{m_Start.x, m_Start.y}, CFloatPair{m_End.x, m_End.y});
  CChainLightningPathCost cost;
  m_Map.FindPath(&m_Path, &m_Cache, &cost);
  const CFPointList* route = m_Path.GetPointList();
  // A route of one point has no step to take, so it counts as no path. Five points give 4 steps.
  if (route && route->GetPointCount() > 1) {
    steps = route->GetPointCount() - 1;
    found = 1;
    if (const int32_t sound = GetLightningStrikeSound()) GetAudioList().PlayAudio(sound, CAudioPlayParams{});
    const int32_t particles = GetChainLightningStrikesParticles();
    for (uint32_t n = 0; n < route->GetPointCount(); ++n) {
      const CFloatPair point = route->GetPoint(n);
      const FPoint at{point.x, point.y};
      if (particles != 0) SpawnParticleSystemAt(at, static_cast<uint32_t>(particles), false);
      CTazelPrimitive* cell = nullptr;
      // Only open cells are searched, so a route point on a closed cell places no piece, though
      // its particles have already been spawned. With 6 points of which 4 make pieces, steps is 5
      // and filled is 4.
      for (uint32_t i = 0; i < board->GetNumOpenPrimitives(glyph) && !cell; ++i) {
        CTazelPrimitive* candidate = board->GetOpenPrimitive(glyph, i);
        if (candidate && candidate->ContainsPoint(at)) cell = candidate;
      }
      if (!cell) continue;
      CPropTazelShape* piece = CPropTazelShape::CreateFromPrimitive(cell);
      if (!piece) continue;
      // The cell closes only when PlayOneDepth returns true; otherwise it stays open, yet the
      // piece is still placed and counted.
      if (cell->PlayOneDepth(piece)) board->ClosePrimitive(glyph, cell);
      // The lightning kind before it joins the board, so the board's picture shows it.
      for (uint32_t i = 0; i < piece->GetPrimitiveCount(); ++i)
        if (CTazelPrimitive* own = piece->GetPrimitive(i)) own->SetPrimitiveType(PRIMITIVE_COMPLETE_8);
      if (level) {
        level->AddPlacedShapeStamped(piece, glyph);
      } else {
        board->AddPlacedShape(glyph, piece);
        piece->SetGlyphIndex(glyph);
      }
      ++filled;
    }
  }
  WithdrawChainLightningClosedCells();
}

CPropTazelChainLightning::~CPropTazelChainLightning() { DestructOwnProperties(); }

void CPropTazelChainLightning::Update(float) { MarkForDeletion(); }

IMPLEMENT_CLASS(CPropTazelChainLightning, 1.0f, nullptr);
