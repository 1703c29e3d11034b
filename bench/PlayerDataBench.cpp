// "Player.dat" of 20 players, each with 500 level statistics and 2 suspended games, loaded and
// saved through the profile set (object text, in a temporary program folder), against
// nlohmann-json parsing and dumping the same records into plain structs. Each row reports
// players/s; compare those across the rows.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"

namespace {

constexpr int kPlayers = 20;
constexpr int kStats = 500;

// A temporary program folder holding a written "Player.dat" for the whole run.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovel-player-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_Folder = pattern;
    m_Previous = std::filesystem::current_path();
    if (!m_Folder.empty()) std::filesystem::current_path(m_Folder);
    CPlayerProfileSet set;
    CLevelInProgress level;
    // The two local objects stand in as the shared instances while the profiles are built. They
    // are unset at the end of the constructor, before the locals are destroyed, so no dangling
    // instance remains.
    CLevelInProgress::SetInstanceForTest(&level);
    CPlayerProfileSet::SetInstanceForTest(&set);
    for (int p = 0; p < kPlayers; ++p) set.AddHighScore(DString("Player"), static_cast<uint32_t>(1000 * p));
    for (int p = 0; p < kPlayers; ++p) {
      DString name;
      name.Format("Player %d", p);
      set.AddPlayer(name);
      CPlayerProfile* profile = set.GetCurrentProfile();
      for (int s = 0; s < kStats; ++s) {
        // Splits the 500 statistics into 10 level sets of 50 levels: s = 499 becomes set 9, level
        // 49.
        CPlayerLevelStats* stats = profile->GetLevelStats(s / 50, static_cast<uint32_t>(s % 50));
        stats->m_Successes = static_cast<uint32_t>(s);
        stats->m_fBestWinTime = 10.0f + s;
        stats->m_BestWinScore = static_cast<uint32_t>(100 * s);
        stats->Unlock();
      }
      profile->SetIntegerVariable("level set", p);
      level.m_CurrentLevelScore = 100 * p;
      level.FindOrAddShapeStats(1)->m_Placed = 5;
      profile->SaveSuspendedGame();
      level.m_CurrentLevelScore += 1;
      // The second slot gets a clone, so the two suspended games are separate objects.
      profile->m_pSuspendedGameUserMade = static_cast<CSuspendedGame*>(profile->m_pSuspendedGame->Clone());
    }
    set.Save();
    CPlayerProfileSet::SetInstanceForTest(nullptr);
    CLevelInProgress::SetInstanceForTest(nullptr);
  }
  ~BenchFolder() {
    std::error_code ec;
    // Leaves the folder before deleting it. The error_code forms keep a failure from throwing out
    // of the destructor.
    std::filesystem::current_path(m_Previous, ec);
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, ec);
  }

 private:
  std::string m_Folder;
  std::filesystem::path m_Previous;
};

// Built on first use and kept until the program ends, so preparing the file happens once.
BenchFolder& Folder() {
  static BenchFolder s_Folder;
  return s_Folder;
}

void PlayerFileLoadAndSave(benchmark::State& state) {
  // Called for its effect alone, before the loop: the file must exist and the working directory
  // must be set.
  Folder();
  for (auto _ : state) {
    CPlayerProfileSet set;
    set.LoadFromFile(DString(CPlayerProfileSet::kFileName), 0x220);
    // A changed GUID makes the save write the whole file instead of finding it unchanged.
    set.m_PlayerDataGuid += 1;
    set.SaveToFile(DString(CPlayerProfileSet::kFileName), 0x20);
    benchmark::DoNotOptimize(set.GetPlayerCount());
  }
  state.counters["players/s"] =
      benchmark::Counter(double(kPlayers) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(PlayerFileLoadAndSave)->Unit(benchmark::kMillisecond);

// Filled by position in NlohmannParseAndDump, so the order of the fields matters. There levelSet
// and locked receive the constants 0 and 2, and the other four come from the JSON.
struct JsonStats {
  int levelSet, level, successes, bestScore, locked;
  float bestTime;
};
struct JsonPlayer {
  std::string name;
  std::vector<JsonStats> stats;
  std::vector<int> suspendedScores;
};

// Relies on nlohmann-json turning a null value into an array on its first push_back, so no list
// needs to be created beforehand.
std::string MakeJson() {
  nlohmann::json root;
  for (int p = 0; p < kPlayers; ++p) {
    nlohmann::json player;
    player["Name"] = "Player " + std::to_string(p);
    for (int s = 0; s < kStats; ++s)
      player["Level Stat List"].push_back({{"Level Set Name", "Set"},
                                           {"Level Within Set", s % 50},
                                           {"Locked", "Unlocked"},
                                           {"Successes", s},
                                           {"Best Win Time", 10.0 + s},
                                           {"Best Win Score", 100 * s}});
    for (int g = 0; g < 2; ++g)
      player["Suspended"].push_back({{"Current Level Score", 100 * p + g}, {"Shape Stats", {{"Placed", 5}}}});
    root["Player List"].push_back(player);
  }
  return root.dump(1, '\t');
}

// The text is made before the loop and is not timed. Each iteration parses it, copies the records
// into structs and dumps the parsed tree, not the structs, back to text.
void NlohmannParseAndDump(benchmark::State& state) {
  const std::string text = MakeJson();
  for (auto _ : state) {
    nlohmann::json root = nlohmann::json::parse(text);
    std::vector<JsonPlayer> players;
    for (const auto& entry : root["Player List"]) {
      JsonPlayer player;
      player.name = entry["Name"].get<std::string>();
      for (const auto& s : entry["Level Stat List"])
        player.stats.push_back({0, s["Level Within Set"].get<int>(), s["Successes"].get<int>(),
                                s["Best Win Score"].get<int>(), 2, s["Best Win Time"].get<float>()});
      for (const auto& g : entry["Suspended"])
        player.suspendedScores.push_back(g["Current Level Score"].get<int>());
      players.push_back(std::move(player));
    }
    std::string out = root.dump(1, '\t');
    // Using the results keeps the compiler from dropping the work that made them.
    benchmark::DoNotOptimize(out.size());
    benchmark::DoNotOptimize(players.size());
  }
  state.counters["players/s"] =
      benchmark::Counter(double(kPlayers) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(NlohmannParseAndDump)->Unit(benchmark::kMillisecond);

}  // namespace
