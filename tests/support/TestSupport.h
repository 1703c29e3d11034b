// Helpers every test binary links: a temporary folder per test, and a capture of message
// boxes and exit requests so that fatal paths can be checked without ending the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Creates a fresh folder, makes it the current folder, and removes it (and returns to the
// previous folder) when destroyed. Path() has no trailing separator.
class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::string& Path() const { return m_Path; }
  // Path of a file inside the folder; relative names may use '/' separators.
  std::string File(const std::string& relative) const;
  // Writes bytes to a file inside the folder, creating folders on the way.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string m_Path;
  std::string m_Previous;
  bool m_bNamedForChildren = false;
};

struct CapturedBox {
  std::string Title;
  std::string Text;
  uint32_t Type;
};

// Thrown from the exit hook while a FatalCapture is live, so a test sees the code and the
// stack unwinds back into it.
struct ExitRequested {
  int Code;
};

// While alive, message boxes are recorded (answered with Answer) and PortExitProcess
// throws ExitRequested instead of ending the process.
class FatalCapture {
 public:
  FatalCapture();
  ~FatalCapture();
  FatalCapture(const FatalCapture&) = delete;
  FatalCapture& operator=(const FatalCapture&) = delete;

  const std::vector<CapturedBox>& Boxes() const;
  void Clear();
  // The answer given to the next boxes (IDOK by default).
  void SetAnswer(int answer);
};

// Runs fn and returns the exit code it requested, or INT32_MIN when it returned normally.
template <typename Fn>
int CaptureExit(Fn&& fn) {
  try {
    fn();
  } catch (const ExitRequested& exit) {
    return exit.Code;
  }
  return INT32_MIN;
}

}  // namespace testsupport
