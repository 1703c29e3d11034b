/*
 * Writes the board tests' content into the fixture's folder and reads it back through the style
 * sheet classes and through fresh lists, checking that the files, the shared lists in memory and
 * the indices linking them agree. Further tests check the shared lists' type names, the answers of
 * the player profile and the game manager, and that the board classes can be created by name. The
 * tests that read files write them first, as the loads depend on that step.
 */
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "TestPlayerData.h"
#include "core/FileOpen.h"
#include "object/ClassList.h"

using namespace boardtest;

namespace {

class BoardContent : public BoardFixture {};

TEST_F(BoardContent, WrittenContentReadsBack) {
  ASSERT_TRUE(WriteBoardContent(DString(m_Folder.Path().c_str())));
  const char* kinds[] = {"Kite",
                         "Square",
                         "Triangle Equillateral",
                         "Square B",
                         "Triangle Isosceles A",
                         "Rhombus B",
                         "Pentagon",
                         "Triangle Isosceles B",
                         "Triangle Equillateral B",
                         "Rhombus"};
  // Each primitive comes with a shape made of it alone: Kite pairs with Single Kite. The link is
  // checked both ways, the primitive's sheet holding the shape's index and the shape's one
  // primitive holding the sheet's.
  for (const char* kind : kinds) {
    const std::string path =
        std::string("Resources/ShapePrimitiveStyleSheets/") + kind + ".TazelShapePrimitiveStyleSheet";
    ASSERT_TRUE(m_Folder.Exists(path)) << kind;
    CPropTazelShapePrimitiveStyleSheet sheet;
    ASSERT_TRUE(sheet.LoadFromFile(DString(m_Folder.File(path).c_str()), kOpenUnchangedName)) << kind;
    EXPECT_GE(sheet.GetPointCount(), 3u) << kind;
    const std::string shapeName = std::string("Single ") + kind;
    EXPECT_EQ(sheet.m_CorrespondingShapeStyle, ShapeStyle(shapeName.c_str())) << kind;
    CPropTazelShapeStyleSheet shape;
    ASSERT_TRUE(shape.LoadFromFile(
        DString(m_Folder.File("Resources/ShapeStyleSheets/" + shapeName + ".TazelShapeStyleSheet").c_str()),
        kOpenUnchangedName))
        << kind;
    ASSERT_EQ(shape.GetPrimitiveCount(), 1u) << kind;
    EXPECT_EQ(shape.GetPrimitive(0)->GetStyleSheetIndex(), PrimitiveStyle(kind)) << kind;
    EXPECT_GT(shape.GetMatchingAngleCount(), 0u) << kind;
  }

  CPropTazelShapePrimitiveStyleSheet rhombus;
  ASSERT_TRUE(rhombus.LoadFromFile(
      DString(
          m_Folder.File("Resources/ShapePrimitiveStyleSheets/Rhombus.TazelShapePrimitiveStyleSheet").c_str()),
      kOpenUnchangedName));
  ASSERT_EQ(rhombus.GetPointCount(), 4u);
  // Pairs of angle in degrees and distance from the centre. The long half diagonal is about 1.732
  // times the short one, which makes the sides about 0.992, twice the short half: a rhombus with
  // corners of 60 and 120 degrees.
  const float expected[4][2] = {{0, 0.4961f}, {90, 0.8593f}, {180, 0.4961f}, {270, 0.8593f}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(rhombus.GetPoint(i)->m_fAngle, expected[i][0]);
    EXPECT_FLOAT_EQ(rhombus.GetPoint(i)->m_fLength, expected[i][1]);
  }
  // A half turn puts 0 on 180 and 90 on 270 with equal lengths, while a quarter turn would put
  // 0.4961 on 0.8593, so two positions match.
  EXPECT_EQ(rhombus.GetSymmetryOrder(), 2u);

  CPropTazelShapePlaySet kites;
  ASSERT_TRUE(kites.LoadFromFile(
      DString(m_Folder.File("Resources/ShapePlaySets/Kites.TazelShapePlaySet").c_str()), kOpenUnchangedName));
  EXPECT_EQ(kites.m_GridForSet, 0);
  EXPECT_EQ(kites.GetShape(0), ShapeStyle("Single Kite"));
}

TEST_F(BoardContent, TheListsStartWithNone) {
  ASSERT_TRUE(WriteBoardContent(DString(m_Folder.Path().c_str())));
  CShapeStyleSheetList shapes("TazelShapeStyleSheet");
  shapes.SetSource(nullptr, "Resources/ShapeStyleSheets", 0);
  // The ten Single shapes and !None already make eleven entries.
  ASSERT_GT(shapes.GetCount(), 10);
  EXPECT_STREQ(shapes.GetItemNameText(0), "!None");
  CShapePlaySetList sets("TazelShapePlaySet");
  sets.SetSource(nullptr, "Resources/ShapePlaySets", 0);
  ASSERT_EQ(sets.GetCount(), 8);
  EXPECT_STREQ(sets.GetItemNameText(0), "!None");
  // In memory the lists hold the same order.
  EXPECT_STREQ(GetShapeStyleSheetList().GetItemNameText(0), "!None");
  for (int32_t i = 0; i < sets.GetCount(); ++i)
    EXPECT_STREQ(sets.GetItemNameText(i), GetShapePlaySetList().GetItemNameText(i));
}

TEST_F(BoardContent, SetUpStepsNameTheListsFolders) {
  CShapePlaySetList& list = GetShapePlaySetList();
  // The type name is also the extension of the files, as in Kites.TazelShapePlaySet.
  EXPECT_STREQ(list.GetTypeList(), "TazelShapePlaySet");
  EXPECT_STREQ(GetPrimitiveStyleSheetList().GetTypeList(), "TazelShapePrimitiveStyleSheet");
  EXPECT_STREQ(GetShapeStyleSheetList().GetTypeList(), "TazelShapeStyleSheet");
}

TEST_F(BoardContent, TheProfileAndTheManagerAnswerAsTheGameWill) {
  gametest::TestPlayers players;
  GetGameManager().SetLevelSetIndex(4);
  EXPECT_EQ(GetGameManager().GetLevelSetIndex(), 4);
  // The value set through the manager must turn up in the player's profile, so the two cannot keep
  // separate copies that drift apart.
  EXPECT_EQ(players.Variable("level set"), 4);
  EXPECT_EQ(players.Variable("rank"), 0);
  CPlayerLevelStats* stats = players.Profile().GetLevelStats(1, 2);
  EXPECT_TRUE(stats->IsLocked()) << "a level met for the first time is locked";
  stats->Unlock();
  EXPECT_TRUE(players.Profile().GetLevelStats(1, 2)->IsNotLocked());
  // Asking again for the same pair gives the same record, so an unlock made through the pointer
  // lasts.
  EXPECT_EQ(players.Profile().GetLevelStats(1, 2), stats);
  EXPECT_FLOAT_EQ(GetGameManager().GetBoardScale(), 28.0f);
  m_Manager.SetObelisk(false);
  m_Manager.SetLevelProp(false);
  // With the obelisk and the level prop switched off in the fixture's manager, the answers are -1
  // and null.
  EXPECT_EQ(GetGameManager().GetCurrentGridType(), -1);
  EXPECT_EQ(GetGameManager().GetObelisk(), nullptr);
}

}  // namespace

