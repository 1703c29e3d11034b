/*
 * Draws a list of overlays (texts, letters built from pictures, images, window and button
 * look-alikes, markers) onto a frame, and keeps a live preview of such a list for the resource
 * editor. DrawOverlays walks the list in order and hands each overlay a context holding the
 * target, the substitutions, the options and the marker switch; each Draw reads what it needs from
 * there. Texts go through Substituted, and references to fonts and images are list indices
 * resolved at the moment of drawing. The classes describe their fields in RegisterProperties, and
 * the options class must be registered before AddOverlay is called, because the two share
 * g_pOverlayArray.
 */
#include "ui/FrameOverlays.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "frame/StandAloneFrame.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/JustificationList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StartupLists.h"
#include "object/StaticInit.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "ui/SkinTheme.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

// Set by CFrameOverlayOptions::RegisterProperties and read by AddOverlay, which resizes the
// overlay array through it so that count, capacity and pointer change together.
ArrayProperty* g_pOverlayArray = nullptr;

// An item of a list, or null for none: -1 (what a new overlay holds for its "none"
// references), a bad index, or the list's "None" entry.
template <typename List>
auto* ItemOrNull(List& list, int32_t index) {
  using Item = std::remove_pointer_t<decltype(list.GetAt(0))>;
  if (index < 0 || index >= list.GetCount()) return static_cast<Item*>(nullptr);
  // The test is on the name and ignores case, so the "None" entry may stand anywhere in the list.
  if (list.GetItemName(index).CompareNoCaseToText("none") == 0) return static_cast<Item*>(nullptr);
  return list.GetAt(index);
}

// Looks the index up afresh on each call and keeps no pointer, so a change in the image list shows
// at the next draw.
CFrame* Image(int32_t index) { return ItemOrNull(GetStandAloneFrameList(), index); }

// Keeps the frame's own offset: with bounds starting at 5 and x = 100, the picture lands at 105.
// Null arguments draw nothing, so callers can pass the result of Image straight in.
void BlitAt(CFrameInterface* target, CFrame* frame, int32_t x, int32_t y) {
  if (!target || !frame) return;
  CRect bounds;
  frame->GetBounds(bounds);
  target->Blit(frame, bounds, CRect{x + bounds.left, y + bounds.top, x + bounds.right, y + bounds.bottom},
               GetNormalBlitType());
}

// The fallback font for texts without one of their own and the font for marker labels; null when
// the context carries no options or they name no font.
CFont* OptionsFont(const CFrameOverlayContext& context) {
  return context.m_pOptions ? ItemOrNull(GetFontList(), context.m_pOptions->m_TextFont) : nullptr;
}

// The localized text wins whenever it is not empty. Descriptions and marker labels read m_Text
// directly instead and so stay untranslated.
DString Translation(const CStringPair& text) {
  return text.m_Localized.IsEmpty() ? text.m_Text : text.m_Localized;
}

// Draws a window made under a skinned holder into the target at the window's own place.
void DrawTemporary(CJWindow& holder, CJWindow* window, CFrameInterface* target) {
  // The holder covers the target and also reaches the window's right and bottom edges, since its
  // size becomes the clip below. With a target 640 wide and a window spanning 600 to 700, the
  // holder is 700 wide. The window must therefore have its final place and size before this call.
  holder.SetRectXYWH(0, 0, std::max(target->GetWidth(), window->GetRect().right),
                     std::max(target->GetHeight(), window->GetRect().bottom));
  holder.AddChild(window, 0, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, CJWindow::kPlaceNoGrow);
  COffsetClippedProxyFrame proxy(target);
  // With no offset, holder coordinates equal target coordinates, so the window's position property
  // is a position on the target.
  proxy.SetOffset(0, 0);
  proxy.SetClipRect(CRect{0, 0, holder.GetWidth(), holder.GetHeight()});
  holder.Draw(&proxy);
}

// The offset must be that of a whole CStringPair, the source text and its localized form, not of a
// single DString.
CStringProperty* LocalizedText(const char* name, uint32_t offset, const char* defaultText) {
  return CStringProperty::CLocalizedStringProperty(name, offset, sizeof(CStringPair), 0, kPropertyShown,
                                                   defaultText, nullptr);
}
CIntPairProperty* Pair(const char* name, uint32_t offset, int32_t x, int32_t y) {
  return new CIntPairProperty(name, offset, sizeof(CIntPair), 0, kPropertyShown, x, y, nullptr);
}
// The member behind the offset is a plain int32_t index into the list. It can be -1 or stale,
// which is why the drawing code reads it through ItemOrNull.
CResourceReferenceProperty* Reference(const char* name, uint32_t offset, VirtualArray* list,
                                      const char* defaultName = nullptr) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, defaultName);
}
CResourceReferenceProperty* Skin(uint32_t offset) { return Reference("Skin Theme", offset, &GetSkinList()); }
CResourceReferenceProperty* Images(const char* name, uint32_t offset) {
  return Reference(name, offset, &GetStandAloneFrameList());
}
CResourceReferenceProperty* Justification(uint32_t offset) {
  return Reference("Justification", offset, &GetJustificationList(), "Justify Left");
}
// Accepts objects of the overlay base class and what derives from it, so an overlay can hold other
// overlays of different kinds.
CObjectPointerProperty* OverlayPointer(const char* name, uint32_t offset) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, CFrameOverlayOverlay::SGetClassInfo(),
                                    kPropertyShown);
}

