/*
 * Maps virtual keys to engine key codes through a small table, with Tab decided by the live state
 * of the Ctrl keys.
 */
#include "core/KeyTranslation.h"

#include "core/InputQueries.h"

uint32_t TranslateVirtualKey(uint32_t virtualKey) {
  constexpr uint32_t kLeftControlSlot = 29;
  constexpr uint32_t kRightControlSlot = 256 + 29;
  struct KeyCode {
    uint32_t virtualKey, engineKey;
  };
  static const KeyCode kKeyCodes[] = {
      {33, 7},   {34, 15},  {35, 14},  {36, 5},   {37, 11},  {38, 6},   {39, 12},
      {40, 10},  {45, 16},  {46, 17},  {112, 19}, {113, 30}, {115, 20}, {116, 2},
      {117, 28}, {118, 21}, {119, 23}, {120, 29}, {121, 25}, {122, 26},
  };
  // These bounds are Tab and the table's largest entry; gaps between them, such as 114, fall
  // through to the final 0.
  if (virtualKey < 9 || virtualKey > 122) return 0;
  if (virtualKey == 9) {
    return IsInputKeyDown(kLeftControlSlot) || IsInputKeyDown(kRightControlSlot) ? 9 : 0;
  }
  for (const KeyCode& code : kKeyCodes) {
    if (code.virtualKey == virtualKey) return code.engineKey;
  }
  return 0;
}
