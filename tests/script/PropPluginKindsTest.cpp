/*
 * Exercises the data a prop carries in separately looked-up plug-ins: named script variables, a
 * weakly held target and a hover tooltip. Values go in through free functions or script statements
 * and come back through matching reads, while FindForProp shows whether a plug-in exists yet. The
 * target tests also delete props that others still point at, since the pointers and the pursuer
 * counts must follow such a death.
 */
#include "script/PropPluginKinds.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "script/Prop.h"

namespace {

// Returns a fixed text from Evaluate and borrows the base class's ClassInfo instead of registering
// its own. It keeps the bare pointer, so the text must outlive it; string literals do.
class CTestTextExpression : public CExpression {
 public:
  explicit CTestTextExpression(const char* text) : m_Text(text) {}
  ClassInfo* GetClassInfo() const override { return CExpression::SGetClassInfo(); }
  void Evaluate(ScriptExecutionContext&, CExpressionValue& out) override { out.SetString(m_Text); }
  const char* m_Text;
};

}  // namespace

TEST(LocalVariables, CaseKindsAndReadsThatCreateNothing) {
  CProp prop;
  CExpressionValue out;
  // Starts out as an integer so that the checks below prove a failed read replaces it with empty
  // text instead of leaving it alone.
  out.SetInt(5);
  EXPECT_FALSE(GetPropLocalVariable(&prop, "Score", out));
  EXPECT_EQ(out.GetKind(), CExpressionValue::KIND_TEXT);
  EXPECT_TRUE(out.GetText().IsEmpty());
  EXPECT_EQ(CPropPluginLocalVariables::FindForProp(&prop), nullptr);

  CExpressionValue value;
  value.SetFloat(2.5f);
  SetPropLocalVariable(&prop, "score", value);
  value.SetInt(7);
  // The same name in another case overwrites the float, kind included. With "Nothing" added below,
  // the count is therefore 2 and not 3.
  SetPropLocalVariable(&prop, "sCoRe", value);
  // A default-constructed value has no kind, yet it is still stored; it is what produces
  // Type=Unknown in the text below.
  value = CExpressionValue();
  SetPropLocalVariable(&prop, "Nothing", value);
  CPropPluginLocalVariables* variables = CPropPluginLocalVariables::FindForProp(&prop);
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(variables->GetCount(), 2u);
  ASSERT_TRUE(GetPropLocalVariable(&prop, "SCORE", out));
  EXPECT_EQ(out.GetKind(), CExpressionValue::KIND_INT);
  EXPECT_EQ(out.GetInt(), 7);

  // "score" became an integer above, so a new float variable is needed for Type=Float to appear.
  value.SetFloat(0.25f);
  SetPropLocalVariable(&prop, "Speed", value);
  uint32_t size = 0;
  void* data = prop.WriteTextToMemory(size);
  // The length comes from size, so the copy does not depend on a terminator; it is taken before
  // the buffer is freed.
  const std::string text(static_cast<const char*>(data), size);
  std::free(data);
  EXPECT_NE(text.find("Type=Float"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=Unknown"), std::string::npos) << text;

  DString description;
  variables->GetAt(0)->GetDescription(description, nullptr);
  // The first spelling, "score", survives although the last write used "sCoRe".
  EXPECT_STREQ(description.GetText(), "score = 7 (Integer)");
}

TEST(LocalVariables, ScriptVocabulary) {
  CProp prop;
  CStatementSetPropLocalVariable set;
  set.m_VariableName = "Name";
  set.m_pValue = new CTestTextExpression("Ada");
  CStatement::ExecuteForProp(&set, &prop, 0.1f);
  CExpressionGetPropLocalVariable get;
  get.m_VariableName = "name";
  CExpressionValue out;
  CExpression::EvaluateForProp(&get, out, &prop, 0.1f);
  EXPECT_STREQ(out.GetText().GetText(), "Ada");

  // Without a prop the statement still finishes.
  ScriptExecutionContext context;
  // Cleared first, so the 1 checked below can come only from Execute.
  context.m_bContinue = 0;
  set.Execute(context);
  EXPECT_TRUE(set.IsDone());
  EXPECT_EQ(context.m_bContinue, 1);
  // With no value expression the statement still creates the variable, which then reads as empty
  // text.
  CStatementSetPropLocalVariable empty;
  empty.m_VariableName = "Blank";
  CStatement::ExecuteForProp(&empty, &prop, 0.1f);
  out.SetInt(1);
  EXPECT_TRUE(GetPropLocalVariable(&prop, "Blank", out));
  EXPECT_TRUE(out.GetText().IsEmpty());
}

TEST(Target, DeadTargetsReadNullAndPursuersAreCounted) {
  CProp hunted;
  CProp a, b, c;
  SetTargetOfProp(&a, &hunted);
  SetTargetOfProp(&b, &hunted);
  SetTargetOfProp(&c, &hunted);
  EXPECT_EQ(CountPropPursuers(&hunted), 3u);
  SetTargetOfProp(&c, nullptr);
  EXPECT_EQ(CountPropPursuers(&hunted), 2u);
  auto* doomed = new CProp;
  SetTargetOfProp(&a, doomed);
  EXPECT_EQ(GetTargetOfProp(&a), doomed);
  delete doomed;
  EXPECT_EQ(GetTargetOfProp(&a), nullptr);
  // The count went from 3 to 2 when c was cleared, and to 1 when a switched to doomed; b is left.
  EXPECT_EQ(CountPropPursuers(&hunted), 1u);
  EXPECT_EQ(GetTargetOfProp(&hunted), nullptr);
}

// A named target can be the prop itself; deleting it must not touch its own freed holder.
TEST(Target, APropAimingAtItselfDiesCleanly) {
  auto* prop = new CProp;
  SetTargetOfProp(prop, prop);
  EXPECT_EQ(GetTargetOfProp(prop), prop);
  EXPECT_EQ(CountPropPursuers(prop), 1u);
  delete prop;
  CProp other;
  auto* both = new CProp;
  // The dying prop is held twice, by itself and by other; the outside pointer must still read null
  // afterwards.
  SetTargetOfProp(both, both);
  SetTargetOfProp(&other, both);
  delete both;
  EXPECT_EQ(GetTargetOfProp(&other), nullptr);
}

TEST(ToolTip, TextLineBreaksAndHoverState) {
  CProp prop;
  CPropPluginToolTip* tip = CPropPluginToolTip::FindForProp(&prop, true);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(CPropPluginToolTip::FindForProp(&prop), tip);
  tip->m_DisplayText.m_Text = "One<BR>Two";
  tip->m_DisplayText.Localize();
  EXPECT_STREQ(tip->GetShownText(&prop).GetText(), "One\nTwo");
  // An additional text that evaluates to nothing blanks the whole tooltip, even though the display
  // text is still set.
  tip->m_pAdditionalText = new CTestTextExpression("");
  EXPECT_TRUE(tip->GetShownText(&prop).IsEmpty());
  EXPECT_FALSE(tip->IsShowing());
  tip->m_fHoverTimer = 0.4f;
  EXPECT_TRUE(tip->IsShowing());
  tip->Draw(&prop);  // empty text: nothing to draw and nothing to look up
}
