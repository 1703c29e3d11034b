/*
 * Fills a list of file names from a folder scan and hands them out in a play order. Entries stay
 * in scan order; m_Order holds their indexes, and m_Position is a place in m_Order, not an entry
 * index, while m_Last is an entry index. Scan clears the old state, collects names through
 * Receiver, cuts off the folder and then builds the order that GetNext walks. Removing an entry
 * has to repair all three. Full paths from every list share one static string.
 */
#include "platform/FileList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "blit/ColorQuantizer.h"
#include "core/CharRoutines.h"
#include "core/Random.h"
#include "object/ListFolderTree.h"

namespace {

std::string& SharedPath() {
  static std::string s_Path;
  return s_Path;
}

// Adds a slash only when neither side brings one and the folder is not empty: "Movies" and "a.swf"
// give "Movies/a.swf". The name must not point into the shared string, which is overwritten first.
const char* FillSharedPath(const char* folder, const char* name) {
  std::string& path = SharedPath();
  path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\' && name[0] != '/' && name[0] != '\\')
    path += '/';
  path += name;
  return path.c_str();
}

}  // namespace

void CFileList::Receiver::Add(const char* name, const CFileInformation& information) {
  m_List.m_Entries.push_back(Entry{DString(name), information.Size});
}

CFileList::CFileList() = default;
CFileList::~CFileList() = default;

uint32_t CFileList::Scan(const CFileTypeFilter& filter, uint32_t orderMode, CompareFunction compare,
                         uint32_t enumerationFlags) {
  const char* folder = filter.GetFolder();
  // Longer folders are cut to 255 characters, leaving room for the closing zero.
  size_t folderLength = std::min(std::strlen(folder), static_cast<size_t>(kFolderSize - 1));
  std::memcpy(m_Folder, folder, folderLength);
  m_Folder[folderLength] = 0;
  m_OrderMode = orderMode;

  ClearEntries();
  m_bScanning = 1;
  Receiver receiver(*this);
  EnumerateFiles(receiver, filter, enumerationFlags);
  m_bScanning = 0;
  uint32_t count = Count();

  if (count > 0) {
    m_Order.resize(count);
    for (Entry& entry : m_Entries) {
      const char* text = entry.m_Name.GetText();
      // The folder is matched without case: with folder "Movies", "movies/a.swf" becomes "a.swf".
      // The new DString is built before the assignment because text points into the string being
      // replaced.
      if (folderLength > 0 && CompareNoCaseTextN(text, m_Folder, static_cast<uint32_t>(folderLength)) == 0) {
        text += folderLength;
        // A folder given without its closing slash leaves it at the front of the name.
        while (*text == '/' || *text == '\\') ++text;
        entry.m_Name = DString(text);
      }
    }
  }
  // Every mode starts from the identity order, so ORDER_SCAN is finished here and the sort has
  // valid indexes to rearrange.
  for (uint32_t i = 0; i < count; ++i) m_Order[i] = i;

  switch (orderMode) {
    case ORDER_SCAN:
      m_Position = 0;
      break;
    case ORDER_SHUFFLED:
      Shuffle();
      break;
    case ORDER_SORTED:
    case ORDER_COMPARED: {
      // ORDER_COMPARED without a comparison falls back to the name order. Only indexes are sorted,
      // so entry indexes stay valid, and names that compare equal keep their scan order.
      CompareFunction by = (orderMode == ORDER_SORTED || compare == nullptr) ? CompareNoCaseText : compare;
      std::stable_sort(m_Order.begin(), m_Order.end(), [this, by](uint32_t a, uint32_t b) {
        return by(m_Entries[a].m_Name.GetText(), m_Entries[b].m_Name.GetText()) < 0;
      });
      break;
    }
    default:
      break;
  }

  m_pFolderTree = std::make_unique<CListFolderTree>(this);
  return count;
}

// Shuffles from the identity again until the first entry differs from the one handed out last.
// With one entry that could never succeed, so the repeat needs at least two. After a scan m_Last
// is -1 and the first result stands.
void CFileList::Shuffle() {
  m_Position = 0;
  const uint32_t count = Count();
  CRandom& random = GetGlobalRandom();
  do {
    for (uint32_t i = 0; i < count; ++i) m_Order[i] = i;
    for (uint32_t i = 0; i < count; ++i) std::swap(m_Order[i], m_Order[random.Random(count)]);
  } while (count >= 2 && static_cast<int32_t>(m_Order[0]) == m_Last);
}

uint32_t CFileList::PlaceOf(uint32_t index) const {
  for (uint32_t place = 0; place < m_Order.size(); ++place)
    if (m_Order[place] == index) return place;
  return kNoPosition;
}

