/*
 * Checks that programs start with the right arguments and working folder, and that documents go to
 * the desktop opener as one path.
 */
#include "core/Programs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port/Process.h"
#include "support/TestSupport.h"

namespace {

TEST(Programs, ArgumentsStayWholeAndSeparatorsAreConverted) {
  testsupport::TempDataFolder folder;
  folder.Write("out/.keep", "");
  ProcessHandle process = 0;
  std::string workingFolder = folder.File("out");
  for (char& c : workingFolder) {
    if (c == '/') c = '\\';
  }
  // touch creates one file per argument, so the file names show that spaces, quotes and
  // backslashes arrived unchanged. Only the program path and working folder have their separators
  // converted.
  ASSERT_TRUE(RunProgram("\\usr\\bin\\touch", {"C:\\a b\\x.exe", "y z", "\"quoted\""}, true, &process,
                         workingFolder.c_str()));
  ASSERT_NE(process, 0);
  EXPECT_EQ(port::WaitForProcess(process), 0);
  EXPECT_TRUE(folder.Exists("out/C:\\a b\\x.exe"));
  EXPECT_TRUE(folder.Exists("out/y z"));
  EXPECT_TRUE(folder.Exists("out/\"quoted\""));
  EXPECT_FALSE(IsProcessRunning(process));
  // A failed start sets the handle back to 0.
  EXPECT_FALSE(RunProgram("no-such-program-anywhere", {}, false, &process));
  EXPECT_EQ(process, 0);
}

std::vector<std::string> g_Opened;

TEST(Programs, OpenDocumentPassesOnePath) {
  port::DesktopOpener previous = port::SetDesktopOpener([](const char* path) {
    g_Opened.push_back(path);
    return true;
  });
  EXPECT_TRUE(OpenDocument("Data\\Help\\Read Me.html"));
  // A web address keeps its backslash, unlike a file path.
  EXPECT_TRUE(OpenDocument("http://example.com/a\\b"));
  ASSERT_EQ(g_Opened.size(), 2u);
  EXPECT_EQ(g_Opened[0], "Data/Help/Read Me.html");
  EXPECT_EQ(g_Opened[1], "http://example.com/a\\b");
  // The opener is program-wide, so the previous one is put back.
  port::SetDesktopOpener(previous);
}

}  // namespace
