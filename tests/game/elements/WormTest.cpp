/*
 * Lays small worms on a test board and checks how they spawn, follow their chain of cells, move,
 * eat, get cut and are drawn. The fixtures build on each other: Worms sets up board, world and
 * style, WormMoves adds a head cell with three open neighbours, WormCuts adds a straight row, and
 * WormDraw extends Worms with sprites and an off-screen frame. Lengths and offsets count one per
 * step between waypoints, and the offset runs from the head cell back along the chain. Style
 * sheets live in one global list, so values written by one test can reach another.
 */
#include "game/elements/Worm.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardTestSupport.h"
#include "game/TestPlayerData.h"
#include "game/WormWorld.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"
#include "vector/Polygon2D.h"
#include "vector/Shape2D.h"

using namespace boardtest;

namespace {

constexpr uint32_t kGrid = 0;

// The world is set up on the board after the board has its glyphs, and is torn down before the
// board is.
class Worms : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // Two glyphs let a test open the same cell in both and see which one a worm takes.
    m_Board.SetUpGlyphs(2);
    m_World.SetUp(&m_Board);
    m_Style = StyleNamed("Test Worm");
  }
  void TearDown() override {
    m_World.TearDown();
    BoardFixture::TearDown();
  }
  // Adds a sheet only if the name is new. A known name returns the existing sheet with whatever
  // values were last written to it.
  static int32_t StyleNamed(const char* name) {
    CWormStyleSheetList& list = GetWormStyleSheetList();
    if (list.Find(name) < 0) list.AddWithObject(new CTazelWormStyleSheet, DString(name));
    return list.Find(name);
  }
  static const CTazelPrimitive* Template(int32_t u, int32_t v, uint32_t w) {
    return GetGridType(kGrid)->GetTemplatePrimitive(u, v, w);
  }
  CTazelPrimitive* Open(uint32_t glyph, const CTazelPrimitive* pattern) {
    return OpenCell(glyph, kGrid, pattern->GetGridU(), pattern->GetGridV(), pattern->GetGridW());
  }
  CTazelWorm* Worm(uint32_t index = 0) { return static_cast<CTazelWorm*>(m_Board.GetWorm(index)); }
  // A worm lying on the cells, head first.
  CTazelWorm* WormOn(std::initializer_list<CTazelPrimitive*> cells, float length, float offset = 0.0f) {
    auto* worm = new CTazelWorm;
    for (CTazelPrimitive* cell : cells) {
      auto* waypoint = new CTazelWormWaypoint;
      waypoint->SetCell(0, cell);
      // Each waypoint goes behind those already there, so the first cell becomes waypoint 0, the
      // head.
      worm->InsertWaypoint(waypoint);
    }
    // Depth and desired length are not set here, so a test that depends on them sets them itself
    // before it calls Update.
    worm->m_StyleSheet = m_Style;
    worm->m_fCurrentLength = length;
    worm->m_fCurrentOffset = offset;
    // From here the worm is left to the board and tests don't delete it. Choices, which adds no
    // worm to the board, deletes its own.
    m_Board.AddWorm(worm);
    return worm;
  }
  WormWorld m_World;
  int32_t m_Style = 0;
};

// The point lies exactly on a neighbour of the centre, so choosing by distance first would take
// that neighbour. The centre winning shows that the count of open neighbours comes before
// distance.
TEST_F(Worms, SpawnPicksTheMostOpenNeighboursThenTheNearerThenTheEarlier) {
  // A cell with all its neighbours open wins over each neighbour, wherever the point is.
  const CTazelPrimitive* pattern = Template(5, 5, 0);
  ASSERT_GE(pattern->GetNeighbourCount(), 3u);
  CTazelPrimitive* centre = Open(0, pattern);
  std::vector<CTazelPrimitive*> around;
  for (uint32_t i = 0; i < pattern->GetNeighbourCount(); ++i)
    around.push_back(Open(0, pattern->GetNeighbour(i)));
  // The test proves nothing unless each neighbour has strictly fewer open neighbours than the
  // centre.
  for (CTazelPrimitive* cell : around)
    ASSERT_LT(CountOpenNeighbours(0, cell), CountOpenNeighbours(0, centre));
  ASSERT_NE(SpawnWorm(around[0]->GetPositionRef(), m_Style), nullptr);
  EXPECT_EQ(Worm()->GetWaypoint(0)->GetPrimitive(), centre);
  // A newly spawned worm has one waypoint and gains its second when the head first advances.
  EXPECT_EQ(Worm()->GetWaypointCount(), 1u);
}

TEST_F(Worms, SpawnTiesGoToTheNearerAndThenToTheEarlierCell) {
  const CTazelPrimitive* pattern = Template(2, 2, 0);
  CTazelPrimitive* a = Open(0, pattern);
  CTazelPrimitive* b = Open(0, pattern->GetNeighbour(0));
  // The same two cells in glyph 1 tie with those of glyph 0 in both neighbour count and distance.
  Open(1, pattern);
  Open(1, pattern->GetNeighbour(0));
  // All four have one open neighbour; b is nearest to its own place.
  SpawnWorm(b->GetPositionRef(), m_Style);
  EXPECT_EQ(Worm(0)->GetWaypoint(0)->GetPrimitive(), b);
  // a and glyph 1's copy of it lie on one place: the earlier glyph wins.
  SpawnWorm(a->GetPositionRef(), m_Style);
  EXPECT_EQ(Worm(1)->GetWaypoint(0)->GetPrimitive(), a);
  EXPECT_EQ(Worm(1)->GetWaypoint(0)->m_GlyphIndex, 0u);
}

