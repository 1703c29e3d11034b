/*
 * Checks the property-window row for a reference to an object that the field does not own. A
 * holder refers to a target, and the tests open a window on the holder, then follow, clear, paste,
 * create or convert the target through the row. Unlike a row that owns its object, this one leaves
 * the old target alive, so tests can keep targets on the stack. The row itself survives a change
 * and swaps its controls in place: an object button when the reference is set, a class list when
 * it is empty.
 */
#include "editor/ObjectReferenceEditor.h"

#include <gtest/gtest.h>

#include "PropertyWindowHost.h"
#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectClipboard.h"
#include "object/ObjectConverter.h"
#include "object/StringProperty.h"
#include "ui/Button.h"
#include "ui/DropDown.h"

namespace reftest {

// Its Weight is what the copy and conversion tests follow to tell a carried value from a default
// one.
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

// Fits the holder's field through its base class, so it serves both as a listed class and as the
// result of a conversion.
class CRefTargetHeavy : public CRefTarget {
  DECLARE_CLASS_INFO(CRefTargetHeavy, CRefTarget)
 public:
  CRefTargetHeavy() { ConstructOwnProperties(); }
  ~CRefTargetHeavy() override { DestructOwnProperties(); }
};

// Not derived from CRefTarget, so it doubles as a class the reference cannot hold when the
// converter offers "Make Holder".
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

// A plain target becomes a heavy one; a heavy one offers a conversion to a class no
// reference row here may hold.
class CRefToHeavy : public CObjectConverter {
 public:
  bool Describe(CObject* object, DString& name, ClassInfo*& produced) override {
    if (object->GetClassInfo() == CRefTargetHeavy::SGetClassInfo()) {
      name = "Make Holder";
      produced = CRefHolder::SGetClassInfo();
      return true;
    }
    name = "Make Heavy";
    produced = CRefTargetHeavy::SGetClassInfo();
    // Name and class are already filled in when the answer may still be false, so a caller must go
    // by the return value and not by the outputs.
    return object->GetClassInfo() == CRefTarget::SGetClassInfo();
  }
  CObject* Convert(CObject* object) override {
    auto* heavy = new CRefTargetHeavy;
    // The extra 1 proves that the result came through Convert and not through a plain copy: a
    // weight of 4 becomes 5.
    heavy->m_Weight = static_cast<CRefTarget*>(object)->m_Weight + 1;
    return heavy;
  }
};
CRefToHeavy s_RefToHeavy;

class ReferenceRows : public PropertyWindowHost {
 protected:
  // The holder registers a single property, so its reference row is row 0.
  CObjectReferenceEditor* Row() { return RowAt<CObjectReferenceEditor>(0); }
};

}  // namespace reftest

using namespace reftest;

