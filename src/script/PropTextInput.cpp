/*
 * Keeps an engine text edit on screen while a prop's layout is uncovered and lets scripts read or
 * clear it by prop name. Uncovering builds the edit from the prop's fields and adds it to the root
 * window; covering hides it, asks it to close and drops the pointer. Between the two GetEdit
 * answers null, so its users check for that. The expression and the statement both reach the edit
 * through FindEdit, which walks the props of the top layout.
 */
#include "script/PropTextInput.h"

#include <algorithm>

#include "frame/DirtyRectFrame.h"
#include "object/BoolProperty.h"
#include "object/IntProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/GameBase.h"
#include "platform/ScreenFrame.h"
#include "script/ExpressionValue.h"
#include "script/ScriptWorld.h"
#include "ui/TextEdit.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

CJWindow* g_pRootOverride = nullptr;

CJWindow* RootWindow() {
  if (g_pRootOverride) return g_pRootOverride;
  CGameBase* game = GetGameBase();
  return game ? game->GetRootWindow() : nullptr;
}

// Null for an index outside the list; the edit then gets no SetFont call and hit testing takes a
// text height of 0.
CFont* FontAt(int32_t index) {
  CFontList& fonts = GetFontList();
  return index >= 0 && index < fonts.GetCount() ? fonts.GetAt(index) : nullptr;
}

struct FindRequest {
  const DString* name;
  CPropTextInput* found;
};

// Returning false ends the walk, so the first prop with the name decides, whatever its class;
// found stays null when that prop is not a text input.
bool FindTextInput(CProp* prop, void* user) {
  auto* request = static_cast<FindRequest*>(user);
  if (prop->GetName().Compare(*request->name) != 0) return true;
  if (prop->IsKindOf(CPropTextInput::SGetClassInfo())) request->found = static_cast<CPropTextInput*>(prop);
  return false;
}

// Null without a script world, without a matching prop, or while the prop found has no edit.
CJTextEdit* FindEdit(const DString& name) {
  FindRequest request{&name, nullptr};
  if (CScriptWorld* world = GetScriptWorld()) world->VisitTopLayoutProps(&FindTextInput, &request);
  return request.found ? request.found->GetEdit() : nullptr;
}

CStringProperty* PropNameProperty(uint32_t offset) {
  return new CStringProperty("Text Input Prop Name", offset, sizeof(DString), 0, kPropertyShown, "", nullptr);
}

}  // namespace

void CPropTextInput::SetRootWindow(CJWindow* root) { g_pRootOverride = root; }

CPropTextInput::CPropTextInput() { ConstructOwnProperties(); }

CPropTextInput::~CPropTextInput() {
  delete m_pEdit;
  m_pEdit = nullptr;
  DestructOwnProperties();
}

// 0 stands for no limit, so a stored 0 is raised to 1. The clamp runs before the narrowing cast:
// 300 becomes 255, where the cast alone would give 44.
uint8_t CPropTextInput::GetEditLimit() const {
  if (m_MaximumTextLength == kNoLimit) return 0;
  return uint8_t(std::clamp<uint32_t>(m_MaximumTextLength, 1, 255));
}

void CPropTextInput::OnLayoutUncovered() {
  CJWindow* root = RootWindow();
  // An edit that is still there is kept with its text, so uncovering twice in a row adds no second
  // child.
  if (!m_pEdit && root) {
    m_pEdit = new CJTextEdit(root);
    if (CFont* font = FontAt(m_Font)) m_pEdit->SetFont(font);
    // Capped while still unsigned, so that a huge value cannot turn negative in the cast; width
    // and height below are treated alike.
    m_pEdit->SetLineSpacingPixels(int32_t(std::min<uint32_t>(m_SpaceAroundText, 127)));
    m_pEdit->m_bFitWidth = m_bUseWidthAsMaximum != 0;
    m_pEdit->m_MaxLength = GetEditLimit();
    const CIntPair at = GetInitialPositionRef();
    m_pEdit->SetRectXYWH(at.x, at.y, int32_t(std::min<uint32_t>(m_Width, 0x7FFF)),
                         int32_t(std::min<uint32_t>(m_Height, 0x7FFF)));
    root->AddChild(m_pEdit, 0, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, CJWindow::kPlaceNoGrow);
  }
  if (m_pEdit) {
    m_pEdit->SetVisible(true, 0);
    m_pEdit->SetEnabled(true);
  }
}