void HandOverOptionsList() { SetStartupList(kStartupListFrameOverlayOptions, &GetFrameOverlayOptionsList()); }
// Runs with this file's static initialisation. The list is a function-local static built on first
// use, so it exists by then whatever order the statics are initialised in.
const CStaticInitCall s_HandOverOptionsList(&HandOverOptionsList);

}  // namespace

// ---- Substitutions -----------------------------------------------------------------------

void CStringSubstitutions::Add(const DString& placeholder, const DString& replacement) {
  m_Pairs.emplace_back(placeholder, replacement);
}

// The number becomes text once, when the pair is added; a later change of the value needs a new
// pair.
void CStringSubstitutions::Add(const DString& placeholder, int32_t value) {
  DString text;
  text.FormatThousands(value);
  Add(placeholder, text);
}

void CStringSubstitutions::ApplyOne(DString& text, const DString& placeholder, const DString& replacement) {
  // An empty placeholder has no length to step over, so it is turned away before the search.
  if (placeholder.IsEmpty()) return;
  const uint32_t length = placeholder.GetLength();
  const uint32_t replaced = replacement.GetLength();
  int32_t at = text.FindNoCase(placeholder, 0);
  while (at >= 0) {
    DString out = text.Left(uint32_t(at));
    out += replacement;
    out += text.MidFrom(uint32_t(at) + length);
    text = out;
    // The search goes on behind the inserted text, so a replacement that contains its own
    // placeholder cannot loop forever. Replacing "%s" by "x%s" in "a%sb" gives "ax%sb", and the
    // next search starts at 1 + 3 = 4, past the new "%s".
    at = text.FindNoCase(placeholder, uint32_t(at) + replaced);
  }
}

// Pairs run in the order they were added, each over the result of the one before. A later
// placeholder is therefore also replaced inside text that an earlier pair brought in.
void CStringSubstitutions::Apply(DString& text) const {
  for (const auto& pair : m_Pairs) ApplyOne(text, pair.first, pair.second);
}

// ---- Base --------------------------------------------------------------------------------

CFrameOverlayOverlay::CFrameOverlayOverlay() { ConstructOwnProperties(); }
// Each overlay class pairs ConstructOwnProperties in its constructor with DestructOwnProperties in
// its destructor for its own level; a new subclass needs both.
CFrameOverlayOverlay::~CFrameOverlayOverlay() { DestructOwnProperties(); }

// Picks the translation first and substitutes afterwards, so a translated text must carry the same
// placeholders as the source text. The work is done on a copy and the stored text keeps its
// placeholders for the next draw.
DString CFrameOverlayOverlay::Substituted(const CStringPair& text, const CFrameOverlayContext& context) {
  DString out = Translation(text);
  if (context.m_pSubstitutions) context.m_pSubstitutions->Apply(out);
  return out;
}

// Overwrites whatever the caller had in out.
void CFrameOverlayOverlay::DescribeAs(DString& out, const DString& detail) {
  out = GetClassInfo()->GetName();
  out += " ";
  out += detail;
}

// Opacity is applied by DrawOverlays through a proxy target, so the Draw methods here never look
// at it.
void CFrameOverlayOverlay::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CFloatProperty("Opacity", PROPERTY_OFFSET(CFrameOverlayOverlay, m_fOpacity),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 1.0f, 0.5f));
}

IMPLEMENT_ABSTRACT_CLASS(CFrameOverlayOverlay, 0.0f, &CFrameOverlayOverlay::RegisterProperties);

// ---- Conditional -------------------------------------------------------------------------

CConditionalFrameOverlay::CConditionalFrameOverlay() { ConstructOwnProperties(); }
CConditionalFrameOverlay::~CConditionalFrameOverlay() { DestructOwnProperties(); }

// Decides on the text after substitution: "" and exactly "0" choose the empty branch, while "5",
// "00" or a single blank choose the other. A placeholder that nobody replaces stays in the text
// and counts as not empty, which is what the preview shows, as it passes no substitutions.
void CConditionalFrameOverlay::Draw(const CFrameOverlayContext& context) {
  DString text = m_StringToCheck;
  if (context.m_pSubstitutions) context.m_pSubstitutions->Apply(text);
  CFrameOverlayOverlay* chosen = !text.IsEmpty() && !(text == "0") ? m_pWhenNotEmpty : m_pWhenEmpty;
  // The chosen overlay gets the same context, so it draws into the target already faded by this
  // overlay's opacity. Either branch may be null and then draws nothing.
  if (chosen) chosen->Draw(context);
}

void CConditionalFrameOverlay::GetDescription(DString& out, const char*) { DescribeAs(out, m_StringToCheck); }

