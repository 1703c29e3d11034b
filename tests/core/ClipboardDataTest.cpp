#include "core/ClipboardData.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "port/Clipboard.h"
#include "port/Window.h"
#include "support/XServer.h"

namespace {

std::string Held(const char* format) {
  uint32_t size = 99;
  const uint8_t* block = GetClipboardData(format, &size);
  if (block == nullptr) return size == 0 ? "<none>" : "<bad size>";
  return std::string(reinterpret_cast<const char*>(block), size);
}

}  // namespace

TEST(ClipboardData, NamedFormatsRoundTripInTheProcess) {
  const char object[] = "CThing\0{\r\n}";
  PutClipboardData("Trovel Object", object, sizeof object);
  EXPECT_EQ(Held("Trovel Object"), std::string(object, sizeof object));
  EXPECT_EQ(Held("trovel object"), "<none>");  // private names are kept as given
  EXPECT_EQ(Held("Text"), "<none>");           // putting emptied the text
  EXPECT_EQ(Held("Other"), "<none>");

  // Windows-1252 text with its terminator; its UTF-16 twin reads back from the same text.
  PutClipboardData("text", "caf\xE9 \x80", 7);
  EXPECT_EQ(Held("TEXT"), std::string("caf\xE9 \x80\0", 7));
  EXPECT_EQ(Held("UnicodeText"), std::string("c\0a\0f\0\xE9\0 \0\xAC\x20\0\0", 14));
  EXPECT_EQ(Held("Trovel Object"), "<none>");

  // UTF-16 text that Windows-1252 cannot hold reads back narrow with '?'.
  const char wide[] = {'\x16', '\x04', 'A', 0, 0, 0};
  PutClipboardData("UnicodeText", wide, sizeof wide);
  EXPECT_EQ(Held("Text"), std::string("?A\0", 3));
  EXPECT_EQ(Held("UnicodeText"), std::string(wide, 6));

  // Each read frees the block before it; the new one is whole.
  uint32_t first = 0, second = 0;
  GetClipboardData("Text", &first);
  const uint8_t* block = GetClipboardData("UnicodeText", &second);
  EXPECT_EQ(first, 3u);
  ASSERT_EQ(second, 6u);
  EXPECT_EQ(block[0], 0x16);
  PutClipboardData("Empty", nullptr, 0);
  EXPECT_EQ(Held("Empty"), "");
}

// Text goes to the desktop's clipboard: under an X server of the test's own, another client
// (xclip) reads what this program put there, and this program reads what xclip put there.
TEST(ClipboardData, TextTravelsWithOtherProgramsUnderXvfb) {
  testsupport::RequireTools({"Xvfb", "xclip"});
  testsupport::XServer server(false, "640x480x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";

  // The video driver is the process's for good: each side runs in a child of its own, and the
  // owner answers requests from its pump until told to stop.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t owner = fork();
  if (owner == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!port::InitVideo()) _exit(2);
    PutClipboardData("Text", "Gr\xFC\xDF dich", 10);
    if (write(ready[1], "r", 1) != 1) _exit(3);
    for (int i = 0; i < 2000; ++i) {
      port::PumpClipboard();
      pollfd fd{done[0], POLLIN, 0};
      if (poll(&fd, 1, 10) > 0) break;
    }
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(server.Run("xclip -o -selection clipboard"), "Gr\xC3\xBC\xC3\x9F dich");
  EXPECT_EQ(server.Run("xclip -o -selection clipboard -t STRING"), "Gr\xFC\xDF dich") << "STRING is Latin-1";
  ASSERT_EQ(write(done[1], "d", 1), 1);
  int status = -1;
  waitpid(owner, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // xclip keeps the selection in a background process of its own until another client takes it.
  char path[] = "/tmp/trovel-clipboard-XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  const std::string desktop = "from \xE2\x82\xAC the desktop";
  ASSERT_EQ(write(file, desktop.data(), desktop.size()), ssize_t(desktop.size()));
  close(file);
  ASSERT_EQ(server.Status(std::string("xclip -i -selection clipboard ") + path), 0);
  unlink(path);
  const pid_t reader = fork();
  if (reader == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!port::InitVideo()) _exit(2);
    uint32_t size = 0;
    const uint8_t* back = GetClipboardData("Text", &size);
    if (back == nullptr ||
        std::string(reinterpret_cast<const char*>(back), size) != std::string("from \x80 the desktop\0", 19))
      _exit(4);
    if (!port::ClipboardHasText()) _exit(5);
    _exit(0);
  }
  waitpid(reader, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
