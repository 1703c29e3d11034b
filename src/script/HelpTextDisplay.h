// The common look of in-game help texts (wrapped text on a translucent background inside a
// frame of nine pieces), and the grey copy of a frame that unavailable items are drawn with.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "core/DString.h"
#include "object/Object.h"

class CFont;
class CFrame;
class CFrameInterface;
class CObjectPointerProperty;

class CHelpTextDisplay : public CObject {
  DECLARE_CLASS_INFO(CHelpTextDisplay, CObject)
 public:
  CHelpTextDisplay();
  ~CHelpTextDisplay() override;

  // Onto the current drawing frame; maxWidth -1 sizes the box to the widest line.
  void DrawText(CFont* font, int32_t x, int32_t y, const DString& text, int32_t maxWidth, int32_t lineSpacing,
                int32_t justification, int32_t topMargin);

  // The box DrawText fills for the same arguments.
  static CRect MeasureBox(CFont* font, int32_t x, int32_t y, const DString& text, int32_t maxWidth,
                          int32_t lineSpacing, int32_t justification, int32_t topMargin);

  // The wrapping width (at least 40 when given) and the box around text of that height and
  // widest line, drawn at (x, y).
  static int32_t EffectiveWidth(int32_t maxWidth);
  static CRect ComputeBox(int32_t x, int32_t y, int32_t maxWidth, int32_t topMargin, int32_t textHeight,
                          int32_t widestLine);

 private:
  static void RegisterProperties(ClassInfo* info);

  CColor m_BackgroundColor;
  int32_t m_LeftMiddle = 0;
  int32_t m_MiddleUpper = 0;
  int32_t m_RightMiddle = 0;
  int32_t m_MiddleBottom = 0;
  int32_t m_LeftUpper = 0;
  int32_t m_LeftBottom = 0;
  int32_t m_RightBottom = 0;
  int32_t m_RightUpper = 0;
};

// "Help Text Display" of the generic object list, looked up once; none when it is of another
// class. A missing name is the list's fatal not-found report.
CHelpTextDisplay* GetHelpTextDisplay();

class CGrayscaleFrameProperty : public CObject {
  DECLARE_CLASS_INFO(CGrayscaleFrameProperty, CObject)
 public:
  CGrayscaleFrameProperty();
  ~CGrayscaleFrameProperty() override;

  CFrame* GetFrame() const { return m_pGreyFrame; }
  CFrameInterface* GetSourceFrame() const { return m_pSource; }

 private:
  friend bool CreateGrayscaleFrameProperty(CFrameInterface* frame);
  CFrameInterface* m_pSource = nullptr;
  CFrame* m_pGreyFrame = nullptr;
};

CObjectPointerProperty* GetGrayscaleFrameTextureProperty();
// Made on the first request and kept with the frame.
CGrayscaleFrameProperty* GetGrayscaleFrameProperty(CFrameInterface* frame);
bool CreateGrayscaleFrameProperty(CFrameInterface* frame);
// 24 and 32 bits: each pixel's HSL lightness as grey, alpha kept; other depths leave the
// target empty.
bool BuildGrayscaleFrame(CFrame* target, CFrameInterface* source);
