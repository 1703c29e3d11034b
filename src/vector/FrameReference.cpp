/*
 * Turns lines of text into frame or text entries and draws them as one moving column. A frame is
 * looked up once, when its entry is made; fonts are looked up by index at every draw. Each draw
 * works out all positions afresh from speed times elapsed time, so the caller advances the time
 * between draws, and the draw sets it back to 0 once the column has gone.
 */
#include "vector/FrameReference.h"

#include <algorithm>
#include <cmath>

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"
#include "blit/Color.h"
#include "blit/FrameInterface.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "frame/Frame.h"
#include "frame/StandAloneFrame.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

constexpr int32_t kBlendBlackBiasId = 3;

// A negative index means no font and never reaches the list.
CFont* FontAt(int32_t index) { return index >= 0 ? GetFontList().GetAt(index) : nullptr; }

}  // namespace

CFrameReference::CFrameReference(const DString& line) {
  if (line.CompareNToText("FRAME:", 6) == 0) {
    m_Text = line.MidFrom(6);
    CStandAloneFrameList& frames = GetStandAloneFrameList();
    // When no frame has the name, m_pFrame stays null and the entry is drawn as a text line
    // showing that name.
    const int32_t index = frames.FindIncludingAliases(m_Text.GetText(), -1);
    if (index >= 0) m_pFrame = frames.GetAt(index);
  } else {
    m_Text = line;
  }
}

CFrameReferenceList::CFrameReferenceList(const char* path, float speed) : m_ScrollSpeed(speed) {
  CFile file;
  if (path == nullptr || !CFile_Open(file, path, kOpenRead | kOpenCompressed)) return;
  DString line;
  while (file.ReadLine(line)) {
    if (line.CompareNToText("//", 2) == 0) continue;
    // Add is virtual, but during construction this class's own version runs, so an override never
    // sees the lines of the file.
    Add(CFrameReference(line));
  }
}

int32_t CFrameReferenceList::Add(const CFrameReference& reference) {
  if (size_t(m_Count) == m_References.size()) {
    // Count + 1 wins while the capacity is small: 5 grows to 6, but 10 grows to 12 and 20 to 24.
    const size_t grown = std::max(size_t(m_Count) + 1, size_t(double(m_References.size()) * 1.2));
    m_References.resize(grown);
  }
  m_References[size_t(m_Count)] = reference;
  return m_Count++;
}

int32_t CFrameReferenceList::GetLineHeight(const CFrameReference& reference, int32_t fontIndex) {
  if (reference.m_pFrame != nullptr) return reference.m_pFrame->GetHeight();
  CFont* font = FontAt(fontIndex);
  return font != nullptr ? font->GetPointSize() : 0;
}

void CFrameReferenceList::DrawScrolling(CFrameInterface* target, int32_t fontIndex, int32_t secondFontIndex) {
  if (target == nullptr) return;
  CRect bounds;
  target->GetBounds(bounds);
  const int32_t centreX = bounds.left + (bounds.right - bounds.left) / 2;
  // A scroll far past any target is held where the column is long gone, not overflowed.
  const float product = m_ScrollSpeed * m_Elapsed;
  // Converting NaN or infinity to int32_t is undefined, so such a product counts as no scroll; 1e9
  // also leaves room for the subtraction from the lower edge.
  const double scrolled = std::isfinite(product) ? std::clamp(double(product), -1e9, 1e9) : 0.0;
  const int32_t startY = bounds.bottom - int32_t(scrolled);
  // A target under eight pixels high still fades over one pixel, never over none.
  const int32_t band = std::max(1, (bounds.bottom - bounds.top) / 8);
  CBlitType* mask = GetTransparentMaskBlitType();
  CBlitType* blackBias = GetBlitTypeById(kBlendBlackBiasId);
  int32_t y = startY;
  int32_t lastBottom = startY;
  for (int32_t i = 0; i < m_Count; ++i) {
    const CFrameReference& reference = m_References[size_t(i)];
    DString text = reference.m_Text;
    int32_t chosen = fontIndex;
    // The "&" is removed before the other markers are looked for, so "&_Title" gives the second
    // font and a red bar.
    if (text.GetAt(0) == '&') {
      chosen = secondFontIndex;
      text = text.MidFrom(1);
    }
    CFont* font = FontAt(chosen);
    const int32_t h = GetLineHeight(reference, chosen);
    // Lines outside the target are not drawn, but y still moves past them so that later lines keep
    // their places.
    if (y <= bounds.bottom && y + h >= bounds.top) {
      float opacity = 1.0f;
      // With a target from 0 to 80 the band is 10: a line at y 3 gets opacity 0.3, and one 12 high
      // at y 64 ends at 76 and gets 0.4. The top band is tested first, so a line touching both
      // fades by its top.
      if (y < bounds.top + band) {
        opacity = float(y - bounds.top) / float(band);
      } else if (y + h > bounds.bottom - band) {
        opacity = float(bounds.bottom - (y + h)) / float(band);
      }
      opacity = std::clamp(opacity, 0.0f, 1.0f);
      mask->SetAlpha(opacity);
      if (blackBias != nullptr) blackBias->SetAlpha(opacity);
      const int32_t tilde = text.FindChar('~');
      // A "~" in first place does not split; such a line is drawn centred like any other.
      if (tilde > 0) {
        if (font != nullptr) {
          font->DrawText(target, centreX, y, text.Left(uint32_t(tilde)), CFont::kAlignRight, 0);
          font->DrawText(target, centreX, y, text.MidFrom(uint32_t(tilde)), CFont::kAlignLeft, 0);
        }
      } else {
        const uint16_t first = text.GetAt(0);
        if (first == '_' || first == '+') {
          CColor bar;
          if (first == '_') {
            bar.Set(156, 0, 0, uint8_t(mask->GetAlphaLevel()));
          } else {
            bar.Set(0, 156, 0, uint8_t(mask->GetAlphaLevel()));
          }
          const DString rest = text.MidFrom(1);
          const int32_t w = font != nullptr ? font->GetStringWidth(rest) : 0;
          const int32_t m = font != nullptr ? font->GetLineStep() : 0;
          int32_t left = centreX - (w >> 1), right = centreX + (w >> 1) + 1;
          // A "_" with no measurable text becomes a rule across two thirds of the target: at width
          // 300 it runs from 100 left of the centre to 100 right of it.
          if (first == '_' && w == 0) {
            const int32_t s = (bounds.right - bounds.left) / 3;
            left = centreX - s;
            right = centreX + s;
          }
          target->FillRectCoords(left, y + m + 1, right, y + m + 3, bar);
          text = rest;
        }
        if (reference.m_pFrame != nullptr) {
          target->BlitAt(reference.m_pFrame, centreX - reference.m_pFrame->GetWidth() / 2, y, mask);
        } else if (font != nullptr) {
          font->DrawText(target, centreX, y, text, CFont::kAlignCentre, 0);
        }
      }
    }
    lastBottom = y + h;
    y += h + 2;
  }
  // The alphas were changed on blit types obtained from outside, so they go back to opaque for
  // whoever uses them next.
  mask->SetAlpha(1.0f);
  if (blackBias != nullptr) blackBias->SetAlpha(1.0f);
  if (lastBottom < 0) m_Elapsed = 0.0f;
}
