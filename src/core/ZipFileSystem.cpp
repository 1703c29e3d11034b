// The mount tree: roots of mount points, the archive responsible for a name, the queries
// that ask every root, and the file-system start-up that mounts the archives.
#include "core/ZipFileSystem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CharRoutines.h"
#include "core/FileEnumeration.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "core/ProgramPaths.h"
#include "core/StringList.h"
#include "core/ZipInternal.h"
#include "port/Exit.h"

using namespace zip_internal;

namespace {

// The allocation, the fill and the read-back in InitFileSystem all step by this one value, so they
// must go on sharing it.
constexpr uint32_t kGvkSlot = 80;  // bytes per listed "GVK" name, terminator included

}  // namespace

// The length is compared first because name is usually a slice of a longer path and is not
// terminated at length. The result stays owned by Children.
CZipMountNode* CZipMountNode::FindChild(const char* name, uint32_t length) const {
  for (const auto& child : Children) {
    if (child->Name.GetLength() == length && CompareNoCaseTextN(child->Name.GetText(), name, length) == 0) {
      return child.get();
    }
  }
  return nullptr;
}

// The instance is created on first use and never deleted, so it outlives every static destructor
// that may still ask for a file.
CZipFileSystem& CZipFileSystem::Get() {
  static CZipFileSystem* instance = new CZipFileSystem;
  return *instance;
}

// Walks the prefix folder by folder from the chosen root, making the missing nodes, and mounts the
// archive on the last one. Only text closed by a '/' becomes a node: "a/b/" gives a and b, while
// "a/b" gives only a.
bool CZipFileSystem::AddArchive(const char* path, bool newRoot, bool writable, const char* prefix, bool defer,
                                uint32_t flags) {
  // Owns a new root until the archive has opened; on failure it goes away with its nodes, and
  // m_Roots is left as it was.
  std::unique_ptr<CZipMountNode> created;
  CZipMountNode* node = nullptr;
  if (newRoot || m_Roots.empty()) {
    created = std::make_unique<CZipMountNode>();
    node = created.get();
  } else {
    node = m_Roots.back().get();
  }
  std::string folders = Normalized(prefix);
  size_t start = 0;
  for (size_t slash = folders.find('/'); slash != std::string::npos; slash = folders.find('/', start)) {
    // Empty segments make no node, so the prefix "/" mounts on the root node itself.
    if (slash > start) {
      uint32_t length = static_cast<uint32_t>(slash - start);
      CZipMountNode* child = node->FindChild(folders.c_str() + start, length);
      if (child == nullptr) {
        auto made = std::make_unique<CZipMountNode>();
        made->Parent = node;
        made->Name.SetTextN(folders.c_str() + start, length);
        child = made.get();
        node->Children.push_back(std::move(made));
      }
      node = child;
    }
    start = slash + 1;
  }
  auto archive = std::make_unique<CZipArchive>();
  bool ok = archive->Init(path, writable, prefix, defer, flags);
  node->Archive = ok ? std::move(archive) : nullptr;
  // The new root goes to the end of m_Roots, which puts it first in the name lookups, as they run
  // from the back.
  if (ok && created) {
    m_Roots.push_back(std::move(created));
  }
  return ok;
}

// Chooses by folder alone and does not check that the archive holds the name. With archives on the
// root and on node a, "a/b/c.txt" starts with the root's, takes a's, then stops because a has no
// child b. Null means no node on the way has an archive.
CZipArchive* CZipFileSystem::Responsible(const CZipMountNode& root, const std::string& name) {
  CZipArchive* best = root.Archive.get();
  const CZipMountNode* node = &root;
  uint32_t folderLength = FolderLength(name);
  size_t start = 0;
  for (size_t slash = name.find('/'); slash != std::string::npos && slash < folderLength;
       slash = name.find('/', start)) {
    node = node->FindChild(name.c_str() + start, static_cast<uint32_t>(slash - start));
    if (node == nullptr) {
      break;
    }
    if (node->Archive) {
      best = node->Archive.get();
    }
    start = slash + 1;
  }
  return best;
}

CFileStream* CZipFileSystem::OpenInArchives(const char* name, uint32_t flags) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    if (CZipArchive* archive = Responsible(*m_Roots[i], normal)) {
      // A responsible archive that cannot open the entry does not end the search; the roots before
      // it are still tried.
      if (CFileStream* stream = archive->OpenEntry(normal.c_str(), flags)) {
        return stream;
      }
    }
  }
  return nullptr;
}

