#include "editor/ObjectReferenceEditor.h"

#include <gtest/gtest.h>

#include "PropertyWindowHost.h"
#include "editor/ObjectClipboard.h"
#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/StringProperty.h"
#include "ui/Button.h"
#include "ui/DropDown.h"

namespace reftest {

class CRefTarget : public CObject {
  DECLARE_CLASS_INFO(CRefTarget, CObject)
 public:
  CRefTarget() { ConstructOwnProperties(); }
  ~CRefTarget() override { DestructOwnProperties(); }
  int32_t m_Weight = 0;

 private:
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CIntProperty("Weight", PROPERTY_OFFSET(CRefTarget, m_Weight), 4, 0, kPropertyShown,
                                       0, nullptr, 0, 0));
  }
};

class CRefTargetHeavy : public CRefTarget {
  DECLARE_CLASS_INFO(CRefTargetHeavy, CRefTarget)
 public:
  CRefTargetHeavy() { ConstructOwnProperties(); }
  ~CRefTargetHeavy() override { DestructOwnProperties(); }
};

class CRefHolder : public CObject {
  DECLARE_CLASS_INFO(CRefHolder, CObject)
 public:
  CRefHolder() { ConstructOwnProperties(); }
  ~CRefHolder() override { DestructOwnProperties(); }
  CObject* m_pTarget = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CObjectReferenceProperty("Target", PROPERTY_OFFSET(CRefHolder, m_pTarget),
                                                   sizeof(CObject*), 0, CRefTarget::SGetClassInfo(),
                                                   kPropertyShown));
  }
};

IMPLEMENT_CLASS(CRefTarget, 1.0f, &CRefTarget::RegisterProperties);
IMPLEMENT_CLASS(CRefTargetHeavy, 1.0f, nullptr);
IMPLEMENT_CLASS(CRefHolder, 1.0f, &CRefHolder::RegisterProperties);

class ReferenceRows : public PropertyWindowHost {
 protected:
  CObjectReferenceEditor* Row() { return RowAt<CObjectReferenceEditor>(0); }
};

}  // namespace reftest

using namespace reftest;

TEST_F(ReferenceRows, TheObjectButtonOpensTheTargetAndBackReturns) {
  CRefTarget target;
  GetCommentProperty()->ValueFromText(GetOrCreateDynamicField(&target, GetCommentProperty()),
                                      DString("a note"), nullptr);
  CRefHolder holder;
  holder.m_pTarget = &target;
  OpenPropertyWindow(&holder, &holder);
  CObjectReferenceEditor* row = Row();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->GetObjectButton(), nullptr);
  EXPECT_EQ(row->GetClassListControl(), nullptr);
  // The comment sits on the button's top edge; the label moved down to leave it room.
  ASSERT_NE(row->GetCommentText(), nullptr);
  EXPECT_STREQ(row->GetCommentText()->GetTitleText(), "a note");
  EXPECT_EQ(row->GetCommentText()->GetRect().bottom, row->GetObjectButton()->GetRect().top);
  EXPECT_GT(row->GetLabelWindow()->GetRect().top, 4);

  row->GetObjectButton()->Press();
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), &target);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetOwner(), &holder);
  ASSERT_NE(GetCurrentPropertyWindow()->GetBackButton(), nullptr);
  GetCurrentPropertyWindow()->GetBackButton()->Press();
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), &holder);
  m_Root.Update(0.0f);
}

TEST_F(ReferenceRows, DeleteEmptiesTheReferenceAndAClassChoiceMakesAnObject) {
  CRefTarget target;
  CRefHolder holder;
  holder.m_pTarget = &target;
  OpenPropertyWindow(&holder, &holder);
  CObjectReferenceEditor* row = Row();
  EXPECT_TRUE(row->Copy(true));
  EXPECT_TRUE(row->Clear(true));
  EXPECT_EQ(holder.m_pTarget, &target);
  EXPECT_TRUE(GetCurrentPropertyWindow()->Delete());  // through the active row
  EXPECT_EQ(holder.m_pTarget, nullptr);
  ASSERT_NE(row->GetClassListControl(), nullptr);
  EXPECT_FALSE(row->GetClassListControl()->IsEnabled());
  EXPECT_NE(row->GetMoreButton(), nullptr);
  EXPECT_FALSE(row->Copy(true));
  EXPECT_FALSE(row->Clear(true));
  // The classes it may refer to, the required one and what derives from it.
  CNamedPointerList& classes = row->GetClassEntries();
  int32_t heavy = -1;
  for (int32_t i = 0; i < classes.GetCount(); ++i) {
    if (classes.GetValueAt(i) == reinterpret_cast<uintptr_t>(CRefTargetHeavy::SGetClassInfo())) heavy = i;
  }
  ASSERT_GE(heavy, 0);
  EXPECT_EQ(classes.GetCount(), 2);
  row->GetClassListControl()->SelectItemById(heavy, true);
  EXPECT_TRUE(row->OnControlEvent(row->GetClassListControl(), 0));
  ASSERT_NE(holder.m_pTarget, nullptr);
  EXPECT_EQ(holder.m_pTarget->GetClassInfo(), CRefTargetHeavy::SGetClassInfo());
  EXPECT_NE(row->GetObjectButton(), nullptr);
  m_Root.Update(0.0f);  // the old controls go
}

TEST_F(ReferenceRows, CopyAndPasteThroughTheObjectClipboard) {
  CRefTarget target;
  target.m_Weight = 17;
  CRefHolder first, second;
  first.m_pTarget = &target;
  OpenPropertyWindow(&first, &first);
  EXPECT_TRUE(GetCurrentPropertyWindow()->Copy());
  OpenPropertyWindow(&second, &second);
  m_Root.Update(0.0f);
  EXPECT_TRUE(Row()->Paste(true));
  EXPECT_TRUE(GetCurrentPropertyWindow()->Paste());
  ASSERT_NE(second.m_pTarget, nullptr);
  EXPECT_NE(second.m_pTarget, &target);
  EXPECT_EQ(static_cast<CRefTarget*>(second.m_pTarget)->m_Weight, 17);
}
