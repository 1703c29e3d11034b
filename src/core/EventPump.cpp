/*
 * Keeps the installed pump in one pointer, returns the old one when it is replaced, and checks it
 * before calling.
 */
#include "core/EventPump.h"

#include "core/Hooks.h"

namespace {

EventPump g_EventPump = nullptr;

}  // namespace

EventPump SetEventPump(EventPump pump) {
  EventPump previous = g_EventPump;
  g_EventPump = pump;
  NoteHookInstalled("SetEventPump", pump != nullptr);
  return previous;
}

void PumpSystemEvents() {
  if (g_EventPump == nullptr) RequireHook("SetEventPump");
  g_EventPump();
}
