// Chain lightning: when a shape carrying a marker is placed on a glyph that holds another
// marked shape, lightning looks for a way over the glyph's cells from one marker to the other
// and fills every open cell on it with a one-cell piece. The way is an A* search over a map
// with a way point on every cell and a connection to each neighbour cell; steps between open
// cells are cheapest and steps between filled cells dearest, so the strike crosses filled
// cells only where it must. All the work happens when the prop is made, during the placement;
// the prop itself only lives until the end of that step.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "playfield/WayPointMap.h"
#include "script/Prop.h"

class CLevelInProgressBoard;
class CPropTazelLevel;
class CPropTazelShape;
class CTazelPrimitive;

class CPropTazelChainLightning : public CProp {
  DECLARE_CLASS_INFO(CPropTazelChainLightning, CProp)
 public:
  // Only for the class registry; a real strike comes from the other constructor.
  CPropTazelChainLightning();
  // The strike from the marker of placed to that of other over the glyph's cells. filled and
  // found are cleared first; steps (path points less one) is written only when a path is found.
  CPropTazelChainLightning(CPropTazelShape* placed, CPropTazelShape* other, CLevelInProgressBoard* board,
                           CPropTazelLevel* level, uint32_t glyph, uint32_t& filled, uint32_t& steps,
                           uint8_t& found);
  ~CPropTazelChainLightning() override;

  void Update(float seconds) override;
  void Draw() override {}

  FPoint m_Start{0.0f, 0.0f};
  FPoint m_End{0.0f, 0.0f};
  CColor m_Colour;  // random and opaque from construction; nothing reads it
  CWayPointPath m_Path;
  CPathPointListListCache m_Cache;
  CWayPointMap m_Map;
};

// The cost factor of a step between two way points, by whether each lies on a closed cell of
// the strike in progress.
class CChainLightningPathCost : public CPathCostFunction {
 public:
  float GetCostFactor(const FPoint& from, const FPoint& to) override { return GetCost(from, to); }
  float GetCost(const FPoint& a, const FPoint& b);
};

// The glyph's open cell at the cell's grid position, else its closed one; null when neither.
CTazelPrimitive* FindPrimitiveAtCell(const CTazelPrimitive* cell, const CLevelInProgressBoard* board,
                                     uint32_t glyph);

// The closed cells the cost reads: set for one strike, cleared after it. Tests set it too.
void PublishChainLightningClosedCells(const CLevelInProgressBoard* board, uint32_t glyph);
void WithdrawChainLightningClosedCells();