void CConditionalFrameOverlay::RegisterProperties(ClassInfo* info) {
  using T = CConditionalFrameOverlay;
  info->AddProperty(new CStringProperty("String To Check", PROPERTY_OFFSET(T, m_StringToCheck),
                                        sizeof(DString), 0, kPropertyShown, "%s[Something]", nullptr));
  info->AddProperty(
      OverlayPointer("Overlay To Draw When String Is Not Empty", PROPERTY_OFFSET(T, m_pWhenNotEmpty)));
  info->AddProperty(OverlayPointer("Overlay To Draw When String Is Empty", PROPERTY_OFFSET(T, m_pWhenEmpty)));
}

IMPLEMENT_CLASS(CConditionalFrameOverlay, 0.0f, &CConditionalFrameOverlay::RegisterProperties);

// ---- Window and button look-alikes -------------------------------------------------------

CFrameOverlayJWindowOverlay::CFrameOverlayJWindowOverlay() { ConstructOwnProperties(); }
CFrameOverlayJWindowOverlay::~CFrameOverlayJWindowOverlay() { DestructOwnProperties(); }

void CFrameOverlayJWindowOverlay::Draw(const CFrameOverlayContext& context) {
  // DrawTemporary reads the target's size without a check, so a missing target has to be caught
  // here.
  if (!context.m_pTarget) return;
  // The holder carries the skin theme, and the window is constructed under it to take its look
  // from there. Both are made anew for each draw, so changed properties need no update step.
  CJSkinnedWindow holder(m_SkinTheme);
  auto* window = new CJFramedWindow(&holder, Substituted(m_Title, context));
  window->SetRectXYWH(m_Position.x, m_Position.y, m_Size.x, m_Size.y);
  window->SetTransparent(m_bTransparentBackground != 0);
  DrawTemporary(holder, window, context.m_pTarget);
}

void CFrameOverlayJWindowOverlay::GetDescription(DString& out, const char*) {
  DescribeAs(out, m_Title.m_Text);
}

void CFrameOverlayJWindowOverlay::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayJWindowOverlay;
  info->AddProperty(Skin(PROPERTY_OFFSET(T, m_SkinTheme)));
  info->AddProperty(Pair("Position", PROPERTY_OFFSET(T, m_Position), 0, 0));
  info->AddProperty(Pair("Size", PROPERTY_OFFSET(T, m_Size), 100, 100));
  info->AddProperty(new CBoolProperty("Transparent Background", PROPERTY_OFFSET(T, m_bTransparentBackground),
                                      1, 0, kPropertyShown, 0, nullptr));
  info->AddProperty(LocalizedText("Title", PROPERTY_OFFSET(T, m_Title), ""));
}

IMPLEMENT_CLASS(CFrameOverlayJWindowOverlay, 0.0f, &CFrameOverlayJWindowOverlay::RegisterProperties);

CFrameOverlayJButtonOverlay::CFrameOverlayJButtonOverlay() { ConstructOwnProperties(); }
CFrameOverlayJButtonOverlay::~CFrameOverlayJButtonOverlay() { DestructOwnProperties(); }

void CFrameOverlayJButtonOverlay::Draw(const CFrameOverlayContext& context) {
  if (!context.m_pTarget) return;
  CJSkinnedWindow holder(m_SkinTheme);
  auto* button = new CJButton(&holder, Substituted(m_Title, context), nullptr);
  // There is no size property: the button takes its size from the substituted title, and this must
  // come before DrawTemporary reads its rectangle.
  button->SizeToTitle();
  button->MoveTo(m_Position.x, m_Position.y);
  DrawTemporary(holder, button, context.m_pTarget);
}

void CFrameOverlayJButtonOverlay::GetDescription(DString& out, const char*) {
  DescribeAs(out, m_Title.m_Text);
}

void CFrameOverlayJButtonOverlay::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayJButtonOverlay;
  info->AddProperty(Skin(PROPERTY_OFFSET(T, m_SkinTheme)));
  info->AddProperty(Pair("Position", PROPERTY_OFFSET(T, m_Position), 0, 0));
  info->AddProperty(LocalizedText("Title", PROPERTY_OFFSET(T, m_Title), ""));
}

IMPLEMENT_CLASS(CFrameOverlayJButtonOverlay, 0.0f, &CFrameOverlayJButtonOverlay::RegisterProperties);

// ---- Texts -------------------------------------------------------------------------------

CFrameOverlayTextOverlay::CFrameOverlayTextOverlay() {
  ConstructOwnProperties();
  // Set after ConstructOwnProperties so that property construction cannot overwrite it. -1 means
  // no font of its own, and Draw then turns to the options' font.
  m_TextFont = -1;
}
CFrameOverlayTextOverlay::~CFrameOverlayTextOverlay() { DestructOwnProperties(); }

