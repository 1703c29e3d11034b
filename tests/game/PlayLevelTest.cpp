// One level played end to end on the shipped content: a new player, "Play", shapes carried
// from the belt onto the glyph by mouse messages through the window's queue, the level
// completed and recorded once, and a screen shot with the glyph revealed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/Application.h"
#include "core/Random.h"
#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardState.h"
#include "game/Conveyor.h"
#include "game/LevelProp.h"
#include "game/Shape.h"
#include "game/elements/MouseParty.h"
#include "game/manager/GameManager.h"
#include "platform/MainWindow.h"
#include "platform/sound/AudioObjects.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "player/PlayerRecords.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Clock.h"
#include "port/Window.h"

namespace {

namespace fs = std::filesystem;

// A 32-bit TGA, plain or run-length coded, as top-down rows of BGRA bytes.
bool DecodeTga(const std::string& tga, std::vector<uint8_t>& out, int& width, int& height) {
  if (tga.size() < 18) return false;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(tga[i]); };
  const int type = byte(2);
  width = byte(12) | byte(13) << 8;
  height = byte(14) | byte(15) << 8;
  if ((type != 2 && type != 10) || byte(16) != 32) return false;
  const bool topDown = (byte(17) & 0x20) != 0;
  size_t at = 18 + byte(0);
  std::vector<uint8_t> stored;
  const size_t total = static_cast<size_t>(width) * height * 4;
  while (stored.size() < total && at < tga.size()) {
    if (type == 2) {
      stored.push_back(byte(at++));
      continue;
    }
    const uint8_t head = byte(at++);
    const int run = (head & 0x7F) + 1;
    if (head & 0x80) {
      if (at + 4 > tga.size()) return false;
      for (int i = 0; i < run; ++i)
        for (int k = 0; k < 4; ++k) stored.push_back(byte(at + k));
      at += 4;
    } else {
      for (int i = 0; i < run * 4 && at < tga.size(); ++i) stored.push_back(byte(at++));
    }
  }
  if (stored.size() < total) return false;
  out.assign(total, 0);
  for (int y = 0; y < height; ++y) {
    const int from = topDown ? y : height - 1 - y;
    std::copy_n(stored.begin() + static_cast<ptrdiff_t>(from) * width * 4, width * 4,
                out.begin() + static_cast<ptrdiff_t>(y) * width * 4);
  }
  return true;
}

// Counts its plays in place of the level's completion sound.
class CCountingAudio : public CAudio {
 public:
  void Play(const CAudioPlayParams&) override { ++m_Plays; }
  int m_Plays = 0;
};

class PlayLevelTest : public GameFixture {
 protected:
  // One pass of the main loop a 60th of a second later.
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_Clock->AdvanceMicroseconds(16667);
      RunMainLoopPass();
    }
  }
  void Post(uint32_t message, uintptr_t wParam, int x, int y) {
    port::PostWindowMessage(MainWindowHandle(), message, wParam, port::MakeLParam(x, y));
  }
  void MoveTo(int x, int y) {
    m_X = x;
    m_Y = y;
    Post(port::WM_MOUSEMOVE, 0, x, y);
    Step(2);
  }
  void LeftClick() {
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON, m_X, m_Y);
    Step(2);
    Post(port::WM_LBUTTONUP, 0, m_X, m_Y);
    Step(2);
  }
  void RightClick() {
    Post(port::WM_RBUTTONDOWN, 0x0002, m_X, m_Y);
    Step(2);
    Post(port::WM_RBUTTONUP, 0, m_X, m_Y);
    Step(2);
  }
  // A shape on the belt, the one nearest its end first; null while the belt is empty.
  static CPropTazelShape* BeltShape() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i)
      if (CPropTazelShape* shape = board->GetConveyorItem(i)->GetShape()) return shape;
    return nullptr;
  }
  static CPropTazelShape* Carried() {
    return CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse
               ? dynamic_cast<CPropTazelShape*>(CLevelInProgress::GetInstance()->m_pShapeOnSystemMouse)
               : nullptr;
  }
  static bool Fits(CPropTazelShape* shape) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    std::vector<CTazelPrimitive*> matched;
    FPoint snap;
    shape->MatchToOpenPrimitives(board->m_GlyphOpen.GetAt(0)->m_Primitives, matched, snap);
    return !matched.empty() && matched.size() == shape->GetPrimitiveCount();
  }
  // Moves the carried shape so that one of its primitives lies on an open cell, trying each
  // pairing and each turn; true once a placement would take it.
  bool AimCarried() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (int turn = 0; turn < 6; ++turn) {
      CPropTazelShape* shape = Carried();
      if (shape == nullptr) return false;
      for (uint32_t c = 0; c < board->GetNumOpenPrimitives(0); ++c) {
        for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
          const FPoint cell = board->GetOpenPrimitive(0, c)->GetPositionRef();
          const FPoint at = shape->GetPrimitive(p)->GetPositionRef();
          MoveTo(m_X + static_cast<int>(std::lround(cell.x - at.x)),
                 m_Y + static_cast<int>(std::lround(cell.y - at.y)));
          if (Fits(shape)) return true;
        }
      }
      RightClick();
      Step(40);  // the turn runs its course
    }
    return false;
  }

  // Started once the game is up: its start-up picture waits for real time to pass.
  void StartClock() { m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1); }

  void PlayTheDemoLevel();

  std::optional<port::FakeClock> m_Clock;
  int m_X = 0, m_Y = 0;
};

