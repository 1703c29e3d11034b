// The clickable element of menus and dialogs built from data: a filled polygon that follows the
// system mouse, with a look, a sound and a statement per state change, key releases, radio
// groups, disabling and hiding by condition, and an attention pulse.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/DString.h"
#include "object/PairProperty.h"
#include "object/StringProperty.h"
#include "script/PolygonProps.h"

class CExpression;
class CStatement;

class CPropButton : public CPropPolygonFilled {
  DECLARE_CLASS_INFO(CPropButton, CPropPolygonFilled)
 public:
  enum State : int32_t { kNotStarted = 0, kNormal = 1, kOver = 2, kPressed = 3, kHeld = 4 };
  enum Key { kKeyEnter = 0, kKeyEsc = 1, kKeySpace = 2, kKeyCustom = 3, kKeyCount = 4 };
  struct KeyLatch {
    uint8_t m_bPressed = 0, m_bHeld = 0, m_bReleased = 0;
  };

  CPropButton();
  ~CPropButton() override;

  void StartScript() override;
  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  void Draw() override;
  bool IsRecordedForGhost() override { return false; }
  virtual bool IsVisible();
  virtual bool IsDisabled();
  virtual void OnPressed();
  virtual void OnReleased();

  void SetState(int32_t state);
  int32_t GetState() const { return m_State; }
  bool IsHovered() const { return m_bHovered != 0; }
  bool IsEnabled() const { return m_bEnabled != 0; }
  // Every held member of the same radio group on the top layout goes back to normal.
  void ReleaseRadioGroup();
  // Held member of a group whose other member was pressed: back to normal.
  void ReleaseFromGroup();
  const DString& GetDisplayedText() const { return m_DisplayedText; }
  const CColor& GetDrawColour() const { return m_CurrentColour; }
  // The colour drawn now; the next update takes "Color" (or the state's colour) again.
  void SetDrawColour(const CColor& colour) { m_CurrentColour = colour; }

  // Stored.
  CStringPair m_ButtonText;
  DString m_DisabledButtonText;
  uint8_t m_bPrintForHelpSystem = 0;
  uint32_t m_HelpTopMargin = 0;
  float m_fSecondsBeforeShowText = 0.0f;
  CExpression* m_pScriptedText = nullptr;
  CExpression* m_pInvisibleIf = nullptr;
  CExpression* m_pDisableIf = nullptr;
  CExpression* m_pForceStickySelect = nullptr;
  CIntPair m_NormalTextOffset{0, 0};
  CIntPair m_OverTextOffset{0, 0};
  uint32_t m_MaxTextWidth = 0xFFFFFFFFu;
  uint8_t m_bAllowWrapping = 1;
  CIntPair m_PressedTextOffset{0, 0};
  int32_t m_NormalFont = 0, m_OverFont = 0, m_PressedFont = 0;
  int32_t m_NormalSequence = 0, m_OverSequence = 0, m_PressedSequence = 0, m_DisabledSequence = 0;
  float m_fMouseOverRetrigger = 900000000.0f;
  CStatement* m_pMouseOver = nullptr;
  CStatement* m_pMouseEnter = nullptr;
  CStatement* m_pMouseExit = nullptr;
  CStatement* m_pLeftPressed = nullptr;
  CStatement* m_pLeftReleased = nullptr;
  int32_t m_PressSound = 0, m_ReleaseSound = 0, m_EnterSound = 0, m_ExitSound = 0;
  uint8_t m_bKeyFlags[3] = {0, 0, 0};  // Enter, Esc, Space
  DString m_CustomKey;
  uint8_t m_bPressCentered = 1, m_bPressLeft = 0, m_bPressRight = 0, m_bPressAbove = 0, m_bPressBelow = 0;
  uint8_t m_bNormalFill = 0, m_bOverFill = 0, m_bPressedFill = 0;
  CExpression* m_pGetAttentionIf = nullptr;
  CColor m_AttentionColour;
  float m_fPulseRate = 8.0f;
  CColor m_OverColour;
  CColor m_PressedColour;
  DString m_RadioGroup;
  uint8_t m_bBeginRadioPressed = 0;
  CProp* m_pCloneWhenEnabled = nullptr;
  int32_t m_Justification = 0;
  CColor m_DisabledColour;
  int32_t m_DisabledFont = 0;

  // Run-time.
  KeyLatch m_Latches[kKeyCount];

 protected:
  void UpdateState(float seconds);
  void ApplyKeyLatches();
  // The first of the sequences that is set, else the player stops.
  void PlayFirstOf(int32_t first, int32_t second = 0, int32_t third = 0);
  void ApplyKeys(const char* typed, CMessage* message);

  DString m_DisplayedText;
  float m_fHoverTime = 0.0f;
  uint8_t m_bHovered = 0;
  uint8_t m_bPressCaptured = 0;
  CColor m_CurrentColour;
  int32_t m_State = kNotStarted;
  uint8_t m_bDownLast = 0;
  uint8_t m_bDownNow = 0;
  float m_fRetrigger = 0.0f;
  uint8_t m_bEnabled = 1;
  float m_fAttentionPhase = 0.0f;
  uint8_t m_bLastVisible = 0, m_bLastEnabled = 0, m_bRedrawPending = 0, m_bSeenOnce = 0;
  uint8_t m_bMarkingHiddenLook = 0;  // marks the area of the look just hidden

 private:
  static void RegisterProperties(ClassInfo* info);
};
