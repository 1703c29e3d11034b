/*
 * Checks the level prop from fitting to drawing: which shapes the open cells of the glyphs in play
 * accept, what a placement changes, how a filled glyph passes through its statuses to a recorded
 * win, and what the board cache shows. A test either opens cells straight on the board or defines
 * glyph cells and starts the level; it then places shapes, steps the prop by hand and reads back
 * statuses, sounds, scores and pixels. The fixtures build on one another, each adding what the
 * next group needs. Level sets, sequences, audio and the playfield stack are global, so set-up and
 * tear-down clear them to keep one test's objects out of the next.
 */
#include "game/LevelProp.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "TestPlayerData.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/ABGlowTransition.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "game/LevelText.h"
#include "game/elements/ChainLightning.h"
#include "game/elements/MouseParty.h"
#include "game/elements/Trap.h"
#include "object/ObjectPointerProperty.h"
#include "platform/Keyboard.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/ABTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "script/PolygonProps.h"
#include "script/PropServices.h"

using namespace boardtest;

namespace {

// The grid type index used for board cells, definition cells and shape tiles alike. Sharing it
// means that a shape laid out at the origin at 0 degrees lies exactly on the board cells with the
// same u, v and w.
constexpr uint32_t kRhombuses = 6;

// The level prop with its audio and covering screen under the test's control.
class CTestLevel : public CPropTazelLevel {
 public:
  // Keeps the index in place of playing it. The indices are those a test hands to SetAudio, so
  // Plays(7) counts how often the event given sound 7 has occurred, over the whole life of the
  // prop.
  void PlayAudio(int32_t index) override { m_Played.push_back(index); }
  // Lets a test cover and uncover the level between two updates without building a real screen
  // above it.
  bool IsCoveredByScreen() override { return m_bCovered; }
  int Plays(int32_t index) const { return int(std::count(m_Played.begin(), m_Played.end(), index)); }
  std::vector<int32_t> m_Played;
  bool m_bCovered = false;
};

class CSilentAudio : public CAudio {
 public:
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams&) override {}
};

class CCountingStatement : public CStatement {
 public:
  explicit CCountingStatement(int* runs) : m_pRuns(runs) {}
  void Execute(ScriptExecutionContext&) override { ++*m_pRuns; }
  // Not owned: the counter must live as long as the statement can still run.
  int* m_pRuns;
};

// Carries a text and a trap for the level to work with. A test that needs one registers it with
// Hold under its key before the level starts.
class CManagerWithText : public CBoardManager {
 public:
  CPropTazelLevelText m_Text;
  CPropTazelTrap m_Trap;
};

// A current level set of one level; glyph cells of the "Rhombuses" tiling.
class LevelFixture : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // A game an earlier test ran leaves its sequences and audio named in the lists, unloaded.
    GetSequenceList().RemoveAll();
    GetAudioList().RemoveAll();
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    m_Set = new CPropTazelLevelSet;
    m_Level = new CPropTazelLevelStyleSheet;
    m_Set->InsertLevel(0, m_Level);
    GetLevelSetList().AddWithObject(m_Set, DString("Test"));
    m_Services.PlayGrid(int32_t(kRhombuses));
    m_Prop.SetPlayMode(true);
    // With the board at the origin a shape needs no offset to lie on its cells. The test that
    // moves the board to x 150 has to move its shape by the same 150.
    m_Prop.SetInitialPositionInt(CIntPair{0, 0});
  }
  // The playfield stack goes first, with the layers and the scores or strikes that tests left on
  // them, and the base fixture last, in the reverse of the order of set-up.
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    GetSequenceList().RemoveAll();
    BoardFixture::TearDown();
  }
  // Glyphs in the level and on the board, in play, all at the top of the board.
  void Glyphs(uint32_t count) {
    // The level gets its glyphs by naming the last of them as the edited one. The count must be at
    // least 1, since count - 1 is unsigned and would wrap round at 0.
    m_Level->SetRecentlyEditedGlyph(count - 1);
    m_Board.SetUpGlyphs(count);
    for (uint32_t g = 0; g < count; ++g) m_Board.GetGlyphStatus(g)->m_Status = GLYPH_EDIT_PLAY;
  }
  // A definition cell of glyph g.
  void Define(uint32_t glyph, uint32_t u, uint32_t v, uint32_t w, int32_t depth = 1) {
    // The cell goes into the level's definition, not onto the board. It becomes an open cell when
    // StartLevel runs, so definitions have to come before that call.
    auto* cell = new CTazelPrimitive;
    cell->SetGridPosition(kRhombuses, u, v, w);
    cell->SetPlayableDepth(depth);
    m_Level->GetGlyph(int32_t(glyph))->AddPrimitive(cell);
  }
  // A shape of the given tiles of cell (3, 3), laid out on the tiling.
  CPropTazelShape* Shape(std::initializer_list<uint32_t> tiles) {
    // The shape receives only a raw pointer to this sheet, so m_Sheets keeps the sheet alive after
    // the function returns. The shape itself is the caller's until a successful placement hands it
    // to the board.
    auto* sheet = new CPropTazelShapeStyleSheet;
    // Makes each ordinary placement worth 1 to the obelisk, so the tests can read the credit as a
    // count: three placements give 3.0.
    sheet->m_fObeliskSuccessPlacement = 1.0f;
    m_Sheets.emplace_back(sheet);
    for (uint32_t w : tiles)
      sheet->AddPrimitive(CreateBoardPrimitive(kRhombuses, 3, 3, w, PRIMITIVE_TRANSITION));
    auto* shape = new CPropTazelShape;
    shape->SetStyleSheetOverride(sheet);
    // Position and angle are set before BuildPrimitives because the tiles are laid out from them.
    // A shape moved later needs BuildPrimitives again, or its tiles stay where they were.
    shape->SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
    shape->BuildPrimitives();
    return shape;
  }
  CManagerWithText m_Services;
  CPropTazelLevelSet* m_Set = nullptr;
  CPropTazelLevelStyleSheet* m_Level = nullptr;
  CTestLevel m_Prop;
  std::vector<std::unique_ptr<CPropTazelShapeStyleSheet>> m_Sheets;
};

using FitTests = LevelFixture;