bool CZipFileSystem::ContainsName(const char* name, uint32_t) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    if (CZipArchive* archive = Responsible(*m_Roots[i], normal)) {
      // The last root with a responsible archive settles the answer, even when it is no.
      return archive->Contains(normal.c_str());
    }
  }
  return false;
}

// Sets writable only when it returns true. The entry counts as writable when the archive was
// mounted so and its host file can be written too.
bool CZipFileSystem::IsWritableInArchives(const char* name, bool& writable) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    CZipArchive* archive = Responsible(*m_Roots[i], normal);
    if (archive != nullptr && archive->Contains(normal.c_str())) {
      writable = archive->IsWritable() && IsPathWritable(archive->GetHostPath().GetText());
      return true;
    }
  }
  return false;
}

// Compares the archive's host file, not the entry's own date, with other in the data folder.
// Archives mounted at "/" have an empty prefix and are passed over; the first one found with a
// prefix decides.
bool CZipFileSystem::IsNewerInArchives(const char* name, const char* other) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    CZipArchive* archive = Responsible(*m_Roots[i], normal);
    if (archive != nullptr && !archive->GetPrefix().empty()) {
      return archive->MatchesMountPrefix(normal.c_str(), static_cast<uint32_t>(normal.size()), false) &&
             IsNewerPaths(archive->GetHostPath().GetText(), GetDataPath(other).GetText());
    }
  }
  return false;
}

uint64_t CZipFileSystem::GetTimeInArchives(const char* name, uint32_t which) {
  std::string normal = Normalized(name);
  for (size_t i = m_Roots.size(); i-- > 0;) {
    if (CZipArchive* archive = Responsible(*m_Roots[i], normal)) {
      // Contains comes before FindEntry because it reads the directory of a deferred archive,
      // which FindEntry, being const, searches as it stands.
      if (archive->Contains(normal.c_str())) {
        if (CZipDirectoryEntry* entry = archive->FindEntry(normal.c_str())) {
          return DosDateTimeToFileTime(entry->GetDate(), entry->GetTime());
        }
      }
      // The responsible archive has no such entry, so its own file time stands in. Only this case
      // uses which.
      return GetFileTimeOf(archive->GetHostPath().GetText(), which);
    }
  }
  return 0;
}

// Asks the last root alone, unlike the other queries, and leaves path untouched when it returns
// false.
bool CZipFileSystem::GetArchivePathOf(const char* name, DString& path) {
  if (m_Roots.empty()) {
    return false;
  }
  std::string normal = Normalized(name);
  CZipArchive* archive = Responsible(*m_Roots.back(), normal);
  if (archive == nullptr || !archive->Contains(normal.c_str())) {
    return false;
  }
  path.SetText(archive->GetPath().c_str());
  return true;
}

