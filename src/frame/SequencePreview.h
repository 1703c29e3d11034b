// Points attached to the frames of a sequence, and the preview that animates a sequence in
// the browsers and lets the designer place the current frame's point with the mouse.
//
// The points live in a CSequenceOfCoordinates hung on the sequence through the dynamic
// property "Sequence of Coordinates", so they travel with "Properties.txt". Entry i belongs
// to frame i; the array may be shorter than the sequence.
#pragma once

#include <cstdint>

#include "frame/Sequence.h"
#include "object/VisitorBase.h"

class CFrameInterface;
class CObjectPointerProperty;
class CResourceListBase;

struct CSequencePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class CSequenceOfCoordinates : public CObject {
  DECLARE_CLASS_INFO(CSequenceOfCoordinates, CObject)

 public:
  CSequenceOfCoordinates();
  ~CSequenceOfCoordinates() override;

  uint32_t GetCount() const { return m_Count; }
  CSequencePoint GetAt(uint32_t index) const {
    return index < m_Count ? m_pCoordinates[index] : CSequencePoint{};
  }
  // Grows the array to at least count points, appending (0, 0) points.
  bool GrowTo(uint32_t count);
  // False past the end.
  bool SetAt(uint32_t index, CSequencePoint point);

 private:
  static void RegisterProperties(ClassInfo* info);

  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
  CSequencePoint* m_pCoordinates = nullptr;  // owned
};

// The descriptor of "Sequence of Coordinates", registered on CSequence at program load.
CObjectPointerProperty* GetSequenceCoordinatesProperty();
// Null for an object that is not a sequence; else its points, attached (at their defaults)
// when it had none.
CSequenceOfCoordinates* GetSequenceCoordinates(CObject* object);

class CSequencePreview : public CVisitorBase {
 public:
  // The sequence is the list's item at the index.
  CSequencePreview(CResourceListBase* list, int32_t index);
  // A sequence shown outside any list (the property window's preview).
  explicit CSequencePreview(CSequence* sequence);

  // The current frame at the point with the sequence's blit type, then the markers asked for.
  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float seconds) override { Advance(seconds); }
  bool OnClick(int32_t event, int32_t x, int32_t y) override { return EditCoordinate(event, x, y); }
  void GetBounds(CRect& bounds) override;

  void Advance(float seconds);
  // While paused with the coordinates shown, event 0 places the current frame's point at
  // (x, y), relative to where the sequence is drawn.
  bool EditCoordinate(int32_t event, int32_t x, int32_t y);

  void Play() { m_bPlaying = 1; }
  void Pause() { m_bPlaying = 0; }
  void SetShowHotSpot(uint8_t show) { m_bShowHotSpot = show; }
  void SetShowCoordinates(uint8_t show) { m_bShowCoordinates = show; }
  void PreviousFrame();
  void NextFrame();

  bool IsPlaying() const { return m_bPlaying != 0; }
  float GetCurrentFrame() const { return m_CurrentFrame; }
  void SetCurrentFrame(float frame) { m_CurrentFrame = frame; }
  CSequence* GetSequence() const { return m_pSequence; }

 private:
  uint8_t m_bPlaying = 1;
  uint8_t m_bShowHotSpot = 0;
  uint8_t m_bShowCoordinates = 0;
  CSequence* m_pSequence;  // not owned
  float m_CurrentFrame = 0.0f;
};

// White at (x, y), black around it.
void DrawSequenceMarker(CFrameInterface* frame, int32_t x, int32_t y);