TEST_F(FitTests, DistanceAndAngleLimitsAreStrict) {
  Glyphs(1);
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  // A shape made from a cell lies on that cell, so its own position is the perfect fit from which
  // the offsets below are measured.
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  FPoint at;
  shape->GetPosition(at);
  // Each limit is approached from both sides: 2.9 pixels fits and 3.0 does not, 0.9 degrees fits
  // and 1.0 does not. A turn of 180.5 passes because a rhombus looks the same after half a turn,
  // which leaves an error of only 0.5; at 90 it does not match itself.
  const struct {
    float dx, angle;
    bool fits;
  } cases[] = {{2.9f, 0.0f, true},  {3.0f, 0.0f, false}, {0.0f, 0.9f, true},   {0.0f, 1.0f, false},
               {0.0f, -0.9f, true}, {2.9f, 0.9f, true},  {0.0f, 180.5f, true}, {0.0f, 90.0f, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CPropTazelLevel_SimpleTestShape(shape.get(), FPoint{at.x + c.dx, at.y}, c.angle), c.fits)
        << "dx " << c.dx << " angle " << c.angle;
}

TEST_F(FitTests, SymmetryOrderDecidesTheMatchingTurns) {
  Glyphs(1);
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  FPoint at;
  shape->GetPosition(at);
  CPropTazelShapePrimitiveStyleSheet* sheet = GetPrimitiveStyleSheetList().GetAt(PrimitiveStyle("Rhombus"));
  // The style sheet comes from a global list that other tests use too, so its order is put back at
  // the end. The checks in between are EXPECT and not ASSERT, because a failed ASSERT would return
  // before the restore.
  const uint32_t saved = sheet->m_SymmetryOrder;
  // Order n accepts a turn every 360 / n degrees. Order 4 gives steps of 90, so 269.5 is half a
  // degree off 270 and passes, while 45 lies midway between two steps. Order 1 leaves only the
  // full turn.
  sheet->m_SymmetryOrder = 4;
  for (float angle : {90.0f, 180.0f, 270.0f, 269.5f})
    EXPECT_TRUE(CPropTazelLevel_SimpleTestShape(shape.get(), at, angle)) << angle;
  EXPECT_FALSE(CPropTazelLevel_SimpleTestShape(shape.get(), at, 45.0f));
  sheet->m_SymmetryOrder = 1;
  EXPECT_FALSE(CPropTazelLevel_SimpleTestShape(shape.get(), at, 180.0f));
  EXPECT_TRUE(CPropTazelLevel_SimpleTestShape(shape.get(), at, 360.0f));
  sheet->m_SymmetryOrder = saved;
}

TEST_F(FitTests, TheFirstMatchFixesTheDepthForTheWholeShape) {
  Glyphs(1);
  // The last argument is the cell's depth. The shape's first tile meets depth 2 here and its
  // second tile meets depth 1 on the neighbouring cell, so the two tiles cannot agree until the
  // second cell is raised to 2.
  OpenCell(0, kRhombuses, 3, 3, 0, 2);
  CTazelPrimitive* shallow = OpenCell(0, kRhombuses, 3, 3, 1, 1);
  std::unique_ptr<CPropTazelShape> shape(Shape({0, 1}));
  EXPECT_FALSE(CPropTazelLevel_SimpleTestShape(shape.get(), FPoint{0, 0}, 0.0f));
  EXPECT_EQ(CPropTazelLevel_TestForTighterFit(shape.get(), FPoint{0, 0}, 0.0f, 100), -1);
  shallow->SetPlayableDepth(2);
  EXPECT_TRUE(CPropTazelLevel_SimpleTestShape(shape.get(), FPoint{0, 0}, 0.0f));
}

TEST_F(FitTests, AGlyphBelowThePlayAreaOffersNothing) {
  Glyphs(1);
  OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(Shape({0}));
  // The glyph's place on the board is its own y plus the scroll: 477 - 1 = 476 is still outside
  // the play area, and 477 - 2 = 475 is the first value inside it.
  m_Board.GetGlyphStatus(0)->m_Position.y = 477;
  m_Board.m_VerticalScroll = -1;  // 476: at the edge
  EXPECT_FALSE(CPropTazelLevel_SimpleTestShape(shape.get(), FPoint{0, 0}, 0.0f));
  // A refused placement leaves the shape with its caller, which is why the unique_ptr may go on
  // owning it.
  EXPECT_FALSE(m_Prop.PlaceFittedShape(shape.get(), false));
  m_Board.m_VerticalScroll = -2;
  EXPECT_TRUE(CPropTazelLevel_SimpleTestShape(shape.get(), FPoint{0, 0}, 0.0f));
}

// A board of whole cells of each tiling, every tile open: each cell is taken by some shape of
// the tiling's own play set at one of the angles a player turns it to, both by the drop and by
// the search's fit test.
TEST_F(FitTests, EveryCellOfEveryTilingTakesAShapeOfItsPlaySet) {
  // For each tiling this lays every shape of the play set, at each of its matching angles, with
  // its first tile on the cell in question. It stops trying as soon as both the drop and the
  // search have accepted one.
  for (uint32_t grid = 0; grid < GRID_TYPE_COUNT; ++grid) {
    const char* name = GetGridTypeNames().GetItemNameText(int32_t(grid));
    // A play set is found by the name of its tiling, so the two lists have to agree on names.
    CPropTazelShapePlaySet* set = GetShapePlaySetList().GetAt(GetShapePlaySetList().Find(name));
    ASSERT_NE(set, nullptr) << name;
    m_Services.PlayGrid(int32_t(grid));
    Glyphs(1);
    for (uint32_t u = 2; u < 5; ++u)
      for (uint32_t v = 2; v < 6; ++v)
        for (uint32_t w = 0; w < GetGridType(int32_t(grid))->GetTilesPerCell(); ++w)
          if (CTazelPrimitive* cell = CreateBoardPrimitive(grid, u, v, w, PRIMITIVE_UNDEFINED)) {
            // The probe only tells whether the tiling has a tile at these coordinates; it is null
            // where there is none. OpenCell then makes the cell that belongs to the board.
            delete cell;
            OpenCell(0, grid, u, v, w);
          }
    const auto& open = m_Board.m_GlyphOpen.GetAt(0)->m_Primitives;
    ASSERT_GT(open.m_Count, 0u) << name;
    for (uint32_t c = 0; c < open.m_Count; ++c) {
      CTazelPrimitive* cell = open.GetAt(c);
      const FPoint target = cell->GetPositionRef();
      bool dropped = false, searched = false;
      for (uint32_t i = 0; i < set->GetTotalShapeCount() && !(dropped && searched); ++i) {
        CPropTazelShapeStyleSheet* sheet = GetShapeStyleSheetList().GetAt(set->GetShape(i));
        ASSERT_NE(sheet, nullptr) << name;
        for (uint32_t a = 0; a < sheet->GetMatchingAngleCount(); ++a) {
          const float angle = sheet->GetMatchingAngle(a);
          CPropTazelShape shape;
          shape.SetStyleSheetIndex(set->GetShape(i));
          shape.SetAngleAndPosition(angle, FPoint{0.0f, 0.0f});
          shape.BuildPrimitives();
          // The shape is laid out twice. The first pass at the origin shows where its first tile
          // falls, and the second shifts the whole shape by the difference. With that tile at (10,
          // 5) and the cell at (100, 80), the shape goes to (90, 75).
          const FPoint laid = shape.GetPrimitive(0)->GetPositionRef();
          shape.SetAngleAndPosition(angle, FPoint{target.x - laid.x, target.y - laid.y});
          shape.BuildPrimitives();
          std::vector<CTazelPrimitive*> matched;
          FPoint snap;
          shape.MatchToOpenPrimitives(open, matched, snap);
          // A drop counts only when every tile found a cell and the first tile found this very
          // one; a match elsewhere on the board says nothing about the cell being tested.
          dropped = dropped || (matched.size() == shape.GetPrimitiveCount() && matched[0] == cell);
          // The search turns a shape laid out at 0 degrees about its position.
          shape.SetAngleAndPosition(0.0f, FPoint{0.0f, 0.0f});
          shape.BuildPrimitives();
          const FPoint d = shape.GetPrimitive(0)->GetPositionRef();
          // Degrees to radians, for the standard cosine and sine.
          const float r = angle * 0.017453292f;
          // Solves for the position at which the turned first tile lands on the target: the tile's
          // offset d is rotated by the angle and subtracted. With d = (10, 0) and 90 degrees the
          // rotated offset is (0, 10), so the point lies 10 below the target's y value.
          const FPoint point{target.x - (std::cos(r) * d.x - std::sin(r) * d.y),
                             target.y - (std::sin(r) * d.x + std::cos(r) * d.y)};
          searched = searched || CPropTazelLevel_SimpleTestShape(&shape, point, angle);
        }
      }
      EXPECT_TRUE(dropped) << name << " cell " << cell->GetGridU() << "," << cell->GetGridV() << ","
                           << cell->GetGridW() << " takes no shape of its set";
      EXPECT_TRUE(searched) << name << " cell " << cell->GetGridU() << "," << cell->GetGridV() << ","
                            << cell->GetGridW() << " fits no shape of its set";
    }
  }
}

TEST_F(FitTests, WithoutALevelNothingFits) {
  Glyphs(1);
  OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(Shape({0}));
  // The board keeps its open cell and only the current level goes, so the refusals below come from
  // the missing level and not from a lack of cells.
  GetLevelSetList().RemoveAll();
  EXPECT_FALSE(CPropTazelLevel_SimpleTestShape(shape.get(), FPoint{0, 0}, 0.0f));
  // Without a level the tighter-fit test answers 0, whereas a shape that does not fit, or one past
  // the limit, answers -1. Callers must not take the two for the same result.
  EXPECT_EQ(CPropTazelLevel_TestForTighterFit(shape.get(), FPoint{0, 0}, 0.0f, 100), 0);
  EXPECT_FALSE(m_Prop.PlaceFittedShape(shape.get(), false));
}

TEST_F(FitTests, TighterFitCountsOpenNeighboursAndStopsPastTheLimit) {
  Glyphs(1);
  // The template cell is only read for the coordinates of its neighbours. Opening each of them on
  // the board surrounds the shape's one tile with as many open cells as the tiling allows.
  const CTazelPrimitive* place = GetGridType(int32_t(kRhombuses))->GetTemplatePrimitive(3, 3, 0);
  ASSERT_NE(place, nullptr);
  OpenCell(0, kRhombuses, 3, 3, 0);
  uint32_t neighbours = 0;
  for (uint32_t i = 0; i < place->GetNeighbourCount(); ++i)
    if (const CTazelPrimitive* next = place->GetNeighbour(i)) {
      OpenCell(0, kRhombuses, next->GetGridU(), next->GetGridV(), next->GetGridW());
      ++neighbours;
    }
  // More than one neighbour keeps the last limit, neighbours - 1, above zero, so that the -1 there
  // comes from passing a real limit.
  ASSERT_GT(neighbours, 1u);
  std::unique_ptr<CPropTazelShape> shape(Shape({0}));
  EXPECT_EQ(CPropTazelLevel_TestForTighterFit(shape.get(), FPoint{0, 0}, 0.0f, 100), int32_t(neighbours));
  // The limit itself is still allowed. With four neighbours a limit of 4 answers 4, and a limit of
  // 3 answers -1.
  EXPECT_EQ(CPropTazelLevel_TestForTighterFit(shape.get(), FPoint{0, 0}, 0.0f, neighbours),
            int32_t(neighbours));
  EXPECT_EQ(CPropTazelLevel_TestForTighterFit(shape.get(), FPoint{0, 0}, 0.0f, neighbours - 1), -1);
}

TEST_F(FitTests, APartialMatchOnTheFirstGlyphRefusesThePlacement) {
  Glyphs(2);
  // The first glyph has only one of the two cells the shape needs and the second has both. The
  // placement settles on the first glyph that matches any tile, so the full match further on is
  // not tried while the first glyph is in play.
  OpenCell(0, kRhombuses, 3, 3, 0);
  OpenCell(1, kRhombuses, 3, 3, 0);
  OpenCell(1, kRhombuses, 3, 3, 1);
  std::unique_ptr<CPropTazelShape> shape(Shape({0, 1}));
  EXPECT_FALSE(m_Prop.PlaceFittedShape(shape.get(), false));
  EXPECT_EQ(m_Board.GetNumPlacedShapes(1), 0u);
  // A completed glyph is passed over, which lets the same shape reach the second glyph.
  m_Board.GetGlyphStatus(0)->m_Status = GLYPH_COMPLETE;
  EXPECT_TRUE(m_Prop.PlaceFittedShape(shape.get(), false));
  // The board holds the shape once it is placed, so the unique_ptr gives it up here; keeping it
  // would delete the shape twice.
  CPropTazelShape* placed = shape.release();
  EXPECT_EQ(m_Board.GetPlacedShape(1, 0), placed);
  EXPECT_EQ(placed->GetGlyphIndex(), 1u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(1), 0u);
  EXPECT_EQ(m_Board.GetNumClosedPrimitives(1), 2u);
  EXPECT_EQ(placed->GetPlacementStamp(), 1);
  EXPECT_EQ(m_Prop.GetPlacementEventID(), 2u);
}

TEST_F(FitTests, ShapePlacedPlaysOnlyWhileCellsRemainAndDeepCellsStayOpen) {
  Glyphs(1);
  // The first argument is the sound for a placed shape. The level fixture further down uses the
  // third and fourth, for a completed glyph and a completed level.
  m_Prop.SetAudio(7, 0, 0, 0);
  OpenCell(0, kRhombuses, 3, 3, 0, 2);
  OpenCell(0, kRhombuses, 3, 3, 1, 1);
  // The three placements in turn: tile 0 uses one of its cell's two layers, so both cells stay
  // open; tile 1 closes its cell; tile 0 again uses the last layer and closes the glyph. Only the
  // first two sound, hence two plays.
  EXPECT_TRUE(m_Prop.PlaceFittedShape(Shape({0}), false));
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 2u) << "a cell of depth 2 takes a second shape";
  EXPECT_EQ(m_Prop.Plays(7), 1);
  EXPECT_NEAR(m_Board.m_LastShapeAddedPosition.x, 0.0f, 0.01f);
  CPropTazelShape* second = Shape({1});
  EXPECT_TRUE(m_Prop.PlaceFittedShape(second, false));
  CPropTazelShape* third = Shape({0});
  EXPECT_TRUE(m_Prop.PlaceFittedShape(third, false));
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
  EXPECT_EQ(m_Prop.Plays(7), 2) << "the placement that closes the glyph is silent";
  EXPECT_EQ(GetGameManager().GetObelisk(), &m_Services.m_Obelisk) << "the fixture's own manager is not asked";
  EXPECT_EQ(m_Services.ObeliskSuccess(), 3.0f) << "each placement credits the obelisk";
}

