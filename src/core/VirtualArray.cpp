/*
 * Finds named items in lists, hands out list ids and builds the fatal reports about missing and
 * doubled names. A lookup goes from Find to a binary or linear search and then to a comparison of
 * file-name parts; FindOrReport ends the program when all of these miss. The searches reach the
 * items through GetCount, GetItemNameText and GetItemName, so they work for any way of storing
 * them. The id counter and the pool of returned ids are shared by every list in the process.
 */
#include "core/VirtualArray.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/PointerArray.h"
#include "core/Profiling.h"

DString LastFileOpened("Program.EXE");

DString GetLastFileOpenedForReports() { return LastFileOpened; }

namespace {

// Null counts as the empty text.
int CompareTextNoCase(const char* a, const char* b) { return CompareNoCaseText(a ? a : "", b ? b : ""); }

// Returns a pointer into the given text, not a copy, so the result lives only as long as that
// text. "Fonts/Title" gives "Title", and a name that ends in a separator gives the empty text.
const char* FileNamePart(const char* name) {
  const char* part = name ? name : "";
  for (const char* p = part; *p; ++p)
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

DString FileNamePartOf(const DString& name) {
  uint32_t length = name.GetLength();
  if (length == 0) return name;
  int32_t slash = name.FindChar('/', length - 1, 0);
  int32_t backslash = name.FindChar('\\', length - 1, 0);
  // The later of the two separators wins, so mixed paths such as "a/b\c" are cut at the last one.
  int32_t last = slash > backslash ? slash : backslash;
  return last < 0 ? name : name.MidFrom(static_cast<uint32_t>(last) + 1);
}

// Compares item index of the list with a sought name, without case.
int CompareItem(const VirtualArray& list, int32_t index, const DString& name) {
  if (!name.IsWide()) {
    // A narrow name is compared with the item's plain text when the list can supply it, which
    // spares building a DString for each probe. A null text falls through to the comparison of
    // full names.
    const char* item = list.GetItemNameText(index);
    if (item) return CompareTextNoCase(item, name.GetText());
  }
  return list.GetItemName(index).CompareNoCase(name);
}

CProfileZone g_FindZone("VirtualArray_Find", 0, 2.0f);
CProfileZone g_FindByFileNameZone("VirtualArray_FindSpecial1");
CProfileZone g_FindFailingZone("VirtualArray_FindFailing");

// Ids handed out so far and ids given back, shared by every list of the process.
int32_t g_IdCounter = 0;
PointerArray g_ReturnedIds;

// GetItemDescription returns a reference, so the default answer needs an object that outlives the
// call.
const DString& SharedEmptyText() {
  static const DString empty;
  return empty;
}

// " which should be in the "%s" list" and the folder clause, or the folder alone.
void AppendListAndFolder(std::string& out, const VirtualArray& list, const char* listPhrase,
                         bool folderAlone) {
  DString listName = list.GetListName();
  const char* folder = list.GetFolderName();
  bool hasFolder = folder && *folder;
  if (listName.IsNotEmpty()) {
    AppendReportText(out, listPhrase, listName.GetText());
    // The folder is left out when it merely repeats the list's name.
    if (hasFolder && listName.CompareNoCaseToText(folder) != 0)
      AppendReportText(out, " located in the \"%s\" folder", folder);
  } else if (hasFolder && folderAlone) {
    AppendReportText(out, " which should be in the \"%s\" folder", folder);
  }
}

[[noreturn]] void ReportNotFound(const VirtualArray& list, const char* name) {
  const char* n = name ? name : "";
  // This copy keeps the text behind s alive until the report has been built.
  DString lastFile = GetLastFileOpenedForReports();
  const char* s = lastFile.GetText();
  std::string r;
  AppendReportText(r,
                   "The game is looking for some data or a file but can not find it.  The item we are "
                   "looking for is \"%s\"",
                   n);
  AppendListAndFolder(r, list, " which should be in the \"%s\" list", true);
  int32_t count = list.GetCount();
  if (count <= 0) {
    r += "\r\n\r\n***List contains no items*** ";
  } else {
    AppendReportText(r, "\r\n\r\nThat list does contain the following items but \"%s\" is missing:", n);
    // Ten items at most are quoted, numbered from 0; a longer list ends in "...".
    for (int32_t i = 0; i < count && i < 10; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "\r\n %d) ", i);
      r += number;
      r += list.GetItemName(i).GetText();
    }
    if (count > 10) r += "\r\n ...";
  }
  if (lastFile.IsEmpty())
    r += "\r\n\r\nThe item was referenced by an unknown source";
  else
    AppendReportText(r, "\r\n\r\nThe item was referenced by \"%s\"", s);
  r += "\r\n\r\nThis could mean:";
  std::string a =
      "\r\n\r\n   A) You recently got a new file, some art or a new proram EXE, possible \"%1\", and the "
      "new file requires some other new file, \"%2\", to make them work.  You should be able to get "
      "these other files by doing a get.  It is also possable that someone else did not check these "
      "files in yet.  If doing a get doesn't fix the problem them find out who changed \"%1\" and ask "
      "them to add the new \"%2\" files.";
  std::string b =
      "\r\n\r\n   B) You (or someone else) deleted \"%2\" but it is being used by \"%1\".  You need to "
      "un-delete \"%2\" or manually edit the text for \"%1\" to make it no longer reference \"%2\"";
  // Replaces %1 by the referencing file and %2 by the missing name, as often as they occur.
  // AppendReportText could not do this, as it uses each argument once. Inserted text is not
  // scanned again, so a '%' inside a name stays as it is.
  auto substitute = [&](const std::string& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
        out += pattern[i + 1] == '1' ? s : n;
        ++i;
      } else {
        out += pattern[i];
      }
    }
    return out;
  };
  r += substitute(a);
  r += "\r\n\r\n or";
  r += substitute(b);
  ExitWithFatalDataError("Fatal Not Found Error", r.c_str());
}

}  // namespace

