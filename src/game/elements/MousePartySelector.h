// A button with which one player of the mouse party claims a colour: the pressing mouse joins the
// party with the button's colour and holds it until it leaves.
#pragma once

#include "blit/Color.h"
#include "script/PropButton.h"

class CPropButtonMousePartySelector : public CPropButton {
  DECLARE_CLASS_INFO(CPropButtonMousePartySelector, CPropButton)
 public:
  enum Action : int32_t { kDoNothing = 0, kAssignAndLock = 1, kReleaseColour = 2 };
  CPropButtonMousePartySelector();
  ~CPropButtonMousePartySelector() override;
  void HandleMessage(CMessage* message) override;
  void Update(float seconds) override;
  bool IsVisible() override;
  bool IsDisabled() override;
  void OnPressed() override;
  void OnReleased() override;
  int32_t GetLockedMouse() const { return m_LockedMouse; }

  int32_t m_PressAction = kDoNothing;
  int32_t m_ReleaseAction = kDoNothing;
  CColor m_MouseColour;
  uint8_t m_bDisableOnLock = 1;
  uint8_t m_bHideOnLock = 1;

 private:
  void Apply(int32_t action);
  static void RegisterProperties(ClassInfo* info);
  int32_t m_LastClickingMouse = -1;
  int32_t m_LockedMouse = -1;
};
