/*
 * Extra state hangs on a prop as separate objects, each found through one shared descriptor, so a
 * prop without that state carries none of it. Reading looks the object up and takes a default when
 * it is absent, while setting a variable or a target creates it first. Variables are stored as
 * text plus a kind and are turned back into values on reading; script expressions and statements
 * reach them through the same two free functions as other code. The tool tip needs Update to run
 * its hover timer before Draw shows anything, and Update itself calls Draw to mark the screen area
 * the tip covers.
 */
#include "script/PropPluginKinds.h"

#include <algorithm>

#include "core/Profiling.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/JustificationList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/Keyboard.h"
#include "platform/ScreenFrame.h"
#include "script/HelpTextDisplay.h"
#include "script/Prop.h"
#include "script/PropButton.h"
#include "script/PropPlugins.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// Filled in when CPropPluginLocalVariables registers its properties; SetVariable grows the list
// through it, so registration must come first.
ArrayProperty* g_pVariableArray = nullptr;
// The tool tip's disabled form: the prop is a button that is disabled or hidden.
bool IsShownDisabled(CProp* prop) {
  // The cast gives null for a prop that is not a button, so such a prop always gets the normal
  // form.
  auto* button = dynamic_cast<CPropButton*>(prop);
  return button && (button->IsDisabled() || !button->IsVisible());
}

// Indexed by CLocalVariable::m_Type, 0 to 3. The same table names the values of the "Type"
// property, so order and length must stay in step with the value kinds.
const char* const kValueKindNames[] = {"Unknown", "Integer", "Float", "String"};
const char kDisplayTextHelp[] =
    "This text will be show if set.\n If not the name will be shown.\n You can use <br> to insert a line "
    "break.";

CProfileZone g_GetLocalVariableZone("ExpressionGetPropLocalVariable");

// The cast is unchecked: T must be the class the descriptor was made for. A null prop gives null
// even with create set, and without create a missing plug-in gives null too, so callers test the
// result.
template <typename T>
T* FindPlugin(CObjectPointerProperty* property, CProp* prop, bool create) {
  if (!prop) return nullptr;
  auto* found = static_cast<T*>(property->GetObject(prop));
  if (!found && create) {
    found = new T;
    // From here on the new object is reached through the prop; a later call finds it instead of
    // making a second one.
    property->SetObject(prop, found);
  }
  return found;
}

}  // namespace

// Local variables

CLocalVariable::CLocalVariable() {
  ConstructOwnProperties();
  m_Name = "Variable Name";
}

CLocalVariable::~CLocalVariable() { DestructOwnProperties(); }

// Builds a line such as "Lives = 3 (Integer)" for the name Lives, the text 3 and type 1.
void CLocalVariable::GetDescription(DString& out, const char*) {
  out = m_Name;
  out += " = ";
  out += m_Value;
  // Guards the name table: a type of 4 or more leaves the bracketed part off instead of reading
  // past the end.
  if (m_Type < 4) {
    out += " (";
    out += kValueKindNames[m_Type];
    out += ")";
  }
}

