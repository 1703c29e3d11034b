/*
 * Stores and fetches clipboard blocks by format name. The name is first sorted into narrow text,
 * wide text or private; text kinds are converted to and from UTF-8 at the port, while private
 * blocks pass through as raw bytes. Reads hand out a pointer into one shared buffer, g_Held, which
 * the next read releases even if it finds nothing, so callers must copy what they want to keep.
 */
#include "core/ClipboardData.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/TextEncoding.h"
#include "port/Clipboard.h"

namespace {

// The last block read, freed by the next read and at exit.
std::vector<uint8_t> g_Held;

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
const uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The loop stops at the end of the shorter name, and the last comparison is true only when both
// ended together, so "Text" does not match "Texts".
bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

enum class Kind { kNarrowText, kWideText, kPrivate };

Kind KindOf(const char* format) {
  if (SameName(format, "Text")) return Kind::kNarrowText;
  if (SameName(format, "UnicodeText")) return Kind::kWideText;
  return Kind::kPrivate;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Returns the table position plus 0x80 for characters such as U+0178 (index 31, byte 0x9F), and -1
// where no byte exists.
int ToCp1252(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code < 0x100)) return int(code);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == code) return 0x80 + i;
  if (code >= 0x80 && code < 0xA0) return int(code);
  return -1;
}

uint32_t FromCp1252(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80]) return kHighControls[byte - 0x80];
  return byte;
}

// Takes over the block and returns its address. Shrinking may move the bytes, so it has to come
// before data() is taken. An empty block yields the address of a static zero byte, which lets
// callers tell an empty format from an absent one, reported as null.
const uint8_t* Hold(std::vector<uint8_t>&& block, uint32_t* size) {
  g_Held = std::move(block);
  g_Held.shrink_to_fit();
  if (size != nullptr) *size = uint32_t(g_Held.size());
  static const uint8_t s_Empty = 0;
  return g_Held.empty() ? &s_Empty : g_Held.data();
}

}  // namespace

void PutClipboardData(const char* format, const void* bytes, uint32_t size) {
  // A null pointer is accepted only together with size 0, which puts an empty block.
  if (format == nullptr || (bytes == nullptr && size != 0)) return;
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  switch (KindOf(format)) {
    case Kind::kNarrowText: {
      std::string utf8;
      // Ends at the first zero or at size, whichever comes first, so the terminator is optional.
      for (uint32_t i = 0; i < size && data[i] != 0; ++i) AppendUtf8(utf8, FromCp1252(data[i]));
      port::SetClipboardUtf8(utf8);
      break;
    }
    case Kind::kWideText: {
      std::string utf8;
      // Units are put together from single bytes, low byte first, so the caller's block needs no
      // alignment. An odd last byte is ignored.
      for (uint32_t i = 0; i + 1 < size; i += 2) {
        uint32_t code = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8;
        if (code == 0) break;
        // The low half takes up bytes i + 2 and i + 3, so both must lie inside the block before
        // they are read.
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < size) {
          const uint32_t low = uint32_t(data[i + 2]) | uint32_t(data[i + 3]) << 8;
          if (low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
          }
        }
        AppendUtf8(utf8, code);
      }
      port::SetClipboardUtf8(utf8);
      break;
    }
    case Kind::kPrivate:
      // Emptying the clipboard drops the desktop text too.
      port::SetClipboardObject(format, std::vector<uint8_t>(data, data + size), std::string());
      break;
  }
}

void PutClipboardTextFormat(const char* format, const void* bytes, uint32_t size) {
  // The two text names are refused here because they already have their own conversion in
  // PutClipboardData.
  if (format == nullptr || (bytes == nullptr && size != 0) || KindOf(format) != Kind::kPrivate) return;
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  std::string utf8;
  for (uint32_t i = 0; i < size && data[i] != 0; ++i) AppendUtf8(utf8, FromCp1252(data[i]));
  // The private block keeps all size bytes, while the text form beside it stops at the first zero.
  port::SetClipboardObject(format, std::vector<uint8_t>(data, data + size), utf8);
}

void RegisterClipboardFormat(const char* format) {
  if (format != nullptr && KindOf(format) == Kind::kPrivate) port::RegisterClipboardFormat(format);
}

const uint8_t* GetClipboardData(const char* format, uint32_t* size) {
  // Released before any check, so a pointer from an earlier read is dead even when this call
  // returns null.
  g_Held.clear();
  g_Held.shrink_to_fit();
  if (size != nullptr) *size = 0;
  if (format == nullptr) return nullptr;
  const Kind kind = KindOf(format);
  if (kind == Kind::kPrivate) {
    std::vector<uint8_t> block;
    if (!port::GetClipboardData(format, &block)) return nullptr;
    return Hold(std::move(block), size);
  }
  if (!port::ClipboardHasText()) return nullptr;
  const std::vector<uint32_t> codes = DecodeUtf8(port::GetClipboardUtf8());
  std::vector<uint8_t> block;
  if (kind == Kind::kNarrowText) {
    for (uint32_t code : codes) {
      const int byte = ToCp1252(code);
      // A character outside the code page becomes a question mark, so each code point still yields
      // one byte.
      block.push_back(byte < 0 ? uint8_t('?') : uint8_t(byte));
    }
    // The terminator counts towards the reported size: "A" followed by U+20AC gives 41 80 00, size
    // 3.
    block.push_back(0);
  } else {
    // Appends one UTF-16 unit low byte first, so 0x20AC is stored as AC 20.
    auto unit = [&](uint32_t u) {
      block.push_back(uint8_t(u));
      block.push_back(uint8_t(u >> 8));
    };
    for (uint32_t code : codes) {
      if (code >= 0x10000) {
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        unit(code);
      }
    }
    unit(0);
  }
  return Hold(std::move(block), size);
}

uint32_t GetClipboardChangeCount() { return port::GetClipboardChangeCount(); }
