// Installs the ghost recorder behind the props' recorder interface.
#include "player/GhostRecorder.h"
#include "script/PropServices.h"

namespace {

CGhostRecorder* MakeRecorder() { return GetPlayerGhostRecorder(); }

const bool g_Installed = (SetGhostRecorderSource(&MakeRecorder), true);

}  // namespace
