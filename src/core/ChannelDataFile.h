// The distribution channel's settings: "ChannelData.dat" in the program folder, section
// "Channel".
#pragma once

#include "core/ConfigFile.h"

CConfigFile& GetChannelDataFile();
