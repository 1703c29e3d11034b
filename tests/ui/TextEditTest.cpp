/*
 * Types into text edits and number fields and checks the text, the selection and the error sound
 * that marks refused input. Text reaches an edit by key or by paste and passes the same filters,
 * so a refusal leaves the old text and is counted by the sound handler. Number fields add
 * stepping, dragging and a range that is enforced fully once the field is left. Insert mode, the
 * keyboard and the default font are shared, so the fixture resets them after each test.
 */
#include "ui/TextEdit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/Clipboard.h"
#include "core/Message.h"
#include "platform/InputMessages.h"
#include "platform/Keyboard.h"
#include "ui/Button.h"

namespace {

class ErrorSounds : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    if (message.GetType() != PlaySoundMessageType()) return false;
    // Other sounds are claimed as well but not counted, so count stands for refusals alone.
    if (static_cast<CPlaySoundMessage&>(message).m_SoundName == "Player Error.wav") ++count;
    return true;
  }
  int count = 0;
};

class TextEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, 800, 600);
  }
  void TearDown() override {
    // Insert mode belongs to the class and not to one edit, so a test that turned it off would
    // change the others.
    CJTextEdit::SetInsertMode(true);
    GetKeyboard()->Reset(false);
    CJWindow::SetDefaultFont(nullptr);
  }
  CJTextEdit* Edit(const char* text) {
    auto* edit = new CJTextEdit(&root, DString(text));
    root.AddChild(edit, 0, nullptr, 0, 0, 1);
    return edit;
  }
  CTestFont font;
  CJWindow root{nullptr};
  ErrorSounds sounds;
};

}  // namespace

TEST_F(TextEdits, RangeCheckRestoresTheOldText) {
  CJTextEdit* edit = Edit("1");
  edit->SetValueRange(1, 10);
  edit->SetSelection(0, 1);
  edit->OnKeyDown('5');
  EXPECT_STREQ(edit->GetTitleText(), "5");
  edit->SetTitle("10");
  edit->SetSelection(2, 2);
  // The 0 would make 100, above the limit of 10. The old text comes back fully selected, so the
  // next key replaces it.
  edit->OnKeyDown('0');
  EXPECT_STREQ(edit->GetTitleText(), "10");
  EXPECT_EQ(edit->GetAnchor(), 0);
  EXPECT_EQ(edit->GetExtent(), 2);
  EXPECT_EQ(sounds.count, 1);
}

TEST_F(TextEdits, OverwriteModeAndCaretKeys) {
  CJTextEdit* edit = Edit("abc");
  CJTextEdit::SetInsertMode(false);
  edit->SetSelection(1, 1);
  edit->OnKeyDown('x');
  EXPECT_STREQ(edit->GetTitleText(), "axc");
  // At the end there is no character to overwrite, so the typed one is added.
  edit->SetSelection(3, 3);
  edit->OnKeyDown('d');
  EXPECT_STREQ(edit->GetTitleText(), "axcd");
  CJTextEdit::SetInsertMode(true);

  // With key 42 held the caret keys extend the selection: the anchor stays at 4 while the extent
  // goes to 3 and then 2.
  GetKeyboard()->KeyDown(42);
  edit->OnKeyDown(11);
  edit->OnKeyDown(11);
  GetKeyboard()->KeyUp(42);
  EXPECT_EQ(edit->GetAnchor(), 4);
  EXPECT_EQ(edit->GetExtent(), 2);
  // Without key 42 the selection collapses. The caret moves on from the extent, 2 to 1, and the
  // anchor follows it.
  edit->OnKeyDown(11);
  EXPECT_EQ(edit->GetCaret(), 1);
  EXPECT_EQ(edit->GetAnchor(), 1);

  CJTextEdit* page = Edit("abcdefghijklmnopqrstuvwxyz0123");
  page->SetSelection(25, 25);
  // Key 7 moves the caret back by 20 characters, from 25 to 5.
  page->OnKeyDown(7);
  EXPECT_EQ(page->GetCaret(), 5);
}

TEST_F(TextEdits, BackspaceDeletesASelectionEvenAtTheStart) {
  CJTextEdit* edit = Edit("abcd");
  edit->SetSelection(0, 0);
  edit->OnKeyDown(8);
  EXPECT_STREQ(edit->GetTitleText(), "abcd");
  // The selection has to be looked at before the caret's position: a plain "nothing to the left of
  // 0" test would refuse this delete.
  edit->SetSelection(2, 0);  // the caret at 0 with "ab" selected
  edit->OnKeyDown(8);
  EXPECT_STREQ(edit->GetTitleText(), "cd");
  edit->SetSelection(1, 2);
  edit->OnKeyDown(8);
  EXPECT_STREQ(edit->GetTitleText(), "c");
}

TEST_F(TextEdits, PasteTypesEachCharacterThroughTheFilters) {
  CJTextEdit* edit = Edit("");
  edit->SetNumbersOnly(true);
  SetClipboardText(DString("12a3"));
  // The 'a' is refused with one sound and the paste carries on, so the 3 after it still arrives.
  EXPECT_TRUE(edit->Paste());
  EXPECT_STREQ(edit->GetTitleText(), "123");
  EXPECT_EQ(sounds.count, 1);
  edit->SetClipboardAllowed(false);
  EXPECT_FALSE(edit->Paste());
  CJTextEdit* longer = Edit("");
  // The length limit cuts the text during typing: the third character finds two already there.
  longer->m_MaxLength = 2;
  longer->TypeText("abc");
  EXPECT_STREQ(longer->GetTitleText(), "ab");
}

