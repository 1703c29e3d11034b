/*
 * Tests the worm spawner, the weights of its worm kinds, and the statement that sends stompers
 * after worms. The base fixture registers one worm kind, seeds the random numbers and offers
 * helpers to open cells and add worms; tests then call Update with chosen times and count the
 * worms on the board. A second fixture adds the two layers on which the statement places its
 * props. Cells must be opened before a worm is added by hand, since the worm is put on the glyph's
 * first open cell. A stomper only watches its worm: its target turns null when the worm is gone.
 */
#include "game/elements/WormSpawner.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardPrimitive.h"
#include "game/BoardTestSupport.h"
#include "game/GridTypes.h"
#include "game/WormWorld.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "vector/Polygon2D.h"

using namespace boardtest;

namespace {

constexpr uint32_t kGrid = 0;

class Spawners : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    m_Board.SetUpGlyphs(1);
    // The world works on this board, so the board gets its glyph first, and TearDown takes the
    // world down before the board.
    m_World.SetUp(&m_Board);
    // The running number gives each test a kind with its own name, so Find cannot answer one added
    // by an earlier test.
    static int s_Kinds = 0;
    const std::string name = "Spawned Worm " + std::to_string(++s_Kinds);
    CWormStyleSheetList& list = GetWormStyleSheetList();
    list.AddWithObject(new CTazelWormStyleSheet, DString(name.c_str()));
    m_Style = list.Find(name.c_str());
    auto* kind = new CWormTypeSpawnInfo;
    kind->m_StyleSheet = m_Style;
    m_Spawner.AddSpawnInfo(kind);
    // A fixed seed makes the spawn counts below the same in each run.
    GetGlobalRandom().Seed(77);
  }
  void TearDown() override {
    m_World.TearDown();
    BoardFixture::TearDown();
  }
  // Opens the next cells of a walk outwards from one cell, so each has an open neighbour.
  void OpenRow(uint32_t count) {
    // m_Walk is a queue of cells and m_Opened the place of the next one to open. Taking a cell
    // adds its neighbours that are not yet queued, so no cell is opened twice, and a later call
    // goes on where the last one stopped. Neighbours may be null and are skipped.
    if (m_Walk.empty()) m_Walk.push_back(GetGridType(kGrid)->GetTemplatePrimitive(5, 5, 0));
    for (uint32_t i = 0; i < count; ++i) {
      const CTazelPrimitive* next = m_Walk[m_Opened];
      for (uint32_t k = 0; k < next->GetNeighbourCount(); ++k) {
        const CTazelPrimitive* around = next->GetNeighbour(k);
        if (around && std::find(m_Walk.begin(), m_Walk.end(), around) == m_Walk.end())
          m_Walk.push_back(around);
      }
      OpenCell(0, kGrid, next->GetGridU(), next->GetGridV(), next->GetGridW());
      ++m_Opened;
    }
  }
  CTazelWorm* LiveWorm(int32_t style) {
    // Bypasses the spawner and its chance. The single waypoint sits on the first open cell of
    // glyph 0, so OpenRow must have run. The style is free, which lets a test add a worm of a
    // foreign kind.
    auto* worm = new CTazelWorm;
    auto* waypoint = new CTazelWormWaypoint;
    waypoint->SetCell(0, m_Board.GetOpenPrimitive(0, 0));
    worm->InsertWaypoint(waypoint);
    worm->m_StyleSheet = style;
    worm->m_fCurrentLength = 1.0f;
    m_Board.AddWorm(worm);
    return worm;
  }
  // How many of 400 due updates spawned a worm.
  int SpawnsOf400() {
    int spawned = 0;
    for (int i = 0; i < 400; ++i) {
      // Without this the worms would add up until the kind reaches its most, and later updates
      // would spawn nothing.
      m_Board.ClearWorms();
      // A timer below 0 makes a spawn due at once, so an update of no time is enough.
      m_Spawner.m_fTimer = -1.0f;
      m_Spawner.Update(0.0f);
      spawned += m_Board.GetNumWorms() > 0 ? 1 : 0;
    }
    return spawned;
  }

  CWormSpawner m_Spawner;
  WormWorld m_World;
  int32_t m_Style = 0;
  uint32_t m_Opened = 0;
  std::vector<const CTazelPrimitive*> m_Walk;
};

