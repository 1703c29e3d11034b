/*
 * Tests the property window row that edits a resource reference, meaning an integer field holding
 * an index into a list. A holder object has two such fields: one points into a folder-tree list of
 * pictures and stores through a counting setter, the other points into a plain named list. The
 * fixture refills the picture list and clears the counters before each test. A test then opens the
 * property window on a holder, drives the row's controls, and checks the stored index, the setter
 * count and the window that opens. Lists, counters and flags are shared by all tests.
 */
#include "editor/ResourceReferenceEditor.h"

#include <gtest/gtest.h>

#include "PropertyWindowHost.h"
#include "editor/AssetBrowser.h"
#include "editor/PropertyWindow.h"
#include "object/FileNameRequest.h"
#include "object/IntProperty.h"
#include "object/ListFolderTree.h"
#include "object/ListRegistry.h"
#include "object/NamedList.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "ui/Button.h"
#include "ui/DropDown.h"

// The default width of 40 differs from the 10, 20 and 30 the fixture assigns, so a freshly made
// picture can be told apart from a copy of a fixture picture.
class CRefEditorPicture : public CObject {
  DECLARE_CLASS_INFO(CRefEditorPicture, CObject)
 public:
  CRefEditorPicture() { ConstructOwnProperties(); }
  ~CRefEditorPicture() override { DestructOwnProperties(); }
  int32_t m_Width = 40;
  static void RegisterProperties(ClassInfo* info) {
    info->AddProperty(new CIntProperty("Width", PROPERTY_OFFSET(CRefEditorPicture, m_Width), 4, 0,
                                       kPropertyShown, 40, nullptr, 0, 0));
  }
};
IMPLEMENT_CLASS(CRefEditorPicture, 1.0f, &CRefEditorPicture::RegisterProperties);

namespace refeditortest {

// Counts writes made through SetPicture only. Assigning m_Picture directly, as the tests do to
// prepare a holder, leaves it unchanged.
int g_SetterCalls = 0;
std::vector<int32_t> g_ItemEvents;
bool g_bMakesItems = false;  // the list makes new items itself
bool g_bMakingAllowed = true;

class PictureList : public CResourceList<CRefEditorPicture> {
 public:
  PictureList() : CResourceList<CRefEditorPicture>("Object") {}
  // Both path arguments are ignored and a new picture is always made. The same pointer goes to the
  // return value and, when out is not null, to *out.
  CObject* CreateObjectFromFile(const char*, const char*, CObject** out) override {
    auto* object = new CRefEditorPicture;
    if (out) *out = object;
    return object;
  }
  uintptr_t GetRegistryTag() override { return reinterpret_cast<uintptr_t>(&MakeNameOnlyView); }
  void OnItemEvent(int32_t index) override { g_ItemEvents.push_back(index); }
  // The flag is combined with its incoming value, so the list can clear it but never set it. The
  // return value is separate: returning true with the flag cleared gives a button that exists but
  // is disabled.
  bool CanCreateNewItem(bool& enabled) override {
    enabled = enabled && g_bMakingAllowed;
    return g_bMakesItems;
  }
  // The fixed name lets a test look up the new item with Find. The argument plays no part in where
  // it goes.
  int32_t CreateNewItem(int32_t) override { return AddWithObject(new CRefEditorPicture, DString("Made")); }
};

// The list is built on the first call, so RegisterProperties can take its address without
// depending on the order in which static objects are initialised.
PictureList& Pictures() {
  static PictureList s_List;
  return s_List;
}

CNamedPointerList& Modes() {
  static CNamedPointerList s_List;
  return s_List;
}

}  // namespace refeditortest

