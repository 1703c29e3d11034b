#include "core/SystemServices.h"
#include "game/GameStartup.h"
#include "platform/FileTypeRegistry.h"
#include "port/ModulePath.h"

#include <cstdio>
#include <string>

namespace {

const char kLevelSetIdentifier[] = "Tazel.PropTazelLevelSetUserMade";

bool CanOpen(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

void RegisterLevelSetFileType() {
  char folderText[1024] = "";
  if (!GetModuleFolder(folderText, sizeof folderText)) return;
  const std::string folder = folderText;
  const DString identifier(kLevelSetIdentifier);

  int32_t iconResult = 0;
  const std::string icon = folder + "VarnelLevelPack.ico";
  if (CanOpen(icon)) iconResult = SetDefaultIcon(identifier, DString(icon.c_str()));

  // The Windows openers first; here the launcher that started this run opens level sets.
  std::string opener = folder + "Lodrin.exe";
  if (!CanOpen(opener)) opener = folder + "Tazel.exe";
  if (!CanOpen(opener)) {
    std::string launcher = port::GetModulePath(nullptr);
    opener = launcher.rfind(folder, 0) == 0 ? launcher : std::string();
  }
  int32_t commandResult = 0;
  if (!opener.empty() && CanOpen(opener)) {
    std::string command = "\"" + opener + "\" \"%1\"";
    commandResult = SetOpenCommand(identifier, DString(command.c_str()));
  }

  int32_t extensionResult = 0;
  if (iconResult != 0 || commandResult != 0) {
    extensionResult = AssociateExtension(DString(".VarnelOrv"), identifier);
  }
  if (iconResult == 1 || commandResult == 1 || extensionResult == 1) NotifyAssociationChanged();
}
