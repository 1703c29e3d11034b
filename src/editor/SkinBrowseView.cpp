/*
 * Builds a small window of sample controls in a skin's theme and draws it at the place the browser
 * asks for. The constructor makes the first sample; Update then counts down and replaces it
 * through Build, while Draw and GetBounds use whichever sample is current.
 */
#include "editor/SkinBrowseView.h"

#include "blit/Clip.h"
#include "frame/ProxyFrame.h"
#include "object/ResourceList.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "ui/SkinTheme.h"
#include "ui/TextEdit.h"

namespace {

constexpr float kRebuildSeconds = 0.25f;
constexpr int32_t kMargin = 50;

}  // namespace

CBrowseSkinView::CBrowseSkinView(CResourceListBase* list, int32_t index) : CVisitorBase(list, index) {
  CObject* object = list ? list->GetObjectAt(index) : nullptr;
  // Null when the list is missing or the object is no skin; the sample is then built without
  // setting a theme.
  m_pSkin = dynamic_cast<CSkinTheme*>(object);
  Build();
}

CBrowseSkinView::~CBrowseSkinView() { delete m_pSample; }

void CBrowseSkinView::Build() {
  delete m_pSample;
  m_pSample = nullptr;
  // The sample takes its theme from its parent, a window of the skin's for the time of the build.
  CJWindow holder(nullptr);
  if (m_pSkin) holder.SetTheme(m_pSkin);
  auto* sample = new CJFramedWindow(&holder, DString("Window"));
  auto* button = new CJButton(sample, "Button", nullptr);
  button->SizeToTitle();
  sample->AddChild(button, 1, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  auto* box = new CJCheckBox(sample, "Check Box", nullptr);
  box->SizeToTitle();
  sample->AddChild(box, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  auto* text = new CJStaticText(sample, "Static Text");
  sample->AddChild(text, 7, button, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  auto* edit = new CJTextEdit(sample, DString("Text Edit"));
  sample->AddChild(edit, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
  // The holder is a local that ends with this method, so the sample is taken out of it first in
  // order to outlive it.
  holder.RemoveChild(sample);
  m_pSample = sample;
  m_RebuildTimer = kRebuildSeconds;
  ++m_Builds;
}

void CBrowseSkinView::Update(float seconds) {
  m_RebuildTimer -= seconds;
  // Build deletes the old sample and restarts the countdown, so a pointer from GetSample must not
  // be kept across updates.
  if (m_RebuildTimer <= 0.0f) Build();
  if (m_pSample) m_pSample->Update(seconds);
}

void CBrowseSkinView::GetBounds(CRect& bounds) {
  const int32_t w = m_pSample ? m_pSample->GetWidth() : 0;
  const int32_t h = m_pSample ? m_pSample->GetHeight() : 0;
  bounds = CRect{-kMargin, -kMargin, w + kMargin, h + kMargin};
}

void CBrowseSkinView::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (m_pSample == nullptr || frame == nullptr) return;
  // Placed at the position as a window of its own, so that its children follow it.
  m_pSample->MoveTo(x, y);
  COffsetClippedProxyFrame view(frame);
  view.SetOffset(-x, -y);
  CRect bounds;
  frame->GetBounds(bounds);
  // The frame's bounds are expressed relative to the sample's position: 0 to 200 across, drawn at
  // x 30, becomes -30 to 170.
  view.SetClipRect(CRect{bounds.left - x, bounds.top - y, bounds.right - x, bounds.bottom - y});
  m_pSample->Draw(&view);
}

CVisitorBase* MakeSkinView(CResourceListBase* list, int32_t index) {
  return new CBrowseSkinView(list, index);
}
