/*
 * Turns the flat, path-like item names of a list into folder nodes and answers tree queries from
 * them. SetList does the whole build: it cuts each name at its last '/', finds or creates the
 * folders before it, and records the link both ways, item to node and node to item. The queries
 * then tell items from folders by comparing the entry with m_ItemCount, so the numbering holds
 * only until the next SetList.
 */
#include "object/ListFolderTree.h"

#include "object/NamedList.h"

namespace {

// Cuts at a backslash as well as '/', whereas folders are split at '/' alone: an item named "A\B"
// sits in the root and shows as "B".
DString FileNamePartOf(const DString& name) {
  uint32_t length = name.GetLength();
  for (uint32_t i = length; i > 0; --i) {
    uint16_t c = name[i - 1];
    if (c == '/' || c == '\\') return name.MidFrom(i);
  }
  return name;
}

}  // namespace

CListFolderTree::CListFolderTree(VirtualArray* list) { SetList(list); }

void CListFolderTree::SetList(VirtualArray* list) {
  m_pList = list;
  m_Nodes.clear();
  m_ItemFolders.clear();
  // The root node exists even for a null list, so entry 0 is then the root and GetRoot stays
  // valid.
  m_Nodes.emplace_back();
  m_ItemCount = list ? list->GetCount() : 0;
  if (m_ItemCount < 0) m_ItemCount = 0;
  if (!list) return;
  m_Nodes[0].m_Name = list->GetListName();
  m_ItemFolders.reserve(static_cast<size_t>(m_ItemCount));
  for (int32_t i = 0; i < m_ItemCount; ++i) {
    DString name = list->GetItemName(i);
    // For "Menus/Main/Back" the slash found is at 10, which leaves "Menus/Main" as the folder
    // path. An empty name skips the search because its length minus 1 would wrap around.
    int32_t slash = name.IsEmpty() ? -1 : name.FindChar('/', name.GetLength() - 1, 0);
    int32_t node = slash < 0 ? 0 : FindOrCreateFolder(name.Left(static_cast<uint32_t>(slash)));
    m_Nodes[static_cast<size_t>(node)].m_Items.push_back(i);
    m_ItemFolders.push_back(node);
  }
}

// Walks down from the root one path part at a time. Parts match without regard to case, so
// "menus/X" joins an existing "Menus", which keeps its first spelling.
int32_t CListFolderTree::FindOrCreateFolder(const DString& path) {
  int32_t node = 0;
  uint32_t start = 0;
  uint32_t length = path.GetLength();
  while (start < length) {
    int32_t slash = path.FindChar('/', start);
    uint32_t end = slash < 0 ? length : static_cast<uint32_t>(slash);
    DString part = path.Mid(start, end - start);
    int32_t found = -1;
    for (int32_t child : m_Nodes[static_cast<size_t>(node)].m_Subfolders) {
      if (m_Nodes[static_cast<size_t>(child)].m_Name.CompareNoCase(part) == 0) {
        found = child;
        break;
      }
    }
    if (found < 0) {
      found = static_cast<int32_t>(m_Nodes.size());
      CListFolderNode created;
      created.m_Name = part;
      created.m_Parent = node;
      m_Nodes.push_back(created);
      // The parent is indexed afresh because the push_back above may have moved the nodes.
      m_Nodes[static_cast<size_t>(node)].m_Subfolders.push_back(found);
    }
    node = found;
    start = end + 1;
  }
  return node;
}

// With 3 items, entry 3 is node 0 (the root), entry 5 is node 2, and entry 2 gives null.
const CListFolderNode* CListFolderTree::GetNode(int32_t entry) const {
  int64_t node = static_cast<int64_t>(entry) - m_ItemCount;
  if (entry < m_ItemCount || node >= static_cast<int64_t>(m_Nodes.size())) return nullptr;
  return &m_Nodes[static_cast<size_t>(node)];
}

int32_t CListFolderTree::GetRoot() { return NodeEntry(0); }

int32_t CListFolderTree::GetParent(int32_t entry) {
  if (IsItem(entry)) return NodeEntry(m_ItemFolders[static_cast<size_t>(entry)]);
  const CListFolderNode* node = GetNode(entry);
  // The root and unknown entries both answer the root, so a walk upwards ends there.
  if (!node || node->m_Parent < 0) return GetRoot();
  return NodeEntry(node->m_Parent);
}

void CListFolderTree::GetEntryText(DString& out, int32_t entry) {
  if (IsItem(entry)) {
    out = FileNamePartOf(m_pList->GetItemName(entry));
    return;
  }
  const CListFolderNode* node = GetNode(entry);
  out = node ? node->m_Name : DString();
}

void CListFolderTree::GetEntryDisplayText(DString& out, int32_t entry) {
  if (IsItem(entry)) {
    out = FileNamePartOf(m_pList->GetItemDisplayName(entry));
    return;
  }
  GetEntryText(out, entry);
}

int32_t CListFolderTree::GetChildCount(int32_t entry) {
  const CListFolderNode* node = GetNode(entry);
  if (!node) return 0;
  return static_cast<int32_t>(node->m_Subfolders.size() + node->m_Items.size());
}

// Subfolders come before items: with 2 subfolders and 3 items, index 1 is the second subfolder, 4
// the last item, and 5 gives -1.
int32_t CListFolderTree::GetChild(int32_t entry, int32_t index) {
  const CListFolderNode* node = GetNode(entry);
  if (!node || index < 0) return -1;
  size_t i = static_cast<size_t>(index);
  if (i < node->m_Subfolders.size()) return NodeEntry(node->m_Subfolders[i]);
  i -= node->m_Subfolders.size();
  if (i < node->m_Items.size()) return node->m_Items[i];
  return -1;
}

bool CListFolderTree::IsEntryEnabled(int32_t entry) {
  return IsItem(entry) ? m_pList->IsItemEnabled(entry) : true;
}

bool CListFolderTree::IsEntrySelectable(int32_t entry) {
  return IsItem(entry) ? m_pList->IsItemSelectable(entry) : true;
}
