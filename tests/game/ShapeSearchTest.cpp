/*
 * Checks the search that decides which shape kinds can still be played on the open cells and where
 * a given shape fits best. Refresh weighs the kinds of the level's play set against the board and
 * gives the cells priorities; the counts and picks are read from that. The search reaches the
 * board through the level prop and click area on the playfield stack, so the fixture builds a
 * whole playfield before a test opens its cells.
 */
#include "game/ShapeSearch.h"

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "game/ClickArea.h"
#include "game/GlyphStyleSheet.h"
#include "game/LevelProp.h"
#include "game/LevelSet.h"
#include "game/LevelStyleSheet.h"
#include "playfield/PlayfieldLayer.h"

using namespace boardtest;

namespace {

constexpr uint32_t kRhombuses = 6;

// Shape kinds of the test: two rhombuses of cell (3, 3), and the lone rhombus.
int32_t TwoRhombusKind() {
  // The static runs its initializer once, so the kind is added to the shared list a single time
  // however many tests ask for it.
  static int32_t s_Kind = [] {
    auto* sheet = new CPropTazelShapeStyleSheet;
    CTazelPrimitive* first = CreateBoardPrimitive(kRhombuses, 3, 3, 0, PRIMITIVE_TRANSITION);
    sheet->m_OffsetToOrigin = {first->GetPositionRef().x / 28.0f, first->GetPositionRef().y / 28.0f};
    sheet->AddPrimitive(first);
    sheet->AddPrimitive(CreateBoardPrimitive(kRhombuses, 3, 3, 1, PRIMITIVE_TRANSITION));
    // With 0 as the only matching angle, the pair can lie on tiles 0 and 1 of a cell in just one
    // way.
    sheet->AddMatchingAngle(0.0f);
    return GetShapeStyleSheetList().AddWithObject(sheet, DString("Search Two Rhombuses"));
  }();
  return s_Kind;
}

// A play set of the groups given, each a list of kinds.
int32_t PlaySet(const char* name, std::initializer_list<std::initializer_list<int32_t>> groups) {
  // A set found here is returned as it is and the groups argument is ignored, so a name must go
  // with the same groups in each test that uses it.
  int32_t found = GetShapePlaySetList().Find(name);
  if (found > 0) return found;
  auto* set = new CPropTazelShapePlaySet;
  set->m_GridForSet = int32_t(kRhombuses);
  for (const auto& kinds : groups) {
    auto* group = new CPropTazelShapePriorityGroup;
    for (int32_t kind : kinds) group->AddShape(kind);
    set->AddPriorityGroup(group);
  }
  return GetShapePlaySetList().AddWithObject(set, DString(name));
}

class ShapeSearch : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    m_Lone = ShapeStyle("Single Rhombus");
    GetLevelSetList().SetSource(nullptr, "Resources/NoLevelSets", 0);
    GetLevelSetList().GetCount();
    auto* set = new CPropTazelLevelSet;
    m_Level = new CPropTazelLevelStyleSheet;
    m_Level->SetRecentlyEditedGlyph(0);
    set->InsertLevel(0, m_Level);
    GetLevelSetList().AddWithObject(set, DString("Test"));
    m_Manager.PlayGrid(int32_t(kRhombuses));
    auto* layout = new CPlayfieldLayout;
    auto* layer = new CPlayfieldLayer;
    m_Prop = new CPropTazelLevel;
    m_Prop->SetName(DString("play level"));
    m_Prop->SetPlayMode(true);
    layer->AddProp(m_Prop);
    m_pArea = AddClickAreaEverywhere(layer);
    layout->AddLayer(layer);
    // The search finds the level prop through this stack; without it FindClosest fails, as the
    // last test shows.
    GetPlayfieldStack().Push(layout);
    m_Board.SetUpGlyphs(1);
    m_Board.GetGlyphStatus(0)->m_Status = GLYPH_EDIT_PLAY;
  }
  // The stack and the level set list are shared, so they are emptied for the next test. m_Level,
  // m_Prop and m_pArea only borrow objects handed to them and must not be used afterwards.
  void TearDown() override {
    GetPlayfieldStack().Clear();
    GetLevelSetList().RemoveAll();
    BoardFixture::TearDown();
  }
  void Play(int32_t playSet) { m_Level->m_ShapeSetToPlay = uint32_t(playSet); }
  int32_t m_Lone = 0;
  CPropTazelLevelStyleSheet* m_Level = nullptr;
  CPropTazelLevel* m_Prop = nullptr;
  CPropTazelClickOnGlyphArea* m_pArea = nullptr;
  LargestPossibleShapeMagic m_Search;
};

