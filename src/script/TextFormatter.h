// A text built from a translatable pattern and named pieces, each put in for its placeholder.
#pragma once

#include "core/DString.h"
#include "object/StringProperty.h"
#include "script/Script.h"

// Pairs one placeholder with the expression whose value replaces it.
class CExpressionLocalizedTextFormatterSegment : public CObject {
  DECLARE_CLASS_INFO(CExpressionLocalizedTextFormatterSegment, CObject)
 public:
  CExpressionLocalizedTextFormatterSegment() { ConstructOwnProperties(); }
  ~CExpressionLocalizedTextFormatterSegment() override { DestructOwnProperties(); }
  DString m_Identifier;
  // May be null; the formatter then puts an error text in the place of the identifier, so the gap
  // shows in the result.
  CExpression* m_pExpression = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionLocalizedTextFormatter : public CExpression {
  DECLARE_CLASS_INFO(CExpressionLocalizedTextFormatter, CExpression)
 public:
  CExpressionLocalizedTextFormatter() { ConstructOwnProperties(); }
  ~CExpressionLocalizedTextFormatter() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  // Sets the stored text and its translation.
  void SetFormattingString(const char* text);
  // Takes ownership of the expression, also on failure. Segments are replaced in the order they
  // were added.
  void AddSegment(const char* identifier, CExpression* expression);

  // Slots may be null, and Evaluate skips those.
  TOwnedArray<CExpressionLocalizedTextFormatterSegment> m_Segments;
  // Holds the stored text and its translation; Evaluate reads only the translation, so setting the
  // text alone would not change the result.
  CStringPair m_FormattingString;

 private:
  static void RegisterProperties(ClassInfo* info);
};
