// The system clipboard. On X11 the port owns the CLIPBOARD selection itself while this
// program holds a copy, so private formats travel between running copies and other programs
// read the text; elsewhere (Wayland, no display) text goes through SDL and private formats
// stay in this process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

// Text is UTF-8 at this boundary; callers convert from and to their own encodings.
bool SetClipboardUtf8(const std::string& text);
std::string GetClipboardUtf8();
// Plain text: text that comes with one of the program's registered formats is that
// format's text form, not text of its own.
bool ClipboardHasText();

// Names a private format of this program, as the system's format registration does.
void RegisterClipboardFormat(const std::string& format);
// Replaces the contents with one private format and the text other programs read meanwhile.
void SetClipboardObject(const std::string& format, const std::vector<uint8_t>& data,
                        const std::string& utf8Text);
// Adds a private format to what this program holds.
void SetClipboardData(const std::string& format, const std::vector<uint8_t>& data);
bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data);

// Grows with every change this process makes, and on X11 whenever another program takes the
// clipboard, so a reader can keep what it built from the contents until the next change.
uint32_t GetClipboardChangeCount();

// Answers other programs' requests for what this program holds; the message pump calls it.
void PumpClipboard();

}  // namespace port