TEST_F(FitTests, AMagicOnePrimitiveShapeScoresByTheDistinctNeighbours) {
  // The tilings' cells have at most five edge neighbours: the template cell gets six distinct
  // ones (one listed twice) for the test.
  const CTazelGridType* type = GetGridType(int32_t(kRhombuses));
  // This template is shared by everything that uses the tiling, so its neighbours are saved before
  // the change and put back afterwards.
  CTazelPrimitive* place = type->GetTemplatePrimitive(3, 3, 0);
  ASSERT_NE(place, nullptr);
  std::vector<CTazelPrimitive*> saved;
  for (uint32_t k = 0; k < place->GetNeighbourCount(); ++k) saved.push_back(place->GetNeighbour(k));
  place->ClearNeighbours();
  // Six different cells, u from 5 to 10. The first is then added a second time, so a score that
  // counted list entries would see seven and one that counts distinct cells sees six.
  for (int32_t u = 5; u < 11; ++u) place->AddNeighbour(type->GetTemplatePrimitive(u, 5, 0));
  place->AddNeighbour(type->GetTemplatePrimitive(5, 5, 0));
  Glyphs(1);
  auto* layout = new CPlayfieldLayout;
  auto* scores = new CPlayfieldLayer;
  layout->AddLayer(scores);
  // The floating score needs a layer on the stack to be added to, and the test reads it back from
  // there.
  GetPlayfieldStack().Push(layout);
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
  // Its kind would credit an ordinary placement.
  CPropTazelShapeStyleSheet* kind = shape->GetStyleSheet();
  ASSERT_NE(kind, nullptr);
  const float credit = kind->m_fObeliskSuccessPlacement;
  // With a credit of 1 on the kind, the 0 expected from the obelisk can only be due to the magic
  // flag passed to the placement.
  kind->m_fObeliskSuccessPlacement = 1.0f;
  // The result is kept and checked only after the kind's credit and the template's neighbours are
  // restored, since a failed ASSERT returns from the test at once.
  const bool placed = m_Prop.PlaceFittedShape(shape, true);
  kind->m_fObeliskSuccessPlacement = credit;
  place->ClearNeighbours();
  for (CTazelPrimitive* next : saved) place->AddNeighbour(next);
  ASSERT_TRUE(placed);
  EXPECT_EQ(FloatingScoresOn(scores), std::vector<int32_t>{4200});
  EXPECT_EQ(m_Services.ObeliskSuccess(), 0.0f) << "a magic shape is the obelisk's own";
}