// The reasons for refusal are tested one at a time: each step removes the previous obstacle before
// adding the next, so a null result can come from just one cause.
TEST_F(Worms, NoWormOutsideTheAreaWithoutNeighboursOrWithoutALevel) {
  const CTazelPrimitive* pattern = Template(2, 2, 0);
  CTazelPrimitive* lone = Open(0, pattern);
  EXPECT_EQ(SpawnWorm(lone->GetPositionRef(), m_Style), nullptr);
  // With a neighbour open the cell could take a worm, which leaves the area as the reason for the
  // next refusal.
  Open(0, pattern->GetNeighbour(0));
  m_World.SetArea(-20.0f, -20.0f, -10.0f, -10.0f);
  EXPECT_EQ(SpawnWorm(lone->GetPositionRef(), m_Style), nullptr);
  // The area is widened again so that the hidden level alone blocks the last spawn.
  m_World.SetArea(-10000.0f, -10000.0f, 10000.0f, 10000.0f);
  m_World.ShowLevel(false);
  EXPECT_EQ(SpawnWorm(lone->GetPositionRef(), m_Style), nullptr);
  EXPECT_EQ(m_Board.GetNumWorms(), 0u);
}

TEST_F(Worms, ANewWormTakesTheLargerOfSpawnAndMinimumLength) {
  // Each row makes the other value the larger: 1.5 against 0.1 gives 1.5, and 0.05 against 0.1
  // gives 0.1.
  const struct { float spawn, minimum, expected; } cases[] = {{1.5f, 0.1f, 1.5f}, {0.05f, 0.1f, 0.1f}};
  const CTazelPrimitive* pattern = Template(2, 2, 0);
  CTazelPrimitive* a = Open(0, pattern);
  Open(0, pattern->GetNeighbour(0));
  for (const auto& c : cases) {
    CTazelWormStyleSheet* sheet = GetWormStyleSheetList().GetAt(m_Style);
    sheet->m_fSpawnLength = c.spawn;
    sheet->m_fMinLength = c.minimum;
    CTazelWorm* worm = SpawnWorm(a->GetPositionRef(), m_Style);
    ASSERT_NE(worm, nullptr);
    EXPECT_FLOAT_EQ(worm->m_fCurrentLength, c.expected);
    EXPECT_FLOAT_EQ(worm->m_fDesiredLength, c.expected);
  }
  // Other tests of this fixture get the same sheet by name, so the changed lengths are put back.
  GetWormStyleSheetList().GetAt(m_Style)->m_fSpawnLength = 1.5f;
  GetWormStyleSheetList().GetAt(m_Style)->m_fMinLength = 0.1f;
}

// With a single waypoint there is no segment to measure along, so length and distance have no
// effect on the points.
TEST_F(Worms, OneWaypointPutsEveryPointOnItsCell) {
  CTazelPrimitive* cell = OpenCell(0, kGrid, 2, 2, 0);
  CTazelWorm* worm = WormOn({cell}, 1.5f);
  const FPoint at = cell->GetPositionRef();
  for (const FPoint& p : {worm->GetHeadPoint(), worm->GetTailPoint(), worm->GetPointAlongBody(0.7f)}) {
    EXPECT_FLOAT_EQ(p.x, at.x);
    EXPECT_FLOAT_EQ(p.y, at.y);
  }
  // A lone waypoint has no neighbour to point at, and its angle falls back to pi/2.
  EXPECT_FLOAT_EQ(worm->GetBodyAngle(0), 1.5707964f);
  // An index past the end counts as the last waypoint. Here that is the head itself, at distance
  // 0; in the four-cell chain of the next test it gives 3.
  EXPECT_FLOAT_EQ(worm->GetChainDistance(0xFFFFFFFFu), 0.0f);
}

TEST_F(Worms, TheTailAndTheBodyFollowTheChain) {
  CTazelPrimitive* c0 = OpenCell(0, kGrid, 2, 2, 0);
  CTazelPrimitive* c1 = OpenCell(0, kGrid, 3, 2, 0);
  CTazelPrimitive* c2 = OpenCell(0, kGrid, 4, 2, 0);
  CTazelPrimitive* c3 = OpenCell(0, kGrid, 5, 2, 0);
  // The chain is 3 long and the head sits 0.25 into it, so 2.75 remains behind the head, less than
  // the length of 5.
  CTazelWorm* worm = WormOn({c0, c1, c2, c3}, 5.0f, 0.25f);
  EXPECT_FLOAT_EQ(worm->GetChainDistance(0xFFFFFFFFu), 3.0f);
  EXPECT_FLOAT_EQ(worm->GetChainDistance(1), 1.0f);
  // D = 2.75 <= L: the last waypoint, even though the length exceeds the chain.
  uint32_t index = 0;
  FPoint tail = worm->GetTailPoint(&index);
  EXPECT_EQ(index, 3u);
  EXPECT_FLOAT_EQ(tail.x, c3->GetPositionRef().x);
  // L = 1.25: the tail lies halfway between cells 1 and 2.
  worm->m_fCurrentLength = 1.25f;
  // The tail lies at 0.25 + 1.25 = 1.5 along the chain. The index handed back is the waypoint at
  // the far end of that segment, 2.
  tail = worm->GetTailPoint(&index);
  EXPECT_EQ(index, 2u);
  EXPECT_FLOAT_EQ(tail.x, 0.5f * (c1->GetPositionRef().x + c2->GetPositionRef().x));
  // The point at 0 is the head point; the body is continuous across the cells.
  const FPoint head = worm->GetHeadPoint();
  const FPoint zero = worm->GetPointAlongBody(0.0f);
  EXPECT_FLOAT_EQ(head.x, zero.x);
  // An offset of 0.25 puts the head a quarter of the way from cell 0 back to cell 1.
  EXPECT_FLOAT_EQ(head.x, 0.75f * c0->GetPositionRef().x + 0.25f * c1->GetPositionRef().x);
  const float step = c1->GetPositionRef().x - c0->GetPositionRef().x;
  float last = zero.x;
  // The walk goes on past the body's length of 1.25, up to 2.7, which is still inside the 2.75 of
  // chain. Equal steps in x show no jump where one cell gives way to the next.
  for (float d = 0.05f; d < 2.7f; d += 0.05f) {
    const float x = worm->GetPointAlongBody(d).x;
    EXPECT_NEAR(x - last, 0.05f * step, 1e-3f * std::fabs(step)) << d;
    last = x;
  }
  EXPECT_TRUE(worm->IsPrimitiveInBody(c2));
  EXPECT_FALSE(worm->IsPrimitiveInBody(OpenCell(0, kGrid, 7, 7, 0)));
}