TEST_F(ShapeSearch, UnchangedKeysSkipTheWeighing) {
  Play(PlaySet("Search Lone", {{m_Lone}}));
  OpenCell(0, kRhombuses, 3, 3, 0);
  m_Search.Refresh();
  m_Search.Refresh();
  EXPECT_EQ(m_Search.GetDetermineWeightsCount(), 1u);
  OpenCell(0, kRhombuses, 3, 3, 1);
  m_Search.Refresh();
  EXPECT_EQ(m_Search.GetDetermineWeightsCount(), 2u) << "another open cell";
  m_Board.m_VerticalScroll = -1;
  m_Search.Refresh();
  EXPECT_EQ(m_Search.GetDetermineWeightsCount(), 3u) << "a scroll";
  ASSERT_TRUE(
      m_Prop->PlaceFittedShape(CPropTazelShape::CreateFromPrimitive(m_Board.GetOpenPrimitive(0, 0)), false));
  // Placing took the open cells from 2 to 1 and this brings them back to 2. The number alone would
  // look unchanged, so the board change count has to trigger the new weighing.
  OpenCell(0, kRhombuses, 3, 3, 0);  // the same number of open cells again
  m_Search.Refresh();
  EXPECT_EQ(m_Search.GetDetermineWeightsCount(), 4u) << "the board change count";
}

// The lone rhombus fits 3 times, so excluding 2 leaves one and excluding 3 or more drops the kind.
// The list is reused between cases, so GetPlayable has to replace its contents. Exclusions do not
// affect CountPlacesForKind.
TEST_F(ShapeSearch, ExcludingAsManyAsFitDropsAKind) {
  Play(PlaySet("Search Lone", {{m_Lone}}));
  for (uint32_t w = 0; w < 3; ++w) OpenCell(0, kRhombuses, 3, 3, w);
  std::vector<int32_t> playable;
  const struct {
    int32_t excluded;
    bool kept;
  } cases[] = {{0, true}, {2, true}, {3, false}, {4, false}};
  for (const auto& c : cases) {
    const ShapeKindCounts exclusions{{m_Lone, c.excluded}};
    m_Search.GetPlayable(playable, &exclusions);
    EXPECT_EQ(playable.size(), c.kept ? 1u : 0u) << "excluded " << c.excluded;
  }
  EXPECT_EQ(m_Search.CountPlacesForKind(m_Lone), 3);
  EXPECT_EQ(m_Search.CountPlacesForKind(9999), 0);
}

// The priorities fit group index over group count minus one, which for a single group would be 0 /
// 0; the expected value is 0.
TEST_F(ShapeSearch, OnePriorityGroupMakesEveryFitTheBestAtPriorityZero) {
  const int32_t two = TwoRhombusKind();
  Play(PlaySet("Search One Group", {{two, m_Lone}}));
  CTazelPrimitive* a = OpenCell(0, kRhombuses, 3, 3, 0);
  OpenCell(0, kRhombuses, 3, 3, 1);
  m_Search.Refresh();
  EXPECT_EQ(m_Search.GetFitCounts(), m_Search.GetBestCounts());
  EXPECT_EQ(a->GetPriority(), 0.0f) << "one group: no division by zero";
  EXPECT_NE(m_Search.PickShapeMagic(2, nullptr), 0);
}

