// Rows of the container kinds: arrays (count, slot buttons, elements, new slot), embedded
// objects (their rows under the owner's label) and attached dynamic properties.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "editor/ArrayEditors.h"
#include "editor/PropertyEditors.h"
#include "editor/PropertyWindow.h"
#include "object/ArrayProperty.h"
#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/StringProperty.h"
#include "ui/Button.h"
#include "ui/ScreenWindow.h"
#include "ui/TextEdit.h"

namespace containertest {

// Embedded in CBag, so its one property shows up in the bag's window as "Level Score:".
class CScore : public CObject {
  DECLARE_CLASS_INFO(CScore, CObject)
 public:
  CScore() { ConstructOwnProperties(); }
  ~CScore() override { DestructOwnProperties(); }
  int32_t m_Score = 0;

 private:
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(
        new CIntProperty("Score", PROPERTY_OFFSET(CScore, m_Score), 4, 0, kPropertyShown, 0, nullptr, 0, 0));
  }
};

// The array is three plain members, a count, a capacity and an element pointer, which the
// ArrayProperty reaches by offset. The class never allocates the elements itself; a test calls
// SetCount for that.
class CBag : public CObject {
  DECLARE_CLASS_INFO(CBag, CObject)
 public:
  CBag() { ConstructOwnProperties(); }
  ~CBag() override { DestructOwnProperties(); }
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
  int32_t* m_pValues = nullptr;
  CScore m_Level;

 private:
  static void RegisterProperties(ClassInfo* info) {
    // The inner property describes one element at offset 0 of its slot. Its name with the slot
    // number counted from one makes the row labels, such as "Value 2:" for slot 1.
    info->AddProperty(new ArrayProperty(
        "Values", PROPERTY_OFFSET(CBag, m_Count), 4, PROPERTY_OFFSET(CBag, m_Capacity), 4,
        PROPERTY_OFFSET(CBag, m_pValues), sizeof(int32_t*), "m_pValues", true,
        new CIntProperty("Value", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0), kPropertyShown, nullptr));
    info->AddProperty(new CEmbeddedObjectProperty("Level", PROPERTY_OFFSET(CBag, m_Level), sizeof(CScore), 0,
                                                  CScore::SGetClassInfo(), kPropertyShown));
  }
};

IMPLEMENT_CLASS(CScore, 1.0f, &CScore::RegisterProperties);
IMPLEMENT_CLASS(CBag, 1.0f, &CBag::RegisterProperties);

class ContainerRows : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
    ClearPropertyHistory();
  }
  void TearDown() override {
    // A window the test left open is destroyed first, so that the next call can delete it while
    // the root and the font still exist.
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    root.CloseChildren();
    CJWindow::SetDefaultFont(nullptr);
  }
  // Matches the whole label, colon included, and skips rows without a label window. The first
  // match decides: if that row is not a T the result is null, just as when no label matches.
  template <typename T>
  T* Find(const char* label) {
    for (CPropertyEditor* row : GetCurrentPropertyWindow()->GetRows()) {
      CJWindow* l = row->GetLabelWindow();
      if (l && std::string(l->GetTitleText()) == label) return dynamic_cast<T*>(row);
    }
    return nullptr;
  }
  CTestFont font;
  CScreenWindow root{nullptr, nullptr};  // where property windows open
  testsupport::TempDataFolder folder;
};

}  // namespace containertest

using namespace containertest;

