#include "editor/SelectedProps.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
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

ArrayProperty* g_pEntries = nullptr;

int32_t IndexInLayer(CPlayfieldLayer* layer, CProp* prop) {
  for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
    if (layer->GetProp(i) == prop) return int32_t(i);
  return -1;
}

}  // namespace

void MovePropTo(CProp* prop, const CIntPair& at) {
  if (!prop) return;
  prop->SetInitialPositionInt(at);
  if (!CPropPluginMovement::FindForProp(prop)) return;
  const FPoint to{float(at.x), float(at.y)};
  if (prop->IsKindOf(CPropGroup::SGetClassInfo())) {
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
  m_Watch.Set(nullptr);
  m_pSelectedProp = m_pWatched = nullptr;  // the entry never deletes its prop
  DestructOwnProperties();
}

CProp* CSelectedProp::GetProp() {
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
  info->AddProperty(g_pEntries = new ArrayProperty(
                        "Selected Props", PROPERTY_OFFSET(T, m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_Capacity), sizeof(uint32_t), PROPERTY_OFFSET(T, m_ppEntries),
                        sizeof(CSelectedProp**), "m_pSelectedPropArray", false,
                        new CObjectPointerProperty("Selected Prop", 0, sizeof(CObject*), 0,
                                                   CSelectedProp::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CSelectedProps, 1.0f, &CSelectedProps::RegisterProperties);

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
  for (uint32_t i = index; i + 1 < m_Count; ++i) m_ppEntries[i] = m_ppEntries[i + 1];
  m_ppEntries[m_Count - 1] = nullptr;  // the released slot owns nothing
  g_pEntries->SetCount(this, m_Count - 1);
  delete entry;
}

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

CProp* CSelectedProps::GetFirstSelectedProp() {
  return m_Count > 0 && m_ppEntries[0] ? m_ppEntries[0]->GetProp() : nullptr;
}

void CSelectedProps::Select(CProp* prop, int32_t mode, bool altHeld) {
  if (!prop || mode == kSelectReplace) Clear();
  if (!prop) return;
  if (Contains(prop)) {
    if (mode == kSelectToggle) Deselect(prop);
    return;
  }
  CPropGroup* group = CPropGroup::FindGroupOfProp(prop);
  if (group && !altHeld && mode != kSelectAddAlone) {
    for (CProp* member : group->GetMembers())
      if (!Contains(member)) Add(member);
    if (!Contains(group)) Add(group);
    return;
  }
  Add(prop);
}

void CSelectedProps::MoveSelectionBy(int32_t dx, int32_t dy) {
  const std::unordered_set<CProp*> selected = SelectedSet();
  auto moveOne = [dx, dy](CProp* prop) {
    FPoint p{0.0f, 0.0f};
    prop->GetPosition(p);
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
    if (length != 0.0f) dx /= length, dy /= length;
    MovePropTo(prop, CIntPair{int32_t(f.x + dx * distance), int32_t(f.y + dy * distance)});
  }
}

CProp* CSelectedProps::FindPropUnderPoint(const CIntPair& point, bool allLayers, int32_t* layerIndex) const {
  if (layerIndex) *layerIndex = -1;
  if (!m_pLayout) return nullptr;
  CIntPair at = point;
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
      if (prop && prop->HitTestRect(rect)) Select(prop, controlHeld ? kSelectToggle : kSelectAdd);
    }
  }
}

void CSelectedProps::SelectAll() {
  if (!m_pLayout) return;
  for (uint32_t l = 0; l < m_pLayout->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = m_pLayout->GetLayer(l);
    if (!layer) continue;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) Select(layer->GetProp(i), kSelectAdd);
  }
}

CPlayfieldLayer* CSelectedProps::LayerOfEntry(CSelectedProp* entry, int32_t* index) {
  if (!m_pLayout || !entry || !entry->GetProp()) return nullptr;
  CPlayfieldLayer* layer = m_pLayout->FindLayer(entry->m_LayerName);
  if (!layer) return nullptr;
  *index = IndexInLayer(layer, entry->GetProp());
  return *index >= 0 ? layer : nullptr;
}

void CSelectedProps::SendToBack() {
  for (uint32_t i = 0; i < m_Count; ++i) {
    int32_t at = -1;
    CPlayfieldLayer* layer = LayerOfEntry(m_ppEntries[i], &at);
    if (!layer || at == 0) continue;
    CProp* prop = m_ppEntries[i]->GetProp();
    layer->DetachProp(prop);  // removing would delete it
    layer->AddProp(prop, 0);
  }
}

void CSelectedProps::BringToFront() {
  for (uint32_t i = 0; i < m_Count; ++i) {
    int32_t at = -1;
    CPlayfieldLayer* layer = LayerOfEntry(m_ppEntries[i], &at);
    if (!layer || uint32_t(at) + 1 >= layer->GetPropCount()) continue;
    CProp* prop = m_ppEntries[i]->GetProp();
    layer->DetachProp(prop);  // removing would delete it
    layer->AddProp(prop);
  }
}

std::unordered_set<CProp*> CSelectedProps::SelectedSet() {
  std::unordered_set<CProp*> set;
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr) set.insert(prop);
  return set;
}

void CSelectedProps::SendBackward() {
  const std::unordered_set<CProp*> selected = SelectedSet();
  for (uint32_t i = 0; i < m_Count; ++i) {
    int32_t at = -1;
    CPlayfieldLayer* layer = LayerOfEntry(m_ppEntries[i], &at);
    if (!layer || at == 0) continue;
    int32_t place = at - 1;
    while (place > 0 && selected.count(layer->GetProp(uint32_t(place)))) --place;
    CProp* prop = m_ppEntries[i]->GetProp();
    layer->DetachProp(prop);  // removing would delete it
    layer->AddProp(prop, uint32_t(place));
  }
}

void CSelectedProps::BringForward() {
  const std::unordered_set<CProp*> selected = SelectedSet();
  for (uint32_t i = 0; i < m_Count; ++i) {
    int32_t at = -1;
    CPlayfieldLayer* layer = LayerOfEntry(m_ppEntries[i], &at);
    if (!layer) continue;
    const int32_t last = int32_t(layer->GetPropCount()) - 1;
    if (at >= last) continue;
    int32_t place = at + 1;
    while (place < last && selected.count(layer->GetProp(uint32_t(place)))) ++place;
    CProp* prop = m_ppEntries[i]->GetProp();
    layer->DetachProp(prop);  // removing would delete it
    layer->AddProp(prop, uint32_t(place));
  }
}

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
    from->DetachProp(prop);
    current->AddProp(prop);
  }
}

void CSelectedProps::DeleteSelectedProps(const std::function<void(CProp*)>& beforeDelete) {
  // Members before their groups, so that no group is deleted while a member still lists it.
  std::vector<CWeakObjectPointer> order(m_Count);
  std::vector<CProp*> props;
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr)
      if (!prop->IsKindOf(CPropGroup::SGetClassInfo())) props.push_back(prop);
  for (uint32_t i = 0; i < m_Count; ++i)
    if (CProp* prop = m_ppEntries[i] ? m_ppEntries[i]->GetProp() : nullptr)
      if (prop->IsKindOf(CPropGroup::SGetClassInfo())) props.push_back(prop);
  for (size_t i = 0; i < props.size(); ++i) order[i].Set(props[i]);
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
