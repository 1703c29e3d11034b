// The program the user starts: it finds Trovel.bin beside itself, loads it and hands the
// whole run to StartGame. Everything else happens inside the library.
#include <cstdio>
#include <string>

#include "core/StartGame.h"
#include "port/DynamicLibrary.h"
#include "port/MessageBox.h"

namespace {

const char kGameTitle[] = "Trovel";
const char kLibraryName[] = "Trovel.bin";

// Static storage: the library keeps a pointer to it for the whole run.
CStartupRecord g_StartupRecord = {nullptr, nullptr};

std::string LibraryPathBesideProgram() {
  std::string path = port::GetExecutablePath();
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return kLibraryName;
  }
  return path.substr(0, slash + 1) + kLibraryName;
}

}  // namespace

int main() {
  std::string path = LibraryPathBesideProgram();
  port::LibraryFileState state = port::CheckLibraryFile(path.c_str());
  port::LibraryHandle library =
      state == port::LibraryFileState::Present ? port::OpenLibrary(path.c_str()) : nullptr;
  if (library == nullptr && state != port::LibraryFileState::Missing) {
    // A damaged file is bad, not missing; the loader's reason helps whoever looks.
    std::string reason =
        state == port::LibraryFileState::Damaged ? "damaged or truncated" : port::LastLibraryError();
    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
    port::PortMessageBox("Fatal Error",
                         "Error using required data file.  Please re-download and reinstall the game.  "
                         "Bad file: Trovel.bin",
                         port::MB_OK);
    return -1;
  }
  if (library == nullptr) {
    port::PortMessageBox("Fatal Error",
                         "Unable to find required data file.  Please re-download and reinstall the game.  "
                         "Missing file: Trovel.bin",
                         port::MB_OK);
    return -1;
  }
  auto startGame = reinterpret_cast<StartGameFunction>(port::FindLibrarySymbol(library, "StartGame"));
  if (startGame == nullptr) {
    port::PortMessageBox("Fatal Error",
                         "Error using required data file.  Please re-download and reinstall the game.  "
                         "Bad file: Trovel.bin",
                         port::MB_OK);
    return -1;
  }
  g_StartupRecord.m_pTitle = kGameTitle;
  g_StartupRecord.m_hModule = nullptr;
  return startGame(&g_StartupRecord);
}
