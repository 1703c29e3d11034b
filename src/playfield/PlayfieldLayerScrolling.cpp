/*
 * Shows a layer's props through a clip window by adding one rounded scroll offset to their stored
 * positions. Scroll requests change only the target offset; each ExecuteScripts call then moves
 * the current offset nearer to it and repositions the props before their scripts run. The same
 * call compares the row count from the enumeration expression with the last one built and, when it
 * differs, deletes the cloned rows and makes new ones. Mouse messages pass through the same window
 * test as drawing, so what lies outside is neither seen nor clicked. The script expressions and
 * statements at the end look up their layer by name and work through its measuring and scrolling
 * methods.
 */
#include "playfield/PlayfieldLayerScrolling.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "frame/DirtyRectFrame.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "playfield/PlayfieldLayout.h"
#include "script/ExpressionValue.h"
#include "script/PolygonProps.h"
#include "script/PropButton.h"
#include "script/PropPluginKinds.h"
#include "script/PropText.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/Polygon2D.h"

namespace {

// Where a prop outside the window is told the pointer went, so it sees the pointer leave.
constexpr CMessagePoint kNowhere{-1000, -1000};

// Writes the bounds only when it returns true, so callers must test the result first. They are
// taken at the prop's current position and so include the scroll already applied.
bool PolygonBounds(CProp* prop, CRect& out) {
  Polygon2D* polygon = prop->GetPolygon();
  if (polygon == nullptr) return false;
  FPoint at;
  prop->GetPosition(at);
  out = polygon->GetBoundsAt(at);
  return true;
}

// The cast drops the fraction towards zero: 99.7 gives 99 and -0.5 gives 0.
int32_t TruncatedY(CProp* prop) {
  FPoint at;
  prop->GetPosition(at);
  return static_cast<int32_t>(at.y);
}

bool IsSelectable(CPropButton* button) { return button->IsVisible() && !button->IsDisabled(); }

}  // namespace

CPlayfieldLayerScrolling::CPlayfieldLayerScrolling() {
  ConstructOwnProperties();
  // The same default is given again in RegisterProperties; the two must stay equal.
  m_EnumerationVariableName = "Index";
}

CPlayfieldLayerScrolling::~CPlayfieldLayerScrolling() { DestructOwnProperties(); }

// Passes on only left-button presses and releases (bit 0 of the buttons) and pointer moves; a
// message of another type goes no further than this layer.
void CPlayfieldLayerScrolling::HandleMessage(CMessage* message) {
  if (message == nullptr || message->m_Handled) return;
  const uint32_t type = message->GetType();
  if (type == MouseDownMessageType()) {
    auto* down = static_cast<CMouseDownMessage*>(message);
    if ((down->m_Buttons & 1) == 0) return;
    if (IsInsideClip(down->m_X, down->m_Y)) {
      CPlayfieldLayer::HandleMessage(message);
      // Remembered so that a release outside the window still reaches the props when the press
      // began inside. Without it a prop pressed and then dragged off would not hear of the
      // release.
      m_bPressedInside = 1;
    } else {
      m_bPressedInside = 0;
    }
  } else if (type == MouseUpMessageType()) {
    auto* up = static_cast<CMouseUpMessage*>(message);
    if ((up->m_Buttons & 1) == 0) return;
    if (IsInsideClip(up->m_X, up->m_Y)) {
      CPlayfieldLayer::HandleMessage(message);
    } else if (m_bPressedInside) {
      // The props get a copy of the release placed far away, so none of them takes it as a click
      // at the real position. The handled mark lands on the copy and has to be carried back to the
      // original.
      CMouseUpMessage away(up->m_Buttons, kNowhere, up->m_Extra);
      CPlayfieldLayer::HandleMessage(&away);
      up->m_Handled = away.m_Handled;
    }
  } else if (type == MouseMovedMessageType()) {
    auto* moved = static_cast<CMouseMovedMessage*>(message);
    if (IsInsideClip(moved->m_X, moved->m_Y)) {
      CPlayfieldLayer::HandleMessage(message);
    } else {
      // Moves outside are forwarded too, at a far position, so that a prop partly cut off by the
      // window's edge does not react under the pointer.
      CMouseMovedMessage away(moved->m_Buttons, kNowhere, CMessagePoint{0, 0});
      CPlayfieldLayer::HandleMessage(&away);
      moved->m_Handled = away.m_Handled;
    }
  }
}

