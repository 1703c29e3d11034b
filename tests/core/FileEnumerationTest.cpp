/*
 * Checks how files are found on disk: listing by filter, looking names up without regard to case,
 * and the helpers for times, unique names and folders. A filter holds the folder, extensions and
 * walking mode; an enumeration passes each match to a target, which may be a list, a counter or a
 * fixed array. The fixture builds a small tree under "Data" and makes that the data folder. This
 * setting outlives a test, so whoever changes it puts "." back at the end. Names are compared as
 * sets where the order of a folder listing is not fixed.
 */
#include "core/FileEnumeration.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/File.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/StringList.h"
#include "port/FileSystem.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CaptureExit;
using testsupport::FatalCapture;
using testsupport::TempDataFolder;

// Keeps the order of the list, for checks where the order matters.
std::vector<std::string> Names(const CStringList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    names.emplace_back(list.GetText(i));
  }
  return names;
}

// A set drops order and also duplicates, so a name listed twice goes unnoticed here; tests about
// duplicates look at the returned count or at Names.
std::set<std::string> NameSet(const CStringList& list) {
  std::vector<std::string> names = Names(list);
  return std::set<std::string>(names.begin(), names.end());
}

class FileEnumerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseArchives();
    SetDataFolder("Data");
    // The tree holds near misses on purpose. The dash folder is walked in mode 0 only, .hidden.txt
    // is not listed at all, and notes.TXT.bak has "bak" as its extension. The file in dotted.dir
    // is not reached by a recursive walk, although that folder shows up when folders are listed.
    m_Folder.Write("Data/Levels/x.txt", "x");
    m_Folder.Write("Data/Levels/sub/y.txt", "yy");
    m_Folder.Write("Data/Levels/-old/z.txt", "z");
    m_Folder.Write("Data/Levels/-old/deeper/w.txt", "w");
    m_Folder.Write("Data/Levels/.hidden.txt", "h");
    m_Folder.Write("Data/Levels/dotted.dir/v.txt", "v");
    m_Folder.Write("Data/Levels/notes.TXT.bak", "b");
    // Two files that differ only in case need a file system that keeps case apart; elsewhere the
    // second write would replace the first.
    m_Folder.Write("Data/Levels/Pic.TGA", "1");
    m_Folder.Write("Data/Levels/pic.tga", "2");
  }
  void TearDown() override { SetDataFolder("."); }

  // The mode sets how far the walk goes: 0 enters subfolders including those that start with a
  // dash, 1 skips the dash folders, and 2 stays in the folder itself.
  std::set<std::string> Files(const char* folder, const char* extension, uint32_t mode, uint32_t flags = 0) {
    CStringList list;
    CFileTypeFilter filter;
    filter.InitForExtension(folder, extension);
    filter.SetFlags(mode);
    list.FillWithFiles(filter, flags);
    return NameSet(list);
  }

  TempDataFolder m_Folder;
};

TEST_F(FileEnumerationTest, RecursionModesSkipDashFoldersOrStayInTheFolder) {
  // The extension may be given with or without its dot and in either case.
  EXPECT_EQ(Files("Levels/", "txt", 1), (std::set<std::string>{"Levels/x.txt", "Levels/sub/y.txt"}));
  EXPECT_EQ(Files("Levels/", ".txt", 2), (std::set<std::string>{"Levels/x.txt"}));
  EXPECT_EQ(Files("Levels/", "txt", 0),
            (std::set<std::string>{"Levels/x.txt", "Levels/sub/y.txt", "Levels/-old/z.txt",
                                   "Levels/-old/deeper/w.txt"}));
  // Reported paths keep the folder as it was asked for.
  EXPECT_EQ(Files("levels/", "TXT", 2), (std::set<std::string>{"levels/x.txt"}));
  // With this flag the data folder is not put in front, so "Levels/" is looked for beside "Data"
  // and gives nothing.
  EXPECT_EQ(Files("Levels/", "txt", 2, kOpenUnchangedName), std::set<std::string>{});
  EXPECT_EQ(Files("Data/Levels/", "txt", 2, kOpenUnchangedName),
            (std::set<std::string>{"Data/Levels/x.txt"}));
}

