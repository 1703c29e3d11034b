/*
 * Implements a polygon button that reacts to the mouse and to keys, with optional radio groups,
 * scripted conditions, sounds, sequences and text. HandleMessage only notes input in flags and key
 * latches; Update then calls UpdateState, which compares them with the previous update, changes
 * the state, and plays sounds and runs statements. A state change marks the old look at once and
 * asks for a redraw, and Update marks the new look at its end. Draw picks fill, sequence
 * placement, font and text from the state that UpdateState left behind. StartScript has to put the
 * button in kNotStarted first, so that the first Update can choose the opening state.
 */
#include "script/PropButton.h"

#include <cctype>
#include <cmath>

#include "blit/ColorProperty.h"
#include "core/InputQueries.h"
#include "core/Message.h"
#include "frame/DirtyRectFrame.h"
#include "frame/ProxyFrame.h"
#include "frame/SequenceList.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/JustificationList.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "platform/InputMessages.h"
#include "platform/ScreenFrame.h"
#include "platform/sound/AudioObjects.h"
#include "script/ExpressionValue.h"
#include "script/HelpTextDisplay.h"
#include "script/PropPlugins.h"
#include "script/PropSequencePlayer.h"
#include "script/PropServices.h"
#include "script/Script.h"
#include "script/ScriptWorld.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

const CColor kWhite = CColor::CColorRGBA(255, 255, 255, 255);

// The expression must not be null. Callers test that first, because the meaning of an unset
// expression differs: no invisible condition means visible, no disable condition means enabled.
bool EvaluateTruth(CExpression* expression, CProp* prop) {
  CExpressionValue value;
  CExpression::EvaluateForProp(expression, value, prop, 0.0f);
  return value.IsTrue();
}

void Run(CStatement* statement, CProp* prop) {
  // An event without a statement is null here and is passed over.
  if (statement) CStatement::ExecuteForProp(statement, prop, 0.0f);
}

void PlaySound(int32_t index) {
  // Index 0 stands for no sound.
  if (index != 0) GetAudioList().PlayAudio(index, CAudioPlayParams{1.0f, 1.0f});
}

FPoint MousePosition() {
  int32_t x = 0, y = 0;
  GetInputMousePosition(&x, &y);
  return FPoint{static_cast<float>(x), static_cast<float>(y)};
}

struct RadioRelease {
  CPropButton* self;
};

// Skips props that are not buttons, the pressing button itself and buttons with another group
// name. Just those in kHeld are released, so a button that is merely hovered keeps its state and
// sequence.
bool ReleaseIfSameGroup(CProp* prop, void* user) {
  auto* self = static_cast<RadioRelease*>(user)->self;
  auto* other = dynamic_cast<CPropButton*>(prop);
  if (other == nullptr || other == self) return true;
  if (other->m_RadioGroup.Compare(self->m_RadioGroup) != 0) return true;
  if (other->GetState() == CPropButton::kHeld) other->ReleaseFromGroup();
  return true;
}

}  // namespace

CPropButton::CPropButton() {
  ConstructOwnProperties();
  // These colours repeat the defaults given in RegisterProperties; change both together.
  m_AttentionColour = CColor::CColorRGBA(0, 255, 0, 255);
  m_OverColour = CColor::CColorRGBA(255, 255, 255, 24);
  m_PressedColour = CColor::CColorRGBA(255, 255, 255, 24);
  m_DisabledColour = CColor::CColorRGBA(64, 64, 64, 255);
  // Comes after ConstructOwnProperties, so the current colour starts from the polygon colour as
  // constructed.
  m_CurrentColour = m_Color;
}

CPropButton::~CPropButton() { DestructOwnProperties(); }

bool CPropButton::IsVisible() { return m_pInvisibleIf == nullptr || !EvaluateTruth(m_pInvisibleIf, this); }

bool CPropButton::IsDisabled() { return m_pDisableIf != nullptr && EvaluateTruth(m_pDisableIf, this); }

void CPropButton::OnPressed() {
  PlaySound(m_PressSound);
  Run(m_pLeftPressed, this);
}

void CPropButton::OnReleased() {
  PlaySound(m_ReleaseSound);
  Run(m_pLeftReleased, this);
}

// The area is marked while m_State still has the old value, because the marking draw reads it. The
// new look is marked later, when Update sees m_bRedrawPending. Setting the same state again does
// nothing, so callers may repeat it every update without extra drawing.
void CPropButton::SetState(int32_t state) {
  if (state == m_State) return;
  MarkDirtyArea();
  m_State = state;
  m_bRedrawPending = 1;
}

