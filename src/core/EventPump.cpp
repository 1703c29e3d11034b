#include "core/EventPump.h"

namespace {

EventPump g_EventPump = nullptr;

}  // namespace

EventPump SetEventPump(EventPump pump) {
  EventPump previous = g_EventPump;
  g_EventPump = pump;
  return previous;
}

void PumpSystemEvents() {
  if (g_EventPump != nullptr) g_EventPump();
}
