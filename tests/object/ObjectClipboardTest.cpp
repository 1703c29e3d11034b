/*
 * Copies objects to the clipboard and pastes them back, first inside one process and then between
 * two. The fixture tests share one list of reports, filled by a handler that is installed before
 * and removed after each test. PasteObject hands the caller a new object, and its argument says
 * whether plain text may be pasted as a string object. The last test forks two children under a
 * private X server, and the parent keeps them in step through two pipes.
 */
#include "object/ObjectClipboard.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Clipboard.h"
#include "core/ClipboardData.h"
#include "port/Clipboard.h"
#include "port/Window.h"
#include "script/PropCredits.h"
#include "support/XServer.h"

namespace {

std::vector<std::string> g_Reports;
void Collect(const std::string& report) { g_Reports.push_back(report); }

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Reports.clear();
    CObjectClipboard::SetReportHandler(&Collect);
    // Replaces whatever an earlier test left on the clipboard.
    SetClipboardText(DString());
  }
  // Without this, reports from later tests would still land in the list.
  void TearDown() override { CObjectClipboard::SetReportHandler(nullptr); }
  CClipboard* clipboard = GetClipboard();
};

}  // namespace

TEST_F(Clipboard, StringObjectsTravelAsText) {
  ASSERT_NE(clipboard, nullptr);
  CStringWrappedInAnObject text(DString("Hello there"));
  clipboard->CopyObject(&text);
  EXPECT_EQ(std::string(GetClipboardText().GetText()), "Hello there");
  std::unique_ptr<CObject> pasted(clipboard->PasteObject(true));
  ASSERT_NE(pasted, nullptr);
  ASSERT_TRUE(pasted->IsKindOf(CStringWrappedInAnObject::SGetClassInfo()));
  EXPECT_EQ(std::string(static_cast<CStringWrappedInAnObject*>(pasted.get())->m_String.GetText()),
            "Hello there");
  // The same content gives nothing once text is not accepted, and the class query does not count
  // text as an object either.
  EXPECT_EQ(clipboard->PasteObject(false), nullptr);
  EXPECT_FALSE(clipboard->HoldsObjectOfClass(CObject::SGetClassInfo()));
  DString description;
  pasted->GetDescription(description, "");
  EXPECT_EQ(std::string(description.GetText()), "Hello there");
}

TEST_F(Clipboard, ObjectsRoundTripAndGoOnceTextReplacesThem) {
  CPropDesignNote note;
  note.m_Lines[0] = DString("first line");
  clipboard->CopyObject(&note);
  // The query holds for a base class as well as for the exact class, but not for an unrelated one.
  EXPECT_TRUE(clipboard->HoldsObjectOfClass(CProp::SGetClassInfo()));
  EXPECT_TRUE(clipboard->HoldsObjectOfClass(CPropDesignNote::SGetClassInfo()));
  EXPECT_FALSE(clipboard->HoldsObjectOfClass(CStringWrappedInAnObject::SGetClassInfo()));
  std::unique_ptr<CObject> pasted(clipboard->PasteObject(false));
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->GetClassInfo(), CPropDesignNote::SGetClassInfo());
  EXPECT_EQ(std::string(static_cast<CPropDesignNote*>(pasted.get())->m_Lines[0].GetText()), "first line");

  // Text put afterwards (as another program would) replaces the object.
  SetClipboardText(DString("plain"));
  EXPECT_EQ(clipboard->PasteObject(false), nullptr);
  std::unique_ptr<CObject> text(clipboard->PasteObject(true));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsKindOf(CStringWrappedInAnObject::SGetClassInfo()));
  EXPECT_FALSE(clipboard->HoldsObjectOfClass(CProp::SGetClassInfo()));
  // Finding no object on the clipboard is an ordinary answer and produces no report.
  EXPECT_TRUE(g_Reports.empty());
}

TEST_F(Clipboard, BrokenObjectTextIsReportedOnceAndGivesNone) {
  const std::string cases[] = {
      "CNoSuchClassAnywhere\r\n{\r\n}\r\n",
      "garbage without braces",
      "",
  };
  for (const std::string& text : cases) {
    g_Reports.clear();
    // The bytes go in directly under the object format, since CopyObject would not write text like
    // this.
    PutClipboardData("CObject", text.data(), uint32_t(text.size()));
    // Plain text is allowed here, yet broken object text does not fall back to a string object.
    EXPECT_EQ(clipboard->PasteObject(true), nullptr) << text;
    ASSERT_EQ(g_Reports.size(), 1u) << text;
    EXPECT_NE(g_Reports[0].find("Your Clipboard!!!!!!"), std::string::npos) << g_Reports[0];
    EXPECT_EQ(static_cast<CObjectClipboard*>(clipboard)->GetObjectClass(), nullptr);
    EXPECT_FALSE(clipboard->HoldsObjectOfClass(CObject::SGetClassInfo()));
  }
}

