/*
 * Lets one mouse of the party claim the button's colour by clicking, and gives it up again.
 * HandleMessage records which party mouse clicked; OnPressed and OnReleased each hand their
 * configured action to Apply, which joins or releases the recorded mouse and keeps the lock. While
 * the lock is held, IsVisible and IsDisabled can hide or disable the button, depending on its two
 * flags.
 */
#include "game/elements/MousePartySelector.h"

#include "blit/ColorProperty.h"
#include "game/elements/MouseParty.h"
#include "object/BoolProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"

namespace {
// The numbers are those of the Action enum, because Apply compares the stored property value with
// that enum.
const SStaticArrayPair kPartyActions[] = {
    {0, "Do Nothing"}, {1, "Assign & lock color"}, {2, "Release color"}, {0, nullptr}};
CStaticArrayList& PartyActionList() {
  // Built on first use, so the list exists whenever property registration asks for its address,
  // whatever the order of static initialisation.
  static CStaticArrayList s_List(kPartyActions);
  return s_List;
}
}  // namespace

CPropButtonMousePartySelector::CPropButtonMousePartySelector() {
  ConstructOwnProperties();
  m_MouseColour = CColor::CColorRGBA(255, 255, 255, 255);
}
CPropButtonMousePartySelector::~CPropButtonMousePartySelector() { DestructOwnProperties(); }

void CPropButtonMousePartySelector::HandleMessage(CMessage* message) {
  // Comparing the handled count before and after the base call lets only a message that this
  // button consumed count as its click; one handled earlier leaves the record alone.
  const int32_t before = message ? message->m_Handled : 0;
  CPropButton::HandleMessage(message);
  if (message == nullptr || before != 0 || message->m_Handled == 0 || !IsEnabled()) return;
  const int32_t mouse = GetMessageMouseIndex(message);
  // A system mouse click carries -1 and cannot claim a colour, so the last party mouse stays
  // recorded.
  if (mouse >= 0) m_LastClickingMouse = mouse;
}

void CPropButtonMousePartySelector::Update(float seconds) {
  CPropButton::Update(seconds);
  if (m_LockedMouse >= 0 && !MouseParty::HasJoined(m_LastClickingMouse)) {
    m_LockedMouse = -1;
    SetState(kNormal);
  }
}

bool CPropButtonMousePartySelector::IsVisible() {
  if (m_bHideOnLock && m_LockedMouse >= 0) return false;
  return CPropButton::IsVisible();
}

bool CPropButtonMousePartySelector::IsDisabled() {
  if (m_bDisableOnLock && m_LockedMouse >= 0) return true;
  return CPropButton::IsDisabled();
}

void CPropButtonMousePartySelector::Apply(int32_t action) {
  // Until a party mouse has clicked here there is nobody to join or release.
  if (m_LastClickingMouse < 0) return;
  if (action == kAssignAndLock) {
    // SetJoined comes last because it is the test with an effect. A locked button or a mouse that
    // already joined changes nothing.
    if (m_LockedMouse < 0 && !MouseParty::HasJoined(m_LastClickingMouse) &&
        MouseParty::SetJoined(m_LastClickingMouse, m_MouseColour)) {
      m_LockedMouse = m_LastClickingMouse;
      SetState(kHeld);
    }
  } else if (action == kReleaseColour) {
    MouseParty::ClearJoined(m_LastClickingMouse);
    m_LockedMouse = -1;
  }
}

void CPropButtonMousePartySelector::OnPressed() {
  // Runs before the base handler, so that handler already sees the new lock.
  Apply(m_PressAction);
  CPropButton::OnPressed();
}

void CPropButtonMousePartySelector::OnReleased() {
  Apply(m_ReleaseAction);
  CPropButton::OnReleased();
}

void CPropButtonMousePartySelector::RegisterProperties(ClassInfo* info) {
  info->SetCategory("UI");
  using S = CPropButtonMousePartySelector;
  info->AddProperty(new CResourceReferenceProperty("Mouse Party/Press Action",
                                                   PROPERTY_OFFSET(S, m_PressAction), sizeof(int32_t), 0,
                                                   &PartyActionList(), kPropertyShown, "Do Nothing"));
  info->AddProperty(new CResourceReferenceProperty("Mouse Party/Release Action",
                                                   PROPERTY_OFFSET(S, m_ReleaseAction), sizeof(int32_t), 0,
                                                   &PartyActionList(), kPropertyShown, "Do Nothing"));
  auto* colour = new CColorProperty("Mouse Party/Mouse Color", PROPERTY_OFFSET(S, m_MouseColour),
                                    sizeof(CColor), 0, kPropertyShown, 255, 255, 255, 255, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CBoolProperty("Mouse Party/Disable On Color Lock",
                                      PROPERTY_OFFSET(S, m_bDisableOnLock), 1, 0, kPropertyShown, 1,
                                      nullptr));
  info->AddProperty(new CBoolProperty("Mouse Party/Hide On Color Lock", PROPERTY_OFFSET(S, m_bHideOnLock), 1,
                                      0, kPropertyShown, 1, nullptr));
}

IMPLEMENT_CLASS(CPropButtonMousePartySelector, 3.0f, &CPropButtonMousePartySelector::RegisterProperties);
