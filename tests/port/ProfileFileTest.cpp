/*
 * Exercises INI reading and writing with the semantics of the Windows profile calls, on files in a
 * temporary folder where relative names resolve. Reads ignore case and fall back to a default;
 * writes rebuild the file around the changed entry and keep the rest. The later tests cover a
 * byte-order mark and file names whose case differs from the stored one, reading back after each
 * write.
 */
#include "port/ProfileFile.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using namespace port;

TEST(ProfileFile, ReadsWithoutCaseTrimsAndStripsQuotes) {
  testsupport::TempDataFolder folder;
  folder.Write("Config.INI",
               "; settings\r\n[Options]\r\n  Full Screen = 0 \r\nName=\"  quoted  \"\r\nNum=-12abc\r\n"
               "[Other]\nFull Screen=7\n");
  char buffer[64];
  // The result is the length without the terminator, here 1 for "0".
  EXPECT_EQ(GetPrivateProfileString("options", "full screen", "x", buffer, sizeof buffer, ".\\Config.INI"),
            1u);
  EXPECT_STREQ(buffer, "0");
  GetPrivateProfileString("Options", "Name", "", buffer, sizeof buffer, "Config.INI");
  // Trimming comes before the quotes are removed, so blanks inside them survive.
  EXPECT_STREQ(buffer, "  quoted  ");
  // Parsing stops at the first character that is no digit, so -12abc reads as -12.
  EXPECT_EQ(GetPrivateProfileInt("Options", "Num", 5, "Config.INI"), -12);
  EXPECT_EQ(GetPrivateProfileInt("Other", "Full Screen", 5, "Config.INI"), 7);
  EXPECT_EQ(GetPrivateProfileInt("Options", "Missing", 5, "Config.INI"), 5);
  // The default loses its trailing blanks as well, which leaves 4 characters.
  EXPECT_EQ(GetPrivateProfileString("Options", "Missing", "dflt  ", buffer, sizeof buffer, "Config.INI"), 4u);
  EXPECT_STREQ(buffer, "dflt");
  // Five bytes hold four characters and the terminator; a longer value is cut, not refused.
  EXPECT_EQ(GetPrivateProfileString("Options", "Name", "", buffer, 5, "Config.INI"), 4u);
  EXPECT_STREQ(buffer, "  qu");
  EXPECT_EQ(GetPrivateProfileInt("Options", "Full Screen", 3, "NoSuchFile.INI"), 3);
}

