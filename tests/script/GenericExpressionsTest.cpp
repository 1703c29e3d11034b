/*
 * Evaluates small expression trees and checks the values that come out, including trees with
 * operands left null. Operands are built on the heap and hung on the public fields of an
 * expression, which is then evaluated for an optional prop. The trigger tests share global state,
 * and the build number test depends on a file in a temporary data folder, so the order of steps
 * matters in both.
 */
#include "script/GenericExpressions.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/Splash.h"
#include "script/ExpressionTestSupport.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "support/TestSupport.h"

namespace {

using scripttest::Number;

CExpressionText* Text(const char* text) {
  auto* constant = new CExpressionText;
  constant->m_Constant = text;
  return constant;
}

// Counts its evaluations.
class CCountingExpression : public CExpressionText {
 public:
  // Counts first and then evaluates as usual, so a count of 0 proves that the parent never asked
  // this operand.
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override {
    ++m_Count;
    CExpressionText::Evaluate(context, out);
  }
  int m_Count = 0;
};

// The value starts out empty, so an expression that writes nothing returns an empty value here.
// Without a prop the expression has nothing to take a target from.
CExpressionValue Evaluate(CExpression& expression, CProp* prop = nullptr) {
  CExpressionValue value;
  CExpression::EvaluateForProp(&expression, value, prop, 0.0f);
  return value;
}

// Either operand may be null, which is how the missing-operand cases are made.
template <typename T>
std::unique_ptr<T> Binary(CExpression* a, CExpression* b) {
  auto op = std::make_unique<T>();
  op->m_pA = a;
  op->m_pB = b;
  return op;
}

}  // namespace

// Above 3999 a (V) stands for 5000: 4000 is 1000 before 5000, and 9000 is 5000 plus four times
// 1000. From 10000 up, positive numbers come out as plain digits.
TEST(GenericExpressions, RomanNumerals) {
  struct Case {
    int32_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {3, "III"},
               {4, "IV"},
               {9, "IX"},
               {14, "XIV"},
               {40, "XL"},
               {90, "XC"},
               {400, "CD"},
               {900, "CM"},
               {1999, "MCMXCIX"},
               {3999, "MMMCMXCIX"},
               {4000, "M(V)"},
               {9000, "(V)MMMM"},
               {9999, "(V)MMMMCMXCIX"},
               {10000, "10000"},
               {12345, "12345"},
               {-14, "-XIV"}};
  for (const Case& c : cases) EXPECT_STREQ(FormatRomanNumerals(c.n).GetText(), c.text) << c.n;
  // The switch to digits does not apply below zero: 20000 is written as 5000 plus fifteen times
  // 1000.
  EXPECT_STREQ(FormatRomanNumerals(-20000).GetText(), "-(V)MMMMMMMMMMMMMMM");
  EXPECT_EQ(FormatRomanNumerals(INT32_MIN).GetAt(0), '-');  // no overflow on the negation
  CExpressionAsRomanNumerals roman;
  // With no operand set there is no number to convert, and the result is a question mark.
  EXPECT_STREQ(Evaluate(roman).GetText().GetText(), "?");
  roman.m_pValue = Number(1999.0f);
  EXPECT_STREQ(Evaluate(roman).GetText().GetText(), "MCMXCIX");
}

