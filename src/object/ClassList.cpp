/*
 * Keeps the class records in one array of pointers and turns class names into records, and records
 * into new objects. Records arrive through AddClass, also when LoadClassPlugin takes them from a
 * library. Lookups by name end in FindIndex, whose search depends on the sorted flag that Sort
 * sets and AddClass clears. The list owns its records and the libraries behind them: a library
 * stays open while a listed record carries its handle.
 */
#include "object/ClassList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/LocalizedString.h"
#include "object/Object.h"
#include "port/DynamicLibrary.h"

namespace {

using GetNumClassesFunction = uint32_t (*)();
using GetClassInfoFunction = ClassInfo* (*)(uint32_t index);

bool SameName(const char* a, const char* b) { return a && b && CompareNoCaseText(a, b) == 0; }

// '*' matches any run of characters, '?' one character; without case.
bool MatchesPattern(const char* name, const char* pattern) {
  if (!*pattern) return !*name;
  if (*pattern == '*') {
    // Each possible length of the run is tried, beginning with none. For "a.so" against "*.so" the
    // rest "a.so" fails on its first character, then ".so" matches. The empty rest is tried before
    // giving up, so a final '*' also matches at the end of the name.
    for (const char* rest = name;; ++rest) {
      if (MatchesPattern(rest, pattern + 1)) return true;
      if (!*rest) return false;
    }
  }
  // Needed for '?' too, which would otherwise step past the terminator.
  if (!*name) return false;
  if (*pattern != '?' && CompareNoCaseTextN(name, pattern, 1) != 0) return false;
  return MatchesPattern(name + 1, pattern + 1);
}

// One line per class, children after their parent: for every ancestor below the root a
// vertical bar when it still has a later sibling, then the class's own branch mark (code
// page 437 box drawing).
void WriteClassTree(CFile& file, const std::vector<ClassInfo*>& ordered, ClassInfo* record,
                    std::vector<bool>& laterSiblings) {
  std::string line;
  size_t depth = laterSiblings.size();
  // Entry 0 belongs to the level just below the root. With {true, false} the class is two levels
  // down and a last child: the loop writes a bar and a space for entry 0, then entry 1 selects the
  // corner mark. A root has no entries and gets no marks.
  for (size_t i = 1; i < depth; ++i) line += laterSiblings[i - 1] ? "\xB3 " : "  ";
  if (depth >= 1) {
    line += laterSiblings[depth - 1] ? '\xC3' : '\xC0';
    line += '\xC4';
  }
  line += record->GetNameWithoutPrefix();
  line += " " + std::to_string(record->GetObjectSize());
  if (record->IsAbstract()) line += " [Abstract Class]";
  file.WriteLineC(line.c_str());
  std::vector<ClassInfo*> children;
  for (ClassInfo* candidate : ordered)
    if (candidate->GetParent() == record) children.push_back(candidate);
  for (size_t i = 0; i < children.size(); ++i) {
    // True while a later child follows. The entry is removed after the call, so the caller gets
    // its vector back unchanged.
    laterSiblings.push_back(i + 1 < children.size());
    WriteClassTree(file, ordered, children[i], laterSiblings);
    laterSiblings.pop_back();
  }
}

// The texts of the fatal report for a class that cannot be created; the localisation table
// may rewrite them.
CLocalizedString s_UnknownClassText("Tried to use a class named \"%s\" but there is no class with that name.",
                                    "Fatal report: unknown class name");
CLocalizedString s_AbstractClassText(
    "Tried to use a class named \"%s\" but that class is an Abstract Base Class (ABC) and can not be used.",
    "Fatal report: abstract class name");
CLocalizedString s_BadFileText("  The bad class name is used in the file \"%s\"",
                               "Fatal report: file with the bad class name");
CLocalizedString s_UnknownLocationText("  Problem originates in an unknown location.",
                                       "Fatal report: no file known");
CLocalizedString s_NewerExeText(
    "\r\n\r\nThis usually means that you recently got a new version of \"%s\" and it requires a newer "
    "version of "
    "the EXE.  You should first try to get a new version of the EXE from SourceSafe.  If this doesn't fix "
    "your "
    "problem then it probably means the new EXE hasn't been built yet.  In that case, ask Orlam or Pettik to "
    "make a "
    "new build of the EXE and/or ask the people who changed \"%s\" to undo their changes until the new EXE "
    "is "
    "available.",
    "Fatal report: newer data needs a newer program");
// Takes the file name first and the class name second. A rewritten text has to keep that order,
// because the arguments are passed by position.
CLocalizedString s_EditedText(
    "\r\n\r\nThis error could also mean that you (or some one else) manually edited \"%s\" and accidentally "
    "typed \"%s\" when you ment to type something else.",
    "Fatal report: mistyped class name");
CLocalizedString s_CopiedText(
    "\r\n\r\nAnother possibility is that someone may have copied \"%s\" from another game but it's use of "
    "\"%s\" "
    "makes it incompatible with this game.  For example, you can't copy an Inventory Item Definition from "
    "Galvorin "
    "and use it in Vexo",
    "Fatal report: file from another game");
CLocalizedString s_NotLinkedText(
    "\r\n\r\nFinally, if this project is using the Quorbin libs and the class in question is not referenced "
    "anywhere in the code then it will not be linked in. This can be fixed by adding a SGetClassInfo() call "
    "on that "
    "class at some point in the application.",
    "Fatal report: class not linked in");

}  // namespace