TEST_F(Worms, BodyAnglesPointTowardsTheHead) {
  CTazelPrimitive* c0 = OpenCell(0, kGrid, 2, 2, 0);
  CTazelPrimitive* c1 = OpenCell(0, kGrid, 3, 2, 0);
  // The chain runs out and back over the same cell, so the two segments at the middle waypoint
  // point in opposite directions.
  CTazelWorm* worm = WormOn({c0, c1, c0}, 2.0f);
  const float pi = 3.14159265f;
  // Head to the left of the next cell: pi; the doubled-back middle turns by -pi/2.
  EXPECT_NEAR(worm->GetBodyAngle(0), pi, 1e-5f);
  EXPECT_NEAR(worm->GetBodyAngle(2), 0.0f, 1e-5f);
  // The segment behind points at 0 and the one ahead at pi. The middle takes the halfway angle,
  // and the sign of the half turn decides between pi/2 and -pi/2.
  EXPECT_NEAR(worm->GetBodyAngle(1), pi / 2.0f, 1e-5f);
  // An index past the chain gives a direction with y of 1, which matches the pi/2 of a lone
  // waypoint.
  const FPoint none = worm->GetWaypointDirection(9);
  EXPECT_FLOAT_EQ(none.y, 1.0f);
}

class WormMoves : public Worms {
 protected:
  void SetUp() override {
    Worms::SetUp();
    // The common tuning data's "Score/Worm Eats Primitive Penalty" is 200, "Worm Killed Points" 500.
    static int s_Kinds = 0;
    // The counter gives every test a sheet of its own, so tests may change it without putting
    // values back.
    m_Style = StyleNamed(("Moving Worm " + std::to_string(++s_Kinds)).c_str());
    m_pSheet = GetWormStyleSheetList().GetAt(m_Style);
    m_pPattern = Template(5, 5, 0);
    m_pHead = Open(0, m_pPattern);
    // Three neighbours are opened, and their places in this array are the indices of the counts
    // that Choices returns.
    for (uint32_t i = 0; i < 3; ++i) m_pAround[i] = Open(0, m_pPattern->GetNeighbour(i));
    // A fixed seed makes the random choices the same on each run.
    GetGlobalRandom().Seed(1234);
  }
  // Chooses the next cell many times from the same place; how often each cell came.
  std::vector<int> Choices(int32_t mode, std::initializer_list<CTazelPrimitive*> body) {
    m_pSheet->m_WhenHeEats = mode;
    std::vector<int> counts(3, 0);
    for (int n = 0; n < 60; ++n) {
      // The head cell comes first and the given cells lie behind it, so body[0] is the cell the
      // worm has just left.
      std::vector<CTazelPrimitive*> cells{m_pHead};
      cells.insert(cells.end(), body.begin(), body.end());
      auto* worm = new CTazelWorm;
      for (CTazelPrimitive* cell : cells) {
        auto* waypoint = new CTazelWormWaypoint;
        waypoint->SetCell(0, cell);
        worm->InsertWaypoint(waypoint);
      }
      worm->m_StyleSheet = m_Style;
      worm->m_fCurrentLength = 0.5f;
      // AdvanceHead puts the chosen cell in as the new waypoint 0, which is then compared with the
      // three neighbours.
      EXPECT_TRUE(worm->AdvanceHead());
      for (int i = 0; i < 3; ++i)
        if (worm->GetWaypoint(0)->GetPrimitive() == m_pAround[i]) ++counts[size_t(i)];
      // This worm was not added to the board, so it has to be freed here.
      delete worm;
    }
    return counts;
  }
  // Sets the depth to 0 and also tells the board. WormCuts::Fill sets the depth alone.
  void Close(CTazelPrimitive* cell) {
    cell->SetPlayableDepth(0);
    m_Board.ClosePrimitive(0, cell);
  }

  CTazelWormStyleSheet* m_pSheet = nullptr;
  const CTazelPrimitive* m_pPattern = nullptr;
  CTazelPrimitive* m_pHead = nullptr;
  CTazelPrimitive* m_pAround[3] = {};
};

TEST_F(WormMoves, TheEatingModeOrdersTheCandidateCells) {
  // Behind the head: around[0]; free and open: around[1]; filled: around[2].
  Close(m_pAround[2]);
  // This mode puts the filled cell ahead of the free one, in all 60 rounds.
  std::vector<int> every = Choices(WORM_EATS_EVERY_CHANCE, {m_pAround[0]});
  EXPECT_EQ(every[2], 60);
  std::vector<int> whenever = Choices(WORM_EATS_WHENEVER, {m_pAround[0]});
  // Free and filled cells rank alike here, so both turn up, while the cell behind the head stays
  // out.
  EXPECT_GT(whenever[1], 0);
  EXPECT_GT(whenever[2], 0);
  EXPECT_EQ(whenever[0], 0);
  std::vector<int> trapped = Choices(WORM_EATS_ONLY_WHEN_TRAPPED, {m_pAround[0]});
  EXPECT_EQ(trapped[1], 60);
  // With around[1] in its own body, the body comes before the filled cell.
  std::vector<int> body = Choices(WORM_EATS_ONLY_WHEN_TRAPPED, {m_pAround[0], m_pAround[1]});
  // Both around[0] and around[1] are body cells now, yet the one directly behind the head is still
  // passed over.
  EXPECT_EQ(body[1], 60);
  std::vector<int> cant = Choices(WORM_CANT_EAT_PIECES, {m_pAround[0]});
  EXPECT_EQ(cant[1], 60);
}

