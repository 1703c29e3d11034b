// What the props ask of the mouse party: whether a mouse has joined with a colour, joining and
// leaving, and which mouse sent a mouse message. The game installs the real party; until then
// there are no mice to join.
#pragma once

#include <cstdint>

#include "blit/Color.h"

class CMessage;

class CMouseParty {
 public:
  virtual ~CMouseParty() = default;
  virtual bool HasJoined(int32_t index) {
    (void)index;
    return false;
  }
  // False when the mouse does not exist or has already joined (its colour stays).
  virtual bool SetJoined(int32_t index, const CColor& colour) {
    (void)index;
    (void)colour;
    return false;
  }
  virtual void ClearJoined(int32_t index) { (void)index; }
};

CMouseParty* GetMouseParty();
// Null puts the empty party back. The caller keeps the party alive while it is installed.
void SetMouseParty(CMouseParty* party);
// The mouse-party index a mouse message carries (0, or -1 while the party is on, for the system
// mouse); -1 for other messages.
int32_t GetMessageMouseIndex(CMessage* message);
