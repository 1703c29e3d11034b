/*
 * Implements two item lists behind the VirtualArray interface: one owns heap-allocated entries
 * that can be added, swapped and removed, the other reads a table in static data. In the owning
 * list adds end in AddNamedItem and index lookups go through GetEntry, so the range check sits in
 * one place and a bad index gives a neutral result. The table list counts its rows at construction
 * and checks indices against that count from then on.
 */
#include "object/NamedList.h"

#include "core/CharRoutines.h"

namespace {

// Null counts as the empty text.
int CompareTextNoCase(const char* a, const char* b) { return CompareNoCaseText(a ? a : "", b ? b : ""); }

// GetItemDescription returns a reference, so the answer for a bad index must be an object that
// outlives the call.
const DString& SharedEmptyText() {
  static const DString empty;
  return empty;
}

}  // namespace

// Builds new entries instead of sharing pointers, since each list deletes its own. Only name and
// value are passed on; descriptions start empty and entries start enabled.
CNamedPointerList::CNamedPointerList(const CNamedPointerList& other) : VirtualArray(other) {
  m_Entries.Reserve(other.m_Entries.GetCount());
  for (uint32_t i = 0; i < other.m_Entries.GetCount(); ++i)
    AddNamedItem(other.m_Entries[i]->m_Name, other.m_Entries[i]->m_Value);
}

CNamedPointerList::~CNamedPointerList() { RemoveAll(); }

int32_t CNamedPointerList::AddNamedItem(const DString& name, uintptr_t value) {
  Entry* entry = new Entry;
  entry->m_Name = name;
  entry->m_Value = value;
  // The array did not take the pointer, so nothing else would delete the entry.
  if (!m_Entries.Add(entry)) {
    delete entry;
    return -1;
  }
  return static_cast<int32_t>(m_Entries.GetCount()) - 1;
}

int32_t CNamedPointerList::AddNamedValue(const char* name, uintptr_t value) {
  return AddNamedItem(DString(name), value);
}

CNamedPointerList::Entry* CNamedPointerList::GetEntry(int32_t index) const {
  // The cast folds both range checks into one: -1 becomes 4294967295, which is not below the
  // count.
  return static_cast<uint32_t>(index) < m_Entries.GetCount() ? m_Entries[static_cast<uint32_t>(index)]
                                                             : nullptr;
}

uintptr_t CNamedPointerList::GetValueAt(int32_t index) const {
  Entry* entry = GetEntry(index);
  // 0 can also be a stored value; a caller that must tell the two apart can use GetEntry.
  return entry ? entry->m_Value : 0;
}

int32_t CNamedPointerList::IndexOfValue(uintptr_t value) const {
  for (uint32_t i = 0; i < m_Entries.GetCount(); ++i)
    if (m_Entries[i]->m_Value == value) return static_cast<int32_t>(i);
  return -1;
}

const char* CNamedPointerList::GetItemNameText(int32_t index) const {
  Entry* entry = GetEntry(index);
  return entry ? entry->m_Name.GetText() : nullptr;
}

DString CNamedPointerList::GetItemName(int32_t index) const {
  Entry* entry = GetEntry(index);
  return entry ? entry->m_Name : DString();
}

const DString& CNamedPointerList::GetItemDescription(int32_t index) const {
  Entry* entry = GetEntry(index);
  return entry ? entry->m_Description : SharedEmptyText();
}

void CNamedPointerList::SetItemDescription(int32_t index, const DString& description) {
  if (Entry* entry = GetEntry(index)) entry->m_Description = description;
}

int32_t CNamedPointerList::Find(const DString& name, int32_t hint) const { return FindLinear(name, hint); }

int32_t CNamedPointerList::Find(const char* name, int32_t hint) const { return Find(DString(name), hint); }

void CNamedPointerList::RemoveAll() {
  // Counts down without wrapping: with 3 entries i is 2, 1, 0, and with none the body does not
  // run.
  for (uint32_t i = m_Entries.GetCount(); i-- > 0;) delete m_Entries[i];
  m_Entries.Free();
}

int32_t CNamedPointerList::AddItem(const DString& name) { return AddNamedItem(name, 0); }
int32_t CNamedPointerList::AddItem(const char* name) { return AddNamedValue(name, 0); }

void CNamedPointerList::RemoveAt(int32_t index) {
  Entry* entry = GetEntry(index);
  if (!entry) return;
  // The array holds bare pointers, so the entry is deleted here and RemoveAt only takes out its
  // slot. Later entries move down by one index.
  delete entry;
  m_Entries.RemoveAt(static_cast<uint32_t>(index));
}

// Exchanges the pointers, not the contents, so an Entry pointer obtained earlier still leads to
// the same item.
void CNamedPointerList::Swap(int32_t first, int32_t second) {
  Entry* a = GetEntry(first);
  Entry* b = GetEntry(second);
  if (!a || !b) return;
  m_Entries[static_cast<uint32_t>(first)] = b;
  m_Entries[static_cast<uint32_t>(second)] = a;
}

int32_t CNamedPointerList::GetCount() const { return static_cast<int32_t>(m_Entries.GetCount()); }

bool CNamedPointerList::IsItemEnabled(int32_t index) const {
  Entry* entry = GetEntry(index);
  return entry ? entry->m_bEnabled != 0 : true;
}

void CNamedPointerList::SetItemEnabled(int32_t index, bool enabled) {
  if (Entry* entry = GetEntry(index)) entry->m_bEnabled = enabled ? 1 : 0;
}

// Exactly one of m_Rows and m_Pairs is set for a non-null table, and the accessors choose the
// layout by testing m_Rows. A null table leaves the count at 0.
CStaticArrayList::CStaticArrayList(const SStaticArrayRow* table) : m_Rows(table) {
  while (table && table[m_Count].m_Name) ++m_Count;
}

CStaticArrayList::CStaticArrayList(const SStaticArrayPair* table) : m_Pairs(table) {
  while (table && table[m_Count].m_Name) ++m_Count;
}

intptr_t CStaticArrayList::GetValueAt(int32_t index) const {
  // Must come before the table access: with a null table both pointers are null, and only the zero
  // count keeps them from being read.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Count)) return 0;
  return m_Rows ? m_Rows[index].m_Value : m_Pairs[index].m_Value;
}

const char* CStaticArrayList::GetItemNameText(int32_t index) const {
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Count)) return nullptr;
  return m_Rows ? m_Rows[index].m_Name : m_Pairs[index].m_Name;
}

DString CStaticArrayList::GetItemName(int32_t index) const { return DString(GetItemNameText(index)); }

int32_t CStaticArrayList::Find(const DString&, int32_t) const { return -1; }

int32_t CStaticArrayList::Find(const char* name, int32_t hint) const {
  // The hint is tried first, as a shortcut for callers that guess the index. The default -1 fails
  // the unsigned comparison and goes straight to the scan.
  if (static_cast<uint32_t>(hint) < static_cast<uint32_t>(m_Count) &&
      CompareTextNoCase(GetItemNameText(hint), name) == 0)
    return hint;
  for (int32_t i = 0; i < m_Count; ++i)
    if (CompareTextNoCase(GetItemNameText(i), name) == 0) return i;
  // Alternative names are searched only after all main names have failed, so a main name in a late
  // row wins over an equal alternative name in an early one.
  if (m_Rows)
    for (int32_t i = 0; i < m_Count; ++i)
      if (m_Rows[i].m_AltName && CompareTextNoCase(m_Rows[i].m_AltName, name) == 0) return i;
  return FindByFileNameText(name);
}

int32_t CStaticArrayList::GetCount() const { return m_Count; }
