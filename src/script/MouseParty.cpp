/*
 * Holds the installed mouse party and reads the mouse index out of mouse messages.
 */
#include "script/MouseParty.h"

#include "platform/InputMessages.h"

namespace {
CMouseParty g_EmptyParty;
// Never null: SetMouseParty swaps null for the empty party, so callers can use GetMouseParty
// without a check.
CMouseParty* g_pParty = &g_EmptyParty;
}  // namespace

CMouseParty* GetMouseParty() { return g_pParty; }
void SetMouseParty(CMouseParty* party) { g_pParty = party ? party : &g_EmptyParty; }

// The type comparison must precede each static_cast, which does no checking itself. A null message
// gives -1.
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
