/*
 * Checks how a resource list turns a folder into named entries, loads their objects on demand and
 * reports what it cannot find or read. A typical test writes files below the data folder, names
 * the folder with SetSource(), and then lets the first count or lookup do the listing. Runs that
 * must end go through CaptureExit() while a FatalCapture holds the message boxes, so both the exit
 * code and the report can be compared. The registry, the build log, NamedItems() and the generic
 * object list are shared by the whole program, so tests that touch them measure against the
 * earlier state or clear up afterwards.
 */
#include "object/ResourceList.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResourceListFixtures.h"
#include "core/CharRoutines.h"
#include "core/ObjectFileNames.h"
#include "object/DataBuildLog.h"
#include "object/FileNameRequest.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/ListTreeAdapter.h"
#include "port/Clock.h"
#include "support/TestSupport.h"

using namespace reslist_test;
using testsupport::CaptureExit;
using testsupport::FatalCapture;

namespace {

// Asking for the count is enough to make a list read its folder, so this also works on a list that
// has not been used yet. The texts are copied, so the result does not depend on the list
// afterwards.
std::vector<std::string> NamesOf(VirtualArray& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetItemNameText(i));
  return names;
}

// A list of plain names, for the tree sources.
class CNameList : public SortableVirtualArray {
 public:
  explicit CNameList(std::vector<std::string> names) : m_Names(std::move(names)) {}
  const char* GetItemNameText(int32_t index) const override {
    // The pointer leads into m_Names and holds while this list lives. The index is not checked, so
    // callers keep it within 0 to GetCount() - 1.
    return m_Names[static_cast<size_t>(index)].c_str();
  }
  DString GetItemName(int32_t index) const override { return DString(GetItemNameText(index)); }
  int32_t GetCount() const override { return static_cast<int32_t>(m_Names.size()); }
  DString GetListName() const override { return DString("Names"); }

 private:
  std::vector<std::string> m_Names;
};

std::string EntryText(CListItemSource& source, int32_t entry) {
  DString text;
  source.GetEntryText(text, entry);
  return text.GetText();
}

// Gives the direct children only, in the order the source reports them, so the expected vectors
// check the sorting as well as the contents.
std::vector<std::string> ChildTexts(CListItemSource& source, int32_t entry) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < source.GetChildCount(entry); ++i)
    texts.push_back(EntryText(source, source.GetChild(entry, i)));
  return texts;
}

}  // namespace

using ResourceListTest = DataFolderTest;

TEST_F(ResourceListTest, EnumerationWaitsForFirstUseAndNormalisesNames) {
  CResourceList<CResItem> list;
  list.SetSource(nullptr, "Resources", 0);
  EXPECT_FALSE(list.IsEnumerated());
  // Written after the folder was named: found, because nothing was listed yet.
  WriteData("Resources/-Title.Object", ItemText(1));
  // These two names differ only in case and must end up as one entry. Which spelling survives is
  // left open, hence the comparison without case further down.
  WriteData("Resources/Menu.Object", ItemText(2));
  WriteData("Resources/MENU.object", ItemText(3));
  WriteData("Resources/Sub/Deep.Object", ItemText(4));
  // A folder whose name starts with "-" is left out with all it holds, whereas a leading "-" on a
  // file name is merely dropped from the item's name.
  WriteData("Resources/-old/Retired.Object", ItemText(5));
  WriteData("Resources/Notes.txt", "not an item");

  // Six names were written and three entries remain: "Menu" at 0, "Sub/Deep" at 1 and "Title" at
  // 2. The second "Menu", the "-old" folder and the text file add nothing.
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(list.IsEnumerated());
  std::vector<std::string> names = NamesOf(list);
  EXPECT_EQ(CompareNoCaseText(names[0].c_str(), "Menu"), 0) << names[0];
  EXPECT_EQ(names[1], "Sub/Deep");
  EXPECT_EQ(names[2], "Title");
  EXPECT_TRUE(list.IsSorted());
  EXPECT_EQ(list.Find("title"), 2);
  // No item has this full name, so the search goes on with the part after the last slash and finds
  // "Sub/Deep".
  EXPECT_EQ(list.Find("Other/Deep"), 1);
  EXPECT_EQ(list.Find("Missing"), -1);
  EXPECT_STREQ(list.GetFolderName(), "Resources");
  EXPECT_EQ(list.GetFileExtension().CompareToText(".Object"), 0);

  ASSERT_NE(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(2)->m_Value, 1);
  EXPECT_EQ(list.GetItemStats(2)->m_Loads, 1u);
  // The two GetAt(2) calls above count as two uses but one load. A further GetAt(2) placed before
  // this line would change the number.
  EXPECT_EQ(list.GetItemStats(2)->m_TotalUses, 2u);
  DString path;
  EXPECT_TRUE(list.GetFilePathOfObject(list.GetAt(1), path));
  EXPECT_STREQ(path.GetText(), "Resources/Sub/Deep.Object");
  EXPECT_TRUE(list.GetFilePathOfObject(list.GetAt(2), path));
  // The path is that of the real file, so the "-" that the item name lost is back.
  EXPECT_STREQ(path.GetText(), "Resources/-Title.Object");

  // An object added before the folder is named again is unknown until it is listed again.
  CResItem* added = new CResItem;
  // The entry goes to the end, at index 3, although "Added" sorts before "Menu", and so the list
  // no longer counts as sorted.
  list.AddWithObject(added, DString("Added"));
  EXPECT_FALSE(list.IsSorted());
  EXPECT_EQ(list.IndexOfObject(added), 3);
  list.SetSource(nullptr, "Resources", 0);
  EXPECT_EQ(list.IndexOfObject(added), -1);
}