// Rows come first, so that new copies exist before the scroll step, and the props' scripts run
// last and see the positions of this frame. Props are repositioned only when the offset moved or
// rows were rebuilt; at rest, a position set by other code is left alone.
void CPlayfieldLayerScrolling::ExecuteScripts(float seconds) {
  RebuildRowsIfCountChanged();
  if (StepScroll()) ApplyScrollToProps();
  CPlayfieldLayer::ExecuteScripts(seconds);
  if (m_InstantFrames > 0) --m_InstantFrames;
}

void CPlayfieldLayerScrolling::StartScripts() {
  m_ScrollOffset = CFloatPair{0.0f, 0.0f};
  m_TargetOffset = CFloatPair{0.0f, 0.0f};
  // The next five ExecuteScripts calls jump straight to whatever target is set instead of gliding,
  // since the counter drops by one at the end of each.
  m_InstantFrames = 5;
  CPlayfieldLayer::StartScripts();
}

// Drops a glide still under way by making the current offset the target. Rows are built directly,
// not through RebuildRowsIfCountChanged, because covering the layout deleted them without
// resetting the remembered count, and an equal count would be taken as nothing to do.
void CPlayfieldLayerScrolling::OnLayoutUncovered() {
  m_TargetOffset = m_ScrollOffset;
  RemoveRows();
  BuildRows();
  ApplyScrollToProps();
}

void CPlayfieldLayerScrolling::OnLayoutCovered() { RemoveRows(); }

void CPlayfieldLayerScrolling::Draw() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const CRect clip{m_ClipLeft, m_ClipTop, m_ClipRight, m_ClipBottom};
  // The override has to surround the base draw and be taken off straight after, or later layers
  // drawn to the same frame would be cut to this window.
  if (target) target->SetBoundsOverride(&clip);
  CPlayfieldLayer::Draw();
  if (target) target->SetBoundsOverride(nullptr);
}

void CPlayfieldLayerScrolling::DrawEditor() {
  CPlayfieldLayer::DrawEditor();
  if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame())
    target->DrawRectOutline(CRect{m_ClipLeft, m_ClipTop, m_ClipRight, m_ClipBottom}, ColorWhite);
}

// Adds to the stored position, not the current one, so repeated calls do not pile up. The offset
// is rounded once for the whole layer, which keeps the spacing between props exact: an offset of
// -12.5 becomes -12, and a prop stored at y 250 goes to 238.
void CPlayfieldLayerScrolling::ApplyScrollToProps() {
  // Halves go to the even neighbour, as the default rounding mode does.
  const auto dx = static_cast<int32_t>(std::nearbyint(m_ScrollOffset.x));
  const auto dy = static_cast<int32_t>(std::nearbyint(m_ScrollOffset.y));
  for (uint32_t i = 0; i < GetPropCount(); ++i) {
    CProp* prop = GetProp(i);
    if (prop == nullptr) continue;
    const CIntPair stored = prop->GetInitialPositionRef();
    prop->SetPositionInt(CIntPair{stored.x + dx, stored.y + dy});
  }
}

// Covers a fixed share of the distance left, so the glide slows as it nears the target: from 0 to
// -100 at rate 0.3 it passes -30, -51 and -65.7. Within a tenth of a pixel (squared distance 0.01)
// it lands exactly, which lets the equality test end the glide. The landing step also returns
// true, so the props receive their final position.
bool CPlayfieldLayerScrolling::StepScroll() {
  if (m_ScrollOffset.x == m_TargetOffset.x && m_ScrollOffset.y == m_TargetOffset.y) return false;
  const float dx = m_TargetOffset.x - m_ScrollOffset.x;
  const float dy = m_TargetOffset.y - m_ScrollOffset.y;
  if (dx * dx + dy * dy <= 0.01f || m_InstantFrames > 0) {
    m_ScrollOffset = m_TargetOffset;
  } else {
    m_ScrollOffset.x += dx * m_fScrollRate;
    m_ScrollOffset.y += dy * m_fScrollRate;
  }
  return true;
}

// How far the highest text or filled polygon reaches over the window's top, at the current scroll
// and not at the target. Other kinds of prop are not measured. With the top at 100 and a text at y
// 40 the result is 60; with nothing above it is 0.
int32_t CPlayfieldLayerScrolling::GetRemainingScrollDistanceAbove() {
  int32_t most = 0;
  for (uint32_t i = 0; i < GetPropCount(); ++i) {
    CProp* prop = GetProp(i);
    if (dynamic_cast<CPropText*>(prop)) {
      const int32_t y = TruncatedY(prop);
      if (y < m_ClipTop) most = std::max(most, m_ClipTop - y);
    } else if (dynamic_cast<CPropPolygonFilled*>(prop)) {
      CRect bounds;
      if (PolygonBounds(prop, bounds) && bounds.top < m_ClipTop)
        most = std::max(most, m_ClipTop - bounds.top);
    }
  }
  return most;
}

