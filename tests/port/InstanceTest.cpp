// The single-instance lock against the ways it was lost or kept by mistake.
#include "port/Instance.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"

namespace {

using namespace port;

// Runs one acquisition in a new process: 'y' taken, 'n' refused.
char AcquireInChild(const char* name, const char* fallback) {
  int answer[2];
  if (pipe(answer) != 0) return '?';
  pid_t child = fork();
  if (child == 0) {
    char c = AcquireSingleInstanceLock(name, fallback) ? 'y' : 'n';
    (void)!write(answer[1], &c, 1);
    _exit(0);
  }
  close(answer[1]);
  char c = '?';
  if (read(answer[0], &c, 1) != 1) c = '?';
  close(answer[0]);
  waitpid(child, nullptr, 0);
  return c;
}

// A child forked by the lock's holder (as SDL forks for its X11 message box) outlives the
// holder: the lock must go with the holder.
TEST(Instance, AForkedChildOfAKilledHolderDoesNotKeepTheLock) {
  testsupport::TempDataFolder folder;
  setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t holder = fork();
  if (holder == 0) {
    if (!AcquireSingleInstanceLock("TrovelForkTest", nullptr)) _exit(1);
    pid_t sleeper = fork();
    if (sleeper == 0) {
      close(report[1]);
      sleep(60);
      _exit(0);
    }
    (void)!write(report[1], &sleeper, sizeof sleeper);
    for (;;) pause();
  }
  close(report[1]);
  pid_t sleeper = 0;
  ASSERT_EQ(read(report[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
  close(report[0]);
  EXPECT_EQ(AcquireInChild("TrovelForkTest", nullptr), 'n');  // refused while the holder runs
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(kill(sleeper, 0), 0) << "the forked child should still run";
  EXPECT_EQ(AcquireInChild("TrovelForkTest", nullptr), 'y');
  kill(sleeper, SIGKILL);
  unsetenv("XDG_RUNTIME_DIR");
}

// The runtime folder cannot hold the lock: the program folder does, and still refuses a
// second copy.
TEST(Instance, AnUnusableRuntimeFolderFallsBackToTheProgramFolder) {
  testsupport::TempDataFolder folder;
  folder.Write("plain-file", "x");
  folder.Write("program/keep", "");
  const std::string program = folder.File("program") + "/";
  struct Case {
    const char* label;
    std::string runtime;
  } cases[] = {
      {"missing folder", folder.File("no-such-folder")},
      {"a file, not a folder", folder.File("plain-file")},
      {"below a file", folder.File("plain-file/sub")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    ASSERT_TRUE(AcquireSingleInstanceLock("TrovelFallbackTest", program.c_str()));
    EXPECT_TRUE(folder.Exists("program/TrovelFallbackTest.lock"));
    EXPECT_EQ(AcquireInChild("TrovelFallbackTest", program.c_str()), 'n');
    ReleaseSingleInstanceLock();
    EXPECT_EQ(AcquireInChild("TrovelFallbackTest", program.c_str()), 'y');
    std::remove(folder.File("program/TrovelFallbackTest.lock").c_str());
  }
  unsetenv("XDG_RUNTIME_DIR");
}

// No program the game starts inherits the lock file.
TEST(Instance, TheLockFileIsClosedOnExec) {
  testsupport::TempDataFolder folder;
  setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
  ASSERT_TRUE(AcquireSingleInstanceLock("TrovelExecTest", nullptr));
  const std::string lock = folder.File("TrovelExecTest.lock");
  int found = 0;
  DIR* fds = opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (dirent* entry = readdir(fds)) {
    char target[4096];
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (lock != target) continue;
    ++found;
    EXPECT_NE(fcntl(std::atoi(entry->d_name), F_GETFD) & FD_CLOEXEC, 0);
  }
  closedir(fds);
  EXPECT_EQ(found, 1);
  ReleaseSingleInstanceLock();
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
