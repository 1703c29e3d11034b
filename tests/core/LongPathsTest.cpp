/*
 * Checks that settings and localisation files keep working when folder and section names run far
 * past 260 characters. One temporary folder serves both halves: a config object writes, reads back
 * and switches file, then the program-wide localisation table loads a file, adds a missing text to
 * it and is cleared.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/ConfigFile.h"
#include "core/LocalizedString.h"
#include "support/TestSupport.h"

namespace {

// A relative folder path well beyond 260 characters, made of legal name parts.
std::string LongFolder() {
  std::string folder;
  // Four parts of 90 letters and a slash give 4 x 91 = 364 characters, while each part alone stays
  // below the usual 255-byte limit for one name.
  for (int i = 0; i < 4; ++i) folder += std::string(90, static_cast<char>('a' + i)) + "/";
  return folder;
}

TEST(LongPaths, LongSettingsAndLocalisationPathsAreKeptWhole) {
  testsupport::TempDataFolder folder;
  const std::string dir = LongFolder();
  folder.Write(dir + "Keep.txt", "");
  const std::string section(300, 's');

  CConfigFile config((dir + "Game.CFG").c_str(), section.c_str());
  EXPECT_EQ(std::string(config.GetFileName()), dir + "Game.CFG");
  EXPECT_EQ(std::string(config.GetSection()), section);
  EXPECT_TRUE(config.WriteInt("Level", 12));
  EXPECT_EQ(config.ReadInt("Level", 0), 12);
  EXPECT_NE(folder.Read(dir + "Game.CFG").find("[" + section + "]\r\nLevel=12\r\n"), std::string::npos);
  config.SetFileName((dir + "Other.CFG").c_str());
  EXPECT_TRUE(config.WriteBool("Flag", true));
  EXPECT_TRUE(folder.Exists(dir + "Other.CFG"));

  // The missing text goes to the file that was loaded, not to a cut-off name.
  const std::string local = dir + "Local.txt";
  folder.Write(local, "ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END]\r\n");
  ASSERT_TRUE(LocalizationTable.Load(local.c_str(), false));
  EXPECT_EQ(std::string(LocalizationTable.GetFileName()), local);
  DString text("Quit");
  LocalizationTable.Lookup(text, nullptr, 0);
  EXPECT_NE(folder.Read(local).find("ENGLISH: Quit[END]"), std::string::npos);
  LocalizationTable.Clear();
  LocalizationTable.LocalizeAll();
}

}  // namespace
