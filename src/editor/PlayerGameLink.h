// What the player data asks of the game manager (its level-set index, the resume of the next
// level start, whether a game is in play) and of the lists above it, answered here.
#pragma once

#include "player/PlayerGameLink.h"

class CManagerPlayerGameLink : public CPlayerGameLink {
 public:
  VirtualArray* GetPlayModeList() override;
  int32_t GetLevelSetIndex() override;
  void SetLevelSetIndex(int32_t index) override;
  void SetResumePending() override;
  bool TakeResumePending() override;
  bool IsGameInPlay() override;
  uint32_t GetLayoutCount() override;
};