TEST_F(ResourceListTest, GetAtPastTheEndGivesItemZeroAndAnEmptyListNull) {
  CResourceList<CResItem> list;
  // No such folder was written. That gives a list without entries, not an error.
  list.SetSource(nullptr, "Empty", 0);
  EXPECT_EQ(list.GetAt(0), nullptr);
  EXPECT_EQ(list.GetAt(5), nullptr);

  WriteData("Resources/A.Object", ItemText(10));
  WriteData("Resources/B.Object", ItemText(20));
  // Naming a folder drops the previous listing, so the same list object now sees the two new
  // files.
  list.SetSource(nullptr, "Resources", 0);
  CResItem* first = list.GetAt(0);
  ASSERT_NE(first, nullptr);
  // With two items the valid indices are 0 and 1. Both 2, just past the end, and -1 give item
  // zero, so a caller can't tell a bad index from index 0 by the result.
  EXPECT_EQ(list.GetAt(2), first);
  EXPECT_EQ(list.GetAt(-1), first);
  EXPECT_EQ(list.GetAt(1)->m_Value, 20);
}

TEST_F(ResourceListTest, FilesThatDoNotGiveAnItemLeaveTheEntryEmpty) {
  WriteData("Resources/Wrong.Object", ItemText(1, "CResOther"));
  const std::string wrong = ReadData("Resources/Wrong.Object");
  CResourceList<CResItem> list;
  list.SetSource(nullptr, "Resources", 0);
  // The entry is made from the file name alone. The class inside the file is first looked at when
  // the item is loaded.
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(list.Find("Wrong")), nullptr);
  EXPECT_FALSE(list.IsItemLoaded(list.Find("Wrong")));
  EXPECT_EQ(ReadData("Resources/Wrong.Object"), wrong) << "another list's file is not rewritten";
  // The next use tries again.
  WriteData("Resources/Wrong.Object", ItemText(7));
  // A failed load is not remembered: the same entry, without a new SetSource(), reads the
  // corrected file.
  ASSERT_NE(list.GetAt(list.Find("Wrong")), nullptr);
  EXPECT_EQ(list.GetAt(list.Find("Wrong"))->m_Value, 7);
}

