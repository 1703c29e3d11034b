/*
 * Checks the property window's row editors by driving them without a mouse or keyboard: a test
 * sets a control's title or check state, passes the control to the row's OnControlEvent, then
 * reads the member of the edited object. CScalars supplies one property for each case, and its
 * registration fixes the limits, steps, hooks and defaults that the expected numbers rest on. The
 * fixture opens a window on a fresh CScalars for each test and finds rows by property name. A row
 * or window pointer serves until the window is reopened or rebuilt, after which the tests fetch
 * the current window and look the row up again.
 */
#include "editor/PropertyEditors.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "core/ValueConversion.h"
#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "ui/Button.h"
#include "ui/ScreenWindow.h"
#include "ui/TextEdit.h"

namespace editorstest {

class CScalars : public CObject {
  DECLARE_CLASS_INFO(CScalars, CObject)
 public:
  // The registered defaults replace the zeros of the member initialisers, so a new object has
  // m_MaxWidth at 0xFFFFFFFF, which the named value test counts on.
  CScalars() {
    ConstructOwnProperties();
    ResetAllPropertiesToDefault();
  }
  ~CScalars() override { DestructOwnProperties(); }
  uint32_t m_MaxWidth = 0;
  float m_Coarse = 0;
  float m_Fine = 0;
  float m_Angle = 0;
  uint8_t m_Stubborn = 0;
  uint32_t m_Flags = 0;
  const char* m_pName = nullptr;
  CIntPair m_Offset{0, 0};
  DString m_Text;
  DString m_Short;
  DString m_Long;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// Starts at a pair no test enters, so a hook that never ran can't pass for one that stored 3 and
// 9.
CIntPair g_HookPair{-1, -1};
void StoreOffset(void* object, const CIntPair& pair) {
  g_HookPair = pair;
  // The void pointer is taken as a CObject first and then cast down, so a caller has to pass the
  // address of the CObject part.
  static_cast<CScalars*>(static_cast<CObject*>(object))->m_Offset = pair;
}

// Keeps whatever it had.
void RefuseChange(void*, uint8_t) {}

void CScalars::RegisterProperties(ClassInfo* info) {
  // The default, 0xFFFFFFFF, lies outside the 0 to 600 display range and is reachable by its name,
  // "No Limit".
  auto* width = new CUIntProperty("Max Text Width", "Pixels", PROPERTY_OFFSET(CScalars, m_MaxWidth), 4, 0,
                                  kPropertyShown, 0xFFFFFFFFu, nullptr, 0, 600);
  width->AddNamedValue(0xFFFFFFFFu, "No Limit");
  info->AddProperty(width);
  // The last argument is the step. It is 0 here, and the field is then expected to pick 0.5 for
  // the range 0 to 10, while "Fine" gives 0.05 and gets just that.
  info->AddProperty(new CFloatProperty("Coarse", PROPERTY_OFFSET(CScalars, m_Coarse), 4, 0, kPropertyShown,
                                       1.0f, nullptr, 0.0f, 10.0f, 0.0f));
  info->AddProperty(new CFloatProperty("Fine", PROPERTY_OFFSET(CScalars, m_Fine), 4, 0, kPropertyShown, 0.2f,
                                       nullptr, 0.0f, 1.0f, 0.05f));
  // The limits are in radians, a quarter of pi either way, and the conversion makes the field show
  // them as -45 and 45 degrees.
  auto* angle = new CFloatProperty("Angle", "radians", PROPERTY_OFFSET(CScalars, m_Angle), 4, 0,
                                   kPropertyShown, 0.0f, nullptr, -0.7853982f, 0.7853982f, 0.0f);
  angle->SetConversion(&DegreesConversion, "degrees");
  info->AddProperty(angle);
  // The setter ignores the new value, so m_Stubborn stays 0 whatever the check box says.
  info->AddProperty(new CBoolProperty("Stubborn", PROPERTY_OFFSET(CScalars, m_Stubborn), 1, 0, kPropertyShown,
                                      0, &RefuseChange));
  // The mask is 4, so checking the box turns m_Flags from 0 into 4.
  info->AddProperty(
      new CBitFlagProperty("Loop", PROPERTY_OFFSET(CScalars, m_Flags), 4, 0, 4, kPropertyShown, 0, nullptr));
  info->AddProperty(new CCharStringProperty("Name", PROPERTY_OFFSET(CScalars, m_pName), sizeof(char*), 0,
                                            kPropertyShown, ""));
  info->AddProperty(new CIntPairProperty("Offset", PROPERTY_OFFSET(CScalars, m_Offset), 8, 0, kPropertyShown,
                                         0, 0, &StoreOffset));
  info->AddProperty(new CStringProperty("Text", PROPERTY_OFFSET(CScalars, m_Text), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  auto* shortText = new CStringProperty("Short", PROPERTY_OFFSET(CScalars, m_Short), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr);
  shortText->SetMaxLength(4);
  info->AddProperty(shortText);
  auto* longText = new CStringProperty("Long", PROPERTY_OFFSET(CScalars, m_Long), sizeof(DString), 0,
                                       kPropertyShown, "", nullptr);
  longText->SetMaxLength(300);
  info->AddProperty(longText);
}

IMPLEMENT_CLASS(CScalars, 1.0f, &CScalars::RegisterProperties);

// A page keeps its children's order around a ring: focusing a child rotates it.
CJWindow* Next(CJWindow* w) {
  return w->GetNextSibling() ? w->GetNextSibling() : w->GetParent()->GetFirstChild();
}

// Members are destroyed in reverse order, the object before the root window, so TearDown has to
// close the windows while both still exist.
class ScalarEditors : public ::testing::Test {
 protected:
  // The default font is set before the window opens because rows are measured with it. The object
  // is passed as its own owner.
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
    ClearPropertyHistory();
    window = OpenPropertyWindow(&object, &object);
  }
  void TearDown() override {
    // Asks for the current window rather than using the member, since a test may have reopened or
    // rebuilt it.
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    root.CloseChildren();
    CJWindow::SetDefaultFont(nullptr);
  }
  template <typename TEditor>
  TEditor* Row(CEditorPropertyWindow* w, const char* name) {
    // Names compare without regard to case. The result is null both when no row has the name and
    // when the row is another kind of editor.
    for (CPropertyEditor* row : w->GetRows()) {
      if (row->GetDescriptor()->GetName().CompareNoCaseToText(name) == 0) return dynamic_cast<TEditor*>(row);
    }
    return nullptr;
  }

  CTestFont font;
  CScreenWindow root{nullptr, nullptr};  // where property windows open
  testsupport::TempDataFolder folder;
  CScalars object;
  CEditorPropertyWindow* window = nullptr;
};

}  // namespace editorstest

using namespace editorstest;

TEST_F(ScalarEditors, NumberFieldsTakeTheDisplayLimitsAndStep) {
  auto* coarse = Row<CFloatPropertyEditor>(window, "Coarse");
  auto* fine = Row<CFloatPropertyEditor>(window, "Fine");
  auto* angle = Row<CFloatPropertyEditor>(window, "Angle");
  ASSERT_TRUE(coarse && fine && angle);
  EXPECT_FLOAT_EQ(coarse->GetNumberField()->GetStep(), 0.5f);
  EXPECT_FLOAT_EQ(fine->GetNumberField()->GetStep(), 0.05f);
  EXPECT_NEAR(angle->GetNumberField()->GetMinimum(), -45.0f, 1e-4);
  EXPECT_NEAR(angle->GetNumberField()->GetMaximum(), 45.0f, 1e-4);
  // An entered value goes back to radians, with no limits of the descriptor's own.
  angle->GetNumberField()->SetTitle(DString("90"));
  // 90 is beyond the shown maximum of 45 and is still stored, as 90 * pi / 180 = 1.5707964. Code 1
  // is the one that reports an entered value.
  EXPECT_TRUE(angle->OnControlEvent(angle->GetNumberField(), 1));
  EXPECT_NEAR(object.m_Angle, 1.5707964f, 1e-5);
  // The units follow the field as a text.
  EXPECT_EQ(Next(fine->GetNumberField()), angle->GetLabelWindow());
  ASSERT_NE(Next(angle->GetNumberField()), nullptr);
  EXPECT_STREQ(Next(angle->GetNumberField())->GetTitleText(), "degrees");
  // Code 0 from a number field is not an entry, so the row leaves it unhandled.
  EXPECT_FALSE(coarse->OnControlEvent(coarse->GetNumberField(), 0));
}

TEST_F(ScalarEditors, NamedValuesAreCheckBoxesBesideTheNumber) {
  auto* width = Row<CUIntPropertyEditor>(window, "Max Text Width");
  ASSERT_NE(width, nullptr);
  ASSERT_EQ(width->GetNamedBoxes().size(), 1u);
  CJCheckBox* noLimit = width->GetNamedBoxes()[0];

  CJCheckBox* pixels = width->GetNumberBox();
  EXPECT_STREQ(noLimit->GetTitleText(), "No Limit");
  EXPECT_STREQ(pixels->GetTitleText(), "Pixels");
  // With units the named boxes come first, then the number box, then the field.
  EXPECT_EQ(Next(width->GetLabelWindow()), noLimit);
  EXPECT_EQ(Next(noLimit), pixels);
  EXPECT_EQ(Next(pixels), width->GetNumberField());
  // The object starts at 0xFFFFFFFF, so the named box is checked and the number field is empty.
  EXPECT_TRUE(noLimit->IsChecked());
  EXPECT_STREQ(width->GetNumberField()->GetTitleText(), "");

  // "Pixels": the default is itself "No Limit", so the minimum goes in and is stored.
  EXPECT_TRUE(width->OnControlEvent(pixels, 0));
  EXPECT_EQ(object.m_MaxWidth, 0u);
  EXPECT_STREQ(width->GetNumberField()->GetTitleText(), "0");
  width->GetNumberField()->SetTitle(DString("250"));
  EXPECT_TRUE(width->OnControlEvent(width->GetNumberField(), 1));
  EXPECT_EQ(object.m_MaxWidth, 250u);
  EXPECT_TRUE(pixels->IsChecked());
  EXPECT_TRUE(width->OnControlEvent(noLimit, 0));
  EXPECT_EQ(object.m_MaxWidth, 0xFFFFFFFFu);
  EXPECT_STREQ(width->GetNumberField()->GetTitleText(), "");
}

TEST_F(ScalarEditors, CheckBoxesAndARefusingSetterRebuildTheWindow) {
  auto* loop = Row<CBitFlagPropertyEditor>(window, "Loop");
  ASSERT_NE(loop, nullptr);
  loop->GetCheckBox()->SetChecked(true);
  EXPECT_TRUE(loop->OnControlEvent(loop->GetCheckBox(), 0));
  EXPECT_EQ(object.m_Flags, 4u);
  // An accepted value leaves the same window open, in contrast to the refused one below.
  EXPECT_EQ(GetCurrentPropertyWindow(), window);

  auto* stubborn = Row<CBoolPropertyEditor>(window, "Stubborn");
  ASSERT_NE(stubborn, nullptr);
  stubborn->GetCheckBox()->SetChecked(true);
  // The event counts as handled although the value did not change.
  EXPECT_TRUE(stubborn->OnControlEvent(stubborn->GetCheckBox(), 0));
  EXPECT_EQ(object.m_Stubborn, 0);
  // The row finds the value still 0 and a new window takes over, whose boxes are read from the
  // object: "Stubborn" is unchecked again and "Loop" keeps its flag of 4.
  CEditorPropertyWindow* rebuilt = GetCurrentPropertyWindow();
  ASSERT_NE(rebuilt, window);
  EXPECT_FALSE(Row<CBoolPropertyEditor>(rebuilt, "Stubborn")->GetCheckBox()->IsChecked());
  EXPECT_TRUE(Row<CBitFlagPropertyEditor>(rebuilt, "Loop")->GetCheckBox()->IsChecked());
}

TEST_F(ScalarEditors, TextFieldsSizeByTheirSampleAndStoreWhatIsEntered) {
  auto* name = Row<CCharStringPropertyEditor>(window, "Name");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetTextField()->GetTitleText(), "");
  // The sample text sets the least width, so even an empty value leaves room to type.
  EXPECT_GE(name->GetTextField()->GetWidth(), font.GetStringWidth(DString("Let's give them some room")));
  name->GetTextField()->SetTitle(DString("Spinner"));
  EXPECT_TRUE(name->OnControlEvent(name->GetTextField(), 1));
  ASSERT_NE(object.m_pName, nullptr);
  EXPECT_STREQ(object.m_pName, "Spinner");
}

TEST_F(ScalarEditors, StringRowsKeepTheirMaximumLength) {
  struct Case {
    const char* row;
    size_t entered;
    size_t stored;
  };
  // The short limit is the field's own; the long one is past what the field can hold.
  // clang-format off
  const Case cases[] = {
      {"Short", 3,   3},
      {"Short", 9,   4},
      {"Long",  299, 299},
      {"Long",  310, 300},
      {"Text",  400, 400},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto* row = Row<CStringPropertyEditor>(window, c.row);
    ASSERT_NE(row, nullptr) << c.row;
    CJTextEdit* field = row->GetTextField();
    // "Short" and "Long" each come up twice, so the field is emptied before typing or the earlier
    // text would add to the count.
    field->SetTitle(DString(""));
    field->MoveCaret(0, 0);
    // The text is typed rather than set as a title, so that a limit in the field itself takes
    // part: of nine letters "Short" keeps four.
    field->TypeText(DString(std::string(c.entered, 'w').c_str()));
    EXPECT_TRUE(row->OnControlEvent(field, 1));
    DString stored;
    // Reading through the descriptor lets one check serve all three string members.
    row->GetDescriptor()->ValueToText(&object, stored);
    EXPECT_EQ(stored.GetLength(), c.stored) << c.row << " " << c.entered;
    // The field must show what was stored: after 310 letters in "Long" both hold 300.
    EXPECT_EQ(field->GetTitle().GetLength(), c.stored) << c.row << " " << c.entered;
  }
}

TEST_F(ScalarEditors, PairRowsWriteBothNumbersThroughTheHook) {
  object.m_Offset = CIntPair{3, 4};
  // The member was changed behind the window's back, so the window is reopened to show 3 and 4,
  // and the row is then taken from the current window.
  window->Reopen();
  auto* offset = Row<CIntPairPropertyEditor>(GetCurrentPropertyWindow(), "Offset");
  ASSERT_NE(offset, nullptr);
  EXPECT_STREQ(offset->GetXField()->GetTitleText(), "3");
  EXPECT_STREQ(offset->GetYField()->GetTitleText(), "4");
  EXPECT_STREQ(Next(offset->GetLabelWindow())->GetTitleText(), "X:");
  // Only Y is edited, yet the hook must receive the whole pair, with X still 3.
  offset->GetYField()->SetTitle(DString("9"));
  EXPECT_TRUE(offset->OnControlEvent(offset->GetYField(), 1));
  EXPECT_EQ(g_HookPair.x, 3);
  EXPECT_EQ(g_HookPair.y, 9);
  // The clipboard commands work on the value's text.
  EXPECT_TRUE(offset->Copy(true));

  auto* text = Row<CStringPropertyEditor>(GetCurrentPropertyWindow(), "Text");
  ASSERT_NE(text, nullptr);
  text->GetTextField()->SetTitle(DString("hello"));
  EXPECT_TRUE(text->OnControlEvent(text->GetTextField(), 1));
  EXPECT_STREQ(object.m_Text.GetText(), "hello");
}
