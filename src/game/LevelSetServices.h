// What level sets and levels ask of the layers above the game core: the current player's
// integer variables (the player data) and the game manager's level-set index and grid type
// (the editor). Those folders install their own answers; until then there is no player, the
// set index is 0 and no grid is current.
#pragma once

#include <cstdint>

class CLevelSetServices {
 public:
  virtual ~CLevelSetServices();
  virtual bool HasCurrentPlayer();
  // The current player's integer variable; 0 when missing or without a player.
  virtual int32_t GetIntegerVariable(const char* name);
  // Added when missing; nothing without a player.
  virtual void SetIntegerVariable(const char* name, int32_t value);
  // The game manager's current level-set index.
  virtual int32_t GetLevelSetIndex();
  // The "Grid for Set" of the current level's play set; -1 without one.
  virtual int32_t GetCurrentGridType();
};

// Null restores the answers above; the caller keeps ownership.
void SetLevelSetServices(CLevelSetServices* services);
CLevelSetServices& GetLevelSetServices();
