/*
 * Checks the helpers that report the program's full path, folder and base name and the temporary
 * folder, then the change of the working folder to the program's own.
 */
#include "core/ProgramPaths.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/Application.h"
#include "port/DynamicLibrary.h"
#include "support/TestSupport.h"

namespace {

TEST(ProgramPaths, ModuleFileFolderAndBaseName) {
  KeepStartupRecord(nullptr);
  std::string executable = port::GetExecutablePath();
  char buffer[4096];
  ASSERT_TRUE(GetModuleFilePath(buffer, sizeof buffer));
  EXPECT_EQ(executable, buffer);
  ASSERT_TRUE(GetModuleFolder(buffer, sizeof buffer));
  EXPECT_EQ(executable.substr(0, executable.rfind('/') + 1), buffer);
  ASSERT_TRUE(GetModuleBaseName(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "test_core");
  // Five bytes hold four characters and the terminator, so the base name is cut short, whereas a
  // full path that does not fit fails and empties the buffer.
  ASSERT_TRUE(GetModuleBaseName(buffer, 5));
  EXPECT_STREQ(buffer, "test");
  char tiny[4] = "abc";
  EXPECT_FALSE(GetModuleFilePath(tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
  ASSERT_TRUE(GetTempFolder(buffer, sizeof buffer));
  EXPECT_EQ(buffer[std::strlen(buffer) - 1], '/');

  testsupport::TempDataFolder folder;
  ASSERT_TRUE(SetCurrentFolderFromModule());
  char current[4096];
  ASSERT_TRUE(GetModuleFolder(buffer, sizeof buffer));
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  // getcwd gives no trailing slash.
  EXPECT_EQ(std::string(current) + "/", buffer);
}

}  // namespace
