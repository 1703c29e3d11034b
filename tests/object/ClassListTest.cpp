/*
 * Checks the list that maps class names to ClassInfo records: which record wins when a name is
 * added twice, how lookup treats case, aliases and the C prefix, and how objects are created by
 * name. Tests of adding and sorting build a local CClassList from hand-made records, while the
 * creation tests use the shared list from GetClassList, which holds the registered classes.
 * Further tests compare the written class tree with exact bytes and load records from plug-in
 * libraries. A record that loses its place is not deleted by the list, so the tests delete it
 * themselves.
 */
#include "object/ClassList.h"

#include <string>

#include <gtest/gtest.h>

#include "object/Object.h"
#include "object/ObjectText.h"
#include "port/DynamicLibrary.h"
#include "support/TestSupport.h"

namespace {

// A record outside every hierarchy, for lists of the test's own.
ClassInfo* NewRecord(const char* name, float version, bool isAbstract = false) {
  // The fourth argument is the parent and the fifth the object size, here 8, which is the number
  // the class tree file prints after the name.
  return new ClassInfo(nullptr, name, version, nullptr, 8, isAbstract, nullptr, nullptr, nullptr);
}

TEST(ClassList, HigherVersionWinsWhicheverCameFirstAndEqualKeepsTheFirst) {
  CClassList list;
  ClassInfo* low = NewRecord("CThing", 1.0f);
  ClassInfo* high = NewRecord("CThing", 2.0f);
  // Names are compared without regard to case, so this record competes with CThing instead of
  // joining the list beside it. Its version only ties, and a tie keeps the record already there.
  ClassInfo* equal = NewRecord("cthing", 2.0f);
  EXPECT_TRUE(list.AddClass(low, nullptr));
  EXPECT_TRUE(list.AddClass(high, nullptr));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Find("CThing"), high);
  EXPECT_FALSE(list.AddClass(equal, nullptr));
  // A record that was replaced can be offered again, but it is judged by version like any other,
  // and 1 loses to 2.
  EXPECT_FALSE(list.AddClass(low, nullptr));
  EXPECT_EQ(list.Find("CThing"), high);
  delete low;  // taken out of the list, not deleted by it
  delete equal;

  CClassList other;
  ClassInfo* newer = NewRecord("CThing", 5.0f);
  ClassInfo* older = NewRecord("CThing", 4.0f);
  EXPECT_TRUE(other.AddClass(newer, nullptr));
  EXPECT_FALSE(other.AddClass(older, nullptr));
  EXPECT_EQ(other.Find("CThing"), newer);
  delete older;
}

TEST(ClassList, LookupByNameAliasAndPrefixRetry) {
  CClassList list;
  ClassInfo* button = NewRecord("CPropButton", 1.0f);
  ClassInfo* widget = NewRecord("Widget", 1.0f);
  ClassInfo* renamed = NewRecord("CNewName", 1.0f);
  renamed->AddAlias("COldName");
  list.AddClass(button, nullptr);
  list.AddClass(widget, nullptr);
  list.AddClass(renamed, nullptr);
  int32_t index = -2;
  // The name as given is not in the list, so the search tries again with a C in front and finds
  // CPropButton.
  EXPECT_EQ(list.Find("PropButton", &index), button);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.Find("cpropbutton"), button);
  EXPECT_EQ(list.Find("Widget"), widget);
  // The retry only adds a C and never strips one, so CWidget does not lead to Widget, and the
  // index becomes -1.
  EXPECT_EQ(list.Find("CWidget", &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.Find("coldname"), renamed);
  // The prefix retry covers aliases as well: OldName becomes COldName, which is an alias of
  // CNewName.
  EXPECT_EQ(list.Find("OldName"), renamed);

  list.Sort();
  EXPECT_STREQ(list.GetNameAt(0), "CNewName");
  EXPECT_EQ(list.Find("CPropButton"), button);
  // An addition after sorting makes lookups linear again, and they still work.
  ClassInfo* added = NewRecord("CAardvark", 1.0f);
  EXPECT_TRUE(list.AddClass(added, nullptr));
  EXPECT_EQ(list.Find("Aardvark"), added);
  EXPECT_EQ(list.Find("CPropButton"), button);
  // The new class is appended after the three sorted ones instead of being put in its alphabetical
  // place, so index 3 is the last valid one and 4 must give null from both calls below.
  EXPECT_EQ(list.IndexOf(added), 3);
  EXPECT_EQ(list.GetClassAt(4), nullptr);
  EXPECT_EQ(list.CreateObjectAt(4), nullptr);
}

