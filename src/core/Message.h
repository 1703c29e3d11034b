// Broadcast messages. A message class is known at run time by the type number that the
// type registry hands out for its class name; code compares numbers, never the values.
// Handlers join one program-wide list when constructed and leave it when destroyed; a
// broadcast offers a message to every handler in list order.
#pragma once

#include <cstdint>
#include <vector>

class CMessage {
 public:
  explicit CMessage(uint32_t type) : m_Type(type) {}
  virtual ~CMessage() = default;

  uint32_t GetType() const { return m_Type; }

  uint32_t m_Type;        // registered type number of the message's class
  int32_t m_Handled = 0;  // receivers may set it
};

// The index of the class name in the registry of message types, appended when new. Numbers
// are handed out from 0 in the order of first registration.
uint32_t RegisterMessageType(const char* className);

class CMessageHandler {
 public:
  CMessageHandler();
  virtual ~CMessageHandler();
  CMessageHandler(const CMessageHandler&) = delete;
  CMessageHandler& operator=(const CMessageHandler&) = delete;

  virtual bool HandleMessage(CMessage& message) = 0;
};

// Handler pointers in the order they were constructed.
class CMessageHandlerList {
 public:
  CMessageHandlerList() = default;
  CMessageHandlerList(const CMessageHandlerList&) = delete;
  CMessageHandlerList& operator=(const CMessageHandlerList&) = delete;

  void Add(CMessageHandler* handler);
  // Removes the first entry equal to handler; the others keep their order.
  void Remove(CMessageHandler* handler);
  uint32_t GetCount() const { return static_cast<uint32_t>(m_Handlers.size()); }
  CMessageHandler* GetAt(uint32_t index) const {
    return index < m_Handlers.size() ? m_Handlers[index] : nullptr;
  }

 private:
  std::vector<CMessageHandler*> m_Handlers;
};

// Built on first use.
CMessageHandlerList& GetMessageHandlerList();

// Offers the message to every handler; true when at least one answered true.
bool SendMessageToHandlers(CMessage& message);
