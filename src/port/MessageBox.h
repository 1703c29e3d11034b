// Message boxes. A copy of every box goes to standard error; with no display (or SDL's
// dummy video driver) boxes never block. Tests capture boxes through a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace port {

// Button sets and results keep the Windows numbering that callers compare against.
enum : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// A sink sees every box and answers for the user. Title and text are Windows-1252.
using MessageBoxSink = int (*)(const char* title, const char* text, uint32_t type);

// owner is the window the box belongs to (the SDL window behind the main window handle),
// or null for a box without owner. With a display the call waits for the user.
int PortMessageBox(const char* title, const char* text, uint32_t type, void* owner = nullptr);

// Returns the previous sink; null restores the real boxes.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// The Unicode character of a Windows-1252 byte (the engine's 8-bit text).
uint32_t Cp1252ToUnicode(unsigned char c);

// Text broken into lines of at most maxColumns characters, at blanks where there are any
// (after a '/' or '\\' in a long path, or anywhere in a word longer than a line).
// Line breaks already in the text stay. SDL shows a box's text as given, so a long text
// is broken before it goes there.
std::string WrapMessageText(const std::string& text, size_t maxColumns);
// The columns of a box's text on the current display: 60 % of its width.
size_t MessageBoxColumns(int displayWidth);

// The answer a box gives when nobody can click it: the default (first) button.
int DefaultMessageBoxAnswer(uint32_t type);

}  // namespace port