// Body cells are preferred to filled ones in this mode, but turning straight back is not: with
// around[0] as the sole unfilled neighbour, the worm bites into one of the other two. Which one is
// left to chance, so the sum is checked.
TEST_F(WormMoves, OnlyWhenTrappedEntersAFilledCellWhenNothingElseIsLeft) {
  Close(m_pAround[1]);
  Close(m_pAround[2]);
  std::vector<int> trapped = Choices(WORM_EATS_ONLY_WHEN_TRAPPED, {m_pAround[0]});
  EXPECT_EQ(trapped[1] + trapped[2], 60);
}

TEST_F(WormMoves, AWormThatCannotEatBacksUpFromAFilledHeadCell) {
  m_pSheet->m_WhenHeEats = WORM_CANT_EAT_PIECES;
  // At 0.6 the head has not yet reached the middle of its cell, which lies at offset 0.
  CTazelWorm* worm = WormOn({m_pHead, m_pAround[0]}, 1.0f, 0.6f);
  worm->m_WormDepth = 1;
  m_pHead->SetPlayableDepth(0);
  worm->Update(0.01f);
  EXPECT_TRUE(worm->m_bBackingUp);
  EXPECT_FLOAT_EQ(worm->m_fEatCompletion, 0.0f);
  // A growing offset means that the head moves backwards, away from its own cell.
  EXPECT_GT(worm->m_fCurrentOffset, 0.6f);
  m_pHead->SetPlayableDepth(1);
}

// The piece goes when the eating time of 1.0 has been filled by two steps of 0.5. The penalty of
// 200 turns 500 into 300, while 150 and 0 end at 0 and not below.
TEST_F(WormMoves, EatingTakesItsTimeAndThePenaltyStopsAtZero) {
  gametest::TestPlayers player;  // the penalty is a player's
  m_pSheet->m_fTimeToEat = 1.0f;
  const struct { int32_t before, after; } cases[] = {{150, 0}, {500, 300}, {0, 0}};
  for (const auto& c : cases) {
    // The head stands at offset 0.5, where a piece is eaten rather than killing the worm.
    CTazelWorm* worm = WormOn({m_pHead, m_pAround[0]}, 1.0f, 0.5f);
    worm->m_WormDepth = 1;
    m_pHead->SetPlayableDepth(2);
    m_World.m_Level.m_CurrentLevelScore = c.before;
    // The world is kept from case to case, so the count starts again for each one.
    m_World.m_Level.m_LevelStats.m_PiecesEatenByWorm = 0;
    worm->Update(0.5f);
    EXPECT_EQ(m_World.Eaten(), 0);
    EXPECT_FLOAT_EQ(worm->m_fCurrentOffset, 0.5f);  // the head stays while eating
    worm->Update(0.5f);
    EXPECT_EQ(m_World.Eaten(), 1);
    EXPECT_EQ(m_World.m_Level.m_CurrentLevelScore, c.after) << c.before;
    EXPECT_FLOAT_EQ(worm->m_fDesiredLength, 1.5f);
    // The next case lays a new worm on the same cells, so this one is marked as finished.
    worm->MarkWormForDeletion();
  }
  m_pHead->SetPlayableDepth(1);
}

TEST_F(WormMoves, AFurtherLayerIsEatenTheVeryNextStep) {
  // No level prop takes the eaten piece away, so the head cell stays filled: a second layer.
  m_pSheet->m_fTimeToEat = 1.0f;
  CTazelWorm* worm = WormOn({m_pHead, m_pAround[0]}, 1.0f, 0.5f);
  worm->m_WormDepth = 1;
  m_pHead->SetPlayableDepth(2);
  m_World.m_Level.m_LevelStats.m_PiecesEatenByWorm = 0;
  const int expected[] = {0, 1, 2};
  // The first two steps fill the eating time of 1.0 and take one layer. The third is far too short
  // for a full bite, yet takes the second layer, so no new wait begins.
  const float steps[] = {0.5f, 0.5f, 0.01f};
  for (int i = 0; i < 3; ++i) {
    worm->Update(steps[i]);
    EXPECT_EQ(m_World.Eaten(), expected[i]) << "step " << i;
  }
  m_pHead->SetPlayableDepth(1);
}

// The old cell becomes waypoint 1 behind a new head cell. An offset of 1.0 puts the head point on
// that old cell, so the worm does not jump when the chain grows.
TEST_F(WormMoves, ALoneWaypointGrowsToTwoOnItsFirstAdvance) {
  CTazelWorm* worm = WormOn({m_pHead}, 1.5f);
  worm->m_WormDepth = 1;
  worm->m_fDesiredLength = 1.5f;
  worm->Update(0.1f);
  ASSERT_EQ(worm->GetWaypointCount(), 2u);
  EXPECT_EQ(worm->GetWaypoint(1)->GetPrimitive(), m_pHead);
  EXPECT_FLOAT_EQ(worm->m_fCurrentOffset, 1.0f);
}

TEST_F(WormMoves, ANegativeGrowRateShrinksTheWormToDeath) {
  m_pSheet->m_fGrowRate = -100.0f;
  // With no movement, the length is the one thing that changes from step to step.
  m_pSheet->m_fMoveRate = 0.0f;
  CTazelWorm* worm = WormOn({m_pHead, m_pAround[0]}, 0.5f, 0.5f);
  worm->m_WormDepth = 1;
  worm->m_fDesiredLength = 0.5f;
  float last = worm->m_fCurrentLength;
  int steps = 0;
  // The limit of 100 ends the loop if the worm does not die.
  while (!worm->IsWormMarkedForDeletion() && steps < 100) {
    worm->Update(0.1f);
    // A rate of -100 over 0.1 would take off 10 at once. The loss is held to 0.1 a step, which is
    // why the worm needs several steps to die.
    EXPECT_GE(worm->m_fCurrentLength, last - 0.1f - 1e-5f);
    last = worm->m_fCurrentLength;
    ++steps;
  }
  EXPECT_TRUE(worm->IsWormMarkedForDeletion());
  EXPECT_EQ(steps, 5);  // 0.5 to 0.0, below the minimum of 0.1 at the fifth step
}

