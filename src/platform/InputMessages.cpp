/*
 * Registers the engine's input, idle and sound message types by name and hands out the resulting
 * numbers. All of them are registered together on first use, which happens at the latest while
 * this translation unit's globals are set up, and the accessors read the stored result. The
 * typed-character message and the mouse index lookup build on those accessors.
 */
#include "platform/InputMessages.h"

#include "platform/Keyboard.h"

namespace {

struct MessageTypes {
  uint32_t keyDown, keyUp, mouseDown, mouseUp, mouseMoved, mouseWheel, mouseDouble;
  uint32_t characterTyped, doIdle, playSound;
};

// One function fixes the order of the engine's names, whatever order files load in.
const MessageTypes& Types() {
  // The static is initialised once, by whichever call comes first, so an accessor used by another
  // global's constructor still gets registered numbers. A new name belongs at the end, or the
  // later ones change their place in the order.
  static const MessageTypes types = [] {
    MessageTypes t;
    t.keyDown = RegisterMessageType("CKeyDownMessage");
    t.keyUp = RegisterMessageType("CKeyUpMessage");
    t.mouseDown = RegisterMessageType("CMouseDownMessage");
    t.mouseUp = RegisterMessageType("CMouseUpMessage");
    t.mouseMoved = RegisterMessageType("CMouseMovedMessage");
    t.mouseWheel = RegisterMessageType("CMouseWheelMovedMessage");
    t.mouseDouble = RegisterMessageType("CMouseDoubleClickedMessage");
    t.characterTyped = RegisterMessageType("CCharacterTypedMessage");
    t.doIdle = RegisterMessageType("CDoIdleProcessingMessage");
    t.playSound = RegisterMessageType("CPlaySoundMessage");
    return t;
  }();
  return types;
}

// Its value is of no interest; initialising it forces the registration even if no accessor is
// called.
const bool g_Registered = (Types(), true);

}  // namespace

uint32_t KeyDownMessageType() { return Types().keyDown; }
uint32_t KeyUpMessageType() { return Types().keyUp; }
uint32_t MouseDownMessageType() { return Types().mouseDown; }
uint32_t MouseUpMessageType() { return Types().mouseUp; }
uint32_t MouseMovedMessageType() { return Types().mouseMoved; }
uint32_t MouseWheelMovedMessageType() { return Types().mouseWheel; }
uint32_t MouseDoubleClickedMessageType() { return Types().mouseDouble; }
uint32_t CharacterTypedMessageType() { return Types().characterTyped; }

CCharacterTypedMessage::CCharacterTypedMessage(uint32_t character)
    : CMessage(CharacterTypedMessageType()),
      m_Character(character),
      m_Modifiers(GetKeyboard()->GetModifierState()) {}
uint32_t DoIdleProcessingMessageType() { return Types().doIdle; }
uint32_t PlaySoundMessageType() { return Types().playSound; }

// The type number is checked before each cast, as only then is the message known to have that
// class. Wheel messages, other types and null give -1.
int32_t GetMessageMouseIndex(CMessage* message) {
  if (message == nullptr) return -1;
  const uint32_t type = message->GetType();
  if (type == MouseDownMessageType())
    return static_cast<int32_t>(static_cast<CMouseDownMessage*>(message)->m_Extra);
  if (type == MouseUpMessageType())
    return static_cast<int32_t>(static_cast<CMouseUpMessage*>(message)->m_Extra);
  if (type == MouseMovedMessageType())
    return static_cast<int32_t>(static_cast<CMouseMovedMessage*>(message)->m_Extra);
  if (type == MouseDoubleClickedMessageType())
    return static_cast<int32_t>(static_cast<CMouseDoubleClickedMessage*>(message)->m_Extra);
  return -1;
}
