// An undo point of the game manager: a clone of a glyph of 200 props and 500 cells, against
// copying a nlohmann-json document holding the same props and cells. Compare the times.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "game/BoardPrimitive.h"
#include "game/GlyphStyleSheet.h"
#include "script/SmallProps.h"

namespace {

// Each benchmark builds its data once, outside the timed loop, and then copies it whole in every
// iteration. The copy is destroyed before the iteration ends, so both times include freeing it.
constexpr int kProps = 200;
constexpr int kCells = 500;

std::unique_ptr<CPropTazelGlyphStyleSheet> MakeGlyph() {
  auto glyph = std::make_unique<CPropTazelGlyphStyleSheet>();
  for (int i = 0; i < kProps; ++i) {
    auto* prop = new CPropPositionMarker;
    // Twenty markers to a row, 40 units apart: marker 45 is at (200, 80).
    prop->SetPosition(FPoint{static_cast<float>(i % 20) * 40.0f, static_cast<float>(i / 20) * 40.0f});
    // The low bit alternates the first argument between 0 and 1, 100 props each.
    glyph->AddProp(static_cast<uint32_t>(i & 1), prop);
  }
  for (int i = 0; i < kCells; ++i) glyph->AddPrimitive(new CTazelPrimitive);
  return glyph;
}

nlohmann::json MakeDocument() {
  nlohmann::json doc;
  // The first push_back turns the null value into an array, and each list of name and value pairs
  // becomes an object.
  for (int i = 0; i < kProps; ++i)
    doc["props"].push_back({{"class", "CPropPositionMarker"},
                            {"x", (i % 20) * 40.0},
                            {"y", (i / 20) * 40.0},
                            {"kind", i & 1},
                            {"name", "marker"},
                            {"visible", true}});
  for (int i = 0; i < kCells; ++i)
    doc["cells"].push_back({{"grid", 0}, {"u", i % 25}, {"v", i / 25}, {"w", 0}, {"depth", 1}, {"style", 0}});
  return doc;
}

void BM_UndoPoint_GlyphClone(benchmark::State& state) {
  auto glyph = MakeGlyph();
  for (auto _ : state) {
    // Clone returns a raw pointer, and the unique_ptr deletes it in each iteration.
    std::unique_ptr<CObject> copy(glyph->Clone());
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_UndoPoint_GlyphClone)->Unit(benchmark::kMicrosecond);

void BM_UndoPoint_JsonDocumentCopy(benchmark::State& state) {
  const nlohmann::json doc = MakeDocument();
  for (auto _ : state) {
    // Copying a json value is deep, with every nested object and string duplicated.
    nlohmann::json copy = doc;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_UndoPoint_JsonDocumentCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
