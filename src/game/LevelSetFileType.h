// The desktop association of user level-set files (".VarnelOrv") with the game.
#pragma once

#include <cstdint>
#include <string>

// What one registration did: each value 0 failed or skipped, 1 written, 2 already in place.
struct SLevelSetFileTypeResults {
  int32_t m_Icon = 0;
  int32_t m_Command = 0;
  int32_t m_Extension = 0;
  bool m_bNotified = false;  // the desktop was told that associations changed
};

// Registers the icon and opener found in the program folder (ending with a separator).
SLevelSetFileTypeResults RegisterLevelSetFileTypeFrom(const std::string& folder);
