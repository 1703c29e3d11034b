#include "editor/PropertyWindow.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "core/MessageBox.h"
#include "core/ObjectFileNames.h"
#include "object/ClassInfo.h"
#include "object/DynamicProperties.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectSaveLoad.h"
#include "object/StringProperty.h"
#include "platform/Keyboard.h"
#include "port/MessageBox.h"
#include "ui/Button.h"
#include "ui/Menu.h"
#include "ui/ScreenWindow.h"
#include "ui/TabControl.h"
#include "ui/TextEdit.h"

namespace propwintest {

// A row of one text field: enough to see how the window lays rows out and routes events.
class CFieldEditor : public CPropertyEditor {
 public:
  CFieldEditor(CProperty* descriptor, void* object, CPropertyWindow* window, CProperty* row)
      : CPropertyEditor(descriptor, object, window, 0, row) {}
  void BuildControls(bool enabled) override {
    m_pField = new CJTextEdit(GetCategoryPage(), DString("0"));
    m_pField->SetFocusable(true);
    m_pField->SetEnabled(enabled);
    GetCategoryPage()->AddChild(m_pField, 14, nullptr, -1000, -1000, 0);
  }
  bool OnControlEvent(CJWindow* control, int32_t code) override {
    if (control == m_pField && code == 1) {
      SetValueText(m_pField->GetTitle());
      if (s_bReopenOnEnter) OpenPropertyWindowOnTargets();
      return true;
    }
    return false;
  }
  void SetEnabled(bool enabled) override { m_pField->SetEnabled(enabled); }
  void UpdateFromValue() override {}
  CJTextEdit* m_pField = nullptr;
  static bool s_bReopenOnEnter;
};
bool CFieldEditor::s_bReopenOnEnter = false;

class CFieldProperty : public CIntProperty {
 public:
  using CIntProperty::CIntProperty;
  CProperty* Clone() override { return new CFieldProperty(*this); }
  void CreateEditor(CPropertyWindow* window, void* object, CProperty* row, const DString& label) override {
    window->AddPropertyRow(new CFieldEditor(this, object, window, row), label);
  }
};

class CPropWinThing : public CObject {
  DECLARE_CLASS_INFO(CPropWinThing, CObject)
 public:
  CPropWinThing() { ConstructOwnProperties(); }
  ~CPropWinThing() override { DestructOwnProperties(); }
  void OnPropertiesEdited() override { ++m_Edited; }
  int32_t m_Speed = 0;
  int32_t m_Size = 0;
  int32_t m_Loud = 0;
  int32_t m_Quiet = 0;
  int32_t m_Hidden = 0;
  int32_t m_State = 0;
  int32_t m_Edited = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropWinEmpty : public CObject {
  DECLARE_CLASS_INFO(CPropWinEmpty, CObject)
 public:
  CPropWinEmpty() { ConstructOwnProperties(); }
  ~CPropWinEmpty() override { DestructOwnProperties(); }
};

// One short row on each of six pages whose tabs together are wider than the rows.
class CPropWinPages : public CObject {
  DECLARE_CLASS_INFO(CPropWinPages, CObject)
 public:
  CPropWinPages() { ConstructOwnProperties(); }
  ~CPropWinPages() override { DestructOwnProperties(); }
  int32_t m_Values[6] = {};

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Forty rows on one page: taller than any screen the tests use.
class CPropWinTall : public CObject {
  DECLARE_CLASS_INFO(CPropWinTall, CObject)
 public:
  CPropWinTall() { ConstructOwnProperties(); }
  ~CPropWinTall() override { DestructOwnProperties(); }
  int32_t m_Values[40] = {};

