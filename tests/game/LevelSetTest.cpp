/*
 * Runs the program-wide level set list, its summary cache and the script expressions that ask them
 * over set files each test writes into a temporary folder. A test writes its sets and then calls
 * StartList, which sets the list up over the folder as it stands; a set itself is loaded later,
 * when GetAt or a name missing from the cache asks for it. DestroyInstance writes the cache to
 * LevelSetCache.dat, so destroying it and starting the list again plays a second run of the
 * program. List, cache and game manager outlive a test, and the fixture's destructor resets the
 * first two.
 */
#include "game/LevelSet.h"

#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "GameTestSupport.h"
#include "core/FileOpen.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSetCache.h"
#include "game/LevelSetContent.h"
#include "game/LevelSetExpressions.h"
#include "game/LevelStyleSheet.h"
#include "game/manager/GameManager.h"
#include "object/ClassList.h"
#include "object/DataBuildLog.h"
#include "script/ExpressionValue.h"
#include "script/FlowStatements.h"
#include "script/GenericExpressions.h"
#include "script/MovePath.h"
#include "script/PropPlugins.h"
#include "support/TestSupport.h"

namespace {

using gametest::MakeSet;
using gametest::WriteSet;

// Sets here stand for the game's own and are listed by bare name, as "Story". A set under Levels/
// is the user's and is listed by its path without the extension, as "./Levels/Mine", which is the
// name Find needs.
const char kShipped[] = "Resources/LevelSets/";

class LevelSetTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so a cache file written by DestroyInstance
  // still lands in the temporary folder.
  ~LevelSetTest() override {
    CPropTazelLevelSetInfoCache::DestroyInstance();
    // Leaves the program-wide list empty for the next test.
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    // The result is dropped on purpose: asking for the count makes the list take up the new source
    // now, and not at its first use in another test.
    GetLevelSetList().GetCount();
  }
  // A fresh run of the list over the folder as it is now.
  CTazelLevelSetList& StartList() {
    // The count is asked for at once, as in the destructor, so the folder has been read before a
    // test adds entries by hand or installs an archive provider.
    SetUpLevelSetList();
    GetLevelSetList().GetCount();
    return GetLevelSetList();
  }

  // Declared before the services, so it is destroyed after them and the folder is there for as
  // long as they are.
  testsupport::TempDataFolder m_Folder;
  gametest::LevelSetServices m_Services;
};

// Answers that the archives hold exactly one name.
class OneNameArchives : public CArchiveProvider {
 public:
  // Installs itself and remembers the provider it replaces. The members are initialised in the
  // order they are declared, so m_Name is set before SetArchiveProvider makes this object
  // reachable.
  explicit OneNameArchives(const char* name) : m_Name(name), m_pPrevious(SetArchiveProvider(this)) {}
  ~OneNameArchives() override { SetArchiveProvider(m_pPrevious); }
  CFileStream* OpenInArchives(const char*, uint32_t) override { return nullptr; }
  CFileStream* OpenArchiveWriter(const char*, const char*) override { return nullptr; }
  // Compares without case and ignores the flags, so "levels/packed.varnelorv" would match
  // "Levels/Packed.VarnelOrv" too.
  bool ContainsName(const char* name, uint32_t) override {
    return DString(name).CompareNoCaseToText(m_Name) == 0;
  }
  bool IsWritableInArchives(const char*, bool&) override { return false; }
  void CloseAll() override {}

 private:
  // Only the pointer is kept, so the name must outlive this object; the test passes a literal.
  const char* m_Name;
  CArchiveProvider* m_pPrevious;
};

