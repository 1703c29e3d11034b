// What the window shows of two things drawn over the playfield, on the shipped content and
// through the window's message queue: the Players screen's name field shows what a full redraw
// of the screen shows, while a name is typed and after "Create" empties it; the board ring's
// hover text draws in its box over the board and the panels, and near an edge of the screen it
// moves in and stays whole.
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "PlayDriver.h"
#include "game/elements/PowerUps.h"
#include "player/LevelInProgress.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayout.h"
#include "port/Clock.h"
#include "port/Window.h"
#include "script/PropPluginKinds.h"
#include "script/PropTextInput.h"
#include "ui/TextEdit.h"

namespace {

class HoverTextAndNameFieldPicture : public PlayDriver {
 protected:
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      port::PostWindowMessage(MainWindowHandle(), port::WM_CHAR, static_cast<uint8_t>(*c), 1);
      Step();
    }
  }
  CGameBase* Start() {
    CGameBase* game = CreateGameApplication();
    SetLevelInProgressBoard(CLevelInProgress::GetInstance());
    m_Clock.emplace(port::PortPerformanceCounter() + 1, port::PortTickCount() + 1);
    Step(10);
    return game;
  }
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
  }
  // Steps on until the caret's blink is off for longer than a few frames.
  void CaretOff() {
    while ((port::PortTickCount() & 0x1FF) >= 0x40) Step();
  }

  void TypeAndCreate();
  void HoverTheRing();
};

void HoverTextAndNameFieldPicture::TypeAndCreate() {
  CGameBase* game = Start();
  ASSERT_NE(game, nullptr);
  ClickAt(400, 270);
  ASSERT_EQ(TopName(), "Players");
  Step(5);
  auto* input =
      dynamic_cast<CPropTextInput*>(GetPlayfieldStack().FindVisiblePropByName(DString("player name")));
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->GetEdit(), nullptr);
  const CRect edit = input->GetEdit()->GetScreenRect();
  // The field with the panel around it.
  const CRect field{edit.left - 6, edit.top - 6, edit.right + 6, edit.bottom + 6};

  ClickAt(580, 168);
  Type("Bob");
  // The pointer away from the field, so that nothing but the field is drawn there.
  MoveTo(400, 450);
  Step(60);
  CaretOff();
  std::vector<uint32_t> typed = Screen(field);
  EXPECT_EQ(Differing(typed, Redrawn(field)), 0) << "with the name typed";

  ClickAt(500, 230);  // "Create"
  Step(10);
  ASSERT_EQ(CPlayerProfileSet::GetInstance()->GetPlayerCount(), 1u);
  ASSERT_TRUE(input->GetEdit()->GetTitle().IsEmpty()) << "Create empties the field";
  MoveTo(400, 450);
  Step(60);
  CaretOff();
  std::vector<uint32_t> created = Screen(field);
  EXPECT_EQ(Differing(created, Redrawn(field)), 0) << "after Create";
  delete game;
}

// A pixel of the hover text: its box (the help texts' light, translucent ground) or its white
// letters; the green ring and the pointer's yellow are not.
bool IsTipPixel(uint32_t rgb) {
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  return std::min({r, g, b}) >= 110 && std::max({r, g, b}) - std::min({r, g, b}) <= 40;
}

struct TipExtent {
  CRect box{0, 0, 0, 0};
  int pixels = 0;
};

