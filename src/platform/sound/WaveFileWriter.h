// Writes WAV files as the sound reader reads them: a RIFF "WAVE" of chunks. The game itself only
// reads sounds; the content tool and the tests make theirs with this.
#pragma once

#include <cstdint>
#include <string>

namespace soundfile {

inline void PutHalf(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void PutWord(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string Chunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  PutWord(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// bodySize pads the format block with zeros (a compressed format's extra fields).
inline std::string FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                               uint16_t bits, uint32_t bodySize = 16) {
  std::string body;
  PutHalf(body, tag);
  PutHalf(body, channels);
  PutWord(body, rate);
  PutWord(body, rate * blockAlign);
  PutHalf(body, blockAlign);
  PutHalf(body, bits);
  while (body.size() < bodySize) body.push_back(0);
  return Chunk("fmt ", body);
}

inline std::string Riff(const std::string& chunks) {
  std::string out = "RIFF";
  PutWord(out, static_cast<uint32_t>(chunks.size() + 4));
  return out + "WAVE" + chunks;
}

// A PCM file of the given samples (8-bit: unsigned bytes; 16-bit: signed little-endian).
inline std::string PcmWave(uint16_t channels, uint16_t bits, uint32_t rate, const std::string& data) {
  uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  return Riff(FormatChunk(1, channels, rate, block, bits) + Chunk("data", data));
}

}  // namespace soundfile
