// A line or block of text on a playfield layer: a localised text from the data (else the prop's
// name) or a script expression's value, in one font, justified, wrapped or clipped to a width,
// on an optional background rectangle or through the in-game help display.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "core/DString.h"
#include "object/StringProperty.h"
#include "script/Prop.h"

class CExpression;

class CPropText : public CProp {
  DECLARE_CLASS_INFO(CPropText, CProp)
 public:
  CPropText();
  ~CPropText() override;

  void AfterRead(CObjectSlot* replacementSlot) override;
  void MarkDirtyArea() override;
  void StartScript() override;
  void Update(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;
  bool HitTestPoint(const CIntPair& point) override;
  bool IsRecordedForGhost() override { return false; }

  bool IsVisible();
  // Left and top inclusive, right and bottom exclusive.
  CRect GetBounds();
  void DrawText(const DString& text);
  const DString& GetShownText() const { return m_ShownText; }
  uint32_t GetMeasuredWidth() const { return m_MeasuredWidth; }
  uint32_t GetMeasuredHeight() const { return m_MeasuredHeight; }

  CStringPair m_DisplayText;
  int32_t m_Font = 0;
  uint32_t m_MaxTextWidth = 0xFFFFFFFFu;
  int32_t m_ExtraLineHeight = 2;
  uint8_t m_bAllowWrapping = 1;
  CExpression* m_pScriptedText = nullptr;
  CExpression* m_pInvisibleIf = nullptr;
  int32_t m_Justification = 0;
  uint8_t m_bPrintForHelpSystem = 0;
  uint32_t m_HelpTopMargin = 0;
  uint8_t m_bDrawBackground = 0;
  CColor m_BackgroundColour;
  uint32_t m_BackgroundWidth = 1107;
  int32_t m_AdjustBackgroundTop = 10;
  int32_t m_AdjustBackgroundBottom = 10;

 private:
  static void RegisterProperties(ClassInfo* info);
  void TakeNameWhenEmpty();
  DString Translation();
  DString CurrentText();
  void DrawBackground();

  DString m_ShownText;
  uint8_t m_bVisible = 1;
  uint32_t m_MeasuredWidth = 64;
  uint32_t m_MeasuredHeight = 64;
};