void CPropButton::PlayFirstOf(int32_t first, int32_t second, int32_t third) {
  // The first non-zero index wins: (0, 7, 3) plays 7. If all are 0 the running sequence is
  // stopped, so callers that want to keep it must test before calling.
  const int32_t sequence = first != 0 ? first : (second != 0 ? second : third);
  if (sequence != 0)
    PlaySequenceForProp(this, sequence, -1, 0);
  else
    StopSequenceForProp(this);
}

// Puts the button back to normal without its release sound or release statement, since it was
// another button that was pressed. It is called from that button's update, so the new look waits
// for this button's own next Update.
void CPropButton::ReleaseFromGroup() {
  MarkDirtyArea();
  m_State = kNormal;
  m_bRedrawPending = 1;
  m_fAttentionPhase = 0.0f;
  PlayFirstOf(m_NormalSequence);
}

void CPropButton::ReleaseRadioGroup() {
  CScriptWorld* world = GetScriptWorld();
  if (world == nullptr) return;
  // Lives on the stack, which is enough because it is used just for the length of the visit.
  RadioRelease release{this};
  world->VisitTopLayoutProps(&ReleaseIfSameGroup, &release);
}

void CPropButton::StartScript() {
  CPropPolygonFilled::StartScript();
  // Update replaces this with kHeld or kNormal, provided UpdateState has not already moved the
  // button on.
  m_State = kNotStarted;
  m_bDownNow = m_bDownLast = 0;
  m_bHovered = ContainsPoint(MousePosition()) ? 1 : 0;
  m_bPressCaptured = m_bBeginRadioPressed;
  m_fHoverTime = m_fRetrigger = m_fAttentionPhase = 0.0f;
  // Drops key input left from before the start, so it cannot fire in the first update.
  for (KeyLatch& latch : m_Latches) latch = KeyLatch{};
  m_CurrentColour = m_Color;
}

// Nothing is acted on here: flags are stored and UpdateState looks for the change between two
// updates. An invisible button takes no input.
void CPropButton::HandleMessage(CMessage* message) {
  if (message == nullptr || !IsVisible()) return;
  const uint32_t type = message->GetType();
  if (type == CharacterTypedMessageType()) {
    // A key already taken by another receiver is ignored, so with two buttons on the same key the
    // first to get the message wins.
    if (message->m_Handled) return;
    const uint32_t character = static_cast<CCharacterTypedMessage*>(message)->m_Character;
    int key = -1;
    // 13, 27 and 32 are the character codes of Enter, Esc and Space. Each needs its own flag, and
    // the custom key cannot stand in for them: a custom key set to a space does not match.
    if (character == 13 && m_bKeyFlags[kKeyEnter])
      key = kKeyEnter;
    else if (character == 27 && m_bKeyFlags[kKeyEsc])
      key = kKeyEsc;
    else if (character == 32 && m_bKeyFlags[kKeySpace])
      key = kKeySpace;
    else if (!m_CustomKey.IsEmpty() && character != 13 && character != 27 && character != 32) {
      // The typed character is made into a one-letter string and compared without regard to case,
      // so a custom key of "a" also answers to "A".
      const char typed[2] = {static_cast<char>(character), 0};
      if (m_CustomKey.CompareNoCase(DString(typed)) == 0) key = kKeyCustom;
    }
    if (key >= 0) {
      // Only the release is latched. ApplyKeyLatches turns it into a mouse-like release in the
      // next update.
      m_Latches[key].m_bReleased = 1;
      message->m_Handled = 1;
    }
  } else if (type == MouseDownMessageType()) {
    if ((static_cast<CMouseMessage*>(message)->m_Buttons & 1) == 0) return;
    // Noted even when the mouse is elsewhere. A button pressed outside and dragged in then counts
    // as already down, and UpdateState sees no new press.
    m_bDownNow = 1;
    if (m_bHovered) message->m_Handled = 1;
  } else if (type == MouseUpMessageType()) {
    if ((static_cast<CMouseMessage*>(message)->m_Buttons & 1) == 0) return;
    m_bDownNow = 0;
    // The release is claimed only if the press was captured here and the mouse is still over the
    // button.
    if (m_bPressCaptured && m_bHovered) message->m_Handled = 1;
  }
}

