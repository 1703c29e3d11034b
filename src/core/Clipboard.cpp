/*
 * Moves text between the engine's strings and the port layer's UTF-8 clipboard. On the way out,
 * each UTF-16 unit or Windows-1252 byte becomes a code point and then UTF-8. On the way in, the
 * UTF-8 is decoded into a full list of code points first, because the choice between an 8-bit and
 * a UTF-16 result depends on all of them. No state is kept between calls.
 */
#include "core/Clipboard.h"

#include <cstdint>
#include <string>
#include <vector>

#include "port/Clipboard.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves a byte undefined (those
// pass through as the control characters of the same value).
const uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t FromCp1252(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80]) return kHighControls[byte - 0x80];
  return byte;
}

// The table is searched for its index, so U+20AC, found at 0, gives 0x80. Zero entries cannot
// match, since codes below 0x80 have returned by then. The answer -1 means the character has no
// 8-bit form.
int ToCp1252(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code < 0x100)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == code) return 0x80 + i;
  if (code >= 0x80 && code < 0xA0) return static_cast<int>(code);
  return -1;
}

// The length follows the size of the code: U+20AC needs three bytes and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes UTF-8 into code points; a broken sequence gives U+FFFD and skips one byte.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> codes;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t lead = static_cast<uint8_t>(text[i]);
    // A continuation byte or a lead of 0xF8 and above matches no pattern and gets -1, which marks
    // the sequence as broken.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    uint32_t code = extra == 0   ? lead
                    : extra == 1 ? (lead & 0x1F)
                    : extra == 2 ? (lead & 0x0F)
                                 : (lead & 0x07);
    // Testing the sign first keeps -1 out of the unsigned cast; the sum then rejects a sequence
    // cut off by the end of the text.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      uint8_t next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (!ok) {
      codes.push_back(0xFFFD);
      ++i;
      continue;
    }
    codes.push_back(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return codes;
}

}  // namespace

void SetClipboardText(const DString& text) {
  std::string utf8;
  uint32_t length = text.GetLength();
  if (text.IsWide()) {
    const uint16_t* units = reinterpret_cast<const uint16_t*>(text.GetData());
    for (uint32_t i = 0; i < length; ++i) {
      uint32_t code = units[i];
      // A high half joins only a low half directly behind it: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = U+1F600. The extra step of i keeps the low half from being encoded again.
      if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 &&
          units[i + 1] < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      }
      AppendUtf8(utf8, code);
    }
  } else {
    const char* bytes = text.GetText();
    for (uint32_t i = 0; i < length; ++i) AppendUtf8(utf8, FromCp1252(static_cast<uint8_t>(bytes[i])));
  }
  port::SetClipboardUtf8(utf8);
}

DString GetClipboardText() {
  if (!port::ClipboardHasText()) return DString();
  std::vector<uint32_t> codes = DecodeUtf8(port::GetClipboardUtf8());
  std::string narrow;
  bool fits = true;
  // One character without an 8-bit form is enough to drop the narrow text and build the whole
  // result as UTF-16.
  for (uint32_t code : codes) {
    int byte = ToCp1252(code);
    if (byte < 0) {
      fits = false;
      break;
    }
    narrow += static_cast<char>(byte);
  }
  if (fits) return DString(narrow.c_str());
  std::vector<uint16_t> units;
  for (uint32_t code : codes) {
    if (code >= 0x10000) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(code));
    }
  }
  // The string is built from a bare pointer, so the units need their own terminator.
  units.push_back(0);
  return DString(reinterpret_cast<const char16_t*>(units.data()));
}

bool ClipboardHoldsText() { return port::ClipboardHasText(); }