// A shipped file that breaks off or is damaged inside its text cannot be used as it stands:
// the report names the file, the line and what is missing, and the run ends.
TEST_F(ResourceListTest, ADamagedItemFileEndsTheRunNamingTheFileAndTheLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  // For the value 5 this is "CResItem", "{", a tab with "Value=5" and "}", each ended by "\r\n".
  // The last brace stands at offset 10 + 3 + 10 = 23, so cutting there keeps the first three lines
  // whole.
  const std::string whole = ItemText(5);
  const Case cases[] = {
      {"the class line alone", "CResItem\r\n", "at line 1 the text ends before the \"{\" of \"CResItem\""},
      {"its last brace gone", whole.substr(0, whole.rfind('}')), "before its closing \"}\""},
      {"no brace after the class", "CResItem\r\nValue=3\r\n}\r\n",
       "at line 2 the line \"Value=3\" stands where the \"{\" of \"CResItem\" should"},
      {"more after the brace", whole.substr(0, whole.rfind('}')) + "} trailing\r\n",
       "is followed by more text"},
      {"an empty file", "", "holds no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteData("Resources/Cut.Object", c.text);
    // The list and the capture are made anew for each case, so no entry is left from the previous
    // text and one box means one report for this file.
    CResourceList<CResItem> list;
    list.SetSource(nullptr, "Resources", 0);
    testsupport::FatalCapture capture;
    // The lookup only needs the file name. It is GetAt() that reads the text, reports the damage
    // and ends the run with -1.
    EXPECT_EQ(testsupport::CaptureExit([&] { list.GetAt(list.Find("Cut")); }), -1);
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error");
    EXPECT_NE(capture.Boxes()[0].Text.find("\"Resources/Cut.Object\""), std::string::npos)
        << capture.Boxes()[0].Text;
    EXPECT_NE(capture.Boxes()[0].Text.find(c.said), std::string::npos) << capture.Boxes()[0].Text;
    EXPECT_EQ(ReadData("Resources/Cut.Object"), c.text) << "the damaged file stays as it is";
  }
}

// With no item files in "Resources", the list takes its names from the matching folder below
// "Cache", where the extension is ".property". The "-" rule holds there too, so "Sub/-Inner"
// becomes "Sub/Inner".
TEST_F(ResourceListTest, CacheFilesStandInForAFolderWithoutItems) {
  WriteData("Cache/Resources/Cached.property", ItemText(3));
  WriteData("Cache/Resources/Sub/-Inner.property", ItemText(4));
  CResourceList<CResItem> list;
  list.SetSource(nullptr, "Resources", 0);
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"Cached", "Sub/Inner"}));
}

TEST_F(ResourceListTest, ABarInTheFolderSearchesBelowItAndNamesFromBeforeIt) {
  WriteData("Resources/Sounds/Boom.Object", ItemText(1));
  WriteData("Resources/Other.Object", ItemText(2));
  CResourceList<CResItem> list;
  // The search covers "Resources/Sounds" only, which leaves "Other" out, yet names start below
  // "Resources". That is why the item is "Sounds/Boom" and not "Boom".
  list.SetSource(nullptr, "Resources|Sounds", 0);
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"Sounds/Boom"}));
  EXPECT_STREQ(list.GetFolderName(), "Resources");
  EXPECT_STREQ(list.GetSearchFolder().GetText(), "Resources/Sounds");
  ASSERT_NE(list.GetAt(0), nullptr);
  EXPECT_EQ(list.GetAt(0)->m_Value, 1);
}

TEST_F(ResourceListTest, TypeListsGiveExtensionsInOrder) {
  WriteData("Art/Logo.TGA", "x");
  WriteData("Art/Glow.RLA", "x");
  WriteData("Art/Logo.rla", "x");
  // Both types are searched without regard to case, and the first one is the list's own extension.
  // Logo.TGA and Logo.rla share the name "Logo", so three files give two entries.
  CResourceList<CResItem> images("TGA,RLA");
  images.SetSource(nullptr, "Art", 0);
  EXPECT_EQ(images.GetFileExtension().CompareToText(".TGA"), 0);
  EXPECT_EQ(NamesOf(images), (std::vector<std::string>{"Glow", "Logo"}));
  CResourceList<CResItem> untyped("");
  EXPECT_EQ(untyped.GetFileExtension().CompareToText("."), 0);
  EXPECT_EQ(untyped.CreateFileRequest(), nullptr);
}