// The drawn angle would normally turn the shorter way, which is downwards here. Close to a half
// turn it goes upwards instead, and a difference of -0.5 goes down as usual.
TEST_F(WormMoves, AnAngleJustPastMinusPiTurnsThePositiveWay) {
  CTazelWorm* worm = WormOn({m_pHead}, 1.0f);
  const float pi = 3.14159265f;
  CTazelWormWaypoint* waypoint = worm->GetWaypoint(0);
  waypoint->m_fDrawnAngle = pi / 2.0f + pi - 0.04f;  // body angle pi/2: the difference is -pi + 0.04
  worm->TurnBodyAngles(0.01f);
  // The angle moves by 2 pi per unit of time, so a step of 0.01 adds about 0.063.
  EXPECT_NEAR(waypoint->m_fDrawnAngle, pi / 2.0f + pi - 0.04f + 0.01f * 6.2831855f, 1e-4f);
  waypoint->m_fDrawnAngle = pi / 2.0f + 0.5f;
  worm->TurnBodyAngles(0.01f);
  EXPECT_LT(waypoint->m_fDrawnAngle, pi / 2.0f + 0.5f);
}

class WormCuts : public WormMoves {
 protected:
  void SetUp() override {
    WormMoves::SetUp();
    // The row runs along u from 2 to 8, so chain distance and cell index agree: m_Line[3] lies at
    // distance 3.
    for (uint32_t u = 0; u < 7; ++u) m_Line[u] = OpenCell(0, kGrid, 2 + u, 8, 0);
  }
  // Unlike WormOn, this sets depth and desired length too. The glyph goes into the waypoints
  // alone, since the cells themselves were opened in glyph 0.
  CTazelWorm* LineWorm(uint32_t cells, float length, float offset, uint32_t glyph = 0) {
    auto* worm = new CTazelWorm;
    for (uint32_t i = 0; i < cells; ++i) {
      auto* waypoint = new CTazelWormWaypoint;
      waypoint->SetCell(glyph, m_Line[i]);
      worm->InsertWaypoint(waypoint);
    }
    worm->m_StyleSheet = m_Style;
    worm->m_WormDepth = 1;
    worm->m_fCurrentLength = length;
    worm->m_fDesiredLength = length;
    worm->m_fCurrentOffset = offset;
    m_Board.AddWorm(worm);
    return worm;
  }
  // The depth alone is enough for CheckCuts to see a piece on the cell.
  static void Fill(CTazelPrimitive* cell) { cell->SetPlayableDepth(0); }
  CTazelPrimitive* m_Line[7] = {};
};

// The middle of the head's way into its cell is offset 0.5. At 0.2 the head is past it and the
// piece kills; at exactly 0.5 the worm stays whole and the piece is left for Update to eat.
TEST_F(WormCuts, APieceOnTheHeadCellKillsBeforeTheMiddleAndIsEatenAfterIt) {
  CTazelWorm* worm = LineWorm(2, 1.0f, 0.2f);
  Fill(m_Line[0]);
  worm->CheckCuts();
  EXPECT_TRUE(worm->IsWormMarkedForDeletion());
  EXPECT_EQ(m_World.Stomped(), 1);
  // The waypoints go at once, before the marked worm is deleted.
  EXPECT_EQ(worm->GetWaypointCount(), 0u);
  CTazelWorm* eater = LineWorm(2, 1.0f, 0.5f);
  eater->CheckCuts();
  EXPECT_FALSE(eater->IsWormMarkedForDeletion());
  EXPECT_EQ(eater->GetWaypointCount(), 2u);
}

// A piece on cell 1 covers 0.5 to 1.5. The front ends 0.1 short of it, at 0.4, and the rest is the
// length less 1.5. That gives 0.05, below the minimum of 0.1, then 0.09, too short even with a
// minimum of 0, and finally 0.5, which lives on as a second worm.
TEST_F(WormCuts, AShortRestLeavesNoTailAndASurvivingTailBacksUp) {
  m_pSheet->m_bTailDiesWhenCut = 0;
  const struct {
    float length, minimum;
    uint32_t worms;
  } cases[] = {{1.55f, 0.1f, 1}, {1.59f, 0.0f, 1}, {2.0f, 0.1f, 2}};
  for (const auto& c : cases) {
    m_pSheet->m_fMinLength = c.minimum;
    // Worms left from the case before would spoil the count.
    m_Board.ClearWorms();
    CTazelWorm* worm = LineWorm(3, c.length, 0.0f);
    Fill(m_Line[1]);
    worm->CheckCuts();
    // The cell is opened again so that the next case starts from an unbroken row.
    m_Line[1]->SetPlayableDepth(1);
    EXPECT_EQ(m_Board.GetNumWorms(), c.worms) << c.length;
    EXPECT_NEAR(worm->m_fCurrentLength, 0.4f, 1e-5f);
    if (c.worms == 2) {
      auto* tail = static_cast<CTazelWorm*>(m_Board.GetWorm(1));
      EXPECT_TRUE(tail->m_bBackingUp);
      EXPECT_EQ(tail->m_WormDepth, 1);
      EXPECT_EQ(tail->m_StyleSheet, m_Style);
      EXPECT_NEAR(tail->m_fCurrentLength, 0.5f, 1e-5f);
      EXPECT_FALSE(tail->IsWormMarkedForDeletion());
    }
  }
}