int32_t CPlayfieldLayerScrolling::GetRemainingScrollDistanceBelow() {
  int32_t most = 0;
  for (uint32_t i = 0; i < GetPropCount(); ++i) {
    CProp* prop = GetProp(i);
    if (auto* text = dynamic_cast<CPropText*>(prop)) {
      // Text is measured by its height plus 4 pixels: y 280 and height 40 end at 324, which is 24
      // below a window bottom of 300. Starting from 0 keeps the result from going negative when
      // everything fits.
      const int32_t bottom = TruncatedY(prop) + static_cast<int32_t>(text->GetMeasuredHeight()) + 4;
      most = std::max(most, bottom - m_ClipBottom);
    } else if (dynamic_cast<CPropPolygonFilled*>(prop)) {
      CRect bounds;
      if (PolygonBounds(prop, bounds)) most = std::max(most, bounds.bottom - m_ClipBottom);
    }
  }
  return most;
}

bool CPlayfieldLayerScrolling::IsSelectableObjectAbove() {
  for (uint32_t i = 0; i < GetPropCount(); ++i) {
    auto* button = dynamic_cast<CPropButton*>(GetProp(i));
    CRect bounds;
    // Two pixels of overhang are tolerated: with the window's top at 100, a button top at 98 does
    // not count but 97 does. A button need only stick out in part, and hidden or disabled ones are
    // ignored.
    if (button && PolygonBounds(button, bounds) && bounds.top < m_ClipTop - 2 && IsSelectable(button))
      return true;
  }
  return false;
}

bool CPlayfieldLayerScrolling::IsSelectableObjectBelow() {
  for (uint32_t i = 0; i < GetPropCount(); ++i) {
    auto* button = dynamic_cast<CPropButton*>(GetProp(i));
    CRect bounds;
    // The same tolerance at the bottom edge: with the bottom at 300, a button ending at 302 does
    // not count but 303 does.
    if (button && PolygonBounds(button, bounds) && bounds.bottom > m_ClipBottom + 2 && IsSelectable(button))
      return true;
  }
  return false;
}

// Fraction 0 brings the top of the content to the window's top, 1 its end to the window's bottom.
// With 60 pixels above, 140 below and an offset of -60, fraction 0 gives a target of 0, 0.5 gives
// -100 and 1 gives -200. Any earlier target is replaced. The fraction is not clamped here; the
// caller must do it.
void CPlayfieldLayerScrolling::ScrollToFraction(float fraction) {
  const auto above = static_cast<float>(GetRemainingScrollDistanceAbove());
  const auto below = static_cast<float>(GetRemainingScrollDistanceBelow());
  m_TargetOffset.y = above + m_ScrollOffset.y - (below + above) * fraction;
}

// The distance above is measured at the current offset, so the part of a glide still to come is
// subtracted before limiting the step. With 60 pixels above, 20 of them pending and 100 requested,
// the target moves by 40 and stops at the content's top.
void CPlayfieldLayerScrolling::ScrollUpBy(int32_t pixels) {
  const auto pending = static_cast<int32_t>(m_TargetOffset.y - m_ScrollOffset.y);
  const int32_t step = std::min(GetRemainingScrollDistanceAbove() - pending, pixels);
  m_TargetOffset.y += static_cast<float>(step);
}

// Mirror of ScrollUpBy: scrolling down lowers the offset, so the pending part is counted the other
// way round. With 140 pixels below, nothing pending and 200 requested, the target falls by 140.
void CPlayfieldLayerScrolling::ScrollDownBy(int32_t pixels) {
  const auto pending = static_cast<int32_t>(m_ScrollOffset.y - m_TargetOffset.y);
  const int32_t step = std::min(GetRemainingScrollDistanceBelow() - pending, pixels);
  m_TargetOffset.y -= static_cast<float>(step);
}

// Leaves the output untouched and returns false when there is no expression, which means that the
// layer does not enumerate at all.
bool CPlayfieldLayerScrolling::EvaluateRowCount(int32_t& out) {
  if (m_pEnumerationExpression == nullptr) return false;
  CExpressionValue value;
  CExpression::EvaluateForProp(m_pEnumerationExpression, value, nullptr, 0.0f);
  out = value.GetInt();
  return true;
}

