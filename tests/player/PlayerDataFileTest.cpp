// "Player.dat": what is written and when, what loads back, and what becomes of a file that
// cannot be read.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PlayerTestSupport.h"
#include "port/SaveFile.h"

using namespace playertest;

namespace {

// Builds the whole text of a player file with CRLF line ends and one tab per nesting level. The
// current index and the GUID are passed as text, so a case can store a value that does not fit the
// list, such as index 5 with three players. The default GUID of 7 is non-zero and therefore has to
// come back unchanged from a load.
std::string SetFile(const std::string& players, const std::string& current, const std::string& guid = "7") {
  return "CPlayerProfileSet\r\n{\r\n\tPlayer List=Array\r\n\t{\r\n" + players +
         "\t}\r\n\tCurrent Player=" + current + "\r\n\tPlayer Data GUID=" + guid + "\r\n}\r\n";
}

// Yields one list entry, indented for the place where SetFile inserts it. Entries are simply
// joined, and their order gives the index: Player("A") + Player("B") puts A at 0 and B at 1.
std::string Player(const std::string& name) {
  return "\t\tPlayer=CPlayerProfile\r\n\t\t{\r\n\t\t\tName=" + name + "\r\n\t\t}\r\n";
}

// Each case is loaded, checked in memory, saved and checked again as text. With three players the
// stored index 5 lies past the end and falls back to 0, while 2 is valid and stays. With an empty
// list even 0 points at nobody, so it becomes kNoPlayer.
TEST(PlayerDataFile, CurrentPlayerAndGuidAreRepairedOnLoadAndStoredAtTheNextSave) {
  struct Case {
    const char* name;
    std::string file;
    uint32_t current;
    uint32_t count;
  };
  const Case cases[] = {
      {"three players, current 5", SetFile(Player("A") + Player("B") + Player("C"), "5"), 0, 3},
      {"three players, current 2", SetFile(Player("A") + Player("B") + Player("C"), "2"), 2, 3},
      {"no players", SetFile("", "0"), CPlayerProfileSet::kNoPlayer, 0},
  };
  for (const Case& c : cases) {
    PlayerFolder folder;
    folder.Folder().Write("Player.dat", c.file);
    CPlayerProfileSet* set = folder.LoadSet();
    EXPECT_EQ(set->GetCurrentPlayerIndex(), c.current) << c.name;
    EXPECT_EQ(set->GetPlayerCount(), c.count) << c.name;
    EXPECT_EQ(set->GetPlayerDataGuid(), 7u) << c.name;
    EXPECT_TRUE(set->Save()) << c.name;
    const std::string saved = folder.Folder().Read("Player.dat");
    // Index 0 is the default and is recognised by the absence of its line. The two other outcomes
    // must be written: 2 as it is, kNoPlayer as the unsigned number 4294967295.
    if (c.current == 0) {
      EXPECT_EQ(saved.find("Current Player="), std::string::npos) << c.name << "\n" << saved;  // the default
    } else {
      const std::string expected = c.current == CPlayerProfileSet::kNoPlayer
                                       ? "Current Player=4294967295"
                                       : "Current Player=" + std::to_string(c.current);
      EXPECT_NE(saved.find(expected), std::string::npos) << c.name << "\n" << saved;
    }
  }

  // A GUID of 0 is drawn after reading and reaches the file at the next save.
  PlayerFolder folder;
  folder.Folder().Write("Player.dat", SetFile(Player("A"), "0", "0"));
  CPlayerProfileSet* set = folder.LoadSet();
  const uint32_t guid = set->GetPlayerDataGuid();
  EXPECT_NE(guid, 0u);
  // Loading changes only memory: the file still holds the 0 it was written with, so the drawn
  // number cannot be found in it until Save has run.
  EXPECT_EQ(folder.Folder().Read("Player.dat").find("GUID=" + std::to_string(guid)), std::string::npos);
  set->Save();
  EXPECT_NE(folder.Folder().Read("Player.dat").find("Player Data GUID=" + std::to_string(guid)),
            std::string::npos);
}

TEST(PlayerDataFile, AFirstStartWritesPlayerZeroAndTheStoredOrderHolds) {
  // A run without players and without a file leaves none at exit.
  {
    // The inner scope ends this folder and its set before the second PlayerFolder below is
    // created.
    PlayerFolder empty;
    empty.LoadSet();
    empty.CloseSet();
    EXPECT_FALSE(empty.Folder().Exists("Player.dat"));
  }

  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  EXPECT_EQ(set->GetCurrentProfile(), nullptr);
  // Loading alone creates no file. AddPlayer below performs the first save by itself, which is why
  // the text can be compared without a call to Save.
  EXPECT_FALSE(folder.Folder().Exists("Player.dat"));
  set->AddPlayer(DString("Ada"));
  EXPECT_EQ(set->GetCurrentPlayerIndex(), 0u);
  // Player 0 current and GUID 0 are the defaults, which the file leaves out while the game runs.
  EXPECT_EQ(folder.Folder().Read("Player.dat"),
            "CPlayerProfileSet\r\n{\r\n\tPlayer List=Array\r\n\t{\r\n\t\tPlayer=CPlayerProfile\r\n\t\t{\r\n"
            "\t\t\tName=Ada\r\n\t\t}\r\n\t}\r\n}\r\n");

  // The next start draws the GUID; the exit save stores it.
  CPlayerProfileSet* again = folder.LoadSet();
  // The second LoadSet plays the part of the next program start. From here on only the new pointer
  // is used, not the one from the first load.
  EXPECT_EQ(again->GetPlayerName(0), DString("Ada"));
  const uint32_t drawn = again->GetPlayerDataGuid();
  EXPECT_NE(drawn, 0u);
  // Bob becomes current on being added, so the index is 1 rather than the omitted default, and the
  // high score gives its list something to hold. Without both, the lines searched for below would
  // not be in the file.
  again->AddPlayer(DString("Bob"));
  again->AddHighScore(DString("Bob"), 10);
  folder.CloseSet();
  const std::string saved = folder.Folder().Read("Player.dat");
  const size_t list = saved.find("Player List=Array");
  const size_t current = saved.find("Current Player=1");
  const size_t scores = saved.find("High Score List=Array");
  const size_t guid = saved.find("Player Data GUID=" + std::to_string(drawn));
  // These must be assertions that stop the test: npos is the largest size_t, so a GUID that was
  // not found would still satisfy the comparison that puts it after the scores.
  ASSERT_NE(list, std::string::npos) << saved;
  ASSERT_NE(current, std::string::npos) << saved;
  ASSERT_NE(scores, std::string::npos) << saved;
  ASSERT_NE(guid, std::string::npos) << saved;
  EXPECT_LT(list, current);
  EXPECT_LT(current, scores);
  EXPECT_LT(scores, guid);
}

// First a set marked as cheated is changed and closed, then the same file is made read-only and
// loaded again. The second half relies on the first having left Ada's file in place.
TEST(PlayerDataFile, AfterACheatNothingIsWrittenAndAReadOnlyFileIsMadeWritable) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  const std::string before = folder.Folder().Read("Player.dat");
  set->DisableSaveDueToCheat();
  // Adding a player normally saves at once. Here the count rises to 2 in memory while the file
  // keeps the bytes taken in "before", also through the exit save.
  set->AddPlayer(DString("Bob"));
  EXPECT_EQ(set->GetPlayerCount(), 2u);
  folder.CloseSet();  // the exit save
  EXPECT_EQ(folder.Folder().Read("Player.dat"), before);