const char* CFileList::GetNext(const char* name) {
  if (m_Entries.empty()) return nullptr;
  // Also catches kNoPosition, which a sorted scan leaves behind, so the first call starts at place
  // 0.
  if (m_Position >= m_Order.size()) {
    if (m_OrderMode == ORDER_SHUFFLED)
      Shuffle();
    else
      m_Position = 0;
  }
  if (name != nullptr) {
    // Find is virtual, so a music list also accepts the other extension or an alias here. An
    // unknown name is ignored and the next entry in order is handed out.
    int32_t index = Find(name);
    uint32_t place = (index >= 0 && index < GetCount()) ? PlaceOf(static_cast<uint32_t>(index)) : kNoPosition;
    if (place != kNoPosition) {
      // Taking out an earlier entry shifts the current place down by one. With order A B C D,
      // position 2 and A requested, the position becomes 1, the order B A C D, and C still follows
      // A.
      if (place < m_Position) --m_Position;
      MoveArrayElement(m_Order.data(), sizeof(uint32_t), m_Position, place);
    }
  }
  uint32_t index = m_Order[m_Position++];
  m_Last = static_cast<int32_t>(index);
  return m_Entries[index].m_Name.GetText();
}

const char* CFileList::GetNextPath(const char* name) {
  const char* next = GetNext(name);
  return next != nullptr ? FillSharedPath(m_Folder, next) : nullptr;
}

const char* CFileList::GetLastName() const { return GetItemNameText(m_Last); }

const char* CFileList::GetOrderedName(uint32_t place) const {
  return place < m_Order.size() ? GetItemNameText(static_cast<int32_t>(m_Order[place])) : nullptr;
}

const char* CFileList::GetPath(int32_t index) const {
  const char* name = GetItemNameText(index);
  return name != nullptr ? FillSharedPath(m_Folder, name) : nullptr;
}

bool CFileList::Contains(const char* name) const {
  if (name == nullptr) return false;
  for (const Entry& entry : m_Entries)
    if (entry.m_Name.CompareNoCaseToText(name) == 0) return true;
  return false;
}

// The order and the places in it follow the entries that move down.
void CFileList::RemoveEntry(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  const uint32_t removed = static_cast<uint32_t>(index);
  // Removing entry 0 from order 2 0 1 at position 2 leaves 2 1, renumbered to 1 0, and position 1.
  // m_Last drops from 2 to 1 in the same way, or becomes -1 if it was the removed entry.
  uint32_t place = PlaceOf(removed);
  if (place != kNoPosition) {
    m_Order.erase(m_Order.begin() + place);
    if (place < m_Position && m_Position != kNoPosition) --m_Position;
  }
  for (uint32_t& entry : m_Order)
    if (entry > removed) --entry;
  if (m_Last == index)
    m_Last = -1;
  else if (m_Last > index)
    --m_Last;
  m_Entries.erase(m_Entries.begin() + index);
  if (m_pFolderTree) m_pFolderTree->SetList(this);
}

void CFileList::ClearEntries() {
  while (!m_Entries.empty()) m_Entries.pop_back();
  m_Order.clear();
  m_Order.shrink_to_fit();
  m_Position = kNoPosition;
  m_Last = -1;
  // The tree is told after the entries and the order are gone, so it sees the list already empty.
  if (m_pFolderTree) m_pFolderTree->SetList(this);
}

const CFileList::Entry* CFileList::GetEntry(int32_t index) const {
  return (index >= 0 && index < GetCount()) ? &m_Entries[static_cast<size_t>(index)] : nullptr;
}

const char* CFileList::GetItemNameText(int32_t index) const {
  const Entry* entry = GetEntry(index);
  return entry != nullptr ? entry->m_Name.GetText() : nullptr;
}

DString CFileList::GetItemName(int32_t index) const {
  const Entry* entry = GetEntry(index);
  return entry != nullptr ? entry->m_Name : DString();
}

int32_t CFileList::Find(const DString& name, int32_t hint) const { return Find(name.GetText(), hint); }

int32_t CFileList::Find(const char* name, int32_t hint) const {
  if (name == nullptr) return -1;
  return SortableVirtualArray::Find(name, hint);
}

int32_t CMusicList::Find(const DString& name, int32_t hint) const { return Find(name.GetText(), hint); }

int32_t CMusicList::Find(const char* name, int32_t hint) const {
  if (name == nullptr) return -1;
  // The exact name wins, then the other extension, then the aliases: "theme.wav" finds "theme.ogg"
  // only when no "theme.wav" is listed. Both suffix tests ignore case.
  int32_t index = CFileList::Find(name, hint);
  if (index >= 0) return index;
  size_t length = std::strlen(name);
  const char* other = nullptr;
  if (length >= 4 && CompareNoCaseText(name + length - 4, ".wav") == 0) other = ".ogg";
  if (length >= 4 && CompareNoCaseText(name + length - 4, ".ogg") == 0) other = ".wav";
  if (other != nullptr) {
    std::string renamed(name, length - 4);
    renamed += other;
    index = CFileList::Find(renamed.c_str(), hint);
    if (index >= 0) return index;
  }
  // An alias whose index lies past the end of the list is passed over.
  for (const Alias& alias : m_Aliases)
    if (alias.m_Name.CompareNoCaseToText(name) == 0 && alias.m_Index < GetCount()) return alias.m_Index;
  return -1;
}

void CMusicList::AddAlias(const char* alias, int32_t index) {
  if (alias != nullptr && index >= 0) m_Aliases.push_back(Alias{DString(alias), index});
}

CMusicList& GetMusicList() {
  static CMusicList s_List;
  return s_List;
}

CFileList& GetMovieList() {
  static CFileList s_List;
  return s_List;
}
