// What the player data needs of the game and the editors: the lists its records name items
// of, the game manager's level-set index and resume flag, and the current level set. The
// stand-in answers from the game core (its level-set and shape style-sheet lists, the game
// manager's view that the board installs) and keeps the level index in the current player's
// "level index", as the game does; the editors and the game install what it cannot know (the
// play-mode and playfield-layout lists, the resume path).
#pragma once

#include <cstdint>

#include "core/DString.h"

class CObject;
class VirtualArray;

class CPlayerGameLink {
 public:
  virtual ~CPlayerGameLink();

  // Lists that stored records name by item name; null while the game has none.
  virtual VirtualArray* GetLevelSetList();
  virtual VirtualArray* GetPlayModeList() { return nullptr; }
  virtual VirtualArray* GetShapeStyleSheetList();
  // The number of levels of the level set at that index; 0 when there is none.
  virtual uint32_t GetLevelCount(int32_t levelSet);

  // The game manager's current level-set index; setting it also writes the current player's
  // "level set".
  virtual int32_t GetLevelSetIndex();
  virtual void SetLevelSetIndex(int32_t index);
  // The next level reset rebuilds the board from the level in progress, once.
  virtual void SetResumePending() { m_bResumePending = true; }
  // Answers whether a resume was pending and clears it.
  virtual bool TakeResumePending();

  // The current level set: whether it is user-made, its current level (-1 without a player).
  virtual bool IsCurrentLevelSetUserMade();
  virtual int32_t GetCurrentLevelIndex();
  virtual void SetCurrentLevelIndex(int32_t index);
  // Whether the game manager is playing or pausing a game (modes 5 and 4).
  virtual bool IsGameInPlay() { return false; }
  // The number of ranks a player's "rank" wraps over; 0 while there is no rank list.
  virtual int32_t GetRankCount();
  // The number of entries of the playfield-layout list; levels at or past it cannot unlock.
  virtual uint32_t GetLayoutCount() { return 0; }
  // The playfield-layout list's text for an entry (its description, or the empty entry's).
  virtual DString GetLayoutDescription(int32_t index);

 private:
  bool m_bResumePending = false;
};

CPlayerGameLink& GetPlayerGameLink();
// Null puts back the stand-in.
void SetPlayerGameLink(CPlayerGameLink* link);
