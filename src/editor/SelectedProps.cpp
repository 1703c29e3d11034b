/*
 * Keeps an ordered list of entries, one for each selected prop, and runs the editor's commands
 * over it: picking by point or band, moving, spreading, restacking, regrouping and deleting. Props
 * enter through Select, which may widen one prop to its whole group before Add makes the entries,
 * and the commands read them back through GetProp, skipping entries that give null. Entry order
 * matters: the first entry anchors the spreading, and stacking moves are applied in that order.
 * Commands that search or change layers need the layout given by SetLayout and leave the props as
 * they are without one.
 */
#include "editor/SelectedProps.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "blit/Clip.h"
#include "object/ArrayProperty.h"
#include "object/ClassInfo.h"
#include "object/ObjectPointerProperty.h"
#include "object/PairProperty.h"
#include "object/StringProperty.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/Prop.h"
#include "script/PropPlugins.h"
#include "script/SmallProps.h"

namespace {

// Set when RegisterProperties runs. Add and RemoveAt resize the entry array through it, so the
// class must be registered before either is called.
ArrayProperty* g_pEntries = nullptr;

}  // namespace

void MovePropTo(CProp* prop, const CIntPair& at) {
  if (!prop) return;
  prop->SetInitialPositionInt(at);
  // A prop without the movement plugin has only its stored place, which is set by now.
  if (!CPropPluginMovement::FindForProp(prop)) return;
  const FPoint to{float(at.x), float(at.y)};
  if (prop->IsKindOf(CPropGroup::SGetClassInfo())) {
    // The qualified call bypasses virtual dispatch, so a SetPosition of the group class does not
    // run here. Members are placed by the caller, as MoveSelectionBy does.
    prop->CProp::SetPosition(to);
  } else {
    prop->SetPosition(to);
  }
}

CSelectedProp::CSelectedProp() { ConstructOwnProperties(); }

CSelectedProp::CSelectedProp(CProp* prop, const DString& layerName) {
  ConstructOwnProperties();
  SetProp(prop);
  m_LayerName = layerName;
}

CSelectedProp::~CSelectedProp() {
  // Cleared before DestructOwnProperties, so that the registered pointer is already null when the
  // properties are torn down.
  m_Watch.Set(nullptr);
  m_pSelectedProp = m_pWatched = nullptr;  // the entry never deletes its prop
  DestructOwnProperties();
}

CProp* CSelectedProp::GetProp() {
  // The property system writes m_pSelectedProp by its offset, without SetProp, so a difference
  // from m_pWatched reveals a new pointer. This must come before the watch is tested: the watch of
  // a freshly read entry is still empty, and the next line would drop its prop as dead.
  if (m_pSelectedProp != m_pWatched) SetProp(m_pSelectedProp);  // read from a file or the clipboard
  if (!m_Watch.Get()) m_pSelectedProp = m_pWatched = nullptr;   // the prop died
  return m_pSelectedProp;
}

void CSelectedProp::SetProp(CProp* prop) {
  m_pSelectedProp = m_pWatched = prop;
  m_Watch.Set(prop);
}