// Of the five entries two are counted. "Story" lies outside the user folder, "!None" is no file
// path, and "Packed" is found in the archives. "./levels/lower" counts although no such file was
// written and its folder is in lower case, so loose here means under the user folder and not in
// the archives.
TEST_F(LevelSetTest, TheUserSetIndexHoldsLooseSetsUnderTheUserFolderBuiltOncePerRun) {
  WriteSet(MakeSet("Story", 2, false), std::string(kShipped) + "Story.VarnelOrv");
  WriteSet(MakeSet("Mine", 1, true), "Levels/Mine.VarnelOrv");
  CTazelLevelSetList& list = StartList();
  list.AddEntry(DString("!None"));
  list.AddEntry(DString("./levels/lower"));
  list.AddEntry(DString("./Levels/Packed"));
  OneNameArchives archives("Levels/Packed.VarnelOrv");

  // The first question builds the index, so the extra entries and the archive provider have to be
  // in place before this line.
  ASSERT_EQ(list.GetNumUserLevelSets(), 2u);
  EXPECT_STREQ(list.GetUserLevelSetFileName(0).GetText(), "./Levels/Mine");
  EXPECT_STREQ(list.GetUserLevelSetFileName(1).GetText(), "./levels/lower");
  // With two user sets, index 2 is the first one past the end: it gives an empty name, and -1 as
  // the list index further down.
  EXPECT_STREQ(list.GetUserLevelSetFileName(2).GetText(), "");
  EXPECT_EQ(list.GetLevelSetIndexOfUserLevelSet(0), list.Find("./Levels/Mine"));
  EXPECT_EQ(list.GetLevelSetIndexOfUserLevelSet(2), -1);
  EXPECT_FALSE(list.IsLooseLevelSetFile(list.Find("./Levels/Packed")));
  EXPECT_TRUE(list.IsLooseLevelSetFile(list.Find("Story")));

  list.AddEntry(DString("./Levels/Later"));
  EXPECT_EQ(list.GetNumUserLevelSets(), 2u) << "a set made after the index was built is not counted";
}

// GetLevel(-1) means the current level. The player's variable says 5 and the set has levels 0 and
// 1, so level 0 is read and the set remembers 0.
TEST_F(LevelSetTest, TheCurrentLevelOutsideTheSetReadsLevelZeroAndStoresIt) {
  WriteSet(MakeSet("Story", 2, false), std::string(kShipped) + "Story.VarnelOrv");
  m_Services.SetPlayer(true);
  m_Services.SetVariable("level index", 5);
  CPropTazelLevelSet* set = StartList().GetAt(0);
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetLevel(-1)->GetName().GetText(), "Story 0");
  // Eight more levels make ten, so the player's 5 would now be a valid index. Reading "Story 0"
  // afterwards shows that the set uses its stored 0 and does not look at the variable again. The
  // index 99 lies past the end and still inserts.
  for (int i = 0; i < 8; ++i) set->InsertLevel(99, nullptr);
  EXPECT_STREQ(set->GetLevel(-1)->GetName().GetText(), "Story 0") << "the set keeps 0, not the player's 5";
  EXPECT_EQ(set->GetCurrentLevelIndex(), 5) << "asking reads the player's variable again";

  // Setting the index goes both ways: into the player's variable and into the set's own current
  // level.
  set->SetCurrentLevelIndex(1);
  EXPECT_EQ(m_Services.Variable("level index"), 1);
  EXPECT_STREQ(set->GetLevel(-1)->GetName().GetText(), "Story 1");
}

// No player is set up, so the current index stays at -1. Both -1 and an index past the end, 7 of
// 3, must fall back to level 0 and not reach outside the array.
TEST_F(LevelSetTest, ASetMadeWithoutAPlayerReadsLevelZeroNotBeforeTheLevels) {
  CPropTazelLevelSet* set = MakeSet("Loose", 3, false);
  EXPECT_EQ(set->GetCurrentLevelIndex(), -1);
  EXPECT_STREQ(set->GetLevel(-1)->GetName().GetText(), "Loose 0");
  EXPECT_STREQ(set->GetLevel(7)->GetName().GetText(), "Loose 0");
  // The order goes from 0, 1, 2 to 2, 1, 0; deleting the first then leaves 1, 0, which is why
  // level 0 reads "Loose 1" below.
  set->SwapLevels(0, 2);
  EXPECT_STREQ(set->GetLevel(0)->GetName().GetText(), "Loose 2");
  set->DeleteLevel(0);
  EXPECT_EQ(set->GetNumLevels(), 2u);
  EXPECT_STREQ(set->GetLevel(0)->GetName().GetText(), "Loose 1");
  EXPECT_FALSE(set->IsDeleted());
  // The deleted mark is only a flag: setting it does not free the set, which the test goes on to
  // use.
  set->SetDeleted(true);
  EXPECT_TRUE(set->IsDeleted());
  // This set was never put in the list, so the test has to delete it.
  delete set;
}

