// Sound files that tests make for themselves: WAV files (PCM, IMA ADPCM, MS ADPCM) and
// Ogg Vorbis files encoded with libvorbisenc.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace soundtest {

inline void PutWord(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutHalf(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline std::string Chunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  PutWord(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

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
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 12345);
  std::string out;
  ogg_page page;
  ogg_packet header, commentPacket, codePacket;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codePacket);
  while (ogg_stream_flush(&stream, &page) != 0) {
    out.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
  }
  long done = 0;
  bool finished = false;
  while (!finished) {
    long count = std::min<long>(1024, frames - done);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (long i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = static_cast<float>(
              0.5 * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(done + i) / rate));
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          out.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
          out.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
    if (count <= 0 && !finished) {
      while (ogg_stream_flush(&stream, &page) != 0) {
        out.append(reinterpret_cast<char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), static_cast<size_t>(page.body_len));
      }
      finished = true;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundtest
