#include "object/ObjectTextList.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileOpen.h"
#include "core/LoadingConsole.h"
#include "object/LastFileScope.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"

namespace {

std::string Folded(const DString& name) {
  std::string folded = name.GetText();
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The line without blanks at either end.
std::string Trimmed(const DString& line) {
  const char* text = line.GetText();
  const char* end = text + line.GetLength();
  while (text < end && IsBlank(*text)) ++text;
  while (end > text && IsBlank(end[-1])) --end;
  return std::string(text, end);
}

bool OpenList(CObjectFile& file, const DString& name) {
  return file.Open(name.GetText(), kOpenRead | kOpenInMemory, true);
}

}  // namespace

void CObjectTextListBase::ReadNames(const char* file) {
  m_bEnumerationPending = 0;
  DString message("Enumerating ");
  message.AppendString(GetDisplayName());
  message.AppendText("...");
  GetLoadingMessages().DrawMessage(message.GetText(), true);

  m_File = file ? file : "";
  m_Starts.clear();
  std::vector<std::unique_ptr<CResourceListEntry>> found;
  CObjectFile text;
  if (m_File.IsNotEmpty() && OpenList(text, m_File)) {
    DString line;
    uint32_t depth = 0;
    while (text.ReadLine(line)) {
      const std::string trimmed = Trimmed(line);
      if (trimmed == "{") {
        ++depth;
      } else if (trimmed == "}") {
        if (depth > 0) --depth;
      } else if (depth == 0 && trimmed.size() > 5 && trimmed.compare(0, 5, "Name=") == 0) {
        auto entry = std::make_unique<CResourceListEntry>();
        entry->m_Name = trimmed.c_str() + 5;
        // The first entry of a name is the one its item reads.
        if (m_Starts.emplace(Folded(entry->m_Name), static_cast<uint32_t>(text.Tell())).second)
          found.push_back(std::move(entry));
      }
    }
  }
  // The file's items come first, so that they stay where a name is also an added item's.
  for (auto& entry : m_Entries) found.push_back(std::move(entry));
  m_Entries = std::move(found);
  SortAndDropDuplicates();
}

void CObjectTextListBase::SortAndDropDuplicates() {
  RunPendingEnumeration();
  if (m_Entries.size() >= 2) {
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const auto& a, const auto& b) { return a->m_Name.CompareNoCase(b->m_Name) < 0; });
  }
  m_bSorted = 1;
  for (size_t i = m_Entries.size(); i > 1; --i) {
    if (m_Entries[i - 1]->m_Name.CompareNoCase(m_Entries[i - 2]->m_Name) == 0) {
      delete m_Entries[i - 1]->m_pObject;
      m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
  }
  RebuildFolderTree();
}

void CObjectTextListBase::LoadItem(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  if (!entry || entry->m_pObject || entry->m_bLoading) return;
  auto start = m_Starts.find(Folded(entry->m_Name));
  if (start == m_Starts.end()) return;
  entry->m_bLoading = 1;
  CObject* object = nullptr;
  CObjectFile file;
  if (OpenList(file, m_File) && file.Seek(start->second)) {
    CLastFileOpenedScope scope(m_File);
    object = ::CreateObjectFromFile(&file, true);
    // An object of another class is no item of this list.
    if (object && !object->IsKindOf(GetItemClassInfo())) {
      delete object;
      object = nullptr;
    }
  }
  // Reading may have changed the entries (a nested enumeration): look the item up again.
  entry = EntryAt(index);
  if (!entry) {
    delete object;
    return;
  }
  entry->m_pObject = object;
  entry->m_bLoading = 0;
  ++entry->m_Stats.m_Loads;
  entry->m_Stats.m_UsesSinceLoad = 0;
}

void CObjectTextListBase::UnloadItem(int32_t index) {
  CResourceListEntry* entry = EntryAt(index);
  if (!entry || m_Starts.find(Folded(entry->m_Name)) == m_Starts.end()) return;
  CResourceListBase::UnloadItem(index);
}

void CObjectTextListBase::DeleteAllEntries() {
  CResourceListBase::DeleteAllEntries();
  m_Starts.clear();
}