// Wraps the text to the bounds width and draws it at the given point, with the overlay's own font
// or else the options' font; with neither, nothing appears. The height limit is a clip at the
// bottom edge and does not change the wrapping.
void CFrameOverlayTextOverlay::Draw(const CFrameOverlayContext& context) {
  CFrameInterface* target = context.m_pTarget;
  CFont* font = ItemOrNull(GetFontList(), m_TextFont);
  if (!font) font = OptionsFont(context);
  if (!target || !font) return;
  const DString text = Substituted(m_TextString, context);
  const int32_t left = m_BoundsLeft.x, top = m_BoundsLeft.y;
  // The property is unsigned. Clamping keeps a huge value from turning into a negative width.
  const int32_t width = int32_t(std::min<uint32_t>(m_BoundsWidth, 0x7FFFFFFF));
  if (context.m_bShowMarkers) {
    const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
    // The markers show the anchor point as one pixel and the wrapping width as a line one text
    // line high.
    target->SetPixel(left, top, white);
    target->DrawLineThin(left + width, top, left + width, top + font->GetLineHeight(), white);
  }
  const int32_t spacing = int32_t(m_PixelsBetweenLines);
  const int32_t just = m_Justification;
  int32_t y = top;
  int32_t clipBottom = top + int32_t(m_BoundsHeight);
  // When centring, the anchor's y is the middle of the text rather than its top. With top 100, a
  // wrapped height of 60 and a bounds height of 40, the height is cut to 40, so y becomes 80 and
  // the clip ends at 120. With unlimited height the same text starts at 70.
  if (m_bCenterVertically) {
    // Measured with the same width, spacing and justification as the drawing calls below; if they
    // differ, the text is no longer centred.
    int32_t height = font->GetWrappedTextHeight(&text, width, spacing, just, 0, 0, just, 0, 0);
    if (m_BoundsHeight != 0) height = std::min(height, int32_t(m_BoundsHeight));
    y = top - height / 2;
    clipBottom = top + int32_t(m_BoundsHeight) / 2;
  }
  // A height of 0 means unlimited, so the text goes to the target without a clip.
  if (m_BoundsHeight == 0) {
    font->DrawTextInRect(target, left, y, text, width, spacing, just, 0, 0, just, 0, 0);
    return;
  }
  COffsetClippedProxyFrame clipped(target);
  clipped.SetOffset(0, 0);
  // Only the bottom edge follows the bounds; the other three sides are set far out so that text
  // may overhang them.
  clipped.SetClipRect(CRect{-999, -999, 9999, clipBottom});
  font->DrawTextInRect(&clipped, left, y, text, width, spacing, just, 0, 0, just, 0, 0);
}

void CFrameOverlayTextOverlay::GetDescription(DString& out, const char*) {
  DescribeAs(out, m_TextString.m_Text);
}

void CFrameOverlayTextOverlay::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayTextOverlay;
  info->AddProperty(LocalizedText("Text String", PROPERTY_OFFSET(T, m_TextString),
                                  "* Some cool message to put in the slideshow!"));
  info->AddProperty(Reference("Text Font", PROPERTY_OFFSET(T, m_TextFont), &GetFontList()));
  auto* left = Pair("Text Bounds Left", PROPERTY_OFFSET(T, m_BoundsLeft), 0, 0);
  left->SetOldName("Text HotSpot Coordinates");
  info->AddProperty(left);
  auto* width = new CUIntProperty("Text Bounds Width", "pixels", PROPERTY_OFFSET(T, m_BoundsWidth),
                                  sizeof(uint32_t), 0, kPropertyShown, 350, nullptr, 0, 0);
  width->SetOldName("Text Wrapping Width");
  info->AddProperty(width);
  auto* height = new CUIntProperty("Text Bounds Height", "pixels", PROPERTY_OFFSET(T, m_BoundsHeight),
                                   sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 1, 9999);
  // Zero lies outside the 1 to 9999 given above, so it gets a name of its own; Draw treats it as
  // no limit.
  height->AddNamedValue(0, "Unlimited");
  info->AddProperty(height);
  info->AddProperty(new CUIntProperty("Pixels Between Lines", PROPERTY_OFFSET(T, m_PixelsBetweenLines),
                                      sizeof(uint32_t), 0, kPropertyShown, 2, nullptr, 0, 0));
  info->AddProperty(Justification(PROPERTY_OFFSET(T, m_Justification)));
  info->AddProperty(new CBoolProperty("m_CenterVertically", PROPERTY_OFFSET(T, m_bCenterVertically), 1, 0,
                                      kPropertyShown, 0, nullptr));
}

IMPLEMENT_CLASS(CFrameOverlayTextOverlay, 0.0f, &CFrameOverlayTextOverlay::RegisterProperties);

CFrameOverlayTextMadeOfImagesOverlay::CFrameOverlayTextMadeOfImagesOverlay() {
  ConstructOwnProperties();
  // With -1 no letter set is chosen, and Draw returns before it measures anything.
  m_PictureOfAnA = -1;
}
CFrameOverlayTextMadeOfImagesOverlay::~CFrameOverlayTextMadeOfImagesOverlay() { DestructOwnProperties(); }