// Rewrites the mouse flags so that a key goes through the same code as a click. For a latched
// Enter release it sets hovered, down before, not down now and captured. UpdateState then enters
// the button, runs the release actions and leaves it in kOver; if the mouse is elsewhere, the next
// update takes it back to kNormal.
void CPropButton::ApplyKeyLatches() {
  for (int key = 0; key < kKeyCount; ++key) {
    // Keys before kKeyCustom are switched by their flags, the custom one by having text.
    if (key < kKeyCustom ? m_bKeyFlags[key] == 0 : m_CustomKey.IsEmpty()) continue;
    KeyLatch& latch = m_Latches[key];
    if (latch.m_bPressed) {
      m_bHovered = m_bDownNow = m_bPressCaptured = 1;
      // Down now but not before is what UpdateState reads as a fresh press. The latch then moves
      // to held, so the next update does not see a second press.
      m_bDownLast = 0;
      latch.m_bPressed = 0;
      latch.m_bHeld = 1;
    } else if (latch.m_bHeld) {
      m_bHovered = m_bDownNow = m_bDownLast = m_bPressCaptured = 1;
    }
    if (latch.m_bReleased) {
      m_bHovered = m_bDownLast = m_bPressCaptured = 1;
      m_bDownNow = 0;
      latch.m_bHeld = latch.m_bReleased = 0;
    }
  }
}

void CPropButton::Update(float seconds) {
  // The base update comes first, so movement and sequences are current before the button tests the
  // mouse against its polygon.
  CPropPolygonFilled::Update(seconds);
  UpdateState(seconds);
  if (m_State == kNotStarted) {
    MarkDirtyArea();
    if (m_bBeginRadioPressed) {
      m_State = kHeld;
      // With all three indices 0, PlayFirstOf would stop whatever sequence is running, so it is
      // skipped then.
      if (m_PressedSequence != 0 || m_OverSequence != 0 || m_NormalSequence != 0)
        PlayFirstOf(m_PressedSequence, m_OverSequence, m_NormalSequence);
    } else {
      m_State = kNormal;
      m_fAttentionPhase = 0.0f;
      if (m_NormalSequence != 0) PlaySequenceForProp(this, m_NormalSequence, -1, 0);
    }
  }
  if (m_bRedrawPending) {
    MarkDirtyArea();
    // Cleared after the marking, because the marking draw can itself raise the flag when scripted
    // text differs from the plain text.
    m_bRedrawPending = 0;
  }
}

