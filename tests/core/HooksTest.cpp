/*
 * Checks the register of hooks, the functions and objects a program must install before the code
 * that relies on them runs. A setter notes its hook by name, and using a required one that is
 * absent ends the program with an error box naming it. The hooks are shared by the whole program,
 * so the tests put back what they take out.
 */
#include "core/Hooks.h"

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/EventPump.h"
#include "script/ScriptWorld.h"
#include "support/TestSupport.h"

namespace {

TEST(Hooks, ASetterNotesItsHookByNameAndTakesItBackWithNull) {
  EXPECT_FALSE(IsHookInstalled("SetTestHook"));
  NoteHookInstalled("SetTestHook", true);
  EXPECT_TRUE(IsHookInstalled("SetTestHook"));
  const std::vector<std::string> names = GetInstalledHookNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "SetTestHook"), names.end());
  NoteHookInstalled("SetTestHook", false);
  EXPECT_FALSE(IsHookInstalled("SetTestHook"));
  // The program's own, installed before main.
  EXPECT_TRUE(IsHookInstalled("SetEventPump"));
}

// A role whose default would be wrong says which hook is missing instead of doing nothing.
TEST(Hooks, ARoleUsedWithoutItsHookIsAFatalErrorNamingIt) {
  struct Case {
    const char* hook;
    // uninstall saves the current hook in the locals above, use provokes the error, and restore
    // puts the saved hook back.
    std::function<void()> uninstall, use, restore;
  };
  EventPump pump = nullptr;
  CScriptWorld* world = nullptr;
  const Case cases[] = {
      {"SetEventPump", [&] { pump = SetEventPump(nullptr); }, [] { PumpSystemEvents(); },
       [&] { SetEventPump(pump); }},
      {"SetScriptWorld",
       [&] {
         world = GetScriptWorld();
         SetScriptWorld(nullptr);
       },
       [] { GetScriptWorld(); }, [&] { SetScriptWorld(world); }},
      {"SetTestHook", [] {}, [] { RequireHook("SetTestHook"); }, [] {}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so exactly one box is expected.
    testsupport::FatalCapture capture;
    c.uninstall();
    const int code = testsupport::CaptureExit(c.use);
    // Restored before the checks, because a failing ASSERT leaves the test and would leave later
    // tests without the hook.
    c.restore();
    EXPECT_EQ(code, -1) << c.hook;
    ASSERT_EQ(capture.Boxes().size(), 1u) << c.hook;
    EXPECT_EQ(capture.Boxes()[0].Title, "Fatal Error");
    EXPECT_NE(capture.Boxes()[0].Text.find(std::string("\"") + c.hook + "\""), std::string::npos)
        << capture.Boxes()[0].Text;
    EXPECT_TRUE(IsHookInstalled(c.hook) || std::string(c.hook) == "SetTestHook") << c.hook;
  }
}

}  // namespace
