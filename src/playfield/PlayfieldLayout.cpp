/*
 * Keeps the screens of the game as stacks of layers holding props, and passes input, updates and
 * drawing down to them. A layout forwards each call to its layers, while the stack picks the range
 * of layouts to serve, going by their "Background" layers, and marks the one being served as
 * current so that scripts can find it. Scripts may push or pop while a pass runs, so popped copies
 * wait in a queue that Update and Draw empty, and loops read the entry count again after each
 * call. The script statements at the end work on the one shared stack.
 */
#include "playfield/PlayfieldLayout.h"

#include <algorithm>
#include <cfloat>

#include "core/Application.h"
#include "frame/DirtyRectFrame.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/DataBuildLog.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "script/Prop.h"
#include "script/PropServices.h"
#include "script/SmallProps.h"
#include "vector/Polygon2D.h"

namespace {

// Set by RegisterProperties and shared by every layout. AddLayer and RemoveLayerAt resize their
// arrays through it, so the class's properties must be registered before either is called.
ArrayProperty* g_pLayerArray = nullptr;

constexpr int32_t kScreenMargin = 24;

}  // namespace

CPlayfieldLayout::CPlayfieldLayout() { ConstructOwnProperties(); }

CPlayfieldLayout::~CPlayfieldLayout() { DestructOwnProperties(); }

// Layers added or removed by a pass (a script may do either) are not visited twice: the
// count is taken once, and an index that fell off the end is skipped.
template <typename Visit>
void CPlayfieldLayout::ForEachLayer(Visit visit) const {
  const uint32_t count = m_Layers.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    if (CPlayfieldLayer* layer = m_Layers.GetAt(i)) visit(layer);
  }
}

// The count is compared after each resize because SetCount may leave the array as it was. The
// layer already belongs to this method by then, so it is deleted rather than handed back, and a
// caller must not use the pointer afterwards without looking it up.
void CPlayfieldLayout::AddLayer(CPlayfieldLayer* layer, int32_t index) {
  if (!layer) return;
  const uint32_t count = m_Layers.m_Count;
  if (index >= 0 && static_cast<uint32_t>(index) < count) {
    // An empty slot is filled in place and the count stays the same.
    if (m_Layers.m_pData[index] == nullptr) {
      m_Layers.m_pData[index] = layer;
      return;
    }
    // The new layer goes after the indexed one: with 3 layers and index 0 it lands at 1 and the
    // count becomes 4. With index 2 it lands at 3, which is the same as appending.
    const uint32_t at = static_cast<uint32_t>(index) + 1;
    g_pLayerArray->SetCount(this, count + 1, static_cast<int32_t>(at));
    if (m_Layers.m_Count != count + 1) {
      delete layer;
      return;
    }
    m_Layers.m_pData[at] = layer;
    return;
  }
  // Reached for -1 and for any index at or past the count.
  g_pLayerArray->SetCount(this, count + 1);
  if (m_Layers.m_Count != count + 1) {
    delete layer;
    return;
  }
  m_Layers.m_pData[count] = layer;
}

void CPlayfieldLayout::RemoveLayerAt(uint32_t index) {
  if (index >= m_Layers.m_Count) return;
  g_pLayerArray->RemoveElementAt(this, index);
}

CPlayfieldLayer* CPlayfieldLayout::FindLayer(const DString& name) const {
  for (uint32_t i = 0; i < m_Layers.m_Count; ++i) {
    CPlayfieldLayer* layer = m_Layers.m_pData[i];
    if (layer && layer->GetName().CompareNoCase(name) == 0) return layer;
  }
  return nullptr;
}

CPlayfieldLayer* CPlayfieldLayout::FindLayerContainingText(const DString& text) const {
  for (uint32_t i = 0; i < m_Layers.m_Count; ++i) {
    CPlayfieldLayer* layer = m_Layers.m_pData[i];
    // FindNoCase gives a position, so 0 is a match too: "ground" is found at 4 in "Background",
    // "back" at 0.
    if (layer && layer->GetName().FindNoCase(text) >= 0) return layer;
  }
  return nullptr;
}

