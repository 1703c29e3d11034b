// Frame references: lines of text that name a frame of the global frame list ("FRAME:" and
// the frame's name) or hold a line to print. A list of them, read from a text file, draws as
// a column that scrolls up through a target and starts again from its lower edge once the
// last line has left the top: the credits.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"

class CFrame;
class CFrameInterface;

class CFrameReference {
 public:
  CFrameReference() = default;
  // "FRAME:" (case-sensitive) and a name: the text is the name and the frame the list's item
  // of that name (aliases included), null when there is none. Any other line is the text.
  explicit CFrameReference(const DString& line);

  DString m_Text;
  CFrame* m_pFrame = nullptr;  // not owned: it belongs to the frame list
};

class CFrameReferenceList {
 public:
  CFrameReferenceList() = default;
  // Reads the file (lines beginning "//" are left out); a file that does not open leaves the
  // list empty.
  CFrameReferenceList(const char* path, float speed);
  virtual ~CFrameReferenceList() = default;

  // Count to 0; the storage stays.
  virtual void Clear() { m_Count = 0; }
  // Appends; the array grows to the larger of count + 1 and capacity x 1.2. The new index.
  virtual int32_t Add(const CFrameReference& reference);

  int32_t GetCount() const { return m_Count; }
  int32_t GetCapacity() const { return int32_t(m_References.size()); }
  const CFrameReference& GetReference(int32_t index) const { return m_References[size_t(index)]; }

  void SetScrollSpeed(float speed) { m_ScrollSpeed = speed; }
  float GetScrollSpeed() const { return m_ScrollSpeed; }
  void AdvanceScroll(float seconds) { m_Elapsed += seconds; }
  void ResetScroll() { m_Elapsed = 0.0f; }
  float GetElapsed() const { return m_Elapsed; }

  // The frame's height, or the point size of the font at fontIndex of the font list for a
  // text line (0 without a font).
  int32_t GetLineHeight(const CFrameReference& reference, int32_t fontIndex);
  // Draws the column into the target: lines fade in and out over the top and bottom eighths
  // (at least one pixel), "&" picks the second font, "~" splits a line about the centre, "_"
  // and "+" put a red or green bar under it.
  void DrawScrolling(CFrameInterface* target, int32_t fontIndex, int32_t secondFontIndex);

 private:
  std::vector<CFrameReference> m_References;  // capacity entries, the first m_Count in use
  int32_t m_Count = 0;
  float m_ScrollSpeed = 0.0f;
  float m_Elapsed = 0.0f;
};
