/*
 * Walks a folder tree on disk, then asks the mounted archives, and hands each matching name to a
 * set that refuses names it already holds. EnumerateFiles joins the data folder to the filter's
 * folder, works out which tree the walk may stay in, and starts a recursive walk that shares one
 * record of visited folders. The archives are asked second, with the caller's own filter, and only
 * while the archives switch is on. EnumerateIntoArray runs the same path into fixed slots of a
 * caller's buffer.
 */
#include "core/FileEnumeration.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CharRoutines.h"
#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/Profiling.h"
#include "port/FileSystem.h"

namespace {

CProfileZone g_EnumerateZone("EnumerateFiles");
CProfileZone g_EnumerateDiskZone("EnumerateFilesNormal");
CProfileZone g_EnumerateZipZone("EnumerateFilesZip");

bool StartsWithNoCase(const char* text, const char* prefix) {
  size_t length = std::strlen(prefix);
  // A text shorter than the prefix is refused before the comparison runs.
  return std::strlen(text) >= length && CompareNoCaseTextN(text, prefix, static_cast<uint32_t>(length)) == 0;
}

const char* WithoutDot(const char* extension) {
  if (extension == nullptr) {
    return "";
  }
  // Only one dot is dropped, so "txt" and ".txt" give the same extension.
  return extension[0] == '.' ? extension + 1 : extension;
}

// A walk stays inside one tree (the data folder's, or the start folder's when the walk
// starts elsewhere) and enters each folder once, however links reach it: a link to "/"
// or back to a parent would otherwise never end.
struct WalkBounds {
  std::string Root;  // canonical path of the tree; empty: walk nothing
  // Device and inode pairs, so one folder reached under two names still counts as one.
  std::set<std::pair<uint64_t, uint64_t>> Visited;
};

bool IsInside(const std::string& path, const std::string& root) {
  // The character after the root must be a slash: with root "/data", "/data2/x" matches the first
  // five characters but has '2' at index 5 and is outside. "/" needs its own case because it
  // already ends in the slash.
  return root == "/" || path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

bool HasParentStep(const std::string& path) {
  // Separators are unified first, so a backslash form is caught too. Only a whole step counts:
  // "a/../b" does, "a..b" does not.
  std::string normal = port::NormalizeSeparators(path.c_str());
  return normal == ".." || normal.rfind("../", 0) == 0 || normal.find("/../") != std::string::npos ||
         (normal.size() >= 3 && normal.compare(normal.size() - 3, 3, "/..") == 0);
}

// The start folder is named inside the data folder (it was made from it, or begins with
// it): the data folder's tree bounds the walk, and a start folder that is itself a link out
// of it is not walked.
WalkBounds BoundsFor(const std::string& start, bool madeFromDataFolder) {
  WalkBounds bounds;
  std::string dataFolder = port::NormalizeSeparators(GetDataFolder());
  // Without its trailing slashes the data folder's length is the index where a start folder inside
  // it must have a slash: "assets/" becomes "assets", and "assets/maps/" has '/' at index 6.
  while (!dataFolder.empty() && dataFolder.back() == '/') {
    dataFolder.pop_back();
  }
  std::string startFolder = port::NormalizeSeparators(start.empty() ? "." : start.c_str());
  // A start with a parent step is never held to the data folder's tree; its own canonical path
  // becomes the root instead.
  bool inside = !HasParentStep(startFolder);
  if (inside && !madeFromDataFolder && !dataFolder.empty() && dataFolder != ".") {
    inside = startFolder.size() > dataFolder.size() && startFolder[dataFolder.size()] == '/' &&
             CompareNoCaseTextN(startFolder.c_str(), dataFolder.c_str(),
                                static_cast<uint32_t>(dataFolder.size())) == 0;
  } else if (inside && !madeFromDataFolder) {
    // Here the data folder is empty or ".", so any start that is not rooted counts as inside.
    inside = startFolder[0] != '/';
  }
  std::string startReal = port::CanonicalPath(startFolder.c_str());
  if (startReal.empty()) {
    // The root is still empty, which EnumerateFiles takes as nothing to walk.
    return bounds;
  }
  if (inside) {
    std::string root = port::CanonicalPath(dataFolder.empty() ? "." : dataFolder.c_str());
    if (root.empty() || !IsInside(startReal, root)) {
      return bounds;
    }
    bounds.Root = root;
  } else {
    bounds.Root = startReal;
  }
  uint64_t device = 0, inode = 0;
  if (port::GetFileIdentity(startFolder.c_str(), device, inode)) {
    // Recording the start folder keeps a link back to it from listing it a second time.
    bounds.Visited.insert({device, inode});
  }
  return bounds;
}

// The disk walk; filter's folder is a host path and cut characters are taken off the
// front of every reported path.
void WalkDisk(CFileNameSet& target, const CFileTypeFilter& filter, size_t cut, WalkBounds& bounds) {
  std::string folder = filter.GetFolder();
  // Keeps the folder up to its last separator; anything after that is not part of the walk.
  std::string d(folder, 0, static_cast<size_t>(GetFileNamePart(folder.c_str()) - folder.c_str()));
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(d.empty() ? "." : d.c_str(), entries)) {
    return;
  }
  // Sorting makes the reported order independent of the order in which the folder was listed.
  std::sort(entries.begin(), entries.end(), [](const port::FolderEntry& a, const port::FolderEntry& b) {
    return CompareNoCaseText(a.Name.c_str(), b.Name.c_str()) < 0;
  });
  std::string reportedFolder = cut < d.size() ? d.substr(cut) : std::string();
  const char* prefix = filter.GetNamePrefix();
  // A filter without extensions still needs one pass, made with the empty extension.
  uint32_t extensionCount = std::max<uint32_t>(filter.GetExtensionCount(), 1);
  // Extensions form the outer loop, so all matches of the first come before those of the second
  // within a folder.
  for (uint32_t e = 0; e < extensionCount; ++e) {
    const char* extension = filter.GetExtensionCount() > 0 ? filter.GetExtension(e).GetText() : "";
    for (const port::FolderEntry& entry : entries) {
      const char* name = entry.Name.c_str();
      // The length test keeps prefix and extension from sharing characters: prefix "map.t" with
      // "txt" needs 5 + 4 = 9 characters, so "map.txt" is left out.
      if (entry.IsFolder != filter.ListsFolders() || entry.IsSpecial || name[0] == '.' ||
          !StartsWithNoCase(name, prefix) ||
          std::strlen(name) < std::strlen(prefix) + (extension[0] != 0 ? std::strlen(extension) + 1 : 0) ||
          !NameHasExtension(name, extension)) {
        continue;
      }
      std::string reported = filter.WantsBareNames() ? entry.Name : reportedFolder + entry.Name;
      // A size that does not fit 32 bits is reported as the largest value instead of wrapping to a
      // small one.
      uint32_t size = entry.Size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.Size);
      target.AddIfNew(reported.c_str(), size, static_cast<uint32_t>(entry.WriteTime),
                      static_cast<uint32_t>(entry.WriteTime >> 32));
    }
  }
  uint32_t mode = filter.GetRecursionMode();
  if (mode != 0 && mode != 1) {
    return;
  }
  bool skipCache = !filter.ListsFolders() && filter.GetExtensionCount() == 1 &&
                   CompareNoCaseText(filter.GetExtension(0).GetText(), "ZIP") == 0;
  // Subfolders come after the folder's own names, each finished completely before the next.
  for (const port::FolderEntry& entry : entries) {
    const char* name = entry.Name.c_str();
    if (!entry.IsFolder || name[0] == '.' || std::strchr(name, '.') != nullptr ||
        (mode == 1 && name[0] == '-') || (skipCache && CompareNoCaseText(name, "cache") == 0)) {
      continue;
    }
    std::string below = d + entry.Name + "/";
    if (entry.IsLink && !IsInside(port::CanonicalPath(below.c_str()), bounds.Root)) {
      continue;
    }
    // The insert fails for a folder already entered anywhere in this walk, since bounds is passed
    // by reference through the recursion.
    if (!bounds.Visited.insert({entry.Device, entry.Inode}).second) {
      continue;
    }
    CFileTypeFilter copy = filter;
    // The filter keeps only the pointer, so the string must live until the recursive call returns.
    copy.SetFolder(below.c_str());
    WalkDisk(target, copy, cut, bounds);
  }
}

}  // namespace

