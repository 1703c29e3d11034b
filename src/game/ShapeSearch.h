// The board analysis behind shape generation and placement hints: which shape kinds of the
// level's play set still fit somewhere on the open cells, how often, and which kind is the
// best choice at each open cell by the play set's priority groups; the draw of a "shape
// magic" kind for the conveyor; and the fitting placement of a shape closest to where it is
// held, or the tightest one.
//
// The counts are cached under four keys (play set, the level prop's board change count, the
// number of open cells, the vertical scroll) and worked out again only when one changes; the
// template shapes are built once per play set.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/MathTables.h"

class CPropTazelLevel;
class CPropTazelShape;
class CTazelPrimitive;

// (shape kind, count) pairs.
using ShapeKindCounts = std::vector<std::pair<int32_t, int32_t>>;

class LargestPossibleShapeMagic {
 public:
  LargestPossibleShapeMagic() = default;
  LargestPossibleShapeMagic(const LargestPossibleShapeMagic&) = delete;
  LargestPossibleShapeMagic& operator=(const LargestPossibleShapeMagic&) = delete;
  ~LargestPossibleShapeMagic();

  void Refresh();
  // The kinds whose fit count less the excluded count is above 0, in fit-count order.
  void GetPlayable(std::vector<int32_t>& out, const ShapeKindCounts* exclusions);
  // A kind by the best counts, each limited to tickets; 0 for none.
  int32_t PickShapeMagic(int32_t tickets, const ShapeKindCounts* exclusions);
  int32_t CountPlacesForKind(int32_t kind);
  // A fitting placement of the shape below the limit's cost: distance plus the turn in degrees
  // times distancePerAngle. The first of equal costs wins.
  bool FindClosest(CPropTazelShape* shape, FPoint& outPosition, float distancePerAngle, float& outAngle,
                   float limit, float& outCost);
  // The fitting placement with the fewest open cells around it; the last of equal counts wins.
  bool FindTightest(CPropTazelShape* shape, FPoint& outPosition, float& outAngle);

  const ShapeKindCounts& GetFitCounts() const { return m_FitCounts; }
  const ShapeKindCounts& GetBestCounts() const { return m_BestCounts; }
  uint32_t GetDetermineWeightsCount() const { return m_DetermineCount; }

 private:
  void RebuildGroups(int32_t playSet);
  void DeleteGroups();
  void DetermineWeights();
  bool FitsAt(CPropTazelShape* shape, CTazelPrimitive* cell);

  int32_t m_PlaySetKey = -1;
  int64_t m_ChangeKey = -1;
  int64_t m_OpenKey = -1;
  int64_t m_ScrollKey = -1;
  ShapeKindCounts m_FitCounts;
  ShapeKindCounts m_BestCounts;
  std::vector<std::vector<CPropTazelShape*>> m_Groups;  // owned template shapes
  uint32_t m_DetermineCount = 0;
};

// The search of the game (the conveyor's); made on first use.
LargestPossibleShapeMagic& GetLargestPossibleShapeMagic();
// The level prop the search reads: the prop named "play level" on the playfield stack.
CPropTazelLevel* FindPlayLevelProp();
