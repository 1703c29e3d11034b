/*
 * Checks how a play set sorts its shape kinds into priority groups and how those groups are read
 * back. Kinds added flat are grouped by primitive count, largest first, when the set is read from
 * a file or AfterRead is called. After that a kind can be reached by group and place, or by one
 * index running through the groups.
 */
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "core/FileOpen.h"

using namespace boardtest;

namespace {

class ShapePlaySets : public BoardFixture {
 protected:
  // A kind of n primitives in the shape list, made once per name.
  static int32_t Kind(const char* name, uint32_t primitives) {
    CShapeStyleSheetList& list = GetShapeStyleSheetList();
    const int32_t found = list.Find(name);
    // The list outlives a single test, and "Test Four D" is asked for by two of them. The
    // primitives argument counts only the first time a name is used.
    if (found >= 0) return found;
    auto* sheet = new CPropTazelShapeStyleSheet;
    for (uint32_t i = 0; i < primitives; ++i) sheet->AddPrimitive(CreateBoardPrimitive(6, 1, 1, i % 3, 2));
    return list.AddWithObject(sheet, DString(name));
  }
  static std::vector<int32_t> Groups(const CPropTazelShapePlaySet& set) {
    std::vector<int32_t> sizes;
    for (uint32_t g = 0; g < set.GetPriorityGroupCount(); ++g)
      sizes.push_back(int32_t(set.GetPriorityGroupSize(g)));
    return sizes;
  }
};

// Six additions give the groups {b5, e5}, {d4} and {a3, c3}. Within a group the order of adding is
// kept, and the second a3 is dropped, so the total is 5.
TEST_F(ShapePlaySets, FlatShapesJoinGroupsByDecreasingSize) {
  const int32_t a3 = Kind("Test Three A", 3), b5 = Kind("Test Five B", 5), c3 = Kind("Test Three C", 3);
  const int32_t d4 = Kind("Test Four D", 4), e5 = Kind("Test Five E", 5);
  CPropTazelShapePlaySet set;
  for (int32_t shape : {a3, b5, c3, d4, e5, a3}) set.AddFlatShape(shape);
  ASSERT_TRUE(set.SaveToFile(DString("flat.TazelShapePlaySet"), kOpenUnchangedName));
  CPropTazelShapePlaySet loaded;
  ASSERT_TRUE(loaded.LoadFromFile(DString("flat.TazelShapePlaySet"), kOpenUnchangedName));
  EXPECT_EQ(Groups(loaded), (std::vector<int32_t>{2, 1, 2}));
  EXPECT_EQ(loaded.GetPriorityGroupShape(0, 0), b5);
  EXPECT_EQ(loaded.GetPriorityGroupShape(0, 1), e5);
  EXPECT_EQ(loaded.GetPriorityGroupShape(1, 0), d4);
  EXPECT_EQ(loaded.GetPriorityGroupShape(2, 0), a3);  // the repeat is added once
  EXPECT_EQ(loaded.GetPriorityGroupShape(2, 1), c3);
  EXPECT_EQ(loaded.GetFlatShapeCount(), 0u);
  EXPECT_EQ(loaded.GetTotalShapeCount(), 5u);
}

TEST_F(ShapePlaySets, FlatShapesJoinTheGroupsAFileAlreadyHas) {
  const int32_t d4 = Kind("Test Four D", 4), f4 = Kind("Test Four F", 4), g6 = Kind("Test Six G", 6);
  CPropTazelShapePlaySet set;
  auto* fours = new CPropTazelShapePriorityGroup;
  fours->AddShape(d4);
  set.AddPriorityGroup(fours);
  set.AddFlatShape(f4);
  set.AddFlatShape(g6);
  // Calling AfterRead directly does the grouping without a file. The new group of size 6 goes in
  // front of the existing one, and f4 joins behind d4.
  set.AfterRead(nullptr);
  EXPECT_EQ(Groups(set), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(set.GetPriorityGroupShape(0, 0), g6);
  EXPECT_EQ(set.GetPriorityGroupShape(1, 1), f4);
}

// The null group keeps its place in the group count but adds nothing to the flat index. Index 2
// passes the two shapes of the first group and lands on 7; index 5 is past the end and gives 0.
TEST_F(ShapePlaySets, TheFlatIndexReadsTheGroupsInOrderSkippingEmptyPlaces) {
  CPropTazelShapePlaySet set;
  EXPECT_EQ(set.GetTotalShapeCount(), 0u);
  auto* first = new CPropTazelShapePriorityGroup;
  first->AddShape(3);
  first->AddShape(4);
  auto* third = new CPropTazelShapePriorityGroup;
  for (int32_t shape : {7, 8, 9}) third->AddShape(shape);
  set.AddPriorityGroup(first);
  set.AddPriorityGroup(nullptr);
  set.AddPriorityGroup(third);
  EXPECT_EQ(set.GetPriorityGroupCount(), 3u);
  EXPECT_EQ(set.GetTotalShapeCount(), 5u);
  EXPECT_EQ(set.GetShape(2), 7);
  EXPECT_EQ(set.GetShape(4), 9);
  EXPECT_EQ(set.GetShape(5), 0);
  EXPECT_EQ(set.GetPriorityGroupSize(1), 0u);
  EXPECT_EQ(set.GetPriorityGroupShape(1, 0), 0);
  EXPECT_EQ(set.GetPriorityGroupSize(3), 0u);
}

}  // namespace
