// The level editor's selection: group expansion, toggling, stacking order, spreading, and
// deletion that leaves no group or entry pointing at a deleted prop.
#include "editor/SelectedProps.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blit/Clip.h"
#include "object/PairProperty.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/Prop.h"
#include "script/SmallProps.h"

namespace {

// Fixture of one layout with a single layer named "Props" holding four props in index order.
// Members are destroyed in reverse order of declaration, so the selection goes before the layout
// whose raw pointer it was given; keep it declared last.
class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = std::make_unique<CPlayfieldLayout>();
    layer = new CPlayfieldLayer;
    layer->SetName(DString("Props"));
    layout->AddLayer(layer);
    for (auto*& prop : props) {
      prop = new CProp;
      layer->AddProp(prop);
    }
    selection.SetLayout(layout.get());
  }
  // Drops the entries while the layer and its props still exist, since the fixture's members are
  // destroyed only after this.
  void TearDown() override { selection.Clear(); }
  // Snapshot of the layer's stacking order. Index 0 is the back of the stack and the last index is
  // the front, which is how the stacking tests read front() and back() of the result.
  std::vector<CProp*> Order() {
    std::vector<CProp*> out;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) out.push_back(layer->GetProp(i));
    return out;
  }
  std::unique_ptr<CPlayfieldLayout> layout;
  CPlayfieldLayer* layer = nullptr;
  CProp* props[4] = {};
  CSelectedProps selection;
};

TEST_F(Selection, AGroupMemberBringsItsGroupUnlessAltOrModeThree) {
  auto* group = new CPropGroup;
  layer->AddProp(group);
  // Members join in the order 2, 0, the reverse of their layer order, so the entry checks can tell
  // member order from stacking order.
  group->AddMember(props[2]);
  group->AddMember(props[0]);
  selection.Select(props[0], kSelectAdd);
  ASSERT_EQ(selection.GetCount(), 3u);
  EXPECT_EQ(selection.GetEntry(0)->GetProp(), props[2]);  // the group's member order
  EXPECT_EQ(selection.GetEntry(1)->GetProp(), props[0]);
  EXPECT_EQ(selection.GetEntry(2)->GetProp(), group);
  EXPECT_EQ(selection.GetEntry(0)->m_LayerName, DString("Props"));

  selection.Select(props[0], kSelectToggle);
  EXPECT_EQ(selection.GetCount(), 2u);  // only that entry
  EXPECT_FALSE(selection.Contains(props[0]));

  // In the first pass alt keeps the group out, so replacing leaves one entry instead of three. In
  // the second pass the null select runs before the count is taken, so 0 shows that selecting
  // nothing empties the selection even in an adding mode.
  for (bool alt : {true, false}) {
    selection.Select(props[0], alt ? kSelectReplace : kSelectAddAlone, alt);
    if (!alt) selection.Select(nullptr, kSelectAdd);  // empties
    EXPECT_EQ(selection.GetCount(), alt ? 1u : 0u);
  }
}

TEST_F(Selection, SendBackwardKeepsTheSelectedRunTogether) {
  struct Case {
    int first, second;
    std::vector<int> expected;
  };
  // Entries move in the order they were selected, and a moving prop jumps over selected
  // neighbours. For 2 then 1, prop 2 passes the selected 1 and lands at the back, giving 2, 0, 1,
  // 3; then 1 passes 0, giving 2, 1, 0, 3. For 1 then 2, the steps are 1, 0, 2, 3 and 1, 2, 0, 3.
  for (const Case& c : {Case{1, 2, {1, 2, 0, 3}}, Case{2, 1, {2, 1, 0, 3}}}) {
    // The second case would otherwise start from the order the first one left. Moving each prop to
    // the end in index order restores the start whatever the order was.
    for (CProp* prop : props) {  // back to A, B, C, D
      layer->DetachProp(prop);
      layer->AppendProp(prop);
    }
    ASSERT_EQ(Order(), (std::vector<CProp*>{props[0], props[1], props[2], props[3]}));
    selection.Select(props[c.first], kSelectReplace);
    selection.Select(props[c.second], kSelectAdd);
    selection.SendBackward();
    std::vector<CProp*> expected;
    for (int i : c.expected) expected.push_back(props[i]);
    EXPECT_EQ(Order(), expected) << c.first << " then " << c.second;
  }
}

TEST_F(Selection, StackingSkipsEntriesWhoseLayerIsGone) {
  selection.Select(props[3], kSelectReplace);
  selection.SendToBack();
  EXPECT_EQ(Order().front(), props[3]);
  selection.BringToFront();
  EXPECT_EQ(Order().back(), props[3]);
  // The layer is looked up by the entry's name when the command runs, so renaming it here cuts the
  // entry off from its layer. The prop must then stay at the front, where BringToFront put it.
  selection.GetEntry(0)->m_LayerName = DString("Elsewhere");
  selection.SendToBack();
  EXPECT_EQ(Order().back(), props[3]);
}

