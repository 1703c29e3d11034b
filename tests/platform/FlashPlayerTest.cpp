/*
 * Runs the movie player against a scripted backend and a fake presenter, so that frames, draws and
 * time can be counted exactly. The fixture opens a test window, puts a 15-byte movie file where
 * the file layer finds it and drops the manager, so each test starts with a new one. A player
 * hands its file to the backend when it is constructed and stays in the manager's list until it is
 * destroyed. PlayAll draws and presents in a loop until the movie ends or a key skips it.
 */
#include "platform/FlashPlayer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/ZipFileSystem.h"
#include "platform/FileList.h"
#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Clock.h"
#include "port/Display.h"
#include "port/Presenter.h"
#include "port/Window.h"
#include "support/FakeMovie.h"
#include "support/ScreenTestWindow.h"
#include "support/TestSupport.h"

namespace {

void WriteFile(const char* path, const char* text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct TimedPresenter : port::FakePresenter {
  bool Present(const port::PresentRect* rects, int count) override {
    bool shown = FakePresenter::Present(rects, count);
    // Runs after the base class has counted the present, so a hook that moves the clock or presses
    // a key takes effect before the next pass.
    if (m_OnPresent) m_OnPresent();
    return shown;
  }
  std::function<void()> m_OnPresent;
};

class FlashPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testsupport::OpenScreenTestWindow(&m_Presenter));
    WriteFile("Data/Movies/quorbin.swf", "FWS movie bytes");
    InitFileSystem("Data", false, false);
    DestroyFlashPlayerManager();
  }
  void TearDown() override {
    DestroyFlashPlayerManager();
    testsupport::CloseScreenTestWindow();
  }
  testsupport::TempDataFolder m_Folder;
  TimedPresenter m_Presenter;
  port::FakeClock m_Clock;
};

TEST_F(FlashPlayerTest, WithoutABackendAMovieCountsAsFinishedAtOnce) {
  CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
  EXPECT_FALSE(logo.HasMovie());
  EXPECT_FALSE(logo.IsPlaying());
  EXPECT_EQ(logo.GetCurrentFrame(), -1);
  EXPECT_EQ(logo.GetFrameCount(), -1);
  int presents = m_Presenter.PresentCount();
  GetFlashPlayerManager()->PlayAll();
  EXPECT_EQ(m_Presenter.PresentCount(), presents);
  // A player without a movie shows frame 0 once: an empty picture.
  EXPECT_EQ(logo.GetPixels(), nullptr);
  EXPECT_EQ(logo.GetShownFrame(), 0);
}

TEST_F(FlashPlayerTest, TheMovieIsReadThroughTheFileLayerAndTheListIsSortedByName) {
  WriteFile("Data/Movies/Tutorial/b.swf", "b");
  WriteFile("Data/Movies/a.SWF", "a");
  WriteFile("Data/Movies/notes.txt", "not a movie");
  testsupport::ScriptedMovieBackend movies;
  CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
  ASSERT_EQ(movies.Movies().size(), 1u);
  EXPECT_EQ(movies.Movies()[0]->m_DataSize, 15u);
  CFileList& list = GetFlashPlayerManager()->GetMovieList();
  // Upper-case SWF counts and the .txt file does not. The order ignores case: in byte order
  // Tutorial, with its capital T, would come before a.SWF.
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(list.GetPath(0), "Movies/a.SWF");
  EXPECT_STREQ(list.GetPath(1), "Movies/quorbin.swf");
  EXPECT_STREQ(list.GetPath(2), "Movies/Tutorial/b.swf");

  CFlashPlayer missing("Movies/none.swf", 10, 10);
  // A movie whose file is missing still reaches the backend, with no data.
  EXPECT_EQ(movies.Movies()[1]->m_DataSize, 0u);
}