TEST_F(TextEdits, NumberFieldClampsAndDrags) {
  auto* field = new CJNumberField(&root);
  root.AddChild(field, 0, nullptr, 0, 0, 1);
  field->SetRange(0, 10, 1);
  field->SetTitle("10");
  // At the upper end a step up leaves 10 in place and is reported as an error.
  field->OnKeyDown(6);  // the up arrow's hot key
  EXPECT_FLOAT_EQ(float(field->GetTitle().ToFloat()), 10.0f);
  EXPECT_EQ(sounds.count, 1);
  field->SetTitle("5");
  int32_t cursor = 0;
  // Upward movement is negative in y, so 3 pixels up add three steps of 1, from 5 to 8.
  EXPECT_TRUE(field->OnDrag(CJPoint{}, CJPoint{0, -3}, 2, cursor));
  EXPECT_FLOAT_EQ(float(field->GetTitle().ToFloat()), 8.0f);
  // A wheel delta of -120 counts as one step down, not as 120.
  field->OnMouseWheel(-120, CJPoint{});
  EXPECT_FLOAT_EQ(float(field->GetTitle().ToFloat()), 7.0f);
  EXPECT_EQ(field->GetDownButton()->GetRect().top, field->GetUpButton()->GetRect().bottom);
}

// Reports the texts its number field hands on.
class CReports : public CJWindow {
 public:
  CReports() : CJWindow(nullptr) {}
  void OnChildNotify(CJWindow* child, int32_t code) override {
    // Code 1 is the notice taken as a new value; others are left out of the list.
    if (code == 1) texts.push_back(child->GetTitleText());
  }
  std::vector<std::string> texts;
};

TEST_F(TextEdits, DigitsTypedIntoARangedNumberFieldShowOnTheirWayIntoTheRange) {
  auto* reports = new CReports;
  CReports& page = *reports;
  page.SetRectXYWH(0, 0, 400, 100);
  root.AddChild(reports, 0, nullptr, 0, 0, 1);
  root.SetActive(true);
  // A second edit gives the focus somewhere to go, which the test needs to make the number field
  // lose it.
  auto* other = new CJTextEdit(&page, DString("x"));
  page.AddChild(other, 0, nullptr, 0, 0, 1);
  auto* field = new CJNumberField(&page);
  page.AddChild(field, 14, other, 0, 0, 1);
  field->SetLimits(70.0f, 400.0f, 1.0f);
  field->SetTitle(DString("100"));
  // The click goes in at the root, so the position must be in screen coordinates and is routed
  // down through the page and the field to the inner edit.
  const CRect& r = field->GetTextEdit()->GetScreenRect();
  const CJPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  root.OnMouseDown(0, at);
  root.OnMouseUp(0, at);
  ASSERT_TRUE(field->GetTextEdit()->IsActive());
  root.OnKeyDown(1);  // Ctrl+A: what is typed replaces the text
  for (char c : std::string("150")) root.OnKeyDown(c);
  EXPECT_STREQ(field->GetTitleText(), "150");
  // 1 and 15 lie below the range and are no values yet: only 150 is handed on.
  EXPECT_EQ(page.texts, (std::vector<std::string>{"150"}));
  EXPECT_EQ(sounds.count, 0);
  root.OnKeyDown('0');  // 1500 can never come into the range
  EXPECT_STREQ(field->GetTitleText(), "150");
  EXPECT_EQ(sounds.count, 1);

  // Emptied and left, the field goes back to its last value; left at 5, it settles on 70.
  root.OnKeyDown(1);
  root.OnKeyDown(8);
  EXPECT_STREQ(field->GetTitleText(), "");
  // Bringing the other child to the front takes the focus from the number field, and that is when
  // unfinished text is settled.
  page.BringChildToFront(other);
  EXPECT_STREQ(field->GetTitleText(), "150");
  page.BringChildToFront(field);
  root.OnKeyDown(1);
  root.OnKeyDown('5');
  // Earlier notices are dropped, so the list shows what leaving the field hands on: the corrected
  // 70 once, and not the 5.
  page.texts.clear();
  page.BringChildToFront(other);
  EXPECT_STREQ(field->GetTitleText(), "70");
  EXPECT_EQ(page.texts, (std::vector<std::string>{"70"}));
}

TEST_F(TextEdits, SteppedValuesShowWithoutPaddedZeros) {
  auto* field = new CJNumberField(&root);
  root.AddChild(field, 0, nullptr, 0, 0, 1);
  // clang-format off
  const struct { float minimum, maximum, step; const char* from; const char* up; } cases[] = {
      {0, 0, 1.0f, "100", "101"}, {0, 0, 0.5f, "1", "1.5"}, {0, 0, 0.25f, "-0.25", "0"},
      {0, 10, 1.0f, "10", "10"}, {0, 0, 0.1f, "2.2", "2.3"}};
  // clang-format on
  for (const auto& c : cases) {
    // Limits of 0 and 0 mean no range, so 100 can step to 101; with 0 to 10 a step up from 10
    // stays put. The step of 0.1 has no exact float value, and the sum from 2.2 must still read
    // "2.3" without stray digits.
    field->SetLimits(c.minimum, c.maximum, c.step);
    field->SetTitle(DString(c.from));
    field->StepUp();
    EXPECT_STREQ(field->GetTitleText(), c.up) << c.from << " + " << c.step;
  }
}