  const std::string path = folder.Folder().File("Player.dat");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  set = folder.LoadSet();
  EXPECT_FALSE(set->IsSaveDisabledDueToCheat());  // a new run
  // The file has mode 0444 at this point. The save made by AddPlayer has to get the new name into
  // it and leave the owner's write bit set, which the stat below checks.
  set->AddPlayer(DString("Cy"));
  EXPECT_NE(folder.Folder().Read("Player.dat").find("Name=Cy"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

// Every case must end the same way: no players, the original bytes under the new name, one
// message, and a set that can still save. The damaged text is compared byte for byte, so it has to
// be moved without any conversion.
TEST(PlayerDataFile, AnUnreadableFileIsKeptAsideReportedAndNeverWrittenOver) {
  const std::string whole = SetFile(Player("A") + Player("B"), "1");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A file of 0 bytes counts as unreadable and is reported, unlike an absent file, which is an
  // ordinary first start without a message.
  const Case cases[] = {
      {"cut mid-block", whole.substr(0, whole.size() / 2)},
      {"garbage", std::string("\x01\x02garbage\xff\xfe\r\n\x7f", 14)},
      {"another class", "CHighScoreData\r\n{\r\n\tName=A\r\n}\r\n"},
      {"a stray brace", "CPlayerProfileSet\r\n{\r\n\t{\r\n}\r\n"},
      {"0 bytes", ""},
  };
  for (const Case& c : cases) {
    PlayerFolder folder;
    // Set up before the load, because the message is raised while LoadSet runs and is then
    // collected in Boxes instead of being shown.
    testsupport::FatalCapture capture;
    folder.Folder().Write("Player.dat", c.bytes);
    CPlayerProfileSet* set = folder.LoadSet();
    EXPECT_EQ(set->GetPlayerCount(), 0u) << c.name;
    EXPECT_EQ(set->GetCurrentProfile(), nullptr) << c.name;
    // The old name has to be free after the load. That is what lets the save further down create a
    // new file without touching the damaged one.
    EXPECT_FALSE(folder.Folder().Exists("Player.dat")) << c.name;
    ASSERT_TRUE(folder.Folder().Exists("Player.dat.bad")) << c.name;
    EXPECT_EQ(folder.Folder().Read("Player.dat.bad"), c.bytes) << c.name;
    ASSERT_EQ(capture.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(
        capture.Boxes()[0].Text,
        "The player data file \"Player.dat\" could not be read. It was kept as \"Player.dat.bad\" and the "
        "game starts without players.")
        << c.name;
    // The next save writes a fresh file; the damaged one stays.
    set->AddPlayer(DString("New"));
    EXPECT_NE(folder.Folder().Read("Player.dat").find("Name=New"), std::string::npos) << c.name;
    EXPECT_EQ(folder.Folder().Read("Player.dat.bad"), c.bytes) << c.name;
  }

  // A name already taken moves on to a numbered one.
  PlayerFolder folder;
  folder.Folder().Write("Player.dat.bad", "older");
  folder.Folder().Write("Player.dat", "junk");
  folder.LoadSet();
  // Both files survive: the older one keeps ".bad", and the new arrival gets the first free
  // number, here ".bad1".
  EXPECT_EQ(folder.Folder().Read("Player.dat.bad"), "older");
  EXPECT_EQ(folder.Folder().Read("Player.dat.bad1"), "junk");
}

TEST(PlayerDataFile, WhenTheFileCannotBeMovedAsideNothingIsSavedThisRun) {
  PlayerFolder folder;
  testsupport::FatalCapture capture;
  folder.Folder().Write("Player.dat.bad", "taken");
  // Together with ".bad" this occupies 1000 names, up to ".bad999". The loop has to cover every
  // name the loader tries; if the loader went on to a higher number, it would find a free one and
  // the damaged file would be moved after all.
  for (int i = 1; i < 1000; ++i) folder.Folder().Write("Player.dat.bad" + std::to_string(i), "taken");
  folder.Folder().Write("Player.dat", "junk");
  CPlayerProfileSet* set = folder.LoadSet();
  EXPECT_TRUE(set->IsSaveDisabledForDamage());
  ASSERT_EQ(capture.Boxes().size(), 1u);
  // With no other name left the message gives the file's own name, since that is where the data
  // still is. Saving is then off for the run, so neither AddPlayer nor the exit save replaces
  // "junk".
  EXPECT_NE(capture.Boxes()[0].Text.find("It was kept as \"Player.dat\""), std::string::npos);
  set->AddPlayer(DString("Ada"));
  folder.CloseSet();
  EXPECT_EQ(folder.Folder().Read("Player.dat"), "junk");
}

// Behaves as rename does on an input/output error: it returns -1 with errno set and leaves both
// names as they were.
int FailRename(const char*, const char*) {
  errno = EIO;
  return -1;
}

TEST(PlayerDataFile, AFailedWriteLeavesTheOldFile) {
  PlayerFolder folder;
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  const std::string before = folder.Folder().Read("Player.dat");
  // Starting from the real calls means that only the rename fails, so the save gets through its
  // earlier steps before it breaks off.
  port::SaveSystemCalls failing = port::RealSaveSystemCalls();
  failing.Rename = &FailRename;
  const port::SaveSystemCalls previous = port::SetSaveSystemCallsForTest(&failing);
  set->AddPlayer(DString("Bob"));
  EXPECT_FALSE(set->Save());
  // The replacement applies to the whole process, so the previous calls have to be put back or the
  // saves of later tests would fail too.
  port::SetSaveSystemCallsForTest(&previous);
  EXPECT_EQ(folder.Folder().Read("Player.dat"), before);
}

// A full disk as the file system reports it when the blocks are placed: at the flush.
int SyncOnAFullDisk(int) {
  errno = ENOSPC;
  return -1;
}

TEST(PlayerDataFile, ASaveThatFailsIsToldOncePerRunAndTheOldFileStaysWhole) {
  PlayerFolder folder;
  testsupport::FatalCapture capture;
  // Whether the failure has been told is remembered for the class, not for one set, so an earlier
  // test with a failing save could have used up the single message. The reset at the end does the
  // same for the tests that follow.
  CPlayerProfileSet::ResetSaveFailureReportForTest();
  CPlayerProfileSet* set = folder.LoadSet();
  set->AddPlayer(DString("Ada"));
  const std::string before = folder.Folder().Read("Player.dat");
  ASSERT_TRUE(capture.Boxes().empty());

  port::SaveSystemCalls full = port::RealSaveSystemCalls();
  full.Sync = &SyncOnAFullDisk;
  const port::SaveSystemCalls previous = port::SetSaveSystemCallsForTest(&full);
  // This already saves and fails once. The explicit Save below fails again, yet only one box may
  // have been collected by then.
  set->AddPlayer(DString("Bob"));
  set->GetCurrentProfile()->SetIntegerVariable("level set", 3);
  EXPECT_FALSE(set->Save());
  port::SetSaveSystemCallsForTest(&previous);
  EXPECT_EQ(folder.Folder().Read("Player.dat"), before);
  ASSERT_EQ(capture.Boxes().size(), 1u) << "told at the first failure, once";
  EXPECT_EQ(capture.Boxes()[0].Title, "Player Data");
  EXPECT_NE(capture.Boxes()[0].Text.find("could not be saved to \"Player.dat\""), std::string::npos);

  // The game goes on; once there is room again the next save keeps everything.
  EXPECT_EQ(set->GetPlayerCount(), 2u);
  // A save writes the complete set from memory, so Bob and his variable reach the file now
  // although the saves made when they were added failed.
  EXPECT_TRUE(set->Save());
  const std::string after = folder.Folder().Read("Player.dat");
  EXPECT_NE(after.find("Name=Bob"), std::string::npos);
  EXPECT_NE(after.find("Name=level set"), std::string::npos);
  EXPECT_EQ(capture.Boxes().size(), 1u);
  CPlayerProfileSet::ResetSaveFailureReportForTest();
}

// One changed byte makes the reader pass over part of a record; the next save would drop it
// for good, so the whole file is kept first, and the person told.
TEST(PlayerDataFile, AFileReadOnlyInPartIsKeptAsideBeforeTheNextSaveWritesOverIt) {
  // The block sits inside a player record, three tabs deep. Player() cannot be used for it because
  // it closes the record right after the name.
  const std::string variables =
      "\t\t\tVariable List=Array\r\n\t\t\t{\r\n\t\t\t\tVariable=CProfileVariable\r\n\t\t\t\t{\r\n"
      "\t\t\t\t\tName=level set\r\n\t\t\t\t\tValue=4\r\n\t\t\t\t}\r\n\t\t\t}\r\n";
  const std::string intact =
      SetFile("\t\tPlayer=CPlayerProfile\r\n\t\t{\r\n\t\t\tName=Ada\r\n" + variables + "\t\t}\r\n", "0");
  struct Case {
    const char* name;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"the variable's name", "Name=level set", "Nbme=level set"},
      {"the variable's value", "Value=4", "Valie=4"},
      {"a line without its sign", "Value=4", "Value 4"},
      {"the player's name", "\t\t\tName=Ada", "\t\t\tName-Ada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = intact;
    // The two texts of each case have the same length and differ in one character, so all other
    // bytes keep their position. If the text to replace were not found, replace would throw on
    // npos instead of testing an undamaged file.
    damaged.replace(damaged.find(c.from), std::string(c.from).size(), c.to);
    PlayerFolder folder;
    testsupport::FatalCapture capture;
    folder.Folder().Write("Player.dat", damaged);
    CPlayerProfileSet* set = folder.LoadSet();
    // One player is expected even where the name line is the damaged one: the record is kept
    // without its name. This sets these cases apart from the unreadable files above, which load
    // with no players.
    ASSERT_EQ(set->GetPlayerCount(), 1u) << "the rest of the file is read";
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "Player Data");
    EXPECT_NE(capture.Boxes()[0].Text.find("\"Player.dat.bad\""), std::string::npos)
        << capture.Boxes()[0].Text;
    // Checked before the next save, because that save writes only what was understood. For the
    // case with the damaged value, the stored 4 is then found nowhere but in this copy.
    EXPECT_EQ(folder.Folder().Read("Player.dat.bad"), damaged);
    set->AddPlayer(DString("Bob"));
    EXPECT_NE(folder.Folder().Read("Player.dat").find("Name=Bob"), std::string::npos);
    EXPECT_EQ(folder.Folder().Read("Player.dat.bad"), damaged) << "the copy stays as it was";
  }

  // A file read whole is neither copied nor reported.
  PlayerFolder folder;
  // The counterpart to the loop: the same text without the changed byte gives the variable its
  // stored 4 and causes neither a message nor a copy.
  testsupport::FatalCapture capture;
  folder.Folder().Write("Player.dat", intact);
  CPlayerProfileSet* set = folder.LoadSet();
  EXPECT_EQ(set->GetCurrentProfile()->GetIntegerVariable("level set"), 4);
  EXPECT_TRUE(capture.Boxes().empty());
  EXPECT_FALSE(folder.Folder().Exists("Player.dat.bad"));
}

}  // namespace
