/*
 * Checks name lookup in the list classes, the reports on missing and duplicate names, the reuse of
 * list ids, the item-added message and the growth of PointerArray. The search order is judged
 * through CTestList, which notes the index of each name text it hands out. Two things outlive a
 * single test: LastFileOpened, which LastFileScope restores, and the returned list ids, which the
 * id tests first use up through TakeReturnedListIds(). Calls that may end the program run inside
 * CaptureExit().
 */
#include "object/NamedList.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "object/ObjectText.h"
#include "support/TestSupport.h"

namespace {

// A sortable list over names, recording which items the lookups read.
class CTestList : public SortableVirtualArray {
 public:
  CTestList(std::vector<std::string> names, const char* listName = "", const char* folder = nullptr)
      : m_Names(std::move(names)), m_ListName(listName), m_Folder(folder) {}
  // Only this way of reading a name is recorded; GetItemName() leaves m_Probes alone. The override
  // is const, hence the mutable member.
  const char* GetItemNameText(int32_t index) const override {
    m_Probes.push_back(index);
    return m_Names[static_cast<size_t>(index)].c_str();
  }
  DString GetItemName(int32_t index) const override {
    return DString(m_Names[static_cast<size_t>(index)].c_str());
  }
  int32_t GetCount() const override { return static_cast<int32_t>(m_Names.size()); }
  DString GetListName() const override { return DString(m_ListName); }
  const char* GetFolderName() const override { return m_Folder; }

  std::vector<std::string> m_Names;
  const char* m_ListName;
  const char* m_Folder;
  mutable std::vector<int32_t> m_Probes;
};

// Keeps LastFileOpened for the test and restores it.
class LastFileScope {
 public:
  // The old value is saved in the initializer list, before the body replaces it. Scopes may be
  // nested, as the last one made is the first destroyed and the original value comes back at the
  // end.
  explicit LastFileScope(const char* name) : m_Saved(LastFileOpened) { LastFileOpened = DString(name); }
  ~LastFileScope() { LastFileOpened = m_Saved; }