bool NameHasExtension(const char* name, const char* extension) {
  if (extension == nullptr || extension[0] == 0) {
    return true;
  }
  size_t nameLength = std::strlen(name);
  size_t length = std::strlen(extension);
  // The length check comes first and keeps the index of the dot in range: for "a.txt" and "txt" it
  // is 5 - 3 - 1 = 1.
  return nameLength > length && name[nameLength - length - 1] == '.' &&
         CompareNoCaseText(name + nameLength - length, extension) == 0;
}

bool CFileNameSet::AddIfNew(const char* name, uint32_t size, uint32_t timeLow, uint32_t timeHigh) {
  if (Contains(name)) {
    return false;
  }
  Add(name, CFileInformation{size, timeLow, timeHigh});
  return true;
}

void CFileCounter::Add(const char*, const CFileInformation&) { ++m_Count; }
bool CFileCounter::Contains(const char*) { return false; }

CFixedNameArray::CFixedNameArray(char* names, uint32_t* values, uint32_t stride, uint32_t capacity,
                                 uint32_t longest)
    : m_Capacity(capacity), m_Longest(longest), m_Names(names), m_Values(values), m_Stride(stride) {}

void CFixedNameArray::Add(const char* name, const CFileInformation& information) {
  // Tested before the length, so a name that would be dropped anyway cannot end the program.
  if (m_NextIndex >= m_Capacity) {
    return;
  }
  size_t length = std::strlen(name);
  if (m_Names != nullptr && m_Longest != 0 && length > m_Longest) {
    DString text;
    text.Format("\"%s\" is an illegal file name because it is more than %d characters long", name,
                static_cast<int>(m_Longest));
    ExitWithFatalDataError("Illegal file name", text.GetText());
  }
  if (m_Names != nullptr && m_Stride != 0) {
    char* slot = m_Names + static_cast<size_t>(m_NextIndex) * m_Stride;
    // Leaves room for the terminator: a stride of 8 stores at most 7 characters.
    size_t copied = std::min<size_t>(length, m_Stride - 1);
    std::memcpy(slot, name, copied);
    slot[copied] = 0;
  }
  if (m_Values != nullptr) {
    m_Values[m_NextIndex] = information.Size;
  }
  ++m_NextIndex;
  ++m_Count;
}

