// Reading 2,000 small entries of a stored zip by name: through CFile_Open with the default
// reading flags (the open policy looks for a loose file first, then the mounted archives),
// against libzip's zip_fopen by name, once reading to the end (where it checks the CRC) and
// once reading exactly the entry's size (no check), and with the two folder checks an open
// through the policy would make without change notices (see TwoFolderStats).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <zip.h>

#include "core/File.h"
#include "core/FileOpen.h"
#include "core/ZipFileSystem.h"

namespace {

constexpr int kEntries = 2000;

struct Archive {
  ~Archive() {
    if (zip != nullptr) zip_discard(zip);
    CloseArchives();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  std::string folder, path;
  std::vector<std::string> names;
  std::vector<std::string> contents;
  zip_t* zip = nullptr;
  bool ok = false;
};

// A temporary folder holding Data.ZIP (every entry stored) and an empty Data folder, mounted
// once for the whole program.
Archive& GetArchive() {
  static Archive a;
  static bool made = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    a.folder = pattern;
    std::filesystem::create_directories(a.folder + "/Data");
    a.path = a.folder + "/Data.ZIP";
    int error = 0;
    zip_t* writer = zip_open(a.path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (writer == nullptr) return false;
    for (int i = 0; i < kEntries; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "Levels/Pack%02d/Entry%04d.txt", i % 20, i);
      a.names.push_back(name);
      a.contents.push_back(std::string(100 + (i * 37) % 400, static_cast<char>('a' + i % 26)));
    }
    for (int i = 0; i < kEntries; ++i) {
      zip_source_t* source = zip_source_buffer(writer, a.contents[i].data(), a.contents[i].size(), 0);
      const zip_int64_t index = zip_file_add(writer, a.names[i].c_str(), source, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(writer, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(writer) != 0) return false;
    std::filesystem::current_path(a.folder);
    InitFileSystem("Data", false, true);
    a.zip = zip_open(a.path.c_str(), ZIP_RDONLY, &error);
    a.ok = a.zip != nullptr;
    return true;
  }();
  (void)made;
  return a;
}

void Finish(benchmark::State& state, size_t bytes) {
  state.counters["entries/s"] =
      benchmark::Counter(double(kEntries) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
}

void EngineOpenByName(benchmark::State& state) {
  Archive& a = GetArchive();
  if (!a.ok) return state.SkipWithError("no archive");
  std::vector<char> buffer(4096);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& name : a.names) {
      CFile file;
      if (!CFile_Open(file, name.c_str(), kOpenRead))
        return state.SkipWithError(("cannot open " + name).c_str());
      bytes += file.Read(buffer.data(), file.GetSize());
    }
    benchmark::DoNotOptimize(bytes);
  }
  Finish(state, bytes);
  state.SetLabel("no system call for the loose-file misses: watched folder listings");
}
BENCHMARK(EngineOpenByName)->Unit(benchmark::kMillisecond);

// Reads to the end of the entry, where libzip compares the CRC of what it read.
void LibzipOpenByName(benchmark::State& state) {
  Archive& a = GetArchive();
  if (!a.ok) return state.SkipWithError("no archive");
  std::vector<char> buffer(4096);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& name : a.names) {
      zip_file_t* file = zip_fopen(a.zip, name.c_str(), 0);
      if (file == nullptr) return state.SkipWithError(("cannot open " + name).c_str());
      zip_int64_t n;
      while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) bytes += static_cast<size_t>(n);
      if (n < 0 || zip_fclose(file) != 0) return state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(bytes);
  }
  Finish(state, bytes);
}
BENCHMARK(LibzipOpenByName)->Unit(benchmark::kMillisecond);

// libzip 1.7 has no whole-entry read without its CRC layer: this reads exactly the entry's size
// and closes before the end-of-data read, so the CRC is never compared (the running crc32 of
// the few hundred bytes still costs its few nanoseconds).
void LibzipOpenByNameNoCrc(benchmark::State& state) {
  Archive& a = GetArchive();
  if (!a.ok) return state.SkipWithError("no archive");
  std::vector<char> buffer(4096);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& name : a.names) {
      zip_stat_t stat;
      if (zip_stat(a.zip, name.c_str(), ZIP_STAT_SIZE, &stat) != 0)
        return state.SkipWithError(("cannot find " + name).c_str());
      zip_file_t* file = zip_fopen(a.zip, name.c_str(), 0);
      if (file == nullptr) return state.SkipWithError(("cannot open " + name).c_str());
      const zip_int64_t n = zip_fread(file, buffer.data(), stat.size);
      zip_fclose(file);
      if (n != static_cast<zip_int64_t>(stat.size)) return state.SkipWithError("read failed");
      bytes += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(bytes);
  }
  Finish(state, bytes);
}
BENCHMARK(LibzipOpenByNameNoCrc)->Unit(benchmark::kMillisecond);

// What the loose-file misses would cost if each open asked the two folders it looks in (the
// data path's and the current one) whether they changed since their listings were read: one
// stat each. The open policy asks neither while no change notice is pending (the folders are
// watched, and a notice arrives before the call that made the change returns, see
// port/FileSystem.cpp), so EngineOpenByName makes no system call but the entry's reads;
// these rows keep that saving visible beside libzip.
void TwoFolderStats(benchmark::State& state) {
  Archive& a = GetArchive();
  if (!a.ok) return state.SkipWithError("no archive");
  struct stat info;
  int found = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) {
      found += ::stat("Data", &info) == 0;
      found += ::stat(".", &info) == 0;
    }
    benchmark::DoNotOptimize(found);
  }
  Finish(state, 0);
}
BENCHMARK(TwoFolderStats)->Unit(benchmark::kMillisecond);

void LibzipOpenByNamePlusFolderStats(benchmark::State& state) {
  Archive& a = GetArchive();
  if (!a.ok) return state.SkipWithError("no archive");
  std::vector<char> buffer(4096);
  struct stat info;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& name : a.names) {
      if (::stat("Data", &info) != 0 || ::stat(".", &info) != 0) return state.SkipWithError("no folder");
      zip_file_t* file = zip_fopen(a.zip, name.c_str(), 0);
      if (file == nullptr) return state.SkipWithError(("cannot open " + name).c_str());
      zip_int64_t n;
      while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) bytes += static_cast<size_t>(n);
      if (n < 0 || zip_fclose(file) != 0) return state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(bytes);
  }
  Finish(state, bytes);
}
BENCHMARK(LibzipOpenByNamePlusFolderStats)->Unit(benchmark::kMillisecond);

}  // namespace
