// Named formats on the clipboard. "Text" (any case) is 8-bit Windows-1252 text with its
// terminating zero and "UnicodeText" UTF-16 text with its two-byte terminator: both go to the
// desktop's text clipboard (UTF-8 at the port), so other programs see them. Every other name
// is a private format: on X11 other running copies read it, elsewhere only this process.
// Putting data empties the clipboard first, as the system's clipboard does, so only the last
// format put is held.
#pragma once

#include <cstdint>

void PutClipboardData(const char* format, const void* bytes, uint32_t size);
// A private format whose bytes are Windows-1252 text: other programs read that text while this
// program holds it (between running copies the format itself travels too).
void PutClipboardTextFormat(const char* format, const void* bytes, uint32_t size);
// Names a private format, as the system's registration of a clipboard format does; its text
// form then never counts as text of its own.
void RegisterClipboardFormat(const char* format);
// The held block of the format (size set to its byte count), or null (size 0) when the
// clipboard holds no such format. The block stays valid until the next read; each read frees
// the block before it.
const uint8_t* GetClipboardData(const char* format, uint32_t* size);
// Grows with every change this process makes to the clipboard (text or another format).
uint32_t GetClipboardChangeCount();