TEST(ClassList, CreatesRegisteredClassesByName) {
  // The last argument decides what happens on failure: true makes an unusable name fatal, false
  // returns null, as the two calls further down show.
  CObject* button = GetClassList()->CreateObjectByName("PropButton", 0, -1, true);
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->GetClassInfo()->GetName(), "CPropButton");
  delete button;
  EXPECT_EQ(GetClassList()->CreateObjectByName("CAbstractShape", 0, -1, false), nullptr);
  EXPECT_EQ(GetClassList()->CreateObjectByName("CNoSuchClass", 0, -1, false), nullptr);
  EXPECT_NE(GetClassList()->Find("CObject"), nullptr);
  EXPECT_NE(GetClassList()->Find("CClassThatCanNotBeConstructedOrDerivedFrom"), nullptr);
}

// Builds the whole fatal message, which is compared byte for byte, so its odd spelling and spacing
// must stay as they are. Only the location sentence changes when the file is empty; the later
// sentences still quote the empty name, giving \"\".
std::string ExpectedCreateText(const std::string& first, const std::string& name, const std::string& file) {
  std::string where = file.empty() ? "  Problem originates in an unknown location."
                                   : "  The bad class name is used in the file \"" + file + "\"";
  return first + where + "\r\n\r\nThis usually means that you recently got a new version of \"" + file +
         "\" and it requires a newer version of the EXE.  You should first try to get a new version of the "
         "EXE "
         "from SourceSafe.  If this doesn't fix your problem then it probably means the new EXE hasn't been "
         "built "
         "yet.  In that case, ask Orlam or Pettik to make a new build of the EXE and/or ask the people who "
         "changed "
         "\"" +
         file + "\" to undo their changes until the new EXE is available." +
         "\r\n\r\nThis error could also mean that you (or some one else) manually edited \"" + file +
         "\" and accidentally typed \"" + name + "\" when you ment to type something else." +
         "\r\n\r\nAnother possibility is that someone may have copied \"" + file +
         "\" from another game but it's use of \"" + name +
         "\" makes it incompatible with this game.  For example, you can't copy an Inventory Item Definition "
         "from "
         "Galvorin and use it in Vexo" +
         "\r\n\r\nFinally, if this project is using the Quorbin libs and the class in question is not "
         "referenced "
         "anywhere in the code then it will not be linked in. This can be fixed by adding a SGetClassInfo() "
         "call "
         "on that class at some point in the application.";
}