void CPropTextInput::OnLayoutCovered() {
  if (!m_pEdit) return;
  m_pEdit->SetVisible(false, 0);
  m_pEdit->SetEnabled(false);
  m_pEdit->CloseLater();
  // Cleared at once so that the destructor does not delete an edit that is already due to close;
  // the next uncovering makes a new one.
  m_pEdit = nullptr;
}

void CPropTextInput::Draw() { CProp::Draw(); }

void CPropTextInput::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  const CIntPair at = GetInitialPositionRef();
  target->DrawRectOutlineCoords(at.x, at.y, at.x + int32_t(m_Width),
                                at.y + int32_t(m_Height + m_SpaceAroundText),
                                CColor::CColorRGBA(255, 255, 0, 128));
  if (at.x < 8 || at.y < 8 || at.x >= target->GetWidth() - 8 || at.y >= target->GetHeight() - 8)
    CProp::DrawEditorIcon();
}

// The box is the prop's width by the font's point size, not m_Height, with 4 pixels added on each
// side: at y 100 with size 20, 96 to 124 hits.
bool CPropTextInput::HitTestPoint(const CIntPair& p) {
  CFont* font = FontAt(m_Font);
  const int32_t size = font ? font->GetPointSize() : 0;
  const CIntPair at = GetInitialPositionRef();
  return p.x >= at.x - 4 && p.x <= at.x + int32_t(m_Width) + 4 && p.y >= at.y - 4 && p.y <= at.y + size + 4;
}

void CPropTextInput::RegisterProperties(ClassInfo* info) {
  info->SetCategory("UI");
  using T = CPropTextInput;
  info->AddProperty(new CResourceReferenceProperty("Font", PROPERTY_OFFSET(T, m_Font), sizeof(int32_t), 0,
                                                   &GetFontList(), kPropertyShown, nullptr));
  info->AddProperty(new CUIntProperty("Height", PROPERTY_OFFSET(T, m_Height), sizeof(uint32_t), 0,
                                      kPropertyShown, 25, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("Width", PROPERTY_OFFSET(T, m_Width), sizeof(uint32_t), 0,
                                      kPropertyShown, 200, nullptr, 0, 0));
  info->AddProperty(new CBoolProperty("Use Width As Maximum", PROPERTY_OFFSET(T, m_bUseWidthAsMaximum), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CUIntProperty("Space Around Text", PROPERTY_OFFSET(T, m_SpaceAroundText),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  auto* length =
      new CUIntProperty("Maximum Text Length", "Characters", PROPERTY_OFFSET(T, m_MaximumTextLength),
                        sizeof(uint32_t), 0, kPropertyShown, 32, nullptr, 0, 0);
  length->AddNamedValue(kNoLimit, "No Limit");
  info->AddProperty(length);
}

IMPLEMENT_CLASS(CPropTextInput, 1.0f, &CPropTextInput::RegisterProperties);

// With no edit to read, out is left as the caller passed it.
void CExpressionTextInput::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {
  if (CJTextEdit* edit = FindEdit(m_PropName)) out.SetString(edit->GetTitle());
}

void CExpressionTextInput::RegisterProperties(ClassInfo* info) {
  info->AddProperty(PropNameProperty(PROPERTY_OFFSET(CExpressionTextInput, m_PropName)));
}

IMPLEMENT_CLASS(CExpressionTextInput, 1.0f, &CExpressionTextInput::RegisterProperties);

void CStatementClearTextInput::Execute(ScriptExecutionContext& context) {
  if (CJTextEdit* edit = FindEdit(m_PropName)) edit->SetTitle(DString());
  // Finishes even when no edit was found, so that the script does not wait for a field that is
  // covered.
  Finish(context);
}

void CStatementClearTextInput::RegisterProperties(ClassInfo* info) {
  info->AddProperty(PropNameProperty(PROPERTY_OFFSET(CStatementClearTextInput, m_PropName)));
}

IMPLEMENT_CLASS(CStatementClearTextInput, 1.0f, &CStatementClearTextInput::RegisterProperties);
