#include "port/Clipboard.h"

#include <map>

#include <SDL.h>

namespace port {

namespace {
std::string g_Text;
bool g_HasText = false;
std::map<std::string, std::vector<uint8_t>> g_Formats;
uint32_t g_ChangeCount = 0;

bool SdlClipboardUsable() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentVideoDriver() != nullptr;
}
}  // namespace

bool SetClipboardUtf8(const std::string& text) {
  g_Text = text;
  g_HasText = true;
  g_Formats.clear();
  ++g_ChangeCount;
  if (SdlClipboardUsable()) {
    SDL_SetClipboardText(text.c_str());
  }
  return true;
}

std::string GetClipboardUtf8() {
  if (SdlClipboardUsable() && SDL_HasClipboardText()) {
    char* text = SDL_GetClipboardText();
    if (text != nullptr) {
      std::string result = text;
      SDL_free(text);
      if (!result.empty()) return result;
    }
  }
  return g_HasText ? g_Text : std::string();
}

bool ClipboardHasText() {
  return (SdlClipboardUsable() && SDL_HasClipboardText()) || (g_HasText && !g_Text.empty());
}

void SetClipboardData(const std::string& format, const std::vector<uint8_t>& data) {
  g_Formats[format] = data;
  ++g_ChangeCount;
}

bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data) {
  auto it = g_Formats.find(format);
  if (it == g_Formats.end()) return false;
  *data = it->second;
  return true;
}

uint32_t GetClipboardChangeCount() { return g_ChangeCount; }

}  // namespace port
