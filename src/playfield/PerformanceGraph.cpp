/*
 * Keeps the latest samples of several series and draws them as line graphs in one rectangle.
 * AddSample raises the scale shared by all series before it stores the value, so no held sample
 * exceeds the scale at draw time. Init has to come first, because a history takes its capacity
 * from the graph's width when it is created; calling it again discards every history and resets
 * the scale.
 */
#include "playfield/PerformanceGraph.h"

#include <cstdio>

#include "blit/Color.h"
#include "blit/FrameInterface.h"
#include "core/DString.h"
#include "vector/Font.h"
#include "vector/FontList.h"

CSampleHistory::CSampleHistory(uint32_t capacity) : m_Capacity(capacity), m_Samples(capacity, 0u) {}

void CSampleHistory::AddSample(uint32_t value) {
  if (m_Capacity == 0) return;
  // A full window drops its oldest sample by shifting: capacity 3 holding 5, 9, 2 becomes 9, 2, 4
  // when 4 is added, and the sum goes from 16 to 15.
  if (m_Count == m_Capacity) {
    --m_Count;
    m_Sum -= m_Samples[0];
    for (uint32_t i = 0; i < m_Count; ++i) m_Samples[i] = m_Samples[i + 1];
  }
  m_Samples[m_Count++] = value;
  if (m_Count == 1) {
    m_Minimum = m_Maximum = value;
  } else {
    if (value > m_Maximum) m_Maximum = value;
    if (value < m_Minimum) m_Minimum = value;
  }
  m_Sum += value;
}

CPerformanceGraph::~CPerformanceGraph() { DeleteHistories(); }

void CPerformanceGraph::DeleteHistories() {
  for (CSampleHistory* history : m_Histories) delete history;
  m_Histories.clear();
}

void CPerformanceGraph::Init(int32_t x, int32_t y, uint32_t width, uint32_t height) {
  DeleteHistories();
  m_Scale = 1;
  m_X = x;
  m_Y = y;
  m_Width = width;
  m_Height = height;
}

void CPerformanceGraph::AddSample(uint32_t series, uint32_t value) {
  if (value > m_Scale) m_Scale = value;
  while (m_Histories.size() <= series) m_Histories.push_back(new CSampleHistory(m_Width));
  m_Histories[series]->AddSample(value);
}

void CPerformanceGraph::Draw(CFrameInterface* frame) {
  if (!frame) return;
  static const CColor s_Line = CColor::CColorRGBA(200, 200, 0, 255);
  static const CColor s_Second = CColor::CColorRGBA(0, 200, 20, 255);
  static const CColor s_Frame = CColor::CColorRGBA(10, 25, 240, 255);
  (void)s_Second;
  // The "Cur" figure is the largest of the series' averages, not the newest sample.
  uint32_t peak = 0, current = 0;
  for (const CSampleHistory* history : m_Histories) {
    if (history->GetMaximum() > peak) peak = history->GetMaximum();
    // A history without samples has no average.
    if (history->GetCount() == 0) continue;
    const uint32_t average = history->GetSum() / history->GetCount();
    if (average > current) current = average;
  }
  const uint64_t height = m_Height, scale = m_Scale ? m_Scale : 1;
  // A zero sample lies on the bottom edge and one equal to the scale on the top: height 40, scale
  // 200 and sample 50 give 30 rows below m_Y. The 64-bit operands keep height times sample from
  // overflowing.
  auto level = [&](uint32_t sample) { return m_Y + static_cast<int32_t>(height - height * sample / scale); };
  for (const CSampleHistory* history : m_Histories)
    for (uint32_t i = 0; i + 1 < m_Width; ++i)
      frame->DrawLineThin(m_X + static_cast<int32_t>(i), level(history->GetSample(i)),
                          m_X + static_cast<int32_t>(i) + 1, level(history->GetSample(i + 1)), s_Line);
  frame->DrawRectOutlineCoords(m_X, m_Y - 1, m_X + static_cast<int32_t>(m_Width),
                               m_Y + static_cast<int32_t>(m_Height) + 2, s_Frame);
  CFontList& fonts = GetFontList();
  if (fonts.GetCount() == 0) return;
  int32_t index = fonts.Find("Small Blue");
  if (index < 0) index = 0;
  CFont* font = fonts.GetAt(index);
  if (!font) return;
  char text[64];
  std::snprintf(text, sizeof(text), "Max %d, Cur %d", static_cast<int32_t>(peak),
                static_cast<int32_t>(current));
  font->DrawText(frame, m_X, m_Y + static_cast<int32_t>(m_Height) + font->GetLineHeight(), DString(text), 0,
                 0);
}
