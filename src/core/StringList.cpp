/*
 * Keeps file entries as an array of pointers to separately allocated items; the array itself comes
 * from the small block allocator. FillWithFiles empties the list and hands m_Adapter to the
 * enumeration, which can reach Add and Contains through it. Reads by index go through ItemAt, so a
 * bad index gives an empty name or 0. Sorting and removal move only pointers, while the two Strip
 * functions edit the names in place.
 */
#include "core/StringList.h"

#include <algorithm>
#include <cstring>

#include "core/CharRoutines.h"
#include "core/SmallBlockAllocator.h"

CStringList::CStringList() = default;

CStringList::~CStringList() {
  DeleteAll();
  GetSmallBlockAllocator()->Free(m_Items, m_Capacity * sizeof(Item*));
}

void* CStringList::operator new(size_t bytes) {
  void* block = GetSmallBlockAllocator()->Alloc(bytes);
  if (block == nullptr) {
    ExitOutOfMemory();
  }
  return block;
}

void CStringList::operator delete(void* block, size_t bytes) { GetSmallBlockAllocator()->Free(block, bytes); }

CStringList::Item* CStringList::ItemAt(int32_t index) const {
  // The cast turns a negative index into a very large one, so a single comparison rejects both
  // ends.
  return static_cast<uint32_t>(index) < m_Count ? m_Items[index] : nullptr;
}

const char* CStringList::GetItemNameText(int32_t index) const {
  Item* item = ItemAt(index);
  return item != nullptr ? item->Name.GetText() : "";
}

DString CStringList::GetItemName(int32_t index) const {
  Item* item = ItemAt(index);
  return item != nullptr ? item->Name : DString();
}

int32_t CStringList::Find(const DString& name, int32_t hint) const { return FindLinear(name, hint); }
int32_t CStringList::Find(const char* name, int32_t hint) const { return FindLinear(DString(name), hint); }

bool CStringList::Grow() {
  // Growth by a fifth is cut to a whole number and adds nothing to small arrays: 4 * 1.2 gives 4.
  // The count plus one then ensures progress, so 4 grows to 5 and 10 to 12.
  uint32_t capacity = std::max(m_Count + 1, static_cast<uint32_t>(m_Capacity * 1.2));
  auto** items = static_cast<Item**>(GetSmallBlockAllocator()->Alloc(capacity * sizeof(Item*)));
  // Nothing has been changed yet, so the old array stays valid on failure.
  if (items == nullptr) {
    return false;
  }
  if (m_Count > 0) {
    std::memcpy(items, m_Items, m_Count * sizeof(Item*));
  }
  // The old block is released with its old size, so this must come before m_Capacity changes.
  GetSmallBlockAllocator()->Free(m_Items, m_Capacity * sizeof(Item*));
  m_Items = items;
  m_Capacity = capacity;
  return true;
}

void CStringList::Add(const char* name, const CFileInformation& information) {
  if (m_Count == m_Capacity && !Grow()) {
    ExitOutOfMemory();
  }
  auto* item = new Item;
  item->Name.SetText(name != nullptr ? name : "");
  item->Size = information.Size;
  item->TimeLow = information.TimeLow;
  item->TimeHigh = information.TimeHigh;
  m_Items[m_Count++] = item;
}

bool CStringList::Contains(const char* name) const {
  for (uint32_t i = 0; i < m_Count; ++i) {
    if (m_Items[i]->Name.CompareNoCaseToText(name != nullptr ? name : "") == 0) {
      return true;
    }
  }
  return false;
}

uint32_t CStringList::FillWithFiles(const CFileTypeFilter& filter, uint32_t flags) {
  DeleteAll();
  return EnumerateFiles(m_Adapter, filter, flags);
}

void CStringList::GetString(int32_t index, DString& out) const {
  Item* item = ItemAt(index);
  out = item != nullptr ? item->Name : DString();
}

const char* CStringList::GetText(int32_t index) const { return GetItemNameText(index); }

uint32_t CStringList::GetSize(int32_t index) const {
  Item* item = ItemAt(index);
  return item != nullptr ? item->Size : 0;
}

uint64_t CStringList::GetTime(int32_t index) const {
  Item* item = ItemAt(index);
  return item != nullptr ? (static_cast<uint64_t>(item->TimeHigh) << 32) | item->TimeLow : 0;
}

void CStringList::Sort(CompareFunction compare) {
  if (compare == nullptr) {
    compare = CompareNoCaseText;
  }
  // The sort is stable: names that compare equal keep their order.
  std::stable_sort(m_Items, m_Items + m_Count, [compare](const Item* a, const Item* b) {
    return compare(a->Name.GetText(), b->Name.GetText()) < 0;
  });
}

// Takes the pointer out of the array without deleting the item. DeleteAt therefore fetches the
// item first and deletes it afterwards.
void CStringList::RemoveAt(int32_t index) {
  if (static_cast<uint32_t>(index) >= m_Count) {
    return;
  }
  std::memmove(m_Items + index, m_Items + index + 1,
               (m_Count - static_cast<uint32_t>(index) - 1) * sizeof(Item*));
  --m_Count;
}

void CStringList::DeleteAt(int32_t index) {
  Item* item = ItemAt(index);
  if (item == nullptr) {
    return;
  }
  RemoveAt(index);
  delete item;
}

void CStringList::DeleteAll() {
  while (m_Count > 0) {
    delete m_Items[--m_Count];
  }
}

void CStringList::StripExtensions(const CFileTypeFilter& filter) {
  for (uint32_t e = 0; e < filter.GetExtensionCount(); ++e) {
    // An empty extension would make the suffix a lone "." and cut the final dot off names.
    if (filter.GetExtension(e).IsEmpty()) {
      continue;
    }
    DString suffix(".");
    suffix.AppendString(filter.GetExtension(e));
    // Extensions are applied one after another, so a name can lose several: with "bak" before
    // "txt", "a.txt.bak" ends as "a".
    for (uint32_t i = 0; i < m_Count; ++i) {
      m_Items[i]->Name.StripSuffix(suffix);
    }
  }
}

void CStringList::StripFolder(const CFileTypeFilter& filter) {
  const char* folder = filter.GetFolder();
  for (uint32_t i = 0; i < m_Count; ++i) {
    m_Items[i]->Name.StripPrefixText(folder);
  }
}