TEST(ProfileFile, WritesKeepOtherLinesUseCrLfAndReplaceThroughATemporaryFile) {
  testsupport::TempDataFolder folder;
  folder.Write("Config.INI", "; keep me\n[Options]\nA=1\n\n[Other]\nB=2\n");
  // The section is matched despite leading blanks and case, and the key keeps its stored spelling
  // A.
  EXPECT_TRUE(WritePrivateProfileString("  options", "a", "3", "Config.INI"));
  // A new key goes before the blank line that ends its section, so the gap to the next section
  // stays.
  EXPECT_TRUE(WritePrivateProfileString("Options", "New", "x y", "Config.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Third", "C", "4", "Config.INI"));
  EXPECT_EQ(folder.Read("Config.INI"),
            "; keep me\r\n[Options]\r\nA=3\r\nNew=x y\r\n\r\n[Other]\r\nB=2\r\n[Third]\r\nC=4\r\n");
  // A null value deletes the key; a null key, as in the next call, deletes the whole section.
  EXPECT_TRUE(WritePrivateProfileString("Options", "A", nullptr, "Config.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, "Config.INI"));
  EXPECT_EQ(folder.Read("Config.INI"), "; keep me\r\n[Options]\r\nNew=x y\r\n\r\n[Third]\r\nC=4\r\n");

  char keys[64];
  // A null key asks for the names of the keys in the section, and New is the one left.
  GetPrivateProfileString("Options", nullptr, "", keys, sizeof keys, "Config.INI");
  EXPECT_STREQ(keys, "New");

  EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", "Sub\\Fresh.INI") == false);  // no folder: refused
  EXPECT_FALSE(folder.Exists("Sub"));
}

// A text editor's UTF-8 byte-order mark is no part of the first line: the section behind
// it is found, a comment behind it stays a comment, and a write neither appends a second
// section nor loses the mark.
TEST(ProfileFile, AByteOrderMarkBeforeTheFirstLineIsReadPastAndKept) {
  struct Case {
    const char* name;
    const char* text;
  };
  const std::string mark = "\xEF\xBB\xBF";
  // The first lines differ in kind and in line ending, as the mark could spoil a section name, a
  // comment or a blank line.
  for (const Case& c : {Case{"before the section", "[Options]\r\nFull Screen=0\r\nVolume=70\r\n"},
                        Case{"before a comment", "; mine=1\n[Options]\nFull Screen=0\nVolume=70\n"},
                        Case{"before a blank line", "\r\n[Options]\r\nFull Screen=0\r\nVolume=70\r\n"}}) {
    SCOPED_TRACE(c.name);
    testsupport::TempDataFolder folder;
    folder.Write("Trovel.CFG", mark + c.text);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Full Screen", 1, "Trovel.CFG"), 0);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Volume", 100, "Trovel.CFG"), 70);
    char keys[64];
    GetPrivateProfileString(mark.c_str(), nullptr, "", keys, sizeof keys, "Trovel.CFG");
    EXPECT_STREQ(keys, "") << "the mark is no section name";
    ASSERT_TRUE(WritePrivateProfileString("Options", "Volume", "40", "Trovel.CFG"));
    const std::string written = folder.Read("Trovel.CFG");
    // Takes the first line without its ending, LF or CRLF, because the write turns either into
    // CRLF. For the blank line nothing remains and the file must start with the mark and CRLF.
    std::string firstLine = std::string(c.text).substr(0, std::string(c.text).find('\n'));
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    EXPECT_EQ(written.compare(0, mark.size() + firstLine.size() + 2, mark + firstLine + "\r\n"), 0)
        << written;
    // The first and last match coincide, so the section was not added a second time.
    EXPECT_EQ(written.find("[Options]"), written.rfind("[Options]")) << written;
    EXPECT_EQ(GetPrivateProfileInt("Options", "Volume", 100, "Trovel.CFG"), 40);
    EXPECT_EQ(GetPrivateProfileInt("Options", "Full Screen", 1, "Trovel.CFG"), 0);
  }
}

TEST(ProfileFile, NamesAreFoundWithoutCaseAndWritesReplaceTheFileThatExists) {
  testsupport::TempDataFolder folder;
  folder.Write("Config.INI", "[Options]\r\nA=1\r\n");
  folder.Write("Settings/Player.Ini", "[Options]\r\nA=2\r\n");
  struct Case {
    const char* name;
    const char* stored;
    int32_t value;
  };
  for (const Case& c :
       {Case{"config.ini", "Config.INI", 1}, Case{"CONFIG.INI", "Config.INI", 1},
        Case{".\\config.Ini", "Config.INI", 1}, Case{"settings/player.INI", "Settings/Player.Ini", 2},
        Case{"SETTINGS\\PLAYER.ini", "Settings/Player.Ini", 2}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetPrivateProfileInt("Options", "A", 0, c.name), c.value);
    // The value is the spelling under test, which differs per case, so a B left by an earlier
    // round cannot pass for this write. It is read back under the stored name.
    ASSERT_TRUE(WritePrivateProfileString("Options", "B", c.name, c.name));
    bool found = false;
    EXPECT_EQ(ReadProfileValue("Options", "B", c.stored, &found), c.name);
    EXPECT_TRUE(found);
  }
  // No second file appeared beside either; a new file keeps the case it was given.
  size_t count = 0;
  // Counts files in subfolders too; a copy under another spelling or a leftover temporary file
  // would raise the total above 2.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    count += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(count, 2u);
  // The folder part is matched to the existing Settings, while the new file's own name is kept as
  // given.
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "V", "settings/New.INI"));
  EXPECT_TRUE(folder.Exists("Settings/New.INI"));
}

}  // namespace