void CSelectedProp::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CObjectPointerProperty("Selected Prop",
                                               PROPERTY_OFFSET(CSelectedProp, m_pSelectedProp),
                                               sizeof(CProp*), 0, CProp::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CStringProperty("Layer Name", PROPERTY_OFFSET(CSelectedProp, m_LayerName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CSelectedProp, 1.0f, &CSelectedProp::RegisterProperties);

CSelectedProps::CSelectedProps() { ConstructOwnProperties(); }

CSelectedProps::~CSelectedProps() {
  Clear();
  DestructOwnProperties();
}

void CSelectedProps::RegisterProperties(ClassInfo* info) {
  using T = CSelectedProps;
  // The array is reached by offset and size, so these must keep matching the types of m_Count,
  // m_Capacity and m_ppEntries in the header.
  info->AddProperty(g_pEntries = new ArrayProperty(
                        "Selected Props", PROPERTY_OFFSET(T, m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_Capacity), sizeof(uint32_t), PROPERTY_OFFSET(T, m_ppEntries),
                        sizeof(CSelectedProp**), "m_pSelectedPropArray", false,
                        new CObjectPointerProperty("Selected Prop", 0, sizeof(CObject*), 0,
                                                   CSelectedProp::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CSelectedProps, 1.0f, &CSelectedProps::RegisterProperties);

// Appends without looking for duplicates, so Select tests Contains before each call. Without a
// layout any prop is taken, with an empty layer name; the name is recorded once, here, and Restack
// later finds the layer by it.
void CSelectedProps::Add(CProp* prop) {
  CPlayfieldLayer* layer = m_pLayout ? m_pLayout->FindLayerContainingProp(prop) : nullptr;
  if (m_pLayout && !layer) return;  // not a prop of the edited layout
  const uint32_t n = m_Count;
  g_pEntries->SetCount(this, n + 1);
  if (m_Count != n + 1) return;  // no room
  m_ppEntries[n] = new CSelectedProp(prop, layer ? layer->GetName() : DString());
}

void CSelectedProps::RemoveAt(uint32_t index) {
  if (index >= m_Count) return;
  CSelectedProp* entry = m_ppEntries[index];
  // Entries after the removed one move down a slot, which keeps the selection order. Removing
  // index 0 from A, B, C gives B, C, C; the last slot is then nulled, the count drops to 2, and A
  // is deleted once the array no longer refers to it.
  for (uint32_t i = index; i + 1 < m_Count; ++i) m_ppEntries[i] = m_ppEntries[i + 1];
  m_ppEntries[m_Count - 1] = nullptr;  // the released slot owns nothing
  g_pEntries->SetCount(this, m_Count - 1);
  delete entry;
}

// Takes entries from the end, so that none has to be shifted.
void CSelectedProps::Clear() {
  while (m_Count > 0) RemoveAt(m_Count - 1);
}

bool CSelectedProps::Contains(CProp* prop) {
  if (!prop) return false;
  for (uint32_t i = 0; i < m_Count; ++i)
    if (m_ppEntries[i] && m_ppEntries[i]->GetProp() == prop) return true;
  return false;
}

void CSelectedProps::Deselect(CProp* prop) {
  for (uint32_t i = 0; i < m_Count; ++i)
    if (m_ppEntries[i] && m_ppEntries[i]->GetProp() == prop) return RemoveAt(i);
}

// Looks at the first entry only: when its prop has died the result is null, even if later entries
// are alive, and SpreadSelection then does nothing.
CProp* CSelectedProps::GetFirstSelectedProp() {
  return m_Count > 0 && m_ppEntries[0] ? m_ppEntries[0]->GetProp() : nullptr;
}

// A null prop empties the selection in every mode. Toggling a prop that is already selected
// removes that prop alone and leaves its group's other entries in place.
void CSelectedProps::Select(CProp* prop, int32_t mode, bool altHeld) {
  if (!prop || mode == kSelectReplace) Clear();
  if (!prop) return;
  if (Contains(prop)) {
    if (mode == kSelectToggle) Deselect(prop);
    return;
  }
  CPropGroup* group = CPropGroup::FindGroupOfProp(prop);
  if (group && !altHeld && mode != kSelectAddAlone) {
    // With a group G of A and B, picking A adds A, B and then G. Members selected earlier keep
    // their entries and their place in the order.
    for (CProp* member : group->GetMembers())
      if (!Contains(member)) Add(member);
    if (!Contains(group)) Add(group);
    return;
  }
  Add(prop);
}

void CSelectedProps::MoveSelectionBy(int32_t dx, int32_t dy) {
  // Collected before anything moves, so that a group can tell which of its members have an entry
  // of their own and will be moved by that one.
  const std::unordered_set<CProp*> selected = SelectedSet();
  auto moveOne = [dx, dy](CProp* prop) {
    FPoint p{0.0f, 0.0f};
    prop->GetPosition(p);
    // The cast drops the fraction toward zero before the step is added: from x 10.7 a step of 3
    // leads to 13.
    MovePropTo(prop, CIntPair{int32_t(p.x) + dx, int32_t(p.y) + dy});
  };
  for (uint32_t i = 0; i < m_Count; ++i) {
    CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr;
    if (!prop) continue;
    moveOne(prop);
    if (!prop->IsKindOf(CPropGroup::SGetClassInfo())) continue;
    for (CProp* member : static_cast<CPropGroup*>(prop)->GetMembers())
      if (!selected.count(member)) moveOne(member);
  }
}

void CSelectedProps::RotateSelectionBy(float degrees) {
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr) prop->RotateBy(degrees);
}

void CSelectedProps::ScaleSelectionBy(float amount) {
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr) prop->ScaleBy(amount);
}

// Keeps the direction from the first prop to each other one and sets the distance between them.
// With the first at (0, 0), another at (30, 40) and a distance of 100, the length is 50, the
// direction (0.6, 0.8) and the new place (60, 80).
void CSelectedProps::SpreadSelection(float distance) {
  CProp* first = GetFirstSelectedProp();
  if (m_Count < 2 || !first) return;
  FPoint f{0.0f, 0.0f};
  first->GetPosition(f);
  for (uint32_t i = 1; i < m_Count; ++i) {
    CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr;
    if (!prop || prop == first) continue;
    FPoint p{0.0f, 0.0f};
    prop->GetPosition(p);
    float dx = p.x - f.x, dy = p.y - f.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A prop at the very place of the first has no direction. Its dx and dy stay 0, which avoids a
    // division by zero and leaves it there.
    if (length != 0.0f) dx /= length, dy /= length;
    MovePropTo(prop, CIntPair{int32_t(f.x + dx * distance), int32_t(f.y + dy * distance)});
  }
}

CProp* CSelectedProps::FindPropUnderPoint(const CIntPair& point, bool allLayers, int32_t* layerIndex) const {
  if (layerIndex) *layerIndex = -1;
  if (!m_pLayout) return nullptr;
  CIntPair at = point;
  // Layers and their props are both walked from last to first, because the later ones lie in
  // front; the first hit is therefore the topmost. The test comes before the decrement, so the
  // unsigned index runs from count - 1 down to 0 in the body.
  for (uint32_t l = m_pLayout->GetLayerCount(); l-- > 0;) {
    CPlayfieldLayer* layer = m_pLayout->GetLayer(l);
    if (!layer || (!allLayers && !layer->IsSelectedInEditor())) continue;
    for (uint32_t i = layer->GetPropCount(); i-- > 0;) {
      CProp* prop = layer->GetProp(i);
      if (prop && prop->HitTestPoint(at)) {
        if (layerIndex) *layerIndex = int32_t(l);
        return prop;
      }
    }
  }
  return nullptr;
}

// Accepts a drag in any direction by sorting the corners. A click without a drag at (5, 5) gives
// 5, 5, 6, 6, so the band is never empty.
CRect CSelectedProps::BandRect(const CIntPair& start, const CIntPair& end) {
  CRect rect{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
             std::max(start.y, end.y)};
  if (rect.right - rect.left < 2) rect.right += 1;
  if (rect.bottom - rect.top < 2) rect.bottom += 1;
  return rect;
}

void CSelectedProps::SelectInBand(const CIntPair& start, const CIntPair& end, bool controlHeld) {
  if (!controlHeld) Clear();
  if (!m_pLayout) return;
  const CRect rect = BandRect(start, end);
  for (uint32_t l = 0; l < m_pLayout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = m_pLayout->GetLayer(l);
    if (!layer || !layer->IsSelectedInEditor()) continue;
    for (uint32_t i = layer->GetPropCount(); i-- > 0;) {
      CProp* prop = layer->GetProp(i);
      // Without Control the mode is add, so a prop that its group has already brought in is passed
      // over.
      if (prop && prop->HitTestRect(rect)) Select(prop, controlHeld ? kSelectToggle : kSelectAdd);
    }
  }
}

// Takes every layer, whether or not it is selected in the editor, unlike the band. Props go
// through Select, so a grouped prop brings its group along and the entries need not follow the
// layer's order.
void CSelectedProps::SelectAll() {
  if (!m_pLayout) return;
  for (uint32_t l = 0; l < m_pLayout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = m_pLayout->GetLayer(l);
    if (!layer) continue;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) Select(layer->GetProp(i), kSelectAdd);
  }
}

namespace {

// One layer during a stacking command: its props as a working order of their indices in the
// layer, written back once at the end. Moving each prop through the layer's own array (removed,
// then inserted) would resize the array twice a prop.
struct SStackingLayer {
  CPlayfieldLayer* layer = nullptr;
  // For the one-step moves, order and at are kept as inverses: at[order[p]] == p after each move.
  // Back and front moves leave both alone and record only moved, front and back; order is then
  // rebuilt from moved at the end.
  std::vector<uint32_t> order;    // position -> index in the layer
  std::vector<uint32_t> at;       // index in the layer -> position
  std::vector<uint8_t> selected;  // index in the layer -> held by the selection
  std::vector<CProp*> pending;    // the layer's entries' props, in selection order
  uint32_t front = 0, back = 0;   // the indices now first and last
  std::vector<uint32_t> moved;    // indices inserted again, in order (back and front moves)
};

// An entry whose prop its layer holds: the layer and the prop's index there.
struct SStackingEntry {
  SStackingLayer* layer;
  uint32_t index;
  CProp* prop;
};

}  // namespace

std::unordered_set<CProp*> CSelectedProps::SelectedSet() {
  std::unordered_set<CProp*> set;
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr) set.insert(prop);
  return set;
}

// Works on indices in three stages: gather the layers and where their selected props stand, replay
// the moves in selection order, then hand each layer its new order in one call.
void CSelectedProps::Restack(uint32_t command) {
  if (!m_pLayout || m_Count == 0) return;
  const std::unordered_set<CProp*> selected = SelectedSet();
  std::vector<SStackingLayer> layers;
  std::vector<std::pair<size_t, CProp*>> visits;  // layer slot and prop, in selection order
  for (uint32_t i = 0; i < m_Count; ++i) {
    CSelectedProp* entry = m_ppEntries[i];
    CProp* prop = entry ? entry->GetProp() : nullptr;
    // The layer comes from the name stored in the entry. Whether it still holds the prop is
    // settled below, where a prop missing from the layer's index map gets no move.
    CPlayfieldLayer* layer = prop ? m_pLayout->FindLayer(entry->m_LayerName) : nullptr;
    if (!layer) continue;
    size_t slot = 0;
    while (slot < layers.size() && layers[slot].layer != layer) ++slot;
    if (slot == layers.size()) layers.emplace_back().layer = layer;
    layers[slot].pending.push_back(prop);
    visits.emplace_back(slot, prop);
  }
  // Each layer's props once: where the selected ones stand.
  std::vector<std::unordered_map<CProp*, uint32_t>> indices(layers.size());
  for (size_t l = 0; l < layers.size(); ++l) {
    SStackingLayer& st = layers[l];
    const uint32_t n = st.layer->GetPropCount();
    st.order.resize(n);
    st.at.resize(n);
    st.selected.assign(n, 0);
    for (uint32_t j = 0; j < n; ++j) {
      st.order[j] = st.at[j] = j;
      CProp* prop = st.layer->GetProp(j);
      if (!selected.count(prop)) continue;
      // Flagged by the index in the layer, not by position, so the flags stay valid while order
      // changes.
      st.selected[j] = 1;
      indices[l].emplace(prop, j);
    }
    st.front = 0;
    // For an empty layer this wraps around, but no entry can refer to such a layer, so the value
    // is not read.
    st.back = n - 1;
  }
  std::vector<SStackingEntry> entries;
  for (const auto& [slot, prop] : visits) {
    auto found = indices[slot].find(prop);
    // The pointer into layers holds because that vector no longer grows after the first loop.
    if (found != indices[slot].end()) entries.push_back({&layers[slot], found->second, prop});
  }

  std::vector<CProp*> started;  // props inserted again, in the order the moves happen
  for (const SStackingEntry& e : entries) {
    SStackingLayer& st = *e.layer;
    const uint32_t n = static_cast<uint32_t>(st.order.size());
    const uint32_t p = st.at[e.index];
    if (command == kStackToBack || command == kStackToFront) {
      // Only the first and last props are needed until the end: the order follows from the moves.
      uint32_t& end = command == kStackToBack ? st.front : st.back;
      // Already at that end: the prop is not moved, and its script is not started again.
      if (end == e.index) continue;
      end = e.index;
      st.moved.push_back(e.index);
    } else if (command == kStackBackward) {
      if (p == 0) continue;
      // Steps below the nearest unselected prop, passing selected ones, so that a selected block
      // does not trade places within itself. In A B C D with C and D selected in that order, C
      // moves first to give A C B D, then D gives A C D B. The search stops at position 0 whatever
      // stands there.
      uint32_t place = p - 1;
      while (place > 0 && st.selected[st.order[place]]) --place;
      // The ranges overlap and shift up by one, so the copy has to run from the end; a forward
      // copy would overwrite props not yet read. Only positions place to p change, so only those
      // are renewed in at.
      std::copy_backward(st.order.begin() + place, st.order.begin() + p, st.order.begin() + p + 1);
      st.order[place] = e.index;
      for (uint32_t q = place; q <= p; ++q) st.at[st.order[q]] = q;
    } else {
      const uint32_t last = n - 1;
      if (p >= last) continue;
      // The mirror of the backward step: in A B C D with A and B selected, moving A passes B and
      // lands after C, giving B C A D.
      uint32_t place = p + 1;
      while (place < last && st.selected[st.order[place]]) ++place;
      std::copy(st.order.begin() + p + 1, st.order.begin() + place + 1, st.order.begin() + p);
      st.order[place] = e.index;
      for (uint32_t q = p; q <= place; ++q) st.at[st.order[q]] = q;
    }
    // Reached only by props that really moved. Their scripts wait until every layer has its new
    // order, so none starts while a layer still has the old one.
    started.push_back(e.prop);
  }

  for (SStackingLayer& st : layers) {
    const uint32_t n = static_cast<uint32_t>(st.order.size());
    if (command == kStackToBack || command == kStackToFront) {
      // Sent to the back one after the other, the last sent comes first; brought to the front,
      // the last brought comes last. A prop moved twice stands where its last move put it.
      std::vector<uint8_t> placed(n, 0);
      std::vector<uint32_t> moved;
      // Read from the last move to the first, so that only a prop's final move counts. In A B C,
      // sending B and then C to the back records B, C, collects C, B and ends as C B A; bringing A
      // and then B to the front ends as C A B.
      for (size_t i = st.moved.size(); i-- > 0;) {
        if (placed[st.moved[i]]) continue;
        placed[st.moved[i]] = 1;
        moved.push_back(st.moved[i]);
      }
      st.order.clear();
      if (command == kStackToBack) st.order.assign(moved.begin(), moved.end());
      // Props that were not moved keep their order among themselves.
      for (uint32_t j = 0; j < n; ++j)
        if (!placed[j]) st.order.push_back(j);
      if (command == kStackToFront) st.order.insert(st.order.end(), moved.rbegin(), moved.rend());
    }
    // Each position receives the index the prop had before the command, so order must hold every
    // index from 0 to n - 1 once.
    st.layer->SetPropOrder(st.order.data(), n);
  }
  // An inserted prop starts its script, as the layer's insertion does.
  for (CProp* prop : started) prop->StartScript();
}

void CSelectedProps::SendToBack() { Restack(kStackToBack); }
void CSelectedProps::BringToFront() { Restack(kStackToFront); }
void CSelectedProps::SendBackward() { Restack(kStackBackward); }
void CSelectedProps::BringForward() { Restack(kStackForward); }

// Only selected members leave their groups. The selection itself is not changed.
void CSelectedProps::UngroupSelectedProps() {
  for (uint32_t i = 0; i < m_Count; ++i) {
    CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr;
    if (CPropGroup* group = prop ? CPropGroup::FindGroupOfProp(prop) : nullptr) group->RemoveMember(prop);
  }
}

void CSelectedProps::MoveSelectedPropsToCurrentLayer() {
  if (!m_pLayout) return;
  CPlayfieldLayer* current = m_pLayout->GetLayer(m_pLayout->GetLastSelectedLayer());
  if (!current) return;
  for (uint32_t i = m_Count; i-- > 0;) {
    CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr;
    CPlayfieldLayer* from = prop ? m_pLayout->FindLayerContainingProp(prop) : nullptr;
    if (!from) continue;  // a prop no layer holds stays out
    // A prop already on the current layer is also taken out and added again.
    from->DetachProp(prop);
    current->AddProp(prop);
  }
}

void CSelectedProps::DeleteSelectedProps(const std::function<void(CProp*)>& beforeDelete) {
  // Members before their groups, so that no group is deleted while a member still lists it.
  std::vector<CWeakObjectPointer> order(m_Count);
  std::vector<CProp*> props;
  // Two passes split the selection: with entries G, A, B, where G is the group, the deletion order
  // becomes A, B, G.
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr)
      if (!prop->IsKindOf(CPropGroup::SGetClassInfo())) props.push_back(prop);
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr)
      if (prop->IsKindOf(CPropGroup::SGetClassInfo())) props.push_back(prop);
  // Held weakly because beforeDelete, or the deletion of an earlier prop, may destroy a later one;
  // its pointer then reads as null and is skipped.
  for (size_t i = 0; i < props.size(); ++i) order[i].Set(props[i]);
  // Emptied after the props are collected and before any is deleted. This happens without a layout
  // too, although no prop is deleted then.
  Clear();
  for (size_t i = 0; i < props.size(); ++i) {
    auto* prop = static_cast<CProp*>(order[i].Get());
    if (!prop || !m_pLayout) continue;
    CPlayfieldLayer* layer = m_pLayout->FindLayerContainingProp(prop);
    if (!layer) continue;  // left its layer meanwhile
    if (beforeDelete) beforeDelete(prop);
    if (CPropGroup* group = CPropGroup::FindGroupOfProp(prop)) group->RemoveMember(prop);
    layer->DeleteProp(prop);
  }
  for (auto& watch : order) watch.Set(nullptr);
}
