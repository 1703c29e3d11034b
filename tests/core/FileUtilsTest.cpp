/*
 * Checks the path helpers, which edit text in buffers supplied by the caller, and the folder and
 * attribute functions, which work on real files in a temporary folder. A recurring rule is that an
 * edit that does not fit fails and leaves the buffer unchanged. Another is that names are matched
 * against the disk without regard to case and with either slash.
 */
#include "core/FileUtils.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "port/FileSystem.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDataFolder;

TEST(PathText, AppendAndParts) {
  struct Case {
    const char* Buffer;
    const char* Part;
    const char* Result;
  };
  // A slash is added unless the buffer is empty or already ends in a slash of either kind.
  const Case appends[] = {{"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a\\", "b", "a\\b"}, {"", "b", "b"}};
  for (const Case& c : appends) {
    char buffer[16];
    std::strcpy(buffer, c.Buffer);
    ASSERT_TRUE(PathAppend(buffer, sizeof(buffer), c.Part));
    EXPECT_STREQ(buffer, c.Result) << c.Buffer;
  }
  // "abc" and its terminator fill the buffer, so there is no room for anything more.
  char small[4] = "abc";
  EXPECT_FALSE(PathAppend(small, sizeof(small), "d"));
  EXPECT_STREQ(small, "abc");
  char back[8] = "a";
  ASSERT_TRUE(PathAppendBackslash(back, sizeof(back), "b"));
  EXPECT_STREQ(back, "a\\b");
  char made[16];
  ASSERT_TRUE(MakePathInBuffer(made, sizeof(made), "Data", "x.txt"));
  EXPECT_STREQ(made, "Data/x.txt");

  EXPECT_STREQ(GetFileNamePart("a\\b/c.txt"), "c.txt");
  EXPECT_STREQ(GetFileNamePart("plain"), "plain");
  EXPECT_STREQ(GetFileNamePart(static_cast<const char*>(nullptr)), "In Path Name Null!");
  // The dot belongs to the folder, so there is no extension; the result is then a pointer to an
  // empty text, not null.
  EXPECT_EQ(*FindExtension("dir.x/file"), 0);
  EXPECT_STREQ(FindExtension("a.b.c"), ".c");

  char path[16] = "dir/a.tga";
  ASSERT_TRUE(ReplaceExtension(path, sizeof(path), ".frm16"));
  EXPECT_STREQ(path, "dir/a.frm16");
  // "dir/a" with these 15 characters and a terminator needs 21 bytes, and the buffer has 16.
  EXPECT_FALSE(ReplaceExtension(path, sizeof(path), ".muchtoolongext"));
  EXPECT_STREQ(path, "dir/a.frm16");
  RemoveFileNamePart(path);
  EXPECT_STREQ(path, "dir/");
  char bare[8] = "name";
  RemoveFileNamePart(bare);
  EXPECT_STREQ(bare, "");
}

TEST(FolderChain, CreatesMissingFolders) {
  TempDataFolder folder;
  folder.Write("a/keep.txt", "");
  EXPECT_TRUE(CreateFolderChain("a/b/c/"));
  EXPECT_TRUE(port::IsFolder("a/b/c"));
  EXPECT_TRUE(CreateFolderChain("A\\b\\c\\d"));
  EXPECT_TRUE(port::IsFolder("a/b/c/d"));
  EXPECT_FALSE(std::filesystem::exists("A"));  // the existing folder was used
  // A file stands where a folder is needed.
  EXPECT_FALSE(CreateFolderChain("a/keep.txt/x"));
}

TEST(ReadOnly, SetsAndClearsOnlyThatAttribute) {
  TempDataFolder folder;
  folder.Write("f.txt", "x");
  EXPECT_FALSE(IsReadOnlyFile("f.txt"));
  SetReadOnlyFile("F.TXT", true);
  EXPECT_TRUE(IsReadOnlyFile("f.txt"));
  SetReadOnlyFile("f.txt", false);
  EXPECT_FALSE(IsReadOnlyFile("f.txt"));
  EXPECT_FALSE(IsReadOnlyFile("missing.txt"));
  // Setting the attribute on a missing file must not create it.
  SetReadOnlyFile("missing.txt", true);
  EXPECT_FALSE(port::PathExists("missing.txt"));
}

TEST(PortFileSystem, ResolvesWithoutCase) {
  TempDataFolder folder;
  folder.Write("Data/Sub/File.Txt", "x");
  EXPECT_EQ(port::ResolvePath("data\\sub\\file.txt"), "Data/Sub/File.Txt");
  // Parts that exist take their spelling from the disk; the last does not exist and keeps the one
  // given.
  EXPECT_EQ(port::ResolvePath("DATA/sub/New.txt"), "Data/Sub/New.txt");
  EXPECT_EQ(port::ResolvePath("none/Sub"), "none/Sub");
  std::string absolute = folder.File("DATA/SUB");
  EXPECT_EQ(port::ResolvePath(absolute.c_str()), folder.File("Data/Sub"));
}

}  // namespace
