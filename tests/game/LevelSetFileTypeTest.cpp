/*
 * Exercises RegisterLevelSetFileTypeFrom, which ties the .VarnelOrv extension, an icon and an open
 * command to a given program folder. The fixture points XDG_DATA_HOME into a temporary folder, and
 * each test fills a program folder, registers it and reads the outcome back through the port
 * functions or the written desktop entry. The expected result codes are 0 when there was nothing
 * to write, 1 when a value was written and 2 when it was already in place.
 */
#include "game/LevelSetFileType.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port/ShellAssociation.h"
#include "support/DesktopExec.h"
#include "support/TestSupport.h"

namespace {

const char kIdentifier[] = "Tazel.PropTazelLevelSetUserMade";

class LevelSetFileTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied into m_Previous before setenv runs, because that call may invalidate the
    // pointer getenv returned.
    const char* previous = std::getenv("XDG_DATA_HOME");
    m_bHadPrevious = previous != nullptr;
    if (m_bHadPrevious) m_Previous = previous;
    setenv("XDG_DATA_HOME", m_Folder.File("share").c_str(), 1);
  }
  // A variable that was unset must be unset again: an empty value would not be the same
  // environment for tests that run later in this process.
  void TearDown() override {
    if (m_bHadPrevious) {
      setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  // A program folder holding the named files, with its trailing separator.
  std::string ProgramFolder(const std::string& name, std::vector<std::string> files) {
    for (const std::string& file : files) m_Folder.Write(name + "/" + file, "x");
    // This file gives the folder an entry even when the list of files is empty, as in the "empty"
    // case.
    m_Folder.Write(name + "/.keep", "");
    return m_Folder.File(name) + "/";
  }
  std::string StoredCommand() {
    std::string command;
    port::ReadProgramValue(kIdentifier, "command", command);
    return command;
  }
  std::string StoredIcon() {
    std::string icon;
    port::ReadProgramValue(kIdentifier, "icon", icon);
    return icon;
  }

  testsupport::TempDataFolder m_Folder;
  std::string m_Previous;
  bool m_bHadPrevious = false;
};

TEST_F(LevelSetFileTypeTest, AFirstStartWritesAndNotifiesASecondFindsEverythingInPlace) {
  // With both programs present the command names Lodrin.exe, so it takes precedence over
  // Tazel.exe.
  const std::string folder = ProgramFolder("game", {"VarnelLevelPack.ico", "Lodrin.exe", "Tazel.exe"});
  SLevelSetFileTypeResults first = RegisterLevelSetFileTypeFrom(folder);
  EXPECT_EQ(first.m_Icon, 1);
  EXPECT_EQ(first.m_Command, 1);
  EXPECT_EQ(first.m_Extension, 1);
  EXPECT_TRUE(first.m_bNotified);
  EXPECT_EQ(StoredCommand(), "\"" + folder + "Lodrin.exe\" \"%1\"");
  EXPECT_EQ(StoredIcon(), folder + "VarnelLevelPack.ico");
  std::string identifier;
  ASSERT_TRUE(port::ReadExtensionAssociation(".VarnelOrv", identifier));
  EXPECT_EQ(identifier, kIdentifier);

  SLevelSetFileTypeResults second = RegisterLevelSetFileTypeFrom(folder);
  EXPECT_EQ(second.m_Icon, 2);
  EXPECT_EQ(second.m_Command, 2);
  EXPECT_EQ(second.m_Extension, 2);
  EXPECT_FALSE(second.m_bNotified);
}

TEST_F(LevelSetFileTypeTest, WithoutTheInstallerTheGameOpensSetsAndAMovedGameRewrites) {
  const std::string first = ProgramFolder("old", {"VarnelLevelPack.ico", "Tazel.exe"});
  EXPECT_EQ(RegisterLevelSetFileTypeFrom(first).m_Command, 1);
  EXPECT_EQ(StoredCommand(), "\"" + first + "Tazel.exe\" \"%1\"");

  // Icon and command contain the folder's path and so change with the move. The extension maps to
  // the identifier, which holds no path, and stays at 2. The rewritten values are still enough for
  // a notification.
  const std::string moved = ProgramFolder("new", {"VarnelLevelPack.ico", "Tazel.exe"});
  SLevelSetFileTypeResults results = RegisterLevelSetFileTypeFrom(moved);
  EXPECT_EQ(results.m_Icon, 1);
  EXPECT_EQ(results.m_Command, 1);
  EXPECT_EQ(results.m_Extension, 2);
  EXPECT_TRUE(results.m_bNotified);
  EXPECT_EQ(StoredCommand(), "\"" + moved + "Tazel.exe\" \"%1\"");
  EXPECT_EQ(StoredIcon(), moved + "VarnelLevelPack.ico");
}

TEST_F(LevelSetFileTypeTest, WithoutIconAndProgramNothingIsWritten) {
  const std::string folder = ProgramFolder("empty", {});
  SLevelSetFileTypeResults results = RegisterLevelSetFileTypeFrom(folder);
  EXPECT_EQ(results.m_Icon, 0);
  EXPECT_EQ(results.m_Command, 0);
  EXPECT_EQ(results.m_Extension, 0);
  EXPECT_FALSE(results.m_bNotified);
  std::string identifier;
  EXPECT_FALSE(port::ReadExtensionAssociation(".VarnelOrv", identifier));
  EXPECT_FALSE(m_Folder.Exists("share/applications"));
  EXPECT_FALSE(m_Folder.Exists("share/mime"));

  // An icon alone still associates the extension.
  const std::string iconOnly = ProgramFolder("icon", {"VarnelLevelPack.ico"});
  results = RegisterLevelSetFileTypeFrom(iconOnly);
  EXPECT_EQ(results.m_Icon, 1);
  EXPECT_EQ(results.m_Command, 0);
  EXPECT_EQ(results.m_Extension, 1);
}

TEST_F(LevelSetFileTypeTest, AProgramFolderOfAnyCharactersIsTheOpenerTheDesktopRuns) {
  const std::string folder = ProgramFolder("say \"hi\" \\ $HOME 100% `id`", {"Tazel.exe"});
  ASSERT_EQ(RegisterLevelSetFileTypeFrom(folder).m_Command, 1);
  std::string entry = m_Folder.Read("share/applications/trovel-tazel-proptazellevelsetusermade.desktop");
  // The leading newline matches the key only at the start of a line, so TryExec= cannot be taken
  // for it.
  size_t at = entry.find("\nExec=");
  ASSERT_NE(at, std::string::npos) << entry;
  // The six characters of "\nExec=" are skipped. With a match at 10 and the next newline at 40,
  // the value starts at 16 and is 24 long.
  std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
  std::vector<std::string> arguments = testsupport::DesktopExecArguments(exec);
  ASSERT_EQ(arguments.size(), 2u) << exec;
  EXPECT_EQ(arguments[0], folder + "Tazel.exe") << exec;
  // The desktop entry carries %f where the command read back through the port has %1.
  EXPECT_EQ(arguments[1], "%f");
  // A result of 2 needs the escaped path to be decoded to exactly the text that registration
  // compares with.
  EXPECT_EQ(RegisterLevelSetFileTypeFrom(folder).m_Command, 2) << "the command reads back as written";
}

}  // namespace