// The four stacking commands against a model that moves each selected prop in turn, removing it
// and inserting it again, over two layers of random selections (an entry of a missing layer
// and a selected prop in the other layer among them).
TEST(SelectionStacking, EveryCommandGivesTheOrderOfMovingThePropsOneByOne) {
  using Order = std::vector<CProp*>;
  // Reference version of the commands: 0 sends to back, 1 brings to front, 2 steps backward, 3
  // steps forward. Entries are handled in selection order, and each sees the order left by the one
  // before it.
  auto model = [](std::vector<Order>& layers, const std::vector<std::pair<int, CProp*>>& entries,
                  const std::vector<CProp*>& selected, int command) {
    // Looks at the whole selection, including props whose entry names a wrong or missing layer.
    // Such a prop does not move itself, but the others still jump over it.
    auto isSelected = [&](CProp* p) {
      return std::find(selected.begin(), selected.end(), p) != selected.end();
    };
    for (const auto& [l, prop] : entries) {
      // A negative layer stands for a name that matches none. A prop absent from the layer its
      // entry names is skipped just below, as is nothing else.
      if (l < 0) continue;
      Order& o = layers[size_t(l)];
      const auto found = std::find(o.begin(), o.end(), prop);
      if (found == o.end()) continue;
      const int at = int(found - o.begin()), last = int(o.size()) - 1;
      int place = at;
      if (command == 0) place = 0;
      if (command == 1) place = last;
      // Goes one place down, then on past selected props, stopping at 0 even if that place is held
      // by a selected one. With b and c selected in a, b, c, moving c starts at 1, finds b and
      // ends at 0.
      if (command == 2 && at > 0)
        for (place = at - 1; place > 0 && isSelected(o[size_t(place)]);) --place;
      if (command == 3 && at < last)
        for (place = at + 1; place < last && isSelected(o[size_t(place)]);) ++place;
      // The place is the final index, so it needs no adjustment after the erase. Moving a from 0
      // to 2 in a, b, c leaves b, c, and inserting at 2 is inserting at the end, which is still
      // valid.
      o.erase(o.begin() + at);
      o.insert(o.begin() + place, prop);
    }
  };
  // The fixed seed makes a failing round repeatable, and the 200 rounds give each command 50.
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    const int command = round % 4;
    CPlayfieldLayout layout;
    std::vector<Order> expected(2);
    for (int l = 0; l < 2; ++l) {
      auto* layer = new CPlayfieldLayer;
      layer->SetName(DString(l == 0 ? "A" : "B"));
      layout.AddLayer(layer);
      // At least one prop per layer, because the picks below take a remainder by the layer's size.
      const int count = 1 + int(rng() % 12);
      for (int i = 0; i < count; ++i) {
        auto* prop = new CProp;
        layer->AppendProp(prop);
        expected[size_t(l)].push_back(prop);
      }
    }
    CSelectedProps selection;
    selection.SetLayout(&layout);
    std::vector<std::pair<int, CProp*>> entries;
    std::vector<CProp*> selected;
    for (int pick = int(rng() % 10); pick-- > 0;) {
      const int l = int(rng() % 2);
      CProp* prop = expected[size_t(l)][rng() % expected[size_t(l)].size()];
      // A prop picked twice is skipped, which keeps the selection, the model's entries and the
      // selected list in step, one item per prop.
      if (selection.Contains(prop)) continue;
      selection.Select(prop, kSelectAddAlone);
      selected.push_back(prop);
      CSelectedProp* entry = selection.GetEntry(selection.GetCount() - 1);
      // Now and then an entry names the wrong layer or none.
      const uint32_t r = rng() % 8;
      // One value in eight names a missing layer, one the other layer, and the rest the right one.
      // For a prop of layer 0, r = 1 makes both comparisons true, so they are not unequal and the
      // name is "B"; r = 2 gives "A". The model's index on the next line uses the same conditions.
      entry->m_LayerName = DString(r == 0 ? "Gone" : (r == 1) != (l == 0) ? "A" : "B");
      entries.emplace_back(r == 0 ? -1 : (r == 1) != (l == 0) ? 0 : 1, prop);
    }
    model(expected, entries, selected, command);
    if (command == 0) selection.SendToBack();
    if (command == 1) selection.BringToFront();
    if (command == 2) selection.SendBackward();
    if (command == 3) selection.BringForward();
    // Both layers are compared, so a prop moved in a layer its entry does not name would show up
    // as well.
    for (int l = 0; l < 2; ++l) {
      Order got;
      CPlayfieldLayer* layer = layout.GetLayer(uint32_t(l));
      for (uint32_t i = 0; i < layer->GetPropCount(); ++i) got.push_back(layer->GetProp(i));
      ASSERT_EQ(got, expected[size_t(l)]) << "round " << round << ", command " << command << ", layer " << l;
    }
    selection.Clear();
  }
}