// An empty set is filled the first time a level is asked of it, and a new level without a source
// is made the same way, both from level 0 of the set named "Template".
TEST_F(LevelSetTest, AnEmptySetGetsACopyOfTheTemplatesFirstLevel) {
  CPropTazelLevelSet* templateSet = MakeSet("Template", 2, false);
  templateSet->GetLevel(0)->SetRevealText(DString("ONE"));
  // Editing glyph 0 creates it, as a new level has none. The level's text "ONE" was set before,
  // and the copy is expected to carry it on its glyph.
  templateSet->GetLevel(0)->SetRecentlyEditedGlyph(0);
  WriteSet(templateSet, std::string(kShipped) + "Template.VarnelOrv");
  WriteSet(MakeSet("Empty", 0, true), "Levels/Empty.VarnelOrv");
  CTazelLevelSetList& list = StartList();
  CPropTazelLevelSet* empty = list.GetAt(list.Find("./Levels/Empty"));
  ASSERT_NE(empty, nullptr);
  // This call does the filling: the file holds no levels, and the count of 1 two lines on is its
  // result.
  CPropTazelLevelStyleSheet* level = empty->GetLevel(0);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(empty->GetNumLevels(), 1u);
  EXPECT_STREQ(level->GetName().GetText(), "Template 0");
  EXPECT_NE(level, list.GetAt(list.Find("Template"))->GetLevel(0)) << "a copy, not the template's own";
  EXPECT_STREQ(level->GetGlyph(0)->GetRevealText().GetText(), "ONE");
  // Position 5 is past the end of a set with one level, so the new level is appended as level 1.
  EXPECT_NE(empty->InsertLevel(5, nullptr), -1);
  EXPECT_STREQ(empty->GetLevel(1)->GetName().GetText(), "Template 0");
}

