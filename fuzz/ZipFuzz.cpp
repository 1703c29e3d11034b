// Zip archive directories: the input mounted as a program-folder archive and as a data-folder
// archive, every name listed and read, one entry rewritten in place.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/File.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/StringList.h"
#include "core/ZipFileSystem.h"
#include "core/ZipTestArchives.h"

namespace {

void WriteSeeds(const std::string& folder) {
  ziptest::Entry extra{"sub/e.txt", "extra fields"};
  // The two extra fields differ in length (9 and 5), so the start of the entry's data can't be
  // worked out from the central directory's length; the local header's own has to be used.
  extra.LocalExtra = std::string(9, 'L');
  extra.CentralExtra = std::string(5, 'C');
  fuzz::WriteSeed(folder, "three.zip", ziptest::Build({{"a.txt", "alpha"}, {"B.TGA", "bravo!"}, extra}));
  fuzz::WriteSeed(folder, "folders.zip",
                  ziptest::Build({{"Levels/a.txt", "one"}, {"Levels/-old/b.txt", "two"}, {"x/y/z.dat", ""}}));
  fuzz::WriteSeed(folder, "empty.zip", ziptest::Build({}));
}

// Returns the names sorted and without duplicates, whatever order the list was filled in, and as a
// copy that later file writes can't disturb.
std::set<std::string> List(bool folders) {
  CStringList list;
  CFileTypeFilter filter;
  if (folders) {
    filter.InitForFolders("", false);
  } else {
    filter.InitForExtension("", "");
  }
  // Set after either branch, so both listings run with the same flags.
  filter.SetFlags(0);
  list.FillWithFiles(filter, 0);
  std::set<std::string> names;
  for (int32_t i = 0; i < list.GetCount(); ++i) names.insert(list.GetText(i));
  return names;
}

void ReadWhole(const std::string& name) {
  CFile file;
  if (!CFile_Open(file, name.c_str(), kOpenRead)) return;
  // The size comes from the archive and may be far larger than the input, so the buffer stops at 1
  // MiB.
  std::string bytes(std::min<uint32_t>(file.GetSize(), 1 << 20), '\0');
  file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Reads across the end when fewer than 16 bytes remain: a 10-byte file is sought to 5 and asked
  // for 16.
  file.Seek(file.GetSize() / 2);
  char tail[16];
  file.Read(tail, sizeof tail);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  SetDataFolder("Data");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Archives from the input before must be closed before their files are removed and overwritten.
  CloseArchives();
  fuzz::Remove("Data");
  fuzz::WriteFile("Fuzz.GVK", data, size);
  fuzz::WriteFile("Data/Fuzz.zip", data, size);
  fuzz::Run([&] {
    InitFileSystem("Data", false, false);
    std::set<std::string> names = List(false);
    for (const std::string& name : names) ReadWhole(name);
    for (const std::string& name : List(true)) (void)name;
    // Every entry of the data-folder archive, by its own directory.
    if (CZipArchive* archive = CZipFileSystem::Get().FindArchiveByPath("Data/Fuzz.zip")) {
      // The directory has to be loaded before its entries are counted. Each is then opened by its
      // full name, through the ordinary file lookup and not by index.
      archive->EnsureLoaded();
      for (uint32_t i = 0; i < archive->GetEntryCount(); ++i) ReadWhole(archive->GetEntry(i).FullName);
    }
    for (const std::string& name : names) {
      // Searching backwards from position 0 tests the prefix only: "Fuzz/a.txt" matches,
      // "x/Fuzz/a.txt" does not. The first match in sorted order is the one rewritten.
      if (name.rfind("Fuzz/", 0) == 0) {
        CFile file;
        if (CFile_Open(file, name.c_str(), kOpenWrite | kOpenCreate)) {
          file.Write("rewritten", 9);
          // Closed before the name is opened again, so the read sees a finished write.
          file.Close();
        }
        ReadWhole(name);
        break;
      }
    }
  });
  fuzz::Run([] { CloseArchives(); });
  return 0;
}
