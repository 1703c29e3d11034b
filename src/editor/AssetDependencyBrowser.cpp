/*
 * Finds and shows, for the item picked in the chosen registry list, which stored objects refer to
 * it and which registered items it refers to. A change of list goes to ShowChosenList and a change
 * of item to Recompute, which runs both collectors; objects call a collector back through Accept.
 * Rows and entries are filled in step, so a selected row's id indexes the entries, and
 * OnChildNotify uses that to jump to the item behind the row. The referrer search pumps system
 * events, so two flags, one for a running search and one for a pending close, decide when the
 * window may close.
 */
#include "editor/AssetDependencyBrowser.h"

#include <algorithm>

#include "core/FileUtils.h"
#include "core/VirtualArray.h"
#include "editor/AssetBrowser.h"
#include "editor/PropertyWindow.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/MessagePump.h"
#include "ui/Button.h"
#include "ui/Header.h"
#include "ui/ListBox.h"

namespace {

const char kTitle[] = "Asset Dependency Browser";

// Both result lists share these columns, and their order must match the tab-separated fields that
// MakeDependencyRow writes.
void AddColumns(CJHeader* header) {
  header->SetWidth(500);
  header->AddColumn("Type", 120, nullptr, 0, true, 0);
  header->AddColumn("Name", 120, nullptr, 0, true, 0);
  header->AddColumn("Property", 90, nullptr, 0, true, 0);
  header->AddColumn("Path", 190, nullptr, 0, true, 0);
  header->SetColumnResizable(3, false);
  // Taken after SetWidth so that it starts at the header's real width; OnStretched replaces it
  // later.
  header->m_FitWidth = header->GetWidth();
}

// A list that is not in the registry falls back to its own name, and null without a match gives an
// empty string.
DString RegistryName(VirtualArray* list) {
  CListRegistry& registry = GetListRegistry();
  for (int32_t i = 0; i < registry.GetCount(); ++i)
    if (registry.GetListAt(i) == list) return registry.GetItemName(i);
  return list ? list->GetListName() : DString();
}

// The result doubles as the id used in the list chooser; -1 means the list is not registered.
int32_t RegistryIndex(VirtualArray* list) {
  CListRegistry& registry = GetListRegistry();
  for (int32_t i = 0; i < registry.GetCount(); ++i)
    if (registry.GetListAt(i) == list) return i;
  return -1;
}

}  // namespace

DString MakeDependencyRow(VirtualArray* list, int32_t item, const char* property) {
  const DString name = list ? list->GetItemName(item) : DString();
  DString row = RegistryName(list);
  row += "\t";
  // The short name goes in the second field and the whole name in the fourth. A null property
  // leaves its field empty but keeps the tab, so the columns stay aligned.
  row += GetFileNamePart(name.GetText());
  row += "\t";
  row += property ? property : "";
  row += "\t";
  row += name;
  return row;
}

// ---- Collectors --------------------------------------------------------------------------

void CReferrerCollector::Collect(VirtualArray* list, int32_t item) {
  // Old results go first, so a search that is stopped early leaves just the rows found up to that
  // point.
  m_Rows.RemoveAll();
  m_Entries.clear();
  m_pTargetList = list;
  m_TargetItem = item;
  CListRegistry& registry = GetListRegistry();
  for (int32_t r = 0; r < registry.GetCount(); ++r) {
    // Events are pumped once per registry list, not per item, and the stop query comes right after
    // so that a close request handled by the pump takes effect before the next list is visited.
    ProcessSystemEvents();
    if (m_pStop && m_pStop(m_pStopUser)) break;
    VirtualArray* visited = registry.GetListAt(r);
    if (visited == nullptr || !visited->HoldsObjects()) continue;
    // VisitReference is not told which object is being visited, so the list and item are left in
    // these members before Accept runs.
    m_pVisitedList = visited;
    for (int32_t i = 0; i < visited->GetCount(); ++i) {
      m_VisitedItem = i;
      if (CObject* object = visited->GetObjectAt(i)) object->Accept(this);
    }
  }
  m_pVisitedList = nullptr;
  m_VisitedItem = -1;
}

void CReferrerCollector::VisitReference(int32_t index, CProperty* descriptor, void* object) {
  auto* reference = dynamic_cast<CResourceReferencePropertyBase*>(descriptor);
  // The cheap index comparison comes before asking the property for its list. Both must match,
  // since the same index occurs in many lists: item 3 of one list is not item 3 of another.
  if (reference == nullptr || index != m_TargetItem || reference->GetList(object) != m_pTargetList) return;
  // The entry names the object that holds the reference, not the target. An object that refers to
  // the target through two properties gets two rows.
  m_Entries.push_back({m_VisitedItem, m_pVisitedList});
  // The entry is pushed first, so size() - 1 is its own index: the first row gets id 0.
  m_Rows.AddNamedItem(MakeDependencyRow(m_pVisitedList, m_VisitedItem, descriptor->GetName().GetText()),
                      m_Entries.size() - 1);
}