TEST_F(FileEnumerationTest, NamesThatDifferOnlyInCaseAreOneName) {
  CStringList list;
  CFileTypeFilter filter;
  filter.InitForExtension("Levels/", "tga");
  filter.SetFlags(2);
  EXPECT_EQ(list.FillWithFiles(filter, 0), 1u);
  EXPECT_TRUE(list.Contains("LEVELS/PIC.tga"));
  // Filling again replaces the old items; appending would give 2.
  EXPECT_EQ(list.FillWithFiles(filter, 0), 1u);
  list.StripExtensions(filter);
  list.StripFolder(filter);
  // Of the two spellings, Pic.TGA is the one that stays in the list.
  EXPECT_EQ(Names(list), std::vector<std::string>{"Pic"});
}

TEST_F(FileEnumerationTest, FoldersBareNamesAndSeveralExtensions) {
  CStringList folders;
  CFileTypeFilter filter;
  // With false every direct subfolder is listed, with true just those that start with a dash.
  // "deeper" is missing from both results because folders are not searched recursively.
  filter.InitForFolders("Levels/", false);
  folders.FillWithFiles(filter, 0);
  EXPECT_EQ(NameSet(folders), (std::set<std::string>{"Levels/sub", "Levels/-old", "Levels/dotted.dir"}));
  filter.InitForFolders("Levels/", true);
  // Name form 1 reports the bare name without the folder in front.
  filter.SetNameForm(1);
  folders.FillWithFiles(filter, 0);
  EXPECT_EQ(NameSet(folders), (std::set<std::string>{"-old"}));

  CStringList files;
  CFileTypeFilter several;
  several.InitForExtension("Levels/", "txt");
  several.AddExtension(".tga");
  several.SetNameForm(1);
  several.SetFlags(2);
  files.FillWithFiles(several, 0);
  // The order is checked here: matches of the first extension come first, although Pic would sort
  // before x.
  EXPECT_EQ(Names(files), (std::vector<std::string>{"x.txt", "Pic.TGA"}));
  EXPECT_EQ(files.GetSize(1), 1u);
  EXPECT_NE(files.GetTime(1), 0u);
}

TEST_F(FileEnumerationTest, ArchiveListingsSkipCacheFolders) {
  m_Folder.Write("Data/Cache/Old.zip", "");
  m_Folder.Write("Data/Sub/New.ZIP", "");
  m_Folder.Write("Data/-Gone/Not.zip", "");
  // An empty folder name means the data folder itself. Old.zip is left out because it lies in
  // Cache, even though that name has no dash, and "zip" also matches ".ZIP".
  EXPECT_EQ(Files("", "zip", 1), (std::set<std::string>{"Sub/New.ZIP"}));
}