void CLocalVariable::RegisterProperties(ClassInfo* info) {
  auto* name = new CStringProperty("Name", PROPERTY_OFFSET(CLocalVariable, m_Name), sizeof(DString), 0,
                                   kPropertyShown, "Variable Name", nullptr);
  info->AddProperty(name);
  info->AddProperty(new CStringProperty("Value", PROPERTY_OFFSET(CLocalVariable, m_Value), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  // The limits 0 and 3 match the four names added below; a new kind needs the limit, the loop, the
  // table and the check in GetDescription changed together.
  auto* type = new CUIntProperty("Type", PROPERTY_OFFSET(CLocalVariable, m_Type), sizeof(uint32_t), 0,
                                 kPropertyShown, CExpressionValue::KIND_TEXT, nullptr, 0, 3);
  for (uint32_t i = 0; i < 4; ++i) type->AddNamedValue(i, kValueKindNames[i]);
  info->AddProperty(type);
}

IMPLEMENT_CLASS(CLocalVariable, 1.0f, &CLocalVariable::RegisterProperties);

CPropPluginLocalVariables::CPropPluginLocalVariables() { ConstructOwnProperties(); }
CPropPluginLocalVariables::~CPropPluginLocalVariables() { DestructOwnProperties(); }

CPropPluginLocalVariables* CPropPluginLocalVariables::FindForProp(CProp* prop, bool create) {
  return FindPlugin<CPropPluginLocalVariables>(GetPropLocalVariablesProperty(), prop, create);
}

// Scans from the front and skips null slots. The stored text is converted by the stored kind, so a
// variable saved as "3" with type 1 comes back as an integer, not as text. On a miss the result is
// false and out stays empty text.
bool CPropPluginLocalVariables::GetVariable(const DString& name, CExpressionValue& out) const {
  out.SetString("");
  for (uint32_t i = 0; i < m_Variables.m_Count; ++i) {
    CLocalVariable* variable = m_Variables.m_pData[i];
    if (variable && variable->m_Name.CompareNoCase(name) == 0) {
      out.SetFromText(variable->m_Value, static_cast<int32_t>(variable->m_Type));
      return true;
    }
  }
  return false;
}

// Overwrites the first variable whose name matches without regard to case, keeping the spelling it
// was created with, or else appends a new one. The kind is replaced along with the text, so a
// variable can change from number to text.
void CPropPluginLocalVariables::SetVariable(const DString& name, const CExpressionValue& value) {
  for (uint32_t i = 0; i < m_Variables.m_Count; ++i) {
    CLocalVariable* variable = m_Variables.m_pData[i];
    if (variable && variable->m_Name.CompareNoCase(name) == 0) {
      variable->m_Value = value.GetText();
      variable->m_Type = static_cast<uint32_t>(value.GetKind());
      return;
    }
  }
  const uint32_t count = m_Variables.m_Count;
  // The list grows through its array property, which knows where the count, capacity and data
  // pointer lie in this object. With 2 variables the count becomes 3 and the new one goes to index
  // 2.
  g_pVariableArray->SetCount(this, count + 1);
  // If the count did not become what was asked for, the last slot may not exist, so nothing is
  // created or written.
  if (m_Variables.m_Count != count + 1) return;
  auto* variable = new CLocalVariable;
  variable->m_Name = name;
  variable->m_Value = value.GetText();
  variable->m_Type = static_cast<uint32_t>(value.GetKind());
  m_Variables.m_pData[count] = variable;
}

void CPropPluginLocalVariables::RegisterProperties(ClassInfo* info) {
  // Describes the list by the offsets of its count, capacity and data pointer, and keeps the
  // descriptor in g_pVariableArray for SetVariable.
  info->AddProperty(g_pVariableArray = new ArrayProperty(
                        "Variable List", PROPERTY_OFFSET(CPropPluginLocalVariables, m_Variables.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(CPropPluginLocalVariables, m_Variables.m_Capacity),
                        sizeof(uint32_t), PROPERTY_OFFSET(CPropPluginLocalVariables, m_Variables.m_pData),
                        sizeof(CLocalVariable**), "m_LocalVariables", false,
                        new CObjectPointerProperty("Variable", 0, sizeof(CObject*), 0,
                                                   CLocalVariable::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropPluginLocalVariables, 1.0f, &CPropPluginLocalVariables::RegisterProperties);

// Clears out before the lookup, so a null prop or one without variables also yields empty text and
// false. Reading never creates the plug-in.
bool GetPropLocalVariable(CProp* prop, const DString& name, CExpressionValue& out) {
  out.SetString("");
  CPropPluginLocalVariables* variables = CPropPluginLocalVariables::FindForProp(prop);
  return variables && variables->GetVariable(name, out);
}

// The first write to a prop creates its variable list; a null prop is ignored.
void SetPropLocalVariable(CProp* prop, const DString& name, const CExpressionValue& value) {
  if (CPropPluginLocalVariables* variables = CPropPluginLocalVariables::FindForProp(prop, true))
    variables->SetVariable(name, value);
}

// Target

CPropPluginTarget::Holder::~Holder() { Set(nullptr); }

// Setting the same target again returns early and leaves the existing link alone.
void CPropPluginTarget::Holder::Set(CObject* target) {
  if (target == m_pTarget) return;
  // Links under the same dynamic property that CountPropPursuers looks up; with another one here,
  // the count would miss these holders.
  PointAt(target, CTargetPointerToBeNulledArray::GetDynamicProperty());
}

CPropPluginTarget::CPropPluginTarget() { ConstructOwnProperties(); }
CPropPluginTarget::~CPropPluginTarget() { DestructOwnProperties(); }

CPropPluginTarget* CPropPluginTarget::FindForProp(CProp* prop, bool create) {
  return FindPlugin<CPropPluginTarget>(GetPropTargetProperty(), prop, create);
}

// The cast holds because SetTarget, which fills the holder, accepts only a CProp.
CProp* CPropPluginTarget::GetTarget() const { return static_cast<CProp*>(m_Holder.GetTarget()); }
void CPropPluginTarget::SetTarget(CProp* target) { m_Holder.Set(target); }

IMPLEMENT_CLASS(CPropPluginTarget, 1.0f, nullptr);

// Null means either no plug-in or a plug-in without a target; callers can't tell the two apart.
CProp* GetTargetOfProp(CProp* prop) {
  CPropPluginTarget* plugin = CPropPluginTarget::FindForProp(prop);
  return plugin ? plugin->GetTarget() : nullptr;
}

CProp* GetPropTarget(CProp* prop) { return GetTargetOfProp(prop); }

// Creates the plug-in when missing, even if target is null.
void SetTargetOfProp(CProp* prop, CProp* target) {
  if (CPropPluginTarget* plugin = CPropPluginTarget::FindForProp(prop, true)) plugin->SetTarget(target);
}

// Reads the count from the pursued prop's own array of pointers aimed at it, so no search through
// other props is needed. A prop that has no such array counts 0.
uint32_t CountPropPursuers(CProp* prop) {
  if (!prop) return 0;
  CBasePointerToBeNulledArray* array =
      CBasePointerToBeNulledArray::GetArrayOf(prop, CTargetPointerToBeNulledArray::GetDynamicProperty());
  return array ? array->GetCount() : 0;
}

// Tool tip

CPropPluginToolTip::CPropPluginToolTip() { ConstructOwnProperties(); }
CPropPluginToolTip::~CPropPluginToolTip() { DestructOwnProperties(); }

CPropPluginToolTip* CPropPluginToolTip::FindForProp(CProp* prop, bool create) {
  return FindPlugin<CPropPluginToolTip>(GetPropToolTipProperty(), prop, create);
}

// Passes toolTip on as it is, null included; only a null prop is ignored.
void SetToolTipOfProp(CProp* prop, CPropPluginToolTip* toolTip) {
  if (prop) GetPropToolTipProperty()->SetObject(prop, toolTip);
}

namespace {

// Moves (x, y) by what keeps box inside bounds: 3 pixels from the right and lower edges and 2
// from the left and upper ones, as the screen's own tool tip stands; a box too large for the
// bounds keeps its left and upper edges in.
void KeepBoxInside(const CRect& bounds, const CRect& box, int32_t& x, int32_t& y) {
  // With bounds 0 to 800 and a box from 700 to 850, dx is 797 - 850 = -53 and the box ends up at
  // 647 to 797.
  int32_t dx = 0, dy = 0;
  if (box.right > bounds.right - 3) dx = bounds.right - 3 - box.right;
  // Tested after the right edge, with that shift included, so the left edge wins. A box from 10 to
  // 900 in bounds 0 to 800 first gets dx = -103, which would put its left at -93; dx then becomes
  // 2 - 10 = -8 and the left lands on 2.
  if (box.left + dx < bounds.left + 2) dx = bounds.left + 2 - box.left;
  if (box.bottom > bounds.bottom - 3) dy = bounds.bottom - 3 - box.bottom;
  if (box.top + dy < bounds.top + 2) dy = bounds.top + 2 - box.top;
  // The shift is added to the caller's point rather than replacing it, because with centred or
  // right-justified text that point is not the box's left edge.
  x += dx;
  y += dy;
}

}  // namespace

// Draws the tip with the frame switched to blit mode 0 and dirty flags 5. Draw returns at once
// while the tip is not showing, so nothing is marked then.
void CPropPluginToolTip::MarkDirtyArea(CProp* prop) {
  if (!GetDirtyRectDrawingSwitch()) return;
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  // Both values are kept so they can be put back after Draw; otherwise later drawing on this frame
  // would go on with the changed ones.
  const uint32_t mode = frame->GetBlitMode(), flags = frame->GetDirtyFlags();
  frame->SetBlitMode(0);
  frame->SetDirtyFlags(5);
  Draw(prop);
  frame->SetBlitMode(mode);
  frame->SetDirtyFlags(flags);
}

// Marks areas first and moves the timer afterwards, so the marks depend on the timer as the
// previous update left it. A tip about to vanish is therefore still showing when its area is
// marked; with the timer reset first, that area would be missed.
void CPropPluginToolTip::Update(CProp* prop, float seconds) {
  FPoint now, cached;
  prop->GetPosition(now);
  prop->GetCachedPosition(cached);
  if (now.x != cached.x || now.y != cached.y) {
    // Draw takes the position from the prop, so the prop is put back at its cached position for a
    // moment to mark the old place, then returned to where it is now. The restore must come before
    // the mark and the hit test below.
    prop->SetPosition(cached);
    MarkDirtyArea(prop);
    prop->SetPosition(now);
  }
  MarkDirtyArea(prop);
  const CMousePoint mouse = GetMouse()->GetPosition();
  if (prop->HitTestPoint(CIntPair{mouse.x, mouse.y})) {
    // Time adds up only over consecutive updates with the mouse on the prop; one miss sends it
    // back to zero.
    m_fHoverTimer += seconds;
  } else {
    m_fHoverTimer = 0.0f;
  }
}

// Chooses between the normal and disabled sets of text and expression. The two sets don't mix: a
// disabled button with no disabled text gets an empty string, not the normal text.
DString CPropPluginToolTip::GetShownText(CProp* prop) {
  const bool disabled = IsShownDisabled(prop);
  DString text = disabled ? m_DisabledDisplayText : m_DisplayText.m_Localized;
  CExpression* additional = disabled ? m_pDisabledAdditionalText : m_pAdditionalText;
  // Despite its name, the additional text replaces the display text; it is not appended.
  if (additional) {
    CExpressionValue value;
    CExpression::EvaluateForProp(additional, value, prop, 0.0f);
    text = value.GetText();
  }
  // Comes last so that breaks in an expression's result are converted too: "Score<BR>10" becomes
  // two lines.
  text.ReplaceAllNoCase("<br>", DString("\n"));
  return text;
}

// Measures the text, works out its box, shifts it into the frame and then draws. It gives up early
// when the tip is not showing or there is no frame, text or font, and m_LastWidth and m_LastHeight
// then keep their earlier values.
void CPropPluginToolTip::Draw(CProp* prop) {
  if (!IsShowing()) return;
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const bool disabled = IsShownDisabled(prop);
  const DString text = GetShownText(prop);
  if (text.IsEmpty()) return;
  CFont* font = GetFontList().GetAt(disabled ? m_DisabledFont : m_Font);
  if (!font) return;
  const CIntPair offset = disabled ? m_DisabledOffset : m_Offset;
  // The largest unsigned value stands for no limit and is passed on as a width of -1.
  const bool limited = m_MaxTextWidth != 0xFFFFFFFFu;
  const int32_t width = limited ? static_cast<int32_t>(m_MaxTextWidth) : -1;
  if (limited) {
    m_LastWidth = font->GetWrappedTextWidth(&text, width, m_ExtraLineHeight, m_Justification, 0, 0,
                                            m_Justification, 0, 0);
    m_LastHeight = font->GetWrappedTextHeight(&text, width, m_ExtraLineHeight, m_Justification, 0, 0,
                                              m_Justification, 0, 0);
  } else {
    m_LastWidth = font->GetStringWidth(text);
    m_LastHeight = font->GetLineHeight();
  }
  FPoint position;
  prop->GetPosition(position);
  // The conversion cuts toward zero: a prop at 100.7 with an offset of 5 gives 105.
  int32_t x = static_cast<int32_t>(position.x + static_cast<float>(offset.x));
  int32_t y = static_cast<int32_t>(position.y + static_cast<float>(offset.y));
  // A tip beside a prop near an edge would be cut off there: it moves in, whole.
  CRect box;
  if (m_bPrintForHelpSystem) {
    // Measured with the same arguments that DrawText gets below, so the shift fits what is drawn.
    // Keep the two calls alike.
    box = CHelpTextDisplay::MeasureBox(font, x, y, text, width, m_ExtraLineHeight, m_Justification,
                                       static_cast<int32_t>(m_HelpSystemTopMargin));
  } else {
    int32_t left = x;
    // Without a width limit, x is the text's centre for justification 1 and its right end for 2.
    // At x = 400 with text 100 wide, left becomes 350 or 300.
    if (!limited && m_Justification == 1) left = x - m_LastWidth / 2;
    if (!limited && m_Justification == 2) left = x - m_LastWidth;
    box = CRect{left, y, left + (limited && m_Justification != 0 ? width : m_LastWidth), y + m_LastHeight};
  }
  CRect bounds;
  target->GetBounds(bounds);
  // Changes x and y only; box keeps the unshifted place and must not be used for drawing
  // afterwards.
  KeepBoxInside(bounds, box, x, y);
  if (m_bPrintForHelpSystem) {
    // With no help display present, nothing is drawn in this style.
    if (CHelpTextDisplay* help = GetHelpTextDisplay())
      help->DrawText(font, x, y, text, width, m_ExtraLineHeight, m_Justification,
                     static_cast<int32_t>(m_HelpSystemTopMargin));
  } else if (limited) {
    font->DrawTextWrapped(target, x, y, text, width, m_ExtraLineHeight, m_Justification);
  } else {
    font->DrawText(target, x, y, text, m_Justification, 0);
  }
}

// Several defaults given here repeat the member initialisers in the header, such as no width
// limit, 2 extra pixels and 0.4 seconds; change both places together.
void CPropPluginToolTip::RegisterProperties(ClassInfo* info) {
  info->SetCategory("UI");
  auto* display = CStringProperty::CLocalizedStringProperty(
      "Normal/Display Text", PROPERTY_OFFSET(CPropPluginToolTip, m_DisplayText), sizeof(CStringPair), 0,
      kPropertyShown, "", nullptr);
  display->SetDescription(kDisplayTextHelp);
  info->AddProperty(display);
  info->AddProperty(new CObjectPointerProperty(
      "Normal/Additional Text", PROPERTY_OFFSET(CPropPluginToolTip, m_pAdditionalText), sizeof(CObject*), 0,
      CExpression::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CResourceReferenceProperty("Normal/Font", PROPERTY_OFFSET(CPropPluginToolTip, m_Font),
                                                   sizeof(int32_t), 0, &GetFontList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(new CIntPairProperty("Normal/Offset Position",
                                         PROPERTY_OFFSET(CPropPluginToolTip, m_Offset), sizeof(CIntPair), 0,
                                         kPropertyShown, 0, 0, nullptr));
  auto* disabledText = new CStringProperty("Disabled/Disabled Display Text",
                                           PROPERTY_OFFSET(CPropPluginToolTip, m_DisabledDisplayText),
                                           sizeof(DString), 0, kPropertyShown, "", nullptr);
  disabledText->SetDescription(kDisplayTextHelp);
  info->AddProperty(disabledText);
  info->AddProperty(new CObjectPointerProperty(
      "Disabled/Disabled Additional Text", PROPERTY_OFFSET(CPropPluginToolTip, m_pDisabledAdditionalText),
      sizeof(CObject*), 0, CExpression::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CResourceReferenceProperty(
      "Disabled/Disabled Font", PROPERTY_OFFSET(CPropPluginToolTip, m_DisabledFont), sizeof(int32_t), 0,
      &GetFontList(), kPropertyShown, nullptr));
  info->AddProperty(new CIntPairProperty("Disabled/Disabled Offset Position",
                                         PROPERTY_OFFSET(CPropPluginToolTip, m_DisabledOffset),
                                         sizeof(CIntPair), 0, kPropertyShown, 0, 0, nullptr));
  info->AddProperty(new CResourceReferenceProperty(
      "Text Justification", PROPERTY_OFFSET(CPropPluginToolTip, m_Justification), sizeof(int32_t), 0,
      &GetJustificationList(), kPropertyShown, "Justify Left"));
  auto* maxWidth =
      new CUIntProperty("Max Text Width", "Pixels", PROPERTY_OFFSET(CPropPluginToolTip, m_MaxTextWidth),
                        sizeof(uint32_t), 0, kPropertyShown, 0xFFFFFFFFu, nullptr, 0, 600);
  // The default lies outside the range of 0 to 600 and is given a name of its own, which matches
  // the special value Draw tests for.
  maxWidth->AddNamedValue(0xFFFFFFFFu, "No Limit");
  info->AddProperty(maxWidth);
  info->AddProperty(new CIntProperty("Extra Line Height", "Pixels",
                                     PROPERTY_OFFSET(CPropPluginToolTip, m_ExtraLineHeight), sizeof(int32_t),
                                     0, kPropertyShown, 2, nullptr, 0, 0));
  auto* help =
      new CBoolProperty("Print For Help System", PROPERTY_OFFSET(CPropPluginToolTip, m_bPrintForHelpSystem),
                        1, 0, kPropertyShown, 0, nullptr);
  help->SetDescription("Use the printing style common to all text for the in game help.");
  info->AddProperty(help);
  info->AddProperty(new CUIntProperty("Help System Top Margin",
                                      PROPERTY_OFFSET(CPropPluginToolTip, m_HelpSystemTopMargin),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(CFloatPropertyWithUnits("Hover Time", "seconds",
                                            PROPERTY_OFFSET(CPropPluginToolTip, m_fHoverTime), sizeof(float),
                                            0, kPropertyShown, 0.4f, nullptr, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CPropPluginToolTip, 1.0f, &CPropPluginToolTip::RegisterProperties);

// Looks the tip up without creating one, so props without a tip cost only the lookup.
void UpdatePropToolTip(CProp* prop, float seconds) {
  if (CPropPluginToolTip* toolTip = CPropPluginToolTip::FindForProp(prop)) toolTip->Update(prop, seconds);
}

void DrawPropToolTip(CProp* prop) {
  if (CPropPluginToolTip* toolTip = CPropPluginToolTip::FindForProp(prop)) toolTip->Draw(prop);
}

// True as soon as a tip object exists, even if it has no text or is not showing.
bool PropHasToolTip(CProp* prop) { return CPropPluginToolTip::FindForProp(prop) != nullptr; }

// Script vocabulary

CExpressionGetPropLocalVariable::CExpressionGetPropLocalVariable() { ConstructOwnProperties(); }
CExpressionGetPropLocalVariable::~CExpressionGetPropLocalVariable() { DestructOwnProperties(); }

// The found-or-not result is dropped: to a script, an unknown name and a missing prop both read as
// empty text.
void CExpressionGetPropLocalVariable::Evaluate(ScriptExecutionContext& context, CExpressionValue& out) {
  CProfileZoneScope zone(g_GetLocalVariableZone);
  if (context.m_pProp) {
    GetPropLocalVariable(context.m_pProp, m_VariableName, out);
  } else {
    out.SetString("");
  }
}

void CExpressionGetPropLocalVariable::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Variable Name",
                                        PROPERTY_OFFSET(CExpressionGetPropLocalVariable, m_VariableName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CExpressionGetPropLocalVariable, 1.0f, &CExpressionGetPropLocalVariable::RegisterProperties);

CStatementSetPropLocalVariable::CStatementSetPropLocalVariable() { ConstructOwnProperties(); }
CStatementSetPropLocalVariable::~CStatementSetPropLocalVariable() { DestructOwnProperties(); }

// Without a prop nothing is stored, but Finish is still called.
void CStatementSetPropLocalVariable::Execute(ScriptExecutionContext& context) {
  if (context.m_pProp) {
    CExpressionValue value;
    value.SetString("");
    // The value is worked out before the variable is written, so an expression that reads the same
    // variable sees its old value. With no expression, the variable is set to empty text.
    if (m_pValue) m_pValue->Evaluate(context, value);
    SetPropLocalVariable(context.m_pProp, m_VariableName, value);
  }
  Finish(context);
}

void CStatementSetPropLocalVariable::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Variable Name",
                                        PROPERTY_OFFSET(CStatementSetPropLocalVariable, m_VariableName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
  info->AddProperty(
      new CObjectPointerProperty("Value", PROPERTY_OFFSET(CStatementSetPropLocalVariable, m_pValue),
                                 sizeof(CObject*), 0, CExpression::SGetClassInfo(), kPropertyShown));
}

IMPLEMENT_CLASS(CStatementSetPropLocalVariable, 1.0f, &CStatementSetPropLocalVariable::RegisterProperties);

// Descriptors

CObjectPointerProperty* GetPropLocalVariablesProperty() {
  // Made on the first call and the same pointer afterwards, so lookups and registration share one
  // descriptor. Building it inside the function also lets a static initialiser in another source
  // file call it without depending on start-up order.
  static CObjectPointerProperty* s_Property = new CObjectPointerProperty(
      "Local Variables", 0, sizeof(CObject*), 0, CPropPluginLocalVariables::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

// Leads from a prop to its own target plug-in. The list of those pursuing a prop hangs on the
// pursued prop under a different dynamic property.
CObjectPointerProperty* GetPropTargetProperty() {
  static CObjectPointerProperty* s_Property = new CObjectPointerProperty(
      "Target System", 0, sizeof(CObject*), 0, CPropPluginTarget::SGetClassInfo(), kPropertyShown);
  return s_Property;
}

// Both FindForProp and SetToolTipOfProp go through this one descriptor, so a tip set by either
// route is found by the other.
CObjectPointerProperty* GetPropToolTipProperty() {
  static CObjectPointerProperty* s_Property = new CObjectPointerProperty(
      "Tool Tip", 0, sizeof(CObject*), 0, CPropPluginToolTip::SGetClassInfo(), kPropertyShown);
  return s_Property;
}
