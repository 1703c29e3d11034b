/*
 * Turns requests to start programs or open documents into calls to the port layer. Local paths get
 * forward slashes on the way. No handle is remembered here, so the caller keeps it for
 * IsProcessRunning.
 */
#include "core/Programs.h"

#include <cstring>
#include <string>

#include "port/Process.h"

namespace {

std::string WithForwardSlashes(const char* path) {
  std::string result = path != nullptr ? path : "";
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

}  // namespace

bool RunProgram(const char* programPath, const std::vector<DString>& arguments, bool hidden,
                ProcessHandle* pProcess, const char* workingFolder) {
  port::SpawnRequest request;
  request.program = WithForwardSlashes(programPath);
  // Arguments are copied unchanged, since a '\' in them need not be a separator.
  for (const DString& argument : arguments) request.arguments.emplace_back(argument.GetText());
  request.workingFolder = WithForwardSlashes(workingFolder);
  request.hidden = hidden;
  port::ProcessHandle process = 0;
  bool started = port::SpawnProcess(request, &process);
  // Written on failure too, so the caller's variable never keeps its old value.
  if (pProcess != nullptr) *pProcess = process;
  return started;
}

bool IsProcessRunning(ProcessHandle process) { return port::IsProcessRunning(process); }

bool OpenDocument(const char* path) {
  if (path == nullptr) return false;
  // Local paths may use either separator; web addresses are passed as they are.
  std::string target = std::strstr(path, "://") != nullptr ? std::string(path) : WithForwardSlashes(path);
  return port::OpenWithDesktop(target.c_str());
}
