// The editor's stacking commands: 100 selected props of a 1,000-prop layer sent to the back and
// brought forward, against std::stable_partition moving the same props in a plain vector.
// Compare in one run.
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/SelectedProps.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/Prop.h"

namespace {

constexpr int kProps = 1000;
constexpr int kSelected = 100;

// The destructor clears the selection while the layout, layer and props still exist. Scene itself
// deletes neither the layer nor the props it creates; it hands them on through AddLayer and
// AppendProp.
struct Scene {
  Scene() {
    layout = std::make_unique<CPlayfieldLayout>();
    layer = new CPlayfieldLayer;
    layer->SetName(DString("Props"));
    layout->AddLayer(layer);
    for (int i = 0; i < kProps; ++i) {
      props.push_back(new CProp);
      layer->AppendProp(props.back());
    }
    selection.SetLayout(layout.get());
    // Picks props 3, 10, 17 and so on up to 99 * 7 + 3 = 696, spread among unselected ones and
    // within the 1,000.
    for (int i = 0; i < kSelected; ++i) selection.Select(props[size_t(i * 7 + 3)], kSelectAddAlone);
  }
  ~Scene() { selection.Clear(); }
  std::unique_ptr<CPlayfieldLayout> layout;
  CPlayfieldLayer* layer = nullptr;
  std::vector<CProp*> props;
  CSelectedProps selection;
};

void BM_SendToBackAndBringForward(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // The stacking is not reset between passes: each starts from the order the last one left.
    scene.selection.SendToBack();
    scene.selection.BringForward();
    benchmark::DoNotOptimize(scene.layer->GetProp(0));
  }
}
BENCHMARK(BM_SendToBackAndBringForward);

void BM_ReferenceStablePartition(benchmark::State& state) {
  std::vector<int> order(kProps);
  for (int i = 0; i < kProps; ++i) order[size_t(i)] = i;
  std::unordered_set<int> selected;
  for (int i = 0; i < kSelected; ++i) selected.insert(i * 7 + 3);
  for (auto _ : state) {
    // The selected values go to the front, then behind all the others, each group keeping its
    // order. After one pass the vector ends with 3, 10 ... 696, so later passes carry that block
    // across the 900 others and back.
    std::stable_partition(order.begin(), order.end(), [&](int v) { return selected.count(v) != 0; });
    std::stable_partition(order.begin(), order.end(), [&](int v) { return selected.count(v) == 0; });
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_ReferenceStablePartition);

}  // namespace
