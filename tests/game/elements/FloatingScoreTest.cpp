// Floating scores: rounding, stacking, the award to the level's score and the fading life.
#include "game/elements/FloatingScore.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "blit/BlitDispatch.h"
#include "frame/DirtyRectFrame.h"
#include "game/BoardServices.h"
#include "game/TazelData.h"
#include "game/TestPlayerData.h"
#include "object/ResourceList.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/FontTestData.h"

namespace {

// A layout of two layers and the common tuning data, whose "Score/Floating Text Font" is 2.
struct ScoreScreen {
  // Stands in for the level in progress, whose score the awards are added to.
  gametest::TestPlayerData player;
  // The layout takes this layer in the constructor and it goes away when the stack is cleared; the
  // pointer here is only for looking at it.
  CPlayfieldLayer* top = new CPlayfieldLayer;
  ScoreScreen() {
    auto* layout = new CPlayfieldLayout;
    // The order gives the layers their depth. This plain layer lies below, and new scores are
    // expected in the last one.
    layout->AddLayer(new CPlayfieldLayer);
    layout->AddLayer(top);
    GetPlayfieldStack().Push(layout);
    auto* data = new CTazelData;
    data->m_FloatingTextFont = 2;
    CResourceList<CObject>::GetObjectList().AddWithObject(data, DString("CommonTazelData"));
    // The common tuning data is remembered after its first lookup. Forgetting it makes the next
    // lookup find the object just added, and the destructor does the same so that no pointer to
    // the deleted object is kept.
    ForgetCommonTazelDataForTest();
  }
  ~ScoreScreen() {
    CResourceList<CObject>::GetObjectList().DeleteAllEntries();
    ForgetCommonTazelDataForTest();
    GetPlayfieldStack().Clear();
  }
  // Null if the prop at that index is not a floating score, so a wrong kind of prop shows up at
  // once.
  CPropTazelFloatingScore* Score(uint32_t index) {
    return dynamic_cast<CPropTazelFloatingScore*>(top->GetProp(index));
  }
  FPoint At(uint32_t index) {
    FPoint at{0, 0};
    Score(index)->GetPosition(at);
    return at;
  }
};

TEST(FloatingScore, AwardsAreMultiplesOfFiftyAndAtLeastAHundred) {
  // clang-format off
  const struct { int32_t amount, awarded; } cases[] = {
      {0, 100}, {124, 100}, {125, 150}, {149, 150}, {175, 200}, {1234, 1250}, {-500, 100}};
  // clang-format on
  for (const auto& c : cases) {
    // A new screen for each case starts the level score at 0 and the layer empty, so the total
    // equals this one award.
    ScoreScreen screen;
    const FPoint at{400, 300};
    SpawnFloatingScore(c.amount, &at);
    // Amounts go to the nearest multiple of 50 with halves rounded up: 124 / 50 is 2.48 and gives
    // 100, while 125 / 50 is 2.5 and gives 150. Results below 100 are raised to 100, and so are
    // zero and negative amounts.
    EXPECT_EQ(screen.player.m_Level.m_CurrentLevelScore, c.awarded) << c.amount;
    ASSERT_EQ(screen.top->GetPropCount(), 1u) << c.amount;
    DString shown;
    shown.FormatThousands(c.awarded);
    // The number is written with thousands separators into the localized text, while the plain
    // text stays empty.
    EXPECT_EQ(screen.Score(0)->m_Text.m_Localized, shown) << c.amount;
    EXPECT_TRUE(screen.Score(0)->m_Text.m_Text.IsEmpty());
    EXPECT_EQ(screen.Score(0)->m_Font, 2) << "the tuning data's floating text font";
  }

  ScoreScreen screen;
  // Without a player the score is still shown, but there is nobody to award it to.
  screen.player.SetPlayer(false);
  const FPoint at{400, 300};
  SpawnFloatingScore(500, &at);
  EXPECT_EQ(screen.top->GetPropCount(), 1u);                // shown
  EXPECT_EQ(screen.player.m_Level.m_CurrentLevelScore, 0);  // nothing added
}

TEST(FloatingScore, CloseScoresStackDownwardsAndTheTopEdgeIsAvoided) {
  ScoreScreen screen;
  const FPoint at{400, 300};
  SpawnFloatingScore(100, &at);
  SpawnFloatingScore(100, &at);
  SpawnFloatingScore(100, &at);
  // Three scores at one point. The first keeps its place and each later one moves 30 below the one
  // before: 300, 330, 360.
  EXPECT_EQ(screen.At(0).y, 300.0f);
  EXPECT_EQ(screen.At(1).y, 330.0f);
  EXPECT_EQ(screen.At(2).y, 360.0f);
  // The sideways shift is checked by bounds that widen with each place in the stack, since its
  // exact size is not fixed here.
  for (uint32_t i = 1; i < 3; ++i) EXPECT_LE(std::fabs(screen.At(i).x - 400.0f), 60.0f * i);
  EXPECT_LE(std::fabs(screen.At(1).x - 400.0f), 30.0f);

  // This point is 300 to the left of the stack and 200 above it, too far away for either to affect
  // the other.
  const FPoint far{100, 100};
  SpawnFloatingScore(100, &far);
  EXPECT_EQ(screen.At(3).y, 100.0f);
  EXPECT_EQ(screen.At(3).x, 100.0f);  // no neighbour: unchanged

  const FPoint high{50, 10};
  SpawnFloatingScore(100, &high);
  // A score asked for at y = 10 is moved down to 40, so that it keeps clear of the top edge.
  EXPECT_EQ(screen.At(4).y, 40.0f);
}

TEST(FloatingScore, ItRisesFadesAlongAQuarterCosineAndEndsAtItsTimeToLive) {
  CPropTazelFloatingScore score;
  score.ResetAllPropertiesToDefault();
  EXPECT_EQ(score.m_fTimeToLive, 2.0f);
  EXPECT_EQ(score.m_Velocity, 20);
  EXPECT_EQ(score.m_InitialTextOffset.y, -20.0f);
  EXPECT_EQ(score.GetAlpha(), 255);
  // Half of the two seconds of life. The rise is 20 units per second for one second, and the
  // opacity follows a cosine that goes through a quarter turn over the whole life.
  score.Update(1.0f);
  EXPECT_EQ(score.GetRise(), 20.0f);
  EXPECT_NEAR(score.GetAlpha(), 180, 1);  // 255 cos(pi/4)
  EXPECT_FALSE(score.IsMarkedForDeletion());
  score.Update(0.5f);
  EXPECT_NEAR(score.GetAlpha(), 98, 1);  // 255 cos(3pi/8)
  score.Update(0.5f);                    // exactly its time to live
  EXPECT_TRUE(score.IsMarkedForDeletion());
  // The update that ends the life marks the score without moving it: 20 from the first second and
  // 10 from the next half make 30, not 40.
  EXPECT_EQ(score.GetRise(), 30.0f);
  EXPECT_EQ(score.GetAlpha(), 0);
}

}  // namespace