TEST_F(Spawners, TheChanceToSpawnRisesWithTheOpenCellsInTheArea) {
  const struct {
    uint32_t open, decrease;
    // Two open cells never spawn, and three always do when the decrease is 0. With a decrease of
    // 6, six open cells spawn about half the time, 160 to 240 of 400, and nine always do.
    int least, most;
  } cases[] = {{2, 6, 0, 0}, {2, 0, 0, 0}, {3, 0, 400, 400}, {6, 6, 160, 240}, {9, 6, 400, 400}};
  for (const auto& c : cases) {
    // Cells stay open from case to case, so only the difference is opened. The cases must be
    // listed by rising count, or this unsigned subtraction wraps.
    OpenRow(c.open - m_Opened);
    ASSERT_EQ(CountOpenPrimitivesInClickArea(), c.open);
    m_Spawner.m_NumOpenToDecreaseRate = c.decrease;
    const int spawned = SpawnsOf400();
    EXPECT_GE(spawned, c.least) << c.open << " open, decrease " << c.decrease;
    EXPECT_LE(spawned, c.most) << c.open << " open, decrease " << c.decrease;
    // Each due update draws a new wait, which has to lie between 0 and 15 seconds.
    EXPECT_GE(m_Spawner.m_fTimer, 0.0f);
    EXPECT_LE(m_Spawner.m_fTimer, 15.0f);
  }
  // Cells outside the area do not count.
  m_World.SetArea(-20.0f, -20.0f, -10.0f, -10.0f);
  EXPECT_EQ(CountOpenPrimitivesInClickArea(), 0u);
}

TEST_F(Spawners, ARestartSpawnsTheStartWormsAndWaits) {
  OpenRow(4);
  m_Spawner.m_NumToSpawnAtStart = 2;
  m_Spawner.Restart();
  // One long update spawns both start worms and begins a wait of 3 seconds; the rest of the 10 is
  // not taken off it. The 2 seconds that follow leave 1 to go, so no third worm appears.
  m_Spawner.Update(10.0f);
  EXPECT_EQ(m_Board.GetNumWorms(), 2u);
  EXPECT_FLOAT_EQ(m_Spawner.m_fTimer, 3.0f);
  m_Spawner.Update(2.0f);
  EXPECT_EQ(m_Board.GetNumWorms(), 2u);
}

TEST_F(Spawners, AKindWeighsLessTheCloserItIsToItsMostAndNothingAtIt) {
  OpenRow(2);
  CWormTypeSpawnInfo* kind = m_Spawner.m_SpawnInfo.GetAt(0);
  const struct {
    uint32_t alive;
    float adjustment, weight;
  } cases[] = {{0, -1.0f, 3.0f}, {2, -1.0f, 5.0f}, {3, -1.0f, 0.0f}, {2, 1.0f, 1.0f}, {2, 2.0f, 0.0f}};
  for (const auto& c : cases) {
    m_Board.ClearWorms();
    for (uint32_t i = 0; i < c.alive; ++i) LiveWorm(m_Style);
    LiveWorm(m_Style + 1000);  // another kind
    // Neither the other kind above nor this dying worm may count as alive; each would shift the
    // expected weights.
    LiveWorm(m_Style)->MarkWormForDeletion();
    kind->m_fWeightAdjustmentPerWorm = c.adjustment;
    EXPECT_FLOAT_EQ(kind->GetWeight(), c.weight) << c.alive << " alive, adjustment " << c.adjustment;
  }
  // Every kind at its most: nothing spawns.
  kind->m_MaxToSpawn = 0;
  const uint32_t before = m_Board.GetNumWorms();
  m_Spawner.SpawnWeightedWorm();
  EXPECT_EQ(m_Board.GetNumWorms(), before);
}

