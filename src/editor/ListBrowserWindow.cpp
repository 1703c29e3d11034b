/*
 * Browses the registered lists and their items, and creates new items through a file-name dialog.
 * The base class CRegistryBrowserWindow handles the list chooser, its remembered choice and
 * resizing, while CListBrowserWindow adds the item list and the buttons. Picking a list runs
 * ShowChosenList, which fills the item list, prepares a file request and enables the buttons to
 * match. New and Duplicate meet in CreateItem, which opens the request's dialog and returns; the
 * item is added later, in OnRequestDone. KeepLayout has to run once the children are placed, and
 * SetRect leaves them alone until SetLayoutReady.
 */
#include "editor/ListBrowserWindow.h"

#include <cstdio>

#include "core/ConfigFile.h"
#include "core/VirtualArray.h"
#include "editor/AssetBrowser.h"
#include "object/FileNameRequest.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/Object.h"
#include "object/ResourceList.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/ListBox.h"

namespace {

// The base class keeps this pointer as its settings section without copying the text, so the text
// has to outlive the window.
const char kTitle[] = "List Browser";

// The text before the last '/' or '\'; empty without one.
DString FolderPart(const DString& name) {
  int32_t last = -1;
  for (uint32_t i = 0, n = name.GetLength(); i < n; ++i)
    if (name.GetAt(i) == '/' || name.GetAt(i) == '\\') last = static_cast<int32_t>(i);
  // For "a/b/c" last is 3 and the result is "a/b". For "/c" last is 0, which also gives an empty
  // text.
  return last < 0 ? DString() : name.Left(static_cast<uint32_t>(last));
}

}  // namespace

// ---- Registry browsers ------------------------------------------------------------------

CRegistryBrowserWindow::CRegistryBrowserWindow(CJWindow* parent, const char* title)
    : CJFramedWindow(parent, DString(title)), m_pTitle(title) {}

CJListBox* CRegistryBrowserWindow::AddListChooser(int32_t rows, int32_t width, int32_t placeMode) {
  m_pListChooser = new CJListBox(this, &GetListRegistry(), nullptr, 0, 0);
  m_pListChooser->SetVisibleRows(rows);
  m_pListChooser->SetWidth(width);
  AddChild(m_pListChooser, placeMode, nullptr, kDefaultGap, kDefaultGap, 0);
  DString first = GetListRegistry().GetCount() > 0 ? GetListRegistry().GetItemName(0) : DString();
  char buffer[100] = {};
  // The buffer goes in holding the first list's name, to serve as the choice when none is stored.
  std::snprintf(buffer, sizeof buffer, "%s", first.GetText());
  ReadConfigString(GetSettingsFileName(), m_pTitle, "Selected List", buffer, sizeof buffer);
  int32_t chosen = GetListRegistry().Find(buffer);
  // A stored name that is no longer registered is not found, and the first list is chosen instead.
  if (chosen < 0) chosen = 0;
  m_pListChooser->SelectItemById(chosen, true);
  return m_pListChooser;
}

// Stores the name and not the index, so the choice survives a change in the order of the
// registered lists.
void CRegistryBrowserWindow::RememberChosenList() {
  const DString name = GetListRegistry().GetItemName(m_pListChooser->GetSelectedId());
  WriteConfigString(GetSettingsFileName(), m_pTitle, "Selected List", name.GetText());
}

void CRegistryBrowserWindow::ShowListItems(CJListBox* items, VirtualArray* list) {
  // A null list also takes the second branch, so the control is then given no list.
  if (CListFolderTree* tree = list ? list->GetFolderTree() : nullptr) {
    items->SetSource(tree, true);
  } else {
    items->SetList(list, nullptr);
  }
}

void CRegistryBrowserWindow::KeepLayout(std::vector<CJWindow*> stretched, CJWindow* tall,
                                        std::vector<CJWindow*> below) {
  m_Stretched = std::move(stretched);
  m_pTall = tall;
  m_Below = std::move(below);
  // The gap under the tall window is measured once and kept by SetRect. A window 400 high whose
  // tall child ends at 360 keeps 40; at height 500 with the child's top at 100, the child becomes
  // 500 - 40 - 100 = 360 high.
  m_SpaceBelowTall = GetHeight() - m_pTall->GetRect().bottom;
}

