/*
 * Scrolls a list of credits inside a clip rectangle, shows a logo picture and draws text notes on
 * a tinted panel in the editor. The credits list is built on first use, advanced by Update and
 * drawn by Draw with the target's bounds narrowed to the rectangle. The logo is converted to the
 * default bit depth on loading, and Update tries again while no picture is held. The note measures
 * its text each time it is drawn in the editor, and its hit test relies on the size stored then.
 */
#include "script/PropCredits.h"

#include <algorithm>
#include <tuple>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "core/Application.h"
#include "core/FileOpen.h"
#include "frame/BitDepth.h"
#include "frame/BlitX.h"
#include "frame/DirtyRectDrawingSwitch.h"
#include "frame/DirtyRectFrame.h"
#include "frame/ImageIO.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/ScreenFrame.h"
#include "script/PropPluginKinds.h"
#include "vector/FillRenderer.h"
#include "vector/Font.h"
#include "vector/FontList.h"
#include "vector/Shape2D.h"

namespace {

constexpr const char* kCreditsFile = "Cache/Credits.bin";

// Handed to the "Scroll Speed" property, so that a new value also reaches a list that was built
// earlier with the old speed.
void StoreScrollSpeed(void* object, float speed) {
  static_cast<CPropCredits*>(object)->SetScrollSpeed(speed);
}

}  // namespace

// The speed is read when the list is built; later changes must go through SetScrollSpeed, because
// writing the field alone would not reach the list.
CFrameReferenceList* CPropCredits::GetCreditsList() {
  if (!m_pCredits) m_pCredits = std::make_unique<CFrameReferenceList>(kCreditsFile, m_fScrollSpeed);
  return m_pCredits.get();
}

void CPropCredits::SetScrollSpeed(float speed) {
  // Stored before the list is asked for, since a list built by that call takes its speed from this
  // field.
  m_fScrollSpeed = speed;
  GetCreditsList()->SetScrollSpeed(speed);
}

// Also builds the list if there is none yet, which lets Update get past its null test.
void CPropCredits::AfterRead(CObjectSlot*) { GetCreditsList()->ResetScroll(); }

void CPropCredits::Update(float seconds) {
  if (!m_pCredits) return;
  m_pCredits->AdvanceScroll(seconds);
  // The lines move every frame: their window is drawn again each time, or a screen drawn by
  // dirty rectangles would go on showing the picture from before they moved.
  if (!GetDirtyRectDrawingSwitch()) return;
  if (CDirtyRectFrame* frame = GetCurrentDirtyRectFrame()) {
    const CRect clip{m_ClipLeft, m_ClipTop, m_ClipRight, m_ClipBottom};
    frame->MarkDirty(5, &clip);
  }
}

void CPropCredits::Draw() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target == nullptr) return;
  const CRect clip{m_ClipLeft, m_ClipTop, m_ClipRight, m_ClipBottom};
  // Keeps lines that are partly outside the rectangle from drawing over the rest of the screen.
  // The override stays on the shared target until it is cleared, so every path out of here after
  // this line must reset it.
  target->SetBoundsOverride(&clip);
  GetCreditsList()->DrawScrolling(target, m_Font, m_AlternateFont);
  target->SetBoundsOverride(nullptr);
}

void CPropCredits::DrawEditorIcon() {
  // The lines go first, so the outline of the clip rectangle lies on top of them.
  Draw();
  if (CDirtyRectFrame* target = GetCurrentDirtyRectFrame())
    target->DrawRectOutline(CRect{m_ClipLeft, m_ClipTop, m_ClipRight, m_ClipBottom}, ColorWhite);
  CProp::DrawEditorIcon();
}