CPlayfieldLayer* CPlayfieldLayout::FindLayerContainingProp(CProp* prop) const {
  for (uint32_t i = 0; i < m_Layers.m_Count; ++i) {
    CPlayfieldLayer* layer = m_Layers.m_pData[i];
    if (layer && layer->ContainsProp(prop)) return layer;
  }
  return nullptr;
}

CProp* CPlayfieldLayout::FindPropByName(const DString& name) const {
  for (uint32_t l = 0; l < m_Layers.m_Count; ++l) {
    CPlayfieldLayer* layer = m_Layers.m_pData[l];
    if (!layer) continue;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) {
      CProp* prop = layer->GetProp(i);
      if (prop && prop->GetName().Compare(name) == 0) return prop;
    }
  }
  return nullptr;
}

CProp* CPlayfieldLayout::FindPropOfClass(ClassInfo* classInfo) const {
  for (uint32_t l = 0; l < m_Layers.m_Count; ++l) {
    CPlayfieldLayer* layer = m_Layers.m_pData[l];
    if (!layer) continue;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) {
      CProp* prop = layer->GetProp(i);
      if (prop && prop->IsKindOf(classInfo)) return prop;
    }
  }
  return nullptr;
}

// Squared distances are compared, which gives the same order without a square root: a prop 3
// across and 4 down counts as 25. The strict comparison keeps the earlier prop on a tie. With no
// candidate the result is null.
CProp* CPlayfieldLayout::FindClosestProp(const FPoint& point, ClassInfo* classInfo) const {
  float best = FLT_MAX;
  CProp* found = nullptr;
  for (uint32_t l = 0; l < m_Layers.m_Count; ++l) {
    CPlayfieldLayer* layer = m_Layers.m_pData[l];
    if (!layer) continue;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) {
      CProp* prop = layer->GetProp(i);
      if (!prop || (classInfo && !prop->IsKindOf(classInfo))) continue;
      FPoint at;
      prop->GetPosition(at);
      const float dx = at.x - point.x, dy = at.y - point.y;
      const float distance = dx * dx + dy * dy;
      if (distance < best) {
        best = distance;
        found = prop;
      }
    }
  }
  return found;
}

// The prop belongs to this method from the call on. When it returns false the prop has been
// deleted, so the caller must not touch it again.
bool CPlayfieldLayout::AddPropToLayersNamed(CProp* prop, const DString& name) {
  if (!prop) return false;
  // The copy is taken before the original is placed: placing starts its script.
  CProp* pristine = static_cast<CProp*>(prop->Clone());
  bool placed = false;
  const uint32_t count = m_Layers.m_Count;
  for (uint32_t i = 0; i < count; ++i) {
    CPlayfieldLayer* layer = m_Layers.GetAt(i);
    if (!layer || layer->GetName().Compare(name) != 0) continue;
    // The first matching layer gets the prop itself and later ones get clones of the untouched
    // copy. With three matches, the second and third layers each receive a fresh clone, and the
    // untouched copy is deleted at the end. If that copy could not be made, only the first layer
    // is served.
    CProp* entry = placed ? (pristine ? static_cast<CProp*>(pristine->Clone()) : nullptr) : prop;
    if (!entry) continue;
    layer->AddProp(entry);
    placed = true;
  }
  delete pristine;
  if (!placed) delete prop;
  return placed;
}

// The index is remembered before it is looked up, so one without a layer is still stored while
// nothing gets selected. A mode other than 0 or 1 leaves the selection alone.
void CPlayfieldLayout::SetSelectedLayer(uint32_t index, uint32_t mode) {
  m_LastSelectedLayer = index;
  if (mode == 0) {
    for (uint32_t i = 0; i < m_Layers.m_Count; ++i)
      if (CPlayfieldLayer* layer = m_Layers.m_pData[i]) layer->SetSelectedInEditor(false);
  }
  if (mode == 0 || mode == 1) {
    if (CPlayfieldLayer* layer = GetLayer(index)) layer->SetSelectedInEditor(true);
  }
}