// Filling a set asks the template for its first level, and the template, being empty too, would
// ask itself in turn. Each set has to stop that with a default level of its own.
TEST_F(LevelSetTest, AnEmptyTemplateGivesOneDefaultLevelAndOneReportInsteadOfRecursing) {
  WriteSet(MakeSet("Template", 0, false), std::string(kShipped) + "Template.VarnelOrv");
  WriteSet(MakeSet("Empty", 0, true), "Levels/Empty.VarnelOrv");
  CTazelLevelSetList& list = StartList();
  // The user's set goes first. The template must still be empty when its turn comes, or its own
  // report would be missing from the count below.
  for (const char* name : {"./Levels/Empty", "Template"}) {
    SCOPED_TRACE(name);
    CPropTazelLevelSet* set = list.GetAt(list.Find(name));
    ASSERT_NE(set, nullptr);
    // Taken after the set is loaded, so reports from the loading are not counted.
    const size_t before = GetDataBuildLog().GetCount();
    CPropTazelLevelStyleSheet* level = set->GetLevel(-1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(set->GetNumLevels(), 1u);
    EXPECT_EQ(level->m_ConveyorGenerateRate, static_cast<uint32_t>(kGenerateNormal));
    // A second question must give the same level and no second report: the log count checked next
    // is still just one higher.
    EXPECT_EQ(set->GetLevel(-1), level);
    EXPECT_EQ(GetDataBuildLog().GetCount(), before + 1);
  }
}

// Two runs over the same folder. In the first the cache knows nothing and the set has to be
// loaded; in the second the written cache answers and the set stays unloaded.
TEST_F(LevelSetTest, AnUncachedNameLoadsTheSetOnceAndTheNextRunReadsTheCache) {
  WriteSet(MakeSet("My Own Levels", 4, true), "Levels/Mine.VarnelOrv");
  {
    CTazelLevelSetList& list = StartList();
    const int32_t item = list.Find("./Levels/Mine");
    // Starting the list and finding an entry loads nothing; the question for the friendly name
    // does. The level count after it is then answered for the same single cache item.
    EXPECT_FALSE(list.IsItemLoaded(item));
    EXPECT_STREQ(list.GetUserLevelSetFriendlyName(0).GetText(), "My Own Levels");
    EXPECT_TRUE(list.IsItemLoaded(item));
    EXPECT_EQ(list.GetNumLevelsInUserLevelSet(0), 4u);
    EXPECT_EQ(CPropTazelLevelSetInfoCache::GetInstance()->GetNumItems(), 1u);
    // Ends the first run: the file appears only because the instance is destroyed.
    CPropTazelLevelSetInfoCache::DestroyInstance();
    EXPECT_TRUE(m_Folder.Exists("LevelSetCache.dat"));
  }
  CTazelLevelSetList& list = StartList();
  const int32_t item = list.Find("./Levels/Mine");
  EXPECT_STREQ(list.GetUserLevelSetFriendlyName(0).GetText(), "My Own Levels");
  EXPECT_EQ(list.GetNumLevelsInUserLevelSet(0), 4u);
  EXPECT_FALSE(list.IsItemLoaded(item)) << "the cache answered";

  // Saving the set brings its item up to date.
  CPropTazelLevelSet* saved = MakeSet("Renamed", 6, true);
  // The name differs in case from "./Levels/Mine" and must still find the same item. The item
  // count stays at 1 below, where a comparison by case would have added a second.
  CPropTazelLevelSetInfoCache::GetInstance()->RefreshItem(DString("./levels/mine"), *saved);
  delete saved;
  EXPECT_STREQ(list.GetUserLevelSetFriendlyName(0).GetText(), "Renamed");
  EXPECT_EQ(list.GetNumLevelsInUserLevelSet(0), 6u);
  EXPECT_EQ(CPropTazelLevelSetInfoCache::GetInstance()->GetNumItems(), 1u);
  // Index 9 is past the only user set, so the answers are 0 and an empty text, with nothing loaded
  // for it.
  EXPECT_EQ(list.GetNumLevelsInUserLevelSet(9), 0u);
  EXPECT_STREQ(list.GetUserLevelSetFriendlyName(9).GetText(), "");
}

// The first run leaves a cache with "First" alone. The second reads it while it is read-only, adds
// "Second" and has to save both.
TEST_F(LevelSetTest, AReadOnlyCacheIsMadeWritableAndSavedAtShutDown) {
  WriteSet(MakeSet("First", 1, true), "Levels/First.VarnelOrv");
  WriteSet(MakeSet("Second", 2, true), "Levels/Second.VarnelOrv");
  StartList().GetUserLevelSetFriendlyName(0);
  CPropTazelLevelSetInfoCache::DestroyInstance();
  ASSERT_EQ(chmod("LevelSetCache.dat", 0444), 0);

  // Index 1 is "Second", which the cache does not know yet, so there is something new to save. Two
  // items show that "First" came from the file.
  StartList().GetUserLevelSetFriendlyName(1);
  EXPECT_EQ(CPropTazelLevelSetInfoCache::GetInstance()->GetNumItems(), 2u);
  CPropTazelLevelSetInfoCache::DestroyInstance();
  struct stat info {};
  ASSERT_EQ(stat("LevelSetCache.dat", &info), 0);
  // The mode bit is checked as well as the text, because a process with enough rights could write
  // the file without changing its mode.
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
  const std::string text = m_Folder.Read("LevelSetCache.dat");
  EXPECT_NE(text.find("Second"), std::string::npos) << text;
  EXPECT_NE(text.find("First"), std::string::npos) << text;
}

// Only a cache: a damaged file is forgotten (no report ends the run) and written anew.
TEST_F(LevelSetTest, ADamagedCacheIsForgottenAndWrittenAnewAtShutDown) {
  WriteSet(MakeSet("Mine", 2, true), "Levels/Mine.VarnelOrv");
  // Three kinds of damage: a class name that does not exist, a cache cut off inside its array, and
  // 300 bytes that are not text at all.
  for (const std::string& damaged :
       {std::string("CNoSuchCache\r\n{\r\n}\r\n"),
        std::string("CPropTazelLevelSetInfoCache\r\n{\r\n\tLevel Set Cache Infos=Array"),
        std::string(300, '\xEE')}) {
    m_Folder.Write("LevelSetCache.dat", damaged);
    testsupport::FatalCapture capture;
    CTazelLevelSetList& list = StartList();
    // The question runs inside CaptureExit because an error report while reading the file could
    // end the program. INT32_MIN stands for a call that came back without exiting.
    ASSERT_EQ(testsupport::CaptureExit([&] { EXPECT_EQ(list.GetNumLevelsInUserLevelSet(0), 2u); }),
              INT32_MIN);
    EXPECT_EQ(CPropTazelLevelSetInfoCache::GetInstance()->GetNumItems(), 1u);
    // Writes the new file and also drops the instance, so the next round reads its own damaged
    // text and does not reuse the items held in memory.
    CPropTazelLevelSetInfoCache::DestroyInstance();
    EXPECT_NE(m_Folder.Read("LevelSetCache.dat").find("File Name=./Levels/Mine"), std::string::npos);
  }
}

// The first half leaves m_pIndex null and expects a fixed answer from each expression; the second
// half gives it a number and expects the list's values.
TEST_F(LevelSetTest, TheUserSetExpressionsAnswerTheirOwnValuesWithoutAnArgument) {
  WriteSet(MakeSet("Story", 1, false), std::string(kShipped) + "Story.VarnelOrv");
  WriteSet(MakeSet("Mine", 3, true), "Levels/Mine.VarnelOrv");
  CTazelLevelSetList& list = StartList();
  ScriptExecutionContext context;

  CExpressionGetNumberOfUserLevelSets count;
  CExpressionValue value;
  count.Evaluate(context, value);
  EXPECT_EQ(value.GetInt(), 1);

  CExpressionIsLevelSetIndexAUserLevelSet isUser;
  // A fresh value is needed here: without an argument this expression writes nothing at all, and
  // the 1 left in the other value would hide that.
  CExpressionValue untouched;
  isUser.Evaluate(context, untouched);
  EXPECT_EQ(untouched.GetKind(), CExpressionValue::KIND_EMPTY);
  CExpressionGetNumberOfUserLevelsInSet levels;
  levels.Evaluate(context, value);
  // The value still held 1 from the count, so 0 shows that this expression does write its answer.
  EXPECT_EQ(value.GetInt(), 0);
  CExpressionGetUserLevelSetName name;
  name.Evaluate(context, value);
  EXPECT_STREQ(value.GetText().GetText(), "error");
  CExpressionGetLevelSetIndexFromUserLevelSetIndex index;
  index.Evaluate(context, value);
  EXPECT_EQ(value.GetInt(), -1);

  // Makes the argument on the heap, as a loaded script would hold it; the expression it is given
  // to then points to it.
  auto argument = [](float number) {
    auto* expression = new CExpressionNumber();
    expression->m_fValue = number;
    return expression;
  };
  const int32_t mine = list.Find("./Levels/Mine");
  // The argument here is an index into the whole list, so "Mine" gives 1 and "Story" gives 0. The
  // three expressions after the loop take an index among the user sets, where 0 is "Mine".
  for (int32_t item : {mine, list.Find("Story")}) {
    isUser.m_pIndex = argument(static_cast<float>(item));
    isUser.Evaluate(context, value);
    EXPECT_EQ(value.GetInt(), item == mine ? 1 : 0);
    // The next round overwrites the pointer, so the old argument is deleted by hand. After the
    // loop the member is set to null, or it would point to freed memory when the expression is
    // destroyed.
    delete isUser.m_pIndex;
  }
  isUser.m_pIndex = nullptr;
  levels.m_pIndex = argument(0);
  levels.Evaluate(context, value);
  EXPECT_EQ(value.GetInt(), 3);
  name.m_pIndex = argument(0);
  name.Evaluate(context, value);
  EXPECT_STREQ(value.GetText().GetText(), "Mine");
  index.m_pIndex = argument(0);
  index.Evaluate(context, value);
  EXPECT_EQ(value.GetInt(), mine);
}

TEST_F(LevelSetTest, TheLoadedCountIsTheGamesShareOfTheLoadingBar) {
  StartList();
  // An empty list must give 0 and not divide by its count.
  EXPECT_EQ(GetLevelSetLoadedItemCount(), 0);
  for (const char* name : {"A", "B", "C"})
    WriteSet(MakeSet(name, 1, false), std::string(kShipped) + name + ".VarnelOrv");
  StartList();
  EXPECT_EQ(GetLevelSetLoadedItemCount(), 0);
  // Loads one of three, which gives 33. Loading the rest gives 99, so this share alone does not
  // bring the bar to 100.
  GetLevelSetList().GetAt(1);
  EXPECT_EQ(GetLevelSetLoadedItemCount(), 33);
  LoadAllLevelSets();
  EXPECT_EQ(GetLevelSetLoadedItemCount(), 99);
}

TEST_F(LevelSetTest, TheCurrentSetFollowsTheGameManager) {
  // With an empty list there is no current set, so the set and its level are null, and the
  // question whether it is user-made is answered with false.
  EXPECT_EQ(GetCurrentLevelSet(), nullptr);
  EXPECT_EQ(GetCurrentLevelStyleSheet(), nullptr);
  EXPECT_FALSE(IsCurrentLevelSetUserMade());
  WriteSet(MakeSet("Story", 2, false), std::string(kShipped) + "Story.VarnelOrv");
  WriteSet(MakeSet("Mine", 1, true), "Levels/Mine.VarnelOrv");
  CTazelLevelSetList& list = StartList();
  // The index is written straight into the manager; the helpers look it up on each call, so the
  // answers change without further notice to them.
  GetGameManager().m_LevelSetIndex = list.Find("./Levels/Mine");
  EXPECT_TRUE(IsCurrentLevelSetUserMade());
  EXPECT_STREQ(GetCurrentLevelStyleSheet()->GetName().GetText(), "Mine 0");
  GetGameManager().m_LevelSetIndex = list.Find("Story");
  EXPECT_FALSE(IsCurrentLevelSetUserMade());
  GetGameManager().m_LevelSetIndex = 40;
  EXPECT_EQ(GetCurrentLevelSet(), list.GetAt(0)) << "an index past the end reads the first set";
}

// A set whose glyph scripts would end the game and save player data, as a shared file could.
CPropTazelLevelSet* MakeSetWithReachingScripts(bool userMade) {
  // Places the exit statement in two ways: alone as the completion statement, and beside a wait
  // inside the transition's block. The two need different handling when they are removed.
  CPropTazelLevelSet* set = MakeSet("Reaching", 1, userMade);
  CPropTazelLevelStyleSheet* level = set->GetLevel(0);
  // A new level has no glyph, and this call creates glyph 0, so it has to come before GetGlyph.
  level->SetRecentlyEditedGlyph(0);
  CPropTazelGlyphStyleSheet* glyph = level->GetGlyph(0);
  CClassList* classes = GetClassList();
  auto* multi = new CStatementMulti();
  multi->AddStatement(
      static_cast<CStatement*>(classes->CreateObjectByName("CStatementExitGame", 0, -1, false)));
  multi->AddStatement(static_cast<CStatement*>(classes->CreateObjectByName("CStatementWait", 0, -1, false)));
  glyph->SetCompletionStatement(
      static_cast<CStatement*>(classes->CreateObjectByName("CStatementExitGame", 0, -1, false)));
  glyph->SetTransitionStatement(multi);
  return set;
}

// The same scripts go into a user-made set under Levels/ and into a shipped one. Only the first
// loses its exit statements, while the harmless wait beside one of them stays.
TEST_F(LevelSetTest, SetsFromOutsideLoseTheScriptsThatReachBeyondTheLevel) {
  WriteSet(MakeSetWithReachingScripts(true), "Levels/Shared.VarnelOrv");
  WriteSet(MakeSetWithReachingScripts(false), std::string(kShipped) + "Shipped.VarnelOrv");
  CTazelLevelSetList& list = StartList();

  CPropTazelGlyphStyleSheet* shared = list.GetAt(list.Find("./Levels/Shared"))->GetLevel(0)->GetGlyph(0);
  // A statement standing alone is removed by leaving the glyph without one; inside a block only
  // the entry goes, and the count drops from 2 to 1.
  EXPECT_EQ(shared->GetCompletionStatement(), nullptr);
  auto* multi = dynamic_cast<CStatementMulti*>(shared->GetTransitionStatement());
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(multi->m_Statements.m_Count, 1u);
  EXPECT_STREQ(multi->m_Statements.m_pData[0]->GetClassInfo()->GetName(), "CStatementWait");
  // The removal is reported under the set's list name, with the class that was taken out.
  EXPECT_TRUE(GetDataBuildLog().Contains("./Levels/Shared", "untrusted data: removed CStatementExitGame"));

  CPropTazelGlyphStyleSheet* shipped = list.GetAt(list.Find("Shipped"))->GetLevel(0)->GetGlyph(0);
  EXPECT_NE(shipped->GetCompletionStatement(), nullptr);
  EXPECT_EQ(dynamic_cast<CStatementMulti*>(shipped->GetTransitionStatement())->m_Statements.m_Count, 2u);
}

// WriteTemplateLevelSet gets the folder's root and has to choose a place below it where the list
// looks for shipped sets, as the lookup by the bare name "Template" shows.
TEST_F(LevelSetTest, TheTemplateSetIsWrittenAsContentAndReadBack) {
  ASSERT_TRUE(WriteTemplateLevelSet(m_Folder.Path().c_str()));
  CTazelLevelSetList& list = StartList();
  CPropTazelLevelSet* set = list.GetAt(list.Find("Template"));
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName().GetText(), "Template");
  ASSERT_EQ(set->GetNumLevels(), 1u);
  ASSERT_EQ(set->GetLevel(0)->GetNumGlyphs(), 1u);
  EXPECT_STREQ(set->GetLevel(0)->GetGlyph(0)->GetRevealText().GetText(), "Template");
}