bool CRegistryBrowserWindow::OnKeyDown(int32_t key) {
  // The base class goes first, so an Enter or Escape that it handles neither edits nor closes
  // here.
  if (CJFramedWindow::OnKeyDown(key)) return true;
  if (key == 13) {
    Edit();
    return true;
  }
  if (key == 27) {
    CloseLater();
    return true;
  }
  return false;
}

void CRegistryBrowserWindow::SetRect(const CRect& rect) {
  CJFramedWindow::SetRect(rect);
  if (!m_bLayoutReady || m_Stretched.empty() || !m_pTall) return;
  CJWindow* first = m_Stretched.front();
  // Width from the first stretched window's left edge to the right border less the spacing: 700
  // wide, spacing 10 and left 20 give 670. The other stretched windows get this same width.
  const int32_t w = GetWidth() - GetSpacingX() - first->GetRect().left;
  if (w > 10 && w != first->GetWidth()) {
    for (CJWindow* window : m_Stretched) window->SetWidth(w);
    OnStretched(w);
  }
  const int32_t h = GetHeight() - m_SpaceBelowTall - m_pTall->GetRect().top;
  // Below a height of 30 the tall window keeps its old size, so a very small window does not
  // squeeze it to nothing.
  if (h >= 30 && h != m_pTall->GetHeight()) m_pTall->SetHeight(h);
  if (m_pListChooser && w > 30 && w != m_pListChooser->GetWidth()) m_pListChooser->SetWidth(w);
  // Read after the height change, so the windows below follow the tall window's actual bottom
  // edge. They share one y and stay in a single line.
  const int32_t y = m_pTall->GetRect().bottom + GetSpacingY();
  for (CJWindow* window : m_Below) window->MoveToY(y);
}

// ---- List browser ------------------------------------------------------------------------