TEST_F(Selection, SpreadingPlacesPropsAtTheDistanceFromTheFirst) {
  // The first selected prop is the anchor. Prop 1 lies 10 pixels to its right, so it keeps that
  // direction and goes to 100 + 130 = 230. Prop 2 has no direction from the anchor and cannot be
  // placed.
  props[0]->SetInitialPositionInt(CIntPair{100, 100});
  props[1]->SetInitialPositionInt(CIntPair{110, 100});
  props[2]->SetInitialPositionInt(CIntPair{100, 100});  // on the first: stays
  selection.Select(props[0], kSelectReplace);
  // Had this call moved the anchor, the 230 expected below would be off too.
  selection.SpreadSelection(130.0f);  // alone: nothing
  selection.Select(props[1], kSelectAdd);
  selection.Select(props[2], kSelectAdd);
  selection.SpreadSelection(130.0f);
  FPoint p{0, 0};
  props[1]->GetPosition(p);
  EXPECT_FLOAT_EQ(p.x, 230.0f);
  props[2]->GetPosition(p);
  EXPECT_FLOAT_EQ(p.x, 100.0f);
}

TEST_F(Selection, DeletingAGroupDeletesMembersFirstAndEntriesHoldPropsWeakly) {
  auto* group = new CPropGroup;
  layer->AddProp(group);
  group->AddMember(props[1]);
  group->AddMember(props[2]);
  // Selecting the group itself does not bring its members: prop 2 is neither reported nor deleted
  // below. Prop 1 is added after the group, so deleting in selection order would close the group
  // first.
  selection.Select(group, kSelectAdd);
  selection.Select(props[1], kSelectAddAlone);
  std::vector<CProp*> closed;
  // The callback only records the pointers. Afterwards they are compared but must not be
  // dereferenced, as the props are gone.
  selection.DeleteSelectedProps([&closed](CProp* prop) { closed.push_back(prop); });
  EXPECT_EQ(selection.GetCount(), 0u);
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed.back(), group);
  EXPECT_EQ(Order(), (std::vector<CProp*>{props[0], props[2], props[3]}));
  // The surviving member must have lost its tie to the deleted group.
  EXPECT_EQ(CPropGroup::FindGroupOfProp(props[2]), nullptr);

  selection.Select(props[3], kSelectAdd);
  layer->DeleteProp(props[3]);  // deleted elsewhere
  EXPECT_EQ(selection.GetFirstSelectedProp(), nullptr);
  selection.MoveSelectionBy(1, 1);  // skips the empty entry
}

TEST_F(Selection, BandsAndPointsSeeOnlyTheSelectedLayers) {
  // The corners come in the wrong vertical order and share one x. The rectangle is sorted, and its
  // zero width becomes one pixel so that it is not empty.
  const CRect thin = CSelectedProps::BandRect(CIntPair{100, 80}, CIntPair{100, 50});
  EXPECT_EQ(thin.left, 100);
  EXPECT_EQ(thin.right, 101);
  EXPECT_EQ(thin.top, 50);
  EXPECT_EQ(thin.bottom, 80);
  for (int i = 0; i < 4; ++i) props[i]->SetInitialPositionInt(CIntPair{100 * (i + 1), 100});
  layer->SetSelectedInEditor(false);
  EXPECT_EQ(selection.FindPropUnderPoint(CIntPair{105, 105}, false), nullptr);  // the layer is not editable
  // Starts at a value that is no index, so the 0 checked below must have been written by the call.
  int32_t index = -2;
  EXPECT_EQ(selection.FindPropUnderPoint(CIntPair{105, 105}, true, &index), props[0]);
  EXPECT_EQ(index, 0);
  layer->SetSelectedInEditor(true);
  EXPECT_EQ(selection.FindPropUnderPoint(CIntPair{200, 126}, false), nullptr);  // 26 pixels away
  // The props stand at x = 100, 200, 300 and 400, so this band takes props 1 and 2. The next one
  // spans 290 to 410 and covers props 2 and 3; prop 1 lies outside it and keeps its state.
  selection.SelectInBand(CIntPair{190, 95}, CIntPair{310, 105}, false);
  EXPECT_EQ(selection.GetCount(), 2u);
  selection.SelectInBand(CIntPair{290, 95}, CIntPair{410, 105}, true);  // toggles 2 off, 3 on
  EXPECT_TRUE(selection.Contains(props[1]));
  EXPECT_FALSE(selection.Contains(props[2]));
  EXPECT_TRUE(selection.Contains(props[3]));
}

}  // namespace
