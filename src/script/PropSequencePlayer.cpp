/*
 * Passes requests to animate a prop on to a sequence player through a table of function pointers.
 * The table is copied at installation, so the caller's struct may go afterwards, and a null entry
 * makes its forwarder call RequireHook first.
 */
#include "script/PropSequencePlayer.h"

#include "core/Hooks.h"

namespace {
PropSequencePlayerHooks g_Hooks;
}

void SetPropSequencePlayerHooks(const PropSequencePlayerHooks& hooks) {
  g_Hooks = hooks;
  // The play entry alone decides whether the player is noted as installed; a default table notes
  // it as absent.
  NoteHookInstalled("SetPropSequencePlayerHooks", hooks.play != nullptr);
}
const PropSequencePlayerHooks& GetPropSequencePlayerHooks() { return g_Hooks; }

void PlaySequenceForProp(CProp* prop, int32_t sequence, int32_t count, uint32_t flags) {
  if (!g_Hooks.play) RequireHook("SetPropSequencePlayerHooks");
  g_Hooks.play(prop, sequence, count, flags);
}
void SetSequenceForProp(CProp* prop, int32_t sequence, int32_t count, uint32_t flags) {
  if (!g_Hooks.set) RequireHook("SetPropSequencePlayerHooks");
  g_Hooks.set(prop, sequence, count, flags);
}
void SetSequenceColourForProp(CProp* prop, const CColor& colour) {
  if (!g_Hooks.setColour) RequireHook("SetPropSequencePlayerHooks");
  g_Hooks.setColour(prop, colour);
}
void StopSequenceForProp(CProp* prop) {
  if (!g_Hooks.stop) RequireHook("SetPropSequencePlayerHooks");
  g_Hooks.stop(prop);
}
void DrawSequenceForProp(CProp* prop, const FPoint* offset) {
  if (!g_Hooks.draw) RequireHook("SetPropSequencePlayerHooks");
  g_Hooks.draw(prop, offset);
}