 private:
  static void RegisterProperties(ClassInfo* info);
};

void CPropWinThing::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CFieldProperty("Speed", PROPERTY_OFFSET(CPropWinThing, m_Speed), 4, 0, kPropertyShown,
                                       0, nullptr, 0, 100));
  info->AddProperty(new CFieldProperty("Sounds/Loud", PROPERTY_OFFSET(CPropWinThing, m_Loud), 4, 0,
                                       kPropertyShown, 0, nullptr, 0, 100));
  info->AddProperty(new CFieldProperty("SOUNDS/Quiet", PROPERTY_OFFSET(CPropWinThing, m_Quiet), 4, 0,
                                       kPropertyShown, 0, nullptr, 0, 100));
  info->AddProperty(new CFieldProperty("A Rather Long Property Name For The Column",
                                       PROPERTY_OFFSET(CPropWinThing, m_Size), 4, 0, kPropertyShown, 0,
                                       nullptr, 0, 100));
  info->AddProperty(new CFieldProperty("Hidden", PROPERTY_OFFSET(CPropWinThing, m_Hidden), 4, 0,
                                       kPropertyHidden, 0, nullptr, 0, 100));
  info->AddProperty(new CFieldProperty("Debug/State", PROPERTY_OFFSET(CPropWinThing, m_State), 4, 0,
                                       kPropertyRunTimeState, 0, nullptr, 0, 100));
}

void CPropWinTall::RegisterProperties(ClassInfo* info) {
  static std::string names[40];
  for (int i = 0; i < 40; ++i) {
    names[i] = "Value " + std::to_string(i);
    info->AddProperty(new CFieldProperty(names[i].c_str(),
                                         uint32_t(PROPERTY_OFFSET(CPropWinTall, m_Values) + 4 * i), 4, 0,
                                         kPropertyShown, 0, nullptr, 0, 100));
  }
}

void CPropWinPages::RegisterProperties(ClassInfo* info) {
  static const char* const names[6] = {"Particle Systems/A", "Revealed Props/B",  "Game Board Props/C",
                                       "Power Up Chances/D", "Primitive Slots/E", "Glyph Transitions/F"};
  for (int i = 0; i < 6; ++i)
    info->AddProperty(new CFieldProperty(names[i], uint32_t(PROPERTY_OFFSET(CPropWinPages, m_Values) + 4 * i),
                                         4, 0, kPropertyShown, 0, nullptr, 0, 100));
}

IMPLEMENT_CLASS(CPropWinThing, 1.0f, &CPropWinThing::RegisterProperties);
IMPLEMENT_CLASS(CPropWinPages, 1.0f, &CPropWinPages::RegisterProperties);
IMPLEMENT_CLASS(CPropWinEmpty, 1.0f, nullptr);
IMPLEMENT_CLASS(CPropWinTall, 1.0f, &CPropWinTall::RegisterProperties);

// Owners and the files they are saved to.
std::map<CObject*, std::string>& Files() {
  static std::map<CObject*, std::string> s_Files;
  return s_Files;
}

bool TestFileName(CObject* object, DString& name) {
  auto it = Files().find(object);
  if (it == Files().end()) return false;
  name = DString(it->second.c_str());
  return true;
}

const bool s_Registered = [] {
  RegisterFileNameHandler(&TestFileName);
  return true;
}();

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PropertyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
    CFieldEditor::s_bReopenOnEnter = false;
    ClearPropertyHistory();
    port::SetMessageBoxSink([](const char* title, const char* text, uint32_t) {
      s_Boxes.push_back(std::string(title) + ": " + text);
      return 1;
    });
    s_Boxes.clear();
  }
  void TearDown() override {
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    root.CloseChildren();
    Files().clear();
    port::SetMessageBoxSink(nullptr);
    CJWindow::SetDefaultFont(nullptr);
  }
  // Update without the window tree's own bookkeeping getting in the way.
  void Tick() { root.Update(0.0f); }

  CTestFont font;
  CScreenWindow root{nullptr, nullptr};  // where property windows open
  testsupport::TempDataFolder folder;
  static std::vector<std::string> s_Boxes;
};
std::vector<std::string> PropertyWindow::s_Boxes;

CJMenuEntry* FindEntry(CJWindow* menu, const char* title) {
  for (CJWindow* w = menu ? menu->GetFirstChild() : nullptr; w; w = w->GetNextSibling()) {
    if (std::string(w->GetTitleText() ? w->GetTitleText() : "") == title)
      return dynamic_cast<CJMenuEntry*>(w);
  }
  return nullptr;
}

CJMenu* EditMenu(CEditorPropertyWindow* window) {
  CJMenuEntry* edit = FindEntry(window->GetMenuBar(), "Edit");
  return edit ? edit->GetSubMenu() : nullptr;
}

