// An X server of a test's own for the tests that need a real display: Xvfb picks a free
// display number, so tests running side by side never meet.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class XServer {
 public:
  // screen is Xvfb's "WIDTHxHEIGHTxDEPTH"; with a window manager, openbox runs on it and holds
  // the screen before the constructor returns.
  explicit XServer(bool withWindowManager = false, const char* screen = "1024x768x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", or empty when Xvfb did not start.
  const std::string& Display() const { return m_Display; }
  // Runs an X client against this server; its standard output.
  std::string Run(const std::string& command) const;
  // Runs an X client against this server, its output dropped; the shell's exit status.
  int Status(const std::string& command) const;
  // Stops the window manager, or lets it go on: a manager that answers late, as a busy one does.
  void PauseManager(bool pause) const;

 private:
  pid_t m_Server = -1;
  pid_t m_Manager = -1;
  std::string m_Display;
};

// Programs that scripts/setup installs in /usr/bin: a test that needs one fails without it.
void RequireTools(const std::vector<std::string>& tools);

}  // namespace testsupport
