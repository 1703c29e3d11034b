/*
 * Runs movement and targeting statements on props in a real layer, one simulated update at a time.
 * Run executes the statement first and then updates the prop, so a statement sees the position
 * left by the update before. Targets, paths and distances are kept with the prop, which lets one
 * statement choose a target or path and another one follow it.
 */
#include "script/MovementStatements.h"

#include <vector>

#include <gtest/gtest.h>

#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/MovePath.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "script/PropPlugins.h"

namespace {

// Returns a prop that belongs to no layer yet; the tests hand each one to the fixture's layer and
// don't delete it themselves.
CProp* Named(const char* name, float x, float y) {
  auto* prop = new CProp;
  prop->SetName(name);
  prop->SetPosition(FPoint{x, y});
  return prop;
}

class MovementFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new CPlayfieldLayout;
    m_pLayer = new CPlayfieldLayer;
    m_pLayer->SetName("Game");
    layout->AddLayer(m_pLayer);
    // Statements that search by name go through the global playfield stack, so the layout must be
    // on it before any of them runs.
    GetPlayfieldStack().Push(layout);
  }
  void TearDown() override { GetPlayfieldStack().Clear(); }
  // One update: the statement with its own context, then the prop's movement.
  static bool Run(CStatement& statement, CProp* prop, float seconds) {
    // The context is new for each update, so whatever must last between updates has to live in the
    // statement or in the prop.
    ScriptExecutionContext context;
    context.m_pProp = prop;
    context.m_fSecondsThisFrame = seconds;
    context.m_bContinue = 1;
    statement.Execute(context);
    // This has to come after Execute: a speed set by the statement moves the prop in the same
    // update, and the next Execute sees the new distance.
    prop->Update(seconds);
    return statement.IsDone();
  }
  CPlayfieldLayer* m_pLayer = nullptr;
};

}  // namespace

// At 64 per second and half a second per update the prop covers 32 each time, so the distances
// seen are 100, 68, 36 and 4. The last is shorter than one step, so the statement ends there.
TEST_F(MovementFixture, MoveTowardsSeesTheDistanceShrinkAndEndsInTheFourthUpdate) {
  CProp* mover = Named("Mover", 0.0f, 0.0f);
  CProp* target = Named("Goal", 100.0f, 0.0f);
  m_pLayer->AddProp(mover);
  m_pLayer->AddProp(target);
  SetTargetOfProp(mover, target);
  CStatementMoveTowardsTargetAtFixedSpeed move;
  move.m_fVelocity = 64.0f;
  std::vector<float> seen;
  bool done = false;
  int updates = 0;
  // The limit of 10 keeps a statement that never finishes from hanging the test.
  while (!done && updates < 10) {
    done = Run(move, mover, 0.5f);
    seen.push_back(move.m_fLastDistance);
    ++updates;
  }
  EXPECT_EQ(updates, 4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen[0], 100.0f, 1e-3);
  EXPECT_NEAR(seen[1], 68.0f, 1e-3);
  EXPECT_NEAR(seen[2], 36.0f, 1e-3);
  EXPECT_NEAR(seen[3], 4.0f, 1e-3);

  // A target where the prop stands: it stops and the statement ends at once.
  CProp* still = Named("Still", 5.0f, 5.0f);
  CProp* there = Named("There", 5.0f, 5.0f);
  m_pLayer->AddProp(still);
  m_pLayer->AddProp(there);
  SetTargetOfProp(still, there);
  // With a distance of 0 there is no direction to move in, so the statement must be done in its
  // first update.
  CStatementMoveTowardsTargetAtFixedSpeed none;
  EXPECT_TRUE(Run(none, still, 0.5f));
}

