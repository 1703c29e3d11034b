// What the game answers for the engine below it, installed at program load.
#include "game/GameStartup.h"
#include "object/StaticInit.h"
#include "platform/MainWindow.h"

namespace {

void InstallGameHooks() {
  SGameStartupHooks hooks;
  hooks.m_RegisterFileTypes = &RegisterLevelSetFileType;
  hooks.m_CreateApplication = &StartGameApplication;
  SetGameStartupHooks(hooks);
}

const CStaticInitCall s_InstallGameHooks(&InstallGameHooks);

}  // namespace
