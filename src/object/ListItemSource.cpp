/*
 * Default answers for a source of tree rows, with full paths built by climbing from an entry to
 * the root through GetParent.
 */
#include "object/ListItemSource.h"

void CListItemSource::GetEntryDisplayText(DString& out, int32_t entry) { GetEntryText(out, entry); }

void CListItemSource::GetFullPath(DString& out, int32_t entry) {
  out.Reset();
  int32_t root = GetRoot();
  if (entry == root) return;
  int32_t parent = GetParent(entry);
  // A parent that does not lead towards the root would recurse without end.
  if (parent != root && parent != entry) {
    // The nested call resets out before filling it, so it has to run ahead of the appends here.
    GetFullPath(out, parent);
    out.AppendChar('/');
  }
  DString text;
  GetEntryText(text, entry);
  out.AppendString(text);
}

VirtualArray* CListItemSource::GetList() { return nullptr; }

int32_t CListItemSource::Query(int32_t) { return 0; }

bool CListItemSource::IsEntryEnabled(int32_t) { return true; }

bool CListItemSource::IsEntrySelectable(int32_t) { return true; }