// Lays the text out on a fixed grid whose cell is the size of the A picture, so the other letters
// should match it. The spacing shrinks until the line fits the bounds width; the line is never
// wrapped.
void CFrameOverlayTextMadeOfImagesOverlay::Draw(const CFrameOverlayContext& context) {
  CFrameInterface* target = context.m_pTarget;
  CFrame* a = Image(m_PictureOfAnA);
  if (!target || !a) return;
  CFrameInterface* letterA = a;
  const int32_t letterWidth = letterA->GetWidth();
  const int32_t letterHeight = letterA->GetHeight();
  const int32_t left = m_BoundsLeft.x, top = m_BoundsLeft.y;
  const int32_t width = int32_t(std::min<uint32_t>(m_BoundsWidth, 0x7FFFFFFF));
  if (context.m_bShowMarkers) {
    const CColor white = CColor::CColorRGBA(255, 255, 255, 255);
    target->DrawLineThin(left, top, left, top + letterHeight, white);
    target->DrawLineThin(left + width, top, left + width, top + letterHeight, white);
  }
  const DString text = Substituted(m_TextString, context);
  const int32_t n = int32_t(text.GetLength());
  if (n == 0) return;
  int32_t spacing = m_SpaceBetweenLetters;
  int32_t total = n * letterWidth + (n - 1) * spacing;
  // Takes one pixel out of every gap per round. Five letters 20 wide with spacing 2 need 108; for
  // a width of 100 the total goes to 104, then 100, and the spacing ends at 0. It may go negative
  // so that letters overlap, and the second condition ends the loop once the advance reaches 0,
  // even if the line is still too wide.
  while (total > width && letterWidth + spacing > 0) {
    --spacing;
    total -= n - 1;
  }
  const int32_t advance = letterWidth + spacing;
  int32_t x = left;
  // 1 centres and 2 aligns right; other values leave the line at the left. With width 350 and
  // total 108 the shift is 121 or 242.
  if (m_Justification == 1) x += (width - total) / 2;
  if (m_Justification == 2) x += width - total;
  CStandAloneFrameList& images = GetStandAloneFrameList();
  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = text.GetAt(uint32_t(i));
    // Only plain a to z are folded to capitals; accented letters match neither range and leave an
    // empty cell.
    if (c >= 'a' && c <= 'z') c = uint16_t(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      // The pictures for A to Z must follow one another in the image list: C is taken two entries
      // after the A.
      const int32_t index = m_PictureOfAnA + (c - 'A');
      if (index < images.GetCount()) BlitAt(target, images.GetAt(index), x, top);
    }
    // Moves on for characters without a picture too, so blanks and digits leave a gap one cell
    // wide.
    x += advance;
    if (c == 'Q') ++i;  // the Q image carries its U
  }
}

void CFrameOverlayTextMadeOfImagesOverlay::GetDescription(DString& out, const char*) {
  DescribeAs(out, m_TextString.m_Text);
}

void CFrameOverlayTextMadeOfImagesOverlay::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayTextMadeOfImagesOverlay;
  info->AddProperty(LocalizedText("Text String", PROPERTY_OFFSET(T, m_TextString),
                                  "* Some cool message to put in the slideshow!"));
  info->AddProperty(Images("Picture Of An A", PROPERTY_OFFSET(T, m_PictureOfAnA)));
  info->AddProperty(new CIntProperty("Space Between Letters", "Pixels",
                                     PROPERTY_OFFSET(T, m_SpaceBetweenLetters), sizeof(int32_t), 0,
                                     kPropertyShown, 2, nullptr, 0, 0));
  info->AddProperty(Pair("Text Bounds Left", PROPERTY_OFFSET(T, m_BoundsLeft), 0, 0));
  info->AddProperty(new CUIntProperty("Text Bounds Width", PROPERTY_OFFSET(T, m_BoundsWidth),
                                      sizeof(uint32_t), 0, kPropertyShown, 350, nullptr, 0, 0));
  info->AddProperty(Justification(PROPERTY_OFFSET(T, m_Justification)));
}

IMPLEMENT_CLASS(CFrameOverlayTextMadeOfImagesOverlay, 0.0f,
                &CFrameOverlayTextMadeOfImagesOverlay::RegisterProperties);

// ---- Image -------------------------------------------------------------------------------

CFrameOverlayFrameOverlay::CFrameOverlayFrameOverlay() {
  ConstructOwnProperties();
  m_Image = -1;
}
CFrameOverlayFrameOverlay::~CFrameOverlayFrameOverlay() { DestructOwnProperties(); }

void CFrameOverlayFrameOverlay::Draw(const CFrameOverlayContext& context) {
  // Needs no checks of its own: BlitAt ignores a null target and an image index that resolves to
  // nothing.
  BlitAt(context.m_pTarget, Image(m_Image), m_Position.x, m_Position.y);
}

void CFrameOverlayFrameOverlay::GetDescription(DString& out, const char*) {
  CStandAloneFrameList& images = GetStandAloneFrameList();
  // The index is checked before the name is asked for, because it is -1 while no image is chosen;
  // the detail is then empty.
  DString name = m_Image >= 0 && m_Image < images.GetCount() ? images.GetItemName(m_Image) : DString();
  const int32_t slash = std::max(name.FindChar('/', 0, -1), name.FindChar('\\', 0, -1));
  // Drops the folder part, whichever slash is used: "ui/logo" becomes "logo".
  if (slash >= 0) name = name.MidFrom(uint32_t(slash) + 1);
  DescribeAs(out, name);
}