TEST_F(ResourceListTest, AnItemThatLoadsItselfEndsTheProgram) {
  WriteData("Resources/Loop.Object", ItemText(99));
  // AfterRead() looks for "Loop" in NamedItems(), so the test has to load through that list; a
  // local one would not be entered a second time.
  NamedItems().SetSource(nullptr, "Resources", 0);
  FatalCapture capture;
  // Loading item 0 sets its value to 99, AfterRead() then asks for the same item, and this second
  // request, made while the first is still under way, brings the report.
  EXPECT_EQ(CaptureExit([] { NamedItems().GetAt(0); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error");
  // The text is compared character by character, spelling included, so a change to the message
  // needs the same change here.
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "Got stuck in an infinite loop while trying to load \"Loop\".  This is usually caused by that file "
      "refering to itself.  The actions in this file need to be re-scripted to go through a canned object "
      "or relay or some other indirect method");
}

TEST_F(ResourceListTest, AMissingNameGivesTheFullNotFoundReport) {
  WriteData("Resources/Alpha.Object", ItemText(1));
  WriteData("Resources/Beta.Object", ItemText(2));
  NamedItems().SetSource(nullptr, "Resources", 0);
  FatalCapture capture;
  // Find() would answer -1 for this name; FindOrReport() ends the run instead.
  EXPECT_EQ(CaptureExit([] { NamedItems().FindOrReport("Gamma"); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Not Found Error");
  // The list name comes from the list's construction, the folder from SetSource(), and the
  // numbered lines are the entries in index order. No file is being read here, so "Program.EXE"
  // stands as the one that made the reference.
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "The game is looking for some data or a file but can not find it.  The item we are looking for is "
      "\"Gamma\" which should be in the \"Test Items\" list located in the \"Resources\" folder"
      "\r\n\r\nThat list does contain the following items but \"Gamma\" is missing:"
      "\r\n 0) Alpha\r\n 1) Beta"
      "\r\n\r\nThe item was referenced by \"Program.EXE\""
      "\r\n\r\nThis could mean:"
      "\r\n\r\n   A) You recently got a new file, some art or a new proram EXE, possible \"Program.EXE\", "
      "and "
      "the new file requires some other new file, \"Gamma\", to make them work.  You should be able to get "
      "these other files by doing a get.  It is also possable that someone else did not check these files "
      "in yet.  If doing a get doesn't fix the problem them find out who changed \"Program.EXE\" and ask "
      "them to add the new \"Gamma\" files."
      "\r\n\r\n or"
      "\r\n\r\n   B) You (or someone else) deleted \"Gamma\" but it is being used by \"Program.EXE\".  You "
      "need to un-delete \"Gamma\" or manually edit the text for \"Program.EXE\" to make it no longer "
      "reference \"Gamma\"");
}

TEST_F(ResourceListTest, IdleUnloadingKeepsItemZeroAndKeptItems) {
  for (const char* name : {"A", "B", "C", "D"})
    WriteData(std::string("Resources/") + name + ".Object", ItemText(1));
  // Set up before anything is loaded, so that the times of use come from this clock and the test
  // can move it by hand.
  port::FakeClock clock;
  CResourceList<CResItem> list;
  list.SetSource(nullptr, "Resources", 0);
  list.LoadAll();
  list.SetKept(2, true);
  clock.SetTicks(clock.Ticks() + 100'000);
  list.GetAt(3);
  clock.SetTicks(clock.Ticks() + 90'000);
  // Items 0, 1 and 2 have been idle for 100,000 + 90,000 ticks, which is 190 seconds, and item 3
  // for 90. Past the limit of 180 only item 1 goes: item 0 stays by rule and item 2 because it is
  // kept.
  list.UnloadIdleItems(0);  // 180 seconds
  EXPECT_TRUE(list.IsItemLoaded(0));
  EXPECT_FALSE(list.IsItemLoaded(1));
  EXPECT_TRUE(list.IsItemLoaded(2));
  EXPECT_TRUE(list.IsItemLoaded(3));
  EXPECT_EQ(list.GetItemStats(1)->m_Unloads, 1u);
  // Item 3, idle for 90 seconds, is now over the limit of 50. The IsItemLoaded() calls above did
  // not count as uses, or it would have stayed.
  list.UnloadIdleItems(50.0f);
  EXPECT_FALSE(list.IsItemLoaded(3));
  EXPECT_TRUE(list.IsItemLoaded(0));
  EXPECT_TRUE(list.IsItemLoaded(2));
}

TEST_F(ResourceListTest, NewItemsAreSavedThroughTheRegistry) {
  WriteData("Resources/Alpha.Object", ItemText(1));
  CResourceList<CResItem>& list = NamedItems();
  list.SetSource(nullptr, "Resources", 0);
  // The extension is cut from the name, and the new object is written to disk at once. Its value
  // is the default 0, so the file has no "Value" line.
  int32_t index = list.AddItem(DString("Fresh.Object"));
  ASSERT_EQ(index, 1);
  EXPECT_STREQ(list.GetItemNameText(index), "Fresh");
  EXPECT_EQ(m_Folder.Read("Data/Resources/Fresh.Object"), "CResItem\r\n{\r\n}\r\n");
  int32_t listIndex = -1;
  int32_t itemIndex = -1;
  EXPECT_TRUE(GetListRegistry().FindObject(list.GetAt(index), listIndex, itemIndex));
  EXPECT_EQ(GetListRegistry().GetListAt(listIndex), &list);
  EXPECT_EQ(itemIndex, index);

  // The caller owns the request. It arrives filled in from the list: root folder, extension, class
  // name without the leading "C", and the list's own class as the chosen one.
  std::unique_ptr<CFileNameRequest> request(list.CreateFileRequest());
  ASSERT_NE(request, nullptr);
  EXPECT_STREQ(request->m_RootFolder.GetText(), "Resources");
  EXPECT_STREQ(request->m_Extension.GetText(), ".Object");
  EXPECT_STREQ(request->m_ClassName.GetText(), "ResItem");
  EXPECT_EQ(request->m_pChosenClass, CResItem::SGetClassInfo());
  request->m_RelativePath = "Sub/Copy.Object";
  // Puts the "Sub" folder on disk before the copy is saved into it. The ".txt" file itself never
  // becomes an item.
  WriteData("Resources/Sub/Other.txt", "");
  CResItem* source = new CResItem;
  source->m_Value = 42;
  request->SetObject(source);
  // The object to copy comes from the request, since the first argument is null. The list gets a
  // new object with the same value, and the request's path gives both the file and the item name.
  index = list.AddCopyOf(nullptr, request.get());
  ASSERT_GE(index, 0);
  EXPECT_NE(list.GetAt(index), source);
  EXPECT_EQ(m_Folder.Read("Data/Resources/Sub/Copy.Object"), ItemText(42));
  // The tree already shows the copy without being told of it: the folder "Sub" first, then the
  // items of the root by name.
  EXPECT_EQ(ChildTexts(*list.GetFolderTree(), list.GetFolderTree()->GetRoot()),
            (std::vector<std::string>{"Sub", "Alpha", "Fresh"}));
}

TEST_F(ResourceListTest, AliasesFindTheirTarget) {
  WriteData("Resources/Alpha.Object", ItemText(1));
  CResourceList<CResItem> list;
  list.SetSource(nullptr, "Resources", 0);
  // The target is looked up right here, without case. An alias leads to its item's index, while
  // one for an unknown target ends the run when it is added, not when it is used.
  list.AddAlias("OldAlpha", "alpha");
  EXPECT_EQ(list.Find("oldalpha"), 0);
  FatalCapture capture;
  EXPECT_EQ(CaptureExit([&] { list.AddAlias("Other", "Missing"); }), -1);
  EXPECT_EQ(capture.Boxes().at(0).Title, "Fatal Not Found Error");
}

TEST_F(ResourceListTest, RegistryActsOnEveryList) {
  // Static, so the registry's entries for these lists stay valid after the test has ended.
  static CResourceList<CResItem> s_Never("Never Enumerated", "Nowhere");
  static CResourceList<CResItem> s_Twice("Twice", "Resources");
  // Registering a second time neither renames nor replaces the entry; the first name, "Twice", is
  // still found below.
  s_Twice.Register("Twice Again", "Resources");
  CListRegistry& registry = GetListRegistry();
  CListRegistryEntry* entry = registry.FindEntryForList(&s_Twice);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->m_ListName.GetText(), "Twice");
  EXPECT_GE(registry.Find("Never Enumerated"), 0);

  s_Never.SetSource(nullptr, "Nowhere", 0);
  // Disposing reaches every list but must not make an unused one read its folder merely to empty
  // it.
  registry.DisposeOfAll();
  EXPECT_FALSE(s_Never.IsEnumerated());

  CResItem stranger;
  DString path;
  EXPECT_FALSE(registry.GetFilePathOfObject(&stranger, path));
  EXPECT_FALSE(SaveObject(&stranger));
}

TEST_F(ResourceListTest, BuildingSkipsWhatTheBuildLogHolds) {
  WriteData("Resources/A.Object", ItemText(1));
  WriteData("Resources/B.Object", ItemText(2));
  // The log lies beside the data folder, not in it, so it is written through m_Folder and not
  // WriteData().
  m_Folder.Write("Data Build Log.txt", "");
  CDataBuildLog& log = GetDataBuildLog();
  log.Add("Test Items", "B");
  CResourceList<CResItem>& list = NamedItems();
  list.SetSource(nullptr, "Resources", 0);
  // "B" is already in the log and is skipped without being loaded. "A" is loaded, logged and
  // unloaded again, which is why it has one load and yet is not in memory.
  list.BuildAllItems(false);
  EXPECT_FALSE(list.IsItemLoaded(0));
  EXPECT_EQ(list.GetItemStats(0)->m_Loads, 1u);
  EXPECT_EQ(list.GetItemStats(1)->m_Loads, 0u);
  EXPECT_TRUE(log.Contains("All Items in list", "Test Items"));
  EXPECT_EQ(m_Folder.Read("Data Build Log.txt"),
            "Test Items: B\r\nTest Items: A\r\nAll Items in list: Test Items\r\n");
  // The log now holds the line for the whole list, so nothing is loaded again and the count stays
  // at 1.
  list.BuildAllItems(false);
  EXPECT_EQ(list.GetItemStats(0)->m_Loads, 1u);
}

TEST(DataBuildLog, KeepsOneLinePerStepWithoutCase) {
  testsupport::TempDataFolder folder;
  folder.Write("Data Build Log.txt", "First\r\n\r\nList: Item\r\n\r\n");
  CDataBuildLog log;
  // Blank lines are not steps, so four line ends give two entries. They do stay in the file, as
  // the comparison below shows.
  EXPECT_EQ(log.GetCount(), 2u);
  EXPECT_TRUE(log.Contains("list", "ITEM"));
  // A list and an item are stored as one line, "List: Item", so this single text repeats a known
  // step and adds nothing.
  log.Add("LIST: item");
  log.Add("Second");
  log.Add("second");
  log.Add("", "Only");
  EXPECT_EQ(folder.Read("Data Build Log.txt"), "First\r\n\r\nList: Item\r\n\r\nSecond\r\nOnly\r\n");
  log.SetEnabled(false);
  // Switched off, the log denies even what it holds and ignores new steps, but its four entries
  // are not thrown away.
  EXPECT_FALSE(log.Contains("First"));
  log.Add("Third");
  EXPECT_EQ(log.GetCount(), 4u);
}

TEST(ListFolderTree, SplitsNamesIntoFolders) {
  // "x" and "X" become one folder under the spelling met first. Folders come before items on each
  // level.
  CNameList list({"a", "x/b", "X/c", "x/y/d"});
  CListFolderTree tree(&list);
  int32_t root = tree.GetRoot();
  EXPECT_FALSE(tree.IsItem(root));
  EXPECT_EQ(EntryText(tree, root), "Names");
  EXPECT_EQ(ChildTexts(tree, root), (std::vector<std::string>{"x", "a"}));
  int32_t x = tree.GetChild(root, 0);
  EXPECT_EQ(ChildTexts(tree, x), (std::vector<std::string>{"y", "b", "c"}));
  int32_t y = tree.GetChild(x, 0);
  EXPECT_EQ(ChildTexts(tree, y), (std::vector<std::string>{"d"}));
  // An item's entry number is its index in the list, here 3 for "x/y/d". Folders and the root need
  // numbers of their own.
  EXPECT_EQ(tree.GetChild(y, 0), 3);
  EXPECT_EQ(tree.GetParent(3), y);
  EXPECT_EQ(tree.GetParent(y), x);
  EXPECT_EQ(tree.GetParent(x), root);
  EXPECT_EQ(tree.GetChildCount(3), 0);
  DString path;
  tree.GetFullPath(path, 3);
  // The root's text, "Names", is not part of the path.
  EXPECT_STREQ(path.GetText(), "x/y/d");
  EXPECT_EQ(tree.GetChild(y, 5), -1);

  CNameList empty({});
  tree.SetList(&empty);
  EXPECT_EQ(tree.GetChildCount(tree.GetRoot()), 0);

  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back("f/" + std::to_string(i));
  CNameList large(many);
  tree.SetList(&large);
  // Items take 0 to 999, so the root comes right after them, and a larger list must not make
  // folder numbers run into item numbers.
  EXPECT_EQ(tree.GetRoot(), 1000);
  for (int32_t value : {0, 500, 999}) EXPECT_TRUE(tree.IsItem(value)) << value;
  EXPECT_EQ(tree.GetChildCount(tree.GetChild(tree.GetRoot(), 0)), 1000);
}

TEST(ListTreeAdapter, ShowsAFlatList) {
  CNameList list({"one", "two/half", "three"});
  CListTreeAdapter adapter(&list);
  // The root is -1, so every index from 0 up can stand for an item unchanged.
  EXPECT_EQ(adapter.GetRoot(), -1);
  EXPECT_EQ(EntryText(adapter, -1), "Names");
  ASSERT_EQ(adapter.GetChildCount(-1), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(adapter.GetChild(-1, i), i);
    EXPECT_EQ(adapter.GetChildCount(i), 0);
    EXPECT_EQ(adapter.GetParent(i), -1);
  }
  DString path;
  adapter.GetFullPath(path, 1);
  // Slashes are not split here: "two/half" is one entry below the root, unlike in CListFolderTree.
  EXPECT_STREQ(path.GetText(), "two/half");
  EXPECT_EQ(adapter.GetList(), &list);

  CNameList empty({});
  CListTreeAdapter emptyAdapter(&empty);
  EXPECT_EQ(emptyAdapter.GetChildCount(-1), 0);
  EXPECT_EQ(EntryText(emptyAdapter, -1), "Names");
}

TEST_F(ResourceListTest, TheGenericListHoldsObjectsOfAnyClass) {
  WriteData("Resources/Tuning.Object", ItemText(5));
  WriteData("Resources/Other.Object", ItemText(6, "CResOther"));
  CResourceList<CObject>& list = CResourceList<CObject>::GetObjectList();
  EXPECT_EQ(&list, &CResourceList<CObject>::GetObjectList());
  EXPECT_TRUE(list.GetListName().IsEmpty());
  list.SetSource(nullptr, "Resources", 0);
  // The class comes from the first line of each file, so one list can hold both kinds, including
  // the CResOther that a CResItem list refuses.
  EXPECT_EQ(list.GetItemClass(list.Find("Tuning")), CResItem::SGetClassInfo());
  EXPECT_EQ(list.GetItemClass(list.Find("Other")), CResOther::SGetClassInfo());
  // This list outlives the test and TearDown() clears only NamedItems(). The count stays 0
  // although both files are still there, so emptying does not start a new listing.
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ListRegistryLifetime, AListThatDiesLeavesTheRegistry) {
  CListRegistry& registry = GetListRegistry();
  // Lists of other tests may be registered already, so only the difference is checked.
  const int32_t before = registry.GetCount();
  auto first = std::make_unique<CResourceList<CObject>>("Short Lived", "Short");
  CResourceList<CObject> second("Long Lived", "Long");
  ASSERT_EQ(registry.GetCount(), before + 2);
  first.reset();
  EXPECT_EQ(registry.GetCount(), before + 1);
  EXPECT_LT(registry.Find("Short Lived"), 0);
  // The index is looked up again after the removal, because entries may have moved when the first
  // list left.
  int32_t index = registry.Find("Long Lived");
  ASSERT_GE(index, 0);
  EXPECT_EQ(registry.GetListAt(index), &second);
}
