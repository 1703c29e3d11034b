// Text from outside the engine's own files: UTF-8 decoding and the Windows-1252 code page
// of the engine's 8-bit text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Code points of the text; a broken sequence gives U+FFFD and skips one byte.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

// The Windows-1252 byte of a code point, -1 when the code page has none.
int32_t UnicodeToCp1252(uint32_t code);
