/*
 * Fixes the rules of script values: arithmetic, text forms, truth, ordering and in-place logic.
 * The small builders load a fresh value through one setter, so cases can be written inline, and a
 * default-constructed value serves as the empty kind. Operators write their result into the value
 * they are called on, so the tests work on a local and then read its kind and text.
 */
#include "script/ExpressionValue.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

CExpressionValue Int(int32_t n) {
  CExpressionValue v;
  v.SetInt(n);
  return v;
}
CExpressionValue Float(float f) {
  CExpressionValue v;
  v.SetFloat(f);
  return v;
}
CExpressionValue Text(const char* t) {
  CExpressionValue v;
  v.SetString(t);
  return v;
}

struct ArithmeticCase {
  CExpressionValue left;
  char op;
  CExpressionValue right;
  int32_t kind;
  const char* text;
};

}  // namespace

// The left operand steers the result. A text on the left joins for '+' and '-', while a text on
// the right of a number is read as a number: 5 + "3" stays an integer 8, 5 + "2.5" becomes the
// float 7.5. An empty left side stays empty. A divisor as small as 0.00001 and an unknown operator
// such as '^' leave the left value as it was.
TEST(ExpressionValue, ArithmeticTable) {
  const ArithmeticCase cases[] = {
      {Int(7), '/', Int(2), CExpressionValue::KIND_INT, "3"},
      {Int(-7), '%', Int(2), CExpressionValue::KIND_INT, "-1"},
      {Int(7), '/', Float(2.0f), CExpressionValue::KIND_FLOAT, "3.5"},
      {Int(5), '+', Text("3"), CExpressionValue::KIND_INT, "8"},
      {Int(5), '+', Text("2.5"), CExpressionValue::KIND_FLOAT, "7.5"},
      {Int(5), '+', CExpressionValue(), CExpressionValue::KIND_INT, "5"},
      {Text("abc"), '+', Int(1), CExpressionValue::KIND_TEXT, "abc1"},
      {Text("abc"), '-', Int(1), CExpressionValue::KIND_TEXT, "abc1"},
      {Text("abc"), '/', Int(0), CExpressionValue::KIND_TEXT, "abc"},
      {Float(1.5f), '+', CExpressionValue(), CExpressionValue::KIND_FLOAT, "1.5"},
      {CExpressionValue(), '+', Int(4), CExpressionValue::KIND_EMPTY, ""},
      {Int(9), '/', Text("0.00001"), CExpressionValue::KIND_INT, "9"},
      {Int(9), '^', Int(2), CExpressionValue::KIND_INT, "9"},
      // Overflow wraps in 32 bits; the one quotient that does not fit leaves the value.
      {Int(INT_MAX), '+', Int(1), CExpressionValue::KIND_INT, "-2147483648"},
      {Int(INT_MIN), '-', Int(1), CExpressionValue::KIND_INT, "2147483647"},
      {Int(65536), '*', Int(65536), CExpressionValue::KIND_INT, "0"},
      {Int(INT_MIN), '/', Int(-1), CExpressionValue::KIND_INT, "-2147483648"},
      {Int(INT_MIN), '%', Int(-1), CExpressionValue::KIND_INT, "0"},
  };
  for (const ArithmeticCase& c : cases) {
    // The operator overwrites its object, so it runs on a copy and the failure messages can still
    // print the original left side.
    CExpressionValue value = c.left;
    value.ApplyOperator(c.op, c.right);
    // The kind is checked apart from the text because an integer 8 and a text "8" print alike.
    EXPECT_EQ(value.GetKind(), c.kind) << c.left.GetText().GetText() << c.op << c.right.GetText().GetText();
    EXPECT_STREQ(value.GetText().GetText(), c.text) << c.left.GetText().GetText() << c.op;
  }
}