// The three rhombuses of a hexagon touch each other: the strike between two of them goes
// straight across, one step and no open cell to fill.
TEST_F(FitTests, ChainLightningStrikesOnlyWithItsLayer) {
  Glyphs(1);
  for (uint32_t w = 0; w < 3; ++w) OpenCell(0, kRhombuses, 3, 3, w);
  OpenCell(0, kRhombuses, 1, 1, 0);  // keeps the glyph open
  // Each shape has a single tile, so the tile picked to carry the lightning is known in advance.
  auto marked = [&](std::initializer_list<uint32_t> tiles) {
    CPropTazelShape* shape = Shape(tiles);
    shape->PickChainLightningPrimitive();
    return shape;
  };
  auto strikes = [](CPlayfieldLayer* layer) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
      if (dynamic_cast<CPropTazelChainLightning*>(layer->GetProp(i))) ++count;
    return count;
  };
  CPropTazelShape* first = marked({0});
  ASSERT_NE(first->GetChainLightningIndex(), CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND);
  ASSERT_TRUE(m_Prop.PlaceFittedShape(first, false));
  // Two marked shapes now touch, which is all a strike needs apart from a layer to be drawn on.
  // Both keep their marks, ready for the third shape.
  CPropTazelShape* second = marked({1});
  ASSERT_TRUE(m_Prop.PlaceFittedShape(second, false));
  EXPECT_NE(second->GetChainLightningIndex(), CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND)
      << "no \"chain lightning\" layer, no strike";

  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layer->SetName(DString("Chain Lightning"));
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  // The strike's score floats up where the system mouse is.
  GetMouse()->SetPositionFromSystem(321, 234);
  // The position set from the system reaches the game's mouse on this update, so it must run
  // before the placement that reads it. The pair of calls after the placement puts the mouse back
  // for later tests.
  MouseParty::Update(0.0f);
  CPropTazelShape* third = marked({2});
  ASSERT_TRUE(m_Prop.PlaceFittedShape(third, false));
  GetMouse()->SetPositionFromSystem(0, 0);
  MouseParty::Update(0.0f);
  EXPECT_EQ(strikes(layer), 1u) << "the first strike ends the loop";
  // A strike spends the marks at both its ends. The third shape touches both earlier ones but
  // strikes only the first, so the second keeps its mark.
  EXPECT_EQ(third->GetChainLightningIndex(), CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND);
  EXPECT_EQ(first->GetChainLightningIndex(), CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND);
  EXPECT_NE(second->GetChainLightningIndex(), CPropTazelShape::CHAIN_LIGHTNING_NOT_FOUND);
  // (0 filled squared + 1 step) * 97, shown rounded.
  EXPECT_EQ(FloatingScoresOn(layer), std::vector<int32_t>{100});
  for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
    if (auto* score = dynamic_cast<CPropTazelFloatingScore*>(layer->GetProp(i))) {
      FPoint at;
      score->GetPosition(at);
      EXPECT_EQ(at.x, 321.0f);
      EXPECT_EQ(at.y, 234.0f);
    }
  EXPECT_EQ(m_Board.m_ChainLightningsUsed, 1u);
  EXPECT_EQ(m_Board.m_LightningFilled, 0u);
  EXPECT_EQ(m_Services.ObeliskSuccess(), 3.0f) << "the placements only: the strike filled nothing";
}

}  // namespace

