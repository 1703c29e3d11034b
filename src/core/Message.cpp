/*
 * Keeps two program-wide lists, message type names and live handlers, each built on first use so
 * that static initialisers may call in any order. A type number is a name's index, so names are
 * never removed or reordered. Handlers add and remove themselves, and a broadcast walks the list.
 */
#include "core/Message.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>& MessageTypeRegistry() {
  static std::vector<std::string> s_Names;
  return s_Names;
}

}  // namespace

uint32_t RegisterMessageType(const char* className) {
  std::vector<std::string>& names = MessageTypeRegistry();
  const char* name = className ? className : "";
  // Registering "A", "B", "A" answers 0, 1, 0; a null name counts as the empty one.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<uint32_t>(i);
  }
  names.emplace_back(name);
  return static_cast<uint32_t>(names.size() - 1);
}

void CMessageHandlerList::Add(CMessageHandler* handler) { m_Handlers.push_back(handler); }

void CMessageHandlerList::Remove(CMessageHandler* handler) {
  for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it) {
    if (*it == handler) {
      m_Handlers.erase(it);
      return;
    }
  }
}

CMessageHandlerList& GetMessageHandlerList() {
  static CMessageHandlerList s_List;
  return s_List;
}

CMessageHandler::CMessageHandler() { GetMessageHandlerList().Add(this); }

CMessageHandler::~CMessageHandler() { GetMessageHandlerList().Remove(this); }

bool SendMessageToHandlers(CMessage& message) {
  CMessageHandlerList& list = GetMessageHandlerList();
  bool handled = false;
  // A handler may leave the list while it handles the message; walk by index.
  for (uint32_t i = 0; i < list.GetCount(); ++i) {
    CMessageHandler* handler = list.GetAt(i);
    // A true answer does not stop the walk; later handlers still get the message.
    if (handler->HandleMessage(message)) handled = true;
  }
  return handled;
}