 private:
  DString m_Saved;
};

std::string Tail(const std::string& s, const std::string& n) {
  return "\r\n\r\nThis could mean:"
         "\r\n\r\n   A) You recently got a new file, some art or a new proram EXE, possible \"" +
         s + "\", and the new file requires some other new file, \"" + n +
         "\", to make them work.  You should be able to get these other files by doing a get.  It is also "
         "possable that someone else did not check these files in yet.  If doing a get doesn't fix the "
         "problem "
         "them find out who changed \"" +
         s + "\" and ask them to add the new \"" + n + "\" files." + "\r\n\r\n or" +
         "\r\n\r\n   B) You (or someone else) deleted \"" + n + "\" but it is being used by \"" + s +
         "\".  You need to un-delete \"" + n + "\" or manually edit the text for \"" + s +
         "\" to make it no longer reference \"" + n + "\"";
}

std::string RunFindOrReport(const VirtualArray& list, const char* name) {
  testsupport::FatalCapture capture;
  int code = testsupport::CaptureExit([&] { list.FindOrReport(name); });
  EXPECT_EQ(code, -1);
  // The placeholder avoids indexing a box that does not exist and makes the caller's text
  // comparison fail visibly.
  if (capture.Boxes().size() != 1) return "<no report>";
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Not Found Error");
  return capture.Boxes()[0].Text;
}

// Ids are shared by every list of the process, and lists of earlier tests may have returned
// some: the lists kept here take them all, so the caller's next ids come from the counter.
std::vector<std::unique_ptr<CTestList>> TakeReturnedListIds() {
  std::vector<std::unique_ptr<CTestList>> holders;
  // Each new list takes one returned id, so the count falls to zero. The caller must keep the
  // result until its own ids are checked, because destroying a holder gives its id back.
  while (CountReturnedListIdsForTest() > 0) {
    holders.push_back(std::make_unique<CTestList>(std::vector<std::string>{}));
    holders.back()->GetId();
  }
  return holders;
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("Item" + std::to_string(i));
  return names;
}

// A correct hint costs a single probe; otherwise the scan starts at index 0. Case does not matter.
// When no whole name matches, the part after the last slash decides, so "A/B/Title" finds
// "Fonts/Title" at 0 rather than "Other/Title" at 2.
TEST(NamedList, LinearFindUsesTheHintThenOrderThenFileName) {
  CTestList list({"Fonts/Title", "Alpha", "Other/Title", "Beta"});
  EXPECT_EQ(list.Find("beta", 3), 3);
  EXPECT_EQ(list.m_Probes, std::vector<int32_t>{3});
  list.m_Probes.clear();
  EXPECT_EQ(list.Find("ALPHA", 4), 1);  // a hint equal to the count is ignored
  EXPECT_EQ(list.m_Probes.front(), 0);
  EXPECT_EQ(list.Find("Alpha", -1), 1);
  EXPECT_EQ(list.Find(DString("A/B/Title")), 0);  // file-name fallback: the lower index wins
  EXPECT_EQ(list.Find("Missing"), -1);
  CTestList empty({});
  EXPECT_EQ(empty.Find("x"), -1);
  EXPECT_TRUE(empty.m_Probes.empty());
}

// The names are given in order, which the binary search relies on. Of three items index 1 is
// probed first, unless a hint names another start. A search for a name beginning with "!" starts
// at index 0 instead, where such names sort.
TEST(NamedList, SortedFindIsABinarySearchFromTheHint) {
  CTestList list({"Apple", "Banana", "Cherry"});
  list.SetSorted(true);
  EXPECT_EQ(list.Find("cherry"), 2);
  EXPECT_EQ(list.m_Probes.front(), 1);  // no hint: the middle first
  list.m_Probes.clear();
  EXPECT_EQ(list.Find("Apple", 0), 0);
  EXPECT_EQ(list.m_Probes, std::vector<int32_t>{0});
  list.m_Probes.clear();
  EXPECT_EQ(list.Find("Blueberry"), -1);
  CTestList bang({"!First", "Middle", "Zed"});
  bang.SetSorted(true);
  EXPECT_EQ(bang.Find("!first"), 0);
  EXPECT_EQ(bang.m_Probes.front(), 0);
}

TEST(NamedList, NotFoundReportTexts) {
  LastFileScope last("Resources/Level.txt");
  const std::string s = "Resources/Level.txt";
  const std::string head =
      "The game is looking for some data or a file but can not find it.  The item we are looking for is "
      "\"Gone\"";
  // The list and folder names are the same here, and the report then mentions the list alone; the
  // next case has two different names and prints both.
  EXPECT_EQ(RunFindOrReport(CTestList({}, "Sounds", "Sounds"), "Gone"),
            head + " which should be in the \"Sounds\" list" + "\r\n\r\n***List contains no items*** " +
                "\r\n\r\nThe item was referenced by \"" + s + "\"" + Tail(s, "Gone"));

  std::string ten = head + " which should be in the \"Frames\" list located in the \"Art/Frames\" folder" +
                    "\r\n\r\nThat list does contain the following items but \"Gone\" is missing:";
  for (int i = 0; i < 10; ++i) ten += "\r\n " + std::to_string(i) + ") Item" + std::to_string(i);
  EXPECT_EQ(RunFindOrReport(CTestList(Numbered(10), "Frames", "Art/Frames"), "Gone"),
            ten + "\r\n\r\nThe item was referenced by \"" + s + "\"" + Tail(s, "Gone"));
  // Ten items are printed in full, and the eleventh is replaced by the line of dots.
  EXPECT_EQ(RunFindOrReport(CTestList(Numbered(11), "Frames", "Art/Frames"), "Gone"),
            ten + "\r\n ..." + "\r\n\r\nThe item was referenced by \"" + s + "\"" + Tail(s, "Gone"));

  LastFileScope unknown("");
  EXPECT_EQ(RunFindOrReport(CTestList({}, "", "Fonts"), "Gone"),
            head + " which should be in the \"Fonts\" folder" + "\r\n\r\n***List contains no items*** " +
                "\r\n\r\nThe item was referenced by an unknown source" + Tail("", "Gone"));
}

// "A/Title" and "B/title" clash because folders and case are left out of the comparison. They are
// found although another item stands between them.
TEST(NamedList, DuplicateNamesEndTheProgram) {
  CTestList list({"A/Title", "Other", "B/title"}, "Fonts", "Data/Fonts");
  testsupport::FatalCapture capture;
  EXPECT_EQ(testsupport::CaptureExit([&] { list.CheckForDuplicateNames(); }), -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error");
  EXPECT_EQ(
      capture.Boxes()[0].Text,
      "Found two items with the same name.\r\n\r\nA/Title\r\nB/title\r\n\r\nThe problem is in the \"Fonts\" "
      "list located in the \"Data/Fonts\" folder");
  CTestList distinct({"A", "B"});
  // CaptureExit() gives INT32_MIN when the call returns without ending the program.
  EXPECT_EQ(testsupport::CaptureExit([&] { distinct.CheckForDuplicateNames(); }), INT32_MIN);
}

// With ids n, n + 1 and n + 2 handed out, deleting b queues n + 1, since c holds the newest id.
// Deleting c then lowers the counter to n + 2. The list d takes the queued id and e the one from
// the counter.
TEST(NamedList, ListIdsAreReusedSmallestFirst) {
  const auto held = TakeReturnedListIds();
  auto* a = new CTestList({});
  auto* b = new CTestList({});
  auto* c = new CTestList({});
  int32_t first = a->GetId();
  EXPECT_EQ(b->GetId(), first + 1);
  EXPECT_EQ(c->GetId(), first + 2);
  EXPECT_EQ(a->GetId(), first);
  delete b;  // queued
  delete c;  // the counter moves back
  CTestList d({});
  CTestList e({});
  EXPECT_EQ(d.GetId(), first + 1);
  EXPECT_EQ(e.GetId(), first + 2);
  delete a;
}

class CAddedListener : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    // The type has to be checked before the cast, since messages of other types reach the handler
    // too and lack these fields.
    if (message.GetType() != static_cast<uint32_t>(GetItemAddedMessageType())) return false;
    auto& added = static_cast<CItemAddedToVirtualArrayMessage&>(message);
    m_pList = added.m_pList;
    m_Index = added.m_Index;
    return true;
  }
  VirtualArray* m_pList = nullptr;
  int32_t m_Index = -1;
};

