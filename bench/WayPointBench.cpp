// A* over a 30 x 30 grid of way points beside Boost Graph's astar_search on the same grid.
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchBoard.h"
#include "playfield/WayPointMap.h"

namespace {

constexpr int kSide = 30;
constexpr float kSpacing = 50.0f;

void BuildGrid(CWayPointMap& map) {
  // Straight neighbours lie 50 apart and diagonal ones about 70.7, so a limit of 59 falls between
  // the two.
  map.m_MaxDistToConnect = 59;  // four neighbours, no diagonals
  // Row by row, the same order as the points and vertices of the Boost run, where (x, y) is number
  // y * 30 + x.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) map.AddWayPoint({x * kSpacing, y * kSpacing}, true);
}

class UnitCost : public CPathCostFunction {
 public:
  // A constant factor matches the Boost graph, whose edges all weigh the plain spacing.
  float GetCostFactor(const FPoint&, const FPoint&) override { return 1.0f; }
};

void BM_WayPointAStar(benchmark::State& state) {
  CWayPointMap map;
  BuildGrid(map);
  UnitCost cost;
  CPathAStar search(900);
  CFPointList route;
  for (auto _ : state) {
    // The list is reused from pass to pass, so it is emptied before each search.
    route.Empty();
    benchmark::DoNotOptimize(search.FindPath(&map, 0, kSide * kSide - 1, &route, &cost));
  }
}
BENCHMARK(BM_WayPointAStar);

void BM_BoostAStar(benchmark::State& state) {
  std::vector<FPoint> points;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) points.push_back({x * kSpacing, y * kSpacing});
  benchboard::CAStarOnPoints search(std::move(points));
  benchboard::AStarGraph graph(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const size_t v = size_t(y * kSide + x);
      // Each pair is joined once, to the right and downwards. Without the bound, point 29 at the
      // end of the first row would be joined to 30, the start of the second.
      if (x + 1 < kSide) boost::add_edge(v, v + 1, kSpacing, graph);
      if (y + 1 < kSide) boost::add_edge(v, v + kSide, kSpacing, graph);
    }
  const size_t goal = kSide * kSide - 1;
  for (auto _ : state) benchmark::DoNotOptimize(search.Search(graph, 0, goal));
}
BENCHMARK(BM_BoostAStar);

}  // namespace
