/*
 * Connects the program to the port layer for module paths, child processes, the desktop and the
 * main window, and keeps the command line and the object-saving hooks. The path functions start
 * from ModuleFilePath and cut out the part they need, most of them handing it over through
 * CopyToBuffer. SetCommandLineText has to run before switches are looked up. SaveObject and
 * CanSaveObject first ask the registered handlers for a file name, so handlers and saver must be
 * set before objects are saved.
 */
#include "core/SystemServices.h"

#include "core/CharRoutines.h"
#include "core/FileOpen.h"
#include "core/InputQueries.h"
#include "core/Application.h"
#include "port/Clock.h"
#include "port/Display.h"
#include "port/MessageBox.h"
#include "port/ModulePath.h"
#include "port/Process.h"
#include "port/Window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A function-local static is built on first use, so the text is ready even for code that runs
// during static initialisation. FileNameHandlers relies on the same rule.
DString& CommandLineText() {
  static DString s_Text;
  return s_Text;
}

std::vector<FileNameHandler>& FileNameHandlers() {
  static std::vector<FileNameHandler> s_Handlers;
  return s_Handlers;
}

// The size includes the terminating zero: four characters need a buffer of 5. A text that does not
// fit is not shortened; the buffer becomes empty and the result is false, as for an empty text.
bool CopyToBuffer(const std::string& text, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  if (text.empty() || text.size() >= size) {
    buffer[0] = 0;
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

std::string ModuleFilePath() { return port::GetModulePath(GetStartupModuleHandle()); }

// Index just past the folder part: after the last '\', or else after the last '/'.
size_t FolderLength(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string::npos : slash + 1;
}

// Null becomes an empty string, so RunProgram can be called without a working folder.
std::string WithForwardSlashes(const char* path) {
  std::string result = path != nullptr ? path : "";
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

}  // namespace

bool GetModuleFilePath(char* buffer, uint32_t size) { return CopyToBuffer(ModuleFilePath(), buffer, size); }

// A path without any separator is returned whole here, whereas GetModuleFolderText returns an
// empty text for it.
bool GetModuleFolder(char* buffer, uint32_t size) {
  std::string path = ModuleFilePath();
  size_t length = FolderLength(path);
  return CopyToBuffer(length == std::string::npos ? path : path.substr(0, length), buffer, size);
}

std::string GetModuleFolderText() {
  std::string path = ModuleFilePath();
  size_t length = FolderLength(path);
  return length == std::string::npos ? std::string() : path.substr(0, length);
}

bool GetModuleBaseName(char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = 0;
  std::string path = ModuleFilePath();
  if (path.empty()) return false;
  size_t folder = FolderLength(path);
  std::string name = folder == std::string::npos ? path : path.substr(folder);
  // Cuts at the first dot or space, whichever comes first: "Trovel.bin" gives "Trovel". If neither
  // occurs, npos as the count keeps the whole name.
  name = name.substr(0, name.find_first_of(". "));
  // Unlike CopyToBuffer, a name that is too long is shortened to size - 1 characters and still
  // counts as success.
  size_t count = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(buffer, name.data(), count);
  buffer[count] = 0;
  return true;
}

bool SetCurrentFolderFromModule() {
  std::string path = ModuleFilePath();
  size_t length = FolderLength(path);
  return port::SetCurrentFolder((length == std::string::npos ? path : path.substr(0, length)).c_str());
}

bool GetTempFolder(char* buffer, uint32_t size) { return CopyToBuffer(port::GetTempFolder() + "/", buffer, size); }

void SetCommandLineText(const char* text) { CommandLineText() = text != nullptr ? text : ""; }

const DString& GetCommandLineText() { return CommandLineText(); }

bool HasCommandLineSwitch(const char* switchText) {
  if (switchText == nullptr || *switchText == 0) return false;
  const DString& line = CommandLineText();
  int32_t found = line.FindTextNoCase(switchText);
  if (found < 0) return false;
  // The switch must be followed by white space or the end of the line, so "-win" is not found in
  // "-windowed". Case is ignored.
  uint16_t next = line.GetAt(static_cast<uint32_t>(found) + static_cast<uint32_t>(std::strlen(switchText)));
  return next == 0 || next == '\t' || next == ' ' || next == '\r' || next == '\n';
}

bool RunProgram(const char* programPath, const std::vector<DString>& arguments, bool hidden, ProcessHandle* pProcess,
                const char* workingFolder) {
  port::SpawnRequest request;
  request.program = WithForwardSlashes(programPath);
  for (const DString& argument : arguments) request.arguments.emplace_back(argument.GetText());
  request.workingFolder = WithForwardSlashes(workingFolder);
  request.hidden = hidden;
  // Starts at 0 because the value is handed to the caller even when the start fails.
  port::ProcessHandle process = 0;
  bool started = port::SpawnProcess(request, &process);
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

void CloseMainWindow() {
  // The close request is posted to the window's message queue, so this returns before it is
  // handled. Without a main window nothing happens.
  if (void* window = MainWindowHandle()) port::PostWindowMessage(window, port::WM_CLOSE, 0, 0);
}

void ShowMessageBox(const char* title, const char* text) {
  ShowSystemCursor();
  port::PortMessageBox(title, text, port::MB_OK, MainWindowHandle());
}

uint32_t GetScreenColorDepth() { return port::GetDesktopDepth(); }

// Because the count wraps at 24 bits, an elapsed time must be masked as well: (later - earlier) &
// 0xFFFFFF.
uint32_t GetTickCount24() { return port::PortTickCount() & 0xFFFFFFu; }

int32_t MulDivPow2(int32_t a, int32_t b, int32_t shift) {
  if (b == 0) return -1;
  // 2^31 does not fit a signed 32-bit factor and wraps to its lowest value.
  int64_t factor = static_cast<int32_t>(1u << (static_cast<uint32_t>(shift) & 31));
  // Both factors are at most 2^31 in magnitude, so the product is at most 2^62 and cannot
  // overflow. For a = 100, shift = 4 and b = 3 it is 1600, and the result is 533.
  int64_t product = static_cast<int64_t>(a) * factor;
  bool negative = (product < 0) != (b < 0);
  uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  uint64_t divisor = b < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(b)) : static_cast<uint64_t>(b);
  uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // The negative side allows one more, since -2147483648 fits an int32_t and 2147483648 does not.
  // A true result of -1 looks the same as the failure value.
  if (negative ? quotient > 0x80000000ull : quotient > 0x7FFFFFFFull) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(quotient)) : static_cast<int32_t>(quotient);
}

void OutputDebugText(const char* text) {
  if (text == nullptr) return;
  std::fputs(text, stderr);
  // Flushed at once, so that the text is out even if the process ends abruptly right afterwards.
  std::fflush(stderr);
}

// Returns the engine's key number, or 0 for a key without one. Key 9 depends on live input: it is
// passed on only while one of the two control slots is down.
uint32_t TranslateVirtualKey(uint32_t virtualKey) {
  constexpr uint32_t kLeftControlSlot = 29;
  constexpr uint32_t kRightControlSlot = 256 + 29;
  struct KeyCode {
    uint32_t virtualKey, engineKey;
  };
  static const KeyCode kKeyCodes[] = {
      {33, 7},   {34, 15},  {35, 14},  {36, 5},   {37, 11},  {38, 6},   {39, 12},  {40, 10},  {45, 16},  {46, 17},
      {112, 19}, {113, 30}, {115, 20}, {116, 2},  {117, 28}, {118, 21}, {119, 23}, {120, 29}, {121, 25}, {122, 26},
  };
  // 122 is the highest entry of the table, so this limit must rise with any higher key added
  // there. Gaps inside the range, such as 114, end at the final return 0.
  if (virtualKey < 9 || virtualKey > 122) return 0;
  if (virtualKey == 9) {
    return IsInputKeyDown(kLeftControlSlot) || IsInputKeyDown(kRightControlSlot) ? 9 : 0;
  }
  for (const KeyCode& code : kKeyCodes) {
    if (code.virtualKey == virtualKey) return code.engineKey;
  }
  return 0;
}

void RegisterFileNameHandler(FileNameHandler handler) {
  if (handler != nullptr) FileNameHandlers().push_back(handler);
}

// Handlers are asked in the order of their registration, and the first that returns true decides
// the name.
bool GetFileNameForObject(CObject* object, DString& fileName) {
  for (FileNameHandler handler : FileNameHandlers()) {
    if (handler(object, fileName)) return true;
  }
  return false;
}

namespace {

// Null until SetObjectFileSaver is called; until then SaveObject returns false.
ObjectFileSaver g_ObjectFileSaver = nullptr;

}  // namespace

void SetObjectFileSaver(ObjectFileSaver saver) { g_ObjectFileSaver = saver; }

bool SaveObject(CObject* object) {
  DString name;
  if (object == nullptr || !GetFileNameForObject(object, name)) return false;
  return g_ObjectFileSaver != nullptr && g_ObjectFileSaver(object, name);
}

bool CanSaveObject(CObject* object) {
  DString name;
  // An object that no handler names has no file to test and counts as savable here, while
  // SaveObject returns false for it.
  if (!GetFileNameForObject(object, name)) return true;
  return IsFileWritable(name.GetText(), 0);
}