TEST(GenericExpressions, ComparisonsLogicAndArithmetic) {
  auto less = Binary<CExpressionIfLessThan>(Number(2), Number(2.5f));
  EXPECT_EQ(Evaluate(*less).GetInt(), 1);
  auto texts = Binary<CExpressionIfLessThan>(Text("apple"), Text("Banana"));
  EXPECT_EQ(Evaluate(*texts).GetInt(), 1);
  // With one side missing, the comparison gives 0 before it evaluates the side that is there.
  auto* counted = new CCountingExpression;
  auto missing = Binary<CExpressionIfLessThan>(counted, nullptr);
  EXPECT_EQ(Evaluate(*missing).GetInt(), 0);
  EXPECT_EQ(counted->m_Count, 0);
  auto nothing = Binary<CExpressionIfEqualTo>(Text(""), new CExpressionVariableDistanceToTarget);
  EXPECT_EQ(Evaluate(*nothing).GetInt(), 1);

  auto add = Binary<CExpressionAdd>(Number(1.5f), Text("2"));
  EXPECT_STREQ(Evaluate(*add).GetText().GetText(), "3.5");
  // Text on the left joins, so "7" and 1 give "71", whereas the "2" on the right above was added
  // as a number.
  auto concat = Binary<CExpressionAdd>(Text("7"), Number(1));
  EXPECT_STREQ(Evaluate(*concat).GetText().GetText(), "71");
  auto divide = Binary<CExpressionDivide>(Number(9), Number(0));
  EXPECT_STREQ(Evaluate(*divide).GetText().GetText(), "9");

  // A missing operand counts as false, so its negation is 1.
  CExpressionNot notNothing;
  EXPECT_EQ(Evaluate(notNothing).GetInt(), 1);
  auto andMissing = Binary<CExpressionAnd>(Number(1), nullptr);
  EXPECT_EQ(Evaluate(*andMissing).GetInt(), 0);
  DString description;
  andMissing->GetDescription(description, nullptr);
  EXPECT_STREQ(description.GetText(), "Both 1 and -");

  // The condition holds but only the false branch is set, so the condition's own value, 3, is the
  // result.
  CExpressionIfThen choice;
  choice.m_pCondition = Number(3);
  choice.m_pIfFalse = Text("no");
  EXPECT_STREQ(Evaluate(choice).GetText().GetText(), "3");
  CExpressionRandomInteger fixed;
  // Equal bounds leave one possible outcome, which makes the random expression testable.
  fixed.m_Minimum = fixed.m_Maximum = 7;
  EXPECT_EQ(Evaluate(fixed).GetInt(), 7);
}

TEST(GenericExpressions, VariablesAndTriggers) {
  CProp prop;
  CExpressionVariableDistanceToTarget distance;
  CExpressionValue value;
  value.SetString("kept");
  // Called directly because the helper starts from an empty value and could not show that an
  // earlier one survives.
  CExpression::EvaluateForProp(&distance, value, &prop, 0.0f);
  EXPECT_STREQ(value.GetText().GetText(), "kept");  // no target: untouched
  CProp target;
  // The prop stands at its default place (400, 300), so the offsets are 3 and 4 and the distance
  // is 5.
  target.SetInitialPositionInt({403, 304});
  SetTargetOfProp(&prop, &target);
  EXPECT_FLOAT_EQ(Evaluate(distance, &prop).GetFloat(), 5.0f);
  CExpressionVariableHasATarget has;
  EXPECT_EQ(Evaluate(has, &prop).GetInt(), 1);

  // Triggers are global, so any left by another test are cleared first.
  ClearAllTriggers();
  SetTrigger("Go");
  CExpressionCheckAndResetTriggerNamed reset;
  reset.m_TriggerName = "Go";
  // Reading takes the trigger away: the first call sees it, the second does not, and neither does
  // the plain check below.
  EXPECT_EQ(Evaluate(reset).GetInt(), 1);
  EXPECT_EQ(Evaluate(reset).GetInt(), 0);
  CExpressionCheckTriggerNamed check;
  check.m_TriggerName = "Go";
  EXPECT_EQ(Evaluate(check).GetInt(), 0);
}

TEST(GenericExpressions, BuildNumberTakesTheBuildDateAndTheChannelSuffix) {
  testsupport::TempDataFolder folder;
  // The two spaces pad a one-digit day, as the compiler's __DATE__ does. June 8 2006 becomes
  // 060608, year first.
  const std::time_t june8 = ParseBuildTime("Jun  8 2006", "15:58:35");
  // Must run before the file is written, as it shows the suffix used without one. The next call
  // picks up the new file.
  EXPECT_STREQ(FormatBuildNumber(june8).GetText(), "060608-ST");
  folder.Write("ChannelData.dat", "[Channel]\r\nVersion Number Suffix=BX\r\n");
  EXPECT_STREQ(FormatBuildNumber(june8).GetText(), "060608-BX");
}
