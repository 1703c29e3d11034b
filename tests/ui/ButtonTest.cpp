#include "ui/Button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/Message.h"
#include "platform/InputMessages.h"
#include "ui/Callback.h"

namespace {

class SoundCounter : public CMessageHandler {
 public:
  bool HandleMessage(CMessage& message) override {
    if (message.GetType() != PlaySoundMessageType()) return false;
    names.push_back(static_cast<CPlaySoundMessage&>(message).m_SoundName.GetText());
    return true;
  }
  std::vector<std::string> names;
};

class Parent : public CJWindow {
 public:
  Parent() : CJWindow(nullptr) { SetRectXYWH(0, 0, 400, 300); }
  void OnChildNotify(CJWindow* child, int32_t code) override { notices.push_back({child, code}); }
  std::vector<std::pair<CJWindow*, int32_t>> notices;
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override { CJWindow::SetDefaultFont(&font); }
  void TearDown() override { CJWindow::SetDefaultFont(nullptr); }
  CTestFont font;
};

}  // namespace

TEST_F(Buttons, PressReleaseInsideOnlyAndDragBack) {
  SoundCounter sounds;
  Parent parent;
  auto* button = new CJButton(&parent, "OK", nullptr);
  button->SizeToTitle();
  button->MoveTo(10, 10);
  parent.AddChild(button, 0, nullptr, 0, 0, 1);
  int32_t cursor = 0;
  EXPECT_TRUE(parent.OnMouseDown(0, CJPoint{12, 12}));
  parent.OnMouseMove(CJPoint{200, 200}, CJPoint{}, cursor);
  EXPECT_TRUE(parent.OnMouseUp(0, CJPoint{200, 200}));
  EXPECT_TRUE(parent.notices.empty());
  EXPECT_TRUE(parent.OnMouseDown(0, CJPoint{12, 12}));
  parent.OnMouseMove(CJPoint{200, 200}, CJPoint{}, cursor);
  parent.OnMouseMove(CJPoint{13, 13}, CJPoint{}, cursor);
  parent.OnMouseUp(0, CJPoint{13, 13});
  ASSERT_EQ(parent.notices.size(), 1u);
  EXPECT_EQ(parent.notices[0].first, button);
  EXPECT_EQ(parent.notices[0].second, 0);
  EXPECT_TRUE(button->WasClicked());
  EXPECT_FALSE(button->WasClicked());
  ASSERT_EQ(sounds.names.size(), 1u);
  EXPECT_EQ(sounds.names[0], "UI/Button Action.wav");
}

TEST_F(Buttons, RadioRingCheckedMemberDoesNothing) {
  SoundCounter sounds;
  Parent parent;
  auto* a = new CJSwitchButton(&parent, "A", nullptr);
  auto* b = new CJSwitchButton(&parent, "B", a);
  auto* c = new CJSwitchButton(&parent, "C", a);
  for (CJButton* w : {a, b, c}) parent.AddChild(w, 0, nullptr, 0, 0, 1);
  a->SetChecked(true);
  EXPECT_TRUE(a->IsFocusable());
  EXPECT_FALSE(b->IsFocusable());
  a->Press();
  EXPECT_TRUE(sounds.names.empty());
  EXPECT_TRUE(parent.notices.empty());
  c->Press();
  EXPECT_TRUE(c->IsChecked());
  EXPECT_FALSE(a->IsChecked());
  EXPECT_FALSE(b->IsChecked());
  EXPECT_TRUE(c->IsFocusable());
  EXPECT_FALSE(a->IsFocusable());
  ASSERT_EQ(sounds.names.size(), 1u);
  EXPECT_EQ(sounds.names[0], "UI/Button Switch.wav");
  delete b;  // the ring closes around a deleted member
  a->Press();
  EXPECT_TRUE(a->IsChecked());
  EXPECT_FALSE(c->IsChecked());

  auto* t1 = new CJToggleButton(&parent, "T1", nullptr);
  auto* t2 = new CJToggleButton(&parent, "T2", t1);
  parent.AddChild(t1, 0, nullptr, 0, 0, 1);
  parent.AddChild(t2, 0, nullptr, 0, 0, 1);
  t1->Press();
  t1->Press();
  EXPECT_FALSE(t1->IsChecked());
}

TEST_F(Buttons, CheckBoxBoundToAFlag) {
  Parent parent;
  uint8_t flag = 1;
  auto* box = new CJCheckBox(&parent, DString("Mute"), &flag, nullptr);
  parent.AddChild(box, 0, nullptr, 0, 0, 1);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetBoxSize(), 12);
  EXPECT_EQ(box->GetWidth(), 12 + 24 + 1);
  box->Press();
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(box->IsChecked());
  box->Press();
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(parent.notices.size(), 2u);
}

TEST_F(Buttons, HandlersAreOwnedAndQueried) {
  struct Owner {
    void Run() { ++runs; }
    bool Enabled() { return false; }
    int runs = 0;
  } owner;
  Parent parent;
  auto* button = new CJButton(&parent, "Go", nullptr);
  parent.AddChild(button, 0, nullptr, 0, 0, 1);
  button->SetClickHandler(new CMemberCallback<Owner>(&owner, &Owner::Run, &Owner::Enabled));
  button->SetClickHandler(new CMemberCallback<Owner>(&owner, &Owner::Run, &Owner::Enabled));  // replaces
  button->Press();
  EXPECT_EQ(owner.runs, 1);
  EXPECT_TRUE(parent.notices.empty());
  parent.RefreshCommandState();
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_FALSE(button->OnHotKey());
}

TEST_F(Buttons, StaticTextLayout) {
  CJWindow root(nullptr);
  CJStaticText one(&root, "Name");
  EXPECT_FALSE(one.IsMultiLine());
  EXPECT_EQ(one.GetWidth(), 24 + 2 * one.GetLineSpacing());
  CJStaticText two(&root, "Line one\nLine");
  EXPECT_TRUE(two.IsMultiLine());
  EXPECT_EQ(two.GetWidth(), 48 + 2 * two.GetLineSpacing() + 2);
  one.SetTitle("No");  // only grows
  EXPECT_EQ(one.GetWidth(), 24 + 2 * one.GetLineSpacing());
}