// A page keeps its children's order around a ring: focusing a child rotates it.
CJWindow* Next(CJWindow* w) {
  return w->GetNextSibling() ? w->GetNextSibling() : w->GetParent()->GetFirstChild();
}

// The label of the n-th row on a page.
CJWindow* LabelOf(CEditorPropertyWindow* w, const char* property) {
  for (CPropertyEditor* row : w->GetRows()) {
    if (row->GetDescriptor()->GetName().CompareNoCaseToText(property) == 0) return row->GetLabelWindow();
  }
  return nullptr;
}

CFieldEditor* RowOf(CEditorPropertyWindow* w, const char* property) {
  for (CPropertyEditor* row : w->GetRows()) {
    if (row->GetDescriptor()->GetName().CompareNoCaseToText(property) == 0)
      return static_cast<CFieldEditor*>(row);
  }
  return nullptr;
}

TEST_F(PropertyWindow, PagesLabelsAndTitle) {
  mkdir("-Spin", 0755);
  CPropWinThing thing;
  Files()[&thing] = "-Spin/Properties.txt";
  CEditorPropertyWindow* w = OpenPropertyWindow(&thing, &thing);
  ASSERT_EQ(w, GetCurrentPropertyWindow());
  EXPECT_EQ(w->GetParent(), &root);
  EXPECT_STREQ(w->GetTitleText(), "CPropWinThing : Spin");
  // "Sounds" and "SOUNDS" share the first one's page; no category is "General"; hidden rows
  // are left out.
  ASSERT_EQ(w->GetGroups().size(), 3u);
  EXPECT_STREQ(w->GetGroups()[0]->m_pPage->GetTitleText(), "General");
  EXPECT_STREQ(w->GetGroups()[1]->m_pPage->GetTitleText(), "Sounds");
  EXPECT_STREQ(w->GetGroups()[2]->m_pPage->GetTitleText(), "Debug");
  EXPECT_EQ(w->GetTabControl()->GetTabCount(), 3u);
  EXPECT_EQ(w->GetRows().size(), 5u);
  EXPECT_EQ(LabelOf(w, "Hidden"), nullptr);
  EXPECT_EQ(LabelOf(w, "Loud")->GetParent(), LabelOf(w, "Quiet")->GetParent());

  // One name column per page, no wider than the sample text.
  const int32_t limit = font.GetStringWidth(DString("Max Name Length 1234567890:"));
  EXPECT_EQ(LabelOf(w, "Speed")->GetWidth(), limit);
  CJWindow* longLabel = LabelOf(w, "A Rather Long Property Name For The Column");
  EXPECT_EQ(longLabel->GetWidth(), limit);
  // A name wider than the column goes on two lines, whole, rather than lose its start.
  const std::string lines = longLabel->GetTitleText();
  ASSERT_NE(lines.find('\n'), std::string::npos) << lines;
  EXPECT_EQ(lines.substr(0, lines.find('\n')) + " " + lines.substr(lines.find('\n') + 1),
            "A Rather Long Property Name For The Column:");
  for (const std::string& line : {lines.substr(0, lines.find('\n')), lines.substr(lines.find('\n') + 1)})
    EXPECT_LE(font.GetStringWidth(DString(line.c_str())), limit) << line;
  EXPECT_GT(longLabel->GetHeight(), LabelOf(w, "Speed")->GetHeight());
  EXPECT_STREQ(LabelOf(w, "Speed")->GetTitleText(), "Speed:");
  // Each row's controls follow its label, the next label sits below.
  EXPECT_EQ(Next(LabelOf(w, "Speed")), RowOf(w, "Speed")->m_pField);
  EXPECT_GT(LabelOf(w, "A Rather Long Property Name For The Column")->GetRect().top,
            LabelOf(w, "Speed")->GetRect().top);
  EXPECT_EQ(RowOf(w, "Speed")->m_pField->GetRect().top, LabelOf(w, "Speed")->GetRect().top);
  // Run-time state is shown disabled; the rest is editable (no file yet).
  EXPECT_TRUE(RowOf(w, "Speed")->m_pField->IsEnabled());
  EXPECT_FALSE(RowOf(w, "State")->m_pField->IsEnabled());
  EXPECT_EQ(w->GetBackButton(), nullptr);
  EXPECT_EQ(GetPropertyHistoryCount(), 1);

  // The menu: the browse entry is off for an object of no list; "Insert Property   " offers
  // the comment and attaches it.
  CJMenu* edit = EditMenu(w);
  ASSERT_NE(edit, nullptr);
  CJMenuEntry* browse = FindEntry(edit, "Brows Asset Dependencies");
  ASSERT_NE(browse, nullptr);
  browse->RefreshCommandState();
  EXPECT_FALSE(browse->IsEnabled());
  CJMenuEntry* insert = FindEntry(edit, "Insert Property   ");
  ASSERT_NE(insert, nullptr);
  CJMenuEntry* comment = FindEntry(insert->GetSubMenu(), "Comment");
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(GetCommentProperty()->IsAttachedTo(&thing), false);
  comment->Choose();
  EXPECT_TRUE(GetCommentProperty()->IsAttachedTo(&thing));
  CEditorPropertyWindow* again = GetCurrentPropertyWindow();
  EXPECT_NE(again, w);
  EXPECT_TRUE(w->IsFinished());  // still alive until its next update
  EXPECT_EQ(FindEntry(FindEntry(EditMenu(again), "Insert Property   ")->GetSubMenu(), "Comment"), nullptr);
  EXPECT_EQ(GetPropertyHistoryCount(), 1);
  Tick();
  EXPECT_EQ(root.GetFirstChild(), again);
  EXPECT_EQ(again->GetNextSibling(), nullptr);
}

