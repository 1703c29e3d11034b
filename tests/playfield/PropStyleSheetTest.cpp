/*
 * Checks how a prop settles on a style sheet of the class it requires, how an expression counts
 * the props that use a sheet, and how the style sheet lists are registered. Two sheet classes that
 * differ in nothing but their class info, and a prop that accepts one of them, are enough to
 * provoke a mismatch. Sheets live in a global list and props refer to them by index, so the
 * fixture fills the list before each test and empties it afterwards.
 */
#include "script/PropStyleSheet.h"

#include <gtest/gtest.h>

#include "game/ABGlowTransition.h"
#include "object/ListRegistry.h"
#include "playfield/ABBurnTransition.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"

namespace {

class CRoundSheet : public CPropStyleSheet {
  DECLARE_CLASS_INFO(CRoundSheet, CPropStyleSheet)
 public:
  // Each class in this hierarchy sets up its own properties in its constructor and takes them down
  // in its destructor, so the two calls must stay paired.
  CRoundSheet() { ConstructOwnProperties(); }
  ~CRoundSheet() override { DestructOwnProperties(); }
};
IMPLEMENT_CLASS(CRoundSheet, 1.0f, nullptr);

class CSquareSheet : public CPropStyleSheet {
  DECLARE_CLASS_INFO(CSquareSheet, CPropStyleSheet)
 public:
  CSquareSheet() { ConstructOwnProperties(); }
  ~CSquareSheet() override { DestructOwnProperties(); }
};
IMPLEMENT_CLASS(CSquareSheet, 1.0f, nullptr);

class CSquareProp : public CPropStyleSheeted {
  DECLARE_CLASS_INFO(CSquareProp, CPropStyleSheeted)
 public:
  CSquareProp() { ConstructOwnProperties(); }
  ~CSquareProp() override { DestructOwnProperties(); }
  // SetStyleSheetIndex measures a sheet against this class, so a CRoundSheet is refused.
  ClassInfo* GetRequiredStyleSheetClass() override { return CSquareSheet::SGetClassInfo(); }
};
IMPLEMENT_CLASS(CSquareProp, 1.0f, nullptr);

class StyleSheetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& list = GetPropStyleSheetList();
    list.AddWithObject(new CRoundSheet, "Round A");
    list.AddWithObject(new CRoundSheet, "Round B");
    list.AddWithObject(new CSquareSheet, "Square");
  }
  void TearDown() override {
    // The layout's props go before the sheets they refer to.
    GetPlayfieldStack().Clear();
    GetPropStyleSheetList().RemoveAll();
  }
};

}  // namespace

TEST_F(StyleSheetFixture, IndexesPastTheCountAndSheetsOfTheWrongClass) {
  CSquareProp prop;
  const int32_t square = GetPropStyleSheetList().Find("Square");
  EXPECT_EQ(prop.SetStyleSheetIndex(static_cast<uint32_t>(square)), static_cast<uint32_t>(square));
  // A sheet of the wrong class switches to the first right one.
  EXPECT_EQ(prop.SetStyleSheetIndex(static_cast<uint32_t>(GetPropStyleSheetList().Find("Round B"))),
            static_cast<uint32_t>(square));
  // Past the count: 0, whose sheet is of the wrong class, so again the first right one.
  EXPECT_EQ(prop.SetStyleSheetIndex(99), static_cast<uint32_t>(square));
  GetPropStyleSheetList().RemoveAll();
  GetPropStyleSheetList().AddWithObject(new CRoundSheet, "Only");
  // No sheet of the required class is left, so the search finds nothing and the index stays at 0,
  // although that sheet is a CRoundSheet.
  EXPECT_EQ(prop.SetStyleSheetIndex(99), 0u);
}

TEST_F(StyleSheetFixture, TheExpressionCountsThePropsOfASheet) {
  auto* layout = new CPlayfieldLayout;
  auto* layer = new CPlayfieldLayer;
  layout->AddLayer(layer);
  GetPlayfieldStack().Push(layout);
  const auto square = static_cast<uint32_t>(GetPropStyleSheetList().Find("Square"));
  CExpressionNumberOfPropsUsingStyleSheet count;
  count.m_StyleSheet = square;
  CExpressionValue value;
  // No prop is passed, as the count is taken over the layout on the stack and not relative to a
  // prop.
  CExpression::EvaluateForProp(&count, value, nullptr, 0.0f);
  EXPECT_EQ(value.GetText().Compare(DString("0")), 0);
  for (int i = 0; i < 2; ++i) {
    auto* prop = new CSquareProp;
    prop->SetStyleSheetIndex(square);
    layer->AddProp(prop);
  }
  CExpression::EvaluateForProp(&count, value, nullptr, 0.0f);
  EXPECT_EQ(value.GetText().Compare(DString("2")), 0);
}

TEST(StyleSheetLists, CarryTheirTypesAndFoldersForTheStartUp) {
  struct Case {
    CResourceListBase* list;
    const char* type;
    const char* folder;
  };
  // The burn and the glow list share a folder, so the type name is what tells them apart.
  const Case cases[] = {
      {&GetPropStyleSheetList(), "PropStyleSheet", "Resources/PropStyleSheets"},
      {&GetBurnStyleSheetList(), "ABBurnTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets"},
      {&GetGlowStyleSheetList(), "ABGlowTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.list->GetTypeList(), c.type);
    CListRegistryEntry* entry = GetListRegistry().FindEntryForList(c.list);
    // Stops the test here, since the next line reads through the entry.
    ASSERT_NE(entry, nullptr) << c.type;
    EXPECT_STREQ(entry->m_FolderName.GetText(), c.folder);
  }
}