TEST_F(ReferenceRows, TheObjectButtonOpensTheTargetAndBackReturns) {
  // Declared before the holder so that it is destroyed after it, and the holder's pointer stays
  // valid for the holder's whole life.
  CRefTarget target;
  // The comment is a dynamic field of the target, not a registered member, so the field has to be
  // created before the text can be stored. The row then shows the target's comment, not one of the
  // holder's.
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
  // The window opened from the row records the holder as its owner, and the Back button leads
  // there again.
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
  // With true, Clear answers that it could clear but changes nothing, as the next check shows.
  EXPECT_TRUE(row->Clear(true));
  EXPECT_EQ(holder.m_pTarget, &target);
  EXPECT_TRUE(GetCurrentPropertyWindow()->Delete());  // through the active row
  EXPECT_EQ(holder.m_pTarget, nullptr);
  // The same row object is used after the deletion: its object button has given way to a class
  // list. That list starts disabled, yet a choice delivered straight to OnControlEvent further
  // down still takes effect.
  ASSERT_NE(row->GetClassListControl(), nullptr);
  EXPECT_FALSE(row->GetClassListControl()->IsEnabled());
  EXPECT_NE(row->GetMoreButton(), nullptr);
  EXPECT_FALSE(row->Copy(true));
  EXPECT_FALSE(row->Clear(true));
  // The classes it may refer to, the required one and what derives from it.
  CNamedPointerList& classes = row->GetClassEntries();
  // Starts at -1 so that a missing class stops the test at the assertion below, before the value
  // is used as a selection id.
  int32_t heavy = -1;
  for (int32_t i = 0; i < classes.GetCount(); ++i) {
    if (classes.GetValueAt(i) == reinterpret_cast<uintptr_t>(CRefTargetHeavy::SGetClassInfo())) heavy = i;
  }
  ASSERT_GE(heavy, 0);
  // CRefTarget and CRefTargetHeavy. There is no "(none)" entry here, so index 0 is already a
  // class.
  EXPECT_EQ(classes.GetCount(), 2);
  // The list shows them as a tree under their category; its items are the list's entries.
  CListFolderTree& tree = row->GetClassTree();
  ASSERT_EQ(tree.GetChildCount(tree.GetRoot()), 1);
  const int32_t folder = tree.GetChild(tree.GetRoot(), 0);
  DString folderName;
  tree.GetEntryText(folderName, folder);
  EXPECT_STREQ(folderName.GetText(), "Miscellaneous");
  ASSERT_EQ(tree.GetChildCount(folder), 2);
  // A leaf's id in the tree equals its index in the class entries, which is why heavy can be
  // passed directly to SelectItemById.
  EXPECT_EQ(tree.GetChild(folder, 1), heavy);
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
  // The window passes the command to its active row, so what is copied is the target and not the
  // holder.
  EXPECT_TRUE(GetCurrentPropertyWindow()->Copy());
  OpenPropertyWindow(&second, &second);
  m_Root.Update(0.0f);
  EXPECT_TRUE(Row()->Paste(true));
  EXPECT_TRUE(GetCurrentPropertyWindow()->Paste());
  ASSERT_NE(second.m_pTarget, nullptr);
  // Pasting makes a separate object with the copied weight of 17; it does not make both holders
  // share one target.
  EXPECT_NE(second.m_pTarget, &target);
  EXPECT_EQ(static_cast<CRefTarget*>(second.m_pTarget)->m_Weight, 17);
}

TEST_F(ReferenceRows, AConversionReplacesTheReferenceAndLeavesTheOldObject) {
  CRefTarget target;
  target.m_Weight = 4;
  CRefHolder holder;
  holder.m_pTarget = &target;
  OpenPropertyWindow(&holder, &holder);
  CObjectReferenceEditor* row = Row();
  ASSERT_NE(row->GetConvertBox(), nullptr);
  // The heading takes index 0, so the single usable conversion has id 1.
  ASSERT_EQ(row->GetConverterNames().GetCount(), 2);
  EXPECT_STREQ(row->GetConverterNames().GetItemNameText(0), ".Convert to...");
  EXPECT_STREQ(row->GetConverterNames().GetItemNameText(1), "Make Heavy");
  // The heading itself converts nothing.
  row->GetConvertBox()->SelectItemById(0, true);
  EXPECT_TRUE(row->OnControlEvent(row->GetConvertBox(), 0));
  EXPECT_EQ(holder.m_pTarget, &target);

  row->GetConvertBox()->SelectItemById(1, true);
  EXPECT_TRUE(row->OnControlEvent(row->GetConvertBox(), 0));
  ASSERT_NE(holder.m_pTarget, &target);
  EXPECT_EQ(holder.m_pTarget->GetClassInfo(), CRefTargetHeavy::SGetClassInfo());
  EXPECT_EQ(static_cast<CRefTarget*>(holder.m_pTarget)->m_Weight, 5);
  // The original keeps its 4 and is still alive: converting a reference redirects the holder and
  // leaves the old target as it was.
  EXPECT_EQ(target.m_Weight, 4);
  // The heavy target's only conversion makes a class the row cannot hold: no box.
  EXPECT_EQ(row->GetConvertBox(), nullptr);
  EXPECT_NE(row->GetObjectButton(), nullptr);
  Settle();
}
