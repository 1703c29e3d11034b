// The level-set selection over 200 user-made sets: the first opening, which loads every set
// to summarise it, and the second, which reads "Levelsets.dat" and loads none, against the
// same two openings by hand: std::filesystem listing the files, each set read whole and scanned
// for its name and its levels, std::sort by name, and a cache of the summaries written, then
// read back. Compare in one run.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The same work by hand: the folder listed with std::filesystem, every set file read whole and
// scanned for its name and its levels, the summaries sorted by name and kept in a cache file
// of their own; the second opening reads that cache back and lists the folder again, reading
// no set.
struct SSummary {
  std::string file, name;
  int levels = 0;
};

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The set's "Name=" line (one tab in) and its "Level=" lines (two tabs in, in its level array).
SSummary Summarise(const std::filesystem::path& path) {
  SSummary summary;
  summary.file = path.filename().string();
  const std::string text = ReadWhole(path);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t start = at;
    while (start < end && (text[start] == '\t' || text[start] == ' ')) ++start;
    const std::string_view line(text.data() + start, end - start);
    if (summary.name.empty() && start == at + 1 && line.substr(0, 5) == "Name=") {
      summary.name = std::string(line.substr(5));
      if (!summary.name.empty() && summary.name.back() == '\r') summary.name.pop_back();
    } else if (start == at + 2 && line.substr(0, 6) == "Level=") {
      ++summary.levels;
    }
    at = end + 1;
  }
  return summary;
}

void SortByName(std::vector<SSummary>& summaries) {
  std::sort(summaries.begin(), summaries.end(),
            [](const SSummary& a, const SSummary& b) { return a.name < b.name; });
}

void BM_FilesystemFirstOpening(benchmark::State& state) {
  GetFolder();
  size_t levels = 0;
  for (auto _ : state) {
    std::vector<SSummary> summaries;
    for (const auto& entry : std::filesystem::directory_iterator("Levels"))
      if (entry.is_regular_file()) summaries.push_back(Summarise(entry.path()));
    SortByName(summaries);
    std::ofstream cache("Reference.dat", std::ios::binary);
    levels = 0;
    for (const SSummary& s : summaries) {
      cache << s.file << '\t' << s.name << '\t' << s.levels << '\n';
      levels += size_t(s.levels);
    }
  }
  state.counters["levels"] = double(levels);
  state.counters["sets/s"] =
      benchmark::Counter(double(kSets) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilesystemFirstOpening)->Unit(benchmark::kMillisecond);

void BM_FilesystemSecondOpening(benchmark::State& state) {
  GetFolder();
  if (!std::filesystem::exists("Reference.dat"))
    return state.SkipWithError("no cache: run the first opening");
  for (auto _ : state) {
    std::unordered_map<std::string, SSummary> cached;
    std::istringstream cache(ReadWhole("Reference.dat"));
    std::string line;
    while (std::getline(cache, line)) {
      SSummary s;
      const size_t a = line.find('\t'), b = line.find('\t', a + 1);
      s.file = line.substr(0, a);
      s.name = line.substr(a + 1, b - a - 1);
      s.levels = std::atoi(line.c_str() + b + 1);
      cached.emplace(s.file, s);
    }
    std::vector<SSummary> shown;
    for (const auto& entry : std::filesystem::directory_iterator("Levels")) {
      if (!entry.is_regular_file()) continue;
      auto found = cached.find(entry.path().filename().string());
      shown.push_back(found != cached.end() ? found->second : Summarise(entry.path()));
    }
    SortByName(shown);
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["sets/s"] =
      benchmark::Counter(double(kSets) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilesystemSecondOpening)->Unit(benchmark::kMillisecond);

}  // namespace