namespace {

// A level of glyphs of two cells each (none for an empty glyph) on a 500 x 477 board.
class LevelPhases : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    // Added first so that it takes index 0, which stands for no sequence; the board's own sequence
    // then has a nonzero index.
    GetSequenceList().AddWithObject(new CBandSequence(1, 8, 8), DString("!None"));
    // One frame the size of a whole band, 500 by 477. Its red value of 10 is what the pixel checks
    // look for as bare board.
    GetSequenceList().AddWithObject(new CBandSequence(1, 500, 477), DString("Board"));
    GetSequenceList().AddWithObject(new CBandSequence(1, 8, 8), DString("boardedge"));  // the flip's edge
    m_Prop.SetBoardSequence(GetSequenceList().Find("Board"));
    m_Prop.SetAudio(0, 0, 3, 4);
    // The flip of the next glyph names its sounds.
    for (const char* name : {"!None", "AB Flip Start", "AB Flip Stop"})
      GetAudioList().AddWithObject(new CSilentAudio, DString(name));
  }
  void TearDown() override {
    // The base fixture's tear-down clears level sets and sequences but not audio, so the sounds
    // added here are removed here.
    GetAudioList().RemoveAll();
    LevelFixture::TearDown();
  }
  void Level(std::initializer_list<bool> glyphsWithCells) {
    // The list needs at least one entry, for the same unsigned reason as in Glyphs. Every glyph
    // with cells gets tiles 0 and 1 of cell (3, 3), exactly what Fill covers with one shape.
    m_Level->SetRecentlyEditedGlyph(uint32_t(glyphsWithCells.size()) - 1);
    uint32_t g = 0;
    for (bool cells : glyphsWithCells) {
      if (cells) {
        Define(g, 3, 3, 0);
        Define(g, 3, 3, 1);
      }
      ++g;
    }
    m_Prop.StartLevel();
  }
  int32_t Status(uint32_t glyph) { return m_Board.GetGlyphStatus(glyph)->m_Status; }
  // Updates until the glyph leaves the status (the burn reveal takes steps, not seconds).
  void RunWhile(uint32_t glyph, int32_t status, int limit = 5000) {
    // The limit keeps a glyph that never moves on from hanging the run. The loop then just ends,
    // and the caller's own check of the status reports it.
    for (int i = 0; i < limit && Status(glyph) == status; ++i) m_Prop.Update(0.1f);
  }
  // Updates until the reveal and the words are through.
  void RunReveal(uint32_t glyph) {
    // A filled glyph leaves play only when an update notices it, so up to two updates are allowed
    // for that. The second call ends as soon as the transition does, which is why callers update a
    // few times more to get past the words.
    RunWhile(glyph, GLYPH_EDIT_PLAY, 2);
    RunWhile(glyph, GLYPH_TRANSITION);
  }
  // Fills the first glyph in play.
  void Fill() { ASSERT_TRUE(m_Prop.PlaceFittedShape(Shape({0, 1}), false)); }
  // Asked only after a win; where none is expected the tests use Records(), which counts entries
  // without looking into one.
  uint32_t Successes() { return m_Player.Profile().GetLevelStats(0, 0)->m_Successes; }
  uint32_t Records() { return m_Player.Profile().m_LevelStats.m_Count; }
  // A win writes the player file; this one writes nothing.
  gametest::TestPlayerData m_Player;
};

TEST_F(LevelPhases, OneGlyphRunsThroughItsRevealToCompletionAndTheWinIsRecordedOnce) {
  int completions = 0;
  m_Prop.SetWhenLevelCompleted(new CCountingStatement(&completions));
  Level({true});
  ASSERT_EQ(m_Board.GetNumOpenPrimitives(0), 2u);
  m_Prop.Update(0.1f);
  EXPECT_EQ(Status(0), GLYPH_EDIT_PLAY);
  EXPECT_FALSE(m_Prop.IsBoardBusy());
  Fill();
  std::vector<int32_t> seen;
  for (int i = 0; i < 5000 && seen.size() < 6; ++i) {
    m_Prop.Update(0.1f);
    // A status is added only when it differs from the last one, so each stage appears once however
    // many updates it takes.
    if (seen.empty() || seen.back() != Status(0)) seen.push_back(Status(0));
    if (Status(0) == GLYPH_COMPLETE && i > 0 && seen.size() >= 3) {
      // Extra updates on a finished level show which effects repeat: the completion statement runs
      // again, while the sound and the recorded win must not.
      for (int more = 0; more < 3; ++more) m_Prop.Update(0.1f);
      break;
    }
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{GLYPH_TRANSITION, GLYPH_REVEAL_WORDS, GLYPH_COMPLETE}));
  EXPECT_TRUE(m_Prop.IsLevelComplete());
  EXPECT_TRUE(m_Prop.IsBoardBusy());
  EXPECT_EQ(m_Prop.Plays(3), 1) << "Glyph Completed";
  EXPECT_EQ(m_Prop.Plays(4), 1) << "Level Completed plays once per attempt";
  EXPECT_GE(completions, 2) << "the completion statement runs while the level stays uncovered";
  EXPECT_EQ(Successes(), 1u) << "one win per attempt";
  EXPECT_EQ(m_Player.Results(), (std::vector<int32_t>{LEVEL_RESULT_WON})) << "the win is kept as an attempt";
  EXPECT_EQ(GetGameManager().GetMode(), 1);

  // Starting again opens a new attempt, which may record its own win. The sounds counted so far
  // are kept, so the level's sound stands at 2 in the end.
  m_Prop.StartLevel();
  Fill();
  RunReveal(0);
  for (int i = 0; i < 4; ++i) m_Prop.Update(0.1f);
  EXPECT_EQ(Successes(), 2u) << "a new attempt wins again";
  EXPECT_EQ(m_Player.Results(), (std::vector<int32_t>{LEVEL_RESULT_WON, LEVEL_RESULT_WON}));
  EXPECT_EQ(m_Prop.Plays(4), 2);
}

TEST_F(LevelPhases, AnEmptyNextGlyphEndsTheLevelWithoutTheGlyphStatement) {
  int glyphCompletions = 0;
  m_Prop.SetWhenGlyphCompleted(new CCountingStatement(&glyphCompletions));
  // The second glyph has no cells to fill, so the level ends on the first glyph and the board
  // never scrolls.
  Level({true, false});
  Fill();
  RunReveal(0);
  for (int i = 0; i < 3; ++i) m_Prop.Update(0.1f);
  EXPECT_EQ(Status(0), GLYPH_COMPLETE);
  EXPECT_EQ(glyphCompletions, 0);
  EXPECT_TRUE(m_Prop.IsLevelComplete());
  EXPECT_EQ(m_Board.m_VerticalScroll, 0);
}