CListBrowserWindow::CListBrowserWindow(CJWindow* parent) : CRegistryBrowserWindow(parent, kTitle) {
  AddCloseButton();
  AddResizeControl();
  AddListChooser(5, 300, 1);

  m_pItemList = new CJListBox(this, static_cast<CListItemSource*>(nullptr), 0, 0);
  m_pItemList->SetVisibleRows(15);
  // The chooser has to exist by now, as the item list copies its width.
  m_pItemList->SetWidth(m_pListChooser->GetWidth());
  AddChild(m_pItemList, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pEdit = new CJButton(this, "Edit", nullptr);
  m_pEdit->SizeToTitle();
  AddChild(m_pEdit, 8, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pNew = new CJButton(this, "New", nullptr);
  m_pNew->SizeToTitle();
  AddChild(m_pNew, 14, nullptr, kDefaultGap, kDefaultGap, 0);
  m_pDuplicate = new CJButton(this, "Duplicate", nullptr);
  m_pDuplicate->SizeToTitle();
  AddChild(m_pDuplicate, 14, nullptr, kDefaultGap, kDefaultGap, 0);
  // The item list is both the stretched and the tall window, so it takes up a resize in both
  // directions while the buttons stay under it.
  KeepLayout({m_pItemList}, m_pItemList, {m_pEdit, m_pNew, m_pDuplicate});
  // Needs the three buttons and the item list to exist, because it enables the buttons and fills
  // the list.
  ShowChosenList();
  BringChildToFront(m_pItemList);
  LoadSettings(kTitle, true);
  SetLayoutReady();
}

CListBrowserWindow::~CListBrowserWindow() {
  SaveSettings(kTitle, true);
  delete m_pRequest;
  delete m_pRetiredRequest;
}

// Runs at construction, when another list is picked and after an item was added. In the last case
// the current request's own callback is still running, so that request is only retired here and
// freed on the next run or in the destructor.
void CListBrowserWindow::ShowChosenList() {
  m_pChosenList = GetListRegistry().GetListAt(m_pListChooser->GetSelectedId());
  ShowListItems(m_pItemList, m_pChosenList);
  // The request being replaced may still have its dialog open: kept until the next time.
  delete m_pRetiredRequest;
  m_pRetiredRequest = m_pRequest;
  // A list without a file request leaves this null, which disables New and Duplicate below.
  m_pRequest = m_pChosenList ? m_pChosenList->CreateFileRequest() : nullptr;
  m_pEdit->SetEnabled(m_pChosenList && m_pChosenList->HoldsObjects());
  m_pNew->SetEnabled(m_pRequest != nullptr);
  m_pDuplicate->SetEnabled(m_pRequest != nullptr);
}

// A result of 0 or more implies that m_pChosenList is set, so callers test only the item. Entries
// with an id outside the list's items give -1.
int32_t CListBrowserWindow::SelectedItem() const {
  const int32_t item = m_pItemList->GetSelectedId();
  return m_pChosenList && item >= 0 && item < m_pChosenList->GetCount() ? item : -1;
}

void CListBrowserWindow::Edit() {
  const int32_t item = SelectedItem();
  if (item < 0 || !m_pChosenList->HoldsObjects()) return;
  OpenItemInPropertyWindow(m_pChosenList->GetObjectAt(item));
}

void CListBrowserWindow::CreateItem(CObject* source) {
  if (m_pRequest == nullptr) return;
  const int32_t entry = m_pItemList->GetSelectedId();
  CListItemSource* items = m_pItemList->GetSource();
  if (entry >= 0 && items) {
    // An entry without children that is one of the list's items gives the folder it lies in, so
    // "a/b/c" proposes "a/b". Other entries give their full path, and with nothing selected the
    // request keeps its own location.
    if (items->GetChildCount(entry) == 0 && m_pChosenList && entry < m_pChosenList->GetCount()) {
      m_pRequest->m_Location = FolderPart(m_pChosenList->GetItemName(entry));
    } else {
      items->GetFullPath(m_pRequest->m_Location, entry);
    }
  }
  // Duplicate hands over a clone, so the request does not share the object that is in the list.
  m_pRequest->SetObject(source ? source->Clone(0, -1) : nullptr);
  m_pRequest->m_Title = "Create new ";
  m_pRequest->m_Title += m_pRequest->m_ClassName;
  // Nothing is added here: the item is made when this callback runs, after the function has
  // returned.
  m_pRequest->SetCallback(MakeCallback(this, &CListBrowserWindow::OnRequestDone));
  CJWindow* root = GetRoot();
  if (CJWindow* dialog = m_pRequest->CreateDialog(this)) root->AddModalToTopLevel(dialog, 6);
}

void CListBrowserWindow::Duplicate() {
  const int32_t item = SelectedItem();
  if (item < 0 || !m_pChosenList->HoldsObjects()) return;
  if (CObject* object = m_pChosenList->GetObjectAt(item)) CreateItem(object);
}

void CListBrowserWindow::OnRequestDone() {
  if (m_pRequest == nullptr || m_pChosenList == nullptr) return;
  // Has to come before ShowChosenList, which replaces m_pRequest and refreshes the rows so that
  // the new item can be found.
  const int32_t item = m_pChosenList->AddCopyOf(m_pRequest->GetObject(), m_pRequest);
  ShowChosenList();
  if (item >= 0) {
    if (CListFolderTree* tree = m_pChosenList->GetFolderTree()) {
      // Walks from the new item's folder up to the root and opens collapsed folders that have a
      // row, before the item is selected. The guard ends the walk after 256 steps even if the
      // parent links form a loop.
      for (int32_t f = tree->GetParent(item), guard = 0; f >= 0 && guard < 256;
           f = tree->GetParent(f), ++guard) {
        const int32_t row = m_pItemList->RowOfId(f);
        if (row >= 0 && !m_pItemList->GetRow(row).m_bExpanded) m_pItemList->ExpandRow(row);
        if (f == tree->GetRoot()) break;
      }
    }
    m_pItemList->SelectItemById(item, false);
  }
}

void CListBrowserWindow::OnChildNotify(CJWindow* child, int32_t code) {
  // Code 0 from the item list edits just as the Edit button does, while the chooser acts on code
  // 1.
  if ((child == m_pEdit || child == m_pItemList) && code == 0) return Edit();
  if (child == m_pNew && code == 0) return CreateItem(nullptr);
  if (child == m_pDuplicate && code == 0) return Duplicate();
  if (child == m_pListChooser && code == 1) {
    RememberChosenList();
    return ShowChosenList();
  }
  CJFramedWindow::OnChildNotify(child, code);
}
