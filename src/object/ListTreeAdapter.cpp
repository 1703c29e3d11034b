/*
 * Answers a tree control's questions from a flat list, with IsItem guarding each per-item call, so
 * a null list or an index outside it gives empty text, no child or a plain default.
 */
#include "object/ListTreeAdapter.h"

#include "object/NamedList.h"

bool CListTreeAdapter::IsItem(int32_t entry) const {
  return m_pList && entry >= 0 && entry < m_pList->GetCount();
}

void CListTreeAdapter::GetEntryText(DString& out, int32_t entry) {
  if (entry == -1) {
    out = m_pList ? m_pList->GetListName() : DString();
    return;
  }
  out = IsItem(entry) ? m_pList->GetItemName(entry) : DString();
}

void CListTreeAdapter::GetEntryDisplayText(DString& out, int32_t entry) {
  if (IsItem(entry)) {
    out = m_pList->GetItemDisplayName(entry);
    return;
  }
  GetEntryText(out, entry);
}

int32_t CListTreeAdapter::GetChildCount(int32_t entry) {
  return entry == -1 && m_pList ? m_pList->GetCount() : 0;
}

int32_t CListTreeAdapter::GetChild(int32_t entry, int32_t index) {
  // Children hang from the root alone: with three items, child 2 is entry 2 and child 3 answers
  // -1.
  return entry == -1 && IsItem(index) ? index : -1;
}

bool CListTreeAdapter::IsEntryEnabled(int32_t entry) {
  return IsItem(entry) ? m_pList->IsItemEnabled(entry) : true;
}

bool CListTreeAdapter::IsEntrySelectable(int32_t entry) {
  return IsItem(entry) ? m_pList->IsItemSelectable(entry) : true;
}