void CPropCredits::RegisterProperties(ClassInfo* info) {
  using C = CPropCredits;
  info->AddProperty(new CResourceReferenceProperty("Font", PROPERTY_OFFSET(C, m_Font), sizeof(int32_t), 0,
                                                   &GetFontList(), kPropertyShown, nullptr));
  info->AddProperty(new CResourceReferenceProperty("Alternate Font", PROPERTY_OFFSET(C, m_AlternateFont),
                                                   sizeof(int32_t), 0, &GetFontList(), kPropertyShown,
                                                   nullptr));
  // These defaults repeat the initial values in the class, so change both together. The window
  // runs from 100 to 300 on both axes; at the default 20 pixels per second a line needs 10 seconds
  // to cross its 200 pixels.
  for (auto [name, offset, value] : {std::tuple{"Clip Left", PROPERTY_OFFSET(C, m_ClipLeft), 100},
                                     std::tuple{"Clip Top", PROPERTY_OFFSET(C, m_ClipTop), 100},
                                     std::tuple{"Clip Right", PROPERTY_OFFSET(C, m_ClipRight), 300},
                                     std::tuple{"Clip Bottom", PROPERTY_OFFSET(C, m_ClipBottom), 300}})
    info->AddProperty(
        new CIntProperty(name, "pixels", offset, sizeof(int32_t), 0, kPropertyShown, value, nullptr, 0, 0));
  info->AddProperty(CFloatPropertyWithUnits("Scroll Speed", "pixels per second",
                                            PROPERTY_OFFSET(C, m_fScrollSpeed), sizeof(float), 0,
                                            kPropertyShown, 20.0f, &StoreScrollSpeed, 0.0f, 0.0f, 0.0f));
}

IMPLEMENT_CLASS(CPropCredits, 1.0f, &CPropCredits::RegisterProperties);

// Loads into a temporary frame, so a failed load returns with m_Logo as it was. The bit depth is
// converted before m_Logo is made from the result.
bool CPropChannelLogo::LoadLogo(const char* path) {
  CFrame loaded;
  if (!LoadJPEGFileIntoFrame(&loaded, path, kOpenUnchangedName)) return false;
  CBitDepthStep(false, static_cast<int32_t>(GetDefaultFrameBitDepth())).Apply(&loaded, CRect{0, 0, 0, 0});
  m_Logo.CreateLike(&loaded);
  return true;
}

void CPropChannelLogo::LoadStartupPicture() { LoadLogo("Channel1.jpg"); }

// The result is not kept: after a failure the logo's width decides whether Update tries again.
void CPropChannelLogo::AfterRead(CObjectSlot*) { LoadLogo("Channel2.jpg"); }

void CPropChannelLogo::Update(float seconds) {
  // The tests run from cheap to costly, so the file is tried only while the logo has no width. A
  // start-up picture already in m_Logo therefore also stops the retry.
  if (!m_bSecondPictureLoaded && m_Logo.GetWidth() == 0 && LoadLogo("Channel2.jpg"))
    m_bSecondPictureLoaded = true;
  CProp::Update(seconds);
}

void CPropChannelLogo::Draw() {
  FPoint at;
  GetPosition(at);
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target && m_Logo.GetWidth() != 0 && m_Logo.GetHeight() != 0) {
    // Half the height is taken off y to centre the picture vertically on the prop: with y at 300
    // and a height of 100, it is placed at 250. The x position is not shifted.
    CBlitXParams params(&m_Logo, at.x, at.y - static_cast<float>(m_Logo.GetHeight() / 2), 0.0f, 1.0f, 1.0f,
                        ColorWhite, 0, 0.0f, 0.0f, 1);
    target->DrawRenderable(&params);
  }
  // Outside the picture test, so the tooltip is still drawn when no logo has loaded.
  if (CPropPluginToolTip* tip = CPropPluginToolTip::FindForProp(this)) tip->Draw(this);
}

IMPLEMENT_CLASS(CPropChannelLogo, 1.0f, nullptr);