TEST_F(LevelPhases, ANextGlyphScrollsIntoPlayOnlyWhileNoScreenCoversTheLevel) {
  int glyphCompletions = 0;
  m_Prop.SetWhenGlyphCompleted(new CCountingStatement(&glyphCompletions));
  m_Services.Hold(KEY_PROP_LEVEL_TEXT, &m_Services.m_Text);
  m_Services.m_Text.m_fHoldAfterGlyphRevealed = 1e9f;  // its glyph words never done
  m_Services.m_Text.m_fHoldAfterLevelRevealed = 0.0f;
  Level({true, true});
  EXPECT_FALSE(m_Board.IsGlyphInPlay(1));
  Fill();
  RunReveal(0);
  for (int i = 0; i < 3; ++i) m_Prop.Update(0.1f);
  EXPECT_EQ(Status(0), GLYPH_REVEAL_WORDS) << "the reveal text holds the glyph";
  m_Services.m_Text.m_fHoldAfterGlyphRevealed = 0.0f;
  // The cover does not stop the words from ending or the glyph statement from running; it holds
  // the glyph just before the scroll, until the first update without a cover.
  m_Prop.m_bCovered = true;
  for (int i = 0; i < 3; ++i) m_Prop.Update(0.1f);
  EXPECT_EQ(Status(0), GLYPH_START_SCROLL);
  EXPECT_EQ(glyphCompletions, 1);
  m_Prop.m_bCovered = false;
  const uint32_t changes = m_Prop.GetBoardChangeCount();
  m_Prop.Update(0.1f);
  EXPECT_EQ(Status(0), GLYPH_FORCE_SCROLL);
  // The flip ends on a draw.
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  target.SetBlitMode(1);
  SetCurrentDirtyRectFrame(&target);
  for (int i = 0; i < 1000 && Status(0) == GLYPH_FORCE_SCROLL; ++i) {
    m_Prop.Update(0.05f);
    m_Prop.Draw();
  }
  EXPECT_EQ(Status(0), GLYPH_COMPLETE);
  // One band up: the board moves by the height of a glyph, which brings the second glyph to where
  // the first one was.
  EXPECT_EQ(m_Board.m_VerticalScroll, -477);
  EXPECT_GT(m_Prop.GetBoardChangeCount(), changes);
  EXPECT_TRUE(m_Board.IsGlyphInPlay(1));
  EXPECT_LT(m_Board.GetOpenPrimitive(1, 0)->GetPositionRef().y, 477.0f)
      << "the second glyph's cells moved up a band";
  EXPECT_FALSE(m_Prop.IsLevelComplete());
}

TEST_F(LevelPhases, ACoveredCompletedLevelWaitsToRecordItsWin) {
  m_Services.Hold(KEY_PROP_TRAP, &m_Services.m_Trap);
  static int s_Runs;
  m_Prop.SetWhenLevelCompleted(new CCountingStatement(&s_Runs));
  Level({true});
  m_Prop.Update(0.1f);
  EXPECT_TRUE(m_Services.m_Trap.IsEnabled()) << "the trap is active while the board is still";
  Fill();
  // Covered before the reveal, so the glyph completes while a screen is in front. The win and its
  // sound stay pending, and a single update after uncovering records it.
  m_Prop.m_bCovered = true;
  RunReveal(0);
  for (int i = 0; i < 3; ++i) m_Prop.Update(0.1f);
  EXPECT_TRUE(m_Prop.IsLevelComplete());
  EXPECT_FALSE(m_Services.m_Trap.IsEnabled());
  EXPECT_EQ(Records(), 0u);
  EXPECT_EQ(m_Prop.Plays(4), 0);
  m_Prop.m_bCovered = false;
  m_Prop.Update(0.1f);
  EXPECT_EQ(Successes(), 1u);
}

TEST_F(LevelPhases, WithoutAPlayerNothingIsRecorded) {
  m_Player.SetPlayer(false);
  Level({true});
  Fill();
  RunReveal(0);
  for (int i = 0; i < 3; ++i) m_Prop.Update(0.1f);
  EXPECT_TRUE(m_Prop.IsLevelComplete());
  EXPECT_EQ(Records(), 0u);
  EXPECT_TRUE(m_Player.Results().empty());
}

TEST_F(LevelPhases, SetPrimitiveDepthAtAnswersWhetherACellChanged) {
  // Depths are edited outside play mode. One call changes both the board's cell and the level's
  // definition, so the two stay in step, and the answer is true only when a cell really took a new
  // value.
  m_Prop.SetPlayMode(false);
  Level({true});
  CTazelPrimitive* cell = m_Board.GetOpenPrimitive(0, 0);
  ASSERT_NE(cell, nullptr);
  const FPoint at = cell->GetPositionRef();
  EXPECT_TRUE(m_Prop.SetPrimitiveDepthAt(3, at));
  EXPECT_EQ(cell->GetPlayableDepth(), 3);
  EXPECT_EQ(m_Level->GetGlyph(0)->GetPrimitive(0)->GetPlayableDepth(), 3);
  EXPECT_FALSE(m_Prop.SetPrimitiveDepthAt(3, at)) << "the same depth again";
  EXPECT_FALSE(m_Prop.SetPrimitiveDepthAt(2, FPoint{-500.0f, -500.0f})) << "no cell there";
}

using BoardCache = LevelPhases;

TEST_F(BoardCache, FramesTileTheBandFromTheTop) {
  GetSequenceList().AddWithObject(new CBandSequence(3, 40, 100), DString("Strips"));
  m_Prop.SetBoardSequence(GetSequenceList().Find("Strips"));
  CFrame band;
  band.Create(40, 477, 32);
  m_Prop.DrawBoardSequenceTiled(&band);
  // Three frames of 100 rows with red 10, 20 and 30 repeat down the band, so the frame for a row
  // is (y / 100) % 3. Row 350 gives 3 % 3 = 0, red 10 again; row 476, the last, gives 4 % 3 = 1,
  // red 20.
  const struct {
    int32_t y;
    uint8_t red;
  } rows[] = {{50, 10}, {150, 20}, {250, 30}, {350, 10}, {450, 20}, {476, 20}};
  for (const auto& row : rows) {
    CColor colour;
    ASSERT_TRUE(band.GetPixel(5, row.y, colour));
    EXPECT_EQ(colour.GetRed(), row.red) << "row " << row.y;
  }
  int32_t width, height;
  m_Prop.GetBoardSize(width, height);
  EXPECT_EQ(width, 40);
  // The size comes from the frames stacked once, 3 x 100, and not from the 477 rows of the band
  // they are tiled over.
  EXPECT_EQ(height, 300);
}