void CFrameOverlayFrameOverlay::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayFrameOverlay;
  info->AddProperty(Images("Image", PROPERTY_OFFSET(T, m_Image)));
  info->AddProperty(Pair("Position", PROPERTY_OFFSET(T, m_Position), 0, 0));
}

IMPLEMENT_CLASS(CFrameOverlayFrameOverlay, 0.0f, &CFrameOverlayFrameOverlay::RegisterProperties);

// ---- Markers and buttons -----------------------------------------------------------------

CFrameOverlayPositionMarker::CFrameOverlayPositionMarker() { ConstructOwnProperties(); }
CFrameOverlayPositionMarker::~CFrameOverlayPositionMarker() { DestructOwnProperties(); }

// A marker is visible only when markers are shown. Otherwise it serves as a named rectangle that
// FindMarker and MarkerAt look up.
void CFrameOverlayPositionMarker::Draw(const CFrameOverlayContext& context) {
  CFrameInterface* target = context.m_pTarget;
  if (!target || !context.m_bShowMarkers) return;
  const CRect r{m_Position.x, m_Position.y, m_Position.x + m_Size.x, m_Position.y + m_Size.y};
  target->FillRect(r, CColor::CColorRGBA(127, 127, 127, 255));
  CFont* font = OptionsFont(context);
  if (!font) return;
  DString label = m_ID;
  // Ten characters of the title at most, to keep the label short. ID "start" with title "Starting
  // Place" gives "start: Starting P"; the colon appears only when both parts are present.
  const DString title = m_Title.m_Text.Left(10);
  if (!label.IsEmpty() && !title.IsEmpty()) label += ": ";
  label += title;
  // Centred on the box in both directions, taking the point size as text height: a box 40 high
  // with a 12 point font puts the text 14 below its top.
  font->DrawText(target, r.left + m_Size.x / 2, r.top + (m_Size.y - font->GetPointSize()) / 2, label,
                 CFont::kAlignCentre, 0);
}

void CFrameOverlayPositionMarker::GetDescription(DString& out, const char*) {
  DString detail = m_ID;
  if (!m_Title.m_Text.IsEmpty()) {
    detail += ": ";
    detail += m_Title.m_Text.Left(10);
  }
  DescribeAs(out, detail);
}

void CFrameOverlayPositionMarker::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayPositionMarker;
  info->AddProperty(
      new CStringProperty("ID", PROPERTY_OFFSET(T, m_ID), sizeof(DString), 0, kPropertyShown, "", nullptr));
  info->AddProperty(LocalizedText("Title", PROPERTY_OFFSET(T, m_Title), ""));
  info->AddProperty(Pair("Position", PROPERTY_OFFSET(T, m_Position), 300, 300));
  info->AddProperty(Pair("Size", PROPERTY_OFFSET(T, m_Size), 10, 10));
}

IMPLEMENT_CLASS(CFrameOverlayPositionMarker, 0.0f, &CFrameOverlayPositionMarker::RegisterProperties);

CFrameOverlayButton::CFrameOverlayButton() {
  ConstructOwnProperties();
  m_NormalImage = m_HoverImage = m_PressedImage = -1;
}
CFrameOverlayButton::~CFrameOverlayButton() { DestructOwnProperties(); }

// Builds a working button from the properties, with title and tool tip already substituted. The
// result belongs to no window yet: the caller has to add it to one, as Draw does through
// DrawTemporary.
CJButton* CFrameOverlayButton::CreateButton(const CStringSubstitutions* substitutions, bool checkState) {
  CFrameOverlayContext context;
  context.m_pSubstitutions = substitutions;
  const DString title = Substituted(m_Title, context);
  const DString tip = Substituted(m_ToolTip, context);
  CJSkinnedWindow holder(m_SkinTheme);
  CJButton* button = nullptr;
  // checkState matters only for a check box; a plain button ignores it.
  if (m_bIsCheckBox) {
    auto* box = new CJCheckBox(&holder, title.GetText(), nullptr);
    box->SetChecked(checkState);
    button = box;
  } else {
    button = new CJButton(&holder, title, nullptr);
  }
  button->SetSize(m_Size.x, m_Size.y);
  button->MoveTo(m_Position.x, m_Position.y);
  // The normal image decides: without it the button keeps its skinned look and the other two
  // images are not used. Pressed and hover images may be null.
  if (CFrame* normal = Image(m_NormalImage))
    button->SetImages(normal, Image(m_PressedImage), Image(m_HoverImage), m_bGetPositionFromImages != 0, 0,
                      0);
  if (!tip.IsEmpty()) {
    if (!title.IsEmpty() && button->GetPressedImage()) button->SetShowTitle(true);
    button->SetToolTipText(tip.GetText(), 1);
  }
  return button;
}