TEST_F(PropertyWindow, TheTitleNamesTheOwnersFileWithoutItsExtension) {
  mkdir("-Spin", 0755);
  // clang-format off
  const struct { const char* file; const char* title; } cases[] = {
      {"-Spin/Properties.txt", "CPropWinThing : Spin"},
      {"Levels/My Set.VarnelOrv", "CPropWinThing : My Set"},
      {"Resources/ShapePrimitiveStyleSheets/Kite.TazelShapePrimitiveStyleSheet", "CPropWinThing : Kite"},
      {"Notes", "CPropWinThing : Notes"}};
  // clang-format on
  for (const auto& c : cases) {
    CPropWinThing thing;
    Files()[&thing] = c.file;
    CEditorPropertyWindow* w = OpenPropertyWindow(&thing, &thing);
    EXPECT_STREQ(w->GetTitleText(), c.title) << c.file;
    w->Destroy();
    Files().erase(&thing);
  }
}

TEST_F(PropertyWindow, AnObjectWithoutRowsHasAMenuAndNoPages) {
  CPropWinEmpty empty;
  CEditorPropertyWindow* w = OpenPropertyWindow(&empty, &empty);
  EXPECT_NE(w->GetMenuBar(), nullptr);
  EXPECT_EQ(w->GetTabControl()->GetTabCount(), 0u);
  EXPECT_EQ(w->GetBackButton(), nullptr);
  EXPECT_EQ(w->GetActiveRow(), nullptr);
  EXPECT_FALSE(w->Copy());
}

TEST_F(PropertyWindow, ReadOnlyOwnerDisablesRowsUnlessShiftIsHeld) {
  CPropWinThing thing;
  { std::ofstream("locked.txt") << "x"; }
  chmod("locked.txt", 0444);
  Files()[&thing] = "locked.txt";
  CEditorPropertyWindow* w = OpenPropertyWindow(&thing, &thing);
  EXPECT_FALSE(w->IsEditable());
  EXPECT_FALSE(RowOf(w, "Speed")->m_pField->IsEnabled());
  EXPECT_FALSE(LabelOf(w, "Speed")->IsEnabled());
  GetKeyboard()->KeyDown(42);
  w = OpenPropertyWindow(&thing, &thing);
  GetKeyboard()->KeyUp(42);
  EXPECT_TRUE(w->IsEditable());
  EXPECT_TRUE(RowOf(w, "Speed")->m_pField->IsEnabled());
  // Closing after an edit tries the save anyway and reports the file that could not be
  // written (a folder stands where the file should go, which stops even a user who may write
  // anything).
  mkdir("blocked.txt", 0755);
  Files()[&thing] = "blocked.txt";
  RowOf(w, "Speed")->m_pField->SetTitle(DString("5"));
  RowOf(w, "Speed")->m_pField->NotifyParent(1);
  s_Boxes.clear();
  w->GetCloseButton()->Press();
  Tick();
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  ASSERT_FALSE(s_Boxes.empty());
  EXPECT_NE(s_Boxes.back().find("blocked.txt"), std::string::npos);
}

