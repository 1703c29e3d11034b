/*
 * Checks how a file list scans a folder through an extension filter and hands its names out one at
 * a time. GetNext walks a play order and starts it over at the end, and GetLastName answers the
 * entry handed out last. An entry's index, as Find answers it, is separate from its place in that
 * order, so removing or moving entries has to keep the two in agreement. The music list adds
 * looser name matching on top.
 */
#include "platform/FileList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CharRoutines.h"
#include "core/FileOpen.h"
#include "core/Random.h"
#include "object/ListFolderTree.h"
#include "support/TestSupport.h"

namespace {

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder("Data");
    m_Filter.InitForExtension("Music/", "wav");
    m_Filter.AddExtension("ogg");
  }
  void TearDown() override { SetDataFolder("."); }

  // Each file holds as many bytes as its name has characters, so A.wav has size 5.
  void WriteTracks(std::initializer_list<const char*> names) {
    for (const char* name : names)
      m_Folder.Write(std::string("Data/Music/") + name, std::string(std::strlen(name), 'x'));
  }
  std::vector<std::string> Take(CFileList& list, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const char* name = list.GetNext();
      // A std::string can't be built from null, so a null answer is given a visible text.
      names.emplace_back(name != nullptr ? name : "(null)");
    }
    return names;
  }

  testsupport::TempDataFolder m_Folder;
  CFileTypeFilter m_Filter;
};

TEST_F(FileListTest, SortedScanNamesFilesRelativeToTheFolder) {
  WriteTracks({"b.ogg", "A.wav", "Sub/c.ogg", "notes.txt"});
  CFileList list;
  ASSERT_EQ(list.Scan(m_Filter, CFileList::ORDER_SORTED), 3u);
  EXPECT_STREQ(list.GetFolder(), "Music/");
  // A sorted order begins with no current place, and the first GetNext wraps round to place 0. A
  // list in scan order begins at 0 instead.
  EXPECT_EQ(list.GetPosition(), CFileList::kNoPosition);
  EXPECT_STREQ(list.GetOrderedName(0), "A.wav");
  EXPECT_STREQ(list.GetOrderedName(1), "b.ogg");
  EXPECT_STREQ(list.GetOrderedName(2), "Sub/c.ogg");
  EXPECT_EQ(list.GetOrderedName(3), nullptr);
  EXPECT_EQ(list.GetName(-1), nullptr);
  EXPECT_EQ(list.GetName(3), nullptr);
  EXPECT_EQ(list.GetLastName(), nullptr);
  EXPECT_TRUE(list.Contains("sub/C.OGG"));
  EXPECT_FALSE(list.Contains("c.wav"));
  int32_t a = list.Find("a.WAV");
  ASSERT_GE(a, 0);
  EXPECT_EQ(list.GetEntry(a)->m_Value, 5u);  // the file's size
  EXPECT_STREQ(list.GetPath(a), "Music/A.wav");
  EXPECT_EQ(list.GetPath(7), nullptr);
  ASSERT_NE(list.GetFolderTree(), nullptr);
  EXPECT_EQ(list.GetFolderTree()->GetItemCount(), 3);

  // The position past the end starts the order over.
  EXPECT_STREQ(list.GetNext(), "A.wav");
  EXPECT_STREQ(list.GetNextPath(), "Music/b.ogg");
  EXPECT_STREQ(list.GetLastName(), "b.ogg");
  EXPECT_EQ(Take(list, 3), (std::vector<std::string>{"Sub/c.ogg", "A.wav", "b.ogg"}));

  // The declared pointer type turns the lambda into a plain function; negating the comparison
  // sorts from last to first.
  int (*reversed)(const char*, const char*) = [](const char* x, const char* y) {
    return -CompareNoCaseText(x, y);
  };
  ASSERT_EQ(list.Scan(m_Filter, CFileList::ORDER_COMPARED, reversed), 3u);
  EXPECT_EQ(list.GetLastName(), nullptr);
  EXPECT_EQ(Take(list, 3), (std::vector<std::string>{"Sub/c.ogg", "b.ogg", "A.wav"}));
}

TEST_F(FileListTest, AnEmptyFolderHandsOutNothing) {
  // The folder is not empty, but its one file fails the filter, and asking for that file by name
  // doesn't bring it in.
  m_Folder.Write("Data/Music/readme.txt", "x");
  for (uint32_t mode : {CFileList::ORDER_SCAN, CFileList::ORDER_SHUFFLED, CFileList::ORDER_SORTED}) {
    CFileList list;
    EXPECT_EQ(list.Scan(m_Filter, mode), 0u) << mode;
    EXPECT_EQ(list.GetNext(), nullptr) << mode;
    EXPECT_EQ(list.GetNext("readme.txt"), nullptr) << mode;
    EXPECT_EQ(list.GetNextPath(), nullptr) << mode;
    EXPECT_EQ(list.GetLastName(), nullptr) << mode;
    EXPECT_EQ(list.GetCount(), 0) << mode;
  }
}

