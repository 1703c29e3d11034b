/*
 * Gives tests a folder of their own and a way to observe message boxes and exits. A TempDataFolder
 * switches the process's current folder for its lifetime, so it affects all code that uses
 * relative names. FatalCapture objects share one set of globals, and a depth count lets them nest.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <unistd.h>

#include "port/Exit.h"
#include "port/MessageBox.h"
#include "port/ModulePath.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// A death test's child started anew ends with _Exit and never removes its folder: it makes
// it inside the folder of the test that started it, which goes with that test.
constexpr const char* kStartersFolder = "TROVEL_TEST_STARTERS_FOLDER";

// The flag is set only in a death test's child. If the named folder no longer exists, the system's
// temporary folder is used.
fs::path TemporaryRoot() {
  if (!GTEST_FLAG_GET(internal_run_death_test).empty())
    if (const char* starter = std::getenv(kStartersFolder); starter != nullptr && fs::is_directory(starter))
      return starter;
  return fs::temp_directory_path();
}

}  // namespace

TempDataFolder::TempDataFolder() {
  m_Previous = fs::current_path().string();
  // mkdtemp replaces the six X's in place with a unique ending, so the pattern must be writable.
  std::string pattern = (TemporaryRoot() / "trovel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  m_Path = pattern;
  // Through the port, which keeps its folder listings of relative names right.
  if (!port::SetCurrentFolder(m_Path.c_str())) throw std::runtime_error("cannot enter the temporary folder");
  // Only the first folder sets the variable, and the member remembers this so that a nested folder
  // does not unset it.
  if (GTEST_FLAG_GET(internal_run_death_test).empty() && std::getenv(kStartersFolder) == nullptr) {
    setenv(kStartersFolder, m_Path.c_str(), 1);
    m_bNamedForChildren = true;
  }
}

TempDataFolder::~TempDataFolder() {
  std::error_code ec;
  // The process leaves the folder before it is removed. The error code keeps remove_all from
  // throwing out of the destructor.
  port::SetCurrentFolder(m_Previous.c_str());
  fs::remove_all(m_Path, ec);
  if (m_bNamedForChildren) unsetenv(kStartersFolder);
}

std::string TempDataFolder::File(const std::string& relative) const { return m_Path + "/" + relative; }

void TempDataFolder::Write(const std::string& relative, const std::string& bytes) const {
  fs::path path = File(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string; Exists tells the two apart.
std::string TempDataFolder::Read(const std::string& relative) const {
  std::ifstream in(File(relative), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool TempDataFolder::Exists(const std::string& relative) const { return fs::exists(File(relative)); }

namespace {

std::vector<CapturedBox> g_Boxes;
int g_Answer = port::IDOK;
int g_Depth = 0;
port::MessageBoxSink g_PreviousSink = nullptr;
port::ExitHook g_PreviousHook = nullptr;

int RecordBox(const char* title, const char* text, uint32_t type) {
  g_Boxes.push_back({title, text, type});
  return g_Answer;
}

void ThrowExit(int code) { throw ExitRequested{code}; }

}  // namespace

// Only the outermost capture resets the record and installs the hooks. An inner one sees the boxes
// already recorded and keeps the current answer.
FatalCapture::FatalCapture() {
  if (g_Depth++ == 0) {
    g_Boxes.clear();
    g_Answer = port::IDOK;
    g_PreviousSink = port::SetMessageBoxSink(RecordBox);
    g_PreviousHook = port::SetExitHook(ThrowExit);
  }
}

// The earlier sink and hook return only when the last capture ends.
FatalCapture::~FatalCapture() {
  if (--g_Depth == 0) {
    port::SetMessageBoxSink(g_PreviousSink);
    port::SetExitHook(g_PreviousHook);
  }
}

const std::vector<CapturedBox>& FatalCapture::Boxes() const { return g_Boxes; }
void FatalCapture::Clear() { g_Boxes.clear(); }
void FatalCapture::SetAnswer(int answer) { g_Answer = answer; }

}  // namespace testsupport
