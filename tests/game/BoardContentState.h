// Whether the lists hold the board tests' content: a start of the game application fills
// them with the shipped data instead.
#pragma once

namespace boardtest {

inline bool& BoardContentInstalled() {
  static bool s_bInstalled = false;
  return s_bInstalled;
}

}  // namespace boardtest
