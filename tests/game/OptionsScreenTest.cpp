// The shipped options screen: the effects level, the screen mode and the mouse party each show
// the choice in force as the pressed one of their pair, and "Sound options" opens one sound
// options window over the game.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/elements/MouseParty.h"
#include "playfield/QualityLevel.h"
#include "port/RawMouse.h"
#include "script/PropButton.h"
#include "ui/SoundOptionsWindow.h"

namespace {

class OptionsScreenTest : public GameFixture {
 protected:
  void ChooseEachOption();
};

int32_t ButtonState(const char* name) {
  auto* button = dynamic_cast<CPropButton*>(GetPlayfieldStack().FindVisiblePropByName(DString(name)));
  return button ? button->GetState() : -1;
}

int SoundWindows(CGameBase* game) {
  int count = 0;
  for (CJWindow* w = game->GetRootWindow()->GetFirstChild(); w; w = w->GetNextSibling())
    if (dynamic_cast<CSoundOptionsWindow*>(w)) ++count;
  return count;
}

void OptionsScreenTest::ChooseEachOption() {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 5);
  Click(game, 670, 550);
  ASSERT_EQ(TopName(), "Options");
  constexpr int32_t kHeld = 4;
  struct Pair {
    const char* first;
    int firstX;
    const char* second;
    int secondX;
    int y;
  };
  // clang-format off
  const Pair pairs[] = {
      {"Full effects", 390, "Fewer effects", 610, 100},
      {"One mouse",    390, "A mouse each",  610, 460},
  };
  // clang-format on
  for (const Pair& pair : pairs) {
    Click(game, pair.secondX, pair.y);
    Frames(game, 2);
    EXPECT_EQ(ButtonState(pair.second), kHeld) << pair.second;
    EXPECT_NE(ButtonState(pair.first), kHeld) << pair.first;
    Click(game, pair.firstX, pair.y);
    Frames(game, 2);
    EXPECT_EQ(ButtonState(pair.first), kHeld) << pair.first;
    EXPECT_NE(ButtonState(pair.second), kHeld) << pair.second;
  }
  Click(game, 610, 100);
  CQualityLevel* level = GetQualityLevelList().GetCurrentQualityLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->m_bParticlesFiltered, 1) << "\"Fewer effects\" leaves the particles out";
  // The colour selectors show with the party and leave the screen with it: the red one's face.
  const auto redSelectorShown = [] { return At(310, 362).GetRed() > 200 && At(310, 362).GetGreen() < 100; };
  EXPECT_FALSE(redSelectorShown());
  Click(game, 610, 460);
  EXPECT_TRUE(MouseParty::IsEnabled());
  Frames(game, 2);
  EXPECT_TRUE(redSelectorShown());
  Click(game, 390, 460);
  EXPECT_FALSE(MouseParty::IsEnabled());
  Frames(game, 2);
  EXPECT_FALSE(redSelectorShown()) << "the selectors stayed drawn after the party was switched off";
  // The window mode the test window runs in is the pressed one.
  EXPECT_EQ(ButtonState("In a window"), kHeld);

  // One mouse of one's own: the player who switched the party on moves its cursor and
  // switches it off again with a click quicker than a frame, then leaves with the system mouse.
  port::FakeRawMouseSource mice;
  port::SetRawMouseSource(&mice);
  Click(game, 610, 460);
  const auto move = [&](int32_t dx, uint32_t click) {
    port::RawMousePacket packet;
    packet.device = 7;
    packet.name = "the only mouse";
    packet.x = dx;
    packet.pressed = packet.released = click;
    mice.Push(packet);
    GetMouse()->SetPositionFromSystem(GetMouse()->GetPosition().x + dx, 460);
    Frames(game, 3);
  };
  move(0, 0);
  ASSERT_EQ(MouseParty::GetNumMice(), 1u);
  move(-220, 0);
  EXPECT_EQ(MouseParty::GetMousePosition(0).x, 390) << "the party cursor follows its mouse";
  move(0, port::RAW_MOUSE_LEFT);
  EXPECT_FALSE(MouseParty::IsEnabled());
  EXPECT_EQ(ButtonState("One mouse"), kHeld);

  Click(game, 400, 320);
  Click(game, 400, 320);
  EXPECT_EQ(SoundWindows(game), 1);
  // While it is open the screen behind it waits: "Back" does not leave the window over the menu.
  Click(game, 400, 550);
  EXPECT_EQ(TopName(), "Options");
  delete game;
  port::SetRawMouseSource(nullptr);
}

// A program of its own: the toolkit's fonts are the game's, not those earlier tests of this
// binary left in the lists.
TEST_F(OptionsScreenTest, EachPairShowsItsChoiceAndSoundOptionsOpensOneWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ChooseEachOption();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