namespace {

// Draws scores with a real font into a memory screen and measures them by their pixels. The screen
// is the current drawing target from SetUp to TearDown, which must clear that pointer before the
// frame is destroyed.
class FloatingScoreDrawTest : public fonttest::FontDataFolder {
 protected:
  void SetUp() override {
    FontDataFolder::SetUp();
    WriteDefaultFonts();
    GetFontList().AddWithObject(new CFont, "Score Font");
    m_Font = GetFontList().Find("Score Font");
    m_Screen.Create(800, 600, 32);
    SetCurrentDirtyRectFrame(&m_Screen);
  }
  void TearDown() override {
    SetCurrentDirtyRectFrame(nullptr);
    GetFontList().RemoveAll();
    FontDataFolder::TearDown();
  }
  // The brightest red over the screen after drawing the score on black.
  int Brightest(CPropTazelFloatingScore& score) {
    m_Screen.FillAll(CColor::CColorRGBA(0, 0, 0, 255));
    score.Draw();
    int brightest = 0;
    // Only a window around the score's position (400, 300) is read: 200 pixels wide and 120 high,
    // reaching further up than down because the text sits above its position.
    for (int32_t y = 200; y < 320; ++y)
      for (int32_t x = 300; x < 500; ++x) {
        CColor colour;
        m_Screen.GetPixel(x, y, colour);
        brightest = std::max<int>(brightest, colour.GetRed());
      }
    return brightest;
  }
  CDirtyRectFrame m_Screen;
  int32_t m_Font = 0;
};

TEST_F(FloatingScoreDrawTest, TheNumberFadesAndTheFontAndTintAreLeftAsTheyWere) {
  CPropTazelFloatingScore score;
  score.ResetAllPropertiesToDefault();
  score.m_Font = m_Font;
  score.m_Text.m_Localized = "1,250";
  score.SetPosition(FPoint{400.0f, 300.0f});
  // The font belongs to the list and is shared by everything that draws with it, so a blit type or
  // tint changed for the fade must be put back after each draw.
  CFont* font = GetFontList().GetAt(m_Font);
  CBlitType* before = font->GetBlitType();
  const int fresh = Brightest(score);
  EXPECT_GT(fresh, 200);
  EXPECT_EQ(font->GetBlitType(), before);
  EXPECT_EQ(BlitTint, 0xFFFFFFFFu);
  score.Update(1.5f);
  const int faded = Brightest(score);
  EXPECT_GT(faded, 0);
  // At 1.5 of 2 seconds the opacity is about 98 of 255, or 38 percent. The limit of two thirds
  // leaves room for how the blend rounds.
  EXPECT_LT(faded, fresh * 2 / 3);
  score.Update(0.5f);
  EXPECT_EQ(Brightest(score), 0);  // marked at its time to live: nothing drawn
}

}  // namespace