// The lookup ignores case and stops at the first match, so only the lowest layer of that name
// decides. GetDrawingBaseIndex relies on this answer to leave out the layouts below.
bool CPlayfieldLayout::HasFlattenedBackground() const {
  CPlayfieldLayer* background = FindLayer("Background");
  return background && background->HasFlattenedFrame();
}

bool CPlayfieldLayout::HasBackgroundLayer() const { return FindLayer("Background") != nullptr; }

bool CPlayfieldLayout::KeepsObjectReferences() {
  for (uint32_t i = 0; i < m_Layers.m_Count; ++i)
    if (CPlayfieldLayer* layer = m_Layers.m_pData[i]; layer && layer->KeepsObjectReferences()) return true;
  return false;
}

void CPlayfieldLayout::HandleMessage(CMessage* message) {
  ForEachLayer([&](CPlayfieldLayer* layer) { layer->HandleMessage(message); });
}

// Each stage finishes for all layers before the next begins, so a layer's Update can count on the
// scripts of the layers above it having run too. Layers are fetched by index each time because a
// script may have removed some.
void CPlayfieldLayout::Update(float seconds) {
  // One count for all three passes: a layer added now is served from the next update on.
  const uint32_t count = m_Layers.m_Count;
  for (uint32_t i = 0; i < count; ++i)
    if (CPlayfieldLayer* layer = m_Layers.GetAt(i)) layer->ExecuteScripts(seconds);
  for (uint32_t i = 0; i < count; ++i)
    if (CPlayfieldLayer* layer = m_Layers.GetAt(i)) layer->Update(seconds);
  for (uint32_t i = 0; i < count; ++i)
    if (CPlayfieldLayer* layer = m_Layers.GetAt(i)) layer->LateUpdate(seconds);
}

void CPlayfieldLayout::UpdateParticles(float seconds) {
  ForEachLayer([&](CPlayfieldLayer* layer) { layer->UpdateParticles(seconds); });
}

void CPlayfieldLayout::Draw() {
  ForEachLayer([](CPlayfieldLayer* layer) { layer->Draw(); });
  const bool outline = GetGameRootState().m_bEditorReveal != 0;
  // With the level editor open only the selected layers get overlays, unless the reveal flag asks
  // for all of them. Returning here also leaves the key press below unconsumed.
  if (IsLevelEditorWindowOpen()) {
    ForEachLayer([&](CPlayfieldLayer* layer) {
      if (outline || layer->IsSelectedInEditor()) layer->DrawEditor();
    });
    return;
  }
  // H held (or pressed since the last look) hides the overlays for a look at the picture.
  if (!outline || GetKeyboard()->ConsumeKeyPress(0x23)) return;
  ForEachLayer([](CPlayfieldLayer* layer) { layer->DrawEditor(); });
}

void CPlayfieldLayout::DrawToolTips() {
  ForEachLayer([](CPlayfieldLayer* layer) { layer->DrawToolTips(); });
}

CIntPair CPlayfieldLayout::LayoutToScreen(const CIntPair& point) { return ClampToScreen(point); }

// The lower bound is applied last, so it wins when the target is too small for both margins. On an
// 800 by 600 target (790, 10) becomes (776, 24); at a height of 40, a y of 30 first becomes 16 and
// then 24. Without a drawing target 800 by 600 is assumed.
CIntPair CPlayfieldLayout::ClampToScreen(const CIntPair& point) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const int32_t width = target ? target->GetWidth() : 800;
  const int32_t height = target ? target->GetHeight() : 600;
  CIntPair out = point;
  if (out.y > height - kScreenMargin) out.y = height - kScreenMargin;
  if (out.y < kScreenMargin) out.y = kScreenMargin;
  if (out.x > width - kScreenMargin) out.x = width - kScreenMargin;
  if (out.x < kScreenMargin) out.x = kScreenMargin;
  return out;
}

