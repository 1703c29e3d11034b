#include "game/LevelSetFileType.h"

#include <cstdio>
#include <string>

#include "core/ProgramPaths.h"
#include "game/GameStartup.h"
#include "platform/FileTypeRegistry.h"
#include "port/ModulePath.h"

namespace {

const char kLevelSetIdentifier[] = "Tazel.PropTazelLevelSetUserMade";

bool CanOpen(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// One quoted argument of a Windows-form command: a quote in the path is \", and the
// backslashes before a quote (or before the closing one) are doubled.
std::string QuotedArgument(const std::string& text) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

SLevelSetFileTypeResults RegisterLevelSetFileTypeFrom(const std::string& folder) {
  SLevelSetFileTypeResults results;
  if (folder.empty()) return results;
  const DString identifier(kLevelSetIdentifier);

  const std::string icon = folder + "VarnelLevelPack.ico";
  if (CanOpen(icon)) results.m_Icon = SetDefaultIcon(identifier, DString(icon.c_str()));

  // The Windows openers first; here the launcher that started this run opens level sets.
  std::string opener = folder + "Lodrin.exe";
  if (!CanOpen(opener)) opener = folder + "Tazel.exe";
  if (!CanOpen(opener)) {
    std::string launcher = port::GetModulePath(nullptr);
    opener = launcher.rfind(folder, 0) == 0 ? launcher : std::string();
  }
  if (!opener.empty() && CanOpen(opener)) {
    std::string command = QuotedArgument(opener) + " \"%1\"";
    results.m_Command = SetOpenCommand(identifier, DString(command.c_str()));
  }

  if (results.m_Icon != 0 || results.m_Command != 0) {
    results.m_Extension = AssociateExtension(DString(".VarnelOrv"), identifier);
  }
  if (results.m_Icon == 1 || results.m_Command == 1 || results.m_Extension == 1) {
    NotifyAssociationChanged();
    results.m_bNotified = true;
  }
  return results;
}

void RegisterLevelSetFileType() { RegisterLevelSetFileTypeFrom(GetModuleFolderText()); }