// One solid frame at every time.
class CDot : public CSequence {
 public:
  CDot() {
    m_Frame.Create(4, 4, 32);
    m_Frame.FillAll(ColorWhite);
  }
  uint32_t GetFrameCount() override { return 1; }
  CFrame* GetFrame(uint32_t index) override { return index == 0 ? &m_Frame : nullptr; }
  CFrame m_Frame;
};

class Stompers : public Spawners {
 protected:
  void SetUp() override {
    Spawners::SetUp();
    // Gives LiveWorm an open cell to stand on.
    OpenRow(2);
    auto* layout = new CPlayfieldLayout;
    // The statement finds its layers by these names: stompers go to the first and the splinters to
    // the second.
    for (const char* name : {"hud", "effects"}) {
      auto* layer = new CPlayfieldLayer;
      layer->SetName(DString(name));
      layout->AddLayer(layer);
    }
    GetPlayfieldStack().Push(layout);
    m_pHud = layout->FindLayer(DString("hud"));
    m_pEffects = layout->FindLayer(DString("effects"));
    GetSequenceList().AddWithObject(new CSequence, DString("!None"));
    GetSequenceList().AddWithObject(new CDot, DString("Splinter"));
    m_Statement.m_pStomperToClone = new CWormStomper;
    m_Statement.m_SplinterEffectSequence = GetSequenceList().Find(DString("Splinter"));
    m_Source.SetPosition(FPoint{400.0f, 580.0f});
  }
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetSequenceList().RemoveAll();
    Spawners::TearDown();
  }
  void Stomp() {
    ScriptExecutionContext context;
    // The context's prop is where the stompers start from.
    context.m_pProp = &m_Source;
    m_Statement.Begin();
    m_Statement.Execute(context);
    EXPECT_TRUE(m_Statement.IsDone());
  }
  // Updates until the stomper is marked for deletion; the number of steps.
  static int RunOut(CWormStomper& stomper) {
    int steps = 0;
    // At 60 steps a second the limit is about 83 seconds. A result of 5000 therefore means that
    // the stomper never finished, which the tests check for. The stomper is only marked, never
    // deleted here, so it may be a local object.
    while (!stomper.IsMarkedForDeletion() && steps < 5000) {
      stomper.Update(1.0f / 60.0f);
      ++steps;
    }
    return steps;
  }

  CStatementStompWorms m_Statement;
  CProp m_Source;
  CPlayfieldLayer* m_pHud = nullptr;
  CPlayfieldLayer* m_pEffects = nullptr;
};

TEST_F(Stompers, TheStatementSendsOneStomperPerLivingWormAndSplintersOnlyWithWorms) {
  // With no worms the statement is still done after one run but adds nothing to either layer.
  Stomp();
  EXPECT_EQ(m_pHud->GetPropCount(), 0u);
  EXPECT_EQ(m_pEffects->GetPropCount(), 0u);
  CTazelWorm* first = LiveWorm(m_Style);
  CTazelWorm* second = LiveWorm(m_Style);
  // A worm already marked for deletion gets no stomper, so three worms lead to two. The splinters
  // are a single prop however many worms there are.
  LiveWorm(m_Style)->MarkWormForDeletion();
  Stomp();
  ASSERT_EQ(m_pHud->GetPropCount(), 2u);
  EXPECT_EQ(m_pEffects->GetPropCount(), 1u);
  // Last worm first, each stomper starting at the statement's prop.
  auto* stomper = dynamic_cast<CWormStomper*>(m_pHud->GetProp(0));
  ASSERT_NE(stomper, nullptr);
  EXPECT_EQ(stomper->GetTargetWorm(), second);
  EXPECT_EQ(static_cast<CWormStomper*>(m_pHud->GetProp(1))->GetTargetWorm(), first);
  FPoint at;
  stomper->GetPosition(at);
  EXPECT_FLOAT_EQ(at.x, 400.0f);
  EXPECT_FLOAT_EQ(stomper->m_StartPoint.y, 580.0f);
}

