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
  edit->SetSelection(3, 3);
  edit->OnKeyDown('d');
  EXPECT_STREQ(edit->GetTitleText(), "axcd");
  CJTextEdit::SetInsertMode(true);

  GetKeyboard()->KeyDown(42);
  edit->OnKeyDown(11);
  edit->OnKeyDown(11);
  GetKeyboard()->KeyUp(42);
  EXPECT_EQ(edit->GetAnchor(), 4);
  EXPECT_EQ(edit->GetExtent(), 2);
  edit->OnKeyDown(11);
  EXPECT_EQ(edit->GetCaret(), 1);
  EXPECT_EQ(edit->GetAnchor(), 1);

  CJTextEdit* page = Edit("abcdefghijklmnopqrstuvwxyz0123");
  page->SetSelection(25, 25);
  page->OnKeyDown(7);
  EXPECT_EQ(page->GetCaret(), 5);
}

TEST_F(TextEdits, BackspaceDeletesASelectionEvenAtTheStart) {
  CJTextEdit* edit = Edit("abcd");
  edit->SetSelection(0, 0);
  edit->OnKeyDown(8);
  EXPECT_STREQ(edit->GetTitleText(), "abcd");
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
  EXPECT_TRUE(edit->Paste());
  EXPECT_STREQ(edit->GetTitleText(), "123");
  EXPECT_EQ(sounds.count, 1);
  edit->SetClipboardAllowed(false);
  EXPECT_FALSE(edit->Paste());
  CJTextEdit* longer = Edit("");
  longer->m_MaxLength = 2;
  longer->TypeText("abc");
  EXPECT_STREQ(longer->GetTitleText(), "ab");
}

TEST_F(TextEdits, NumberFieldClampsAndDrags) {
  auto* field = new CJNumberField(&root);
  root.AddChild(field, 0, nullptr, 0, 0, 1);
  field->SetRange(0, 10, 1);
  field->SetTitle("10");
  field->OnKeyDown(6);  // the up arrow's hot key
  EXPECT_FLOAT_EQ(float(field->GetTitle().ToFloat()), 10.0f);
  EXPECT_EQ(sounds.count, 1);
  field->SetTitle("5");
  int32_t cursor = 0;
  EXPECT_TRUE(field->OnDrag(CJPoint{}, CJPoint{0, -3}, 2, cursor));
  EXPECT_FLOAT_EQ(float(field->GetTitle().ToFloat()), 8.0f);
  field->OnMouseWheel(-120, CJPoint{});
  EXPECT_FLOAT_EQ(float(field->GetTitle().ToFloat()), 7.0f);
  EXPECT_EQ(field->GetDownButton()->GetRect().top, field->GetUpButton()->GetRect().bottom);
}
