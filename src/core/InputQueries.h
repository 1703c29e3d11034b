// The keyboard and mouse as the code below the input layer reads them. The input layer
// installs its answers at program load; a query before that is a fatal error naming the hook.
#pragma once

#include <cstdint>

using KeyDownQuery = bool (*)(uint32_t key);
using MousePositionQuery = void (*)(int32_t* pX, int32_t* pY);
void SetInputQueries(KeyDownQuery keyDown, MousePositionQuery mousePosition);

// key: the keyboard's key slot.
bool IsInputKeyDown(uint32_t key);
void GetInputMousePosition(int32_t* pX, int32_t* pY);