// The order of the steps decides what wins. Changes of visibility and enabling come first, and a
// hidden or disabled button returns early. Then the real mouse position is read, keys override it,
// switched-off input clears both, and a forced selection ends the update before hovering and
// pressing are looked at.
void CPropButton::UpdateState(float seconds) {
  const bool visible = IsVisible();
  const bool enabled = !IsDisabled();
  if (visible != (m_bLastVisible != 0) || enabled != (m_bLastEnabled != 0)) {
    // The old look's area: a button that has just gone invisible draws nothing, so it is
    // marked as it was last shown, or its picture would stay on the screen.
    m_bMarkingHiddenLook = m_bLastVisible && !visible ? 1 : 0;
    MarkDirtyArea();
    m_bMarkingHiddenLook = 0;
    // Changed between the two markings, because Draw reads m_bEnabled: the first marking covers
    // the old look, the second the new one.
    m_bEnabled = enabled ? 1 : 0;
    if (m_NormalSequence != 0) {
      SetSequenceForProp(this, m_NormalSequence, -1, 0);
      SetSequenceColourForProp(this, kWhite);
    }
    MarkDirtyArea();
    // Cloning needs a real change from disabled to enabled. m_bSeenOnce holds it back on the first
    // pass, when there is no earlier condition to compare with.
    if (m_bSeenOnce && !m_bLastEnabled && enabled && m_pCloneWhenEnabled != nullptr) {
      if (auto* clone = dynamic_cast<CProp*>(m_pCloneWhenEnabled->Clone())) {
        FPoint at;
        GetInitialPositionFloat(at);
        // Both positions are set, so the copy starts at the button's initial position whether or
        // not it carries a movement plug-in.
        clone->SetInitialPosition(at);
        clone->SetPosition(at);
        CScriptWorld* world = GetScriptWorld();
        // Each layer of that name gets its own copy; nobody takes it: it goes.
        if (world == nullptr || !world->AddToTopLayoutLayersNamed(clone, DString("effects"))) delete clone;
      }
    }
  }
  m_bLastVisible = visible ? 1 : 0;
  m_bLastEnabled = enabled ? 1 : 0;
  m_bSeenOnce = 1;
  if (!visible) return;

  if (!enabled) {
    // A disabled button falls back to kNormal without exit sound or exit statement, and drops out
    // of kHeld as well.
    if (m_State != kNormal) {
      MarkDirtyArea();
      m_State = kNormal;
      m_bRedrawPending = 1;
    }
    m_fAttentionPhase = 0.0f;
    // The normal sequence stands in for a missing disabled one, and either is tinted with the
    // disabled colour. With neither, Draw still fills the polygon in that colour.
    const int32_t sequence = m_DisabledSequence != 0 ? m_DisabledSequence : m_NormalSequence;
    if (sequence != 0) {
      SetSequenceForProp(this, sequence, -1, 0);
      m_CurrentColour = m_DisabledColour;
      SetSequenceColourForProp(this, m_DisabledColour);
    } else {
      StopSequenceForProp(this);
    }
    return;
  }

  m_bHovered = ContainsPoint(MousePosition()) ? 1 : 0;

  if (m_State == kNormal && m_pGetAttentionIf != nullptr && EvaluateTruth(m_pGetAttentionIf, this)) {
    m_fAttentionPhase += seconds * m_fPulseRate;
    // Equals the squared sine of the phase, so t swings smoothly from 0 to 1 and back while the
    // phase grows by pi. At the default rate of 8 one swing takes about 0.39 seconds.
    const float t = 1.0f - (0.5f * std::cos(2.0f * m_fAttentionPhase) + 0.5f);
    auto mix = [t](uint8_t from, uint8_t to) {
      // The difference is taken as a signed int, so a channel can also fall: from 200 to 100 at t
      // 0.25 it adds -25 and gives 175.
      return static_cast<uint8_t>(static_cast<int>(from) + static_cast<int>(std::lround((to - from) * t)));
    };
    m_CurrentColour = CColor::CColorRGBA(mix(m_Color.GetRed(), m_AttentionColour.GetRed()),
                                         mix(m_Color.GetGreen(), m_AttentionColour.GetGreen()),
                                         mix(m_Color.GetBlue(), m_AttentionColour.GetBlue()),
                                         mix(m_Color.GetAlpha(), m_AttentionColour.GetAlpha()));
  } else {
    m_CurrentColour = m_Color;
  }
  // Takes away the disabled tint that an earlier update may have left on the sequence.
  SetSequenceColourForProp(this, kWhite);

  // Has to follow the mouse test above, which would otherwise overwrite the hover that a key sets.
  ApplyKeyLatches();

  // Clearing after the latches makes switched-off input win over keys too. A key release latched
  // in the meantime is used up without running anything.
  if (!IsAllInputEnabled()) m_bHovered = m_bDownNow = m_bDownLast = m_bPressCaptured = 0;

  if (m_pForceStickySelect != nullptr) {
    // While this is true the button is kept in kHeld without press sound or press statement. Once
    // the expression is set it alone decides: a kHeld gained by a radio press is dropped in the
    // next update if it is false.
    if (EvaluateTruth(m_pForceStickySelect, this)) {
      SetState(kHeld);
      PlayFirstOf(m_PressedSequence, m_OverSequence, m_NormalSequence);
      return;
    }
    if (m_State == kHeld) {
      SetState(kNormal);
      PlayFirstOf(m_NormalSequence);
    }
  }

  // A held button ignores the mouse, so it neither enters, leaves nor releases. It gets out
  // through its radio group, the forced selection above, being disabled or a new start.
  if (m_State != kHeld) {
    if (m_bHovered) {
      m_fHoverTime += seconds;
      if (m_State == kNormal) {
        m_fHoverTime = 0.0f;
        // A press that was captured, dragged off and brought back with the button still down
        // resumes as kPressed, so letting go inside still runs the release actions.
        SetState(m_bPressCaptured ? kPressed : kOver);
        // Far above the default interval of 900000000, so the first hovering update with the
        // button up runs the mouse-over statement at once. From then on the time counts from 0:
        // with an interval of 0.5 the statement repeats after more than 0.5 seconds of hovering
        // have added up.
        m_fRetrigger = 8999999488.0f;
        PlayFirstOf(m_OverSequence, m_NormalSequence);
        PlaySound(m_EnterSound);
        Run(m_pMouseEnter, this);
      }
      if (!m_bDownNow) {
        SetState(kOver);
        m_fRetrigger += seconds;
        if (m_fRetrigger > m_fMouseOverRetrigger) {
          Run(m_pMouseOver, this);
          m_fRetrigger = 0.0f;
        }
      }
      if (!m_bDownLast && m_bDownNow) {
        SetState(kPressed);
        m_bPressCaptured = 1;
        if (!m_RadioGroup.IsEmpty()) {
          // The rest of the group is released and this button is held before OnPressed runs, so
          // the press statement already finds the group switched over. Being held, the button does
          // not reach the release branch when the mouse comes up.
          ReleaseRadioGroup();
          SetState(kHeld);
        }
        OnPressed();
        PlayFirstOf(m_PressedSequence, m_OverSequence, m_NormalSequence);
      } else if (m_bDownLast && !m_bDownNow) {
        PlayFirstOf(m_OverSequence, m_NormalSequence);
        // Without a captured press, as when the mouse went down elsewhere, only the sequence
        // changes and no release actions run.
        if (m_bPressCaptured) {
          OnReleased();
          m_bPressCaptured = 0;
          SetState(kOver);
        }
      }
    } else {
      m_fHoverTime = 0.0f;
      // Guards the exit actions, so they run once on leaving and not in every update spent
      // outside. The capture flag is left alone, which is what lets a dragged-off press resume.
      if (m_State == kOver || m_State == kPressed) {
        SetState(kNormal);
        m_fAttentionPhase = 0.0f;
        PlayFirstOf(m_NormalSequence);
        PlaySound(m_ExitSound);
        Run(m_pMouseExit, this);
      }
    }
  }
  // Must come last, since the press and release tests above compare this update with the one
  // before.
  m_bDownLast = m_bDownNow;
}

