// Saves: the temporary names, the clean-up of a dead process's leftovers, and the order in
// which a save reaches the disk.
#include "port/SaveFile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "port/FileSystem.h"
#include "port/ProfileFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace port;

// Gives the id of a process that has surely ended. The child leaves at once, and waitpid collects
// it, because an uncollected child keeps its id and still looks alive to kill(pid, 0). _exit skips
// the exit handlers and buffered output that the child took over from the test program.
long DeadProcessId() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(SaveFile, TemporaryNamesHaveOneExactForm) {
  std::string name = MakeTemporarySaveName("some/folder/Trovel.CFG");
  // Only the part before the counter is compared, since the counter depends on how many names were
  // made earlier. The name stays in the target's own folder, where a rename cannot cross into
  // another file system.
  std::string expected = "some/folder/.Trovel.CFG.tmp" + std::to_string(getpid()) + "-";
  ASSERT_EQ(name.compare(0, expected.size(), expected), 0) << name;
  // Two names for one target from one process must differ, or two saves open together would write
  // into the same temporary file.
  EXPECT_NE(MakeTemporarySaveName("Trovel.CFG"), MakeTemporarySaveName("Trovel.CFG"));

  // The target and pid of a row count only when matches is true; in the other rows they are
  // fillers. In ".x.tmp7.tmp99-12" the last ".tmp" is the divider, which gives target "x.tmp7" and
  // process 99.
  struct Case {
    const char* leaf;
    bool matches;
    const char* target;
    long pid;
  } cases[] = {
      {".Trovel.CFG.tmp123-4", true, "Trovel.CFG", 123},
      {".a.tmp1-1", true, "a", 1},
      {".x.tmp7.tmp99-12", true, "x.tmp7", 99},
      {"Trovel.CFG.tmp123-4", false, "", 0},   // no leading dot
      {".Trovel.CFG.tmp123-", false, "", 0},   // no counter
      {".Trovel.CFG.tmp-4", false, "", 0},     // no process id
      {".Trovel.CFG.tmq123-4", false, "", 0},  // one character off
      {".Trovel.CFG.tmp12a-4", false, "", 0},
      {".Trovel.CFG.tmp123-4~", false, "", 0},
      {".Trovel.CFG.tmp0123-4", false, "", 0},
      {"..tmp123-4", false, "", 0},  // no target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf);
    std::string target;
    long pid = 0;
    ASSERT_EQ(ParseTemporarySaveName(c.leaf, &target, &pid), c.matches);
    if (!c.matches) continue;
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(pid, c.pid);
  }
}

// Leftovers beside a target: only the files of a dead process of this exact form go.
TEST(SaveFile, ASaveRemovesOnlyADeadProcesssLeftovers) {
  testsupport::TempDataFolder folder;
  const std::string dead = std::to_string(DeadProcessId());
  const std::string self = std::to_string(getpid());
  // This child stands for another running copy, so its id must stay alive through both clean-ups.
  // The sleep also bounds its life if a failed ASSERT leaves the test before the kill below.
  pid_t running = fork();
  if (running == 0) {
    sleep(30);
    _exit(0);
  }
  const std::string other = std::to_string(running);
  folder.Write("Player.dat", "old");
  struct Leftover {
    std::string name;
    bool gone;
  } leftovers[] = {
      {".Player.dat.tmp" + dead + "-1", true},
      {".Player.dat.tmp" + dead + "-27", true},
      {".Player.dat.tmp" + self + "-1", false},  // this running process
      {".Player.dat.tmq" + dead + "-1", false},  // one character off
      {".Player.da.tmp" + dead + "-1", false},   // another target
      {".Player.dat.tmp" + dead + "-1.bak", false},
      {".Player.dat.tmp" + other + "-3", false},  // another running copy
  };
  for (const Leftover& l : leftovers) folder.Write(l.name, "partial");
  // A folder and a link get names that match in full, with the dead process's id, so only their
  // kind can save them from removal.
  const std::string folderLike = ".Player.dat.tmp" + dead + "-5";
  fs::create_directories(folder.File(folderLike));
  const std::string linkLike = ".Player.dat.tmp" + dead + "-6";
  // The link leads to the save itself, so a check that followed links would take it for an
  // ordinary file.
  fs::create_symlink(folder.File("Player.dat"), folder.File(linkLike));

  HostFile file;
  // An ordinary save through HostFile sets off the clean-up, with no direct call. The results are
  // looked at only after Close, when the save is complete.
  ASSERT_TRUE(file.Open(folder.File("Player.dat").c_str(), "wb"));
  ASSERT_EQ(file.Write("new", 3), 3u);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(folder.Read("Player.dat"), "new");
  for (const Leftover& l : leftovers) {
    EXPECT_EQ(!folder.Exists(l.name), l.gone) << l.name;
  }
  EXPECT_TRUE(fs::is_directory(folder.File(folderLike)));
  EXPECT_TRUE(fs::is_symlink(folder.File(linkLike)));

  // The start-up sweep takes any target's leftovers, and still nothing else.
  RemoveLeftoverSaves(folder.Path(), std::string());
  // This one outlived the save above, whose target was Player.dat and not Player.da.
  EXPECT_FALSE(folder.Exists(".Player.da.tmp" + dead + "-1"));
  EXPECT_TRUE(folder.Exists(".Player.dat.tmp" + self + "-1"));
  EXPECT_TRUE(folder.Exists(".Player.dat.tmq" + dead + "-1"));
  EXPECT_TRUE(fs::is_symlink(folder.File(linkLike)));
  EXPECT_TRUE(folder.Exists(".Player.dat.tmp" + other + "-3"));
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
}