class CRefEditorHolder : public CObject {
  DECLARE_CLASS_INFO(CRefEditorHolder, CObject)
 public:
  CRefEditorHolder() { ConstructOwnProperties(); }
  ~CRefEditorHolder() override { DestructOwnProperties(); }
  int32_t m_Picture = 0;
  int32_t m_Mode = 0;
  static void SetPicture(void* object, int32_t index) {
    ++refeditortest::g_SetterCalls;
    static_cast<CRefEditorHolder*>(object)->m_Picture = index;
  }
  static void RegisterProperties(ClassInfo* info) {
    // Picture is added first and Mode second, which is why the tests reach them as Row(0) and
    // Row(1).
    info->AddProperty(new CResourceReferenceProperty("Picture", PROPERTY_OFFSET(CRefEditorHolder, m_Picture),
                                                     4, PROPERTY_OFFSET(CRefEditorHolder, m_Picture),
                                                     &refeditortest::Pictures(), kPropertyShown, nullptr,
                                                     &CRefEditorHolder::SetPicture));
    // No setter is passed here, so a change to Mode never shows up in g_SetterCalls.
    info->AddProperty(new CResourceReferenceProperty("Mode", PROPERTY_OFFSET(CRefEditorHolder, m_Mode), 4,
                                                     PROPERTY_OFFSET(CRefEditorHolder, m_Mode),
                                                     &refeditortest::Modes(), kPropertyShown, nullptr));
  }
};
IMPLEMENT_CLASS(CRefEditorHolder, 1.0f, &CRefEditorHolder::RegisterProperties);

namespace refeditortest {

class ResourceRows : public PropertyWindowHost {
 protected:
  void SetUp() override {
    // The lists live as long as the program, while SetUp runs for each test. Without this guard
    // Fast and Slow would be added again every time; added once, they sit at indexes 0 and 1.
    static bool s_Registered = false;
    if (!s_Registered) {
      s_Registered = true;
      Pictures().Register("Ref Pictures", "");
      for (const char* name : {"Fast", "Slow"}) Modes().AddNamedValue(name, 0);
    }
    // Drops items that earlier tests added, such as "Made" or "Sky/Star", so that a later Find
    // cannot hit a leftover.
    Pictures().RemoveAll();
    m_Sun = AddPicture("Sky/Sun", 10);
    m_Moon = AddPicture("Sky/Moon", 20);
    m_Top = AddPicture("Top", 30);
    // Cleared after the pictures are added, so anything recorded while filling the list does not
    // count towards a test.
    g_SetterCalls = 0;
    g_ItemEvents.clear();
    PropertyWindowHost::SetUp();
    CJWindow::SetSettingsFileName("./Ref.INI");
  }
  int32_t AddPicture(const char* name, int32_t width) {
    auto* picture = new CRefEditorPicture;
    picture->m_Width = width;
    return Pictures().AddWithObject(picture, DString(name));
  }
  CResourceReferenceEditor* Row(size_t n) { return RowAt<CResourceReferenceEditor>(n); }

  int32_t m_Sun = -1, m_Moon = -1, m_Top = -1;
};

TEST_F(ResourceRows, AChangedChoiceIsStoredOnceThroughTheHookAndTheListIsTold) {
  CRefEditorHolder holder;
  holder.m_Picture = m_Sun;
  OpenPropertyWindow(&holder, nullptr);
  CResourceReferenceEditor* row = Row(0);
  ASSERT_NE(row, nullptr);
  CJListBoxFrame* control = row->GetListControl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetSelectedId(), m_Sun);
  // The stored item again, then a folder entry: neither is a change.
  control->SelectItemById(m_Sun, false);
  // The event is also delivered by hand with the selection unchanged, so the row itself has to
  // notice that the value equals the stored one.
  row->OnControlEvent(control, 1);
  const int32_t sky = Pictures().GetFolderTree()->GetParent(m_Sun);
  control->SelectItemById(sky, false);
  EXPECT_EQ(g_SetterCalls, 0);
  EXPECT_TRUE(g_ItemEvents.empty());
  // With false as the second argument the selection is stored at once; the duplicate test passes
  // true to highlight an item without storing it.
  control->SelectItemById(m_Top, false);
  EXPECT_EQ(holder.m_Picture, m_Top);
  EXPECT_EQ(g_SetterCalls, 1);
  EXPECT_EQ(g_ItemEvents, std::vector<int32_t>{m_Top});
  // The buttons a list of objects with a tree, a factory and a request offers.
  EXPECT_NE(row->GetEditButton(), nullptr);
  EXPECT_NE(row->GetBrowseButton(), nullptr);
  EXPECT_NE(row->GetNewButton(), nullptr);
  EXPECT_NE(row->GetDuplicateButton(), nullptr);
  row->GetEditButton()->Press();
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Pictures().GetAt(m_Top));
}

