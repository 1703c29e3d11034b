/*
 * Runs Xvfb, and openbox if asked, as child processes for as long as the object lives. The
 * constructor waits for the server to report its display number, and the other methods pass that
 * number to their commands through DISPLAY. The destructor ends both children and reaps them.
 */
#include "support/XServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

XServer::XServer(bool withWindowManager, const char* screen) {
  int displayPipe[2];
  // On failure both process ids stay -1 and the display stays empty, so the destructor has nothing
  // to end.
  if (pipe(displayPipe) != 0) return;
  m_Server = fork();
  if (m_Server == 0) {
    close(displayPipe[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // Xvfb writes the number it chose and a newline to this descriptor, which stays open across
    // execl.
    std::string fd = std::to_string(displayPipe[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers copied from the test process.
    _exit(127);
  }
  // While the parent held this end open, a server that died early would leave the read below
  // waiting for ever.
  close(displayPipe[1]);
  std::string number;
  char c;
  while (read(displayPipe[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(displayPipe[0]);
  if (number.empty()) return;
  m_Display = ":" + number;
  if (!withWindowManager) return;
  m_Manager = fork();
  if (m_Manager == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", m_Display.c_str(), 1);
    execl("/usr/bin/openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The manager owns the screen once it holds the window-manager selection; a busy machine can
  // take many seconds to start it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

XServer::~XServer() {
  // The manager goes first, while its server is still running.
  for (pid_t pid : {m_Manager, m_Server}) {
    if (pid > 0) {
      kill(pid, SIGTERM);
      kill(pid, SIGCONT);  // a paused manager acts on the signal only once it goes on
      waitpid(pid, nullptr, 0);
    }
  }
}

// A command that fails, or prints only errors, gives an empty string.
std::string XServer::Run(const std::string& command) const {
  std::string text;
  std::FILE* out = popen(("DISPLAY=" + m_Display + " " + command + " 2>/dev/null").c_str(), "r");
  if (out == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  pclose(out);
  return text;
}

int XServer::Status(const std::string& command) const {
  return std::system(("DISPLAY=" + m_Display + " " + command + " >/dev/null 2>&1").c_str());
}

void XServer::PauseManager(bool pause) const {
  if (m_Manager > 0) kill(m_Manager, pause ? SIGSTOP : SIGCONT);
}

// The assertion returns from this function only, so a caller that must stop wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void RequireTools(const std::vector<std::string>& tools) {
  for (const std::string& tool : tools) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/" + tool)) << tool << " is missing: run scripts/setup";
  }
}

}  // namespace testsupport
