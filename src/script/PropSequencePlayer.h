// What props ask of the sequence player that animates them. The player itself lives with the
// playfield's presentation code, which installs it; with none installed props play nothing.
#pragma once

#include <cstdint>

#include "core/MathTables.h"

class CColor;
class CProp;

struct PropSequencePlayerHooks {
  // Plays a sequence of the sequence list from its first frame; count -1 loops for ever.
  void (*play)(CProp* prop, int32_t sequence, int32_t count, uint32_t flags) = nullptr;
  // The same, keeping the position when the player already shows that sequence.
  void (*set)(CProp* prop, int32_t sequence, int32_t count, uint32_t flags) = nullptr;
  void (*setColour)(CProp* prop, const CColor& colour) = nullptr;
  void (*stop)(CProp* prop) = nullptr;
  // At the prop's position plus the offset (none: no offset).
  void (*draw)(CProp* prop, const FPoint* offset) = nullptr;
};

void SetPropSequencePlayerHooks(const PropSequencePlayerHooks& hooks);
const PropSequencePlayerHooks& GetPropSequencePlayerHooks();
void PlaySequenceForProp(CProp* prop, int32_t sequence, int32_t count, uint32_t flags);
void SetSequenceForProp(CProp* prop, int32_t sequence, int32_t count, uint32_t flags);
void SetSequenceColourForProp(CProp* prop, const CColor& colour);
void StopSequenceForProp(CProp* prop);
void DrawSequenceForProp(CProp* prop, const FPoint* offset);
