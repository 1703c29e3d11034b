// Resource lists that the start-up names but other parts of the engine own. Their owners
// hand them over at program load; a list nobody handed over is not started.
#pragma once

#include <cstdint>

class CResourceListBase;

enum StartupList : uint32_t {
  kStartupListFrames = 0,
  kStartupListFrameOverlayOptions = 1,
  kStartupListCount = 2
};
void SetStartupList(StartupList which, CResourceListBase* list);
CResourceListBase* GetStartupList(StartupList which);