// The list is built on the first call, so a registrar running during static initialisation gets a
// finished list whatever order the source files are initialised in.
CClassList* GetClassList() {
  static CClassList list;
  return &list;
}

CClassList::~CClassList() {
  // The handles are read from the records, so they are collected before the records are deleted.
  // One library can supply several records and is noted once, so that it is closed once.
  std::vector<void*> libraries;
  for (uint32_t i = 0; i < m_Count; ++i) {
    void* library = m_Records[i]->GetPluginLibrary();
    if (library && std::find(libraries.begin(), libraries.end(), library) == libraries.end())
      libraries.push_back(library);
  }
  // Records go first: descriptors of plug-in classes have their code in the library.
  for (uint32_t i = 0; i < m_Count; ++i) delete m_Records[i];
  delete[] m_Records;
  m_Records = nullptr;
  m_Count = 0;
  for (void* library : libraries) port::CloseLibrary(library);
}

const char* CClassList::GetItemNameText(int32_t index) const {
  ClassInfo* record = GetClassAt(index);
  return record ? record->GetName() : nullptr;
}

DString CClassList::GetItemName(int32_t index) const { return DString(GetItemNameText(index)); }

// Tries the lookup stages in turn, each just when the one before found nothing. Null or unknown
// names give -1.
int32_t CClassList::FindIndex(const char* name) const {
  if (!name) return -1;
  int32_t found = -1;
  if (m_bSorted) {
    found = FindSortedByText(name, -1);
  } else {
    for (uint32_t i = 0; i < m_Count; ++i)
      if (SameName(m_Records[i]->GetName(), name)) found = static_cast<int32_t>(i);
  }
  if (found < 0)
    for (uint32_t i = 0; i < m_Count; ++i)
      if (m_Records[i]->HasAlias(name)) found = static_cast<int32_t>(i);
  // The prefixed name begins with 'C', so the recursion goes one level deep; it also repeats the
  // alias stage with the prefix.
  if (found < 0 && name[0] != 'C') {
    std::string prefixed = std::string("C") + name;
    found = FindIndex(prefixed.c_str());
  }
  return found;
}

ClassInfo* CClassList::Find(const char* name, int32_t* outIndex) const {
  int32_t index = FindIndex(name);
  if (outIndex) *outIndex = index;
  return index < 0 ? nullptr : m_Records[index];
}

ClassInfo* CClassList::Find(const DString& name, int32_t* outIndex) const {
  return Find(name.GetText(), outIndex);
}

bool CClassList::AddClass(ClassInfo* record, void* library) {
  if (!record) return false;
  int32_t listed = -1;
  ClassInfo* existing = Find(record->GetName(), &listed);
  if (existing == record) return false;
  if (existing) {
    // An equal version keeps the listed record: with 2 listed, 2 is refused and 3 replaces it.
    if (!(record->GetVersion() > existing->GetVersion())) return false;
    RemoveAt(listed);
  }
  record->SetPluginLibrary(library);
  // The new record goes at the end, so the order by name may no longer hold and binary search has
  // to wait for the next Sort.
  m_bSorted = 0;
  ClassInfo** grown = new ClassInfo*[m_Count + 1];
  std::copy(m_Records, m_Records + m_Count, grown);
  grown[m_Count] = record;
  delete[] m_Records;
  m_Records = grown;
  ++m_Count;
  return true;
}

void CClassList::Sort() {
  if (m_Count > 1)
    std::sort(m_Records, m_Records + m_Count, [](const ClassInfo* a, const ClassInfo* b) {
      return CompareNoCaseText(a->GetName(), b->GetName()) < 0;
    });
  m_bSorted = 1;
}

void CClassList::RemoveAt(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_Count) return;
  void* library = m_Records[index]->GetPluginLibrary();
  // Closing the gap keeps the order of the rest, so the sorted flag stays valid.
  std::copy(m_Records + index + 1, m_Records + m_Count, m_Records + index);
  --m_Count;
  if (!library) return;
  // Runs after the count has dropped, so the removed record no longer counts as a user of the
  // library.
  for (uint32_t i = 0; i < m_Count; ++i)
    if (m_Records[i]->GetPluginLibrary() == library) return;
  port::CloseLibrary(library);
}