namespace {

// Climbs to the root, putting each name in front: for one below levels, path is "one", then
// "levels/one". The root has no parent and adds nothing, so its own path is empty.
std::string NodePath(const CZipMountNode& node) {
  std::string path;
  for (const CZipMountNode* at = &node; at != nullptr && at->Parent != nullptr; at = at->Parent) {
    path.insert(0, std::string(at->Name.GetText()) + (path.empty() ? "" : "/"));
  }
  return path;
}

// Mode 0 descends into every child and mode 1 skips those whose name starts with '-'; other modes
// stay on this node. A child that is not descended into can still be listed as a folder. Children
// report before the node's own archive.
void EnumerateNode(CZipMountNode& node, CFileNameSet& target, const CFileTypeFilter& filter) {
  uint32_t mode = filter.GetRecursionMode();
  const char* prefix = filter.GetNamePrefix();
  for (const auto& child : node.Children) {
    const char* name = child->Name.GetText();
    if (mode == 0 || (mode == 1 && name[0] != '-')) {
      EnumerateNode(*child, target, filter);
    }
    if (filter.ListsFolders() &&
        CompareNoCaseTextN(name, prefix, static_cast<uint32_t>(std::strlen(prefix))) == 0) {
      std::string reported = filter.WantsBareNames() ? std::string(name) : NodePath(*child);
      target.AddIfNew(reported.c_str(), 0, 0, 0);
    }
  }
  if (node.Archive) {
    node.Archive->Enumerate(target, filter);
  }
}

// Depth first, a node before its children. The path must already be normalized, since only the
// archive's side is normalized here.
CZipArchive* FindInNode(const CZipMountNode& node, const std::string& path) {
  if (node.Archive &&
      (CompareNoCaseText(Normalized(node.Archive->GetPath().c_str()).c_str(), path.c_str()) == 0 ||
       CompareNoCaseText(Normalized(node.Archive->GetHostPath().GetText()).c_str(), path.c_str()) == 0)) {
    return node.Archive.get();
  }
  for (const auto& child : node.Children) {
    if (CZipArchive* found = FindInNode(*child, path)) {
      return found;
    }
  }
  return nullptr;
}

std::string WithoutDotSlash(std::string path) {
  // Repeats so that "././a" becomes "a"; the size test leaves a bare "./" alone, so stripping
  // never empties the text.
  while (path.size() > 2 && path[0] == '.' && path[1] == '/') {
    path.erase(0, 2);
  }
  return path;
}

// Archive names of the append writer: a mounted archive, or a file inside the data folder.
bool IsAcceptedArchiveName(const std::string& name) {
  if (CZipFileSystem::Get().FindArchiveByPath(name.c_str()) != nullptr) {
    return true;
  }
  std::string path = WithoutDotSlash(name);
  if (!IsContainedName(path.data(), path.size())) {
    return false;
  }
  std::string data = WithoutDotSlash(Normalized(GetDataFolder()));
  while (!data.empty() && data.back() == '/') {
    data.pop_back();
  }
  // The data folder is the current folder, so the containment test above is enough.
  if (data.empty() || data == ".") {
    return true;
  }
  if (!IsContainedName(data.data(), data.size())) {
    return false;
  }
  // The slash keeps "database/x.zip" from matching the folder "data", and the size test below
  // requires something after the folder: "data/x.zip" passes, "data/" does not.
  data += '/';
  return path.size() > data.size() && StartsWithNoCase(path, data.c_str(), data.size());
}

}  // namespace

// Finds one start node per root and leaves the rest to EnumerateNode. For "levels/one/" with an
// archive on levels only, the start is levels, because that archive may hold entries for the
// deeper folder even though the tree has no node for it.
void CZipFileSystem::EnumerateInArchives(CFileNameSet& target, const CFileTypeFilter& filter) {
  std::string folder = Normalized(filter.GetFolder());
  for (size_t i = m_Roots.size(); i-- > 0;) {
    CZipMountNode* node = m_Roots[i].get();
    CZipMountNode* start = node->Archive ? node : nullptr;
    size_t from = 0;
    for (size_t slash = folder.find('/'); slash != std::string::npos && node != nullptr;
         slash = folder.find('/', from)) {
      node = node->FindChild(folder.c_str() + from, static_cast<uint32_t>(slash - from));
      if (node != nullptr && node->Archive) {
        start = node;
      }
      from = slash + 1;
    }
    // No archive lies along the path, so the walk starts at the folder's own node to reach
    // archives mounted below it. It stays null when the tree lacks that folder.
    if (start == nullptr) {
      start = node;
    }
    if (start != nullptr) {
      EnumerateNode(*start, target, filter);
    }
  }
}

// Goes from the first root to the last, the reverse of name lookups, so a file mounted twice gives
// its earlier mount. The tree keeps ownership, and CloseAll invalidates the pointer.
CZipArchive* CZipFileSystem::FindArchiveByPath(const char* path) const {
  std::string normal = Normalized(path);
  for (const auto& root : m_Roots) {
    if (CZipArchive* found = FindInNode(*root, normal)) {
      return found;
    }
  }
  return nullptr;
}

void CZipFileSystem::CloseAll() { m_Roots.clear(); }

CFileStream* CZipFileSystem::OpenArchiveWriter(const char* archiveName, const char* entryName) {
  if (archiveName == nullptr || entryName == nullptr) {
    return nullptr;
  }
  std::string archive = Normalized(archiveName);
  std::string entry = Normalized(entryName);
  // A ';' is refused because it separates the two parts of an "archive;entry" name, and a final
  // '/' would name a folder.
  if (entry.size() > 255 || entry.find(';') != std::string::npos || entry.back() == '/' ||
      !IsContainedName(entry.data(), entry.size()) || !IsAcceptedArchiveName(archive)) {
    return nullptr;
  }
  // A mounted archive with streams or a pending directory would be overwritten under them.
  CZipArchive* mounted = FindArchiveByPath(archive.c_str());
  if (mounted != nullptr && (mounted->HasOpenStreams() || mounted->IsModified())) {
    return nullptr;
  }
  auto stream = std::make_unique<CZipAppendStream>();
  // The checks used the normalized archive name, but the file is opened by the name as given.
  if (!stream->Open(archiveName, entry.c_str())) {
    return nullptr;
  }
  // The caller owns the stream from here; until now a failed open would have freed it.
  return stream.release();
}

