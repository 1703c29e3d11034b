/*
 * Draws a line or block of text at a prop's position, taken from a script expression or from the
 * localized display text, with an optional background box. DrawText measures the text as well as
 * drawing it, and the background box, the bounds and the hit test all rely on the sizes it leaves
 * behind. Update compares the current text and visibility with the last ones noted and marks the
 * affected screen area when a scripted text or the visibility changes. Marking is done by running
 * the same drawing code with the frame switched to other modes, so both cover the same area.
 */
#include "script/PropText.h"

#include <algorithm>

#include "blit/ColorProperty.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/ProxyFrame.h"
#include "object/BoolProperty.h"
#include "object/IntProperty.h"
#include "object/JustificationList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/ScreenFrame.h"
#include "script/ExpressionValue.h"
#include "script/HelpTextDisplay.h"
#include "script/PropPlugins.h"
#include "script/Script.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {
const uint32_t kNoLimit = 0xFFFFFFFFu;

DString ExpressionText(CExpression* expression, CProp* prop) {
  CExpressionValue value;
  CExpression::EvaluateForProp(expression, value, prop, 0.0f);
  return value.GetText();
}
}  // namespace

// The properties must be constructed before TakeNameWhenEmpty, which reads the text, the name and
// the expressions.
CPropText::CPropText() {
  ConstructOwnProperties();
  m_BackgroundColour = CColor::CColorRGBA(80, 0, 0, 100);
  TakeNameWhenEmpty();
}

CPropText::~CPropText() { DestructOwnProperties(); }

// The name stands in for the text when there is neither a script expression nor a display text. It
// is copied into the display text itself, so a later change of name does not alter it. The shown
// text and visibility are set here too, as the starting point for the comparisons in Update.
void CPropText::TakeNameWhenEmpty() {
  if (m_pScriptedText == nullptr && m_DisplayText.m_Text.IsEmpty() && !GetName().IsEmpty()) {
    m_DisplayText.m_Text = GetName();
    m_DisplayText.Localize();
  }
  m_ShownText = m_DisplayText.m_Text;
  m_bVisible = IsVisible() ? 1 : 0;
}

void CPropText::AfterRead(CObjectSlot* replacementSlot) {
  CProp::AfterRead(replacementSlot);
  TakeNameWhenEmpty();
}

// Falls back to the untranslated text when there is no localized one.
DString CPropText::Translation() {
  return m_DisplayText.m_Localized.IsEmpty() ? m_DisplayText.m_Text : m_DisplayText.m_Localized;
}

DString CPropText::CurrentText() {
  return m_pScriptedText != nullptr ? ExpressionText(m_pScriptedText, this) : Translation();
}

// The expression says when to hide, so its result is inverted; with no expression the text is
// visible.
bool CPropText::IsVisible() {
  if (m_pInvisibleIf == nullptr) return true;
  CExpressionValue value;
  CExpression::EvaluateForProp(m_pInvisibleIf, value, this, 0.0f);
  return !value.IsTrue();
}

void CPropText::StartScript() { MarkDirtyArea(); }

void CPropText::Update(float seconds) {
  CProp::Update(seconds);
  if (m_pScriptedText != nullptr) {
    const DString text = ExpressionText(m_pScriptedText, this);
    if (text.Compare(m_ShownText) != 0) {
      // Marked twice: MarkDirtyArea draws m_ShownText, so the first call covers the old text and
      // the second the new. Going from a long text to a short one would otherwise leave the end of
      // the long one unmarked.
      MarkDirtyArea();
      m_ShownText = text;
      MarkDirtyArea();
    }
  } else {
    m_ShownText = Translation();
  }
  const uint8_t visible = IsVisible() ? 1 : 0;
  if (visible != m_bVisible) {
    // MarkDirtyArea does not test visibility, so this covers the area both when the text appears
    // and when it goes away.
    MarkDirtyArea();
    m_bVisible = visible;
  }
}