void PlayLevelTest::PlayTheDemoLevel() {
  MouseParty::Reset();  // no cursors cached from an earlier game
  // The start draws from the program-wide generator, seeded from the real tick: a seed of the
  // test's own plays the same game on every run, whatever the machine's load.
  GetGlobalRandom().Seed(1);
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  // Board tests earlier in this binary leave doubles of their own installed.
  SetLevelInProgressBoard(CLevelInProgress::GetInstance());
  StartClock();
  Step(10);
  ASSERT_EQ(TopName(), "MenuMain");
  MakePlayer(
      [this](int x, int y) {
        MoveTo(x, y);
        LeftClick();
      },
      [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  CPlayerProfileSet* players = CPlayerProfileSet::GetInstance();
  ASSERT_NE(players->GetCurrentProfile(), nullptr) << "the players' screen made no player";
  MoveTo(400, 330);
  LeftClick();
  ASSERT_EQ(TopName(), "PlayGame");

  // The completion sound counted from here on.
  auto* sound = new CCountingAudio;
  const int32_t soundIndex = GetAudioList().AddWithObject(sound, DString("Counted Level Completed"));
  ASSERT_GE(soundIndex, 0);
  CProp* levelProp = GetPlayfieldStack().FindVisiblePropByName(DString("play level"));
  ASSERT_NE(levelProp, nullptr);
  levelProp->GetClassInfo()
      ->FindProperty("Level Completed")
      ->ValueFromText(levelProp, DString("Counted Level Completed"), nullptr);

  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  Step(10);
  ASSERT_EQ(board->GetNumGlyphs(), 1u);
  ASSERT_EQ(board->GetNumOpenPrimitives(0), 6u);
  std::vector<FPoint> cells;
  for (uint32_t i = 0; i < 6; ++i) cells.push_back(board->GetOpenPrimitive(0, i)->GetPositionRef());

  int placed = 0;
  for (int attempt = 0; attempt < 60 && board->GetNumOpenPrimitives(0) > 0; ++attempt) {
    CPropTazelShape* onBelt = nullptr;
    for (int wait = 0; wait < 600 && (onBelt = BeltShape()) == nullptr; ++wait) Step();
    ASSERT_NE(onBelt, nullptr) << "the belt brought no shape";
    Step(30);
    onBelt = BeltShape();
    FPoint at;
    onBelt->GetPosition(at);
    MoveTo(static_cast<int>(at.x), static_cast<int>(at.y));
    LeftClick();
    ASSERT_NE(Carried(), nullptr) << "the belt shape at " << at.x << ", " << at.y << " was not picked up";
    const uint32_t before = board->GetNumOpenPrimitives(0);
    if (AimCarried()) {
      LeftClick();
      Step(5);
      EXPECT_LT(board->GetNumOpenPrimitives(0), before);
      ++placed;
    } else {
      // No room for it: back onto the belt.
      MoveTo(55, 300);
      LeftClick();
    }
  }
  ASSERT_EQ(board->GetNumOpenPrimitives(0), 0u);
  EXPECT_GE(placed, 3);

  // The reveal, the words, the completion: the level-complete screen over the board.
  for (int i = 0; i < 1200 && TopName() != "LevelComplete"; ++i) Step();
  ASSERT_EQ(TopName(), "LevelComplete");
  CPlayerLevelStats* stats =
      players->GetCurrentProfile()->FindLevelStats(GetGameManager().GetLevelSetIndex(), 0);
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->m_Successes, 1u);
  EXPECT_EQ(sound->m_Plays, 1);
  // Uncovered again the completed level asks again: the win and the sound stay once.
  GetPlayfieldStack().PopOne();
  Step(30);
  EXPECT_EQ(stats->m_Successes, 1u);
  EXPECT_EQ(sound->m_Plays, 1);

  // F10: a screen shot, the glyph's cells in the revealed colour (the cursor away from them),
  // taken once the screen shows that colour: a busy machine may draw a frame or two later.
  MoveTo(700, 300);
  const auto revealed = [&] {
    for (const FPoint& cell : cells) {
      const CColor c = At(static_cast<int>(cell.x), static_cast<int>(cell.y));
      if (c.GetRed() != 255 || c.GetGreen() != 140 || c.GetBlue() != 0) return false;
    }
    return true;
  };
  for (int i = 0; i < 120 && !revealed(); ++i) Step();
  Post(port::WM_SYSKEYDOWN, 121, 0, 0);
  Step(2);
  Post(port::WM_SYSKEYUP, 121, 0, 0);
  Step(2);
  const std::string shot = m_Folder.File("Screen Shot 00.TGA");
  ASSERT_TRUE(fs::exists(shot));
  std::ifstream in(shot, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string tga = bytes.str();
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(DecodeTga(tga, pixels, width, height));
  ASSERT_EQ(width, 800);
  for (const FPoint& cell : cells) {
    const int x = static_cast<int>(cell.x), y = static_cast<int>(cell.y);
    const uint8_t* bgra = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    EXPECT_EQ(bgra[2], 255) << x << ", " << y;  // red
    EXPECT_EQ(bgra[1], 140) << x << ", " << y;  // green
    EXPECT_EQ(bgra[0], 0) << x << ", " << y;    // blue
  }
  delete game;
}

// A program of its own: the game starts from nothing that earlier tests of this binary left.
TEST_F(PlayLevelTest, ANewPlayerPlaysTheDemoLevelToItsEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlayTheDemoLevel();
        TellFailuresOfOwnProcess();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
