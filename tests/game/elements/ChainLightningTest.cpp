/*
 * Checks a lightning strike between two marked cells on a small test board, and the path cost that
 * steers it. The fixture picks three template cells in a row, and each test opens or closes board
 * cells at those places to shape the route. A strike runs wholly inside a constructor, which
 * reports through reference arguments, so tests read the returned results and then the board's
 * open and placed counts.
 */
#include "game/elements/ChainLightning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/BoardPrimitive.h"
#include "game/BoardServices.h"
#include "game/BoardTestSupport.h"
#include "game/GridTypes.h"
#include "game/LevelProp.h"
#include "game/Shape.h"

using namespace boardtest;

namespace {

constexpr uint32_t kGrid = 0;

class ChainLightning : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    m_Board.SetUpGlyphs(1);
    // Three cells in a row: b touches a and c, c does not touch a.
    m_pA = GetGridType(kGrid)->GetTemplatePrimitive(5, 5, 0);
    m_pB = m_pA->GetNeighbour(0);
    // Takes the first neighbour of b that is neither a nor next to a, so any path from a to c
    // needs at least two steps.
    for (uint32_t k = 0; k < m_pB->GetNeighbourCount() && !m_pC; ++k) {
      const CTazelPrimitive* next = m_pB->GetNeighbour(k);
      bool touchesA = next == m_pA;
      for (uint32_t j = 0; j < m_pA->GetNeighbourCount(); ++j) touchesA |= m_pA->GetNeighbour(j) == next;
      if (!touchesA) m_pC = next;
    }
    // A fatal failure here makes the test framework skip the test body, so no test runs with a
    // null c.
    ASSERT_NE(m_pC, nullptr);
  }
  void TearDown() override {
    // The cost test leaves its closed cells published, so they are withdrawn before the base
    // fixture takes the board down.
    WithdrawChainLightningClosedCells();
    for (CPropTazelShape* shape : m_Markers) delete shape;
    BoardFixture::TearDown();
  }
  CTazelPrimitive* Open(const CTazelPrimitive* pattern) {
    return OpenCell(0, kGrid, pattern->GetGridU(), pattern->GetGridV(), pattern->GetGridW());
  }
  // Depth 0 marks the cell as filled; the crossing test checks that a strike leaves it at 0.
  void Close(CTazelPrimitive* cell) {
    cell->SetPlayableDepth(0);
    m_Board.ClosePrimitive(0, cell);
  }
  // A one-cell shape on the cell with its marker, not on the board itself.
  CPropTazelShape* Marker(CTazelPrimitive* cell) {
    CPropTazelShape* shape = CPropTazelShape::CreateFromPrimitive(cell);
    shape->SetGlyphIndex(0);
    shape->PickChainLightningPrimitive();
    m_Markers.push_back(shape);
    return shape;
  }
  struct SResult {
    // 99 stands for "not written": a field still at 99 after a strike was never set by it.
    uint32_t filled = 99, steps = 99;
    uint8_t found = 99;
  };
  SResult Strike(CPropTazelShape* a, CPropTazelShape* b, CPropTazelLevel* level = nullptr) {
    SResult r;
    CPropTazelChainLightning strike(a, b, &m_Board, level, 0, r.filled, r.steps, r.found);
    return r;
  }

  const CTazelPrimitive* m_pA = nullptr;
  const CTazelPrimitive* m_pB = nullptr;
  const CTazelPrimitive* m_pC = nullptr;
  std::vector<CPropTazelShape*> m_Markers;
};