CFileStream* OpenArchiveWriter(const char* archiveName, const char* entryName) {
  return CZipFileSystem::Get().OpenArchiveWriter(archiveName, entryName);
}

// The order of mounting sets the precedence, since later roots are searched first: program file or
// data archive, then the GVK archives, then the folder's zip files. It must run before anything
// turns the archives switch on, or the process exits.
void InitFileSystem(const char* dataFolder, bool skipArchives, bool skipFolderArchives) {
  if (IsArchivesSwitchOn()) {
    port::PortExitProcess(-1);
  }
  const char* data = dataFolder != nullptr ? dataFolder : "";
  CZipFileSystem& zip = CZipFileSystem::Get();
  if (!skipArchives) {
    // GVK archives are looked for in the current folder, so the real data folder is set only after
    // they are mounted.
    SetDataFolder(".");
    CFileTypeFilter gvk;
    gvk.InitForExtension("", "GVK");
    CFileCounter counter;
    uint32_t count = EnumerateFiles(counter, gvk, 0);
    // The first pass counts and the second fills the slots: 3 names take 3 * 80 + 1 = 241 bytes,
    // and name 2 starts at 160. The extra byte keeps the buffer from being empty when nothing was
    // found.
    std::vector<char> slots(static_cast<size_t>(count) * kGvkSlot + 1);
    count = EnumerateIntoArray(gvk, slots.data(), nullptr, kGvkSlot, count, 0);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
      names.emplace_back(slots.data() + static_cast<size_t>(i) * kGvkSlot);
    }
    // Sorting makes precedence independent of the order in which files are enumerated; the archive
    // that sorts last becomes the last root and wins.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return CompareNoCaseText(a.c_str(), b.c_str()) < 0;
    });

    std::vector<char> module(4096);
    bool mounted = GetModuleFilePath(module.data(), static_cast<uint32_t>(module.size())) &&
                   zip.AddArchive(module.data(), true, false, "/", false, kOpenUnchangedName);
    // Tried in turn only while nothing is mounted, so for "game" an opened "game.ZIP" keeps
    // "game.DAT" out.
    for (const char* extension : {".ZIP", ".DAT"}) {
      if (!mounted) {
        std::string name = std::string(data) + extension;
        mounted = zip.AddArchive(name.c_str(), true, false, "/", false, kOpenUnchangedName);
      }
    }
    if (mounted) {
      SetArchivesSwitch(true);
    }
    for (const std::string& name : names) {
      // A GVK archive that fails to open is skipped without a report, unlike the zip files below.
      if (zip.AddArchive(name.c_str(), true, false, "/", false, kOpenUnchangedName)) {
        SetArchivesSwitch(true);
      }
    }
  }
  // Must come before the zip search, which works on the data folder, and is also needed when
  // skipArchives left out the block above.
  SetDataFolder(data);
  if (skipFolderArchives) {
    return;
  }
  CLoadingMessages& console = GetLoadingMessages();
  console.DrawMessage("Enumerating Zip Files", true);
  CStringList archives;
  CFileTypeFilter filter;
  filter.InitForExtension("", "zip");
  archives.FillWithFiles(filter, 0);
  if (archives.GetCount() == 0) {
    console.DrawMessage("No zip files found", true);
    return;
  }
  console.DrawMessage("Opening Zip Files and Retreiving File Lists", true);
  for (int32_t i = 0; i < archives.GetCount(); ++i) {
    std::string name = archives.GetText(i);
    // Drops the four characters of ".zip": "Levels.zip" has 10, so the first 6 give "Levels/".
    std::string prefix = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "/";
    // Only the first zip file asks for a new root; the others join it through m_Roots.back(),
    // which keeps them out of the last GVK root. Loading is deferred, so a damaged directory may
    // show only on first use.
    if (!zip.AddArchive(name.c_str(), i == 0, true, prefix.c_str(), true, 0)) {
      FatalZipReport("Bad Zip file", "Unable to open zip file %s %s . May be damaged file.", prefix.c_str(),
                     name.c_str());
    }
    SetArchivesSwitch(true);
  }
  console.DrawMessage("Done Opening Zip Files and Retreiving File Lists", true);
}
