// The level-set selection over 200 user-made sets: the first opening, which loads every set
// to summarise it, and the second, which reads "Levelsets.dat" and loads none, against
// std::filesystem listing the same files and std::sort of their names. Compare in one run.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/FileOpen.h"
#include "editor/SelectLevelSetWindow.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "player/LevelSetInfoCache.h"
#include "ui/ListBox.h"
#include "ui/TestFont.h"

namespace {

constexpr int kSets = 200;

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/trovel-levelset-bench-XXXXXX";
    m_Path = mkdtemp(pattern) ? pattern : "/tmp";
    m_Previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Path);
    std::filesystem::create_directories("Resources/LevelSets");
    std::filesystem::create_directories("Levels");
    Write("Resources/LevelSets/!None.VarnelOrv", "!None", 0);
    for (int i = 0; i < kSets; ++i) {
      // Scrambled so that the sort has work to do.
      const int key = (i * 7919) % 1000;
      Write("Levels/Set " + std::to_string(key) + ".VarnelOrv", ("My Levels " + std::to_string(key)).c_str(),
            10);
    }
    CJWindow::SetDefaultFont(&m_Font);
  }
  ~Folder() {
    CJWindow::SetDefaultFont(nullptr);
    std::filesystem::current_path(m_Previous);
    std::filesystem::remove_all(m_Path);
  }
  static void Write(const std::string& path, const char* name, int levels) {
    CPropTazelLevelSetUserMade set;
    set.SetName(DString(name));
    for (int i = 0; i < levels; ++i) {
      auto* level = new CPropTazelLevelStyleSheet();
      level->m_Name.Format("%s %d", name, i);
      set.InsertLevel(static_cast<uint32_t>(i), level);
    }
    set.SaveToFile(DString(path.c_str()), kOpenUnchangedName);
  }

 private:
  std::string m_Path;
  std::filesystem::path m_Previous;
  CTestFont m_Font;
};

Folder& GetFolder() {
  static Folder s_Folder;
  return s_Folder;
}

// A fresh run of the list, as at the start of the program.
void RestartList() {
  GetLevelSetList().SetSource("VarnelOrv", "Resources/LevelSets", 0);
  GetLevelSetList().GetCount();
}

void BM_FirstOpening(benchmark::State& state) {
  GetFolder();
  for (auto _ : state) {
    state.PauseTiming();
    CLevelSetInfoCache::DiscardInstanceForTest();
    std::filesystem::remove("Levelsets.dat");
    RestartList();
    state.ResumeTiming();
    CSelectLevelSetWindow window(nullptr, false);
    benchmark::DoNotOptimize(window.GetListBox()->GetRowCount());
  }
  state.counters["sets/s"] =
      benchmark::Counter(double(kSets) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirstOpening)->Unit(benchmark::kMillisecond);

void BM_SecondOpening(benchmark::State& state) {
  GetFolder();
  RestartList();
  { CSelectLevelSetWindow first(nullptr, false); }
  CLevelSetInfoCache::SaveAndDestroyInstance();
  for (auto _ : state) {
    state.PauseTiming();
    CLevelSetInfoCache::DiscardInstanceForTest();
    RestartList();
    state.ResumeTiming();
    CSelectLevelSetWindow window(nullptr, false);
    benchmark::DoNotOptimize(window.GetListBox()->GetRowCount());
  }
  state.counters["loaded"] = double(GetLevelSetList().GetLoadedCount());
  state.counters["sets/s"] =
      benchmark::Counter(double(kSets) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SecondOpening)->Unit(benchmark::kMillisecond);

void BM_FilesystemListAndSort(benchmark::State& state) {
  GetFolder();
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("Levels"))
      if (entry.is_regular_file()) names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["sets/s"] =
      benchmark::Counter(double(kSets) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilesystemListAndSort)->Unit(benchmark::kMillisecond);

}  // namespace