namespace {

TEST(BoardClasses, EveryBoardClassIsCreatedByName) {
  const char* names[] = {"CTazelPrimitivePoint",     "CPropTazelShapePrimitiveStyleSheet",
                         "CTazelPrimitive",          "CGlyphStatus",
                         "CGameBoardOpenPrimitives", "CGameBoardClosedPrimitives",
                         "CGameBoardPlacedShapes",   "CPropTazelShapeStyleSheet",
                         "CPropTazelShape",          "CPropTazelShapePriorityGroup",
                         "CPropTazelShapePlaySet"};
  for (const char* name : names) {
    ClassInfo* info = GetClassList()->Find(name);
    ASSERT_NE(info, nullptr) << name;
    std::unique_ptr<CObject> object(info->CreateObject());
    ASSERT_NE(object, nullptr) << name;
    EXPECT_STREQ(object->GetClassInfo()->GetName(), name);
  }
  // The board records are plain objects filed under the statements.
  for (const char* name : {"CGlyphStatus", "CGameBoardOpenPrimitives", "CGameBoardPlacedShapes"}) {
    // The result needs no null check: the loop above has already found these three names, and its
    // ASSERT ends the test otherwise.
    ClassInfo* info = GetClassList()->Find(name);
    EXPECT_TRUE(info->IsDerivedFrom(CStatement::SGetClassInfo())) << name;
    EXPECT_STREQ(info->GetCategory().GetText(), "Tazel") << name;
  }
}

}  // namespace