// The movie file is read only for a backend that plays movies, and never beyond what it can
// take: a file over the backend's limit (also one past 4 GB, whose size the file layer cannot
// give) is handed over empty and does not play. The large files are sparse.
TEST_F(FlashPlayerTest, TheMovieIsReadOnlyAsFarAsABackendCanUseIt) {
  {
    CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
    EXPECT_EQ(logo.GetMovieDataSize(), 0u) << "no backend plays movies: nothing is read";
  }
  // Shrinking to 0 first drops the old bytes, so the growth that follows leaves one hole and takes
  // next to no disk space.
  std::filesystem::resize_file("Data/Movies/quorbin.swf", 0);
  std::filesystem::resize_file("Data/Movies/quorbin.swf", 6ull << 30);
  {
    CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
    EXPECT_EQ(logo.GetMovieDataSize(), 0u);
  }
  testsupport::ScriptedMovieBackend movies;
  struct Case {
    const char* name;
    uint64_t fileBytes;
    size_t limit;
    size_t read;
  };
  // A file exactly at the limit is still read. The last size has 4 in its low 32 bits, so a size
  // cut to 32 bits would look like 4 bytes, pass the 1 MiB limit and be read.
  const Case cases[] = {
      {"within the limit", 15, 15, 15},
      {"one byte over", 16, 15, 0},
      {"6 GB", 6ull << 30, 1 << 20, 0},
      {"4 GB and 4 bytes", (4ull << 30) + 4, 1 << 20, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::resize_file("Data/Movies/quorbin.swf", 0);
    std::filesystem::resize_file("Data/Movies/quorbin.swf", c.fileBytes);
    movies.SetMovieSizeLimit(c.limit);
    CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
    EXPECT_EQ(logo.GetMovieDataSize(), c.read) << c.name;
    ASSERT_FALSE(movies.Movies().empty()) << c.name;
    EXPECT_EQ(movies.Movies().back()->m_DataSize, c.read) << c.name;
  }
}

TEST_F(FlashPlayerTest, PixelsFollowTheMovieFrameAndRowsAreRoundedToWords) {
  testsupport::ScriptedMovieBackend movies;
  movies.Script(5, -1, 24);
  CFlashPlayer player("Movies/quorbin.swf", 25, 4);
  auto* state = movies.Movies()[0];
  ASSERT_NE(player.GetPixels(), nullptr);
  // 25 is rounded up to 28, the next multiple of four, so a row takes 28 x 4 = 112 bytes and byte
  // 25 x 4 = 100 is the first one past the picture.
  EXPECT_EQ(player.GetWidth(), 28);
  EXPECT_EQ(player.GetHeight(), 4);
  EXPECT_EQ(player.GetBitsPerPixel(), 32);
  // The scripted picture's first byte is the frame number plus one: 1 for frame 0, and 4 once the
  // frame is set to 3 below.
  EXPECT_EQ(player.GetPixels()[0], 1);
  EXPECT_EQ(player.GetPixels()[3], 0);
  EXPECT_EQ(player.GetPixels()[25 * 4], 0) << "columns past the picture stay empty";
  player.GetPixels();
  EXPECT_EQ(state->m_PicturesTaken, 1) << "the picture is copied only when the frame changes";
  state->m_Frame = 3;
  EXPECT_EQ(player.GetPixels()[0], 4);
  EXPECT_EQ(state->m_PicturesTaken, 2);
  EXPECT_EQ(player.GetFrameCount(), 5);
  player.PlayFromFrame(1);
  EXPECT_EQ(player.GetCurrentFrame(), 1);
}

TEST_F(FlashPlayerTest, PlayersAreDrawnCentredInOrder) {
  testsupport::ScriptedMovieBackend movies;
  movies.Script(2, -1);
  CFlashPlayer first("Movies/quorbin.swf", 100, 50);
  CFlashPlayer second("Movies/quorbin.swf", 10, 10);
  movies.Movies()[1]->m_Frame = 1;
  CScreenFrame* screen = GetScreenFrame();
  screen->ClearAll();
  GetFlashPlayerManager()->DrawAll();
  CColor colour;
  // On the 800 x 600 screen a centred 100 x 50 picture starts at x = (800 - 100) / 2 = 350 and y =
  // (600 - 50) / 2 = 275. Frame 0 shows as blue 1, the second player's frame 1 as blue 2.
  screen->GetPixel(350, 275, colour);
  EXPECT_EQ(colour.GetBlue(), 1);
  screen->GetPixel(395, 295, colour);
  EXPECT_EQ(colour.GetBlue(), 2) << "the later player is over the earlier";
  screen->GetPixel(349, 275, colour);
  EXPECT_EQ(colour.GetBlue(), 0);
}

TEST_F(FlashPlayerTest, TheLoopEndsWhenTheMovieEndsAndCountsItsDraws) {
  CGameBase* game = new CGameBase(1.0f / 60, 1.0f / 60, 1.0f / 15);
  testsupport::ScriptedMovieBackend movies;
  movies.Script(10, 3);
  uint32_t draws = game->GetDrawFrameNumber();
  int presents = m_Presenter.PresentCount();
  {
    // The scope ends the player before the manager's list is checked: its destructor must take it
    // out of the list.
    CFlashPlayer logo("Movies/quorbin.swf", 640, 480);
    GetFlashPlayerManager()->PlayAll();
  }
  EXPECT_EQ(m_Presenter.PresentCount() - presents, 3);
  EXPECT_EQ(game->GetDrawFrameNumber() - draws, 3u);
  EXPECT_TRUE(GetFlashPlayerManager()->GetPlayers().empty());
  delete game;
}

// Each present moves time by 300 ms; the key is the scan code of Space.
struct SkipCase {
  const char* name;
  bool pressBeforeStart;
  int pressAtPass;  // -1: never
  int expectedPresents;
};

void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }

class FlashPlayerSkipTest : public FlashPlayerTest, public ::testing::WithParamInterface<SkipCase> {};

// Time after present n is n x 300 ms. A key at pass 0 comes at 300 ms and waits until 1200 ms, the
// first present past one second, which makes 4 presents; a key at pass 5 comes at 1800 ms, so the
// loop ends with the 6th.
TEST_P(FlashPlayerSkipTest, KeysSkipOnlyAfterTheFirstSecond) {
  const SkipCase& c = GetParam();
  testsupport::ScriptedMovieBackend movies;
  movies.Script(100, 20);
  if (c.pressBeforeStart) GetKeyboard()->KeyDown(0x39);
  int pass = 0;
  m_Presenter.m_OnPresent = [&] {
    m_Clock.Advance(3'000'000);
    if (pass++ == c.pressAtPass) GetKeyboard()->KeyDown(0x39);
  };
  CFlashPlayer logo("Movies/quorbin.swf", 64, 48);
  int startPresents = m_Presenter.PresentCount();
  GetFlashPlayerManager()->PlayAll();
  // The hook refers to locals of this test and the presenter outlives them, so it must go before a
  // present during tear-down could call it.
  m_Presenter.m_OnPresent = nullptr;
  EXPECT_EQ(m_Presenter.PresentCount() - startPresents, c.expectedPresents) << c.name;
  EXPECT_FALSE(GetKeyboard()->IsKeyDown(0x39)) << "the skipping key does not reach the game";
}

// The index serves as the test name because the case names contain spaces, which GoogleTest does
// not accept.
INSTANTIATE_TEST_SUITE_P(Cases, FlashPlayerSkipTest,
                         ::testing::Values(SkipCase{"plays to its end", 0, -1, 20},
                                           SkipCase{"a key before the movie does not count", 1, -1, 20},
                                           SkipCase{"a key in the first second waits for the second", 0, 0,
                                                    4},
                                           SkipCase{"a key after the first second skips at once", 0, 5, 6}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
