#include "object/ObjectTextList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileOpen.h"
#include "core/LoadingConsole.h"
#include "object/LastFileScope.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "port/FileSystem.h"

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

// Calls found(name, offset of the object's class line, offset of the "Name=" line) for each
// "Name=" line outside objects.
template <typename Found>
void ScanEntries(CObjectFile& text, Found found) {
  DString line;
  uint32_t depth = 0;
  for (int32_t lineStart = text.Tell(); text.ReadLine(line); lineStart = text.Tell()) {
    const std::string trimmed = Trimmed(line);
    if (trimmed == "{") {
      ++depth;
    } else if (trimmed == "}") {
      if (depth > 0) --depth;
    } else if (depth == 0 && trimmed.size() > 5 && trimmed.compare(0, 5, "Name=") == 0) {
      found(trimmed.c_str() + 5, static_cast<uint32_t>(text.Tell()), static_cast<uint32_t>(lineStart));
    }
  }
}

}  // namespace

void CObjectTextListBase::ReadNames(const char* file) {
  m_bEnumerationPending = 0;
  DString message("Enumerating ");
  message.AppendString(GetDisplayName());
  message.AppendText("...");
  GetLoadingMessages().DrawMessage(message.GetText(), true);

  DString wanted(file ? file : "");
  // A folder holds no objects of a list kept in one text file: pointed at one (the game points
  // the audio list at the sounds' folder), the list goes on reading the file it had, or its
  // listed items would stay listed with nothing to load.
  if (m_File.IsNotEmpty() && wanted.IsNotEmpty() && port::IsFolder(GetDataPath(wanted.GetText()).GetText()))
    wanted = m_File;
  m_File = wanted;
  m_Starts.clear();
  std::vector<std::unique_ptr<CResourceListEntry>> found;
  CObjectFile text;
  if (m_File.IsNotEmpty() && OpenList(text, m_File)) {
    ScanEntries(text, [&](const char* name, uint32_t at, uint32_t) {
      auto entry = std::make_unique<CResourceListEntry>();
      entry->m_Name = name;
      // The first entry of a name is the one its item reads.
      if (m_Starts.emplace(Folded(entry->m_Name), at).second) found.push_back(std::move(entry));
    });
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

bool CObjectTextListBase::HasListFile() const {
  return m_File.IsNotEmpty() && !port::IsFolder(GetDataPath(m_File.GetText()).GetText());
}

bool CObjectTextListBase::GetFilePathOfObject(CObject* object, DString& out) {
  if (IndexOfObject(object) < 0 || !HasListFile()) return false;
  out = m_File;
  return true;
}

int32_t CObjectTextListBase::SaveItemInListFile(CObject* object) {
  const int32_t saved = IndexOfObject(object);
  if (saved < 0) return -1;
  CResourceListEntry* entry = EntryAt(saved);
  if (!HasListFile() || !entry) return 0;
  // The file's other entries stay as they stand, read or not; the saved item's entry is
  // written from the object, in its place or at the end.
  std::string old;
  struct Block {
    std::string m_Folded;
    uint32_t m_Start;
  };
  std::vector<Block> blocks;
  {
    CObjectFile text;
    if (OpenList(text, m_File)) {
      ScanEntries(text, [&](const char* name, uint32_t, uint32_t lineStart) {
        blocks.push_back(Block{Folded(DString(name)), lineStart});
      });
      old.resize(text.GetSize());
      if (!text.Seek(0) || (!old.empty() && text.Read(old.data(), uint32_t(old.size())) != old.size()))
        return 0;
    }
  }
  uint32_t size = 0;
  void* bytes = object->WriteTextToMemory(size);
  if (!bytes) return 0;
  std::string own = "Name=";
  own += entry->m_Name.GetText();
  own += "\r\n";
  own.append(static_cast<const char*>(bytes), size);
  std::free(bytes);
  if (own.back() != '\n') own += "\r\n";
  const std::string folded = Folded(entry->m_Name);
  std::string text = blocks.empty() ? old : old.substr(0, blocks.front().m_Start);
  bool placed = false;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t end = i + 1 < blocks.size() ? blocks[i + 1].m_Start : old.size();
    // The first entry of a name is the item's; later ones of the name stay unread as before.
    if (!placed && blocks[i].m_Folded == folded) {
      text += own;
      placed = true;
    } else {
      text.append(old, blocks[i].m_Start, end - blocks[i].m_Start);
    }
  }
  if (!placed) {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += own;
  }
  CFile target;
  if (!IsFileWritable(m_File.GetText(), 0) || !CFile_Open(target, m_File.GetText(), kSaveWriteFromEmpty))
    return 0;
  const bool complete = text.empty() || target.Write(text.data(), uint32_t(text.size())) == text.size();
  if (!target.Close() || !complete) return 0;
  // The items not read yet read from where their entries are in the new file.
  std::unordered_map<std::string, uint32_t> starts;
  CObjectFile reread;
  if (OpenList(reread, m_File)) {
    ScanEntries(reread,
                [&](const char* name, uint32_t at, uint32_t) { starts.emplace(Folded(DString(name)), at); });
  }
  m_Starts = std::move(starts);
  return 1;
}