TEST_F(Stompers, AStomperFallsOnItsWormAndKillsItThenFades) {
  CTazelWorm* worm = LiveWorm(m_Style);
  const FPoint head = worm->GetHeadPoint();
  CWormStomper stomper;
  stomper.SetStartPoint(FPoint{400.0f, 580.0f});
  stomper.SetPosition(FPoint{400.0f, 580.0f});
  stomper.SetTargetWorm(worm);
  const int steps = RunOut(stomper);
  EXPECT_LT(steps, 5000);
  // The worm is marked and not yet removed, so it can still be asked here.
  EXPECT_TRUE(worm->IsWormMarkedForDeletion());
  EXPECT_EQ(m_World.Stomped(), 1);
  // The fade is part of the stomp state: the stomper ends in it with alpha 0 and is then marked
  // for deletion.
  EXPECT_EQ(stomper.m_State, CWormStomper::STATE_STOMP);
  EXPECT_EQ(stomper.m_Colour.GetAlpha(), 0);
  FPoint at;
  stomper.GetPosition(at);
  EXPECT_NEAR(at.x, head.x, 1.0f);
  EXPECT_NEAR(at.y, head.y, 1.0f);
}

TEST_F(Stompers, AStomperWhoseWormIsGoneFliesOffAndIsDeletedOffScreen) {
  // The worm vanishes before the first update, after half a second and after 2 seconds, so the
  // stomper is caught at different points of its way.
  for (int when : {0, 30, 120}) {
    CTazelWorm* worm = LiveWorm(m_Style);
    CWormStomper stomper;
    stomper.SetStartPoint(FPoint{400.0f, 580.0f});
    stomper.SetPosition(FPoint{400.0f, 580.0f});
    stomper.SetTargetWorm(worm);
    for (int i = 0; i < when; ++i) stomper.Update(1.0f / 60.0f);
    m_Board.ClearWorms();  // the worm dies under it: the holder goes null
    EXPECT_EQ(stomper.GetTargetWorm(), nullptr);
    EXPECT_LT(RunOut(stomper), 5000) << when;
    FPoint at;
    stomper.GetPosition(at);
    // On a screen of 800 by 600 the stomper must be more than 50 pixels outside before it is
    // deleted.
    EXPECT_TRUE(at.x < -50.0f || at.x > 850.0f || at.y < -50.0f || at.y > 650.0f) << when;
    EXPECT_EQ(m_World.Stomped(), 0) << when;
  }
}

TEST_F(Stompers, ACornerTargetStaysInsideTheMarginsAndTheSpinSpeedsUp) {
  CTazelWorm* worm = LiveWorm(m_Style);
  // Moves the worm's cell close to the bottom right corner. The target is kept 25 pixels inside
  // the 800 by 600 screen, so 790 becomes 775 and 590 becomes 575.
  m_Board.GetOpenPrimitive(0, 0)->SetPosition(790.0f, 590.0f);
  CWormStomper stomper;
  stomper.SetStartPoint(FPoint{400.0f, 300.0f});
  stomper.SetPosition(FPoint{400.0f, 300.0f});
  stomper.SetTargetWorm(worm);
  // An update of no time is enough to enter flight and fix the target point.
  stomper.Update(0.0f);
  EXPECT_EQ(stomper.m_State, CWormStomper::STATE_FLIGHT);
  EXPECT_FLOAT_EQ(stomper.m_TargetPoint.x, 775.0f);
  EXPECT_FLOAT_EQ(stomper.m_TargetPoint.y, 575.0f);

  // 1 turn a second before hovering, 4 at the end of the hover time.
  for (float hover : {0.0f, 1.5f}) {
    CWormStomper spinner;
    // Set straight into flying off and without a worm, so the spin can be looked at alone.
    spinner.m_State = CWormStomper::STATE_FLY_OFF;
    spinner.m_fHoverTimer = hover;
    spinner.Update(0.1f);
    // In 0.1 seconds, 1 turn a second makes 36 degrees and 4 turns a second make 144.
    EXPECT_NEAR(spinner.m_fAngle, hover == 0.0f ? 36.0f : 144.0f, 1e-3f) << hover;
  }
}

}  // namespace