TEST(ClassList, CreatingAnUnknownOrAbstractClassIsFatal) {
  // LastFileOpened is a global that the message quotes as the source of the bad name. It is saved
  // here and put back at the end, so that later tests do not see the file names set in the loop.
  DString saved = LastFileOpened;
  struct Case {
    const char* name;
    const char* file;
    std::string first;
  } cases[] = {
      {"CNoSuchClass", "Resources/Layouts/Menu.txt",
       "Tried to use a class named \"CNoSuchClass\" but there is no class with that name."},
      {"CAbstractShape", "",
       "Tried to use a class named \"CAbstractShape\" but that class is an Abstract Base Class (ABC) and can "
       "not be "
       "used."},
  };
  for (const Case& c : cases) {
    LastFileOpened = DString(c.file);
    // Made anew in each round and before the call that fails, so that exactly one box is expected
    // per case.
    testsupport::FatalCapture capture;
    // CaptureExit hands back the code as the program passed it, hence -1 here, while the death
    // test below sees the real process status, 255.
    int code = testsupport::CaptureExit([&] { GetClassList()->CreateObjectByName(c.name, 0, -1, true); });
    EXPECT_EQ(code, -1) << c.name;
    ASSERT_EQ(capture.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(capture.Boxes()[0].Title, "FATAL ERROR!");
    EXPECT_EQ(capture.Boxes()[0].Text, ExpectedCreateText(c.first, c.name, c.file)) << c.name;
  }
  LastFileOpened = saved;
}

TEST(ClassListDeathTest, UnknownClassEndsTheProcessWithMinusOne) {
  // EXPECT_EXIT runs the call in a child process, so the real exit does not end the test program;
  // the last argument is matched against what the child wrote to standard error.
  EXPECT_EXIT(GetClassList()->CreateObjectByName("CNoSuchClass", 0, -1, true), ::testing::ExitedWithCode(255),
              "FATAL ERROR!");
}

TEST(ClassList, ClassListFileDrawsTheTree) {
  testsupport::TempDataFolder folder;
  CClassList list;
  ClassInfo* root = NewRecord("CRoot", 1.0f, true);
  auto child = [](const char* name, ClassInfo* parent) {
    return new ClassInfo(nullptr, name, 1.0f, parent, 12, false, nullptr, nullptr, nullptr);
  };
  ClassInfo* zed = child("CZed", root);
  ClassInfo* banana = child("CBanana", root);
  ClassInfo* cherry = child("CCherry", banana);
  ClassInfo* apple = child("Apple", root);
  // The order is mixed on purpose, with CCherry ahead of both its parent and the root, so the tree
  // has to come from the parent links and not from the order of adding.
  for (ClassInfo* record : {zed, cherry, root, banana, apple}) list.AddClass(record, nullptr);
  ASSERT_TRUE(list.WriteClassListFile());
  // Siblings appear in alphabetical order without their leading C. The last sibling gets \xC0\xC4
  // and the earlier ones \xC3\xC4, while \xB3 continues the line past Cherry because Zed still
  // follows Banana. The literals are split after the escapes because A, B and C are hex digits:
  // written together, \xC4 and Apple would be read as one longer escape.
  EXPECT_EQ(folder.Read("Class List.txt"),
            "Root 8 [Abstract Class]\r\n"
            "\xC3\xC4"
            "Apple 12\r\n"
            "\xC3\xC4"
            "Banana 12\r\n"
            "\xB3 \xC0\xC4"
            "Cherry 12\r\n"
            "\xC0\xC4"
            "Zed 12\r\n");
}

TEST(ClassList, PluginLibrariesWithoutTheExportsAreRefused) {
  CClassList list;
  EXPECT_FALSE(list.LoadClassPlugin("/no/such/library.so"));
  EXPECT_FALSE(list.LoadClassPlugin("libz.so.1"));  // loads, but exports neither function
  EXPECT_EQ(list.GetCount(), 0);
  testsupport::TempDataFolder folder;
  folder.Write("Plugins/NotALibrary.so", "text");
  folder.Write("Plugins/.hidden.so", "text");
  // Neither file can add a class, since both hold plain text, so the result has to be 0 rather
  // than a failure that stops the search.
  EXPECT_EQ(list.LoadClassPlugins("Plugins/*.so"), 0);
}

#ifdef TROVEL_TEST_CLASS_PLUGIN
// Hands records to the test plug-in (the same library that the class list then opens).
class PluginRecords {
 public:
  PluginRecords() : m_Library(port::OpenLibrary(TROVEL_TEST_CLASS_PLUGIN)) {
    m_Set = reinterpret_cast<void (*)(ClassInfo**, uint32_t)>(
        port::FindLibrarySymbol(m_Library, "SetPluginRecords"));
  }
  ~PluginRecords() {
    // The function lives inside the library, so the records must be cleared before the library is
    // closed.
    if (m_Set) m_Set(nullptr, 0);
    if (m_Library) port::CloseLibrary(m_Library);
  }
  // Calls through m_Set without a check, so IsReady must have returned true first.
  void Offer(ClassInfo** records, uint32_t count) { m_Set(records, count); }
  bool IsReady() const { return m_Set != nullptr; }
  port::LibraryHandle Handle() const { return m_Library; }

 private:
  port::LibraryHandle m_Library;
  void (*m_Set)(ClassInfo**, uint32_t) = nullptr;
};

TEST(ClassList, PluginClassesReplaceOlderOnesAndKeepTheirLibrary) {
  PluginRecords plugin;
  ASSERT_TRUE(plugin.IsReady());
  CClassList list;
  ClassInfo* builtIn = NewRecord("CPluginThing", 1.0f);
  list.AddClass(builtIn, nullptr);
  // Sorted first so that the later IsSorted check proves that loading the plug-in's classes ended
  // the sorted state.
  list.Sort();

  ClassInfo* records[2] = {NewRecord("CPluginThing", 2.0f), NewRecord("CPluginNew", 1.0f)};
  plugin.Offer(records, 2);
  EXPECT_TRUE(list.LoadClassPlugin(TROVEL_TEST_CLASS_PLUGIN));
  EXPECT_EQ(list.Find("PluginThing"), records[0]);
  EXPECT_EQ(list.Find("CPluginNew"), records[1]);
  EXPECT_FALSE(list.IsSorted());
  // The record remembers the library it came from, and the built-in one has none. The handles can
  // be compared because both sides opened the same library.
  EXPECT_EQ(records[0]->GetPluginLibrary(), plugin.Handle());
  EXPECT_EQ(builtIn->GetPluginLibrary(), nullptr);
  delete builtIn;  // replaced: out of the list, not deleted by it

  // Offering only records that are not newer keeps nothing.
  ClassInfo* stale[1] = {NewRecord("CPluginNew", 1.0f)};
  plugin.Offer(stale, 1);
  EXPECT_FALSE(list.LoadClassPlugin(TROVEL_TEST_CLASS_PLUGIN));
  delete stale[0];

  std::string path = TROVEL_TEST_CLASS_PLUGIN;
  // Keeps everything up to and including the last slash, so /a/b/TestClassPlugin.so gives /a/b/.
  // Without a slash, npos + 1 wraps to 0 and the folder is empty, which leaves a pattern for the
  // current folder.
  std::string folder = path.substr(0, path.find_last_of('/') + 1);
  ClassInfo* more[1] = {NewRecord("CPluginMore", 1.0f)};
  plugin.Offer(more, 1);
  EXPECT_EQ(list.LoadClassPlugins((folder + "TestClassPlugin*").c_str()), 1);
  EXPECT_EQ(list.Find("CPluginMore"), more[0]);
  // The array more is destroyed before plugin is, so the offer is withdrawn here while the array
  // still exists.
  plugin.Offer(nullptr, 0);
}
#endif

}  // namespace
