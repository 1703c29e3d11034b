/*
 * Adds picture previews of frames, sequences and fonts to the editor's property windows.
 * InstallPreviewRows registers a maker for each kind, which adds a custom row; the row's Build
 * then places its controls and picture on the page. Frame and sequence rows show a view inside
 * CWindowedBrowsableImage, which owns the view and converts between window and view coordinates.
 * The sequence row's OnNotify steers that same view from its buttons and check boxes. The font row
 * instead draws a grid of glyphs into a frame of its own.
 */
#include "editor/PreviewRows.h"

#include <algorithm>

#include "blit/NormalBlitType.h"
#include "editor/AssetBrowser.h"
#include "frame/PreviewRowHooks.h"
#include "frame/ProxyFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceExport.h"
#include "frame/SequencePreview.h"
#include "object/ListRegistry.h"
#include "object/ResourceList.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "ui/Menu.h"
#include "vector/Font.h"
#include "vector/FontPreviewHook.h"

namespace {

// Codes below this count as having no width and are not drawn, so their cells in the font grid
// stay without a glyph.
constexpr int32_t kFirstDrawnCode = 20;
constexpr int32_t kLargestFrameSide = 32767;
// A view whose right or bottom edge does not exceed this has no fixed size and gets a square of
// kUnsizedSide instead.
constexpr int32_t kNoExtent = -9999;
constexpr int32_t kUnsizedSide = 300;
constexpr int32_t kKeyLeft = 11;
constexpr int32_t kKeyRight = 12;

// "Preview:" under the row above and as wide, else at the page's first place.
CJWindow* AddPreviewLabel(CJWindow* page, CJWindow* labelAbove) {
  auto* label = new CJStaticText(page, "Preview:");
  label->SetAlignment(CFont::kAlignRight);
  if (labelAbove) {
    page->AddChild(label, 7, labelAbove, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
    label->SetWidth(labelAbove->GetWidth());
  } else {
    page->AddChild(label, 1, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  }
  return label;
}

int32_t GlyphWidth(CFont* font, int32_t code) {
  if (!font || code < kFirstDrawnCode) return 0;
  // The cast keeps only the low eight bits, so codes must stay within 0 to 255, as the loops in
  // the font row do.
  CFrame* glyph = font->GetCharGlyph(uint8_t(code)).m_pFrame;
  return glyph ? static_cast<CFrameInterface*>(glyph)->GetWidth() : 0;
}

void DrawGlyph(CFrame& grid, CFont* font, int32_t code, int32_t x, int32_t y, int32_t cellWidth) {
  if (!font || code < kFirstDrawnCode) return;
  CFrameInterface* glyph = font->GetCharGlyph(uint8_t(code)).m_pFrame;
  if (!glyph) return;
  const int32_t w = glyph->GetWidth(), h = glyph->GetHeight();
  // Centres the glyph in its cell: a glyph 8 wide in a cell 20 wide starts 6 pixels in. The cell
  // is as wide as the widest glyph of both fonts, so the offset is not negative.
  const int32_t left = x + (cellWidth - w) / 2;
  // A font without a blit type of its own is drawn with the normal one.
  CBlitType* type = font->GetBlitType() ? font->GetBlitType() : GetNormalBlitType();
  grid.Blit(glyph, CRect{0, 0, w, h}, CRect{left, y, left + w, y + h}, type);
}

// "Save As AVI" of the sequence's "File" menu: the export's own action object.
class CSaveAsAVICommand : public CCallback {
 public:
  explicit CSaveAsAVICommand(CSequence* sequence) : m_Action(sequence) {}
  void Invoke() override { m_Action.Invoke(); }
  bool IsCommandEnabled() override { return m_Action.IsEnabled(); }

 private:
  CSequenceSaveAsAVIAction m_Action;
};

void AddSequenceFileMenu(CEditorPropertyWindow* window, CSequence* sequence) {
  CJMenuBar* bar = window->GetMenuBar();
  // A window without a menu bar goes without the export entry; the preview row does not depend on
  // it.
  if (!bar) return;
  auto* file = new CJMenuEntry(bar, "File", new CNoCommand, 0);
  bar->AddEntry(file);
  auto* popup = new CJPopupMenu(window);
  popup->AddEntry(new CJMenuEntry(popup, "Save As AVI", new CSaveAsAVICommand(sequence), 0));
  file->SetSubMenu(popup, true);
}

CJButton* AddStepButton(CJWindow* page, CJWindow* after, const char* title, bool switched, CJButton* leader,
                        const char* tip, int32_t hotKey) {
  // The leader matters only for switch buttons; plain buttons ignore it. A hotKey of 0 means that
  // no key is assigned.
  CJButton* button = switched ? static_cast<CJButton*>(new CJSwitchButton(page, title, leader))
                              : new CJButton(page, title, nullptr);
  button->SizeToTitle();
  button->SetToolTipText(tip, 1);
  if (hotKey) button->SetHotKey(hotKey);
  page->AddChild(button, 13, after, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  return button;
}

}  // namespace

// ---- Windowed browsable image ----------------------------------------------------------------

CWindowedBrowsableImage::CWindowedBrowsableImage(CJWindow* parent)
    : CJWindow(parent, "~CWindowedBrowsableImage") {
  // Zero alpha makes Draw skip the background fill until another colour is set.
  m_Colors[0].Set(0, 0, 0, 0);
}

CWindowedBrowsableImage::CWindowedBrowsableImage(CJWindow* parent, const char* listName, const char* itemName)
    : CWindowedBrowsableImage(parent) {
  ShowListItem(listName, itemName, -1);
}

CWindowedBrowsableImage::CWindowedBrowsableImage(CJWindow* parent, const char* listName, int32_t item)
    : CWindowedBrowsableImage(parent) {
  ShowListItem(listName, nullptr, item);
}

CWindowedBrowsableImage::~CWindowedBrowsableImage() {
  // The window owns both the view and the callback, so whoever passed them in must not delete
  // them.
  delete m_pView;
  delete m_pClickCallback;
}

void CWindowedBrowsableImage::ShowListItem(const char* listName, const char* itemName, int32_t item) {
  const int32_t at = listName ? GetListRegistry().Find(listName) : -1;
  CResourceListBase* list = at >= 0 ? GetListRegistry().GetListAt(at) : nullptr;
  if (!list) return;
  // A name takes precedence over the index passed in. An unknown list, an index out of range or a
  // list without a factory leaves the present view in place.
  if (itemName) item = list->Find(itemName);
  ItemPreviewFactory factory = GetBrowseViewFactory(list);
  if (item < 0 || item >= list->GetCount() || !factory) return;
  SetView(factory(list, item));
}

void CWindowedBrowsableImage::SetView(CVisitorBase* view) {
  // Setting the same view again must stop here, or the delete below would destroy the view that is
  // about to be kept.
  if (view == m_pView) return;
  delete m_pView;
  m_pView = view;
  // A null view removes the old one but leaves the window's size and origin as they were.
  if (!m_pView) return;
  m_pView->GetBounds(m_ViewBounds);
  if (m_ViewBounds.right > kNoExtent && m_ViewBounds.bottom > kNoExtent) {
    SetSize(m_ViewBounds.GetWidth(), m_ViewBounds.GetHeight());
    // The origin shifts the view so that its upper left corner falls on the window's. Bounds
    // starting at -10, -20 give an origin of 10, 20.
    m_ViewOriginX = -m_ViewBounds.left;
    m_ViewOriginY = -m_ViewBounds.top;
  } else {
    SetSize(kUnsizedSide, kUnsizedSide);
    // Without bounds the view's origin goes to the middle of the square, at 150, 150.
    m_ViewOriginX = m_ViewOriginY = kUnsizedSide / 2;
  }
}

void CWindowedBrowsableImage::SetToolTip(const DString& text, int32_t parameter) {
  m_ToolTip = text;
  m_ToolTipParameter = parameter;
}

void CWindowedBrowsableImage::SetFixedPosition(int32_t x, int32_t y) {
  m_FixedX = x;
  m_FixedY = y;
  m_bFixedPosition = 1;
}

void CWindowedBrowsableImage::SetClickCallback(CCallback* callback) {
  // The same guard as in SetView: the callback is owned, and deleting it before storing it again
  // would leave a dangling pointer.
  if (callback == m_pClickCallback) return;
  delete m_pClickCallback;
  m_pClickCallback = callback;
}

void CWindowedBrowsableImage::SetCentring(bool horizontally, bool vertically) {
  m_bCentreHorizontally = horizontally ? 1 : 0;
  m_bCentreVertically = vertically ? 1 : 0;
}

CJPoint CWindowedBrowsableImage::GetDrawPosition() {
  // A fixed position overrides both the view's origin and the centring.
  if (m_bFixedPosition) return CJPoint{m_FixedX, m_FixedY};
  // A view without a fixed extent fills the window: it is not centred again.
  const bool sized = m_ViewBounds.right > kNoExtent && m_ViewBounds.bottom > kNoExtent;
  const int32_t viewWidth = sized ? m_ViewBounds.GetWidth() : GetWidth();
  const int32_t viewHeight = sized ? m_ViewBounds.GetHeight() : GetHeight();
  // Half the spare room is added to the origin: a view 40 wide in a window 100 wide moves 30 to
  // the right.
  const int32_t dx = m_bCentreHorizontally ? (GetWidth() - viewWidth) / 2 : 0;
  const int32_t dy = m_bCentreVertically ? (GetHeight() - viewHeight) / 2 : 0;
  return CJPoint{m_ViewOriginX + dx, m_ViewOriginY + dy};
}

void CWindowedBrowsableImage::Update(float dt) {
  if (m_pView) m_pView->Update(dt);
  CJWindow::Update(dt);
}

void CWindowedBrowsableImage::Draw(COffsetClippedProxyFrame* target) {
  // The order sets what covers what: background first, then the view, then whatever the base
  // window draws.
  if (m_Colors[0].GetAlpha() != 0) target->FillRect(CRect{0, 0, GetWidth(), GetHeight()}, m_Colors[0]);
  if (m_pView) {
    const CJPoint at = GetDrawPosition();
    m_pView->Draw(target, at.x, at.y);
  }
  CJWindow::Draw(target);
}

bool CWindowedBrowsableImage::OnMouseDown(int32_t button, CJPoint point) {
  // A click is offered in turn to the base window, the view, the callback and the parent, and the
  // first taker ends it.
  if (CJWindow::OnMouseDown(button, point)) return true;
  // The view expects coordinates relative to its own origin. With the window at screen x 200 and
  // the origin at 10, a click at 215 reaches the view as 5.
  const CJPoint at = GetDrawPosition();
  if (m_pView &&
      m_pView->OnClick(button, point.x - m_ScreenRect.left - at.x, point.y - m_ScreenRect.top - at.y))
    return true;
  // The view sees every button, but the callback and the parent hear only of button 0.
  if (button != 0) return false;
  if (m_pClickCallback) {
    m_pClickCallback->Invoke();
    return true;
  }
  if (m_bActivateOnClick) {
    NotifyParent(0);
    return true;
  }
  return false;
}

bool CWindowedBrowsableImage::ShowToolTip(CJPoint point) {
  if (m_ToolTip.IsEmpty()) return CJWindow::ShowToolTip(point);
  ShowToolTipText(m_ToolTipParameter, m_ToolTip, -1, -1);
  return true;
}

// ---- Frame and sequence rows -------------------------------------------------------------

void CFramePreviewRow::Build(CJWindow* page, CJWindow* labelAbove, CObject*, CObject*) {
  if (!page || !m_pFrame) return;
  CJWindow* label = AddPreviewLabel(page, labelAbove);
  m_pImage = new CWindowedBrowsableImage(page);
  // The view is made straight from the frame, so it gets no list and an index of -1.
  m_pImage->SetView(new CBrowseFrameView(nullptr, -1, m_pFrame));
  page->AddChild(m_pImage, 13, label, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
}

void CSequencePreviewRow::Build(CJWindow* page, CJWindow* labelAbove, CObject*, CObject*) {
  if (!page || !m_pSequence) return;
  CJWindow* label = AddPreviewLabel(page, labelAbove);
  m_pHotSpot = new CJCheckBox(page, "Show Hot Spot", nullptr);
  m_pHotSpot->SizeToTitle();
  page->AddChild(m_pHotSpot, 13, label, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  // The check box is made only for a sequence that has coordinates to show.
  if (GetSequenceCoordinates(m_pSequence)) {
    m_pCoordinates = new CJCheckBox(page, "Show Coordinates", nullptr);
    m_pCoordinates->SizeToTitle();
    page->AddChild(m_pCoordinates, 13, m_pHotSpot, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  }
  DString play;
  // SetAt replaces an existing character, so a placeholder is appended first. The code is the
  // right-pointing triangle, which a plain char cannot hold.
  play += 'x';
  play.SetAt(0, 0x25BA);
  m_pPlay = new CJSwitchButton(page, "", nullptr);
  m_pPlay->SetTitle(play);
  // Sizing must follow SetTitle, as the button was created with an empty title.
  m_pPlay->SizeToTitle();
  m_pPlay->SetToolTipText("Play", 1);
  m_pPlay->SetChecked(true);
  page->AddChild(m_pPlay, 7, m_pHotSpot, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  m_pPause = AddStepButton(page, m_pPlay, "||", true, m_pPlay, "Pause", 0);
  m_pPrevious = AddStepButton(page, m_pPause, "|<", false, nullptr, "Previous", kKeyLeft);
  m_pNext = AddStepButton(page, m_pPrevious, ">|", false, nullptr, "Next", kKeyRight);
  m_pPreview = new CSequencePreview(m_pSequence);
  m_pImage = new CWindowedBrowsableImage(page);
  // From here the image owns the preview. m_pPreview is only a borrowed pointer for steering it
  // and must not be used after the image is gone.
  m_pImage->SetView(m_pPreview);
  page->AddChild(m_pImage, 7, m_pPlay, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
}

void CSequencePreviewRow::Step(bool forward) {
  // Playback is stopped before stepping, so that it does not run on from the chosen frame.
  m_pPreview->Pause();
  // The click landed on a step button, so the Play and Pause switches are set by hand to show the
  // paused state.
  m_pPlay->SetChecked(false);
  m_pPause->SetChecked(true);
  if (forward) {
    m_pPreview->NextFrame();
  } else {
    m_pPreview->PreviousFrame();
  }
}

bool CSequencePreviewRow::OnNotify(CJWindow* source, int32_t code) {
  // Events are refused until Build has made the preview, since every branch below relies on it.
  if (code != 0 || !source || !m_pPreview) return false;
  if (source == m_pHotSpot) {
    m_pPreview->SetShowHotSpot(m_pHotSpot->IsChecked() ? 1 : 0);
  } else if (source == m_pCoordinates) {
    m_pPreview->SetShowCoordinates(m_pCoordinates->IsChecked() ? 1 : 0);
  } else if (source == m_pPlay) {
    m_pPreview->Play();
  } else if (source == m_pPause) {
    m_pPreview->Pause();
  } else if (source == m_pPrevious || source == m_pNext) {
    Step(source == m_pNext);
  } else {
    // Controls of other rows are left unclaimed.
    return false;
  }
  return true;
}

// ---- Font row ----------------------------------------------------------------------------

void CFontPreviewRow::Build(CJWindow* page, CJWindow* labelAbove, CObject*, CObject*) {
  if (!page || !m_pFont) return;
  m_pReferenceFont = page->GetFont();
  CJWindow* label = AddPreviewLabel(page, labelAbove);
  int32_t widest = 0;
  for (int32_t code = 0; code < 256; ++code)
    widest = std::max({widest, GlyphWidth(m_pFont, code), GlyphWidth(m_pReferenceFont, code)});
  // Each cell stacks the previewed font over the page's font. Point sizes 24 and 10 give a cell 34
  // high, with the lower glyph starting at 24, and a grid 544 high.
  const int32_t upper = m_pFont->GetPointSize();
  const int32_t lower = m_pReferenceFont ? m_pReferenceFont->GetPointSize() : 0;
  // The limit check below multiplies in 64 bits, so a huge cell cannot overflow past it. A cell
  // width of 2047 gives 32752 and passes; 2048 gives 32768 and is refused.
  m_CellWidth = widest;
  m_CellHeight = upper + lower;
  // A grid the frame cannot hold gets no picture.
  if (m_CellWidth <= 0 || m_CellHeight <= 0 || 16 * int64_t(m_CellWidth) > kLargestFrameSide ||
      16 * int64_t(m_CellHeight) > kLargestFrameSide)
    return;
  // If the frame cannot be created, the row keeps its label and shows no picture.
  if (!m_Grid.Create(16 * m_CellWidth, 16 * m_CellHeight, int32_t(GetDefaultFrameBitDepth()))) return;
  CColor white;
  white.Set(255, 255, 255, 255);
  for (int32_t r = 0; r < 16; ++r) {
    for (int32_t c = 0; c < 16; ++c) {
      // Rows count the high half of the code and columns the low half: row 4, column 1 is 65, the
      // letter A.
      const int32_t code = 16 * r + c;
      const int32_t x = c * m_CellWidth, y = r * m_CellHeight;
      // One white pixel marks the cell's upper left corner, so that empty cells can be told apart
      // too. It is set before the glyphs, which may cover it.
      m_Grid.SetPixel(x, y, white);
      DrawGlyph(m_Grid, m_pFont, code, x, y, m_CellWidth);
      DrawGlyph(m_Grid, m_pReferenceFont, code, x, y + upper, m_CellWidth);
    }
  }
  // The picture window gets the address of a member, so the row has to outlive the window.
  m_pPicture = new CJPictureWindow(page, &m_Grid, 0, 0);
  page->AddChild(m_pPicture, 13, label, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
}

void InstallPreviewRows() {
  // Each maker casts the window first; one that is not an editor property window gets no row.
  SetFramePreviewRowMaker([](CPropertyWindow* window, CFrame* frame) {
    if (auto* w = dynamic_cast<CEditorPropertyWindow*>(window)) w->AddCustomRow(new CFramePreviewRow(frame));
  });
  SetSequencePreviewRowMaker([](CPropertyWindow* window, CSequence* sequence) {
    auto* w = dynamic_cast<CEditorPropertyWindow*>(window);
    if (!w) return;
    // A sequence also gets the "File" menu entry, which is added to the window itself and not to
    // the row.
    w->AddCustomRow(new CSequencePreviewRow(sequence));
    AddSequenceFileMenu(w, sequence);
  });
  SetFontPreviewRowMaker([](CPropertyWindow* window, CFont* font) {
    if (auto* w = dynamic_cast<CEditorPropertyWindow*>(window)) w->AddCustomRow(new CFontPreviewRow(font));
  });
}