// A named entry plays now and the rest keep their order; an unknown name changes nothing.
TEST_F(FileListTest, ANamedEntryMovesToTheCurrentPlace) {
  WriteTracks({"a.ogg", "b.ogg", "c.ogg"});
  CFileList list;
  ASSERT_EQ(list.Scan(m_Filter, CFileList::ORDER_SCAN), 3u);
  EXPECT_EQ(list.GetPosition(), 0u);
  // The test assumes no particular scan order, so it reads the names first.
  std::string first = list.GetName(0), second = list.GetName(1), third = list.GetName(2);

  EXPECT_EQ(list.GetNext(second.c_str()), second);
  EXPECT_EQ(Take(list, 2), (std::vector<std::string>{first, third}));

  // At the end the order starts over; a name already handed out is taken back one place.
  EXPECT_EQ(list.GetNext(), second);
  EXPECT_EQ(list.GetNext(), first);
  // The order second, first, third becomes first, second, third, so third still follows and the
  // next round begins with first.
  EXPECT_EQ(list.GetNext(second.c_str()), second);
  EXPECT_EQ(list.GetNext(), third);

  EXPECT_EQ(list.GetNext("missing.ogg"), first);
  EXPECT_EQ(Take(list, 2), (std::vector<std::string>{second, third}));
}

TEST_F(FileListTest, ShufflesNeverStartWithTheEntryHandedOutLast) {
  WriteTracks({"only.ogg"});
  CFileList single;
  ASSERT_EQ(single.Scan(m_Filter, CFileList::ORDER_SHUFFLED), 1u);
  // With one entry a repeat can't be avoided, so it is handed out every time.
  EXPECT_EQ(Take(single, 4), std::vector<std::string>(4, "only.ogg"));

  WriteTracks({"two.ogg", "three.wav"});
  // Unrestricted shuffles of three would repeat at a seam one time in three, so 40 seeds make a
  // lost rule show up. The seams lie between places 2 and 3 and between 5 and 6.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    GetGlobalRandom().Seed(seed);
    CFileList list;
    ASSERT_EQ(list.Scan(m_Filter, CFileList::ORDER_SHUFFLED), 3u);
    std::vector<std::string> played = Take(list, 9);
    for (size_t round = 0; round < 3; ++round) {
      std::vector<std::string> pass(played.begin() + round * 3, played.begin() + round * 3 + 3);
      std::sort(pass.begin(), pass.end());
      EXPECT_EQ(pass, (std::vector<std::string>{"only.ogg", "three.wav", "two.ogg"})) << "seed " << seed;
    }
    EXPECT_NE(played[3], played[2]) << "seed " << seed;
    EXPECT_NE(played[6], played[5]) << "seed " << seed;
  }
}

TEST_F(FileListTest, TheMusicListFindsTracksUnderTheOtherExtensionAndAliases) {
  WriteTracks({"Theme.ogg", "Battle.wav", "Calm.ogg"});
  CMusicList list;
  ASSERT_EQ(list.Scan(m_Filter, CFileList::ORDER_SORTED), 3u);
  int32_t theme = list.Find("Theme.ogg");
  int32_t battle = list.Find("Battle.wav");
  ASSERT_GE(theme, 0);
  ASSERT_GE(battle, 0);
  // A name with the other of wav and ogg finds the same entry, while mp3 does not.
  EXPECT_EQ(list.Find("theme.WAV"), theme);
  EXPECT_EQ(list.Find(DString("Battle.ogg")), battle);
  EXPECT_EQ(list.Find("Theme.mp3"), -1);
  EXPECT_EQ(list.Find("Boss"), -1);
  list.AddAlias("Boss", battle);
  EXPECT_EQ(list.Find("boss"), battle);

  EXPECT_STREQ(list.GetNextPath("Theme.wav"), "Music/Theme.ogg");
  EXPECT_STREQ(list.GetLastName(), "Theme.ogg");
}

TEST_F(FileListTest, RemovingAnEntryKeepsTheOrderOfTheOthers) {
  WriteTracks({"a.ogg", "b.ogg", "c.ogg", "d.ogg"});
  CFileList list;
  ASSERT_EQ(list.Scan(m_Filter, CFileList::ORDER_SORTED), 4u);
  EXPECT_EQ(Take(list, 2), (std::vector<std::string>{"a.ogg", "b.ogg"}));
  // Removing a.ogg, which is already handed out, moves the position back with the rest: the order
  // is b, c, d and c still comes next.
  list.RemoveEntry(list.Find("a.ogg"));
  list.RemoveEntry(-1);
  list.RemoveEntry(9);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_STREQ(list.GetLastName(), "b.ogg");
  EXPECT_EQ(Take(list, 4), (std::vector<std::string>{"c.ogg", "d.ogg", "b.ogg", "c.ogg"}));
  // This removes c.ogg, the one handed out last, so no last name remains; d.ogg follows and then
  // the order wraps to b.ogg.
  list.RemoveEntry(list.GetLastIndex());
  EXPECT_EQ(list.GetLastName(), nullptr);
  EXPECT_EQ(Take(list, 2), (std::vector<std::string>{"d.ogg", "b.ogg"}));
  list.ClearEntries();
  EXPECT_EQ(list.GetNext(), nullptr);
}

}  // namespace
