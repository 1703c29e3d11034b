/*
 * Checks the table that turns virtual key codes into engine key codes, where 0 means no engine
 * key. One key, 9, also depends on keyboard state.
 */
#include "core/KeyTranslation.h"

#include <gtest/gtest.h>

#include "platform/Keyboard.h"

namespace {

TEST(KeyTranslation, EngineCodesOfVirtualKeys) {
  struct Case {
    uint32_t virtualKey, engineKey;
  } cases[] = {
      {33, 7},   {34, 15},  {35, 14},  {36, 5},   {37, 11}, {38, 6},          {39, 12},  {40, 10},  {45, 16},
      {46, 17},  {112, 19}, {113, 30}, {115, 20}, {116, 2}, {117, 28},        {118, 21}, {119, 23}, {120, 29},
      {121, 25}, {122, 26}, {114, 0},  {123, 0},  {8, 0},   {13, 0},          {27, 0},   {32, 0},   {16, 0},
      {17, 0},   {18, 0},   {65, 0},   {48, 0},   {0, 0},   {0xFFFFFFFFu, 0},
  };
  CKeyboard* keyboard = GetKeyboard();
  // The whole table must give the same answers with and without key 29 held.
  for (bool controlHeld : {false, true}) {
    if (controlHeld) keyboard->KeyDown(29);
    for (const Case& c : cases) EXPECT_EQ(TranslateVirtualKey(c.virtualKey), c.engineKey) << c.virtualKey;
    keyboard->KeyUp(29);
  }
  // 9 translates to itself while key 29 or key 285 is down and to 0 otherwise, so releasing the
  // key must take effect at once.
  EXPECT_EQ(TranslateVirtualKey(9), 0u);
  keyboard->KeyDown(29);
  EXPECT_EQ(TranslateVirtualKey(9), 9u);
  keyboard->KeyUp(29);
  keyboard->KeyDown(285);
  EXPECT_EQ(TranslateVirtualKey(9), 9u);
  keyboard->KeyUp(285);
  EXPECT_EQ(TranslateVirtualKey(9), 0u);
}

}  // namespace
