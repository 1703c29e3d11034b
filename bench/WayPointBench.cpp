// A* over a 30 x 30 grid of way points beside Boost Graph's astar_search on the same grid.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "playfield/WayPointMap.h"

namespace {

constexpr int kSide = 30;
constexpr float kSpacing = 50.0f;

void BuildGrid(CWayPointMap& map) {
  map.m_MaxDistToConnect = 59;  // four neighbours, no diagonals
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) map.AddWayPoint({x * kSpacing, y * kSpacing}, true);
}

class UnitCost : public CPathCostFunction {
 public:
  float GetCostFactor(const FPoint&, const FPoint&) override { return 1.0f; }
};

void BM_WayPointAStar(benchmark::State& state) {
  CWayPointMap map;
  BuildGrid(map);
  UnitCost cost;
  CPathAStar search(900);
  CFPointList route;
  for (auto _ : state) {
    route.Empty();
    benchmark::DoNotOptimize(search.FindPath(&map, 0, kSide * kSide - 1, &route, &cost));
  }
}
BENCHMARK(BM_WayPointAStar);

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
 public:
  explicit GoalVisitor(size_t goal) : m_Goal(goal) {}
  template <class G>
  void examine_vertex(size_t vertex, const G&) {
    if (vertex == m_Goal) throw FoundGoal();
  }

 private:
  size_t m_Goal;
};

class DistanceHeuristic : public boost::astar_heuristic<Graph, float> {
 public:
  explicit DistanceHeuristic(size_t goal) : m_Goal(goal) {}
  float operator()(size_t vertex) const {
    const float dx = float(int(vertex % kSide) - int(m_Goal % kSide)) * kSpacing;
    const float dy = float(int(vertex / kSide) - int(m_Goal / kSide)) * kSpacing;
    return std::sqrt(dx * dx + dy * dy);
  }

 private:
  size_t m_Goal;
};

void BM_BoostAStar(benchmark::State& state) {
  Graph graph(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const size_t v = size_t(y * kSide + x);
      if (x + 1 < kSide) boost::add_edge(v, v + 1, kSpacing, graph);
      if (y + 1 < kSide) boost::add_edge(v, v + kSide, kSpacing, graph);
    }
  const size_t goal = kSide * kSide - 1;
  std::vector<size_t> predecessors(boost::num_vertices(graph));
  std::vector<float> distances(boost::num_vertices(graph));
  for (auto _ : state) {
    try {
      boost::astar_search(
          graph, 0, DistanceHeuristic(goal),
          boost::predecessor_map(&predecessors[0]).distance_map(&distances[0]).visitor(GoalVisitor(goal)));
    } catch (const FoundGoal&) {
    }
    benchmark::DoNotOptimize(predecessors[goal]);
  }
}
BENCHMARK(BM_BoostAStar);

}  // namespace
