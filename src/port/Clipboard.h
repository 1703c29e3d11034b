// The system clipboard for text, with an in-process store for other formats and for
// when no display is there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

// Text is UTF-8 at this boundary; callers convert from and to their own encodings.
bool SetClipboardUtf8(const std::string& text);
std::string GetClipboardUtf8();
bool ClipboardHasText();

// Any other named format, kept in this process only.
void SetClipboardData(const std::string& format, const std::vector<uint8_t>& data);
bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data);

// Grows with every change this process makes, so a reader can keep what it built from the
// contents until the next change. Text another program puts there is not counted.
uint32_t GetClipboardChangeCount();

}  // namespace port
