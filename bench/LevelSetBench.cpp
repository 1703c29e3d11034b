// Loading 20 level sets of 15 levels, each level 4 glyphs of 150 cells, through the level-set
// list from their object text files, and then building every cell's board outline as a level
// start does; against nlohmann-json parsing the same sets as JSON into plain structs, with
// and without the same outline building. Compare cells/s across the rows: each row handles
// the same 180,000 cells.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "game/GridTypes.h"
#include "game/LevelSet.h"
#include "game/LevelSetContent.h"
#include "game/LevelStyleSheet.h"

namespace {

constexpr int kSets = 20;
constexpr int kLevels = 15;
constexpr int kGlyphs = 4;
constexpr int kCells = 150;
// The cast on the first factor makes the whole product 64-bit. It counts the cells of one
// benchmark iteration, which is what Report needs.
constexpr int64_t kAllCells = int64_t(kSets) * kLevels * kGlyphs * kCells;

// Plain targets for the JSON rows. LoadJsonSets fills a cell from a braced list in field order, so
// reordering these fields would silently swap coordinates.
struct SJsonCell {
  uint32_t gridType, u, v, w;
  int32_t depth;
};
struct SJsonGlyph {
  std::string name;
  std::vector<SJsonCell> cells;
};
struct SJsonLevel {
  std::string name, revealText;
  std::vector<SJsonGlyph> glyphs;
};
struct SJsonSet {
  std::string name;
  std::vector<SJsonLevel> levels;
};

// The sets' files in a folder of their own, written once for the whole run.
class CBenchData {
 public:
  // Moves into the temporary folder before anything else, because every later path is relative. It
  // then registers the styles and writes each set twice from the same values: as an object file
  // and as JSON text.
  CBenchData() {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/trovel-levelset-bench-XXXXXX";
    m_Folder = mkdtemp(pattern);
    std::filesystem::current_path(m_Folder);
    std::filesystem::create_directories("Resources/LevelSets");
    std::filesystem::create_directories("Resources/ShapePrimitiveStyleSheets");
    // The cell styles the tilings ask for, each a plain four-point outline.
    GetPrimitiveStyleSheetList().SetSource(nullptr, "Resources/ShapePrimitiveStyleSheets", 0);
    for (const char* style :
         {"Kite", "Pentagon", "Rhombus", "Rhombus B", "Square", "Square B", "Triangle Equillateral",
          "Triangle Equillateral B", "Triangle Isosceles A", "Triangle Isosceles B"}) {
      auto* sheet = new CPropTazelShapePrimitiveStyleSheet();
      sheet->AddPoint(0.0f, 0.7f);
      sheet->AddPoint(90.0f, 0.4f);
      sheet->AddPoint(180.0f, 0.3f);
      sheet->AddPoint(270.0f, 0.4f);
      GetPrimitiveStyleSheetList().AddWithObject(sheet, DString(style));
    }

    // Real cell positions of tiling 0, with empty template slots skipped. At least one must
    // remain, since the cell loop takes an index modulo places.size().
    CTazelGridType* kites = GetGridType(0);
    std::vector<CTazelPrimitive*> places;
    for (uint32_t i = 0; i < kites->GetTemplateCount(); ++i)
      if (CTazelPrimitive* cell = kites->GetTemplateAt(i)) places.push_back(cell);

    for (int s = 0; s < kSets; ++s) {
      nlohmann::json set;
      char name[32];
      // Two digits give "Set 00" to "Set 19". The same text names the object, the JSON document
      // and the file.
      std::snprintf(name, sizeof name, "Set %02d", s);
      auto* object = new CPropTazelLevelSet();
      object->SetName(DString(name));
      set["Name"] = name;
      for (int l = 0; l < kLevels; ++l) {
        auto* level = new CPropTazelLevelStyleSheet();
        level->m_Name.Format("%s level %d", name, l);
        level->SetRevealText(DString("ONE | TWO | THREE | FOUR"));
        level->SetRecentlyEditedGlyph(kGlyphs - 1);
        nlohmann::json jsonLevel = {{"Name", level->m_Name.GetText()},
                                    {"Reveal Text", "ONE | TWO | THREE | FOUR"}};
        for (int g = 0; g < kGlyphs; ++g) {
          CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(g);
          nlohmann::json jsonGlyph = {{"Name", "New Puzzle On Level"}};
          for (int c = 0; c < kCells; ++c) {
            // Walks the template cells round and round, shifted by 7 per glyph and 1 per level.
            // For c = 10, g = 2, l = 3 the index is 10 + 14 + 3 = 27, modulo the number of places.
            const CTazelPrimitive* place = places[(c + g * 7 + l) % places.size()];
            auto* cell = new CTazelPrimitive();
            cell->SetGridPosition(0, place->GetGridU(), place->GetGridV(), place->GetGridW());
            // Depths cycle 1, 2, 3, so the 150 cells of a glyph sum to 300. Over 1,200 glyphs that
            // is 360,000, the total LoadJsonSets(false) returns.
            cell->SetPlayableDepth(1 + c % 3);
            glyph->AddPrimitive(cell);
            // The first push_back turns the null value into an array. These key strings must match
            // the ones LoadJsonSets looks up.
            jsonGlyph["Primitives"].push_back({{"Grid Type", 0},
                                               {"Grid Position U", place->GetGridU()},
                                               {"Grid Position V", place->GetGridV()},
                                               {"Grid Position W", place->GetGridW()},
                                               {"Playable Depth", 1 + c % 3}});
          }
          jsonLevel["Glyphs"].push_back(jsonGlyph);
        }
        object->InsertLevel(static_cast<uint32_t>(l), level);
        set["Levels"].push_back(jsonLevel);
      }
      std::string path = std::string("Resources/LevelSets/") + name + ".VarnelOrv";
      object->SaveToFile(DString(path.c_str()), 0x20);
      delete object;
      // The JSON stays in memory as tab-indented text, so the JSON rows parse strings and open no
      // file.
      m_Json.push_back(set.dump(1, '\t'));
    }
  }
  // Steps out of the folder before deleting it. As the object is a function-local static, this
  // runs at normal program exit.
  ~CBenchData() {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(m_Folder);
  }
  const std::vector<std::string>& Json() const { return m_Json; }