// The cut at cell 3 comes first: the piece from 3.5 to 4.0 leaves as a new worm and the front
// shrinks to 2.4. The cut at cell 1 then frees 1.5 to 2.4, which is 0.9, and leaves 0.4. Going
// head first would give the new worms in the other order.
TEST_F(WormCuts, TwoCutsAreHandledTailFirst) {
  m_pSheet->m_bTailDiesWhenCut = 0;
  CTazelWorm* worm = LineWorm(5, 4.0f, 0.0f);
  Fill(m_Line[1]);
  Fill(m_Line[3]);
  worm->CheckCuts();
  ASSERT_EQ(m_Board.GetNumWorms(), 3u);
  auto* first = static_cast<CTazelWorm*>(m_Board.GetWorm(1));
  auto* second = static_cast<CTazelWorm*>(m_Board.GetWorm(2));
  EXPECT_TRUE(first->IsPrimitiveInBody(m_Line[4]));
  EXPECT_FALSE(second->IsPrimitiveInBody(m_Line[4]));
  EXPECT_NEAR(second->m_fCurrentLength, 0.9f, 1e-5f);
  EXPECT_NEAR(worm->m_fCurrentLength, 0.4f, 1e-5f);
  EXPECT_EQ(worm->GetWaypointCount(), 2u);
}

// The body reaches to 5.0 on a chain 6 long, and is split at 2.5. The second worm keeps the unused
// end of the chain, so its head waypoint is cell 6, although its body begins at cell 5.
TEST_F(WormCuts, ASplitAtTheLongestGivesTwoHalvesTheSecondReversed) {
  m_pSheet->m_fMaxLength = 5.0f;
  CTazelWorm* worm = LineWorm(7, 5.0f, 0.0f);
  worm->SplitAtMaxLength();
  ASSERT_EQ(m_Board.GetNumWorms(), 2u);
  auto* half = static_cast<CTazelWorm*>(m_Board.GetWorm(1));
  EXPECT_FLOAT_EQ(worm->m_fCurrentLength, 2.5f);
  EXPECT_FLOAT_EQ(half->m_fCurrentLength, 2.5f);
  EXPECT_EQ(half->GetWaypoint(0)->GetPrimitive(), m_Line[6]);
  // The reversed half's body ends where the cut was.
  const FPoint end = half->GetTailPoint();
  const FPoint cut = worm->GetPointAlongBody(2.5f);
  // Counted from cell 6, the half starts at 1.0 and ends at 3.5, which is 2.5 from the front, just
  // where the first half ends.
  EXPECT_NEAR(end.x, cut.x, 1e-3f);
}

TEST_F(WormCuts, FillingOnDeathSkipsAHeadCellPastTheMiddle) {
  m_pSheet->m_bFillsOnDeath = 1;
  // An offset of 0.7 means that the head has not reached the middle of cell 0, so that cell stays
  // open and cell 1 gets the one piece.
  CTazelWorm* worm = LineWorm(2, 1.0f, 0.7f);
  worm->Die();
  EXPECT_TRUE(worm->IsWormMarkedForDeletion());
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 1u);
  EXPECT_EQ(m_Line[0]->GetPlayableDepth(), 1);
  EXPECT_EQ(m_Line[1]->GetPlayableDepth(), 0);
}

TEST_F(WormCuts, ThePiecesADyingWormLeavesBelongToItsGlyph) {
  m_pSheet->m_bFillsOnDeath = 1;
  // The waypoints name glyph 1 although the cells were opened in glyph 0, so the pieces show which
  // of the two Die follows.
  LineWorm(3, 2.0f, 0.2f, 1)->Die();
  ASSERT_GE(m_Board.GetNumPlacedShapes(1), 2u);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 0u);
  for (uint32_t i = 0; i < m_Board.GetNumPlacedShapes(1); ++i)
    EXPECT_EQ(m_Board.GetPlacedShape(1, i)->GetGlyphIndex(), 1u) << i;
}

// One solid square frame at every time.
class CSquareSequence : public CSequence {
 public:
  CSquareSequence(const CColor& colour, int32_t size) {
    m_Frame.Create(size, size, 32);
    m_Frame.FillAll(colour);
  }
  uint32_t GetFrameCount() override { return 1; }
  // The pointer is to the sequence's own frame and lasts as long as the sequence does.
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame* GetFrameAtTime() override { return &m_Frame; }
  CFrame m_Frame;
};