void HoverTextAndNameFieldPicture::HoverTheRing() {
  CGameBase* game = Start();
  ASSERT_NE(game, nullptr);
  MakePlayer([this](int x, int y) { ClickAt(x, y); }, [this] { Step(); }, "Ada");
  ChooseLevelSet("Demo");
  ClickAt(400, 330);  // "Play"
  ASSERT_EQ(TopName(), "PlayGame");
  CLevelInProgressBoard* board = GetLevelInProgressBoard();
  CPropTazelPowerupPowerup* ring = nullptr;
  for (int i = 0; i < 120 && !ring; ++i) {
    if (board->GetNumBoardPowerUps())
      ring = dynamic_cast<CPropTazelPowerupPowerup*>(board->GetBoardPowerUp(0));
    if (!ring) Step();
  }
  ASSERT_NE(ring, nullptr) << "no ring on the board";
  CPropPluginToolTip* tip = CPropPluginToolTip::FindForProp(ring);
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->m_bPrintForHelpSystem) << "the ring's text is a help text";

  // The ring stood where its text has room, by the right edge above the obelisk's panel, and
  // at the top of the board; the pointer rests on it, then leaves.
  struct Place {
    const char* what;
    int x, y;
    CRect search;  // where only the text can make such pixels
  };
  // clang-format off
  const Place places[] = {
      {"in the open",        330, 300, CRect{290, 240, 650, 350}},
      {"by the right edge",  640, 420, CRect{500, 360, 800, 470}},
      {"at the top",         400,   4, CRect{360,   0, 700,  60}},
  };
  // clang-format on
  const auto measure = [&](const CRect& search) {
    TipExtent found;
    bool any = false;
    const std::vector<uint32_t> pixels = Screen(search);
    for (int32_t y = search.top; y < search.bottom; ++y)
      for (int32_t x = search.left; x < search.right; ++x) {
        if (!IsTipPixel(pixels[size_t(y - search.top) * size_t(search.GetWidth()) + size_t(x - search.left)]))
          continue;
        ++found.pixels;
        found.box = any ? CRect{std::min(found.box.left, x), std::min(found.box.top, y),
                                std::max(found.box.right, x + 1), std::max(found.box.bottom, y + 1)}
                        : CRect{x, y, x + 1, y + 1};
        any = true;
      }
    return found;
  };
  for (const bool helpBox : {true, false}) {
    tip->m_bPrintForHelpSystem = helpBox ? 1 : 0;
    const char* kind = helpBox ? "box" : "plain text";
    CRect open{0, 0, 0, 0};
    for (const Place& place : places) {
      ring->SetPosition(FPoint{float(place.x), float(place.y)});
      MoveTo(place.x, place.y);
      Step(40);
      ASSERT_TRUE(tip->IsShowing()) << place.what;
      const TipExtent shown = measure(place.search);
      const CRect& box = shown.box;
      ASSERT_GT(shown.pixels, 0) << kind << ", " << place.what << ": no text";
      if (open.GetWidth() == 0) {
        open = box;
        // A box is all ground; letters alone leave most of theirs dark.
        if (helpBox) {
          EXPECT_GT(shown.pixels * 10, box.GetWidth() * box.GetHeight() * 9) << "the box has no ground";
          EXPECT_GE(box.GetWidth(), 190) << "wrapped in the box's column";
        }
      } else {
        EXPECT_EQ(box.GetWidth(), open.GetWidth()) << kind << ", " << place.what << ": cut";
        EXPECT_EQ(box.GetHeight(), open.GetHeight()) << kind << ", " << place.what << ": cut";
      }
      // The box keeps the screen tip's margins; letters may reach a pixel past their line.
      EXPECT_LE(box.right, helpBox ? 797 : 800) << kind << ", " << place.what;
      EXPECT_GE(box.top, helpBox ? 2 : 0) << kind << ", " << place.what;

      // Gone once the pointer leaves, nothing of it left behind.
      MoveTo(100, 560);
      Step(5);
      EXPECT_FALSE(tip->IsShowing());
      EXPECT_EQ(measure(box).pixels, 0) << kind << ", " << place.what << ": left behind";
    }
  }
  delete game;
}

// Programs of their own: the game starts from nothing that earlier tests of this binary left.
TEST_F(HoverTextAndNameFieldPicture, TheNameFieldShowsWhatAFullRedrawShowsWhileTypingAndAfterCreate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TypeAndCreate();
        TellFailuresOfOwnProcess();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(HoverTextAndNameFieldPicture, TheRingsHoverTextDrawsInItsBoxAndStaysWholeAtTheScreensEdges) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HoverTheRing();
        TellFailuresOfOwnProcess();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
