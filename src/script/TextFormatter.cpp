/*
 * Builds a text by taking the translated pattern and putting the value of each segment in place of
 * its identifier. Registration must come first, because it creates the array property that
 * AddSegment uses to grow the segment list. Evaluate then walks the segments in order, each
 * working on the text the one before it left, and hands the result out as a string.
 */
#include "script/TextFormatter.h"

#include "core/Profiling.h"
#include "object/ArrayProperty.h"
#include "object/ObjectPointerProperty.h"

namespace {

CProfileZone g_FormatterZone("ExpressionLocalizedTextFormatter");
// Set by RegisterProperties and used by AddSegment without a test, so the class must be registered
// before a segment is added.
ArrayProperty* g_pSegmentArray = nullptr;

// The first occurrence from the start; an empty identifier is found at the start of any
// non-empty text.
bool ReplaceFirst(DString& text, const DString& identifier, const DString& piece) {
  if (text.IsEmpty()) return false;
  const int32_t at = identifier.IsEmpty() ? 0 : text.FindString(identifier, 0);
  if (at < 0) return false;
  text.Replace(static_cast<uint32_t>(at), identifier.GetLength(), piece);
  return true;
}

}  // namespace

void CExpressionLocalizedTextFormatterSegment::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty(
      "Segment Identifier", PROPERTY_OFFSET(CExpressionLocalizedTextFormatterSegment, m_Identifier),
      sizeof(DString), 0, kPropertyShown, "", nullptr));
  info->AddProperty(new CObjectPointerProperty(
      "Segment Expression", PROPERTY_OFFSET(CExpressionLocalizedTextFormatterSegment, m_pExpression),
      sizeof(CObject*), 0, CExpression::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CExpressionLocalizedTextFormatterSegment, 1.0f,
                &CExpressionLocalizedTextFormatterSegment::RegisterProperties);

void CExpressionLocalizedTextFormatter::SetFormattingString(const char* text) {
  m_FormattingString.m_Text = text;
  m_FormattingString.Localize();
}

// Takes over the expression: it ends up in the new segment, or is deleted if the array can't grow.
// The caller must not use or delete it after a failure.
void CExpressionLocalizedTextFormatter::AddSegment(const char* identifier, CExpression* expression) {
  const uint32_t count = m_Segments.m_Count;
  // Growing through the property keeps the count, capacity and data of the array in step. The
  // count is compared afterwards, since that is how a failure shows.
  g_pSegmentArray->SetCount(this, count + 1);
  if (m_Segments.m_Count != count + 1) {
    delete expression;
    return;
  }
  auto* segment = new CExpressionLocalizedTextFormatterSegment;
  segment->m_Identifier = identifier;
  segment->m_pExpression = expression;
  m_Segments.m_pData[count] = segment;
}

void CExpressionLocalizedTextFormatter::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CProfileZoneScope zone(g_FormatterZone);
  // Works on a copy, so the identifiers are still in the pattern at the next evaluation.
  DString text = m_FormattingString.m_Localized;
  // Order matters, since a later segment also sees text put in by an earlier one. With "A B", A
  // giving "B" and B giving "x", the text becomes "B B" and then "x x".
  for (uint32_t i = 0; i < m_Segments.m_Count; ++i) {
    CExpressionLocalizedTextFormatterSegment* segment = m_Segments.m_pData[i];
    if (!segment) continue;
    DString piece;
    if (segment->m_pExpression) {
      CExpressionValue value;
      // Evaluated even when the identifier does not occur in the text, so any effect of the
      // expression happens regardless.
      segment->m_pExpression->Evaluate(context, value);
      piece = value.GetText();
    } else {
      piece = "[Error: TextFormatterSegment is empty]";
    }
    if (!ReplaceFirst(text, segment->m_Identifier, piece)) continue;
    // The limit ends the loop when a piece contains its own identifier. With identifier "X" and
    // piece "XX", the text "X" grows by one letter each time and stops at 102 after the first
    // replacement and 100 more.
    for (int repeat = 0; repeat < 100; ++repeat)
      if (!ReplaceFirst(text, segment->m_Identifier, piece)) break;
  }
  out.SetString(text);
}

void CExpressionLocalizedTextFormatter::RegisterProperties(ClassInfo* info) {
  info->AddProperty(CStringProperty::CLocalizedStringProperty(
      "Formatting String", PROPERTY_OFFSET(CExpressionLocalizedTextFormatter, m_FormattingString),
      sizeof(CStringPair), 0, kPropertyShown, "", nullptr));
  // The pointer is kept as well as registered, because AddSegment needs this same property object.
  info->AddProperty(
      g_pSegmentArray = new ArrayProperty(
          "Text Segments", PROPERTY_OFFSET(CExpressionLocalizedTextFormatter, m_Segments.m_Count),
          sizeof(uint32_t), PROPERTY_OFFSET(CExpressionLocalizedTextFormatter, m_Segments.m_Capacity),
          sizeof(uint32_t), PROPERTY_OFFSET(CExpressionLocalizedTextFormatter, m_Segments.m_pData),
          sizeof(CExpressionLocalizedTextFormatterSegment**), "m_TextSegmentArray", false,
          new CObjectPointerProperty("Text Segment", 0, sizeof(CObject*), 0,
                                     CExpressionLocalizedTextFormatterSegment::SGetClassInfo(),
                                     kPropertyShown),
          kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CExpressionLocalizedTextFormatter, 1.0f,
                &CExpressionLocalizedTextFormatter::RegisterProperties);