TEST_F(PropertyWindow, HistoryBackAndRestoredPages) {
  CPropWinThing a, b;
  CEditorPropertyWindow* w = new CEditorPropertyWindow(&root, &a, &a, false);
  root.AddChildInFront(w, 0, nullptr, 0, 0, 0);
  w->GetTabControl()->SelectTab(1, true);
  w = OpenPropertyWindow(&b, &a);
  EXPECT_EQ(GetPropertyHistoryCount(), 2);
  ASSERT_NE(w->GetBackButton(), nullptr);
  EXPECT_EQ(w->GetBackButton()->GetRect().left, 2);
  EXPECT_EQ(w->GetBackButton()->GetHotKey(), 11);
  EXPECT_EQ(w->GetTabControl()->GetCurrentTab(), 0u);

  // Back by the button: the first object again, on the page it was left on.
  w->GetBackButton()->Press();
  w = GetCurrentPropertyWindow();
  EXPECT_EQ(w->GetEditedObject(), &a);
  EXPECT_EQ(GetPropertyHistoryCount(), 1);
  EXPECT_EQ(w->GetTabControl()->GetCurrentTab(), 1u);
  EXPECT_EQ(w->GetBackButton(), nullptr);
  Tick();

  // Back by the first extra mouse button.
  w = OpenPropertyWindow(&b, &a);
  EXPECT_TRUE(w->OnMouseDown(3, CJPoint{w->GetScreenRect().left + 5, w->GetScreenRect().top + 5}));
  EXPECT_EQ(GetCurrentPropertyWindow()->GetEditedObject(), &a);
  Tick();

  // Reopening the same object restores and does not grow the history.
  w = GetCurrentPropertyWindow();
  w->GetTabControl()->SelectTab(2, true);
  w->Reopen();
  EXPECT_EQ(GetPropertyHistoryCount(), 1);
  EXPECT_EQ(GetCurrentPropertyWindow()->GetTabControl()->GetCurrentTab(), 2u);
  Tick();

  // Deleting an object named in the history empties it: the next window has no Back.
  {
    CPropWinThing c;
    OpenPropertyWindow(&c, &a);
    EXPECT_EQ(GetPropertyHistoryCount(), 2);
    NotifyPropertyWindowObjectDeleted(&c);
    EXPECT_EQ(GetPropertyHistoryCount(), 0);
    GetCurrentPropertyWindow()->Destroy();
  }
  EXPECT_EQ(OpenPropertyWindow(&b, &a)->GetBackButton(), nullptr);
}

TEST_F(PropertyWindow, TheHundredAndFirstObjectDropsTheOldest) {
  std::vector<CPropWinEmpty*> objects;
  for (int i = 0; i < 101; ++i) objects.push_back(new CPropWinEmpty);
  auto* first = new CEditorPropertyWindow(&root, objects[0], objects[0], false);
  root.AddChildInFront(first, 0, nullptr, 0, 0, 0);
  for (int i = 1; i < 101; ++i) OpenPropertyWindow(objects[size_t(i)], objects[0]);
  EXPECT_EQ(GetPropertyHistoryCount(), 100);
  EXPECT_EQ(GetPropertyHistoryEntry(0).m_pObject, objects[1]);
  EXPECT_EQ(GetPropertyHistoryEntry(99).m_pObject, objects[100]);
  GetCurrentPropertyWindow()->Destroy();
  DeleteClosedPropertyWindows();
  for (CPropWinEmpty* o : objects) delete o;
  EXPECT_EQ(GetPropertyHistoryEntry(0).m_pObject, nullptr);  // cleared as they died
}