namespace {

// A second process of this program, started clean: the video driver is a process's for good.
pid_t StartCopy(const std::string& display, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // Both variables must be set before the video starts, because SDL picks its driver and display
    // then.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // _exit keeps the child from running the parent's exit handlers or going on with the remaining
    // tests. Code 2 stands for a failed video start, so the bodies number their own failures from
    // 3.
    if (!port::InitVideo()) _exit(2);
    _exit(body());
  }
  return child;
}

int ExitCodeOf(pid_t child) {
  int status = -1;
  waitpid(child, &status, 0);
  // A death by signal is moved above the bodies' codes: signal 11 gives 111.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Must match the suite and name of the test below, because it serves as the filter.
const char kObjectTest[] = "ObjectClipboardBetweenCopies.AnObjectCopiedInOneIsPastedWholeInTheOther";

}  // namespace

// Two running copies under an X server of the test's own: an object copied in one (large
// enough to travel in pieces) is pasted whole in the other, and meanwhile the desktop's text
// clipboard holds its text.
TEST(ObjectClipboardBetweenCopies, AnObjectCopiedInOneIsPastedWholeInTheOther) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // An earlier test of this binary started the video here: the copies need a clean process.
    const std::string command =
        "/proc/self/exe --gtest_filter=" + std::string(kObjectTest) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return;
  }
  testsupport::RequireTools({"Xvfb", "xclip"});
  testsupport::XServer server(false, "640x480x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string big(300000, 'x');
  // `ready` tells the parent that the object has been copied; `done` tells the first child that it
  // may quit.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t first = StartCopy(server.Display(), [&] {
    CPropDesignNote note;
    note.m_Lines[0] = DString("caf\xE9 note");
    note.m_Lines[1] = DString(big.c_str());
    GetClipboard()->CopyObject(&note);
    if (write(ready[1], "r", 1) != 1) return 3;
    // Under X the owner of the clipboard delivers the data on request, so this process must keep
    // pumping while others paste. Each turn waits up to 10 ms, so 3000 turns end the loop after
    // about 30 seconds if no byte comes.
    for (int i = 0; i < 3000; ++i) {
      port::PumpClipboard();
      pollfd fd{done[0], POLLIN, 0};
      if (poll(&fd, 1, 10) > 0) break;
    }
    return 0;
  });
  char c = 0;
  // Blocks until the first child has copied; looking earlier could find an empty clipboard.
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  const std::string text = server.Run("xclip -o -selection clipboard");
  EXPECT_NE(text.find("CPropDesignNote"), std::string::npos);
  // The note holds é as the single byte E9, and other programs receive it as the UTF-8 pair C3 A9.
  EXPECT_NE(text.find("caf\xC3\xA9 note"), std::string::npos) << "the text in UTF-8";
  EXPECT_NE(text.find(big), std::string::npos);

  const pid_t second = StartCopy(server.Display(), [&] {
    CClipboard* clipboard = GetClipboard();
    // Every failing step returns its own code, so the parent's message shows how far the paste
    // got.
    if (!clipboard->HoldsObjectOfClass(CProp::SGetClassInfo())) return 3;
    if (ClipboardHoldsText()) return 4;  // the object's text form is no text of its own
    std::unique_ptr<CObject> pasted(clipboard->PasteObject(true));
    auto* note = dynamic_cast<CPropDesignNote*>(pasted.get());
    if (!note) return 5;
    if (std::string(note->m_Lines[0].GetText()) != "caf\xE9 note") return 6;
    if (std::string(note->m_Lines[1].GetText()) != big) return 7;
    // The object came from another process, so this one must not take it for its own copy.
    return clipboard->IsOwnCopy() ? 8 : 0;
  });
  EXPECT_EQ(ExitCodeOf(second), 0);
  // The first child is released only after the second has finished, since the data comes from it.
  ASSERT_EQ(write(done[1], "d", 1), 1);
  EXPECT_EQ(ExitCodeOf(first), 0);
}
