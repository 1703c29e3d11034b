/*
 * Checks reading and writing of INI settings, through the free functions and through an object
 * that remembers file and section. Each test first creates a temporary data folder, in which the
 * relative file names resolve. Character 1 acts as a marker: writes drop it, and a buffer that
 * begins with it changes how a string is read.
 */
#include "core/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestSupport.h"

namespace {

TEST(ConfigFile, ReadsGiveDefaultsAndFollowTheParsingRules) {
  testsupport::TempDataFolder folder;
  folder.Write("Config.INI", "[Options]\r\nBig=1e3\r\nMinus=-1\r\nTwo=2\r\nAB=ab\r\n");
  const char* file = ".\\Config.INI";
  EXPECT_FLOAT_EQ(ReadConfigFloat(file, "Options", "Missing", 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ReadConfigFloat(file, "Options", "Big", 0.5f), 1000.0f);
  // A negative number reads as false, even though it is not zero.
  EXPECT_FALSE(ReadConfigBool(file, "Options", "Minus", true));
  EXPECT_TRUE(ReadConfigBool(file, "Options", "Two", false));
  EXPECT_TRUE(ReadConfigBool(file, "Options", "Missing", true));
  EXPECT_EQ(ReadConfigInt(file, "  Options", "Two", 0), 2);

  // The leading character 1 asks for the marked form, in which each character read is preceded by
  // character 1.
  char buffer[16] = "\x01z";
  ReadConfigString(file, "Options", "AB", buffer, sizeof buffer);
  // The literal is split because a hex escape would otherwise take the following 'a' or 'b' as one
  // more digit.
  EXPECT_STREQ(buffer,
               "\x01"
               "a\x01"
               "b");
  // Without the marker the text is read plainly; "1e3" and its terminator just fill the four
  // bytes.
  char small[4] = "x";
  ReadConfigString(file, "Options", "Big", small, sizeof small);
  EXPECT_STREQ(small, "1e3");
}

TEST(ConfigFile, WritesDropTheMarkerTrimTheSectionAndClearReadOnly) {
  testsupport::TempDataFolder folder;
  const char* file = ".\\Config.INI";
  EXPECT_TRUE(WriteConfigString(file, "  Options", "Na\x01me", "va\x01lue"));
  EXPECT_TRUE(WriteConfigFloat(file, "Options", "F", 0.25f));
  EXPECT_TRUE(WriteConfigBool(file, "Options", "B", true));
  EXPECT_EQ(folder.Read("Config.INI"), "[Options]\r\nName=value\r\nF=0.25\r\nB=1\r\n");

  chmod(folder.File("Config.INI").c_str(), 0444);
  EXPECT_TRUE(WriteConfigInt(file, "Options", "I", -7));
  EXPECT_EQ(ReadConfigInt(file, "Options", "I", 0), -7);
  struct stat info;
  ASSERT_EQ(stat(folder.File("Config.INI").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST(ConfigFile, ObjectKeepsFileAndSectionAndCarriesUtf16AsUnicodeHex) {
  testsupport::TempDataFolder folder;
  CConfigFile config;
  EXPECT_STREQ(config.GetFileName(), ".\\Config.INI");
  EXPECT_STREQ(config.GetSection(), "Options");
  config.SetFileName(GetConfigFileName("My Game", true).GetText());
  EXPECT_STREQ(config.GetFileName(), ".\\\\My Game.CFG");
  EXPECT_EQ(GetConfigFileName("My Game", false), "My GameCD.INI");

  const char16_t smile[] = {u'a', 0x263A, 0};
  DString wide(smile);
  EXPECT_TRUE(config.WriteStringValue("Wide", wide));
  EXPECT_NE(folder.Read("My Game.CFG").find("Wide=UNICODE-HEX<"), std::string::npos);
  DString read("default");
  config.ReadString("Wide", read);
  ASSERT_TRUE(read.IsWide());
  EXPECT_EQ(read.GetAt(1), 0x263A);
  // The string passed in serves as default and result, so a missing key leaves it unchanged.
  DString missing("dflt");
  config.ReadString("Missing", missing);
  EXPECT_EQ(missing, "dflt");
  EXPECT_TRUE(config.WriteBool("Flag", true));
  EXPECT_TRUE(config.ReadBool("Flag", false));
  EXPECT_TRUE(config.WriteStringInSection("Other", "K", "v"));
  CConfigFile other(config.GetFileName(), "Other");
  DString v;
  other.ReadString("K", v);
  EXPECT_EQ(v, "v");
}

}  // namespace