TEST(NamedList, ItemAddedIsBroadcast) {
  CTestList list({"A"});
  EXPECT_EQ(GetItemAddedMessageType(),
            static_cast<int32_t>(RegisterMessageType("CItemAddedToVirtualArrayMessage")));
  {
    CAddedListener listener;
    EXPECT_TRUE(list.NotifyItemAdded(0));
    EXPECT_EQ(listener.m_pList, &list);
    EXPECT_EQ(listener.m_Index, 0);
  }
}

TEST(NamedList, NamedPointerList) {
  CNamedPointerList list;
  EXPECT_EQ(list.AddNamedValue("Normal", 10), 0);
  EXPECT_EQ(list.AddNamedItem(DString("Blend"), 20), 1);
  EXPECT_EQ(list.AddItem("Empty"), 2);
  EXPECT_EQ(list.GetValueAt(1), 20u);
  EXPECT_EQ(list.IndexOfValue(0), 2);
  EXPECT_EQ(list.IndexOfValue(99), -1);
  EXPECT_EQ(list.Find("blend"), 1);
  EXPECT_EQ(list.GetItemNameText(3), nullptr);
  list.SetItemDescription(0, DString("copies"));
  EXPECT_STREQ(list.GetItemDescription(0).GetText(), "copies");
  EXPECT_TRUE(list.IsItemEnabled(0));
  list.SetItemEnabled(0, false);
  EXPECT_FALSE(list.IsItemEnabled(0));
  CNamedPointerList copy(list);
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_TRUE(copy.IsItemEnabled(0));  // a copy takes names and values only
  // The order becomes Empty, Blend, Normal, so removing index 0 leaves Blend in front. The copy
  // made earlier holds its own items and still has Empty at index 2 at the end.
  list.Swap(0, 2);
  EXPECT_STREQ(list.GetItemNameText(0), "Empty");
  list.RemoveAt(0);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetItemNameText(0), "Blend");
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_STREQ(copy.GetItemNameText(2), "Empty");
}

