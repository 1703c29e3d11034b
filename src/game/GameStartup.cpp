// The game's start-up hooks: what StartGame asks of the game.
#include "game/GameStartup.h"

#include "game/TazelGame.h"

CGameBase* StartGameApplication() { return CreateGameApplication(); }