class WormDraw : public Worms {
 protected:
  void SetUp() override {
    Worms::SetUp();
    CSequenceList& sequences = GetSequenceList();
    // Added first to an empty list, this takes index 0, the value a sheet uses for having no
    // sprite.
    sequences.AddWithObject(new CSequence, DString("!None"));
    sequences.AddWithObject(new CSquareSequence(Red(), 20), DString("Tail"));
    sequences.AddWithObject(new CSquareSequence(Blue(), 20), DString("Head"));
    sequences.AddWithObject(new CSquareSequence(Green(), 16), DString("Body"));
    static int s_Kinds = 0;
    m_Style = StyleNamed(("Drawn Worm " + std::to_string(++s_Kinds)).c_str());
    m_pSheet = GetWormStyleSheetList().GetAt(m_Style);
    m_pSheet->m_TailSequence = sequences.Find(DString("Tail"));
    m_pSheet->m_HeadSequence = sequences.Find(DString("Head"));
    m_pSheet->m_BodyTexture = sequences.Find(DString("Body"));
    m_Screen.Create(200, 200, 32);
    m_Screen.FillAll(Black());
    SetCurrentDirtyRectFrame(&m_Screen);
  }
  void TearDown() override {
    // The overlay test switches this on and relies on this line to switch it off.
    GetGameRootState().m_bEditorReveal = 0;
    // The frame belongs to the fixture, so the global pointer is cleared before the fixture goes
    // away.
    SetCurrentDirtyRectFrame(nullptr);
    GetSequenceList().RemoveAll();
    Worms::TearDown();
  }
  static CColor Red() { return CColor::CColorRGBA(255, 0, 0, 255); }
  static CColor Green() { return CColor::CColorRGBA(0, 255, 0, 255); }
  static CColor Blue() { return CColor::CColorRGBA(0, 0, 255, 255); }
  static CColor Black() { return CColor::CColorRGBA(0, 0, 0, 255); }
  // 'r', 'g', 'b', 'y' (yellow), 'k' (black) or '?' for a blend.
  char At(int32_t x, int32_t y) {
    CColor c;
    m_Screen.GetPixel(x, y, c);
    // The limit of 100 lets a half-blended colour count: full green at half strength over black is
    // about 127 and still reads as 'g'.
    const bool r = c.GetRed() > 100, g = c.GetGreen() > 100, b = c.GetBlue() > 100;
    if (r && g && !b) return 'y';
    if (r && !g && !b) return 'r';
    if (!r && g && !b) return 'g';
    if (!r && !g && b) return 'b';
    if (c.GetRed() == 0 && c.GetGreen() == 0 && c.GetBlue() == 0) return 'k';
    return '?';
  }
  // Cells placed where the test wants them, head first, each drawn along the line to the head.
  CTazelWorm* WormAt(std::initializer_list<FPoint> points, float length, float offset) {
    std::vector<CTazelPrimitive*> cells;
    // The grid place just supplies distinct cells, which are then moved to the wanted points. A
    // second call in one test takes the same cells and moves them again.
    uint32_t u = 2;
    for (const FPoint& at : points) {
      CTazelPrimitive* cell = OpenCell(0, kGrid, u++, 1, 0);
      cell->SetPosition(at.x, at.y);
      cells.push_back(cell);
    }
    auto* worm = new CTazelWorm;
    for (CTazelPrimitive* cell : cells) {
      auto* waypoint = new CTazelWormWaypoint;
      waypoint->SetCell(0, cell);
      worm->InsertWaypoint(waypoint);
    }
    // The angles are set once the chain is complete, because a waypoint's body angle depends on
    // its neighbours. Drawing uses the drawn angle, which would otherwise lag behind.
    for (uint32_t i = 0; i < worm->GetWaypointCount(); ++i)
      worm->GetWaypoint(i)->m_fDrawnAngle = worm->GetBodyAngle(i);
    worm->m_StyleSheet = m_Style;
    worm->m_fCurrentLength = length;
    worm->m_fCurrentOffset = offset;
    m_Board.AddWorm(worm);
    return worm;
  }

  CTazelWormStyleSheet* m_pSheet = nullptr;
  CDirtyRectFrame m_Screen;
};

TEST_F(WormDraw, TailBodyAndHeadLieAlongTheWorm) {
  // Head at x 40, tail at x 140: both sprites point left, the head at the neck 9 px back.
  CTazelWorm* worm = WormAt({{40.0f, 100.0f}, {140.0f, 100.0f}}, 1.0f, 0.0f);
  worm->Draw();
  // An unturned sprite extends right and down from its point, so one turned by pi extends left and
  // up. The tail at x 140 covers about 120 to 140 and 80 to 100, and the head, from its neck at
  // 49, about 29 to 49.
  EXPECT_EQ(At(130, 84), 'r');
  EXPECT_EQ(At(40, 84), 'b');
  EXPECT_EQ(At(95, 100), 'g');
  EXPECT_EQ(At(95, 84), 'k');    // the body is 16 px thick
  EXPECT_EQ(At(150, 100), 'k');  // nothing past the tail
}

TEST_F(WormDraw, ALoneWaypointOrAWormShorterThanTheNeckDrawsOnlyTheHeadAtTheTail) {
  CTazelWorm* lone = WormAt({{100.0f, 100.0f}}, 1.5f, 0.0f);
  CShape2D path(1, 10);
  lone->BuildBodyPath(path);
  // The one command is the starting point, with no curve after it.
  EXPECT_EQ(path.GetCommandCount(), 1u);
  lone->Draw();
  EXPECT_EQ(At(110, 110), 'b');  // unturned, from the tail point
  EXPECT_EQ(At(95, 95), 'k');
  lone->MarkWormForDeletion();

  m_Screen.FillAll(Black());
  // The neck would lie 30 px behind the head, but the worm is 20 px long, so the head is drawn at
  // the tail point, x 60.
  m_pSheet->m_fEatPointToNeckDistance = 30.0f;
  CTazelWorm* stub = WormAt({{40.0f, 150.0f}, {60.0f, 150.0f}}, 1.0f, 0.0f);
  stub->Draw();
  EXPECT_EQ(At(50, 140), 'b');  // the head turned left at the tail point, over the tail
  EXPECT_EQ(At(50, 152), 'k');  // and no body
  m_pSheet->m_fEatPointToNeckDistance = 9.0f;
}

TEST_F(WormDraw, ADoubledWaypointAddsNoCurveAndCurvatureZeroIsAPolyline) {
  const FPoint a{40.0f, 100.0f}, b{100.0f, 100.0f}, c{100.0f, 160.0f};
  CTazelWorm* worm = WormAt({a, b, b, c}, 3.0f, 0.0f);
  // Walking from the tail, waypoint 1 repeats waypoint 2: its tangent must not be used.
  worm->GetWaypoint(1)->m_fDrawnAngle = 0.3f;
  CShape2D path(1, 10);
  worm->BuildBodyPath(path);
  // One command for the start and one for each of the two real segments; the step between the
  // doubled waypoints adds none.
  ASSERT_EQ(path.GetCommandCount(), 3u);
  CShape2DSegment second;
  ASSERT_TRUE(path.GetSegment(2, second));
  const FPoint kept = worm->GetWaypointDirection(2);
  // The control point lies half the segment length times the curvature from its end: at 0.8 that
  // is 60 * 0.8 * 0.5 = 24 px.
  const float k = 60.0f * m_pSheet->m_fCurvature * 0.5f;
  EXPECT_NEAR(second.m_Start.x, b.x, 1e-4f);
  EXPECT_NEAR(second.m_Control1.x, b.x + kept.x * k, 1e-3f);
  EXPECT_NEAR(second.m_Control1.y, b.y + kept.y * k, 1e-3f);
  EXPECT_NEAR(second.m_End.x, a.x, 1e-4f);

  m_pSheet->m_fCurvature = 0.0f;
  CShape2D straight(1, 10);
  worm->BuildBodyPath(straight);
  // Command 0 is the starting point and has no segment to read.
  for (uint32_t i = 1; i < straight.GetCommandCount(); ++i) {
    CShape2DSegment s;
    ASSERT_TRUE(straight.GetSegment(i, s));
    EXPECT_FLOAT_EQ(s.m_Control1.x, s.m_Start.x) << i;
    EXPECT_FLOAT_EQ(s.m_Control1.y, s.m_Start.y) << i;
    EXPECT_FLOAT_EQ(s.m_Control2.x, s.m_End.x) << i;
    EXPECT_FLOAT_EQ(s.m_Control2.y, s.m_End.y) << i;
  }
  m_pSheet->m_fCurvature = 0.8f;
}