// Turns the -1 of a failed lookup into null. The sign is tested before the cast, which would make
// a negative index a huge number.
ClassInfo* CClassList::GetClassAt(int32_t index) const {
  return index >= 0 && static_cast<uint32_t>(index) < m_Count ? m_Records[index] : nullptr;
}

const char* CClassList::GetNameAt(int32_t index) const {
  ClassInfo* record = GetClassAt(index);
  return record ? record->GetName() : nullptr;
}

CObject* CClassList::CreateObjectAt(int32_t index, int32_t a, int32_t b) const {
  ClassInfo* record = GetClassAt(index);
  return record ? record->CreateObject(a, b) : nullptr;
}

int32_t CClassList::IndexOf(const ClassInfo* record) const {
  for (uint32_t i = 0; i < m_Count; ++i)
    if (m_Records[i] == record) return static_cast<int32_t>(i);
  return -1;
}

CObject* CClassList::CreateObjectByName(const char* name, int32_t a, int32_t b, bool reportErrors) const {
  ClassInfo* record = Find(name);
  if (record && !record->IsAbstract()) return record->CreateObject(a, b);
  if (!reportErrors) return nullptr;
  const char* className = name ? name : "";
  // Held in a local because the file pointer taken from it is used until the report is finished.
  DString lastFile = GetLastFileOpenedForReports();
  const char* file = lastFile.GetText();
  std::string text;
  // A record that gets this far is abstract, since a usable one has already led to a return.
  AppendReportText(text, (record ? s_AbstractClassText : s_UnknownClassText).GetText(), className);
  if (lastFile.IsNotEmpty())
    AppendReportText(text, s_BadFileText.GetText(), file);
  else
    text += s_UnknownLocationText.GetText();
  AppendReportText(text, s_NewerExeText.GetText(), file, file);
  AppendReportText(text, s_EditedText.GetText(), file, className);
  AppendReportText(text, s_CopiedText.GetText(), file, className);
  text += s_NotLinkedText.GetText();
  ExitWithFatalDataError("FATAL ERROR!", text.c_str());
}

CObject* CClassList::CreateObjectByName(const DString& name, int32_t a, int32_t b, bool reportErrors) const {
  return CreateObjectByName(name.GetText(), a, b, reportErrors);
}

bool CClassList::LoadClassPlugin(const char* fileName) {
  if (!fileName) return false;
  port::LibraryHandle library = port::OpenLibrary(fileName);
  if (!library) return false;
  auto count =
      reinterpret_cast<GetNumClassesFunction>(port::FindLibrarySymbol(library, CLASS_PLUGIN_COUNT_EXPORT));
  auto record =
      reinterpret_cast<GetClassInfoFunction>(port::FindLibrarySymbol(library, CLASS_PLUGIN_RECORD_EXPORT));
  // Turns true with the first accepted record. From then on the library has to stay open, because
  // the code of that class lies in it; with none accepted, or an export not found, it is closed
  // again.
  bool kept = false;
  if (count && record) {
    uint32_t classes = count();
    for (uint32_t i = 0; i < classes; ++i)
      if (AddClass(record(i), library)) kept = true;
  }
  if (!kept) port::CloseLibrary(library);
  return kept;
}

int32_t CClassList::LoadClassPlugins(const char* pattern) {
  if (!pattern) return 0;
  std::string text = pattern;
  size_t slash = text.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || it->is_directory(error)) continue;
    if (MatchesPattern(name.c_str(), namePattern.c_str())) names.push_back(name);
  }
  // Directory order is unspecified. Loading by name makes it repeatable which of two equal
  // versions of a class stays listed, namely the one loaded first.
  std::sort(names.begin(), names.end());
  int32_t kept = 0;
  for (const std::string& name : names)
    if (LoadClassPlugin((folder + name).c_str())) ++kept;
  return kept;
}

bool CClassList::WriteClassListFile() {
  CFile file;
  if (!CFile_Open(file, "Class List.txt", kOpenCreate | kOpenWrite | kOpenUnchangedName)) return false;
  // Sort orders by full name, the tree by the name without prefix. The pointers are copied because
  // reordering m_Records itself would break the binary search.
  std::vector<ClassInfo*> ordered(m_Records, m_Records + m_Count);
  std::stable_sort(ordered.begin(), ordered.end(), [](const ClassInfo* a, const ClassInfo* b) {
    return CompareNoCaseText(a->GetNameWithoutPrefix(), b->GetNameWithoutPrefix()) < 0;
  });
  std::vector<bool> laterSiblings;
  for (ClassInfo* record : ordered)
    if (!record->GetParent()) WriteClassTree(file, ordered, record, laterSiblings);
  return file.Close();
}
