/*
 * Shows a message box through SDL, or answers for the user when none can be shown. PortMessageBox
 * first copies the box to standard error, then lets an installed sink answer, then falls back to
 * the default button if there is no display. Only after that does it wrap the text to the screen
 * width, convert it from Windows-1252 to UTF-8 and wait for a click. The sink is the only state
 * kept between calls.
 */
#include "port/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

#include "port/Termination.h"

namespace port {

namespace {

MessageBoxSink g_Sink = nullptr;

bool IsHeadlessDriver(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool HasDisplay() {
  // The environment variable is checked as well because SDL names no current driver until its
  // video part is initialised.
  if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER")) || IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    return false;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != 0) || (wayland != nullptr && *wayland != 0);
}

// SDL wants UTF-8; the engine's 8-bit text is Windows-1252.
std::string Cp1252ToUtf8(const char* text) {
  std::string out;
  // No table entry exceeds 0xFFFF, so three bytes are enough: the euro byte 0x80 becomes U+20AC
  // and then E2 82 AC. The text must not be null; PortMessageBox replaces null beforehand.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    uint32_t c = Cp1252ToUnicode(*p);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// An estimate of the average width of a character in the boxes' font, in pixels.
const int kBoxCharacterWidth = 7;

// Expects a line without breaks and a maxColumns of at least 1; with 0, a word could never move
// start forward and the loop would not end.
std::string WrapLine(const std::string& line, size_t maxColumns) {
  std::string out;
  size_t start = 0;
  while (line.size() - start > maxColumns) {
    size_t end = start + maxColumns;  // first character that does not fit
    // The search includes the first character that does not fit, so a word that exactly fills the
    // line stays whole: "hello world" at 5 columns finds the blank at 5 and gives "hello" and
    // "world".
    size_t blank = line.find_last_of(' ', end);
    size_t last =
        blank == std::string::npos || blank <= start ? std::string::npos : line.find_last_not_of(' ', blank);
    // Fails when only blanks precede the break, which would otherwise produce an empty line.
    if (last != std::string::npos && last >= start) {
      out.append(line, start, last + 1 - start);
      out += '\n';
      start = line.find_first_not_of(' ', blank);
      if (start == std::string::npos) return out;
      continue;
    }
    // Searching from end - 1 lets the separator stay on its line: "/usr/share/games" at 8 columns
    // gives "/usr/", "share/" and "games". A separator at start itself is not used.
    size_t cut = line.find_last_of("/\\", end - 1);
    cut = cut != std::string::npos && cut > start ? cut + 1 : end;
    out.append(line, start, cut - start);
    out += '\n';
    start = cut;
  }
  out.append(line, start, std::string::npos);
  return out;
}

}  // namespace

std::string WrapMessageText(const std::string& text, size_t maxColumns) {
  if (maxColumns == 0) return text;
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    out +=
        WrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), maxColumns);
    if (end == std::string::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

// A width of 1920 gives 1152 pixels and so 164 columns. An unknown width counts as 1024, which
// gives 87.
size_t MessageBoxColumns(int displayWidth) {
  if (displayWidth <= 0) displayWidth = 1024;
  size_t columns = static_cast<size_t>(displayWidth) * 6 / 10 / kBoxCharacterWidth;
  return columns < 20 ? 20 : columns;
}

// The five bytes that Windows-1252 leaves undefined, such as 0x81, map to their own number, so
// each byte yields a character.
uint32_t Cp1252ToUnicode(unsigned char c) {
  static const uint16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

int DefaultMessageBoxAnswer(uint32_t type) {
  switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

int PortMessageBox(const char* title, const char* text, uint32_t type, void* owner) {
  if (title == nullptr) title = "";
  if (text == nullptr) text = "";
  std::fprintf(stderr, "[%s]\n%s\n", title, text);
  // Flushed now because the box may block for a long time.
  std::fflush(stderr);
  if (g_Sink != nullptr) {
    return g_Sink(title, text, type);
  }
  if (!HasDisplay()) {
    return DefaultMessageBoxAnswer(type);
  }

  std::string utf8Title = Cp1252ToUtf8(title);
  SDL_DisplayMode desktop{};
  int displayWidth = SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? desktop.w : 0;
  // Breaks go in before the conversion: columns are counted in characters, not bytes.
  std::string utf8Text = Cp1252ToUtf8(WrapMessageText(text, MessageBoxColumns(displayWidth)).c_str());
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  // The icon field is compared whole, because MB_ICONWARNING (0x30) also contains the bit of
  // MB_ICONERROR (0x10).
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;

  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  switch (type & 0xF) {
    case MB_OKCANCEL:
      // The button ids are the Windows results themselves, so SDL's answer needs no translation.
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      break;
    case MB_YESNO:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
      break;
    case MB_YESNOCANCEL:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      // No has no key of its own here, because Escape means Cancel.
      buttons[count++] = {0, IDNO, "No"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      break;
    default:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          IDOK, "OK"};
      break;
  }
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = static_cast<SDL_Window*>(owner);
  data.title = utf8Title.c_str();
  data.message = utf8Text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int answer = 0;
  InstallTerminationHandlers();
  NoteMessageBoxWaiting(true);
  const int shown = SDL_ShowMessageBox(&data, &answer);
  // Cleared before the result is examined, so a failed box does not leave the mark set.
  NoteMessageBoxWaiting(false);
  // SDL answers -1 when the box is closed without a button.
  if (shown != 0 || answer < 0) {
    return DefaultMessageBoxAnswer(type);
  }
  return answer;
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
  MessageBoxSink previous = g_Sink;
  g_Sink = sink;
  return previous;
}

}  // namespace port