void CPropText::MarkDirtyArea() {
  if (!GetDirtyRectDrawingSwitch()) return;
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  // The frame is shared with other drawing, so its mode and flags are saved here and put back
  // after the marking pass.
  const uint32_t mode = frame->GetBlitMode();
  const uint32_t flags = frame->GetDirtyFlags();
  frame->SetBlitMode(0);
  frame->SetDirtyFlags(5);
  DrawBackground();
  DrawText(m_ShownText);
  frame->SetBlitMode(mode);
  frame->SetDirtyFlags(flags);
}

// The box is placed by the text's justification, but its width is the property's own and its
// height comes from the last DrawText. With centred text at x 600, y 300, a width of 1107, a
// measured height of 24 and both adjustments at 10, it runs from 47 to 1154 across and from 290 to
// 334 down.
void CPropText::DrawBackground() {
  if (!m_bDrawBackground) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  FPoint at;
  GetPosition(at);
  const auto width = static_cast<int32_t>(m_BackgroundWidth);
  int32_t left = static_cast<int32_t>(at.x);
  if (m_Justification == 1)
    left = static_cast<int32_t>(at.x - static_cast<float>(width / 2));
  else if (m_Justification == 2)
    left = static_cast<int32_t>(at.x - static_cast<float>(width));
  const CRect box{left, static_cast<int32_t>(at.y - static_cast<float>(m_AdjustBackgroundTop)), left + width,
                  static_cast<int32_t>(at.y + static_cast<float>(m_MeasuredHeight) +
                                       static_cast<float>(m_AdjustBackgroundBottom))};
  target->FillRectBlended(box, m_BackgroundColour);
}

void CPropText::Draw() {
  if (!IsVisible()) return;
  // The background goes first so that the text lies on top of it.
  DrawBackground();
  DrawText(CurrentText());
}

void CPropText::DrawText(const DString& source) {
  DString text = source;
  // Line breaks are converted before measuring, so the sizes and the drawing work on the same
  // string.
  text.ReplaceAll("<br>", DString("\n"));
  // An empty text or a missing font returns before measuring, so the measured sizes keep their
  // earlier values.
  if (text.IsEmpty()) return;
  CFont* font = GetFontList().GetAt(m_Font);
  if (font == nullptr) return;
  // The limit is only meaningful when this is true: kNoLimit cast to a signed value would be -1.
  const bool limited = m_MaxTextWidth != kNoLimit;
  const auto limit = static_cast<int32_t>(m_MaxTextWidth);
  if (!limited) {
    m_MeasuredWidth = static_cast<uint32_t>(font->GetStringWidth(text));
    m_MeasuredHeight = static_cast<uint32_t>(font->GetPointSize());
  } else if (m_bAllowWrapping) {
    m_MeasuredWidth = static_cast<uint32_t>(font->GetWrappedTextWidth(
        &text, limit, m_ExtraLineHeight, m_Justification, 0, 0, m_Justification, 0, 0));
    m_MeasuredHeight = static_cast<uint32_t>(font->GetWrappedTextHeight(
        &text, limit, m_ExtraLineHeight, m_Justification, 0, 0, m_Justification, 0, 0));
  } else {
    // Text that does not wrap is cut at the limit, so a 350 pixel string with a limit of 200
    // counts as 200 wide.
    m_MeasuredWidth = std::min(static_cast<uint32_t>(font->GetStringWidth(text)), m_MaxTextWidth);
    m_MeasuredHeight = static_cast<uint32_t>(font->GetPointSize());
  }
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  FPoint at;
  GetPosition(at);
  const auto x = static_cast<int32_t>(at.x);
  const auto y = static_cast<int32_t>(at.y);
  // Help text is handed to the help display instead of the frame, so this comes before the test
  // for a missing target.
  if (m_bPrintForHelpSystem) {
    if (CHelpTextDisplay* help = GetHelpTextDisplay())
      help->DrawText(font, x, y, text, limited ? limit : -1, m_ExtraLineHeight, m_Justification,
                     static_cast<int32_t>(m_HelpTopMargin));
    return;
  }
  if (!target) return;
  if (!limited) {
    font->DrawText(target, x, y, text, m_Justification, 0);
  } else if (!m_bAllowWrapping) {
    // The clip window lies on the same side of x as the text. For x 400 and a limit of 200 it is
    // 400 to 600 by default, 300 to 500 for justification 1 and 200 to 400 for justification 2.
    int32_t left = x, right = static_cast<int32_t>(at.x + static_cast<float>(limit));
    if (m_Justification == 1) {
      const auto half = static_cast<float>(m_MaxTextWidth / 2);
      left = static_cast<int32_t>(at.x - half);
      right = static_cast<int32_t>(at.x + half);
    } else if (m_Justification == 2) {
      left = static_cast<int32_t>(at.x - static_cast<float>(limit));
      right = x;
    }
    // The whole string is drawn through a proxy that cuts it at the window, leaving the clipping
    // of the target itself alone.
    CClippedProxyFrame clipped(target);
    clipped.SetClipRect(
        CRect{left, y, right, static_cast<int32_t>(at.y + static_cast<float>(m_MeasuredHeight))});
    font->DrawText(&clipped, x, y, text, m_Justification, 0);
  } else {
    font->DrawTextWrapped(target, x, y, text, limit, m_ExtraLineHeight, m_Justification);
  }
}