void AppendReportText(std::string& out, const char* format, const char* a, const char* b) {
  const char* args[2] = {a ? a : "", b ? b : ""};
  int next = 0;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      // A third "%s" has no argument left and is dropped without output. Any other '%' sequence,
      // such as "%d", is copied as it stands.
      if (next < 2) out += args[next++];
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
}

CItemAddedToVirtualArrayMessage::CItemAddedToVirtualArrayMessage(VirtualArray* list, int32_t index)
    : CMessage(static_cast<uint32_t>(GetItemAddedMessageType())), m_pList(list), m_Index(index) {}

int32_t GetItemAddedMessageType() {
  // The type is registered on the first call and kept for the rest of the run, so senders and
  // receivers that ask here get the same id.
  static const int32_t type = static_cast<int32_t>(RegisterMessageType("CItemAddedToVirtualArrayMessage"));
  return type;
}

VirtualArray::~VirtualArray() {
  // A list that was never asked for its id has none to give back.
  if (m_Id == -1) return;
  // Giving back the highest id lowers the counter; any other id goes to the pool. With 0, 1 and 2
  // handed out, the death of list 1 pools 1, and the death of list 2 then sets the counter to 2.
  // The next two requests get 1 and 2.
  if (m_Id == g_IdCounter - 1)
    g_IdCounter = m_Id;
  else
    g_ReturnedIds.Add(static_cast<uint32_t>(m_Id));
  m_Id = -1;
}

int32_t VirtualArray::GetId() const {
  // Const callers may trigger this, which is why m_Id is mutable. Pooled ids are used up, last
  // returned first, before the counter grows.
  if (m_Id == -1) {
    if (g_ReturnedIds.IsEmpty()) {
      m_Id = g_IdCounter++;
    } else {
      m_Id = static_cast<int32_t>(g_ReturnedIds.GetLast());
      g_ReturnedIds.RemoveLast();
    }
  }
  return m_Id;
}

int32_t CountReturnedListIdsForTest() { return static_cast<int32_t>(g_ReturnedIds.GetCount()); }

void* VirtualArray::GetItemTag(int32_t) const { return nullptr; }
const DString& VirtualArray::GetItemDescription(int32_t) const { return SharedEmptyText(); }
DString VirtualArray::GetItemDisplayName(int32_t index) const { return GetItemName(index); }
void VirtualArray::SetItemDescription(int32_t, const DString&) {}

