// Sound files that tests make for themselves: WAV files (PCM, IMA ADPCM, MS ADPCM) and
// Ogg Vorbis files encoded with libvorbisenc.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sound/OggVorbisWriter.h"
#include "platform/sound/WaveFileWriter.h"

namespace soundtest {

using soundfile::Chunk;
using soundfile::FormatChunk;
using soundfile::PcmWave;
using soundfile::PutHalf;
using soundfile::PutWord;
using soundfile::Riff;

inline std::string Samples16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) PutHalf(out, static_cast<uint16_t>(s));
  return out;
}

inline std::vector<int16_t> ToSamples16(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// A compressed file: fmt, optional fact, then data.
inline std::string CompressedWave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                                  const std::string& data, int64_t factSamples) {
  std::string chunks = FormatChunk(tag, channels, rate, blockAlign, tag == 6 || tag == 7 ? 8 : 4, 20);
  if (factSamples >= 0) {
    std::string fact;
    PutWord(fact, static_cast<uint32_t>(factSamples));
    chunks += Chunk("fact", fact);
  }
  return Riff(chunks + Chunk("data", data));
}

// frames frames of a sine tone (amplitude 0.5) encoded as Ogg Vorbis; empty when the
// encoder refuses the format.
inline std::string OggVorbis(int channels, long rate, long frames, double hz = 440.0) {
  return soundfile::OggVorbis(channels, rate, frames, 0.4f, 12345, [&](int, long frame) {
    return static_cast<float>(
        0.5 * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(frame) / rate));
  });
}

}  // namespace soundtest