TEST_F(MovementFixture, TheNextTargetOfAGroupTakesTheFollowingNumber) {
  CProp* chooser = Named("Chooser", 0.0f, 0.0f);
  CProp* seven = Named("Post07", 10.0f, 0.0f);
  CProp* eight = Named("Post08", 20.0f, 0.0f);
  for (CProp* prop : {chooser, seven, eight}) m_pLayer->AddProp(prop);
  SetTargetOfProp(chooser, seven);
  // The number at the end of the current target's name is raised by one with its leading zero
  // kept: Post07 leads to Post08. No Post09 exists, so the second run clears the target instead of
  // keeping the old one.
  CStatementSelectNextTargetInGroup next;
  Run(next, chooser, 0.1f);
  EXPECT_EQ(GetTargetOfProp(chooser), eight);
  Run(next, chooser, 0.1f);
  EXPECT_EQ(GetTargetOfProp(chooser), nullptr);

  // By name, not when the game playfield is not searched, nor a taken one with untargeted only.
  CStatementSelectNamedTarget named;
  named.m_TargetName = "Post07";
  // With the search switched off the name finds nothing, although Post07 is in the layer.
  named.m_bSearchGamePlayfield = 0;
  Run(named, chooser, 0.1f);
  EXPECT_EQ(GetTargetOfProp(chooser), nullptr);
  named.m_bSearchGamePlayfield = 1;
  Run(named, chooser, 0.1f);
  EXPECT_EQ(GetTargetOfProp(chooser), seven);
  CProp* other = Named("Other", 0.0f, 0.0f);
  m_pLayer->AddProp(other);
  // Chooser already has Post07 as its target, so it counts as taken and Other is left without one.
  named.m_bChooseUntargetedOnly = 1;
  Run(named, other, 0.1f);
  EXPECT_EQ(GetTargetOfProp(other), nullptr);
}

TEST_F(MovementFixture, APathOfAHundredAtSixtyFourTakesTwoUpdates) {
  auto* path = new CPropMovePath;
  path->SetName("Route");
  Polygon2D line;
  const FPoint points[] = {{0.0f, 0.0f}, {100.0f, 0.0f}};
  line.AppendPoints(points, 2);
  path->GetPolygonRef().CopyFrom(line);
  // Both paths share a name and a shape, so only the order in which they are added decides which
  // one is selected.
  auto* later = new CPropMovePath;
  later->SetName("Route");
  later->GetPolygonRef().CopyFrom(line);
  CProp* walker = Named("Walker", 0.0f, 0.0f);
  m_pLayer->AddProp(path);
  m_pLayer->AddProp(later);
  m_pLayer->AddProp(walker);
  CStatementSelectNamedMovePath select;
  select.m_MovePathName = "Route";
  // Zero seconds pass, so this only selects the path and the walk below starts at distance 0.
  Run(select, walker, 0.0f);
  EXPECT_EQ(GetPropMovePath(walker), later);  // the last match wins
  ASSERT_NEAR(path->GetPathLength(), 100.0f, 1e-3);
  CStatementMoveAlongMovePathAtFixedSpeed walk;
  // The speed is left at its default of 64 per second. The first second reaches 64; the second
  // would reach 128 but is held at the path length of 100, which also ends the statement.
  EXPECT_FALSE(Run(walk, walker, 1.0f));
  EXPECT_FLOAT_EQ(GetPropDistanceAlongPath(walker), 64.0f);
  EXPECT_TRUE(Run(walk, walker, 1.0f));
  EXPECT_FLOAT_EQ(GetPropDistanceAlongPath(walker), 100.0f);
}

TEST_F(MovementFixture, TrackingHorizontallyKeepsTheHeightAndEndsWithoutATarget) {
  CProp* follower = Named("Follower", 0.0f, 50.0f);
  CProp* leader = Named("Leader", 30.0f, 10.0f);
  m_pLayer->AddProp(follower);
  m_pLayer->AddProp(leader);
  SetTargetOfProp(follower, leader);
  CStatementTrackTargetForever track;
  track.m_TrackType = CStatementTrackTargetForever::kHorizontally;
  // The follower is level with the leader after one update, yet the statement isn't done: it keeps
  // tracking for as long as there is a target.
  EXPECT_FALSE(Run(track, follower, 0.1f));
  FPoint at;
  follower->GetPosition(at);
  EXPECT_EQ(at.x, 30.0f);
  // Only x is taken over; the leader's y of 10 is ignored.
  EXPECT_EQ(at.y, 50.0f);
  SetTargetOfProp(follower, nullptr);
  EXPECT_TRUE(Run(track, follower, 0.1f));
}