int32_t VirtualArray::FindOrReport(const DString& name, int32_t hint) const {
  int32_t index = Find(name, hint);
  // ReportNotFound does not return, so callers can use the index without testing it.
  if (index < 0) ReportNotFound(*this, name.GetText());
  return index;
}

int32_t VirtualArray::FindOrReport(const char* name, int32_t hint) const {
  int32_t index = Find(name, hint);
  if (index < 0) ReportNotFound(*this, name);
  return index;
}

DString VirtualArray::GetListName() const { return DString(); }
const char* VirtualArray::GetFolderName() const { return nullptr; }
bool VirtualArray::HoldsObjects() const { return false; }
CObject* VirtualArray::GetObjectAt(int32_t) { return nullptr; }
ClassInfo* VirtualArray::GetItemClass(int32_t) { return nullptr; }
// A list that overrides only GetObjectAt answers here as well.
CObject* VirtualArray::GetItemObject(int32_t index) { return GetObjectAt(index); }
bool VirtualArray::IsItemLoaded(int32_t) const { return false; }
bool VirtualArray::IsItemLoading(int32_t) const { return false; }
CListFolderTree* VirtualArray::GetFolderTree() { return nullptr; }
void VirtualArray::LoadItemAndReferences(int32_t) {}
bool VirtualArray::HasItemAction() const { return false; }
const char* VirtualArray::GetItemActionName() const { return ""; }
void VirtualArray::DoItemAction(int32_t) {}
void VirtualArray::DoItemActionAlternate(int32_t) {}
void VirtualArray::RemoveAll() {}
int32_t VirtualArray::AddItem(const DString&) { return -1; }
int32_t VirtualArray::AddItem(const char*) { return -1; }
// The enabled flag is left as the caller set it.
bool VirtualArray::CanCreateNewItem(bool&) { return false; }
int32_t VirtualArray::CreateNewItem(int32_t) { return -1; }

CFileNameRequest* VirtualArray::CreateFileRequest() { return nullptr; }
int32_t VirtualArray::AddCopyOf(CObject*, CFileNameRequest*) { return -1; }
int32_t VirtualArray::GetExtraCount() const { return 0; }
bool VirtualArray::IsItemFlagged(int32_t) const { return false; }
void VirtualArray::RemoveAt(int32_t) {}
void VirtualArray::Swap(int32_t, int32_t) {}
// Unlike most defaults here, enabled and selectable answer true, so a plain list's items are
// usable without any override.
bool VirtualArray::IsItemEnabled(int32_t) const { return true; }
void VirtualArray::SetItemEnabled(int32_t, bool) {}
bool VirtualArray::IsItemSelectable(int32_t) const { return true; }
bool VirtualArray::IsResourceList() const { return false; }

// The hint is only the first probe, so a wrong one costs a step but not the result. The outcome
// depends on the items being in order without case; in an unsorted list a present name can be
// missed.
int32_t VirtualArray::FindSortedByName(const DString& name, int32_t hint) const {
  int32_t hi = GetCount() - 1;
  if (hi < 0) return -1;
  int32_t lo = 0;
  int32_t probe;
  // Names that begin with '!' sort near the front, so the search starts there whatever the hint
  // says.
  if (name.GetAt(0) == '!')
    probe = 0;
  else if (hint >= 0 && hint <= hi)
    probe = hint;
  else
    probe = hi / 2;
  for (;;) {
    // A negative order means the item lies before the sought name, so the search goes on above it.
    // Among A to E, sought D: probe 2 (C) sets lo to 3, and probe (3 + 4) / 2 = 3 finds it.
    int order = CompareItem(*this, probe, name);
    if (order == 0) return probe;
    if (order < 0)
      lo = probe + 1;
    else
      hi = probe - 1;
    if (hi < lo) return -1;
    probe = (lo + hi) / 2;
  }
}

int32_t VirtualArray::FindSortedByText(const char* name, int32_t hint) const {
  return FindSortedByName(DString(name), hint);
}

