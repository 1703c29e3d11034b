// Input and notification messages. Each class sets its registered type in its
// constructor; code compares a message's type with the number registered for a class
// name, never with a fixed value.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "core/Message.h"

struct CMessagePoint {
  int32_t x, y;
};

// The engine's message names, registered when the library loads in this order.
uint32_t KeyDownMessageType();
uint32_t KeyUpMessageType();
uint32_t MouseDownMessageType();
uint32_t MouseUpMessageType();
uint32_t MouseMovedMessageType();
uint32_t MouseWheelMovedMessageType();
uint32_t MouseDoubleClickedMessageType();
uint32_t CharacterTypedMessageType();
uint32_t DoIdleProcessingMessageType();
uint32_t PlaySoundMessageType();

class CKeyDownMessage : public CMessage {
 public:
  explicit CKeyDownMessage(uint32_t key) : CMessage(KeyDownMessageType()), m_Key(key) {}
  uint32_t m_Key;
};

class CKeyUpMessage : public CMessage {
 public:
  explicit CKeyUpMessage(uint32_t key) : CMessage(KeyUpMessageType()), m_Key(key) {}
  uint32_t m_Key;
};

class CMouseMessage : public CMessage {
 public:
  CMouseMessage(uint32_t type, uint32_t buttons, CMessagePoint point)
      : CMessage(type), m_Buttons(buttons), m_X(point.x), m_Y(point.y) {}
  uint32_t m_Buttons;
  int32_t m_X, m_Y;
};

class CMouseDownMessage : public CMouseMessage {
 public:
  CMouseDownMessage(uint32_t button, CMessagePoint point, uint32_t extra = 0)
      : CMouseMessage(MouseDownMessageType(), button, point), m_Extra(extra) {}
  uint32_t m_Extra;
};

class CMouseUpMessage : public CMouseMessage {
 public:
  CMouseUpMessage(uint32_t button, CMessagePoint point, uint32_t extra = 0)
      : CMouseMessage(MouseUpMessageType(), button, point), m_Extra(extra) {}
  uint32_t m_Extra;
};

class CMouseMovedMessage : public CMouseMessage {
 public:
  CMouseMovedMessage(uint32_t buttons, CMessagePoint point, CMessagePoint previous)
      : CMouseMessage(MouseMovedMessageType(), buttons, point),
        m_PreviousX(previous.x),
        m_PreviousY(previous.y) {}
  int32_t m_PreviousX, m_PreviousY;
  uint32_t m_Extra = 0;  // the mouse-party index of the mouse that moved
};

class CMouseWheelMovedMessage : public CMouseMessage {
 public:
  CMouseWheelMovedMessage(uint32_t buttons, CMessagePoint point, int32_t steps)
      : CMouseMessage(MouseWheelMovedMessageType(), buttons, point), m_WheelSteps(steps) {}
  int32_t m_WheelSteps;
};

class CMouseDoubleClickedMessage : public CMouseMessage {
 public:
  CMouseDoubleClickedMessage(uint32_t buttons, CMessagePoint point, uint32_t extra = 0, uint8_t flag = 0)
      : CMouseMessage(MouseDoubleClickedMessageType(), buttons, point), m_Extra(extra), m_Flag(flag) {}
  uint32_t m_Extra;
  uint8_t m_Flag;
};

class CCharacterTypedMessage : public CMessage {
 public:
  // Without modifiers given, those held now.
  explicit CCharacterTypedMessage(uint32_t character);
  CCharacterTypedMessage(uint32_t character, uint32_t modifiers)
      : CMessage(CharacterTypedMessageType()), m_Character(character), m_Modifiers(modifiers) {}
  uint32_t m_Character;
  uint32_t m_Modifiers;  // CKeyboard::MODIFIER_ bits held when the character was typed
};

class CDoIdleProcessingMessage : public CMessage {
 public:
  CDoIdleProcessingMessage() : CMessage(DoIdleProcessingMessageType()) {}
};

class CPlaySoundMessage : public CMessage {
 public:
  explicit CPlaySoundMessage(const DString& name) : CMessage(PlaySoundMessageType()), m_SoundName(name) {}
  explicit CPlaySoundMessage(const char* name) : CMessage(PlaySoundMessageType()), m_SoundName(name) {}
  DString m_SoundName;
};

// The mouse-party index a mouse message carries (0, or -1 while the party is on, for the system
// mouse); -1 for other messages.
int32_t GetMessageMouseIndex(CMessage* message);

// A handler bound to one member operation of an owner and one message type (or any).
template <typename Owner>
class CMemberMessageHandler : public CMessageHandler {
 public:
  using Operation = bool (Owner::*)(CMessage& message);
  static constexpr uint32_t kAnyType = 0xFFFFFFFF;

  CMemberMessageHandler(Owner* owner, Operation operation, uint32_t type)
      : m_pOwner(owner), m_Operation(operation), m_Type(type) {}

  bool HandleMessage(CMessage& message) override {
    if (m_Type != kAnyType && m_Type != message.GetType()) return false;
    return (m_pOwner->*m_Operation)(message);
  }

 private:
  Owner* m_pOwner;
  Operation m_Operation;
  uint32_t m_Type;
};