// Built from the initial position and the sizes of the last DrawText, with a margin of 4 pixels on
// each side. Centred text at 100, 50 that measures 61 by 20 gives a shift of -30 and a box from
// 66, 46 to 135, 74.
CRect CPropText::GetBounds() {
  const CIntPair at = GetInitialPositionRef();
  const auto w = static_cast<int32_t>(m_MeasuredWidth);
  const auto h = static_cast<int32_t>(m_MeasuredHeight);
  int32_t shift = 0;
  if (m_Justification == 1)
    shift = -(w / 2);
  else if (m_Justification == 2)
    shift = -w;
  return CRect{at.x + shift - 4, at.y - 4, at.x + shift + w + 4, at.y + h + 4};
}

// The right and bottom edges are outside, so two boxes that share an edge never both claim a point
// on it.
bool CPropText::HitTestPoint(const CIntPair& point) {
  const CRect bounds = GetBounds();
  return point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top && point.y < bounds.bottom;
}

void CPropText::DrawEditorIcon() {
  // Drawing first also refreshes the measured sizes of a visible text, which GetBounds uses for
  // the highlight below.
  Draw();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const int32_t pulse = GetSelectionPulseAlpha();
  // While the pulse is above 0 the highlight has an alpha of at least 128: a pulse of 40 gives
  // 128, one of 200 stays 200.
  if (target && IsSelected() && pulse > 0)
    target->FillRectBlended(GetBounds(),
                            CColor::CColorRGBA(255, 255, 255, static_cast<uint8_t>(std::max(pulse, 128))));
  const CIntPair at = GetInitialPositionRef();
  // Text that starts within 8 pixels of the frame's edge may be largely cut off, and hidden text
  // is not drawn at all, so in these cases the base icon marks the prop as well. On a frame 800
  // wide, x counts as near from 792 on.
  const bool nearEdge = target != nullptr && (at.x < 8 || at.y < 8 || at.x >= target->GetWidth() - 8 ||
                                              at.y >= target->GetHeight() - 8);
  if (nearEdge || !IsVisible() || GetName().IsEmpty()) CProp::DrawEditorIcon();
}