void CPropButton::Draw() {
  if (m_State == kNotStarted && m_NormalSequence != 0) PlaySequenceForProp(this, m_NormalSequence, -1, 0);
  // m_bMarkingHiddenLook lets the marking draw through although IsVisible is already false. In a
  // normal draw a hidden button still shows its tool tip, but nothing else.
  if (!m_bMarkingHiddenLook && !IsVisible()) {
    if (PropHasToolTip(this)) DrawToolTip();
    return;
  }
  // Uses the value stored by UpdateState instead of asking the condition again, so the old look
  // can still be drawn for marking after the condition has changed.
  const bool enabled = m_bEnabled != 0;
  m_ButtonText.Localize();
  m_DisplayedText = m_ButtonText.m_Localized.IsEmpty() ? m_ButtonText.m_Text : m_ButtonText.m_Localized;
  // A disabled text beats the scripted one. When it is empty, a disabled button still shows its
  // scripted text, or else its localized or plain text.
  if (!enabled && !m_DisabledButtonText.IsEmpty()) {
    m_DisplayedText = m_DisabledButtonText;
  } else if (m_pScriptedText != nullptr) {
    CExpressionValue value;
    CExpression::EvaluateForProp(m_pScriptedText, value, this, 0.0f);
    m_DisplayedText = value.GetText();
    // The comparison is with the plain text, not with what was shown last, so as long as the two
    // differ each draw asks for another marking in the next update.
    if (m_DisplayedText.Compare(m_ButtonText.m_Text) != 0) m_bRedrawPending = 1;
  }

  if (enabled) {
    if ((m_State == kNotStarted || m_State == kNormal) && m_bNormalFill)
      DrawFilled(m_CurrentColour);
    else if (m_State == kOver && m_bOverFill)
      DrawFilled(m_OverColour);
    else if ((m_State == kPressed || m_State == kHeld) && m_bPressedFill)
      DrawFilled(m_PressedColour);
  } else if (m_DisabledSequence == 0) {
    // Needs no fill flag, unlike the enabled states: a disabled button is filled whenever it has
    // no disabled sequence.
    DrawFilled(m_DisabledColour);
  }

  // Depends on the order of the state values. States above kOver draw the sequence once for each
  // placement switched on, so with all five off the press sequence does not appear.
  if (m_State <= kOver) {
    DrawSequenceForProp(this, nullptr);
  } else {
    const CRect& box = GetPolygonRef().GetBounds();
    // Whole-number halves, dropping the remainder: a box from 10 to 21 has its middle at 15.
    const float midX = static_cast<float>(box.left + (box.right - box.left) / 2);
    const float midY = static_cast<float>(box.top + (box.bottom - box.top) / 2);
    const struct {
      uint8_t on;
      FPoint at;
    } placements[] = {{m_bPressCentered, {0.0f, 0.0f}},
                      {m_bPressLeft, {static_cast<float>(box.left), midY}},
                      {m_bPressRight, {static_cast<float>(box.right), midY}},
                      {m_bPressAbove, {midX, static_cast<float>(box.top)}},
                      {m_bPressBelow, {midX, static_cast<float>(box.bottom)}}};
    for (const auto& placement : placements)
      if (placement.on) DrawSequenceForProp(this, &placement.at);
  }

  if (!m_DisplayedText.IsEmpty()) {
    int32_t fontIndex = m_NormalFont;
    CIntPair offset = m_NormalTextOffset;
    if (!enabled && m_DisabledFont != 0) {
      fontIndex = m_DisabledFont;
    } else if (m_State == kOver && m_fHoverTime >= m_fSecondsBeforeShowText) {
      fontIndex = m_OverFont;
      offset = m_OverTextOffset;
    } else if (m_State == kPressed || m_State == kHeld) {
      fontIndex = m_PressedFont;
      offset = m_PressedTextOffset;
    }
    CFont* font = GetFontList().GetAt(fontIndex);
    CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
    if (font != nullptr && target != nullptr) {
      FPoint position;
      GetPosition(position);
      const int32_t x = static_cast<int32_t>(position.x) + offset.x;
      const int32_t y = static_cast<int32_t>(position.y) + offset.y;
      const auto width = static_cast<int32_t>(m_MaxTextWidth);
      // Strictly greater here, while the font choice above accepts equality: at hover time 0 and
      // limit 0 the over font is already used but the help display is not.
      if (m_fHoverTime > m_fSecondsBeforeShowText && m_bPrintForHelpSystem) {
        if (CHelpTextDisplay* help = GetHelpTextDisplay())
          help->DrawText(font, x, y, m_DisplayedText, width, 2, m_Justification,
                         static_cast<int32_t>(m_HelpTopMargin));
      } else if (m_MaxTextWidth == 0xFFFFFFFFu) {
        // This value is the "No Limit" setting and turns into -1 in the signed width, so it must
        // be sorted out before the wrapping and clipping branches use that width.
        font->DrawText(target, x, y, m_DisplayedText, m_Justification, 0);
      } else if (m_bAllowWrapping) {
        font->DrawTextWrapped(target, x, y, m_DisplayedText, width, 2, m_Justification);
      } else {
        int32_t left = x;
        // Only the clip box moves; the text is still drawn from x with its own justification. For
        // x 300 and width 100 the box spans 250 to 350 with justification 1, 200 to 300 with 2 and
        // 300 to 400 otherwise. Its height is one point size, enough for a single line.
        if (m_Justification == 1)
          left = x - static_cast<int32_t>(m_MaxTextWidth / 2);
        else if (m_Justification == 2)
          left = x - width;
        CClippedProxyFrame clipped(target);
        clipped.SetClipRect(CRect{left, y, left + width, y + font->GetPointSize()});
        font->DrawText(&clipped, x, y, m_DisplayedText, m_Justification, 0);
      }
    }
  }
  // Drawn last so that the tool tip lies over the button's own fill, sequence and text.
  if (PropHasToolTip(this)) DrawToolTip();
}