TEST_F(ContainerRows, ArraySlotsAreDeletedInsertedAndAppendedWithTheSlotSelected) {
  CBag bag;
  auto* values = static_cast<ArrayProperty*>(CBag::SGetClassInfo()->FindProperty("Values"));
  // SetCount makes room for the elements, so it has to come before the two writes through
  // m_pValues.
  values->SetCount(&bag, 2);
  bag.m_pValues[0] = 10;
  bag.m_pValues[1] = 20;
  OpenPropertyWindow(&bag, &bag);
  auto* count = Find<CArrayCountEditor>("Values Count:");
  ASSERT_NE(count, nullptr);
  EXPECT_STREQ(count->GetCountText()->GetTitleText(), "2");
  ASSERT_NE(Find<CIntPropertyEditor>("Value 1:"), nullptr);
  ASSERT_NE(Find<CIntPropertyEditor>("Value 2:"), nullptr);
  auto* fresh = Find<CArrayNewSlotEditor>(" ");
  ASSERT_NE(fresh, nullptr);
  EXPECT_STREQ(fresh->GetButton()->GetTitleText(), "<new value slot>");
  // No slot selected: the slot buttons are off.
  EXPECT_FALSE(count->GetDeleteButton()->IsEnabled());

  // Select the second slot's row, then delete it: one left, selected.
  GetCurrentPropertyWindow()->FocusRow(Find<CPropertyEditor>("Value 2:"));
  // Slots count from zero, so the row "Value 2:" is slot 1.
  EXPECT_EQ(count->GetSelectedSlot(), 1);
  // The button's enabled state is read only after an Update, while the selected slot is already
  // known before it.
  GetCurrentPropertyWindow()->Update(0.0f);
  EXPECT_TRUE(count->GetDeleteButton()->IsEnabled());
  EXPECT_TRUE(count->OnControlEvent(count->GetDeleteButton(), 0));
  // Taking slot 1 out of {10, 20} leaves {10}, and the selection falls back from 1 to 0, the last
  // slot there is.
  ASSERT_EQ(bag.m_Count, 1u);
  EXPECT_EQ(bag.m_pValues[0], 10);
  // The row is fetched again after the count has changed; the earlier pointer is not relied on.
  count = Find<CArrayCountEditor>("Values Count:");
  EXPECT_EQ(count->GetSelectedSlot(), 0);

  // Insert before the selected slot: a default element at 0.
  EXPECT_TRUE(count->OnControlEvent(count->GetInsertButton(), 0));
  // {10} becomes {0, 10}: the new element takes the selected place and the old one moves up.
  ASSERT_EQ(bag.m_Count, 2u);
  EXPECT_EQ(bag.m_pValues[0], 0);
  EXPECT_EQ(bag.m_pValues[1], 10);

  // Append: the new last slot is selected.
  fresh = Find<CArrayNewSlotEditor>(" ");
  EXPECT_TRUE(fresh->OnControlEvent(fresh->GetButton(), 0));
  ASSERT_EQ(bag.m_Count, 3u);
  EXPECT_EQ(Find<CArrayCountEditor>("Values Count:")->GetSelectedSlot(), 2);
  root.Update(0.0f);
}

TEST_F(ContainerRows, EmbeddedRowsCarryTheOwnersLabelAndAttachedPropertiesGetRows) {
  CBag bag;
  bag.m_Level.m_Score = 7;
  OpenPropertyWindow(&bag, &bag);
  auto* score = Find<CIntPropertyEditor>("Level Score:");
  ASSERT_NE(score, nullptr);
  // The row edits the embedded object in place, so its object is the member and not the bag.
  EXPECT_EQ(score->GetObject(), &bag.m_Level);
  EXPECT_EQ(Find<CStringPropertyEditor>("Comment:"), nullptr);

  GetOrCreateDynamicField(&bag, GetCommentProperty());
  // Attaching the field does not by itself give the open window a row; reopening builds the rows
  // anew.
  GetCurrentPropertyWindow()->Reopen();
  auto* comment = Find<CStringPropertyEditor>("Comment:");
  ASSERT_NE(comment, nullptr);
  comment->GetTextField()->SetTitle(DString("noted"));
  EXPECT_TRUE(comment->OnControlEvent(comment->GetTextField(), 1));
  DString text;
  // The text is read from the bag's own dynamic field and not from the row, which proves that the
  // edit was stored.
  GetCommentProperty()->ValueToText(FindDynamicField(&bag, GetCommentProperty()), text);
  EXPECT_STREQ(text.GetText(), "noted");
  root.Update(0.0f);
}