TEST_F(ResourceRows, AListWithoutTreeShowsItsItemsAndOnlyTheListControl) {
  CRefEditorHolder holder;
  holder.m_Mode = 1;
  OpenPropertyWindow(&holder, nullptr);
  CResourceReferenceEditor* row = Row(1);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->GetListControl(), nullptr);
  // In a list without a tree the control's ids are the list indexes, so the stored 1 is selected
  // as 1.
  EXPECT_EQ(row->GetListControl()->GetSelectedId(), 1);
  for (CJButton* button : {row->GetEditButton(), row->GetBrowseButton(), row->GetNewButton(),
                           row->GetDuplicateButton(), row->GetExtraButton()})
    EXPECT_EQ(button, nullptr);
  row->GetListControl()->SelectItemById(0, false);
  EXPECT_EQ(holder.m_Mode, 0);
}

TEST_F(ResourceRows, BrowsePicksWithTheStoredValuePreselectedAndStoresOnce) {
  CRefEditorHolder holder;
  holder.m_Picture = m_Moon;
  OpenPropertyWindow(&holder, nullptr);
  CResourceReferenceEditor* row = Row(0);
  row->GetBrowseButton()->Press();
  CAssetBrowserWindow* picker = row->GetPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_STREQ(picker->GetTitleText(), "Ref Pictures Browser");
  EXPECT_EQ(picker->GetChosenItem(), m_Moon);
  EXPECT_TRUE(picker->GetActionButton()->IsEnabled());
  CImageBrowserWindow* grid = picker->GetImageBrowser();
  grid->SelectCell(0);  // the parent folder: not a leaf
  EXPECT_FALSE(picker->GetActionButton()->IsEnabled());
  picker->SelectItem(m_Sun);
  picker->GetActionButton()->Press();
  EXPECT_EQ(holder.m_Picture, m_Sun);
  EXPECT_EQ(g_SetterCalls, 1);
  EXPECT_EQ(row->GetListControl()->GetSelectedId(), m_Sun);
  // The row lets go of the picker as soon as the choice is made; the window itself is only checked
  // for removal after Settle.
  EXPECT_EQ(row->GetPicker(), nullptr);
  Settle();
  EXPECT_EQ(m_Root.FindChildByTitle("Ref Pictures Browser"), nullptr) << "the picker closed itself";
  // Counted again after Settle, so that closing the picker cannot store the choice a second time.
  EXPECT_EQ(g_SetterCalls, 1);
}

TEST_F(ResourceRows, APickerThatOutlivesItsRowChoosesNothing) {
  CRefEditorHolder holder;
  OpenPropertyWindow(&holder, nullptr);
  Row(0)->GetBrowseButton()->Press();
  // The pointer is fetched before the window is destroyed, because the row it comes from is gone
  // afterwards.
  CAssetBrowserWindow* picker = Row(0)->GetPicker();
  ASSERT_NE(picker, nullptr);
  GetCurrentPropertyWindow()->Destroy();
  picker->SelectItem(m_Top);
  picker->GetActionButton()->Press();
  Settle();
  EXPECT_EQ(holder.m_Picture, 0);
  EXPECT_EQ(g_SetterCalls, 0);
}