TEST_F(PropertyWindow, ATallPageScrollsAndKeepsItsPlaceThroughBack) {
  CPropWinTall tall;
  CPropWinEmpty other;
  auto* w = new CEditorPropertyWindow(&root, &tall, &tall, false);
  root.AddChildInFront(w, 0, nullptr, 0, 0, 0);
  CJWindow* page = w->GetTabControl()->GetTabWindow(0);
  EXPECT_LE(page->GetHeight(), 600 - 40);
  EXPECT_GT(page->GetScrollContentHeight(), 560);
  EXPECT_TRUE(page->GetScrollState()->m_bScrollBarsEnabled);
  EXPECT_LE(w->GetHeight(), 560);
  page->SetScrollY(120);
  OpenPropertyWindow(&other, &tall);
  GetCurrentPropertyWindow()->GoBack();
  EXPECT_EQ(GetCurrentPropertyWindow()->GetTabControl()->GetTabWindow(0)->GetScrollY(), 120);
}

// Each window is as large as its own rows need, whatever size the last one closed at; a tall
// page shows whole within the window, and the title is never wider than its room.
TEST_F(PropertyWindow, TheWindowFitsItsRowsAndItsTitle) {
  const std::string settings = CJWindow::GetSettingsFileName() ? CJWindow::GetSettingsFileName() : "";
  CJWindow::SetSettingsFileName("Windows.cfg");
  struct SRestore {
    const std::string& name;
    ~SRestore() { CJWindow::SetSettingsFileName(name.empty() ? nullptr : name.c_str()); }
  } restore{settings};
  CPropWinTall tall;
  CEditorPropertyWindow* w = OpenPropertyWindow(&tall, &tall);
  CJWindow* page = w->GetTabControl()->GetTabWindow(0);
  EXPECT_LE(w->GetHeight(), 560);
  EXPECT_LE(page->GetScreenRect().bottom, w->GetScreenRect().bottom);
  const int32_t tallHeight = w->GetHeight();
  w->SetSize(790, 590);
  w->Destroy();
  DeleteClosedPropertyWindows();

  CPropWinThing thing;
  Files()[&thing] = "Levels/A Set Whose File Name Is Longer Than Its Rows Are Wide.VarnelOrv";
  w = OpenPropertyWindow(&thing, &thing);
  EXPECT_LT(w->GetHeight(), tallHeight);
  CJWindow* tabs = w->GetTabControl();
  EXPECT_EQ(w->GetHeight(), tabs->GetRect().bottom + w->GetSpacingY());
  const int32_t title = font.GetStringWidth(w->GetTitle());
  const int32_t buttons = w->GetWidth() - w->GetTransparencyButton()->GetRect().left;
  EXPECT_GE(w->GetWidth(), title + 2 * buttons) << w->GetTitleText();
  // Without the long title the rows set the width.
  Files()[&thing] = "Levels/S.VarnelOrv";
  w = OpenPropertyWindow(&thing, &thing);
  EXPECT_EQ(w->GetWidth(), w->GetTabControl()->GetRect().right + w->GetSpacingX());
  // Short rows on many pages: the window is as wide as the tabs, none hiding the next.
  CPropWinPages pages;
  w = OpenPropertyWindow(&pages, &pages);
  CJTabControl* strip = w->GetTabControl();
  ASSERT_EQ(strip->GetTabCount(), 6u);
  EXPECT_EQ(strip->GetOverlapStep(), 0);
  EXPECT_EQ(strip->GetWidth(), strip->GetTabRect(5).right);
  EXPECT_LE(w->GetWidth(), 800);
}