TEST_F(BoardCache, NoBoardSequenceNoBoard) {
  m_Prop.SetBoardSequence(0);
  Level({true});
  const CRect rect = m_Prop.GetBoardRect();
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_FALSE(m_Prop.IsPointOnBoard(FPoint{0.0f, 0.0f}));
  EXPECT_EQ(m_Prop.GetBoardCache(), nullptr);
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  // Starts from a clear grid, so any mark found afterwards must come from the prop's own update or
  // draw.
  target.ClearDirtyGrid();
  SetCurrentDirtyRectFrame(&target);
  m_Prop.LateUpdate(0.0f);
  m_Prop.Draw();
  EXPECT_FALSE(target.IsDirty(CDirtyRectFrame::DIRTY_MAIN));
}

TEST_F(BoardCache, OnlyChangedCellsAreRedrawnAndPassedOn) {
  Level({true});
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&target);
  m_Prop.LateUpdate(0.0f);
  CDirtyRectFrame* cache = m_Prop.GetBoardCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetWidth(), 500);
  // Two bands of 477, one above the other.
  EXPECT_EQ(cache->GetHeight(), 954);
  EXPECT_FALSE(cache->IsDirty(CDirtyRectFrame::DIRTY_MAIN));
  // The first update drew the whole board and marked it. Clearing those marks lets the next update
  // show whether an unchanged board adds new ones.
  target.ClearDirtyGrid();
  m_Prop.LateUpdate(0.0f);
  EXPECT_FALSE(target.IsDirty(CDirtyRectFrame::DIRTY_MAIN)) << "an unchanged board marks nothing";

  CPropTazelShape* shape = Shape({0, 1});
  ASSERT_TRUE(m_Prop.PlaceFittedShape(shape, false));
  m_Prop.LateUpdate(0.0f);
  std::vector<CRect> rects;
  target.VisitDirtyCells(rects, CDirtyRectFrame::DIRTY_MAIN);
  // Without a rectangle the loop below would pass with nothing checked.
  ASSERT_FALSE(rects.empty());
  const FPoint cell = m_Board.GetClosedPrimitive(0, 0)->GetPositionRef();
  for (const CRect& rect : rects) {
    EXPECT_LT(rect.right - rect.left, 200) << "only the shape's part of the board";
    EXPECT_LT(std::abs(rect.top - int32_t(cell.y)), 120);
  }
}

TEST_F(BoardCache, AScrollRedrawsTheWholeCache) {
  Level({true, true});
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  SetCurrentDirtyRectFrame(&target);
  m_Prop.LateUpdate(0.0f);
  CDirtyRectFrame* cache = m_Prop.GetBoardCache();
  m_Prop.ScrollBoard(-477);
  // No LateUpdate comes between the scroll and the check, because it would redraw the cache and
  // use up the marks that are being measured.
  m_Prop.ResetBoardCacheOffset();
  std::vector<CRect> rects;
  cache->VisitDirtyCells(rects, CDirtyRectFrame::DIRTY_MAIN);
  int32_t area = 0;
  for (const CRect& rect : rects) area += (rect.right - rect.left) * (rect.bottom - rect.top);
  EXPECT_GE(area, 500 * 954) << "every cell of the cache";
  EXPECT_EQ(cache->GetOffsetY(), 0);
}

TEST_F(BoardCache, TheCacheShowsTheOpenCellsAndTheBoardBehindThem) {
  Level({true});
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  target.SetBlitMode(1);
  SetCurrentDirtyRectFrame(&target);
  m_Prop.LateUpdate(0.0f);
  m_Prop.Draw();
  CColor board, open;
  // A corner far from the tiles of cell (3, 3), so only the board picture can show there.
  ASSERT_TRUE(target.GetPixel(490, 470, board));
  EXPECT_EQ(board.GetRed(), 10) << "the board picture";
  const FPoint cell = m_Board.GetOpenPrimitive(0, 0)->GetPositionRef();
  ASSERT_TRUE(target.GetPixel(int32_t(cell.x), int32_t(cell.y), open));
  EXPECT_NE(open.GetRed(), 10) << "an open cell over it";
}

}  // namespace

namespace {

// The play screen's board lies right of the belt: the whole band and the glyph's revealed
// picture land where the board is, not shifted by its position.
TEST_F(BoardCache, ABoardAwayFromTheOriginIsDrawnWholeWithItsRevealedPicture) {
  m_Prop.SetInitialPositionInt(CIntPair{150, 0});
  m_Prop.SetPosition(FPoint{150.0f, 0.0f});
  Level({true});
  auto* revealed = new CPropPolygonFilled;
  // The picture covers the full band in local coordinates, so a shift by the board's position
  // would leave a strip of it missing.
  revealed->SetInitialPositionInt(CIntPair{0, 0});
  revealed->GetPolygonRef().AppendPoints(std::vector<FPoint>{{0, 0}, {500, 0}, {500, 477}, {0, 477}}.data(),
                                         4);
  revealed->GetPolygonRef().Close();
  revealed->m_Color = CColor::CColorRGBA(0, 200, 0, 255);
  CPropTazelGlyphStyleSheet* glyph = m_Level->GetGlyph(0);
  glyph->AddProp(0, revealed);
  static_cast<CObjectPointerProperty*>(glyph->GetClassInfo()->FindProperty("Reveal"))
      ->SetPointer(glyph, new CABAlphaTransition);
  CDirtyRectFrame target;
  target.Create(800, 600, 32);
  target.SetBlitMode(1);
  SetCurrentDirtyRectFrame(&target);
  auto red = [&](int32_t x, int32_t y) {
    CColor colour;
    target.GetPixel(x, y, colour);
    return colour.GetRed();
  };
  m_Prop.LateUpdate(0.0f);
  m_Prop.Draw();
  // The board runs from x 150 to 650. The points 152 and 645 lie just inside its edges, and 148
  // and 652 just outside.
  for (int32_t x : {152, 400, 645}) EXPECT_EQ(red(x, 470), 10) << "board at x " << x;
  EXPECT_NE(red(148, 470), 10);
  EXPECT_NE(red(652, 470), 10);

  // Read before the placement, because a filled cell is no longer in the open list.
  const FPoint cell = m_Board.GetOpenPrimitive(0, 0)->GetPositionRef();
  CPropTazelShape* shape = Shape({0, 1});
  shape->SetAngleAndPosition(0.0f, FPoint{150.0f, 0.0f});
  shape->BuildPrimitives();
  ASSERT_TRUE(m_Prop.PlaceFittedShape(shape, false));
  RunReveal(0);
  m_Prop.LateUpdate(0.0f);
  m_Prop.Draw();
  CColor colour;
  target.GetPixel(int32_t(cell.x), int32_t(cell.y), colour);
  EXPECT_EQ(colour.GetGreen(), 200) << "the revealed picture over the glyph";
  // Close to the board's right edge and away from the cells, where a picture cut short by the
  // offset would not reach.
  target.GetPixel(640, 400, colour);
  EXPECT_EQ(colour.GetGreen(), 200);
}

}  // namespace