void CReferenceCollector::Collect(CObject* object) {
  m_Rows.RemoveAll();
  m_Entries.clear();
  if (object) object->Accept(this);
}

void CReferenceCollector::VisitReference(int32_t index, CProperty* descriptor, void* object) {
  auto* reference = dynamic_cast<CResourceReferencePropertyBase*>(descriptor);
  VirtualArray* list = reference ? reference->GetList(object) : nullptr;
  // Unregistered lists are left out; a row for one could not be followed, because
  // SelectListAndItem needs a registry index.
  if (list == nullptr || RegistryIndex(list) < 0) return;
  // Item 0 named "!..." is the list's placeholder, no reference.
  if (index == 0 && list->GetCount() > 0 && list->GetItemName(0).GetAt(0) == '!') return;
  m_Entries.push_back({index, list});
  m_Rows.AddNamedItem(MakeDependencyRow(list, index, descriptor->GetName().GetText()), m_Entries.size() - 1);
}

// ---- Window ------------------------------------------------------------------------------

CAssetDependencyBrowser::CAssetDependencyBrowser(CJWindow* parent) : CRegistryBrowserWindow(parent, kTitle) {
  AddCloseButton();
  AddResizeControl();
  m_pReferrerHeader = new CJHeader(this);
  AddColumns(m_pReferrerHeader);
  AddChild(m_pReferrerHeader, 1, nullptr, kDefaultGap, kDefaultGap, 0);
  // The list box reads the collector's own row list, which is why the collectors are members of
  // the window.
  m_pReferrerList = new CJListBox(this, &m_Referrers.GetRows(), nullptr, 0, 0);
  m_pReferrerList->SetHeader(m_pReferrerHeader);
  m_pReferrerList->SetSize(500, 100);
  m_pReferrerList->SetVisibleRows(9);
  AddChild(m_pReferrerList, 8, nullptr, kDefaultGap, 0, 0);

  // Must precede the item list, which takes its width from the chooser.
  AddListChooser(5, 500, 8);

  m_pItemList = new CJListBox(this, static_cast<CListItemSource*>(nullptr), 0, 0);
  m_pItemList->SetVisibleRows(7);
  m_pItemList->SetWidth(m_pListChooser->GetWidth());
  AddChild(m_pItemList, 8, nullptr, kDefaultGap, kDefaultGap, 0);

  m_pReferenceHeader = new CJHeader(this);
  AddColumns(m_pReferenceHeader);
  AddChild(m_pReferenceHeader, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pReferenceList = new CJListBox(this, &m_References.GetRows(), nullptr, 0, 0);
  m_pReferenceList->SetHeader(m_pReferenceHeader);
  m_pReferenceList->SetVisibleRows(9);
  m_pReferenceList->SetWidth(500);
  AddChild(m_pReferenceList, 8, nullptr, kDefaultGap, 0, 0);

  m_pEdit = new CJButton(this, "Edit", nullptr);
  m_pEdit->SizeToTitle();
  AddChild(m_pEdit, 8, nullptr, kDefaultGap, kDefaultGap, 0);

  KeepLayout({m_pItemList, m_pReferrerHeader, m_pReferenceHeader, m_pReferrerList, m_pReferenceList},
             m_pReferenceList, {m_pEdit});
  // Set before ShowChosenList, because that call already runs the first search.
  m_Referrers.SetStopQuery(&CAssetDependencyBrowser::StopRequested, this);
  ShowChosenList();
  BringChildToFront(m_pItemList);
  LoadSettings(kTitle, true);
  m_pReferrerHeader->LoadColumnWidths();
  m_pReferenceHeader->LoadColumnWidths();
  SetLayoutReady();
}

CAssetDependencyBrowser::~CAssetDependencyBrowser() {
  m_pReferrerHeader->SaveColumnWidths();
  SaveSettings(kTitle, true);
}

// A plain function pointer carries no object, so the window arrives as the user argument.
bool CAssetDependencyBrowser::StopRequested(void* self) {
  return static_cast<CAssetDependencyBrowser*>(self)->m_bCloseAfterSearch;
}

bool CAssetDependencyBrowser::Close() {
  // A close that arrives during the search's pumps acts after it.
  if (m_bSearching) {
    // The flag also makes StopRequested return true, so the search ends at its next check.
    // Returning false tells the caller that the window is still open.
    m_bCloseAfterSearch = true;
    return false;
  }
  return CJFramedWindow::Close();
}

void CAssetDependencyBrowser::Update(float seconds) {
  // Carries out the postponed close once Recompute has left the search; the base update is then
  // skipped for this call.
  if (m_bCloseAfterSearch && !m_bSearching) {
    Close();
    return;
  }
  CJFramedWindow::Update(seconds);
}

void CAssetDependencyBrowser::ShowChosenList() {
  // Set before Recompute, since SelectedItem checks the selected id against this list's count.
  m_pChosenList = GetListRegistry().GetListAt(m_pListChooser->GetSelectedId());
  ShowListItems(m_pItemList, m_pChosenList);
  m_pEdit->SetEnabled(m_pChosenList && m_pChosenList->HoldsObjects());
  Recompute();
}

int32_t CAssetDependencyBrowser::SelectedItem() const {
  const int32_t item = m_pItemList->GetSelectedId();
  // An id left over from a longer list is rejected: with 5 items, 0 to 4 pass and 5 gives -1.
  return m_pChosenList && item >= 0 && item < m_pChosenList->GetCount() ? item : -1;
}

void CAssetDependencyBrowser::Recompute() {
  const int32_t item = SelectedItem();
  if (item < 0) {
    m_Referrers.GetRows().RemoveAll();
    m_References.GetRows().RemoveAll();
    m_References.Collect(nullptr);
    // Item -2 cannot match a reference whose index is -1, which a target of -1 would.
    m_Referrers.Collect(nullptr, -2);
  } else {
    // The flag spans just the referrer search, the part that pumps events; Close postpones itself
    // while it is set.
    m_bSearching = true;
    m_Referrers.Collect(m_pChosenList, item);
    m_bSearching = false;
    // Items of a list without objects can be referred to but have no properties to visit, so their
    // reference rows are emptied.
    if (m_pChosenList->HoldsObjects()) {
      m_References.Collect(m_pChosenList->GetObjectAt(item));
    } else {
      m_References.Collect(nullptr);
    }
  }
  m_pReferrerList->SetList(&m_Referrers.GetRows(), nullptr);
  m_pReferenceList->SetList(&m_References.GetRows(), nullptr);
}

void CAssetDependencyBrowser::SelectListAndItem(int32_t registryIndex, int32_t item) {
  if (registryIndex < 0 || registryIndex >= GetListRegistry().GetCount()) return;
  // If the chooser reports no selection, or the window still holds another list, the list is shown
  // directly, so the item below is looked up in the right one.
  if (!m_pListChooser->SelectItemById(registryIndex, false) ||
      m_pChosenList != GetListRegistry().GetListAt(registryIndex))
    ShowChosenList();
  // When the item cannot be selected, the results are worked out again for whatever is selected
  // now. A negative item leaves the selection alone.
  if (item >= 0 && !m_pItemList->SelectItemById(item, false)) Recompute();
}

void CAssetDependencyBrowser::Edit() {
  const int32_t item = SelectedItem();
  if (item < 0 || !m_pChosenList->HoldsObjects()) return;
  OpenItemInPropertyWindow(m_pChosenList->GetObjectAt(item));
}

void CAssetDependencyBrowser::OnChildNotify(CJWindow* child, int32_t code) {
  if ((child == m_pEdit || child == m_pItemList) && code == 0) return Edit();
  if ((child == m_pReferrerList || child == m_pReferenceList) && code == 0) {
    const auto& entries = child == m_pReferrerList ? m_Referrers.GetEntries() : m_References.GetEntries();
    const int32_t row = static_cast<CJListBox*>(child)->GetSelectedId();
    if (row < 0 || row >= static_cast<int32_t>(entries.size())) return;
    // Copied, not referenced: selecting the new item runs the collectors again, which clears the
    // vector this entry lives in.
    const CDependencyEntry entry = entries[size_t(row)];
    return SelectListAndItem(RegistryIndex(entry.m_pList), entry.m_Item);
  }
  if (child == m_pListChooser && code == 1) {
    // The choice is remembered only when it comes through the chooser's notification, not on a
    // direct ShowChosenList call.
    RememberChosenList();
    return ShowChosenList();
  }
  if (child == m_pItemList && code == 1) return Recompute();
  CJFramedWindow::OnChildNotify(child, code);
}

void CAssetDependencyBrowser::OnStretched(int32_t width) {
  m_pReferrerHeader->m_FitWidth = width;
  m_pReferenceHeader->m_FitWidth = width;
}

CAssetDependencyBrowser* OpenAssetDependencyBrowser(CJWindow* owner, int32_t registryIndex, int32_t item) {
  if (owner == nullptr) return nullptr;
  auto* browser = new CAssetDependencyBrowser(nullptr);
  owner->AddChild(browser, 6, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, CJWindow::kPlaceNoGrow);
  // With a negative index the browser keeps the list its constructor chose.
  if (registryIndex >= 0) browser->SelectListAndItem(registryIndex, item);
  return browser;
}

void OpenAssetDependencyBrowser(VirtualArray* list, int32_t item, CJWindow* parent) {
  CJWindow* owner = parent ? parent : nullptr;
  if (owner == nullptr) return;
  // An unregistered list becomes index -1, so the browser still opens, without selecting the item.
  OpenAssetDependencyBrowser(owner, RegistryIndex(list), item);
}