 private:
  std::string m_Folder;
  std::vector<std::string> m_Json;
};

// Built on the first call and shared by all rows. Each benchmark calls it ahead of its timed loop,
// so writing the sets is not measured.
CBenchData& GetBenchData() {
  static CBenchData s_Data;
  return s_Data;
}

// A level start's share per cell: the board cell from its tiling and its outline.
int64_t BuildOutline(uint32_t gridType, uint32_t u, uint32_t v, uint32_t w, int32_t depth) {
  CTazelPrimitive* cell = CreateBoardPrimitive(gridType, u, v, w, 0);
  // A position that yields no cell adds 0 corners to the total.
  if (cell == nullptr) return 0;
  cell->SetPlayableDepth(depth);
  // The depth is set before the outline is rebuilt, and the corner count is read after it. The
  // cell belongs to this function, which deletes it before returning.
  cell->RebuildOutline();
  const int64_t corners = cell->GetCornerCount();
  delete cell;
  return corners;
}

// Setting up the list and loading it both happen inside the timed loop. The returned total gives
// DoNotOptimize a value that depends on every cell visited.
int64_t LoadEngineSets(bool outlines) {
  SetUpLevelSetList();
  LoadAllLevelSets();
  CTazelLevelSetList& list = GetLevelSetList();
  int64_t total = 0;
  for (int32_t s = 0; s < list.GetCount(); ++s) {
    CPropTazelLevelSet* set = list.GetAt(s);
    for (uint32_t l = 0; l < set->GetNumLevels(); ++l) {
      CPropTazelLevelStyleSheet* level = set->GetLevel(static_cast<int32_t>(l));
      for (uint32_t g = 0; g < level->GetNumGlyphs(); ++g) {
        CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(static_cast<int32_t>(g));
        for (uint32_t c = 0; c < glyph->GetNumPrimitives(); ++c) {
          const CTazelPrimitive* cell = glyph->GetPrimitive(c);
          // Without outlines the stored depth is added instead, so each cell is still read and the
          // two modes differ only by BuildOutline.
          total += outlines ? BuildOutline(cell->GetGridType(), cell->GetGridU(), cell->GetGridV(),
                                           cell->GetGridW(), cell->GetPlayableDepth())
                            : cell->GetPlayableDepth();
        }
      }
    }
  }
  return total;
}

int64_t LoadJsonSets(bool outlines) {
  int64_t total = 0;
  for (const std::string& text : GetBenchData().Json()) {
    // Each text becomes a full JSON tree first and is then copied into the structs; both steps are
    // timed.
    nlohmann::json document = nlohmann::json::parse(text);
    SJsonSet set;
    set.name = document["Name"].get<std::string>();
    // The elements are const here, and a const operator[] requires the key to exist. That holds
    // because CBenchData writes every key read below.
    for (const auto& jsonLevel : document["Levels"]) {
      // The reference stays valid because the vector does not grow again until the next level.
      SJsonLevel& level = set.levels.emplace_back();
      level.name = jsonLevel["Name"].get<std::string>();
      level.revealText = jsonLevel["Reveal Text"].get<std::string>();
      for (const auto& jsonGlyph : jsonLevel["Glyphs"]) {
        SJsonGlyph& glyph = level.glyphs.emplace_back();
        glyph.name = jsonGlyph["Name"].get<std::string>();
        for (const auto& c : jsonGlyph["Primitives"])
          glyph.cells.push_back({c["Grid Type"].get<uint32_t>(), c["Grid Position U"].get<uint32_t>(),
                                 c["Grid Position V"].get<uint32_t>(), c["Grid Position W"].get<uint32_t>(),
                                 c["Playable Depth"].get<int32_t>()});
      }
    }
    // A second pass over the finished structs, mirroring the engine's walk, before this set's tree
    // and structs are freed.
    for (const SJsonLevel& level : set.levels)
      for (const SJsonGlyph& glyph : level.glyphs)
        for (const SJsonCell& cell : glyph.cells)
          total += outlines ? BuildOutline(cell.gridType, cell.u, cell.v, cell.w, cell.depth) : cell.depth;
  }
  return total;
}

// The iteration-invariant rate multiplies the value by the iteration count and divides by the
// time, so it takes one iteration's cells. An iteration of 90 ms would show 2 million cells/s.
void Report(benchmark::State& state) {
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(kAllCells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EngineLoadSets(benchmark::State& state) {
  GetBenchData();
  for (auto _ : state) benchmark::DoNotOptimize(LoadEngineSets(false));
  Report(state);
}

void BM_EngineLoadSetsAndBuildOutlines(benchmark::State& state) {
  GetBenchData();
  for (auto _ : state) benchmark::DoNotOptimize(LoadEngineSets(true));
  Report(state);
}

void BM_NlohmannJsonParseSets(benchmark::State& state) {
  GetBenchData();
  for (auto _ : state) benchmark::DoNotOptimize(LoadJsonSets(false));
  Report(state);
}

void BM_NlohmannJsonParseSetsAndBuildOutlines(benchmark::State& state) {
  GetBenchData();
  for (auto _ : state) benchmark::DoNotOptimize(LoadJsonSets(true));
  Report(state);
}

}  // namespace

// Registered in pairs, engine then JSON, so the rows to compare print next to each other.
BENCHMARK(BM_EngineLoadSets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannJsonParseSets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLoadSetsAndBuildOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannJsonParseSetsAndBuildOutlines)->Unit(benchmark::kMillisecond);