TEST_F(PropertyWindow, RowsEventsBandsAndClosing) {
  CPropWinThing thing;
  Files()[&thing] = "thing.txt";
  CEditorPropertyWindow* w = OpenPropertyWindow(&thing, &thing);
  CPropertyPage* page = w->GetGroups()[0]->m_pPage;
  CFieldEditor* size = RowOf(w, "A Rather Long Property Name For The Column");
  // A click in the row's band, left of its control, focuses the control.
  const CRect band = w->GetRowBand(size);
  EXPECT_EQ(band.right, 99999);
  const CJPoint at{page->GetScreenRect().left + 1,
                   page->GetScreenRect().top + band.top + 1 - page->GetScrollY()};
  EXPECT_TRUE(page->OnMouseDown(0, at));
  EXPECT_EQ(page->GetFirstChild(), size->m_pField);
  EXPECT_EQ(w->GetActiveRow(), size);

  // An entered value reaches the row, which writes it.
  size->m_pField->SetTitle(DString("42"));
  size->m_pField->NotifyParent(1);
  EXPECT_EQ(thing.m_Size, 42);

  // A row that reopens its own window from its handler returns into a live window; the old
  // one goes at its next update, with the object told nothing and its owner saved.
  CFieldEditor::s_bReopenOnEnter = true;
  size->m_pField->SetTitle(DString("43"));
  size->m_pField->NotifyParent(1);
  EXPECT_EQ(thing.m_Size, 43);
  EXPECT_NE(GetCurrentPropertyWindow(), w);
  EXPECT_EQ(thing.m_Edited, 0);
  EXPECT_NE(ReadAll("thing.txt").find("43"), std::string::npos);
  Tick();
  w = GetCurrentPropertyWindow();
  EXPECT_EQ(root.GetFirstChild(), w);
  EXPECT_EQ(w->GetNextSibling(), nullptr);

  // Escape closes, and this close tells the object.
  EXPECT_TRUE(w->OnKeyDown(27));
  Tick();
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(thing.m_Edited, 1);
}

TEST_F(PropertyWindow, AnObjectThatDiesWhileShownClosesTheWindow) {
  auto* thing = new CPropWinThing;
  CPropWinEmpty owner;
  CEditorPropertyWindow* w = OpenPropertyWindow(thing, &owner);
  (void)w;
  delete thing;
  Tick();
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(root.GetFirstChild(), nullptr);

  auto* dyingOwner = new CPropWinEmpty;
  CPropWinThing shown;
  OpenPropertyWindow(&shown, dyingOwner);
  delete dyingOwner;
  Tick();
  EXPECT_EQ(GetCurrentPropertyWindow(), nullptr);
  EXPECT_EQ(shown.m_Edited, 1);
}

TEST_F(PropertyWindow, AnUneditedOwnerIsNotWrittenAgainAtClose) {
  CPropWinThing thing;
  // A file in a form the writer would not make: closing unedited must leave it alone.
  { std::ofstream("foreign.txt") << "written by another tool\n"; }
  Files()[&thing] = "foreign.txt";
  CEditorPropertyWindow* w = OpenPropertyWindow(&thing, &thing);
  w->GetCloseButton()->Press();
  Tick();
  EXPECT_EQ(ReadAll("foreign.txt"), "written by another tool\n");

  w = OpenPropertyWindow(&thing, &thing);
  RowOf(w, "Speed")->m_pField->SetTitle(DString("9"));
  RowOf(w, "Speed")->m_pField->NotifyParent(1);
  w->GetCloseButton()->Press();
  Tick();
  EXPECT_NE(ReadAll("foreign.txt").find("Speed"), std::string::npos);
  Files().erase(&thing);
}

TEST_F(PropertyWindow, RowLabelsGetAltHotKeysThatFocusTheirFields) {
  CPropWinThing thing;
  CEditorPropertyWindow* w = OpenPropertyWindow(&thing, &thing);
  CJWindow* speed = LabelOf(w, "Speed");
  CJWindow* size = LabelOf(w, "A Rather Long Property Name For The Column");
  EXPECT_EQ(speed->GetHotKey(), 'S');
  EXPECT_EQ(size->GetHotKey(), 'A');
  EXPECT_EQ(size->GetHotKeyPos(), 0);
  // The page's other page keeps its own letters.
  EXPECT_EQ(LabelOf(w, "Loud")->GetHotKey(), 'L');
  EXPECT_EQ(LabelOf(w, "Quiet")->GetHotKey(), 'Q');
  EXPECT_EQ(RowOf(w, "Speed")->m_pField->GetHotKey(), 0);
  EXPECT_TRUE(w->OnCharacter('a'));
  EXPECT_EQ(speed->GetParent()->GetFirstChild(),
            RowOf(w, "A Rather Long Property Name For The Column")->m_pField);
  EXPECT_TRUE(w->OnCharacter('s'));
  EXPECT_EQ(speed->GetParent()->GetFirstChild(), RowOf(w, "Speed")->m_pField);
}

}  // namespace propwintest