// A saved set holds its design: a glyph's prop that has walked part of a path since the set was
// read comes back where it was placed, with no movement of its own.
TEST_F(LevelSetTest, ASavedSetKeepsItsPropsWherePlacedNotWhereTheyHadMoved) {
  CPropTazelLevelSet* made = MakeSet("Walkers", 1, false);
  // The level starts without glyphs, so one is inserted at 0 to hold the prop.
  ASSERT_TRUE(made->GetLevel(0)->InsertGlyph(0, new CPropTazelGlyphStyleSheet));
  auto* placed = new CProp;
  placed->SetName("walker");
  placed->SetInitialPositionInt({60, 70});
  made->GetLevel(0)->GetGlyph(0)->AddProp(0, placed);
  WriteSet(made, std::string(kShipped) + "Walkers.VarnelOrv");

  CTazelLevelSetList& list = StartList();
  const int32_t index = list.Find("Walkers");
  ASSERT_GE(index, 0);
  // Makes the set current, so that GetCurrentLevelSet gives the very object the list loaded and
  // the changes below are made to it.
  GetGameManager().SetLevelSetIndex(index);
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  ASSERT_NE(set, nullptr);
  CProp* walker = set->GetLevel(0)->GetGlyph(0)->GetProp(0, 0);
  ASSERT_NE(walker, nullptr);
  CPropMovePath path;
  SetPropMovePath(walker, &path);
  // From 60 a walk of 40 along the path leads to 100, so distance and position agree as they would
  // in play. The velocity adds a third trace that a save could wrongly keep.
  SetPropDistanceAlongPath(walker, 40.0f);
  walker->SetPosition(FPoint{100.0f, 70.0f});
  walker->SetVelocity(FPoint{25.0f, 0.0f});
  // As the editor's save writes it (the list's registry gives the same name in the game).
  const std::string file = std::string(kShipped) + "Walkers.VarnelOrv";
  ASSERT_TRUE(set->SaveToFile(DString(file.c_str()), 0));
  const std::string text = m_Folder.Read(file);
  // Looks at the text itself, since a reader could skip such entries and hide that they were
  // written. The placed "60,70" must be there, not the 100 the prop has reached.
  EXPECT_EQ(text.find("Movement System"), std::string::npos) << text;
  EXPECT_EQ(text.find("Distance Along Path"), std::string::npos) << text;
  EXPECT_NE(text.find("60,70"), std::string::npos) << text;

  // Drops the loaded set so that GetAt reads the file again. The old set and walker pointers must
  // not be used after this, and both are fetched anew.
  list.UnloadItem(index);
  set = list.GetAt(index);
  ASSERT_NE(set, nullptr);
  walker = set->GetLevel(0)->GetGlyph(0)->GetProp(0, 0);
  ASSERT_NE(walker, nullptr);
  EXPECT_STREQ(walker->GetName().GetText(), "walker");
  EXPECT_EQ(CPropPluginMovement::FindForProp(walker), nullptr);
  FPoint at;
  walker->GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 60.0f);
  EXPECT_FLOAT_EQ(at.y, 70.0f);
  // The manager outlives the test, so its index goes back to the start.
  GetGameManager().SetLevelSetIndex(0);
}

}  // namespace