TEST(NamedList, StaticArrayList) {
  // Each row is a value, a name and an optional second name that Find() accepts as well, so "Ease
  // in" gives 1. The row with a null name ends the table and is not counted.
  static const SStaticArrayRow kRows[] = {{0, "Linear", nullptr},
                                          {1, "Bend In", "Ease In"},
                                          {2, "Bend Out", nullptr},
                                          {3, "Sine", nullptr},
                                          {0, nullptr, nullptr}};
  CStaticArrayList list(kRows);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Find("sine"), 3);
  EXPECT_EQ(list.Find("Ease in"), 1);
  EXPECT_EQ(list.Find("Curves/Bend Out"), 2);
  // The DString overload does not find a name that the plain text overload finds.
  EXPECT_EQ(list.Find(DString("Sine")), -1);
  EXPECT_EQ(list.GetValueAt(2), 2);
  EXPECT_STREQ(list.GetItemName(1).GetText(), "Bend In");
  static const SStaticArrayPair kEmpty[] = {{5, nullptr}};
  EXPECT_EQ(CStaticArrayList(kEmpty).GetCount(), 0);
}

// The array grows to the larger of count + 1 and 1.2 times the old capacity. From 1 a fifth more
// is only 1.2, so small arrays grow by one; from 10 it is 12, which beats 11.
TEST(PointerArray, GrowsByAFifthAndKeepsOrder) {
  PointerArray words;
  uint32_t capacities[6];
  for (uint32_t i = 0; i < 6; ++i) {
    ASSERT_TRUE(words.Add(i * 10));
    capacities[i] = words.GetCapacity();
  }
  EXPECT_EQ(capacities[0], 1u);
  EXPECT_EQ(capacities[1], 2u);
  EXPECT_EQ(capacities[2], 3u);
  EXPECT_EQ(capacities[5], 6u);
  for (int i = 0; i < 4; ++i) words.Add(0);
  EXPECT_EQ(words.GetCapacity(), 10u);
  words.InsertAt(1, 5);
  EXPECT_EQ(words.GetCapacity(), 12u);  // 1.2 x 10 beats count + 1
  EXPECT_EQ(words[1], 5u);
  EXPECT_EQ(words[2], 10u);
  EXPECT_TRUE(words.Remove(5));
  EXPECT_FALSE(words.Remove(77));
  EXPECT_EQ(words.Find(20), 2);
  // An index past the end is ignored: eleven items less the one removed leave ten.
  words.RemoveAt(100);
  EXPECT_EQ(words.GetCount(), 10u);
}

class CEmptyList : public SortableVirtualArray {
 public:
  const char* GetItemNameText(int32_t) const override { return ""; }
  DString GetItemName(int32_t) const override { return DString(); }
  int32_t GetCount() const override { return 0; }
};

// Ids given back out of order come back last returned first, and the counter only moves back
// over the newest id.
TEST(NamedListIds, ReturnedListIdsComeBackLastReturnedFirst) {
  const auto held = TakeReturnedListIds();
  auto a = std::make_unique<CEmptyList>();
  auto b = std::make_unique<CEmptyList>();
  auto c = std::make_unique<CEmptyList>();
  auto d = std::make_unique<CEmptyList>();
  const int32_t first = a->GetId();
  ASSERT_EQ(b->GetId(), first + 1);
  ASSERT_EQ(c->GetId(), first + 2);
  ASSERT_EQ(d->GetId(), first + 3);
  // Neither a nor b holds the newest id, so both are queued and come back in reverse, first + 1
  // before first; g then draws first + 4 from the counter. Once g holds the newest id, returning d
  // and c cannot lower the counter, and c's id, returned last, is reused first.
  a.reset();
  b.reset();
  CEmptyList e, f, g;
  EXPECT_EQ(e.GetId(), first + 1);
  EXPECT_EQ(f.GetId(), first);
  EXPECT_EQ(g.GetId(), first + 4);
  EXPECT_EQ(d->GetId(), first + 3);
  d.reset();
  c.reset();
  EXPECT_EQ(CEmptyList().GetId(), first + 2);
}

}  // namespace
