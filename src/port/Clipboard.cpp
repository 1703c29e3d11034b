/*
 * Keeps this process's own clipboard contents in shared globals and decides on each read whether
 * they or the desktop's contents answer. The Set functions change the globals and then call
 * Publish, which raises the change count and offers the contents through the X11 selection, or as
 * bare text through SDL when there is no selection or it declines. Readers ask the selection who
 * owns the clipboard; without one they go by SDL's text.
 */
#include "port/Clipboard.h"

#include <algorithm>
#include <map>
#include <set>

#include <SDL.h>

#include "port/X11Selection.h"

namespace port {

namespace {

// What this program holds: the text (plain, or a private format's text form) and the formats.
std::string g_Text;
// True after SetClipboardUtf8; false while g_Text is only the text form of a private format.
bool g_bPlainText = false;
std::map<std::string, std::vector<uint8_t>> g_Formats;
uint32_t g_ChangeCount = 0;
std::set<std::string> g_Registered;

bool SdlClipboardUsable() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentVideoDriver() != nullptr;
}

// The X11 selection while SDL's video runs on X11, else null.
X11Selection* Selection() { return SdlClipboardUsable() ? X11Selection::Get() : nullptr; }

void Publish() {
  ++g_ChangeCount;
  // Plain text is offered even when empty, but an object without a text form offers no text.
  const bool offersText = g_bPlainText || !g_Text.empty();
  if (X11Selection* selection = Selection()) {
    if (selection->Own(g_Text, offersText, g_Formats)) return;
  }
  if (SdlClipboardUsable()) SDL_SetClipboardText(g_Text.c_str());
}

std::string SdlText() {
  if (!SdlClipboardUsable() || !SDL_HasClipboardText()) return std::string();
  std::string result;
  if (char* text = SDL_GetClipboardText()) {
    result = text;
    SDL_free(text);
  }
  return result;
}

}  // namespace

bool SetClipboardUtf8(const std::string& text) {
  g_Text = text;
  g_bPlainText = true;
  g_Formats.clear();
  Publish();
  return true;
}

void SetClipboardObject(const std::string& format, const std::vector<uint8_t>& data,
                        const std::string& utf8Text) {
  g_Text = utf8Text;
  g_bPlainText = false;
  g_Formats.clear();
  g_Formats[format] = data;
  g_Registered.insert(format);
  Publish();
}

// Adds to the formats without clearing, so g_Text and g_bPlainText keep their values; data under
// the same name is replaced.
void SetClipboardData(const std::string& format, const std::vector<uint8_t>& data) {
  g_Formats[format] = data;
  g_Registered.insert(format);
  Publish();
}

void RegisterClipboardFormat(const std::string& format) { g_Registered.insert(format); }

std::string GetClipboardUtf8() {
  if (X11Selection* selection = Selection()) {
    if (selection->IsOwner()) return g_Text;
    std::vector<uint8_t> bytes;
    if (!selection->Fetch("UTF8_STRING", &bytes)) return std::string();
    return std::string(bytes.begin(), bytes.end());
  }
  std::string text = SdlText();
  if (!text.empty()) return text;
  return g_Text;
}

bool ClipboardHasText() {
  if (X11Selection* selection = Selection()) {
    if (selection->IsOwner()) return g_bPlainText && !g_Text.empty();
    std::vector<std::string> targets;
    if (!selection->GetTargets(&targets)) return false;
    bool text = false;
    for (const std::string& target : targets) {
      // One registered format settles the answer wherever it stands in the list: UTF8_STRING
      // followed by a registered name still gives false.
      if (g_Registered.count(target)) return false;  // another copy's object and its text form
      if (target == "UTF8_STRING") text = true;
    }
    return text;
  }
  const std::string sdl = SdlText();
  // Our own object's text form on the desktop's clipboard is no text of its own.
  if (!sdl.empty()) return !(!g_bPlainText && !g_Formats.empty() && sdl == g_Text);
  return g_bPlainText && !g_Text.empty();
}

bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data) {
  if (X11Selection* selection = Selection()) {
    if (!selection->IsOwner()) return selection->Fetch(format, data);
  } else if (!g_Formats.empty() && SdlClipboardUsable()) {
    // Text put there by another program since our copy replaced it.
    const std::string sdl = SdlText();
    // With g_Text "a", a desktop text "b" means the stored formats are out of date, while "a" or
    // no text at all lets the lookup go on.
    if (!sdl.empty() && sdl != g_Text) return false;
  }
  auto it = g_Formats.find(format);
  if (it == g_Formats.end()) return false;
  *data = it->second;
  return true;
}

uint32_t GetClipboardChangeCount() {
  const X11Selection* selection = X11Selection::GetIfOpen();
  // The sum moves when either part does, so readers should compare it for equality with the value
  // they kept.
  return g_ChangeCount + (selection ? selection->GetForeignChanges() : 0);
}

void PumpClipboard() {
  if (X11Selection* selection = X11Selection::GetIfOpen()) selection->Pump();
}

}  // namespace port