namespace {

// The name is looked up once and the index kept for the rest of the run, while the font itself is
// fetched on each call. Draw allows for a null result.
CFont* NoteFont() {
  static int32_t s_Index = GetFontList().FindOrReport("Small White");
  return GetFontList().GetAt(s_Index);
}

// Gives 16 pixels to each line and trims only empty lines at the end. With the first two lines
// filled the result is 32; with only the first and fourth filled it stays 64, because the gap
// between them is kept. Four empty lines still give 16.
int32_t NoteHeight(const DString lines[4]) {
  int32_t height = 64;
  if (lines[3].IsEmpty()) {
    height -= 16;
    if (lines[2].IsEmpty()) {
      height -= 16;
      if (lines[1].IsEmpty()) height -= 16;
    }
  }
  return height;
}

}  // namespace

void CPropDesignNote::Draw() {
  if (!IsLevelEditorWindowOpen()) return;
  CFont* font = NoteFont();
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  const CIntPair at = GetInitialPositionRef();
  int32_t width = 64;
  if (font)
    for (const DString& line : m_Lines) width = std::max(width, font->GetTextWidth(line.GetText()));
  // Stored before the target is tested, so HitTestPoint gets the new size even when there is
  // nothing to draw on.
  m_PanelWidth = width;
  m_PanelHeight = NoteHeight(m_Lines);
  if (target == nullptr) return;
  CShape2D panel(1, 8);
  // A margin of 4 pixels surrounds the text at the left, top and right: a note at x 100 with a
  // width of 64 gets a panel from 96 to 168.
  const auto left = static_cast<float>(at.x - 4), top = static_cast<float>(at.y - 4);
  const auto right = static_cast<float>(at.x + m_PanelWidth + 4),
             bottom = static_cast<float>(at.y + m_PanelHeight);
  panel.MoveTo(left, top);
  panel.LineTo(right, top);
  panel.LineTo(right, bottom);
  panel.LineTo(left, bottom);
  panel.ClosePolygon();
  // The panel never gets fainter than 40: a pulse of 30 leaves 40 and a pulse of 120 gives 120.
  // The upper limit of 255 keeps the cast to a byte from wrapping.
  int32_t alpha = 40;
  if (IsSelected() && GetSelectionPulseAlpha() >= 40) alpha = std::min(GetSelectionPulseAlpha(), 255);
  CShape2DFillRenderer fill;
  fill.m_pShape = &panel;
  fill.m_Colour = CColor::CColorRGBA(217, 201, 23, static_cast<uint8_t>(alpha));
  target->DrawRenderable(&fill);
  // The step of 16 must match the line height used in NoteHeight. An empty line is skipped but
  // keeps its place.
  if (font)
    for (int i = 0; i < 4; ++i)
      if (!m_Lines[i].IsEmpty())
        font->DrawCString(target, at.x, at.y + 16 * i, m_Lines[i].GetText(), CFont::kAlignLeft, 0);
}

void CPropDesignNote::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (target == nullptr) return;
  const CIntPair at = GetInitialPositionRef();
  // The usual icon is added only for a note close to or beyond an edge of the target. On a target
  // 640 wide, x 633 gets the icon and x 632 does not.
  if (at.x < 8 || at.x > target->GetWidth() - 8 || at.y < 8 || at.y > target->GetHeight() - 8)
    CProp::DrawEditorIcon();
}

// Uses the panel size from the last Draw in the editor, or 64 by 64 before the first one. The
// edges count as inside.
bool CPropDesignNote::HitTestPoint(const CIntPair& point) {
  const CIntPair at = GetInitialPositionRef();
  return point.x >= at.x - 4 && point.x <= at.x + m_PanelWidth + 4 && point.y >= at.y - 4 &&
         point.y <= at.y + m_PanelHeight + 4;
}

void CPropDesignNote::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Editor");
  const char* names[4] = {"Note Line 1", "Note Line 2", "Note Line 3", "Note Line 4"};
  // Each property points at one element of m_Lines, found by stepping the offset by the size of a
  // DString. The count here, the names and the array must stay the same length.
  for (int i = 0; i < 4; ++i)
    info->AddProperty(new CStringProperty(names[i],
                                          PROPERTY_OFFSET(CPropDesignNote, m_Lines) + sizeof(DString) * i,
                                          sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CPropDesignNote, 1.0f, &CPropDesignNote::RegisterProperties);