TEST_F(ShapeSearch, ALaterGroupIsBestOnlyWhereNoEarlierGroupFits) {
  const int32_t two = TwoRhombusKind();
  Play(PlaySet("Search Two Groups", {{two}, {m_Lone}}));
  CTazelPrimitive* a = OpenCell(0, kRhombuses, 3, 3, 0);
  CTazelPrimitive* alone = OpenCell(0, kRhombuses, 1, 1, 0);
  m_Search.Refresh();
  EXPECT_EQ(a->GetPriority(), 1.0f) << "the pair needs tile 1 open";
  OpenCell(0, kRhombuses, 3, 3, 1);
  m_Search.Refresh();
  EXPECT_EQ(a->GetPriority(), 0.0f);
  EXPECT_EQ(alone->GetPriority(), 1.0f);
  // The pair lies in one place but counts 2, the cells it covers. The lone rhombus would fit all
  // three cells, yet it counts only for the one the pair cannot reach.
  const ShapeKindCounts best = m_Search.GetBestCounts();
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0], std::make_pair(two, 2));
  EXPECT_EQ(best[1], std::make_pair(m_Lone, 1));
  SetClickAreaRect(m_pArea, 1000.0f, -100000.0f, 100000.0f, 100000.0f);
  // Opening another cell changes the keys, so that Refresh weighs again with the narrowed click
  // area.
  OpenCell(0, kRhombuses, 2, 2, 0);
  m_Search.Refresh();
  EXPECT_EQ(alone->GetPriority(), -1.0f) << "outside the click area";
  EXPECT_TRUE(m_Search.GetBestCounts().empty());
  EXPECT_EQ(m_Search.PickShapeMagic(2, nullptr), 0);
}

TEST_F(ShapeSearch, NoOpenCellsNothingToPlay) {
  Play(PlaySet("Search Lone", {{m_Lone}}));
  // The list starts with an entry, so returning early without clearing it would fail.
  std::vector<int32_t> playable{1};
  m_Search.GetPlayable(playable, nullptr);
  EXPECT_TRUE(playable.empty());
  EXPECT_EQ(m_Search.PickShapeMagic(2, nullptr), 0);
}

TEST_F(ShapeSearch, FindClosestStaysInsideTheClickArea) {
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  shape->SetAngleAndPosition(0.0f, FPoint{cell->GetPositionRef().x + 20.0f, cell->GetPositionRef().y});
  FPoint at;
  float angle = 0, cost = 0;
  ASSERT_TRUE(m_Search.FindClosest(shape.get(), at, 1.0f, angle, 99999.0f, cost));
  EXPECT_NEAR(at.x, cell->GetPositionRef().x, 0.01f);
  EXPECT_NEAR(cost, 20.0f, 0.01f);
  // The area now begins one pixel to the right of the cell's position. With no place left, the
  // cost comes back as the limit passed in.
  SetClickAreaRect(m_pArea, cell->GetPositionRef().x + 1.0f, -100000.0f, 100000.0f, 100000.0f);
  EXPECT_FALSE(m_Search.FindClosest(shape.get(), at, 1.0f, angle, 99999.0f, cost)) << "it would fit, outside";
  EXPECT_FLOAT_EQ(cost, 99999.0f);
  FPoint tight;
  EXPECT_FALSE(m_Search.FindTightest(shape.get(), tight, angle));
}

// Both angles cost the same here, 0 being tried before 180. FindClosest replaces its result only
// for a lower cost, while FindTightest also does so for an equal one.
TEST_F(ShapeSearch, ClosestKeepsTheFirstTieTightestTheLast) {
  CTazelPrimitive* cell = OpenCell(0, kRhombuses, 3, 3, 0);
  std::unique_ptr<CPropTazelShape> shape(CPropTazelShape::CreateFromPrimitive(cell));
  FPoint at;
  float angle = 0, cost = 0;
  // The rhombus's half turn lands on the same place at the same cost without an angle cost.
  ASSERT_TRUE(m_Search.FindClosest(shape.get(), at, 0.0f, angle, 99999.0f, cost));
  EXPECT_FLOAT_EQ(angle, 0.0f);
  ASSERT_TRUE(m_Search.FindTightest(shape.get(), at, angle));
  EXPECT_FLOAT_EQ(angle, 180.0f);
  GetPlayfieldStack().Clear();
  EXPECT_FALSE(m_Search.FindClosest(shape.get(), at, 0.0f, angle, 99999.0f, cost)) << "no level prop";
}

}  // namespace