void CPropText::RegisterProperties(ClassInfo* info) {
  info->SetCategory("UI");
  info->AddAlias("CPropTextAlwaysDraw");
  using T = CPropText;
  auto* display = CStringProperty::CLocalizedStringProperty(
      "Display Text", PROPERTY_OFFSET(T, m_DisplayText), sizeof(CStringPair), 0, kPropertyShown, "", nullptr);
  display->SetDescription(
      "This text will be show if set.\n If not the name will be shown.\n You can use <br> to insert a line "
      "break.");
  info->AddProperty(display);
  info->AddProperty(new CResourceReferenceProperty("Font", PROPERTY_OFFSET(T, m_Font), sizeof(int32_t), 0,
                                                   &GetFontList(), kPropertyShown, nullptr));
  info->AddProperty(new CObjectPointerProperty("Scripted Text", PROPERTY_OFFSET(T, m_pScriptedText),
                                               sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CResourceReferenceProperty("Text Justification", PROPERTY_OFFSET(T, m_Justification),
                                                   sizeof(int32_t), 0, &GetJustificationList(),
                                                   kPropertyShown, "Justify Left"));
  // The default kNoLimit lies outside the 0 to 800 given here and has a name of its own. DrawText
  // compares with this exact value, so the two must stay the same.
  auto* maxWidth = new CUIntProperty("Max Text Width", "Pixels", PROPERTY_OFFSET(T, m_MaxTextWidth),
                                     sizeof(uint32_t), 0, kPropertyShown, kNoLimit, nullptr, 0, 800);
  maxWidth->AddNamedValue(kNoLimit, "No Limit");
  info->AddProperty(maxWidth);
  // Has no effect while the width is unlimited, since DrawText tests the limit first.
  info->AddProperty(new CBoolProperty("Allow Text Wrapping", PROPERTY_OFFSET(T, m_bAllowWrapping), 1, 0,
                                      kPropertyShown, 1, nullptr));
  info->AddProperty(new CIntProperty("Extra Line Height", "Pixels", PROPERTY_OFFSET(T, m_ExtraLineHeight),
                                     sizeof(int32_t), 0, kPropertyShown, 2, nullptr, 0, 0));
  auto* help = new CBoolProperty("Print For Help System", PROPERTY_OFFSET(T, m_bPrintForHelpSystem), 1, 0,
                                 kPropertyShown, 0, nullptr);
  help->SetDescription("Use the printing style common to all text for the in game help.");
  info->AddProperty(help);
  info->AddProperty(new CUIntProperty("Help System Top Margin", PROPERTY_OFFSET(T, m_HelpTopMargin),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CObjectPointerProperty("Invisible If", PROPERTY_OFFSET(T, m_pInvisibleIf),
                                               sizeof(CObject*), 0, CExpression::SGetClassInfo(),
                                               kPropertyShown));
  info->AddProperty(new CBoolProperty("Background/Draw Background Poly",
                                      PROPERTY_OFFSET(T, m_bDrawBackground), 1, 0, kPropertyShown, 0,
                                      nullptr));
  // The constructor sets this same colour, so a new default has to be changed in both places.
  auto* colour =
      new CColorProperty("Background/Background Poly Color", PROPERTY_OFFSET(T, m_BackgroundColour),
                         sizeof(CColor), 0, kPropertyShown, 80, 0, 0, 100, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CUIntProperty("Background/Background Poly Width",
                                      PROPERTY_OFFSET(T, m_BackgroundWidth), sizeof(uint32_t), 0,
                                      kPropertyShown, 1107, nullptr, 0, 0));
  // The top adjustment is subtracted from y and the bottom one added, so positive values enlarge
  // the box in both directions.
  info->AddProperty(new CIntProperty("Background/Adjust Background Top",
                                     PROPERTY_OFFSET(T, m_AdjustBackgroundTop), sizeof(int32_t), 0,
                                     kPropertyShown, 10, nullptr, 0, 0));
  info->AddProperty(new CIntProperty("Background/Adjust Background Bottom",
                                     PROPERTY_OFFSET(T, m_AdjustBackgroundBottom), sizeof(int32_t), 0,
                                     kPropertyShown, 10, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPropText, 1.0f, &CPropText::RegisterProperties);