TEST_F(FileEnumerationTest, CountingAndFixedArrayTargets) {
  CFileTypeFilter filter;
  filter.InitForExtension("Levels/", "txt");
  CFileCounter counter;
  // No mode is set, and the count of 2 shows what a new filter does: it enters sub but skips the
  // dash folder.
  EXPECT_EQ(EnumerateFiles(counter, filter, 0), 2u);
  // One flat array serves as three slots of 20 bytes, so the second name starts at names + 20.
  char names[3 * 20] = {};
  uint32_t sizes[3] = {};
  // The limit of one item stops the walk after the first match, and the result counts what was
  // stored.
  EXPECT_EQ(EnumerateIntoArray(filter, names, sizes, 20, 1, 0), 1u);
  EXPECT_EQ(std::string(names), "Levels/x.txt");
  EXPECT_EQ(sizes[0], 1u);
  EXPECT_EQ(EnumerateIntoArray(filter, names, sizes, 20, 3, 0), 2u);
  EXPECT_EQ(std::string(names + 20), "Levels/sub/y.txt");
  EXPECT_EQ(sizes[1], 2u);

  FatalCapture capture;
  // A slot of 10 bytes holds 9 characters and the terminator. "Levels/x.txt" has 12, so the call
  // ends in a fatal error instead of cutting the name.
  EXPECT_EQ(CaptureExit([&] { EnumerateIntoArray(filter, names, sizes, 10, 3, 0); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Illegal file name");
  EXPECT_EQ(capture.Boxes()[0].Text,
            "\"Levels/x.txt\" is an illegal file name because it is more than 9 characters long");
}

TEST_F(FileEnumerationTest, FilesAreFoundWhateverTheCaseAskedForAndNewFilesAreSeenAtOnce) {
  CFile file;
  EXPECT_TRUE(CFile_Open(file, "LEVELS/SUB/Y.TXT", kOpenRead));
  file.Close();
  // Created through the engine, then looked up in another case at once.
  ASSERT_TRUE(CFile_Open(file, "Levels/sub/Fresh.txt", kOpenWrite | kOpenCreate));
  file.Write("f", 1);
  ASSERT_TRUE(file.Close());
  // Any remembered listing of the folder must already include the file that was just created, or
  // this open would fail.
  EXPECT_TRUE(CFile_Open(file, "levels/SUB/fresh.TXT", kOpenRead));
  file.Close();
  // Removing also ignores case, and the name must be gone for the open on the next line.
  EXPECT_TRUE(RemoveFile("levels/sub/FRESH.txt", 0));
  EXPECT_FALSE(CFile_Open(file, "levels/sub/fresh.txt", kOpenRead));
  // Made behind the engine's back: the folder's listing is read again.
  m_Folder.Write("Data/Levels/sub/Outside.txt", "o");
  EXPECT_TRUE(CFile_Open(file, "levels/sub/OUTSIDE.txt", kOpenRead));
  file.Close();
  EXPECT_TRUE(m_Folder.Exists("Data/Levels/sub/Outside.txt"));
}

// Links that leave the data folder, lead back into walked folders or loop are not walked
// again, and pipes are neither listed nor opened; without that a link to "/" never ends.
TEST_F(FileEnumerationTest, WalksStayInsideTheDataFolderAndEnterEachFolderOnce) {
  m_Folder.Write("Data/Other/o.txt", "o");
  m_Folder.Write("Outside/far.txt", "f");
  m_Folder.Write("Outside/Deep/far.txt", "f");
  // A relative target is resolved from the folder that holds the link, so ".." in Levels leads to
  // the data folder.
  struct Link {
    const char* at;
    std::string to;
  };
  for (const Link& link :
       {Link{"Data/Levels/root", "/"}, Link{"Data/Levels/parent", ".."}, Link{"Data/Levels/self", "."},
        Link{"Data/Levels/inside", "../Other"}, Link{"Data/Levels/outside", m_Folder.File("Outside")},
        Link{"Data/Levels/twice", "sub"}, Link{"Data/Levels/sub/up", "../.."}, Link{"Data/Music", "/"},
        Link{"Data/Away", "../Outside"}, Link{"Data/Levels/far.txt", m_Folder.File("Outside/far.txt")}}) {
    // One of the targets is a file; on POSIX systems this call makes the same kind of link for
    // files and folders.
    fs::create_directory_symlink(link.to, m_Folder.File(link.at));
  }
  // Opening a pipe just for reading would wait for a writer, so a walk or an open that treats it
  // as a file could hang.
  ASSERT_EQ(::mkfifo(m_Folder.File("Data/Levels/pipe.txt").c_str(), 0600), 0);

  // A hang here is the fault itself: give up after a minute rather than wait for ctest.
  auto bounded = [](auto walk) {
    // The walk runs on its own thread so that the wait can time out.
    auto result = std::async(std::launch::async, walk);
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the walk did not end";
      // _Exit flushes nothing, so the failure message is written out first. Returning normally is
      // no way out: the future from std::async waits for its thread when destroyed.
      std::fflush(nullptr);
      std::_Exit(1);
    }
    return result.get();
  };
  struct Case {
    const char* folder;
    uint32_t mode;
    uint32_t flags;
    std::set<std::string> expected;
  };
  // "inside" reaches Other first, so "parent" (the data folder) finds nothing new.
  const std::set<std::string> levels = {"Levels/x.txt", "Levels/sub/y.txt", "Levels/inside/o.txt",
                                        "Levels/far.txt"};
  std::vector<Case> cases = {
      {"Levels/", 1, 0, levels},
      {"Music/", 1, 0, {}},
      {"Away/", 1, 0, {}},
      {"Data/Music/", 1, kOpenUnchangedName, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Music and Away lead out of the data folder and must give nothing, even when they are the
    // folder asked for.
    EXPECT_EQ(bounded([&] { return Files(c.folder, "txt", c.mode, c.flags); }), c.expected);
  }
  // The whole data folder, as the start-up's archive search walks it.
  std::set<std::string> all = bounded([&] { return Files("", "txt", 1); });
  // Other is reached through "Levels/inside" before its own turn, and listed that once.
  EXPECT_EQ(all.count("Levels/inside/o.txt") + all.count("Other/o.txt"), 1u);
  EXPECT_EQ(all.count("Levels/x.txt"), 1u);
  // A name that goes on behind one of these links would show that the walk had entered it.
  for (const std::string& name : all) {
    EXPECT_EQ(name.find("far.txt/"), std::string::npos) << name;
    EXPECT_EQ(name.find("Music/"), std::string::npos) << name;
    EXPECT_EQ(name.find("Away/"), std::string::npos) << name;
  }
  // The pipe is no file: not listed, not matched, and opening it fails at once.
  CFile file;
  EXPECT_FALSE(bounded([&] { return CFile_Open(file, "Levels/pipe.txt", kOpenRead); }));
  // On Linux, opening a pipe for both reading and writing does not wait, so this open would
  // succeed if pipes were not refused.
  EXPECT_FALSE(bounded([&] { return CFile_Open(file, "Levels/pipe.txt", kOpenRead | kOpenWrite); }));
}

TEST(StringList, GrowsByAFifthAndKeepsItsItemsInOrder) {
  CStringList list;
  EXPECT_EQ(list.GetCapacity(), 0u);
  list.Add("b", CFileInformation::Make(1, 0));
  EXPECT_EQ(list.GetCapacity(), 1u);
  // Nine more items make ten. A fifth of such small capacities is at most 1, and the capacity
  // still rises by one each time.
  for (int i = 0; i < 9; ++i) {
    list.Add(std::to_string(i).c_str(), CFileInformation());
  }
  EXPECT_EQ(list.GetCapacity(), 10u);
  // The eleventh item finds the list full: a fifth of 10 is 2, so the capacity becomes 12. The
  // time needs more than 32 bits, which shows that it is not cut.
  list.Add("A", CFileInformation::Make(7, 0x123456789ull));
  EXPECT_EQ(list.GetCapacity(), 12u);
  EXPECT_EQ(list.GetSize(10), 7u);
  EXPECT_EQ(list.GetTime(10), 0x123456789ull);

  list.Sort();
  EXPECT_EQ(list.GetText(0), std::string("0"));
  EXPECT_EQ(list.GetText(9), std::string("A"));
  EXPECT_EQ(list.GetText(10), std::string("b"));
  // Find ignores case, so "B" finds the "b" at the end.
  EXPECT_EQ(list.Find("B"), 10);
  list.DeleteAt(0);
  // Indexes outside the list, above or below, are ignored; of the 11 items only the first is gone.
  list.RemoveAt(99);
  list.DeleteAt(-1);
  EXPECT_EQ(list.GetCount(), 10);
  EXPECT_EQ(list.GetText(0), std::string("1"));
  list.DeleteAll();
  EXPECT_EQ(list.GetCount(), 0);
  // Reading from an empty list gives an empty text.
  EXPECT_EQ(list.GetText(0), std::string(""));

  auto* heapList = new CStringList;
  heapList->Add("x", CFileInformation());
  delete heapList;
}

TEST(StringList, StripsOnlyTheFiltersExtensionsAndFolder) {
  CStringList list;
  for (const char* name : {"Fonts/Title.TGA", "Fonts/Title.jpg", "fonts/Other.tga", "Elsewhere/a.tga"}) {
    list.Add(name, CFileInformation());
  }
  CFileTypeFilter filter;
  filter.InitForExtension("Fonts/", "tga");
  list.StripExtensions(filter);
  list.StripFolder(filter);
  // "Title.jpg" keeps its extension because the filter names only tga, and "Elsewhere/a" keeps its
  // folder. "fonts/" is removed in spite of its case.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Title", "Title.jpg", "Other", "Elsewhere/a"}));
}

TEST(FileServices, WildcardsTimesUniqueNamesAndFolders) {
  TempDataFolder folder;
  folder.Write("Data/Shot0.tga", "0");
  folder.Write("Data/shot1.TGA", "1");
  EXPECT_TRUE(FileExists("Data/SHOT*.tga"));
  EXPECT_TRUE(FileExists("Data/shot?.tga"));
  // Each '?' stands for exactly one character, and no name has two after "shot".
  EXPECT_FALSE(FileExists("Data/shot??.tga"));
  EXPECT_TRUE(FileExists("data/shot0.TGA"));

  DString unique;
  // Numbers are tried from 0. Shot0.tga is taken, and shot1.TGA blocks 1 because case is ignored,
  // so 2 is the first free one.
  ASSERT_TRUE(MakeUniqueName(unique, "Data/Shot%d.tga"));
  EXPECT_STREQ(unique.GetText(), "Data/Shot2.tga");
  // The pattern must contain exactly one %d; another conversion or a second %d is refused.
  EXPECT_FALSE(MakeUniqueName(unique, "Data/Shot%s.tga"));
  EXPECT_FALSE(MakeUniqueName(unique, "Data/Shot%d%d.tga"));
  SetDataFolder("Data");
  // The same search inside the data folder; the result leaves out the folder.
  ASSERT_TRUE(MakeUniqueDataName(unique, "Shot%d.tga", 0));
  EXPECT_STREQ(unique.GetText(), "Shot2.tga");

  // Sets the first file two hours back, so the comparisons do not depend on how quickly both were
  // written.
  fs::last_write_time(folder.File("Data/Shot0.tga"),
                      fs::file_time_type::clock::now() - std::chrono::hours(2));
  EXPECT_TRUE(IsNewerNames("shot1.tga", "Shot0.tga"));
  EXPECT_FALSE(IsNewerNames("Shot0.tga", "shot1.tga"));
  // The pattern also matches shot1.tga, which is newer than Shot0.tga.
  EXPECT_TRUE(IsNewerNames("Shot*.tga", "Shot0.tga"));
  // A missing file has time 0 and therefore counts as older than any existing one.
  EXPECT_FALSE(IsNewerNames("Missing.tga", "Shot0.tga"));
  EXPECT_TRUE(IsNewerNames("Shot0.tga", "Missing.tga"));
  uint64_t older = GetFileTime("Shot0.tga", 0, 0);
  uint64_t newer = GetFileTime("shot1.tga", 0, 0);
  // File times count 100 ns steps, 10000000 to the second. The files are about 7200 seconds apart,
  // so 7000 leaves room for the time spent writing.
  EXPECT_GT(newer - older, 7000ull * 10000000ull);
  EXPECT_EQ(GetFileTime("Missing.tga", 0, 0), 0u);

  EXPECT_TRUE(CreateFolder("New/Deep/", 0));
  EXPECT_TRUE(PathExists("new/deep/", 0));
  // The folder already exists in another case, which counts as success, with or without the slash
  // at the end.
  EXPECT_TRUE(CreateFolder("NEW/deep", 0));
  EXPECT_TRUE(fs::is_directory(folder.File("Data/New/Deep")));
  EXPECT_FALSE(RemoveFile("Missing.tga", 0));
  EXPECT_STREQ(GetCacheFolderName(), "Cache");
  EXPECT_STREQ(ResolveDiskPath("Levels/a.txt", 0).GetText(), "Data/Levels/a.txt");
  SetDataFolder(".");
}

TEST(FileServices, DosTimesAreLocalTimes) {
  uint16_t date = 0;
  uint16_t time = 0;
  GetDosDateTimeNow(date, time);
  uint64_t then = DosDateTimeToFileTime(date, time);
  uint64_t now = port::GetCurrentFileTime();
  // DOS times have steps of two seconds and are rounded down, so the converted time may lag but
  // must not lie ahead.
  EXPECT_LE(then, now);
  // Five seconds cover the rounding and a slow run. Mixing up local time and UTC would show as a
  // gap of hours in most time zones.
  EXPECT_LT(now - then, 5ull * 10000000ull);
  EXPECT_EQ(DosDateTimeToFileTime(0, 0), 0u);  // month 0 names no time
}

}  // namespace