// The hooks are plain functions and cannot carry a fixture pointer, so they reach the running
// test's log through this. It is null outside a SaveOrder test, and the hooks do not check it.
std::vector<std::string>* g_Log = nullptr;
// While true, LoggedRename reports failure without touching the disk. SetUp clears it, so one
// test's failure does not carry over to the next.
bool g_FailRename = false;

// Like the other hooks, it logs first and then makes the real call, so the log keeps the order of
// the calls and the files really change.
ssize_t LoggedWrite(int fd, const void* bytes, size_t count) {
  g_Log->push_back("write");
  return RealSaveSystemCalls().Write(fd, bytes, count);
}
int LoggedSync(int fd) {
  // What the disk gets: the whole contents must be written by now.
  struct stat info;
  // The size at this moment goes into the entry, so a sync made before the last bytes were written
  // would show a smaller number.
  fstat(fd, &info);
  g_Log->push_back("fsync file " + std::to_string(info.st_size));
  return RealSaveSystemCalls().Sync(fd);
}
int LoggedRename(const char* from, const char* to) {
  // Only the target's leaf is logged; the temporary name holds a process id and a counter that
  // change from run to run.
  g_Log->push_back(std::string("rename ") + fs::path(to).filename().string());
  if (g_FailRename) return -1;
  return RealSaveSystemCalls().Rename(from, to);
}
int LoggedSyncFolder(const char* folder) {
  g_Log->push_back("fsync folder " + fs::path(folder).filename().string());
  return RealSaveSystemCalls().SyncFolder(folder);
}

class SaveOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Log = &m_Log;
    g_FailRename = false;
    SaveSystemCalls calls = {LoggedWrite, LoggedSync, LoggedRename, LoggedSyncFolder};
    SetSaveSystemCallsForTest(&calls);
    fs::create_directories(m_Folder.File("saves"));
  }
  void TearDown() override {
    // The hooks go before the log pointer does, so no hook is left installed with a null log.
    SetSaveSystemCallsForTest(nullptr);
    g_Log = nullptr;
  }
  // The log without the writes of a buffered stream, which come in no fixed number.
  std::vector<std::string> WithoutWrites() const {
    std::vector<std::string> out;
    for (const std::string& entry : m_Log) {
      if (entry != "write") out.push_back(entry);
    }
    return out;
  }
  testsupport::TempDataFolder m_Folder;
  std::vector<std::string> m_Log;
};

TEST_F(SaveOrder, ASettingsSaveWritesSyncsRenamesThenSyncsTheFolder) {
  const std::string path = m_Folder.File("saves/Trovel.CFG");
  ASSERT_TRUE(WritePrivateProfileString("Options", "Full Screen", "1", path.c_str()));
  // The 26 bytes are "[Options]" with its line end, 11, and "Full Screen=1" with its line end, 15.
  // The whole log is compared, so the settings must also go out in a single write.
  EXPECT_EQ(m_Log,
            (std::vector<std::string>{"write", "fsync file 26", "rename Trovel.CFG", "fsync folder saves"}));
}

TEST_F(SaveOrder, AFileSaveSyncsItsWholeContentsBeforeTheRename) {
  const std::string path = m_Folder.File("saves/Layout.txt");
  HostFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "wb"));
  ASSERT_EQ(file.Write("0123456789", 10), 10u);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(WithoutWrites(),
            (std::vector<std::string>{"fsync file 10", "rename Layout.txt", "fsync folder saves"}));
}

// A temporary file that cannot take the target's place is removed; the old file stays.
TEST_F(SaveOrder, AFailedRenameRemovesTheTemporaryFile) {
  m_Folder.Write("saves/Trovel.CFG", "[Options]\r\nFull Screen=0\r\n");
  g_FailRename = true;
  const std::string path = m_Folder.File("saves/Trovel.CFG");
  EXPECT_FALSE(WritePrivateProfileString("Options", "Full Screen", "1", path.c_str()));
  // The same failure by the other way of saving: here it comes out at Close, which does the
  // rename.
  HostFile file;
  ASSERT_TRUE(file.Open(path.c_str(), "wb"));
  file.Write("x", 1);
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(m_Folder.Read("saves/Trovel.CFG"), "[Options]\r\nFull Screen=0\r\n");
  // With both attempts failed, the folder may hold the old file and nothing else, so a temporary
  // file left by either one would show up here.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_Folder.File("saves")))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"Trovel.CFG"}));
  // With no rename done there is no new folder entry to make lasting, so the folder sync must not
  // run.
  EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "fsync folder saves"), 0);
}

}  // namespace
