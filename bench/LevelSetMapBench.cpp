// The level-set map's per-frame work: six map paths updating (15 record reads each, highest
// level first) and the level choice of the level-select screen, over a player holding the
// records of six sets of 15 levels, against the same look-ups in a std::unordered_map keyed by
// (set, level). Each row reports look-ups/s; compare those across the rows.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "game/BoardServices.h"
#include "game/LevelSet.h"
#include "game/LevelSetMap.h"
#include "game/LevelStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/GameStateStatements.h"
#include "game/manager/GameManager.h"
#include "object/ResourceList.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"

namespace {

constexpr int kSets = 6;
constexpr int kLevels = 15;
// The sets' progress: how far each is open.
constexpr int kOpenUpTo[kSets] = {14, 9, 6, 3, 0, 0};

// A temporary program folder with six sets in the level-set list and one player whose records
// say how far each set is open.
class BenchWorld {
 public:
  BenchWorld() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovel-map-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_Folder = pattern;
    m_Previous = std::filesystem::current_path();
    if (!m_Folder.empty()) std::filesystem::current_path(m_Folder);
    const char* const names[kSets] = {"Anubis", "Bonus1", "Bonus2", "Isis", "Ra", "Tutankhamun"};
    for (const char* name : names) {
      auto* set = new CPropTazelLevelSet;
      set->SetName(DString(name));
      for (uint32_t i = 0; i < kLevels; ++i) set->InsertLevel(i, new CPropTazelLevelStyleSheet);
      GetLevelSetList().AddWithObject(set, DString(name));
    }
    auto* data = new CTazelData;
    CResourceList<CObject>::GetObjectList().AddWithObject(data, DString("CommonTazelData"));
    CLevelInProgress::SetInstanceForTest(&m_Level);
    m_Players.AddPlayer(DString("Walker"));
    CPlayerProfileSet::SetInstanceForTest(&m_Players);
    CPlayerProfile* profile = m_Players.GetCurrentProfile();
    for (int s = 0; s < kSets; ++s)
      for (int l = 0; l < kLevels; ++l) {
        CPlayerLevelStats* stats = profile->GetLevelStats(s, l);
        if (l <= kOpenUpTo[s]) stats->Unlock();
        m_Locked[Key(s, l)] = l > kOpenUpTo[s];
      }
    for (int s = 0; s < kSets; ++s) {
      auto paths = std::make_unique<CPropTazelMapPaths>();
      paths->m_LevelSet = s;
      const std::vector<int32_t> pieces(kLevels, 0);
      paths->SetPieces(pieces.data(), kLevels);
      m_Paths.push_back(std::move(paths));
    }
  }
  ~BenchWorld() {
    CPlayerProfileSet::SetInstanceForTest(nullptr);
    CLevelInProgress::SetInstanceForTest(nullptr);
    std::error_code ec;
    std::filesystem::current_path(m_Previous, ec);
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ec);
  }
  static uint64_t Key(int set, int level) { return (uint64_t(uint32_t(set)) << 32) | uint32_t(level); }

  std::vector<std::unique_ptr<CPropTazelMapPaths>> m_Paths;
  std::unordered_map<uint64_t, bool> m_Locked;

 private:
  std::string m_Folder;
  std::filesystem::path m_Previous;
  CLevelInProgress m_Level;
  CPlayerProfileSet m_Players;
};

BenchWorld& World() {
  static BenchWorld s_World;
  return s_World;
}

// Six paths, 15 reads each.
void MapPathsUpdate(benchmark::State& state) {
  BenchWorld& world = World();
  for (auto _ : state) {
    for (auto& paths : world.m_Paths) paths->Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(world.m_Paths[0]->GetCurrentPiece());
  }
  state.SetItemsProcessed(state.iterations() * kSets * kLevels);
}
BENCHMARK(MapPathsUpdate);

// The paths and then the level choice (the last playable level of every set, read from its
// first level up, and the last level of each).
void MapPathsUpdateAndSelectLevel(benchmark::State& state) {
  BenchWorld& world = World();
  CStatementSelectLevelForPlay select;
  for (auto _ : state) {
    for (auto& paths : world.m_Paths) paths->Update(1.0f / 60.0f);
    CStatement::ExecuteForProp(&select, nullptr, 0.0f);
    benchmark::DoNotOptimize(GetGameManager().GetLevelSetIndex());
  }
  state.SetItemsProcessed(state.iterations() * kSets * kLevels);
}
BENCHMARK(MapPathsUpdateAndSelectLevel);

// The same look-ups in a hash map: the paths' 15 reads per set, then for the choice each set's
// records from level 0 until the first locked one.
void UnorderedMapLookups(benchmark::State& state) {
  BenchWorld& world = World();
  const std::unordered_map<uint64_t, bool>& locked = world.m_Locked;
  for (auto _ : state) {
    int pieces = 0;
    for (int s = 0; s < kSets; ++s)
      for (int l = kLevels - 1; l >= 0; --l) {
        auto found = locked.find(BenchWorld::Key(s, l));
        if (found != locked.end() && !found->second) {
          pieces += l;
          break;
        }
      }
    for (int s = 0; s < kSets; ++s)
      for (int l = 0; l < kLevels; ++l) {
        auto found = locked.find(BenchWorld::Key(s, l));
        if (found == locked.end() || found->second) break;
        ++pieces;
      }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetItemsProcessed(state.iterations() * kSets * kLevels);
}
BENCHMARK(UnorderedMapLookups);

}  // namespace