bool CFixedNameArray::Contains(const char* name) {
  // Without a name buffer there is nothing to compare with, so repeated names are accepted and
  // counted again.
  if (m_Names == nullptr || m_Stride == 0) {
    return false;
  }
  for (uint32_t i = 0; i < m_NextIndex; ++i) {
    if (CompareNoCaseText(m_Names + static_cast<size_t>(i) * m_Stride, name) == 0) {
      return true;
    }
  }
  return false;
}

// Recursion mode and name form keep their earlier values. The folder is held by pointer, so the
// caller's string must outlive the filter.
void CFileTypeFilter::InitForExtension(const char* folder, const char* extension) {
  m_FolderMode = 0;
  m_Folder = folder;
  m_NamePrefix = "";
  m_ExtensionCount = 1;
  m_Extensions[0].SetText(WithoutDot(extension));
}

void CFileTypeFilter::InitForFolders(const char* folder, bool dashPrefix) {
  m_FolderMode = 1;
  m_Folder = folder;
  m_NamePrefix = dashPrefix ? "-" : "";
  // One empty extension matches every name, which leaves the choice to the prefix.
  m_ExtensionCount = 1;
  m_Extensions[0].SetText("");
}

void CFileTypeFilter::AddExtension(const char* extension) {
  // After an Init call one slot is taken, so four more extensions fit.
  if (m_ExtensionCount < kMaxExtensions) {
    m_Extensions[m_ExtensionCount++].SetText(WithoutDot(extension));
  }
}

uint32_t EnumerateFiles(CFileNameSet& target, const CFileTypeFilter& filter, uint32_t flags) {
  CProfileZoneScope zone(g_EnumerateZone);
  CFileTypeFilter copy = filter;
  std::string folder;
  size_t cut = 0;
  if ((flags & kOpenUnchangedName) == 0) {
    folder = GetDataFolder();
    std::string dataFolder = folder;
    if (folder.empty()) {
      folder = filter.GetFolder();
    } else {
      if (folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
      }
      // The length to cut from reported names: "data" becomes "data/", cut is 5, and
      // "data/maps/a.txt" is reported as "maps/a.txt".
      cut = folder.size();
      folder += filter.GetFolder();
    }
    copy.SetFolder(folder.c_str());
  }
  {
    CProfileZoneScope diskZone(g_EnumerateDiskZone);
    std::string start = copy.GetFolder();
    start.resize(static_cast<size_t>(GetFileNamePart(start.c_str()) - start.c_str()));
    WalkBounds bounds = BoundsFor(start, cut > 0);
    if (!bounds.Root.empty()) {
      WalkDisk(target, copy, cut, bounds);
    }
  }
  if (IsArchivesSwitchOn()) {
    CProfileZoneScope zipZone(g_EnumerateZipZone);
    GetArchiveProvider().EnumerateInArchives(target, filter);
  }
  return target.Count();
}

uint32_t EnumerateIntoArray(const CFileTypeFilter& filter, char* names, uint32_t* values, uint32_t stride,
                            uint32_t capacity, uint32_t flags) {
  // A stride of 64 allows 63 characters. A stride of 0 stores no names, but sizes and the count
  // are still kept.
  CFixedNameArray target(names, values, stride, capacity, stride > 0 ? stride - 1 : 0);
  return EnumerateFiles(target, filter, flags);
}
