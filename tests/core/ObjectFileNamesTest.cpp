/*
 * Checks how registered handlers supply file names for objects and how saving uses those names. A
 * handler that returns false passes the object on to the next one. The tests do not remove their
 * handlers, so a later test's lookups can still reach them.
 */
#include "core/ObjectFileNames.h"

#include <string>

#include <gtest/gtest.h>

#include "object/Object.h"
#include "support/TestSupport.h"

namespace {

// The handlers only compare the pointer values 1 and 2 and never dereference them, so no real
// objects are needed.
struct Handled {
  static bool First(CObject* object, DString& name) {
    if (object != reinterpret_cast<CObject*>(1)) return false;
    name = "first.txt";
    return true;
  }
  static bool Second(CObject* object, DString& name) {
    if (object != reinterpret_cast<CObject*>(2)) return false;
    name = "second.txt";
    return true;
  }
};

TEST(ObjectFileNames, FileNameHandlersAskedInOrder) {
  DString name;
  RegisterFileNameHandler(&Handled::First);
  RegisterFileNameHandler(&Handled::Second);
  ASSERT_TRUE(GetFileNameForObject(reinterpret_cast<CObject*>(1), name));
  EXPECT_STREQ(name.GetText(), "first.txt");
  ASSERT_TRUE(GetFileNameForObject(reinterpret_cast<CObject*>(2), name));
  EXPECT_STREQ(name.GetText(), "second.txt");
}

// The handler lambda captures nothing and reaches its object through this pointer.
CObject* g_pKnownObject = nullptr;

TEST(ObjectFileNames, SavingThroughTheHandlers) {
  testsupport::TempDataFolder folder;
  CObject* unknown = new CObject;
  // Without a file name the save fails, even though CanSaveObject answers true for the same
  // object.
  EXPECT_FALSE(SaveObject(unknown));
  EXPECT_TRUE(CanSaveObject(unknown));

  g_pKnownObject = new CObject;
  RegisterFileNameHandler([](CObject* object, DString& name) {
    if (object != g_pKnownObject) return false;
    name = "Saved Object.txt";
    return true;
  });
  EXPECT_TRUE(CanSaveObject(g_pKnownObject));
  EXPECT_TRUE(SaveObject(g_pKnownObject));
  EXPECT_TRUE(folder.Exists("Saved Object.txt"));
  EXPECT_NE(folder.Read("Saved Object.txt").find("CObject"), std::string::npos);
  delete g_pKnownObject;
  g_pKnownObject = nullptr;
  delete unknown;
}

}  // namespace