void CPlayfieldLayerScrolling::RebuildRowsIfCountChanged() {
  int32_t count = 0;
  if (!EvaluateRowCount(count) || count == m_EnumerationCount) return;
  RemoveRows();
  BuildRows();
  // Fresh copies stand at their stored positions, and StepScroll reports no change while the layer
  // is at rest, so the scroll must be applied here.
  ApplyScrollToProps();
}

// Expects the old rows to be gone already; call RemoveRows first, or the earlier copies would be
// taken as templates and be copied themselves.
void CPlayfieldLayerScrolling::BuildRows() {
  int32_t count = 0;
  if (!EvaluateRowCount(count)) return;
  // Remembered even when no copy gets made below, so that the same count does not cause a rebuild
  // on each frame.
  m_EnumerationCount = count;
  // Fixed before the loop because AddProp appends the copies to the same list; a live count would
  // walk on into them.
  const uint32_t templates = GetPropCount();
  if (count <= 0 || templates == 0) return;
  for (uint32_t i = 0; i < templates; ++i) {
    CProp* prop = GetProp(i);
    if (prop == nullptr) continue;
    // A case-insensitive search for part of the name. With an empty filter every prop of the layer
    // is repeated.
    if (!m_RequiredNameForEnumeration.IsEmpty() &&
        prop->GetName().FindNoCase(m_RequiredNameForEnumeration) < 0)
      continue;
    // The template itself serves as the first row and gets the base number, which is why the
    // copies start at 1. With base 1, offset (0, 100), count 3 and a template at y 110, the
    // template is number 1 and the copies are 2 at y 210 and 3 at y 310.
    CExpressionValue row;
    row.SetInt(m_EnumerationVariableBase);
    SetPropLocalVariable(prop, m_EnumerationVariableName, row);
    const CIntPair origin = prop->GetInitialPositionRef();
    for (int32_t k = 1; k < count; ++k) {
      auto* copy = dynamic_cast<CProp*>(prop->Clone());
      if (copy == nullptr) break;
      copy->SetInitialPositionInt(
          CIntPair{origin.x + k * m_EnumerationOffset.x, origin.y + k * m_EnumerationOffset.y});
      // Held weakly because the layer's prop list holds the copy, and it may be deleted before
      // RemoveRows gets to it.
      auto weak = std::make_unique<CWeakObjectPointer>();
      weak->Set(copy);
      m_Rows.push_back(std::move(weak));
      row.SetInt(m_EnumerationVariableBase + k);
      // Must come before AddProp, which starts the prop's script: the script can then read its row
      // number from the beginning.
      SetPropLocalVariable(copy, m_EnumerationVariableName, row);
      AddProp(copy);
    }
  }
}

// Deletes the copies and leaves the templates. A copy that no longer exists yields null and its
// entry is merely dropped. The remembered row count is not reset.
void CPlayfieldLayerScrolling::RemoveRows() {
  while (!m_Rows.empty()) {
    if (auto* prop = static_cast<CProp*>(m_Rows.back()->Get())) DeleteProp(prop);
    m_Rows.pop_back();
  }
}

