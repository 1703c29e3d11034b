/*
 * Gives the harnesses a temporary working folder, file helpers and a record of the memory each run
 * leaves behind. Start enters the folder, installs the allocator hooks and answers message boxes
 * and exit requests, the latter by throwing. Between BeginTracking and EndTracking the hooks keep
 * the set of blocks the main thread still holds, and after a requested exit those are withheld
 * from the leak report. When seeds are asked for, Start writes them and ends the process before
 * any hook is installed.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unordered_set>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include "port/Exit.h"
#include "port/MessageBox.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

std::string g_Folder;
std::thread::id g_MainThread;
bool g_Tracking = false;
// Changing the set allocates and frees memory itself, which would call the hooks again without
// end.
thread_local bool t_InHook = false;
std::unordered_set<const volatile void*>* g_Live = nullptr;

// Only the main thread is recorded, so the set needs no lock.
void OnMalloc(const volatile void* pointer, size_t) {
  if (!g_Tracking || t_InHook || std::this_thread::get_id() != g_MainThread) return;
  t_InHook = true;
  g_Live->insert(pointer);
  t_InHook = false;
}

void OnFree(const volatile void* pointer) {
  if (!g_Tracking || t_InHook || std::this_thread::get_id() != g_MainThread) return;
  t_InHook = true;
  g_Live->erase(pointer);
  t_InHook = false;
}

int AnswerBox(const char*, const char*, uint32_t) { return port::IDOK; }

void ThrowExit(int code) { throw ExitRequested{code}; }

void RemoveFolder() {
  std::error_code ec;
  // Leaves the folder before deleting it, and takes error codes so that nothing is thrown during
  // exit.
  fs::current_path("/", ec);
  if (!g_Folder.empty()) fs::remove_all(g_Folder, ec);
}

}  // namespace

void Start(void (*writeSeeds)(const std::string& folder)) {
  if (const char* seeds = std::getenv("TROVEL_FUZZ_SEEDS")) {
    // Made absolute before the current folder changes, or a relative path would lead into the
    // temporary one.
    std::string folder = fs::absolute(seeds).string();
    fs::create_directories(folder);
    std::string pattern = (fs::temp_directory_path() / "trovel-seeds-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(2);
    g_Folder = pattern;
    fs::current_path(g_Folder);
    writeSeeds(folder);
    RemoveFolder();
    std::exit(0);
  }
  std::string pattern = (fs::temp_directory_path() / "trovel-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  g_Folder = pattern;
  fs::current_path(g_Folder);
  std::atexit(RemoveFolder);
  g_MainThread = std::this_thread::get_id();
  g_Live = new std::unordered_set<const volatile void*>;
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  port::SetMessageBoxSink(AnswerBox);
  port::SetExitHook(ThrowExit);
}

void BeginTracking() {
  if (g_Live == nullptr) return;
  t_InHook = true;
  g_Live->clear();
  t_InHook = false;
  g_Tracking = true;
}

void EndTracking(bool exited) {
  if (g_Live == nullptr) return;
  // Switched off first, so that the set no longer changes while it is walked.
  g_Tracking = false;
  if (exited) {
    for (const volatile void* pointer : *g_Live) __lsan_ignore_object(const_cast<const void*>(pointer));
  }
  t_InHook = true;
  g_Live->clear();
  t_InHook = false;
}

void WriteFile(const std::string& name, const void* bytes, size_t size) {
  fs::path path(name);
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void Remove(const std::string& name) {
  std::error_code ec;
  fs::remove_all(name, ec);
}

void WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(fs::path(folder) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
