/*
 * Turns UTF-8 bytes into code points and maps a code point to its Windows-1252 byte. Only 0x80 to
 * 0x9F need the table; elsewhere byte and code point are equal.
 */
#include "core/TextEncoding.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
const uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> codes;
  codes.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = uint8_t(text[i]);
    const int extra = lead < 0x80         ? 0
                      : (lead >> 5) == 6  ? 1
                      : (lead >> 4) == 14 ? 2
                      : (lead >> 3) == 30 ? 3
                                          : -1;
    uint32_t code = extra == 0   ? lead
                    : extra == 1 ? (lead & 0x1F)
                    : extra == 2 ? (lead & 0x0F)
                                 : (lead & 0x07);
    // The range test on extra comes first, since -1 would become a huge size_t. E2 82 AC has extra
    // 2 and folds 0x02, 0x82 and 0x20AC.
    bool ok = extra >= 0 && i + size_t(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const uint8_t next = uint8_t(text[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (!ok || code > 0x10FFFF) {
      codes.push_back(0xFFFD);
      // Skipping one byte lets a character right after a broken lead survive: C3 41 gives U+FFFD,
      // then 'A'.
      ++i;
      continue;
    }
    codes.push_back(code);
    i += size_t(extra) + 1;
  }
  return codes;
}

int32_t UnicodeToCp1252(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code < 0x100)) return int32_t(code);
  // The table's 0 entries cannot match, because code 0 has already returned above.
  for (int32_t i = 0; i < 32; ++i)
    if (kHighControls[i] == code) return 0x80 + i;
  return -1;
}