TEST(ExpressionValue, TextFormsAndTruth) {
  EXPECT_STREQ(Int(-3).GetText().GetText(), "-3");
  EXPECT_STREQ(Float(0.1f).GetText().GetText(), "0.1");
  // Floats print with six significant digits, so 1234567 loses its last digit and turns to
  // exponent form.
  EXPECT_STREQ(Float(1234567.0f).GetText().GetText(), "1.23457e+06");
  CExpressionValue flag;
  flag.SetBool(true);
  EXPECT_EQ(flag.GetInt(), 1);
  EXPECT_STREQ(flag.GetText().GetText(), "1");

  // Text counts as true by its leading whole number: "1.9" reads as 1 and "0.9" as 0. A float is
  // not cut down first, so 0.5 is true.
  EXPECT_TRUE(Text("7 apples").IsTrue());
  EXPECT_TRUE(Text("1.9").IsTrue());
  EXPECT_FALSE(Text("0.9").IsTrue());
  EXPECT_FALSE(Text("abc").IsTrue());
  EXPECT_FALSE(Text("").IsTrue());
  EXPECT_FALSE(CExpressionValue().IsTrue());
  EXPECT_TRUE(Float(0.5f).IsTrue());
  EXPECT_EQ(Text("12abc").GetInt(), 12);
  EXPECT_EQ(Float(-2.7f).GetInt(), -2);
  // 1e20 does not fit in 32 bits, and a plain cast would be undefined, so the result is held at
  // the largest integer.
  EXPECT_EQ(Float(1e20f).GetInt(), INT_MAX);

  // The tolerance works upwards only: slightly above 3 passes, slightly below does not. Text is
  // judged by its form, so a lone "-" passes but "+5" and "5.0" fail.
  EXPECT_FALSE(Float(2.99999f).IsInteger());
  EXPECT_TRUE(Float(3.00001f).IsInteger());
  EXPECT_FALSE(Float(-0.00001f).IsInteger());
  EXPECT_TRUE(Text("-").IsInteger());
  EXPECT_TRUE(Text("-42").IsInteger());
  EXPECT_FALSE(Text("+5").IsInteger());
  EXPECT_FALSE(Text("5.0").IsInteger());
  EXPECT_FALSE(Text("").IsInteger());
}

TEST(ExpressionValue, Comparison) {
  // Compared as numbers, since as text "2" would sort after "10".
  EXPECT_EQ(Int(2).Compare(Text("10"), false), -1);
  EXPECT_EQ(Text("apple").Compare(Text("Banana"), false), -1);
  // The flag makes case count: 'B' is 66 and 'a' is 97, so "apple" now sorts after "Banana".
  EXPECT_EQ(Text("apple").Compare(Text("Banana"), true), 1);
  EXPECT_EQ(Text("Banana").Compare(Text("apple"), false), 1);
  EXPECT_EQ(CExpressionValue().Compare(CExpressionValue(), false), 0);
  EXPECT_EQ(Int(0).Compare(CExpressionValue(), false), 0);
  EXPECT_EQ(Float(2.5f).Compare(Int(2), false), 1);
  EXPECT_EQ(Text("").Compare(Text("a"), true), -1);
}

TEST(ExpressionValue, NegateConvertAndLogic) {
  CExpressionValue v = Text("4");
  v.Negate();
  EXPECT_EQ(v.GetKind(), CExpressionValue::KIND_INT);
  EXPECT_EQ(v.GetInt(), -4);
  v = Text("2.5");
  v.Negate();
  EXPECT_STREQ(v.GetText().GetText(), "-2.5");
  // The positive counterpart does not fit in 32 bits, so negation gives the same number back.
  v = Int(INT_MIN);
  v.Negate();
  EXPECT_EQ(v.GetInt(), INT_MIN);

  v = Int(12);
  v.ConvertTo(CExpressionValue::KIND_TEXT);
  EXPECT_EQ(v.GetKind(), CExpressionValue::KIND_TEXT);
  // Appending joins text, so "12" and "0.5" give "120.5", not 12.5.
  v.AppendValue(Float(0.5f));
  EXPECT_STREQ(v.GetText().GetText(), "120.5");

  v = Int(0);
  // Logic yields 1 or 0 and not the operand itself, so the 3 is not kept.
  v.OrWith(Text("3"));
  EXPECT_STREQ(v.GetText().GetText(), "1");
  v.AndWith(Text("abc"));
  EXPECT_EQ(v.GetInt(), 0);
  v.Invert();
  EXPECT_EQ(v.GetInt(), 1);
}