TEST_F(WormDraw, WithoutABodyTextureOnlyTheDebugOverlayDraws) {
  // Index 0 is the empty sequence. Without a body texture the tail and head are left out as well,
  // though both still have sprites.
  m_pSheet->m_BodyTexture = 0;
  CTazelWorm* worm = WormAt({{40.0f, 100.0f}, {140.0f, 100.0f}}, 1.0f, 0.0f);
  worm->Draw();
  for (const auto& p : {std::make_pair(40, 100), std::make_pair(130, 84), std::make_pair(95, 100)})
    EXPECT_EQ(At(p.first, p.second), 'k') << p.first;
  GetGameRootState().m_bEditorReveal = 1;
  worm->Draw();
  EXPECT_EQ(At(37, 97), 'g');   // the head point's square, half green over black
  EXPECT_EQ(At(139, 98), 'g');  // the second cell's square
  EXPECT_EQ(At(130, 84), 'k');  // no sprite
  // The handles run along the body: from the head cell backwards and into the tail cell.
  EXPECT_EQ(At(60, 100), 'y');
  EXPECT_EQ(At(120, 100), 'y');
}

TEST_F(WormDraw, TheInvalidatedAreaIsTheRoundedCellBoundsGrownBy16) {
  // 47.6 rounds to 48, 48 - 16 = 32: the second column of 32-px cells, not the first.
  CTazelWorm* worm = WormAt({{47.6f, 80.4f}, {79.4f, 80.4f}}, 1.0f, 0.0f);
  m_Screen.SetHistoryCount(2);
  // Emptied first, so that the marks read below come from InvalidateArea.
  m_Screen.ClearDirtyGrid();
  worm->InvalidateArea();
  const CDirtyGrid& grid = m_Screen.GetMainGrid();
  EXPECT_FALSE(grid.IsCellDirty(0, 2));
  EXPECT_TRUE(grid.IsCellDirty(1, 2));
  EXPECT_TRUE(grid.IsCellDirty(2, 2));  // 79 + 16 = 95 ends inside the third column
  EXPECT_FALSE(grid.IsCellDirty(3, 2));
  EXPECT_FALSE(grid.IsCellDirty(1, 1));  // 80 - 16 = 64: the third row is the first
  // The area goes into each of the two pending grids as well as the main one.
  for (uint32_t slot = 0; slot < 2; ++slot) EXPECT_TRUE(m_Screen.GetPendingGrid(slot).IsCellDirty(1, 2));
}

// The prop marks a death from which nothing crawls away. In the last case the head dies but the
// tail lives on as its own worm, so none is left.
TEST_F(WormCuts, TheSquishPropLandsWhereTheHeadWasUnlessATailSurvived) {
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  // The layer has to be on the stack before CheckCuts runs, since the test looks for the squish
  // prop there.
  GetPlayfieldStack().Push(layout);
  m_pSheet->m_pSquishProp = new CProp;
  const struct {
    const char* what;
    uint32_t cells, cut;
    float length, offset;
    uint8_t headDies, tailDies;
    bool squished;
  } cases[] = {
      {"piece before the middle of the head cell", 2, 0, 1.0f, 0.2f, 0, 1, true},
      {"head dies, tail dies too", 3, 1, 2.0f, 0.0f, 1, 1, true},
      {"head dies, tail crawls off", 3, 1, 2.0f, 0.0f, 1, 0, false},
  };
  for (const auto& c : cases) {
    m_Board.ClearWorms();
    while (layer->GetPropCount() > 0) layer->RemovePropAt(0);
    m_pSheet->m_bHeadDiesWhenCut = c.headDies;
    m_pSheet->m_bTailDiesWhenCut = c.tailDies;
    CTazelWorm* worm = LineWorm(c.cells, c.length, c.offset);
    // Read before the cut, because a killed worm has no waypoints left to give a head point.
    const FPoint head = worm->GetHeadPoint();
    Fill(m_Line[c.cut]);
    worm->CheckCuts();
    m_Line[c.cut]->SetPlayableDepth(1);
    EXPECT_TRUE(worm->IsWormMarkedForDeletion()) << c.what;
    // The kill's floating score may share the layer: the squish prop is the plain prop.
    std::vector<CProp*> squishes;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
      if (layer->GetProp(i)->GetClassInfo() == CProp::SGetClassInfo()) squishes.push_back(layer->GetProp(i));
    ASSERT_EQ(squishes.size(), c.squished ? 1u : 0u) << c.what;
    if (!c.squished) continue;
    FPoint at;
    squishes[0]->GetPosition(at);
    EXPECT_FLOAT_EQ(at.x, head.x) << c.what;
    EXPECT_FLOAT_EQ(at.y, head.y) << c.what;
  }
  // The sheet stays in the global list after this test, so the pointer is cleared along with the
  // prop it points to.
  delete m_pSheet->m_pSquishProp;
  m_pSheet->m_pSquishProp = nullptr;
  m_pSheet->m_bHeadDiesWhenCut = 0;
  m_pSheet->m_bTailDiesWhenCut = 1;
  GetPlayfieldStack().Clear();
}

}  // namespace