namespace {

// One file breaks off in the middle of a level, the other holds an object of another class. Both
// still count as user sets, because the index goes by names and opens no file.
TEST_F(LevelSetTest, ABrokenOrForeignSetFileLoadsAsNoSet) {
  m_Folder.Write(
      "Levels/Half.VarnelOrv",
      "CPropTazelLevelSetUserMade\n{\n\tName=Half\n\tLevels=Array\n\t{\n\t\tLevel=CPropTazelLevelStyleSheet\n"
      "\t\t{\n\t\t\tName=Cut");
  m_Folder.Write("Levels/Other.VarnelOrv", "CPropTazelLevelStyleSheet\n{\n\tName=Not a set\n}\n");
  CTazelLevelSetList& list = StartList();
  ASSERT_EQ(list.GetNumUserLevelSets(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(list.GetUserLevelSetFileName(i).GetText());
    // Loading fails here and gives null. The name and level count after it then have neither a set
    // nor a cache item to draw on and must answer empty and 0.
    EXPECT_EQ(list.GetAt(list.GetLevelSetIndexOfUserLevelSet(i)), nullptr);
    EXPECT_STREQ(list.GetUserLevelSetFriendlyName(i).GetText(), "");
    EXPECT_EQ(list.GetNumLevelsInUserLevelSet(i), 0u);
  }
  EXPECT_EQ(CPropTazelLevelSetInfoCache::GetInstance()->GetNumItems(), 0u)
      << "no summary of a set that is not there";
}

}  // namespace