void CPropButton::RegisterProperties(ClassInfo* info) {
  info->SetCategory("UI");
  using B = CPropButton;
  // These helpers fix the size and the flags for one kind of property. The size has to match the
  // member behind the offset, since a property is bound by offset and not by type.
  auto expression = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                                 CExpression::SGetClassInfo(), kPropertyShown));
  };
  auto statement = [info](const char* name, uint32_t offset, const char* help) {
    auto* property = new CObjectPointerProperty(name, offset, sizeof(CObject*), 0,
                                                CStatement::SGetClassInfo(), kPropertyShown);
    if (help) property->SetDescription(help);
    info->AddProperty(property);
  };
  auto flag = [info](const char* name, uint32_t offset, uint8_t value) {
    info->AddProperty(new CBoolProperty(name, offset, 1, 0, kPropertyShown, value, nullptr));
  };
  auto colour = [info](const char* name, uint32_t offset, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                       bool alpha) {
    auto* property = new CColorProperty(name, offset, sizeof(CColor), 0, kPropertyShown, r, g, b, a, nullptr);
    property->SetShowAlpha(alpha);
    info->AddProperty(property);
  };
  auto reference = [info](const char* name, uint32_t offset, VirtualArray* list, const char* defaultName) {
    info->AddProperty(
        new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, list, kPropertyShown, defaultName));
  };
  auto point = [info](const char* name, uint32_t offset) {
    info->AddProperty(new CIntPairProperty(name, offset, sizeof(CIntPair), 0, kPropertyShown, 0, 0, nullptr));
  };
  auto text = [info](const char* name, uint32_t offset, const char* help) {
    auto* property = new CStringProperty(name, offset, sizeof(DString), 0, kPropertyShown, "", nullptr);
    if (help) property->SetDescription(help);
    info->AddProperty(property);
  };

  info->AddProperty(CStringProperty::CLocalizedStringProperty(
      "Button Text", PROPERTY_OFFSET(B, m_ButtonText), sizeof(CStringPair), 0, kPropertyShown, "", nullptr));
  expression("Scripted Text", PROPERTY_OFFSET(B, m_pScriptedText));
  reference("Horizontal Justification", PROPERTY_OFFSET(B, m_Justification), &GetJustificationList(),
            "Justify Left");
  auto* maxWidth = new CUIntProperty("Max Text Width", "Pixels", PROPERTY_OFFSET(B, m_MaxTextWidth),
                                     sizeof(uint32_t), 0, kPropertyShown, 0xFFFFFFFFu, nullptr, 0, 800);
  maxWidth->AddNamedValue(0xFFFFFFFFu, "No Limit");
  info->AddProperty(maxWidth);
  flag("Allow Text Wrapping", PROPERTY_OFFSET(B, m_bAllowWrapping), 1);
  expression("Force Sticky Select When", PROPERTY_OFFSET(B, m_pForceStickySelect));
  flag("Normal/Normal Fill Polygon", PROPERTY_OFFSET(B, m_bNormalFill), 0);
  expression("Normal/Get Attention If", PROPERTY_OFFSET(B, m_pGetAttentionIf));
  info->AddProperty(CFloatPropertyWithUnits("Normal/Get Attention Pulse Rate", "pulses/second",
                                            PROPERTY_OFFSET(B, m_fPulseRate), sizeof(float), 0,
                                            kPropertyShown, 8.0f, nullptr, 0.0f, 100.0f, 0.1f));
  colour("Normal/Get Attention Color", PROPERTY_OFFSET(B, m_AttentionColour), 0, 255, 0, 255, true);
  reference("Normal/Normal Text Font", PROPERTY_OFFSET(B, m_NormalFont), &GetFontList(), nullptr);
  point("Normal/Normal Text Offset", PROPERTY_OFFSET(B, m_NormalTextOffset));
  reference("Normal/Normal Sequence", PROPERTY_OFFSET(B, m_NormalSequence), &GetSequenceList(), nullptr);
  colour("Over/Over Polygon Color", PROPERTY_OFFSET(B, m_OverColour), 255, 255, 255, 24, true);
  flag("Over/Over Fill Polygon", PROPERTY_OFFSET(B, m_bOverFill), 0);
  reference("Over/Mouse Over Text Font", PROPERTY_OFFSET(B, m_OverFont), &GetFontList(), nullptr);
  info->AddProperty(CFloatPropertyWithUnits("Over/Seconds Before Show Text", "seconds",
                                            PROPERTY_OFFSET(B, m_fSecondsBeforeShowText), sizeof(float), 0,
                                            kPropertyShown, 0.0f, nullptr, 0.0f, 3.0f, 0.1f));
  point("Over/Mouse Over Text Offset", PROPERTY_OFFSET(B, m_OverTextOffset));
  auto* help = new CBoolProperty("Over/Print For Help System", PROPERTY_OFFSET(B, m_bPrintForHelpSystem), 1,
                                 0, kPropertyShown, 0, nullptr);
  help->SetDescription("Use the printing style common to all text for the in game help.");
  info->AddProperty(help);
  info->AddProperty(new CUIntProperty("Over/Help System Top Margin", PROPERTY_OFFSET(B, m_HelpTopMargin),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 0));
  reference("Over/Over Sequence", PROPERTY_OFFSET(B, m_OverSequence), &GetSequenceList(), nullptr);
  statement(
      "Over/Mouse Over", PROPERTY_OFFSET(B, m_pMouseOver),
      "This is an event that will trigger when the mouse is over the button. It will happen At most every "
      "update depending on the 'Mouse Over Re-Trigger' setting.");
  info->AddProperty(CFloatPropertyWithUnits("Over/Mouse Over Re-Trigger", "seconds",
                                            PROPERTY_OFFSET(B, m_fMouseOverRetrigger), sizeof(float), 0,
                                            kPropertyShown, 900000000.0f, nullptr, 0.0f, 0.0f, 0.0f));
  colour("Press/Press Polygon Color", PROPERTY_OFFSET(B, m_PressedColour), 255, 255, 255, 24, true);
  flag("Press/Press Fill Polygon", PROPERTY_OFFSET(B, m_bPressedFill), 0);
  reference("Press/Mouse Pressed Text Font", PROPERTY_OFFSET(B, m_PressedFont), &GetFontList(), nullptr);
  point("Press/Mouse Pressed Text Offset", PROPERTY_OFFSET(B, m_PressedTextOffset));
  reference("Press/Press Sequence", PROPERTY_OFFSET(B, m_PressedSequence), &GetSequenceList(), nullptr);
  // The one placement that is on by default, so a new button draws its press sequence once.
  flag("Press/Press Sequence Centered", PROPERTY_OFFSET(B, m_bPressCentered), 1);
  flag("Press/Press Sequence Left", PROPERTY_OFFSET(B, m_bPressLeft), 0);
  flag("Press/Press Sequence Right", PROPERTY_OFFSET(B, m_bPressRight), 0);
  flag("Press/Press Sequence Above", PROPERTY_OFFSET(B, m_bPressAbove), 0);
  flag("Press/Pressver Sequence Below", PROPERTY_OFFSET(B, m_bPressBelow), 0);
  text("Press/Radio Button Group", PROPERTY_OFFSET(B, m_RadioGroup), nullptr);
  flag("Press/Begin Radio Pressed", PROPERTY_OFFSET(B, m_bBeginRadioPressed), 0);
  statement("Press/Mouse Left Pressed", PROPERTY_OFFSET(B, m_pLeftPressed), nullptr);
  reference("Press/Press Sound", PROPERTY_OFFSET(B, m_PressSound), &GetAudioList(), nullptr);
  // The indices 0, 1 and 2 must agree with kKeyEnter, kKeyEsc and kKeySpace, which HandleMessage
  // and ApplyKeyLatches use to read the same array.
  flag("Release/Enter Key Will Cause Release", PROPERTY_OFFSET(B, m_bKeyFlags[0]), 0);
  flag("Release/Esc Key Will Cause Release", PROPERTY_OFFSET(B, m_bKeyFlags[1]), 0);
  flag("Release/Space Key Will Cause Release", PROPERTY_OFFSET(B, m_bKeyFlags[2]), 0);
  text("Release/Custom Key That Will Cause Release", PROPERTY_OFFSET(B, m_CustomKey), nullptr);
  statement("Release/Mouse Left Released", PROPERTY_OFFSET(B, m_pLeftReleased), nullptr);
  reference("Release/Release Sound", PROPERTY_OFFSET(B, m_ReleaseSound), &GetAudioList(), nullptr);
  text("Disabled/Disabled Button Text", PROPERTY_OFFSET(B, m_DisabledButtonText),
       "This text will be shown when the button is disabled.\nNOTE: If empty the normal button text will be "
       "shown "
       "when disabled.");
  colour("Disabled/Disabled Color", PROPERTY_OFFSET(B, m_DisabledColour), 64, 64, 64, 255, false);
  reference("Disabled/Disabled Sequence", PROPERTY_OFFSET(B, m_DisabledSequence), &GetSequenceList(),
            nullptr);
  expression("Disabled/Disable If", PROPERTY_OFFSET(B, m_pDisableIf));
  reference("Disabled/Disabled Text Font", PROPERTY_OFFSET(B, m_DisabledFont), &GetFontList(), "!None");
  // Registered with the class info of CProp, in line with the cast to CProp that UpdateState makes
  // on the clone.
  info->AddProperty(new CObjectPointerProperty("Disabled/Clone Object When Enabled",
                                               PROPERTY_OFFSET(B, m_pCloneWhenEnabled), sizeof(CObject*), 0,
                                               CProp::SGetClassInfo(), kPropertyShown));
  statement("Enter/Mouse Enter", PROPERTY_OFFSET(B, m_pMouseEnter),
            "This is an event that will trigger each time the mouse enters the button.");
  reference("Enter/Enter Sound", PROPERTY_OFFSET(B, m_EnterSound), &GetAudioList(), nullptr);
  statement("Exit/Mouse Exit", PROPERTY_OFFSET(B, m_pMouseExit),
            "This is an event that will trigger each time the mouse exits the button.");
  reference("Exit/Exit Sound", PROPERTY_OFFSET(B, m_ExitSound), &GetAudioList(), nullptr);
  expression("Invisible If", PROPERTY_OFFSET(B, m_pInvisibleIf));
}

IMPLEMENT_CLASS(CPropButton, 3.0f, &CPropButton::RegisterProperties);