TEST_F(ChainLightning, TheCostFavoursOpenCellsAndNeverStaysInPlace) {
  CTazelPrimitive* open = Open(m_pA);
  CTazelPrimitive* closed = Open(m_pB);
  Close(closed);
  const FPoint o = open->GetPositionRef(), c = closed->GetPositionRef();
  CChainLightningPathCost cost;
  EXPECT_FLOAT_EQ(cost.GetCost(o, c), 1.0f) << "nothing published";
  PublishChainLightningClosedCells(&m_Board, 0);
  // Points that round to the same whole position as a cell.
  auto near = [](const FPoint& p, float dx, float dy) {
    // Offsets must stay below one half to round back to the same whole number: 10.3 gives 10, and
    // 10 + 0.4 rounds to 10 again.
    return FPoint{std::round(p.x) + dx, std::round(p.y) + dy};
  };
  const FPoint nearC = near(c, 0.4f, -0.4f);
  // A single closed cell between open ones costs 1.0 - 0.9 = 0.1, the same as one open step, while
  // two in a row cost 1.0 + 5.0 - 0.9 = 5.1. A point 100 away from a cell matches no closed cell
  // and so counts as open.
  const struct {
    FPoint a, b;
    float cost;
    const char* name;
  } cases[] = {
      {near(o, -0.3f, 0.2f), near(o, 0.3f, 0.0f), 8999999488.0f, "same rounded position"},
      {c, nearC, 8999999488.0f, "same rounded closed position"},
      {c, FPoint{c.x + 100.0f, c.y}, -0.9f, "closed to open"},
      {o, nearC, 1.0f, "open to closed"},
      {o, FPoint{o.x + 100.0f, o.y}, 0.1f, "open to open"},
  };
  for (const auto& k : cases) EXPECT_FLOAT_EQ(cost.GetCost(k.a, k.b), k.cost) << k.name;
  // This cell is closed after the publishing, with no second publish, and the cost must still see
  // it. Index 1 relies on b having been closed first.
  Close(Open(m_pC));
  EXPECT_FLOAT_EQ(cost.GetCost(c, m_Board.GetClosedPrimitive(0, 1)->GetPositionRef()), 5.0f)
      << "closed to closed";
}

TEST_F(ChainLightning, NeighbouringMarkersFillTheirOpenCellsWithLightningPieces) {
  CTazelPrimitive* a = Open(m_pA);
  CTazelPrimitive* b = Open(m_pB);
  CPropTazelLevel level;
  const SResult r = Strike(Marker(a), Marker(b), &level);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.steps, 1u);
  EXPECT_EQ(r.filled, 2u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
  ASSERT_EQ(m_Board.GetNumPlacedShapes(0), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    CPropTazelShape* piece = m_Board.GetPlacedShape(0, i);
    ASSERT_EQ(piece->GetPrimitiveCount(), 1u);
    EXPECT_EQ(piece->GetPrimitive(0)->GetPrimitiveType(), PRIMITIVE_COMPLETE_8);
    EXPECT_EQ(piece->GetPlacementStamp(), static_cast<int32_t>(level.GetPlacementEventID()));
  }
}

TEST_F(ChainLightning, AStrikeCrossesFilledCellsAndFillsOnlyTheOpenOnes) {
  CTazelPrimitive* a = Open(m_pA);
  CTazelPrimitive* b = Open(m_pB);
  CTazelPrimitive* c = Open(m_pC);
  // Leaves b as a filled bridge: the path crosses it, but only a and c count as filled.
  Close(b);
  const SResult r = Strike(Marker(a), Marker(c));
  EXPECT_EQ(r.found, 1);
  EXPECT_GE(r.steps, 2u);
  EXPECT_EQ(r.filled, 2u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 0u);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 2u);
  EXPECT_EQ(b->GetPlayableDepth(), 0);
}

TEST_F(ChainLightning, WithoutAPathNothingIsFilledAndTheStepsStayUntouched) {
  // b is never opened here, so it is neither open nor closed on the board and cannot link a to c.
  CTazelPrimitive* a = Open(m_pA);
  CTazelPrimitive* c = Open(m_pC);
  const SResult r = Strike(Marker(a), Marker(c));
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.filled, 0u);
  EXPECT_EQ(r.steps, 99u);
  EXPECT_EQ(m_Board.GetNumOpenPrimitives(0), 2u);
  EXPECT_EQ(m_Board.GetNumPlacedShapes(0), 0u);
}

}  // namespace