TEST_F(ResourceRows, DuplicateCopiesTheStoredItemIntoTheHighlightedFolderAndNewIsStoredAndOpened) {
  CRefEditorHolder holder;
  holder.m_Picture = m_Moon;
  OpenPropertyWindow(&holder, nullptr);
  CResourceReferenceEditor* row = Row(0);
  // Highlighted without being stored: only the folder comes from it.
  row->GetListControl()->SelectItemById(m_Top, true);
  row->GetDuplicateButton()->Press();
  CFileNameRequest* request = row->GetRequest();
  ASSERT_NE(request, nullptr);
  ASSERT_NE(row->GetDialog(), nullptr);
  EXPECT_EQ(request->m_Location, "");
  EXPECT_EQ(request->m_Title, "Create new RefEditorPicture");
  // The widths identify the source: 20 is Moon, 30 would be the highlighted Top, and 40 a new
  // picture with nothing copied.
  auto* copy = dynamic_cast<CRefEditorPicture*>(request->GetObject());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_Width, 20) << "the stored Moon, not the highlighted Top";
  row->GetDialog()->Close();
  EXPECT_EQ(row->GetDialog(), nullptr);

  row->GetListControl()->SelectItemById(m_Sun, true);
  row->GetNewButton()->Press();
  // The highlighted item is "Sky/Sun", so its folder "Sky" is proposed. The same request object
  // served the duplicate before, so its copied picture must have been cleared.
  EXPECT_EQ(request->m_Location, "Sky");
  EXPECT_EQ(request->GetObject(), nullptr);
  // Filling in the path and invoking the callback stands in for the user confirming the dialog.
  request->m_RelativePath = "Sky/Star";
  request->GetCallback()->Invoke();
  const int32_t star = Pictures().Find("Sky/Star");
  ASSERT_GE(star, 0);
  EXPECT_EQ(holder.m_Picture, star);
  EXPECT_EQ(g_SetterCalls, 1);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Pictures().GetAt(star));
}

TEST_F(ResourceRows, ADialogThatOutlivesItsRowKeepsItsRequestAndCallsNothing) {
  CRefEditorHolder holder;
  OpenPropertyWindow(&holder, nullptr);
  CResourceReferenceEditor* row = Row(0);
  row->GetNewButton()->Press();
  CJWindow* dialog = row->GetDialog();
  CFileNameRequest* request = row->GetRequest();
  ASSERT_NE(dialog, nullptr);
  GetCurrentPropertyWindow()->Destroy();
  // The dialog still reads its request; OK no longer reaches the row.
  request->m_RelativePath = "Late";
  EXPECT_EQ(request->GetCallback(), nullptr);
  EXPECT_EQ(Pictures().Find("Late"), -1);
  dialog->Close();
  EXPECT_EQ(g_SetterCalls, 0);
}

TEST_F(ResourceRows, ADirectNewMakesStoresAndOpensTheItemAndAPreferredWidthSizesTheList) {
  // The two flags are set apart: the list offers direct creation but refuses it for now, so the
  // button must be present and disabled.
  g_bMakesItems = true;
  g_bMakingAllowed = false;
  CRefEditorHolder holder;
  OpenPropertyWindow(&holder, nullptr);
  ASSERT_NE(Row(0)->GetDirectNewButton(), nullptr);
  EXPECT_FALSE(Row(0)->GetDirectNewButton()->IsEnabled()) << "the list cleared the flag";
  EXPECT_EQ(Row(1)->GetDirectNewButton(), nullptr) << "a list that makes nothing itself";

  g_bMakingAllowed = true;
  auto* descriptor = static_cast<CResourceReferenceProperty*>(holder.GetClassInfo()->FindProperty("Picture"));
  descriptor->SetPreferredEditorWidth(123);
  // Opened again so the row is built with the new flag and width; the row must then be fetched
  // anew.
  OpenPropertyWindow(&holder, nullptr);
  CResourceReferenceEditor* row = Row(0);
  EXPECT_EQ(row->GetListControl()->GetWidth(), 123);
  ASSERT_TRUE(row->GetDirectNewButton()->IsEnabled());
  row->GetDirectNewButton()->Press();
  const int32_t made = Pictures().Find("Made");
  ASSERT_GE(made, 0);
  EXPECT_EQ(holder.m_Picture, made);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), Pictures().GetAt(made));
  // The descriptor belongs to the class information rather than to this holder, and SetUp resets
  // neither it nor the flags, so both are put back here for later tests.
  descriptor->SetPreferredEditorWidth(-1);
  g_bMakesItems = false;
}

}  // namespace refeditortest
