/*
 * Tests a prop that owns a text field only while its layout is uncovered. Uncovering creates an
 * edit window under the shared root window, and covering drops it together with the typed text.
 * Script expressions and statements reach the field by prop name through the current script world,
 * so the fixture installs both a root and a world first.
 */
#include "script/PropTextInput.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/ExpressionValue.h"
#include "script/ScriptWorld.h"
#include "ui/JWindow.h"
#include "ui/TextEdit.h"

namespace {

// Offers a plain list of props as the top layout and stops as soon as the visitor returns false,
// which is how a search ends early.
class OneLayoutWorld : public CScriptWorld {
 public:
  void VisitTopLayoutProps(bool (*visit)(CProp* prop, void* user), void* user) override {
    for (CProp* prop : props)
      if (!visit(prop, user)) return;
  }
  CProp* FindNextPropInSequence(CProp*) override { return nullptr; }
  bool AddToTopLayout(CProp*) override { return false; }
  std::vector<CProp*> props;
};

class TextInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
    CPropTextInput::SetRootWindow(&root);
    previous = GetScriptWorld();
    SetScriptWorld(&world);
    input.SetName(DString("Player Name"));
    input.SetInitialPositionInt(CIntPair{40, 50});
    world.props.push_back(&input);
  }
  // Both globals point into this fixture, so they are reset before its members are destroyed.
  void TearDown() override {
    SetScriptWorld(previous);
    CPropTextInput::SetRootWindow(nullptr);
  }
  // Sends characters straight to the edit window, without focus or messages. The field must exist,
  // so OnLayoutUncovered has to come first.
  void Type(const std::string& text) {
    for (char c : text) input.GetEdit()->OnKeyDown(c);
  }
  CJWindow root{nullptr};
  OneLayoutWorld world;
  CScriptWorld* previous = nullptr;
  CPropTextInput input;
};

}  // namespace

TEST_F(TextInputs, CoverAndUncoverEmptyTheField) {
  input.OnLayoutUncovered();
  ASSERT_NE(input.GetEdit(), nullptr);
  EXPECT_EQ(input.GetEdit()->GetParent(), &root);
  EXPECT_EQ(input.GetEdit()->GetRect().left, 40);
  EXPECT_EQ(input.GetEdit()->GetRect().top, 50);
  EXPECT_EQ(input.GetEdit()->GetWidth(), 200);
  Type("Ann");
  CExpressionTextInput read;
  read.m_PropName = "Player Name";
  ScriptExecutionContext context;
  CExpressionValue value;
  read.Evaluate(context, value);
  EXPECT_STREQ(value.GetText().GetText(), "Ann");

  CStatementClearTextInput clear;
  clear.m_PropName = "Player Name";
  clear.Execute(context);
  EXPECT_TRUE(clear.IsDone());
  EXPECT_STREQ(input.GetEdit()->GetTitleText(), "");

  Type("Bob");
  input.OnLayoutCovered();
  // The prop lets go of its field at once, but the window stays a child of the root until the next
  // Update.
  EXPECT_EQ(input.GetEdit(), nullptr);
  root.Update(0.0f);  // the old field closes
  EXPECT_EQ(root.GetFirstChild(), nullptr);
  CExpressionValue untouched;
  untouched.SetInt(7);
  read.Evaluate(context, untouched);  // no field: the value stays
  EXPECT_EQ(untouched.GetInt(), 7);
  input.OnLayoutUncovered();
  // The new field starts empty; "Bob" does not come back.
  EXPECT_STREQ(input.GetEdit()->GetTitleText(), "");
}

TEST_F(TextInputs, LengthLimits) {
  struct Case {
    uint32_t setting;
    // The edit limit is one byte in which 0 means unlimited. So 256 is capped at 255 instead of
    // wrapping to 0, and a setting of 0 becomes 1, since passing it on would lift the limit.
    uint8_t limit;
  } cases[] = {{32, 32}, {256, 255}, {300, 255}, {0, 1}, {CPropTextInput::kNoLimit, 0}};
  for (const Case& c : cases) {
    input.m_MaximumTextLength = c.setting;
    EXPECT_EQ(input.GetEditLimit(), c.limit) << c.setting;
  }
  input.m_MaximumTextLength = 32;
  input.OnLayoutUncovered();
  Type(std::string(40, 'x'));
  EXPECT_EQ(std::string(input.GetEdit()->GetTitleText()).size(), 32u);
  input.OnLayoutCovered();
  root.Update(0.0f);
  input.m_MaximumTextLength = CPropTextInput::kNoLimit;
  input.OnLayoutUncovered();
  // 300 characters exceed what a byte limit could allow, so this shows there is really none.
  Type(std::string(300, 'y'));
  EXPECT_EQ(std::string(input.GetEdit()->GetTitleText()).size(), 300u);
}

TEST_F(TextInputs, HitTestAroundTheField) {
  // The field starts at (40, 50) and is 200 wide; a margin of 4 makes x = 36 to 244 hit, both ends
  // included.
  EXPECT_TRUE(input.HitTestPoint(CIntPair{36, 46}));
  EXPECT_TRUE(input.HitTestPoint(CIntPair{244, 54}));
  EXPECT_FALSE(input.HitTestPoint(CIntPair{245, 50}));
  EXPECT_FALSE(input.HitTestPoint(CIntPair{40, 45}));
}