void CPlayfieldLayout::Start() {
  ForEachLayer([](CPlayfieldLayer* layer) { layer->StartScripts(); });
}

void CPlayfieldLayout::OnUncovered() {
  ForEachLayer([](CPlayfieldLayer* layer) { layer->OnLayoutUncovered(); });
}

void CPlayfieldLayout::OnCovered() {
  ForEachLayer([](CPlayfieldLayer* layer) { layer->OnLayoutCovered(); });
}

void CPlayfieldLayout::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CPlayfieldLayout, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CStringProperty("Description", PROPERTY_OFFSET(CPlayfieldLayout, m_Description),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
  // The property is bound to the count, capacity and data pointer of m_Layers, and the pointer to
  // it is kept because AddLayer and RemoveLayerAt change the array through it.
  info->AddProperty(g_pLayerArray = new ArrayProperty(
                        "Layer/Layers", PROPERTY_OFFSET(CPlayfieldLayout, m_Layers.m_Count), sizeof(uint32_t),
                        PROPERTY_OFFSET(CPlayfieldLayout, m_Layers.m_Capacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(CPlayfieldLayout, m_Layers.m_pData), sizeof(CPlayfieldLayer**),
                        "m_pPlayfieldLayerArray", false,
                        new CObjectPointerProperty("Layer/Layer", 0, sizeof(CObject*), 0,
                                                   CPlayfieldLayer::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  info->AddProperty(new CUIntProperty("Editor/LastSelectedLayer",
                                      PROPERTY_OFFSET(CPlayfieldLayout, m_LastSelectedLayer),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPlayfieldLayout, 1.0f, &CPlayfieldLayout::RegisterProperties);

// The list

CPlayfieldLayoutList& GetPlayfieldLayoutList() {
  // Built on the first call, so the property registrations below can take its address whenever
  // they happen to run.
  static CPlayfieldLayoutList s_List("PlayfieldLayout");
  return s_List;
}

CPlayfieldLayout* GetLayoutByName(const DString& name) {
  CPlayfieldLayoutList& list = GetPlayfieldLayoutList();
  const int32_t index = list.FindIncludingAliases(name.GetText(), -1);
  return index < 0 ? nullptr : list.GetAt(index);
}

CPlayfieldLayout* GetLayoutByIndex(int32_t index) {
  CPlayfieldLayoutList& list = GetPlayfieldLayoutList();
  if (index < 0 || index >= list.GetCount()) return nullptr;
  return list.GetAt(index);
}

bool GetLayoutDisplayName(DString& out, int32_t index) {
  CPlayfieldLayoutList& list = GetPlayfieldLayoutList();
  if (index < 0 || index >= list.GetCount()) {
    out = "{BAD INDEX}";
    return false;
  }
  CPlayfieldLayout* layout = list.GetAt(index);
  if (layout && !layout->GetName().IsEmpty()) {
    out = layout->GetName();
    return true;
  }
  DString path = list.GetItemName(index);
  // Starting at -1 makes a path without a separator come out whole, since the cut begins at 0. For
  // "levels/intro" the last separator is at 6, so the name is taken from 7: "intro".
  int32_t cut = -1;
  for (uint32_t i = 0; i < path.GetLength(); ++i) {
    const uint16_t c = path.GetAt(i);
    if (c == '/' || c == '\\') cut = static_cast<int32_t>(i);
  }
  out = path.MidFrom(static_cast<uint32_t>(cut + 1));
  return true;
}

// The stack

CPlayfieldStack::~CPlayfieldStack() { Clear(); }

// The loop condition tests i before lowering it, so with 3 entries it looks at 2 and then 1. Entry
// 0 is never tested because it is the answer anyway. An empty stack gives 0 as well, so callers
// that index with the result check for emptiness first.
uint32_t CPlayfieldStack::GetInputBaseIndex() const {
  for (uint32_t i = GetCount(); i-- > 1;)
    if (m_Entries[i]->m_pLayout->HasBackgroundLayer()) return i;
  return 0;
}

uint32_t CPlayfieldStack::GetDrawingBaseIndex() const {
  for (uint32_t i = GetCount(); i-- > 1;)
    if (m_Entries[i]->m_pLayout->HasFlattenedBackground()) return i;
  return 0;
}

void CPlayfieldStack::DeleteQueuedLayouts() {
  // Taken out first: a layout's destructor may pop or push (its props' scripts).
  std::vector<CPlayfieldLayout*> queued;
  queued.swap(m_DeleteQueue);
  for (CPlayfieldLayout* layout : queued) {
    // Cleared before the delete, so that code run by the destructor does not get the dying layout
    // as the current one.
    if (m_pCurrent == layout) m_pCurrent = nullptr;
    delete layout;
  }
}

// The base is worked out once, and the walk goes downwards, so a layout pushed by a handler onto
// an otherwise unchanged stack lies above the walk and does not see this message. The delete queue
// is left alone here, which lets a layout that pops itself finish its handler.
void CPlayfieldStack::HandleMessage(CMessage* message) {
  if (m_Entries.empty()) return;
  const uint32_t base = GetInputBaseIndex();
  for (uint32_t i = GetCount(); i-- > base;) {
    if (i >= GetCount()) continue;  // a handler popped layouts
    m_pCurrent = m_Entries[i]->m_pLayout;
    m_pCurrent->HandleMessage(message);
  }
}

void CPlayfieldStack::Update(float seconds) {
  DeleteQueuedLayouts();
  if (m_Entries.empty()) return;
  uint32_t i = GetInputBaseIndex();
  // The marks belong to one update. Entries pushed later start at 0, which is how the search after
  // a pop tells them from those already served.
  for (Entry* entry : m_Entries) entry->m_bUpdated = 0;
  while (i < GetCount()) {
    Entry* entry = m_Entries[i];
    entry->m_bUpdated = 1;
    m_pCurrent = entry->m_pLayout;
    // This call may pop the entry, and PopOne deletes entries at once, so entry must not be used
    // after it. The layout itself is only queued and survives until the call returns.
    m_pCurrent->Update(seconds);
    // A filled queue is the sign that a copy was popped during the call. If the stack is now empty
    // there is nothing to resume, and the queue waits for the next Update or Draw.
    if (!m_DeleteQueue.empty() && !m_Entries.empty()) {
      // A pop: resume above the highest entry that was served or that hides what lies below.
      uint32_t found = 0;
      for (uint32_t j = GetCount() - 1; j >= 1; --j) {
        if (m_Entries[j]->m_bUpdated || m_Entries[j]->m_pLayout->HasBackgroundLayer()) {
          found = j;
          break;
        }
      }
      i = found;
      // The entry found has not been served, so it was picked for its background. If layout B at 1
      // replaces itself with a new layout N that has a background, found is 1; i drops to 0, the
      // increment below brings it back to 1, and N is served.
      if (!m_Entries[i]->m_bUpdated) {
        // Index 0 cannot be lowered, as i is unsigned, so the increment is skipped instead. This
        // is the path after a goto: everything was popped and the one new entry sits at 0.
        if (i == 0) {
          DeleteQueuedLayouts();
          continue;  // entry 0 is served next
        }
        --i;
      }
      // Emptying the queue also resets the sign tested above; left filled, it would make the next
      // layout's update look like another pop.
      DeleteQueuedLayouts();
    }
    ++i;
  }
}

void CPlayfieldStack::UpdateParticles(float seconds) {
  if (m_Entries.empty()) return;
  for (uint32_t i = GetInputBaseIndex(); i < GetCount(); ++i) {
    m_pCurrent = m_Entries[i]->m_pLayout;
    m_pCurrent->UpdateParticles(seconds);
  }
}

void CPlayfieldStack::Draw() {
  DeleteQueuedLayouts();
  if (m_Entries.empty()) return;
  // The count is read again for each entry, as drawing code might change the stack. Only layouts
  // from the highest flattened background up are drawn.
  for (uint32_t i = GetDrawingBaseIndex(); i < GetCount(); ++i) {
    m_pCurrent = m_Entries[i]->m_pLayout;
    m_pCurrent->Draw();
    m_pCurrent->DrawToolTips();
  }
}

void CPlayfieldStack::DeleteDeadProps() {
  if (m_Entries.empty()) return;
  for (uint32_t e = GetInputBaseIndex(); e < GetCount(); ++e) {
    CPlayfieldLayout* layout = m_Entries[e]->m_pLayout;
    m_pCurrent = layout;
    for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
      CPlayfieldLayer* layer = layout->GetLayer(l);
      if (!layer) continue;
      // Going from the last prop to the first keeps the indices still to be visited valid when
      // RemovePropAt takes out the current one.
      for (uint32_t i = layer->GetPropCount(); i-- > 0;) {
        CProp* prop = layer->GetProp(i);
        if (!prop) continue;
        prop->TickSelection();
        // A marked prop stays in its layer until its particle systems have finished, so their
        // effects are not cut short.
        if (prop->IsMarkedForDeletion() && prop->AreParticleSystemsComplete()) layer->RemovePropAt(i);
      }
    }
  }
}

// The old top is told it is covered while it is still the top and is the current layout. The new
// entry goes on the stack before Start, so scripts begun there already find their layout on top
// and may themselves push or pop.
void CPlayfieldStack::PushEntry(Entry* entry) {
  if (CPlayfieldLayout* top = GetTopLayout()) {
    m_pCurrent = top;
    top->OnCovered();
  }
  m_Entries.push_back(entry);
  m_pCurrent = entry->m_pLayout;
  m_pCurrent->Start();
  // Start may have pushed or popped, so the top is looked up again instead of using entry, which
  // may be deleted by now. It is null if Start emptied the stack.
  m_pCurrent = GetTopLayout();
  if (m_pCurrent) m_pCurrent->OnUncovered();
}

namespace {

// A copy's groups list the copy's own props: the members of each group are found by their
// places in the source and the props at the same places of the copy take their stead.
void RelinkCopiedGroups(CPlayfieldLayout* source, CPlayfieldLayout* copy) {
  const auto propAt = [](CPlayfieldLayout* layout, uint32_t l, uint32_t i) -> CProp* {
    CPlayfieldLayer* layer = l < layout->GetLayerCount() ? layout->GetLayer(l) : nullptr;
    return layer && i < layer->GetPropCount() ? layer->GetProp(i) : nullptr;
  };
  // Searches the whole source for the prop and reports its layer and its place there. The outputs
  // are written only on success.
  const auto placeOf = [&](CProp* prop, uint32_t& outLayer, uint32_t& outIndex) {
    for (uint32_t l = 0; l < source->GetLayerCount(); ++l)
      for (uint32_t i = 0; source->GetLayer(l) && i < source->GetLayer(l)->GetPropCount(); ++i)
        if (source->GetLayer(l)->GetProp(i) == prop) {
          outLayer = l;
          outIndex = i;
          return true;
        }
    return false;
  };
  for (uint32_t l = 0; l < source->GetLayerCount(); ++l) {
    CPlayfieldLayer* layer = source->GetLayer(l);
    for (uint32_t i = 0; layer && i < layer->GetPropCount(); ++i) {
      auto* group = dynamic_cast<CPropGroup*>(layer->GetProp(i));
      auto* copied = dynamic_cast<CPropGroup*>(propAt(copy, l, i));
      // Props that are not groups in both layouts are passed over; the same position is expected
      // to hold a group in each.
      if (!group || !copied) continue;
      for (CProp* member : copied->GetMembers()) copied->RemoveMember(member);
      // A member at layer 1, place 4 of the source is replaced by the prop at layer 1, place 4 of
      // the copy. A member found in no layer of the source is left out.
      for (CProp* member : group->GetMembers()) {
        uint32_t memberLayer = 0, memberIndex = 0;
        if (placeOf(member, memberLayer, memberIndex))
          copied->AddMember(propAt(copy, memberLayer, memberIndex));
      }
    }
  }
}

}  // namespace

void CPlayfieldStack::PushLayoutCopy(int32_t listIndex) {
  CPlayfieldLayout* source = GetLayoutByIndex(listIndex);
  CPlayfieldLayout* copy = source ? static_cast<CPlayfieldLayout*>(source->Clone()) : nullptr;
  // Must come before the push: positions in source and copy are matched one to one, and scripts
  // begun by Start could add or remove props in the copy.
  if (copy) RelinkCopiedGroups(source, copy);
  if (!copy) {
    DString index;
    index.Format("%d", listIndex);
    GetDataBuildLog().Add("Playfield layout to push not found, index", index.GetText());
    return;
  }
  auto* entry = new Entry;
  entry->m_pLayout = copy;
  entry->m_ListIndex = listIndex;
  PushEntry(entry);
}

void CPlayfieldStack::PushLayoutCopyByName(const DString& name) {
  const int32_t index = GetPlayfieldLayoutList().FindIncludingAliases(name.GetText(), -1);
  if (index < 0) {
    GetDataBuildLog().Add("Playfield layout to push not found", name.GetText());
    return;
  }
  PushLayoutCopy(index);
}

void CPlayfieldStack::Push(CPlayfieldLayout* layout) {
  if (!layout) return;
  auto* entry = new Entry;
  entry->m_pLayout = layout;
  PushEntry(entry);
}

// A copy is told it is covered and then queued, since the script asking for the pop may belong to
// it. A list-owned layout gets neither step and stays with its list. The layout below is told it
// is uncovered only after the entry is gone, so it already finds itself on top.
void CPlayfieldStack::PopOne() {
  if (m_Entries.empty()) return;
  Entry* top = m_Entries.back();
  if (!top->m_bListOwned) {
    top->m_pLayout->OnCovered();
    m_DeleteQueue.reserve(std::max(m_DeleteQueue.size() + 1, m_DeleteQueue.capacity() * 6 / 5));
    m_DeleteQueue.push_back(top->m_pLayout);
  }
  m_Entries.pop_back();
  delete top;
  if (CPlayfieldLayout* uncovered = GetTopLayout()) uncovered->OnUncovered();
}

// Layouts below the top are uncovered for a moment on the way. With copies A, B and C, C is
// covered, B is uncovered and then covered, and A likewise.
void CPlayfieldStack::PopAll() {
  while (!m_Entries.empty()) PopOne();
}

// The stack is emptied before the index is checked, so a bad index leaves it empty. The layout is
// neither started nor told it is uncovered, unlike one pushed through PushEntry.
void CPlayfieldStack::GotoLayoutInPlace(int32_t listIndex) {
  PopAll();
  CPlayfieldLayout* layout = GetLayoutByIndex(listIndex);
  if (!layout) return;
  auto* entry = new Entry;
  entry->m_pLayout = layout;
  entry->m_ListIndex = listIndex;
  // Keeps PopOne and Clear from deleting an object that belongs to the list.
  entry->m_bListOwned = 1;
  m_Entries.push_back(entry);
}

// Unlike PopAll this deletes at once and notifies no layout, so it must not be called from code
// running inside a stacked layout. The entries are swapped out first so that destructors reaching
// the stack find it empty. The queue is emptied afterwards, which also covers layouts popped
// earlier.
void CPlayfieldStack::Clear() {
  std::vector<Entry*> entries;
  entries.swap(m_Entries);
  for (Entry* entry : entries) {
    if (!entry->m_bListOwned) delete entry->m_pLayout;
    delete entry;
  }
  DeleteQueuedLayouts();
  m_pCurrent = nullptr;
}

// Gives -1 for an empty stack and also for a layout handed to Push, whose entry has no list index.
int32_t CPlayfieldStack::GetBackgroundLayoutIndex() const {
  return m_Entries.empty() ? -1 : m_Entries[GetInputBaseIndex()]->m_ListIndex;
}

CPlayfieldLayout* CPlayfieldStack::GetBackgroundLayout() const {
  return m_Entries.empty() ? nullptr : m_Entries[GetInputBaseIndex()]->m_pLayout;
}

CPlayfieldLayout* CPlayfieldStack::GetTopLayout() const {
  return m_Entries.empty() ? nullptr : m_Entries.back()->m_pLayout;
}

// Searches from the lowest drawn layout upwards, so when two visible layouts hold a prop of that
// name the lower one's is returned.
CProp* CPlayfieldStack::FindVisiblePropByName(const DString& name) const {
  if (m_Entries.empty()) return nullptr;
  for (uint32_t i = GetDrawingBaseIndex(); i < GetCount(); ++i)
    if (CProp* prop = m_Entries[i]->m_pLayout->FindPropByName(name)) return prop;
  return nullptr;
}

CProp* CPlayfieldStack::FindVisiblePropOfClass(ClassInfo* classInfo) const {
  if (m_Entries.empty()) return nullptr;
  for (uint32_t i = GetDrawingBaseIndex(); i < GetCount(); ++i)
    if (CProp* prop = m_Entries[i]->m_pLayout->FindPropOfClass(classInfo)) return prop;
  return nullptr;
}

CPlayfieldStack& GetPlayfieldStack() {
  // Created on the first call and destroyed at program exit, when its destructor clears whatever
  // layouts are still stacked.
  static CPlayfieldStack s_Stack;
  return s_Stack;
}

// Returns the raw current pointer, which can be null; the stack's own method of this name falls
// back to the top layout instead.
CPlayfieldLayout* GetCurrentPlayfieldLayout() { return GetPlayfieldStack().GetCurrentLayout(); }

// Statements

void CStatementPushPlayfieldLayout::Execute(ScriptExecutionContext&) {
  // The new layout's scripts are started within this call, before the pushing script carries on.
  GetPlayfieldStack().PushLayoutCopy(m_PlayfieldToPush);
}

void CStatementPushPlayfieldLayout::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Playfield Stack");
  // The field holds an index into the layout list, which is the form PushLayoutCopy expects.
  info->AddProperty(new CResourceReferenceProperty(
      "Playfield To Push", PROPERTY_OFFSET(CStatementPushPlayfieldLayout, m_PlayfieldToPush), sizeof(int32_t),
      0, &GetPlayfieldLayoutList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementPushPlayfieldLayout, 1.0f, &CStatementPushPlayfieldLayout::RegisterProperties);

void CStatementPopPlayfieldLayout::Execute(ScriptExecutionContext&) {
  // Popping the layout this script belongs to is allowed, because a copy is only queued and
  // outlives the statement.
  if (m_bPopEverything) {
    GetPlayfieldStack().PopAll();
  } else {
    GetPlayfieldStack().PopOne();
  }
}

void CStatementPopPlayfieldLayout::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Playfield Stack");
  info->AddProperty(new CBoolProperty("Pop Everything",
                                      PROPERTY_OFFSET(CStatementPopPlayfieldLayout, m_bPopEverything), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CStatementPopPlayfieldLayout, 1.0f, &CStatementPopPlayfieldLayout::RegisterProperties);

void CStatementGotoPlayfieldLayout::Execute(ScriptExecutionContext&) {
  // m_Playfield is read after everything has been popped, which works because PopAll queues copies
  // rather than deleting them. If the index is bad, the stack stays empty and the failure is noted
  // in the build log.
  GetPlayfieldStack().PopAll();
  GetPlayfieldStack().PushLayoutCopy(m_Playfield);
}

void CStatementGotoPlayfieldLayout::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Playfield Stack");
  info->AddProperty(
      new CResourceReferenceProperty("Playfield", PROPERTY_OFFSET(CStatementGotoPlayfieldLayout, m_Playfield),
                                     sizeof(int32_t), 0, &GetPlayfieldLayoutList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementGotoPlayfieldLayout, 1.0f, &CStatementGotoPlayfieldLayout::RegisterProperties);
