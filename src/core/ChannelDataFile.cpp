/*
 * Creates the channel settings on first use and shares them afterwards.
 */
#include "core/ChannelDataFile.h"

CConfigFile& GetChannelDataFile() {
  static CConfigFile s_File(".\\ChannelData.dat", "Channel");
  return s_File;
}