// Shows the button only as a marker, and check boxes appear unchecked. Code that wants a button to
// click calls CreateButton.
void CFrameOverlayButton::Draw(const CFrameOverlayContext& context) {
  if (!context.m_pTarget || !context.m_bShowMarkers) return;
  // A plain holder is enough here, because CreateButton has already constructed the button under
  // the skinned one.
  CJWindow holder(nullptr);
  DrawTemporary(holder, CreateButton(context.m_pSubstitutions, false), context.m_pTarget);
}

void CFrameOverlayButton::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayButton;
  info->AddProperty(Skin(PROPERTY_OFFSET(T, m_SkinTheme)));
  info->AddProperty(Images("Normal Image", PROPERTY_OFFSET(T, m_NormalImage)));
  info->AddProperty(Images("Hover Image", PROPERTY_OFFSET(T, m_HoverImage)));
  info->AddProperty(Images("Pressed Image", PROPERTY_OFFSET(T, m_PressedImage)));
  info->AddProperty(new CBoolProperty("Get Position From Images",
                                      PROPERTY_OFFSET(T, m_bGetPositionFromImages), 1, 0, kPropertyShown, 0,
                                      nullptr));
  info->AddProperty(new CBoolProperty("Is A Toggleable Check Box", PROPERTY_OFFSET(T, m_bIsCheckBox), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(LocalizedText("Tool Tip", PROPERTY_OFFSET(T, m_ToolTip), ""));
}

IMPLEMENT_CLASS(CFrameOverlayButton, 0.0f, &CFrameOverlayButton::RegisterProperties);

// ---- Options -----------------------------------------------------------------------------

CFrameOverlayOptions::CFrameOverlayOptions() {
  ConstructOwnProperties();
  // Without a preview frame, CFrameOverlayPreview::Build looks for a picture by name; without a
  // font, texts that name none are not drawn.
  m_TextFont = m_FrameToPreviewOn = -1;
}
CFrameOverlayOptions::~CFrameOverlayOptions() { DestructOwnProperties(); }

// Takes the overlay over from the caller, who must not use the pointer afterwards without knowing
// that it was added.
void CFrameOverlayOptions::AddOverlay(CFrameOverlayOverlay* overlay) {
  // The old count is the index of the new slot, so it is read before SetCount changes the member.
  const uint32_t count = m_OverlayCount;
  g_pOverlayArray->SetCount(this, count + 1);
  // If the array did not grow there is no slot for the overlay, so it is deleted here rather than
  // leaked.
  if (m_OverlayCount != count + 1) {
    delete overlay;
    return;
  }
  m_pOverlays[count] = overlay;
}

void CFrameOverlayOptions::DrawOverlays(CFrameInterface* target, const CStringSubstitutions* substitutions,
                                        bool showMarkers) {
  CFrameOverlayContext context;
  context.m_pTarget = target;
  context.m_pSubstitutions = substitutions;
  context.m_pOptions = this;
  context.m_bShowMarkers = showMarkers;
  // List order is drawing order, so later overlays cover earlier ones.
  for (uint32_t i = 0; i < m_OverlayCount; ++i) {
    CFrameOverlayOverlay* overlay = m_pOverlays[i];
    // An array item can be empty, so null entries are skipped here and in the marker searches.
    if (!overlay) continue;
    if (overlay->m_fOpacity >= 1.0f) {
      overlay->Draw(context);
      continue;
    }
    COpacityProxyFrame faded(target, overlay->m_fOpacity);
    // Fades through a copy of the context. The shared one keeps the real target, since the proxy
    // ends with this round of the loop.
    CFrameOverlayContext fadedContext = context;
    fadedContext.m_pTarget = &faded;
    overlay->Draw(fadedContext);
  }
}

// Compares IDs without regard to case and returns the first match, so a later marker with the same
// ID is not reached. Only direct entries are searched, not overlays held by a conditional one.
CFrameOverlayPositionMarker* CFrameOverlayOptions::FindMarker(const DString& id) {
  for (uint32_t i = 0; i < m_OverlayCount; ++i) {
    CObject* overlay = m_pOverlays[i];
    if (!overlay || !overlay->IsKindOf(CFrameOverlayPositionMarker::SGetClassInfo())) continue;
    auto* marker = static_cast<CFrameOverlayPositionMarker*>(overlay);
    if (marker->m_ID.CompareNoCase(id) == 0) return marker;
  }
  return nullptr;
}

CFrameOverlayPositionMarker* CFrameOverlayOptions::MarkerAt(const CIntPair& p) {
  for (uint32_t i = 0; i < m_OverlayCount; ++i) {
    CObject* overlay = m_pOverlays[i];
    if (!overlay || !overlay->IsKindOf(CFrameOverlayPositionMarker::SGetClassInfo())) continue;
    auto* m = static_cast<CFrameOverlayPositionMarker*>(overlay);
    // Left and top edges belong to the marker, right and bottom do not: position 300 and size 10
    // take 300 to 309. Where markers overlap, the earliest in the list is returned.
    if (p.x >= m->m_Position.x && p.x < m->m_Position.x + m->m_Size.x && p.y >= m->m_Position.y &&
        p.y < m->m_Position.y + m->m_Size.y)
      return m;
  }
  return nullptr;
}

void CFrameOverlayOptions::RegisterProperties(ClassInfo* info) {
  using T = CFrameOverlayOptions;
  info->AddProperty(Reference("Text Font", PROPERTY_OFFSET(T, m_TextFont), &GetFontList()));
  info->AddProperty(Images("Frame To Preview On", PROPERTY_OFFSET(T, m_FrameToPreviewOn)));
  // Ties count, capacity and pointer together as one array. The pointer is kept because AddOverlay
  // needs it to grow the array.
  info->AddProperty(g_pOverlayArray = new ArrayProperty(
                        "Text Overlays", PROPERTY_OFFSET(T, m_OverlayCount), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_OverlayCapacity), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_pOverlays), sizeof(CFrameOverlayOverlay**), "m_ListOfOverlays",
                        true, OverlayPointer("Array Item", 0), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CFrameOverlayOptions, 0.0f, &CFrameOverlayOptions::RegisterProperties);

namespace {
CVisitorBase* MakeOverlayPreview(CResourceListBase* list, int32_t index) {
  return new CFrameOverlayPreview(list, index);
}
}  // namespace

// Uses the address of the function that makes the preview as the tag, carried as an integer.
// Changing that function's signature would affect whoever turns the tag back into a function.
uintptr_t CFrameOverlayOptionsList::GetRegistryTag() {
  return reinterpret_cast<uintptr_t>(&MakeOverlayPreview);
}

CFrameOverlayOptionsList& GetFrameOverlayOptionsList() {
  static CFrameOverlayOptionsList s_List;
  return s_List;
}

CFrameOverlayPreview::CFrameOverlayPreview(CResourceListBase* list, int32_t index)
    : CVisitorBase(list, index) {
  // Built at once, so there is a picture before the first Update.
  Build();
}

CFrameOverlayPreview::~CFrameOverlayPreview() { delete m_pFrame; }

// Makes the whole picture anew from the current properties: background first, then the overlays on
// top.
void CFrameOverlayPreview::Build() {
  delete m_pFrame;
  m_pFrame = new CFrame;
  CResourceListBase* list = GetList();
  // Null when there is no list or the entry is no overlay options object; the background is then
  // still looked for.
  auto* options = list ? dynamic_cast<CFrameOverlayOptions*>(list->GetObject(GetIndex())) : nullptr;
  CStandAloneFrameList& images = GetStandAloneFrameList();
  CFrame* picture = options ? Image(options->m_FrameToPreviewOn) : nullptr;
  // The background is chosen in three steps: the frame named in the options, an image with the
  // same name as this entry, then the first image of the list.
  if (!picture && list) {
    const int32_t same = images.Find(list->GetItemName(GetIndex()));
    if (same >= 0) picture = images.GetAt(same);
  }
  if (!picture && images.GetCount() > 0) picture = images.GetAt(0);
  // With no picture at all m_pFrame stays an empty frame, which Draw recognises by its missing
  // pixels.
  if (!picture) return;
  CRect bounds;
  picture->GetBounds(bounds);
  m_pFrame->Create(bounds.GetWidth(), bounds.GetHeight(), int32_t(GetDefaultFrameBitDepth()));
  // Moves the picture to the origin, whatever its own bounds start at: bounds from 5 to 105 fill 0
  // to 100.
  m_pFrame->Blit(picture, bounds, CRect{0, 0, bounds.GetWidth(), bounds.GetHeight()}, GetNormalBlitType());
  // Without substitutions the placeholders appear as written, and the marker switch makes
  // positions and buttons visible.
  if (options) options->DrawOverlays(m_pFrame, nullptr, true);
}

void CFrameOverlayPreview::Update(float seconds) {
  m_Countdown -= seconds;
  // The self-comparison is true only for NaN. Such a countdown would never fall to zero, and the
  // preview would stop refreshing.
  if (m_Countdown <= 0.0f || m_Countdown != m_Countdown) {
    // Rebuilding about three times a second makes edited properties show up without any change
    // notice, at less cost than once per frame.
    m_Countdown = 0.33333f;
    Build();
  }
}

void CFrameOverlayPreview::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (frame && m_pFrame && m_pFrame->GetPixels()) frame->BlitAt(m_pFrame, x, y, GetNormalBlitType());
}

void CFrameOverlayPreview::GetBounds(CRect& bounds) {
  // Cleared first, so that a caller gets an empty rectangle when there is no frame.
  bounds = CRect{0, 0, 0, 0};
  if (m_pFrame) m_pFrame->GetBounds(bounds);
}

void DrawFrameOverlays(CFrameOverlayOptions* options, CFrameInterface* target,
                       const CStringSubstitutions* substitutions, bool showMarkers) {
  // Checks both pointers because DrawOverlays passes the target on without testing it; null
  // substitutions are allowed and leave the placeholders as they are.
  if (options && target) options->DrawOverlays(target, substitutions, showMarkers);
}