int32_t VirtualArray::FindSortedOrFileName(const DString& name, int32_t hint) const {
  int32_t index = FindSortedByName(name, hint);
  // The fallback looks at the items one after another, so a miss in a sorted list costs a full
  // linear pass.
  return index >= 0 ? index : FindByFileName(name);
}

int32_t VirtualArray::FindSortedOrFileNameText(const char* name, int32_t hint) const {
  int32_t index = FindSortedByText(name, hint);
  return index >= 0 ? index : FindByFileNameText(name);
}

// Folders are cut off on both sides, so "Fonts/Title" also finds "Art/Title". Where several items
// share the file name, the lowest index is returned.
int32_t VirtualArray::FindByFileName(const DString& name) const {
  int32_t count = GetCount();
  if (!name.IsWide()) {
    const char* sought = FileNamePart(name.GetText());
    for (int32_t i = 0; i < count; ++i) {
      CProfileZoneScope zone(g_FindByFileNameZone);
      const char* item = GetItemNameText(i);
      // Declared outside the branch below because item may point into its text until the
      // comparison is done.
      DString itemName;
      if (!item) {
        itemName = GetItemName(i);
        item = itemName.GetText();
      }
      if (CompareTextNoCase(FileNamePart(item), sought) == 0) return i;
    }
  } else {
    DString sought = FileNamePartOf(name);
    for (int32_t i = 0; i < count; ++i) {
      CProfileZoneScope zone(g_FindByFileNameZone);
      if (FileNamePartOf(GetItemName(i)).CompareNoCase(sought) == 0) return i;
    }
  }
  { CProfileZoneScope failing(g_FindFailingZone); }
  return -1;
}

int32_t VirtualArray::FindByFileNameText(const char* name) const { return FindByFileName(DString(name)); }

int32_t VirtualArray::FindLinear(const DString& name, int32_t hint) const {
  int32_t count = GetCount();
  // The unsigned comparison rejects a negative hint together with one past the end: -1 becomes
  // 0xFFFFFFFF.
  if (static_cast<uint32_t>(hint) < static_cast<uint32_t>(count) && CompareItem(*this, hint, name) == 0)
    return hint;
  for (int32_t i = 0; i < count; ++i)
    if (CompareItem(*this, i, name) == 0) return i;
  // The full names are all tried before this, so an exact match further down beats an earlier item
  // that shares just the file name.
  return FindByFileName(name);
}

void VirtualArray::CheckForDuplicateNames() const {
  int32_t count = GetCount();
  for (int32_t i = 0; i < count; ++i) {
    DString first = GetItemName(i);
    for (int32_t j = i + 1; j < count; ++j) {
      DString second = GetItemName(j);
      // Only the file-name parts count, so "a/Title" and "b/Title" are duplicates: FindByFileName
      // could return just the first of them. Every pair is compared, so the cost grows with the
      // square of the count.
      if (CompareTextNoCase(FileNamePart(first.GetText()), FileNamePart(second.GetText())) != 0) continue;
      std::string r = "Found two items with the same name.\r\n\r\n";
      r += first.GetText();
      r += "\r\n";
      r += second.GetText();
      AppendListAndFolder(r, *this, "\r\n\r\nThe problem is in the \"%s\" list", false);
      ExitWithFatalDataError("Fatal Error", r.c_str());
    }
  }
}

bool VirtualArray::NotifyItemAdded(int32_t index) {
  // The message lives on the stack for the length of the call, so a handler must copy what it
  // wants to keep.
  CItemAddedToVirtualArrayMessage message(this, index);
  return SendMessageToHandlers(message);
}

int32_t SortableVirtualArray::Find(const DString& name, int32_t hint) const {
  // The flag decides which search runs, so an owner that breaks the order of its items has to
  // clear it with SetSorted first.
  return m_bSorted ? FindSortedOrFileName(name, hint) : FindLinear(name, hint);
}

int32_t SortableVirtualArray::Find(const char* name, int32_t hint) const {
  CProfileZoneScope zone(g_FindZone);
  return m_bSorted ? FindSortedOrFileNameText(name, hint) : FindLinear(DString(name), hint);
}