void CPlayfieldLayerScrolling::RegisterProperties(ClassInfo* info) {
  using L = CPlayfieldLayerScrolling;
  for (auto [name, offset, value] : {std::tuple{"Clip Left", PROPERTY_OFFSET(L, m_ClipLeft), 100},
                                     std::tuple{"Clip Right", PROPERTY_OFFSET(L, m_ClipRight), 300},
                                     std::tuple{"Clip Top", PROPERTY_OFFSET(L, m_ClipTop), 100},
                                     std::tuple{"Clip Bottom", PROPERTY_OFFSET(L, m_ClipBottom), 300}})
    info->AddProperty(
        new CIntProperty(name, "pixels", offset, sizeof(int32_t), 0, kPropertyShown, value, nullptr, 0, 0));
  info->AddProperty(new CFloatPairProperty("Scroll Offset", PROPERTY_OFFSET(L, m_ScrollOffset),
                                           sizeof(CFloatPair), 0, kPropertyShown, 0.0f, 0.0f, nullptr));
  // The rate is the share of the remaining distance covered in one step, as StepScroll uses it:
  // 0.3 covers 30 percent, and 1 arrives in a single step.
  info->AddProperty(CFloatPropertyWithUnits("Scroll Rate", "%/frame", PROPERTY_OFFSET(L, m_fScrollRate),
                                            sizeof(float), 0, kPropertyShown, 0.3f, nullptr, 0.01f, 1.0f,
                                            0.01f));
  info->AddProperty(new CObjectPointerProperty("Enumeration/Enumeration Expression",
                                               PROPERTY_OFFSET(L, m_pEnumerationExpression), sizeof(CObject*),
                                               0, CExpression::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CStringProperty("Enumeration/Required Name For Enumeration",
                                        PROPERTY_OFFSET(L, m_RequiredNameForEnumeration), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CIntPairProperty("Enumeration/Enumeration Offset",
                                         PROPERTY_OFFSET(L, m_EnumerationOffset), sizeof(CIntPair), 0,
                                         kPropertyShown, 0, 100, nullptr));
  info->AddProperty(new CStringProperty("Enumeration/Enumeration Variable Name",
                                        PROPERTY_OFFSET(L, m_EnumerationVariableName), sizeof(DString), 0,
                                        kPropertyShown, "Index", nullptr));
  info->AddProperty(new CIntProperty("Enumeration/Enumeration Variable Base", "",
                                     PROPERTY_OFFSET(L, m_EnumerationVariableBase), sizeof(int32_t), 0,
                                     kPropertyShown, 0, nullptr, 0, 0));
}

IMPLEMENT_CLASS(CPlayfieldLayerScrolling, 1.0f, &CPlayfieldLayerScrolling::RegisterProperties);

// Returns null when there is no current layout, no layer of that name, or the named layer is of
// another class, so callers must check. A wrong name does not fall back to the first scrolling
// layer.
CPlayfieldLayerScrolling* FindScrollingLayer(const DString& name) {
  CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
  if (layout == nullptr) return nullptr;
  if (!name.IsEmpty()) return dynamic_cast<CPlayfieldLayerScrolling*>(layout->FindLayer(name));
  for (uint32_t i = 0; i < layout->GetLayerCount(); ++i)
    if (auto* layer = dynamic_cast<CPlayfieldLayerScrolling*>(layout->GetLayer(i))) return layer;
  return nullptr;
}

namespace {

// The offset is a parameter because each script class holds its own layer name member.
void AddLayerToCheck(ClassInfo* info, uint32_t offset) {
  info->SetCategory("Playfield Info");
  info->AddProperty(
      new CStringProperty("Layer To Check", offset, sizeof(DString), 0, kPropertyShown, "", nullptr));
}

}  // namespace

// The body is pasted in after the lookup and must cope with a null layer itself. A comma outside
// parentheses in it would be read as a further macro argument.
#define TROVEL_SCROLL_EXPRESSION_CLASS(Name, body)                        \
  void Name::Evaluate(ScriptExecutionContext&, CExpressionValue& out) {   \
    CPlayfieldLayerScrolling* layer = FindScrollingLayer(m_LayerToCheck); \
    body                                                                  \
  }                                                                       \
  void Name::RegisterProperties(ClassInfo* info) {                        \
    AddLayerToCheck(info, PROPERTY_OFFSET(Name, m_LayerToCheck));         \
  }                                                                       \
  IMPLEMENT_CLASS(Name, 1.0f, &Name::RegisterProperties);

TROVEL_SCROLL_EXPRESSION_CLASS(CExpressionIsSelectableObjectAbove,
                               out.SetInt(layer && layer->IsSelectableObjectAbove() ? 1 : 0);)
TROVEL_SCROLL_EXPRESSION_CLASS(CExpressionIsSelectableObjectBelow,
                               out.SetInt(layer && layer->IsSelectableObjectBelow() ? 1 : 0);)
TROVEL_SCROLL_EXPRESSION_CLASS(CExpressionGetRemainingScrollDistanceAbove,
                               out.SetInt(layer ? layer->GetRemainingScrollDistanceAbove() : 0);)
TROVEL_SCROLL_EXPRESSION_CLASS(CExpressionGetRemainingScrollDistanceBelow,
                               out.SetInt(layer ? layer->GetRemainingScrollDistanceBelow() : 0);)
TROVEL_SCROLL_EXPRESSION_CLASS(CExpressionGetScrollingWindowHeight,
                               if (layer) out.SetInt(layer->GetWindowHeight());
                               else out.SetFloat(1.0f);)
#undef TROVEL_SCROLL_EXPRESSION_CLASS

int32_t CStatementScrollUp::GetDistance(CPlayfieldLayerScrolling* layer) {
  // A distance set by the user wins. Otherwise the remembered one is used, where -1 means that
  // none has been worked out yet.
  if (m_DistanceToScroll != 0) return static_cast<int32_t>(m_DistanceToScroll);
  if (m_AutoDistance >= 0) return m_AutoDistance;
  // The window's height is the distance when the layer has no text prop.
  int32_t distance = layer->GetWindowHeight();
  for (uint32_t i = 0; i < layer->GetPropCount(); ++i) {
    auto* text = dynamic_cast<CPropText*>(layer->GetProp(i));
    if (text == nullptr) continue;
    FPoint stored;
    text->GetInitialPositionFloat(stored);
    CFont* font = GetFontList().GetAt(text->m_Font);
    const int32_t points = font ? font->GetPointSize() : 0;
    // Taken from the first text prop only, and from its stored position so that the current scroll
    // does not affect it. With the bottom at 300, text stored at y 120, 20 points and 2 extra
    // pixels of line height, the distance is 2 + 300 - 120 - 20 = 162.
    distance = text->m_ExtraLineHeight + layer->m_ClipBottom - static_cast<int32_t>(stored.y) - points;
    break;
  }
  m_AutoDistance = distance;
  return distance;
}

// Finish is called whether or not a layer is found. The scroll itself only moves the target, so
// the glide goes on after this statement has run.
void CStatementScrollUp::Execute(ScriptExecutionContext& context) {
  Finish(context);
  if (CPlayfieldLayerScrolling* layer = FindScrollingLayer(m_LayerToCheck))
    layer->ScrollUpBy(GetDistance(layer));
}

void CStatementScrollUp::RegisterProperties(ClassInfo* info) {
  AddLayerToCheck(info, PROPERTY_OFFSET(CStatementScrollUp, m_LayerToCheck));
  auto* distance =
      new CUIntProperty("Distance To Scroll", PROPERTY_OFFSET(CStatementScrollUp, m_DistanceToScroll),
                        sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 1, 1000);
  // Zero is the value GetDistance reads as a request to work the distance out.
  distance->AddNamedValue(0, "Auto Scroll");
  info->AddProperty(distance);
}

IMPLEMENT_CLASS(CStatementScrollUp, 1.0f, &CStatementScrollUp::RegisterProperties);

// Uses the inherited GetDistance, so an automatic distance is the same as for scrolling up, though
// each statement remembers its own.
void CStatementScrollDown::Execute(ScriptExecutionContext& context) {
  Finish(context);
  if (CPlayfieldLayerScrolling* layer = FindScrollingLayer(m_LayerToCheck))
    layer->ScrollDownBy(GetDistance(layer));
}

IMPLEMENT_CLASS(CStatementScrollDown, 1.0f, nullptr);

void CStatementSetVerticalScrollPosition0to1::Execute(ScriptExecutionContext& context) {
  Finish(context);
  CPlayfieldLayerScrolling* layer = FindScrollingLayer(m_LayerToCheck);
  if (layer == nullptr) return;
  float fraction = 0.0f;
  if (m_pPositionExpression) {
    CExpressionValue value;
    m_pPositionExpression->Evaluate(context, value);
    // Supplies the range that ScrollToFraction relies on: 1.7 becomes 1 and -0.2 becomes 0.
    // Without an expression the fraction stays 0, the top of the content.
    fraction = std::clamp(value.GetFloat(), 0.0f, 1.0f);
  }
  layer->ScrollToFraction(fraction);
  if (m_bChangeInstantly) layer->RequestInstantScroll();
}

void CStatementSetVerticalScrollPosition0to1::RegisterProperties(ClassInfo* info) {
  using S = CStatementSetVerticalScrollPosition0to1;
  AddLayerToCheck(info, PROPERTY_OFFSET(S, m_LayerToCheck));
  info->AddProperty(new CObjectPointerProperty("Vertical Scroll Position 0 to 1 Expression",
                                               PROPERTY_OFFSET(S, m_pPositionExpression), sizeof(CObject*), 0,
                                               CExpression::SGetClassInfo(), kPropertyShown));
  info->AddProperty(new CBoolProperty("Positiion Should Change Instantly",
                                      PROPERTY_OFFSET(S, m_bChangeInstantly), 1, 0, kPropertyShown, 0,
                                      nullptr));
}

IMPLEMENT_CLASS(CStatementSetVerticalScrollPosition0to1, 1.0f,
                &CStatementSetVerticalScrollPosition0to1::RegisterProperties);
