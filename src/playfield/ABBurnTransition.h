// A burns away to reveal B. One fire starts near the middle; a burning pixel now and then sets
// fire to the unburnt pixels around it, and always does in its last moment; new fires flare up
// at random. A burning pixel glows in a fire palette that fades towards B. The fire runs on two
// byte maps of A's size, two steps per update whatever the time; a draw writes only the pixels
// that changed, so the target must keep its content and show A when the burn begins.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Color.h"
#include "object/ResourceList.h"
#include "playfield/ABTransition.h"

struct CColorArray {
  CColor* m_pData = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
};

class CABBurnTransitionStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CABBurnTransitionStyleSheet, CObject)
 public:
  CABBurnTransitionStyleSheet() { ConstructOwnProperties(); }
  ~CABBurnTransitionStyleSheet() override { DestructOwnProperties(); }

  CColorArray m_ColorArray;
  int32_t m_StartSound = 0;
  int32_t m_NewBurnSound = 0;
  int32_t m_BurnSpeed = 3;  // alpha decrement per step
  uint8_t m_bIntenseFireBlend = 1;
  int32_t m_FireGrittiness = 10;

 private:
  static void RegisterProperties(ClassInfo* info);
};

CResourceList<CABBurnTransitionStyleSheet>& GetBurnStyleSheetList();

class CABBurnTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABBurnTransition, CABTransition)
 public:
  enum : uint8_t { kUnburnt = 255, kBurntOut = 0 };

  CABBurnTransition();
  ~CABBurnTransition() override;
  void Update(float seconds) override;
  bool IsFinished() override { return m_bFinished != 0; }
  void Draw(CFrameInterface* target) override;
  void Begin() override;

  // The sheet of the index, the first past the end; with an empty list, one of defaults.
  CABBurnTransitionStyleSheet* GetStyleSheet();
  void BuildFirePalette(CABBurnTransitionStyleSheet* sheet);
  void BurnStep();
  bool IgniteAt(uint32_t x, uint32_t y);

  int32_t GetWidth() const { return m_Width; }
  int32_t GetHeight() const { return m_Height; }
  uint8_t GetBurnValue(int32_t x, int32_t y) const { return m_BurnMap[static_cast<size_t>(y) * m_Width + x]; }
  void SetBurnValue(int32_t x, int32_t y, uint8_t value) {
    m_BurnMap[static_cast<size_t>(y) * m_Width + x] = value;
  }
  int32_t GetBurnSpeed() const { return m_BurnSpeed; }
  int32_t GetGrittiness() const { return m_Grittiness; }
  // Blue, green, red, alpha of each of the 256 entries.
  static const uint8_t* GetFirePalette();
  // The shared noise read from its first entry again, so that a seeded run repeats.
  static void RewindNoiseForTest();

  uint32_t m_StyleSheet = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  void Light(uint8_t& pixel);
  void SpreadAround(int32_t x, int32_t y);
  void BurnPixel(int32_t x, int32_t y);
  void BurnSpan(int32_t y, int32_t from, int32_t to);

  uint8_t m_bFinished = 0;
  std::vector<uint8_t> m_BurnMap;
  std::vector<uint8_t> m_DrawMap;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_BurnSpeed = 2;
  int32_t m_Grittiness = 0;
};
