// The performance display's graphs: each a rectangle on the screen that keeps the latest
// samples of one or more series and draws them as lines against the largest sample it has
// ever seen.
#pragma once

#include <cstdint>
#include <vector>

class CFrameInterface;

// A window of the latest samples with their sum; minimum and maximum cover every sample since
// creation.
class CSampleHistory {
 public:
  explicit CSampleHistory(uint32_t capacity);
  CSampleHistory(const CSampleHistory&) = delete;
  CSampleHistory& operator=(const CSampleHistory&) = delete;

  // A history of capacity 0 keeps nothing.
  void AddSample(uint32_t value);
  uint32_t GetCapacity() const { return m_Capacity; }
  uint32_t GetCount() const { return m_Count; }
  // Oldest first; 0 for a sample not held.
  uint32_t GetSample(uint32_t index) const { return index < m_Count ? m_Samples[index] : 0; }
  uint32_t GetMinimum() const { return m_Minimum; }
  uint32_t GetMaximum() const { return m_Maximum; }
  uint32_t GetSum() const { return m_Sum; }

 private:
  uint32_t m_Capacity;
  uint32_t m_Count = 0;
  std::vector<uint32_t> m_Samples;
  uint32_t m_Minimum = 0;
  uint32_t m_Maximum = 0;
  uint32_t m_Sum = 0;
};

class CPerformanceGraph {
 public:
  CPerformanceGraph() = default;
  CPerformanceGraph(const CPerformanceGraph&) = delete;
  CPerformanceGraph& operator=(const CPerformanceGraph&) = delete;
  ~CPerformanceGraph();

  void Init(int32_t x, int32_t y, uint32_t width, uint32_t height);
  // New histories of the graph's width are made up to the series.
  void AddSample(uint32_t series, uint32_t value);
  void Draw(CFrameInterface* frame);

  uint32_t GetScale() const { return m_Scale; }
  uint32_t GetHistoryCount() const { return static_cast<uint32_t>(m_Histories.size()); }
  const CSampleHistory* GetHistory(uint32_t series) const {
    return series < m_Histories.size() ? m_Histories[series] : nullptr;
  }

 private:
  void DeleteHistories();

  uint32_t m_Scale = 1;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  uint32_t m_Width = 0;
  uint32_t m_Height = 0;
  std::vector<CSampleHistory*> m_Histories;  // owned
};
