/*
 * Starts child programs and keeps, in one table keyed by process id, whether each is still running
 * or how it ended. SpawnProcess adds the entry, and ReapFinished, run at the next spawn or running
 * check, fills in the exit codes of children that have ended. Entries are kept after the end, so a
 * handle can still be asked for its code. OpenWithDesktop goes the same way unless an opener has
 * been installed.
 */
#include "port/Process.h"

#include <map>

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace port {

namespace {

DesktopOpener g_DesktopOpener = nullptr;

// Children we started and have not reaped yet, and the exit codes of those reaped.
std::map<pid_t, int>& ExitCodes() {
  static std::map<pid_t, int> codes;
  return codes;
}
// Exit codes from WEXITSTATUS lie between 0 and 255 and a killed child gets -1, so 259 can't be
// mistaken for a result.
constexpr int kStillRunning = 259;

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Collects every finished child that we started, so none stays a zombie.
void ReapFinished() {
  // Asks for each pid by itself: waitpid(-1) would also take the status of children started
  // elsewhere in the program.
  for (auto& [pid, code] : ExitCodes()) {
    if (code != kStillRunning) continue;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) code = ExitCodeOf(status);
  }
}

}  // namespace

bool SpawnProcess(const SpawnRequest& request, ProcessHandle* pProcess) {
  if (pProcess != nullptr) *pProcess = 0;
  if (request.program.empty()) return false;
  ReapFinished();

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!request.workingFolder.empty()) {
    // The folder change happens in the child before the exec, so a relative program path
    // containing '/' is resolved from workingFolder.
    posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
  }
  if (request.hidden) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);

  pid_t pid = 0;
  bool searchPath = request.program.find('/') == std::string::npos;
  int error = searchPath
                  ? posix_spawnp(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environ)
                  : posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;

  // glibc's posix_spawn reports a failed exec or chdir in its result, so a pid here runs.
  ExitCodes()[pid] = kStillRunning;
  if (pProcess != nullptr) *pProcess = static_cast<ProcessHandle>(pid);
  return true;
}

bool IsProcessRunning(ProcessHandle process) {
  auto found = ExitCodes().find(static_cast<pid_t>(process));
  if (found == ExitCodes().end()) return false;
  // Reaping changes codes in place and neither adds nor removes entries, so found stays valid.
  ReapFinished();
  return found->second == kStillRunning;
}

int WaitForProcess(ProcessHandle process) {
  auto found = ExitCodes().find(static_cast<pid_t>(process));
  if (found == ExitCodes().end()) return -1;
  // A code already collected is returned as it stands: a second waitpid on a reaped child would
  // fail.
  if (found->second == kStillRunning) {
    int status = 0;
    pid_t done;
    do {
      done = waitpid(found->first, &status, 0);
    } while (done < 0 && errno == EINTR);
    found->second = done == found->first ? ExitCodeOf(status) : -1;
  }
  return found->second;
}

bool OpenWithDesktop(const char* path) {
  if (path == nullptr || *path == 0) return false;
  if (g_DesktopOpener != nullptr) return g_DesktopOpener(path);
  SpawnRequest request;
  request.program = "xdg-open";
  // A leading '-' would read as an option.
  request.arguments.push_back(path[0] == '-' ? std::string("./") + path : std::string(path));
  request.hidden = true;
  return SpawnProcess(request, nullptr);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener) {
  DesktopOpener previous = g_DesktopOpener;
  g_DesktopOpener = opener;
  return previous;
}

}  // namespace port