namespace {

// Reads red for 0 and green for any other value. A missing frame or a point outside it reads as 0,
// so a match with a nonzero value also shows that the frame exists.
uint8_t Channel(CFrameInterface* frame, int32_t x, int32_t y, int32_t which) {
  CColor c;
  if (!frame || !frame->GetPixel(x, y, c)) return 0;
  return which == 0 ? c.GetRed() : c.GetGreen();
}

// In the editor the preview runs between pictures of the edited glyph: backwards from its
// board to its revealed picture, forwards from that to the next glyph's board.
TEST_F(BoardCache, TheEditorPreviewPlaysBetweenTheGlyphsOwnPictures) {
  Level({true, true});
  m_Prop.SetPlayMode(false);
  auto* revealed = new CPropPolygonFilled;
  revealed->SetInitialPositionInt(CIntPair{0, 0});
  revealed->GetPolygonRef().AppendPoints(std::vector<FPoint>{{0, 0}, {500, 0}, {500, 477}, {0, 477}}.data(),
                                         4);
  revealed->GetPolygonRef().Close();
  revealed->m_Color = CColor::CColorRGBA(0, 200, 0, 255);
  m_Level->GetGlyph(0)->AddProp(0, revealed);
  for (int32_t g = 0; g < 2; ++g)
    for (const char* slot : {"Reveal", "Next Glyph"}) {
      CPropTazelGlyphStyleSheet* glyph = m_Level->GetGlyph(g);
      static_cast<CObjectPointerProperty*>(glyph->GetClassInfo()->FindProperty(slot))
          ->SetPointer(glyph, new CABAlphaTransition);
    }
  // The edited glyph decides which pictures the preview runs between, so it is set before each
  // start that depends on it.
  m_Level->SetRecentlyEditedGlyph(0);
  const FPoint first = m_Board.GetOpenPrimitive(0, 0)->GetPositionRef();
  const FPoint next = m_Board.GetOpenPrimitive(1, 0)->GetPositionRef();

  ASSERT_TRUE(m_Prop.StartEditorGlyphTransition(false));
  EXPECT_TRUE(m_Prop.IsTransitionPreviewShown());
  CFrameInterface* board = m_Prop.GetCopyFrame();
  EXPECT_EQ(Channel(board, 490, 470, 0), 10) << "the glyph's board";
  EXPECT_NE(Channel(board, int32_t(first.x), int32_t(first.y), 0), 10) << "with its open cells";
  EXPECT_EQ(Channel(m_Prop.GetRevealFrame(), 490, 470, 1), 200) << "to its revealed picture";
  EXPECT_EQ(Channel(m_Prop.GetBoardCache(), 490, 470, 0), 10) << "the first picture in the cache";

  // Going forwards swaps the roles: the revealed picture is now the starting one, in the cache,
  // and the copy frame holds the following glyph's board.
  ASSERT_TRUE(m_Prop.StartEditorGlyphTransition(true));
  CFrameInterface* following = m_Prop.GetCopyFrame();
  EXPECT_EQ(Channel(following, 490, 470, 0), 10) << "the revealed props are a band higher, out of sight";
  EXPECT_NE(Channel(following, int32_t(next.x), int32_t(next.y), 0), 10) << "the next glyph's cells";
  EXPECT_EQ(Channel(m_Prop.GetBoardCache(), 490, 470, 1), 200) << "from the revealed picture";

  m_Level->SetRecentlyEditedGlyph(1);
  EXPECT_FALSE(m_Prop.StartEditorGlyphTransition(true)) << "no glyph after the last";
  m_Prop.SetPlayMode(true);
  EXPECT_FALSE(m_Prop.StartEditorGlyphTransition(false)) << "editor only";
}

TEST_F(BoardCache, TheBoardQuestionsCountTheCurrentLevel) {
  // Two cells each in the first and third glyphs and none in the middle one: three glyphs, four
  // open cells, and two left after one shape fills the first.
  Level({true, false, true});
  EXPECT_EQ(m_Prop.GetNumGlyphsOfCurrentLevel(), 3u);
  EXPECT_EQ(m_Prop.GetTotalOpenPrimitives(), 4u);
  EXPECT_EQ(m_Prop.GetNumPlacedShapes(7), 0u);
  EXPECT_EQ(m_Prop.GetPlacedShape(0, 0), nullptr);
  CPropTazelShape* shape = Shape({0, 1});
  ASSERT_TRUE(m_Prop.PlaceFittedShape(shape, false));
  EXPECT_EQ(m_Prop.GetNumPlacedShapes(0), 1u);
  EXPECT_EQ(m_Prop.GetPlacedShape(0, 0), shape);
  EXPECT_EQ(m_Prop.GetTotalOpenPrimitives(), 2u);
}

// The glow transition glows against the board background of the level in play.
TEST_F(BoardCache, TheGlowStartsFromTheLevelsBoardBackground) {
  Level({true});
  GetGlowStyleSheetList().AddWithObject(new CABGlowTransitionStyleSheet, "Glow");
  CFrame a, b;
  a.Create(500, 477, 32);
  b.Create(500, 477, 32);
  CABGlowTransition glow;
  // The same transition object is started afresh each time, so its glow frames are prepared again
  // from whatever level is current at that moment.
  auto firstPass = [&] {
    glow.Start(&a, &b);
    glow.Update(0.0f);  // the first step only prepares the two glow frames
    return Channel(&glow.GetGlowFrameA(), 250, 300, 0);
  };
  EXPECT_EQ(firstPass(), 0) << "no level in play: black";
  SetGameManagerLevelProp(&m_Prop);
  EXPECT_EQ(firstPass(), 10);
  EXPECT_EQ(Channel(&glow.GetGlowFrameB(), 250, 300, 0), 10);
  // The global pointer refers to a member of this fixture and has to be cleared before the fixture
  // is destroyed. The style sheet list is global too and is emptied for the same reason.
  SetGameManagerLevelProp(nullptr);
  GetGlowStyleSheetList().RemoveAll();
}

}  // namespace
