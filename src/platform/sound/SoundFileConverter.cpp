/*
 * Decodes compressed WAV data block by block into 16-bit PCM. SuggestPcmFormat decides whether a
 * format can be decoded and describes the PCM it gives; OpenSoundConverter repeats that check and
 * makes the matching converter. The shared base class deals with block sizes and the room in the
 * destination, while a subclass turns one input block into samples in DecodeBlock. Output that
 * found no room is the only state carried between calls, so after a jump in the source a Restart
 * is enough.
 */
#include "platform/sound/SoundFileConverter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kTagMsAdpcm = 2;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;
constexpr uint16_t kTagImaAdpcm = 0x11;

// Little-endian; the cast to int16_t restores the sign, so the bytes FF FF give -1.
int16_t ReadSample(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Saturates instead of wrapping, so 40000 is stored as 32767. The memcpy allows p to be unaligned.
void WriteSample(uint8_t* p, int32_t value) {
  int16_t sample = static_cast<int16_t>(std::clamp(value, -32768, 32767));
  std::memcpy(p, &sample, 2);
}

// Decodes whole input blocks, each on its own, into 16-bit PCM; the output of a block that
// does not fit the destination waits in the carry for the next call.
class CBlockConverter : public CSoundConverter {
 public:
  // The carry holds one output block, the most that DecodeBlock may write. outputBlock must not be
  // 0, because SourceBytesFor divides by it; the channel and block align checks in IsKnownFormat
  // ensure this.
  CBlockConverter(uint32_t inputBlock, uint32_t outputBlock)
      : m_InputBlock(inputBlock), m_OutputBlock(outputBlock), m_Carry(outputBlock) {}

  // Rounds up to whole input blocks after taking off the pending output. With 256-byte blocks that
  // decode to 1010 bytes and 10 bytes pending, a request for 2000 needs 1990 more, so two blocks
  // or 512 bytes. The 64-bit product is capped at UINT32_MAX rather than wrapped.
  bool SourceBytesFor(uint32_t outputBytes, uint32_t& sourceBytes) const override {
    uint32_t pending = GetPendingOutput();
    uint64_t needed = outputBytes > pending ? outputBytes - pending : 0;
    uint64_t blocks = (needed + m_OutputBlock - 1) / m_OutputBlock;
    sourceBytes = static_cast<uint32_t>(std::min<uint64_t>(blocks * m_InputBlock, UINT32_MAX));
    return true;
  }

  bool Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination, uint32_t destinationBytes,
               uint32_t flags, uint32_t& sourceUsed, uint32_t& destinationUsed) override {
    sourceUsed = 0;
    destinationUsed = 0;
    // Pending bytes precede anything decoded now, or the samples would come out in the wrong
    // order. Of the flags, only CONVERT_END has an effect here.
    uint32_t flushed = std::min(GetPendingOutput(), destinationBytes);
    std::memcpy(destination, m_Carry.data() + m_CarryStart, flushed);
    m_CarryStart += flushed;
    destinationUsed = flushed;
    bool end = (flags & CONVERT_END) != 0;
    // If the flush left bytes pending, the destination is full and the loop does not run, so the
    // carry is not overwritten while it still holds output.
    while (destinationUsed < destinationBytes && sourceUsed < sourceBytes) {
      uint32_t length = std::min(m_InputBlock, sourceBytes - sourceUsed);
      // An incomplete block stays unread unless this is the end of the data; sourceUsed tells the
      // caller where to resume.
      if (length < m_InputBlock && !end) break;
      uint32_t room = destinationBytes - destinationUsed;
      // DecodeBlock is given no limit, so it may write straight to the destination only when a
      // whole output block fits. Otherwise it goes through the carry: with a 1010-byte output
      // block and 600 bytes of room, 600 are copied and 410 stay pending.
      if (room >= m_OutputBlock) {
        destinationUsed += DecodeBlock(source + sourceUsed, length, destination + destinationUsed);
      } else {
        m_CarryEnd = DecodeBlock(source + sourceUsed, length, m_Carry.data());
        m_CarryStart = std::min(room, m_CarryEnd);
        std::memcpy(destination + destinationUsed, m_Carry.data(), m_CarryStart);
        destinationUsed += m_CarryStart;
      }
      sourceUsed += length;
    }
    return true;
  }

  uint32_t GetPendingOutput() const override { return m_CarryEnd - m_CarryStart; }
  void Restart() override { m_CarryStart = m_CarryEnd = 0; }
  uint32_t GetOutputBlockBytes() const override { return m_OutputBlock; }

 protected:
  // Decodes one block of length bytes (a whole block, or the short last one) and answers
  // the output bytes, at most one output block.
  virtual uint32_t DecodeBlock(const uint8_t* block, uint32_t length, uint8_t* out) = 0;

 private:
  uint32_t m_InputBlock;
  uint32_t m_OutputBlock;
  std::vector<uint8_t> m_Carry;
  uint32_t m_CarryStart = 0;
  uint32_t m_CarryEnd = 0;
};

constexpr int16_t kImaSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a nibble; the sign bit has no influence on the step.
constexpr int8_t kImaIndexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// IMA ADPCM: per channel a 4-byte header (first sample, step index), then groups of four
// bytes per channel in turn, eight samples each, low nibble first.
class CImaAdpcmConverter : public CBlockConverter {
 public:
  CImaAdpcmConverter(uint16_t channels, uint32_t inputBlock)
      : CBlockConverter(inputBlock, SamplesPerChannel(channels, inputBlock) * channels * 2),
        m_Channels(channels) {}

  // Static because the constructor needs it for the base class, before m_Channels is set. The
  // division comes first, so an incomplete group is dropped: a mono block of 256 bytes gives 1 +
  // 252 / 4 * 8 = 505 samples.
  static uint32_t SamplesPerChannel(uint16_t channels, uint32_t length) {
    uint32_t header = 4u * channels;
    if (length < header) return 0;
    return 1 + (length - header) / header * 8;
  }

 protected:
  uint32_t DecodeBlock(const uint8_t* block, uint32_t length, uint8_t* out) override {
    uint32_t samples = SamplesPerChannel(m_Channels, length);
    if (samples == 0) return 0;
    uint32_t stride = 2u * m_Channels;
    // Each channel is decoded in full before the next; the stride leaves gaps in the output that
    // the other channel fills.
    for (uint16_t c = 0; c < m_Channels; ++c) {
      const uint8_t* header = block + 4 * c;
      int32_t predictor = ReadSample(header);
      // A header byte above 88 would index past the end of the step table.
      int32_t index = std::min<int32_t>(header[2], 88);
      uint8_t* target = out + 2 * c;
      WriteSample(target, predictor);
      target += stride;
      // In stereo, channel 0 has its groups at bytes 8, 16, 24 and channel 1 at 12, 20, 28.
      const uint8_t* data = block + 4u * m_Channels + 4u * c;
      for (uint32_t group = 0; group < (samples - 1) / 8; ++group, data += 4u * m_Channels) {
        for (uint32_t i = 0; i < 8; ++i) {
          uint8_t nibble = static_cast<uint8_t>((data[i / 2] >> ((i & 1) * 4)) & 0xF);
          int32_t step = kImaSteps[index];
          // The shifts truncate one by one, and a single multiplication would round differently
          // and let the predictor drift. With step 7, nibble 3 gives 0 + 3 + 1 = 4, and nibble 11
          // gives -4.
          int32_t diff = step >> 3;
          if (nibble & 4) diff += step;
          if (nibble & 2) diff += step >> 1;
          if (nibble & 1) diff += step >> 2;
          predictor = std::clamp(nibble & 8 ? predictor - diff : predictor + diff, -32768, 32767);
          index = std::clamp(index + kImaIndexSteps[nibble & 7], 0, 88);
          WriteSample(target, predictor);
          target += stride;
        }
      }
    }
    return samples * stride;
  }

 private:
  uint16_t m_Channels;
};

// Factors in 1/256, indexed by the raw nibble: 230 shrinks the delta to about 0.9 of its size, 768
// triples it.
constexpr int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                       768, 614, 512, 409, 307, 230, 230, 230};
constexpr int32_t kMaxDelta = 1 << 20;
// Weights of the last two samples in 1/256. The pair 512, -256 extends the line through them, so
// 90 followed by 100 predicts 110.
constexpr int32_t kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                           {240, 0}, {460, -208}, {392, -232}};

// Microsoft ADPCM with the standard coefficient pairs: per channel a predictor number, a
// delta and two starting samples, then one nibble per sample, high nibble first, channels
// in turn.
class CMsAdpcmConverter : public CBlockConverter {
 public:
  CMsAdpcmConverter(uint16_t channels, uint32_t inputBlock)
      : CBlockConverter(inputBlock, SamplesPerChannel(channels, inputBlock) * channels * 2),
        m_Channels(channels) {}

  // The 7-byte header per channel already holds two samples, and each byte after it holds two
  // more. A mono block of 256 bytes gives 2 + 249 * 2 = 500.
  static uint32_t SamplesPerChannel(uint16_t channels, uint32_t length) {
    uint32_t header = 7u * channels;
    if (length < header) return 0;
    return 2 + (length - header) * 2 / channels;
  }

 protected:
  uint32_t DecodeBlock(const uint8_t* block, uint32_t length, uint8_t* out) override {
    uint32_t samples = SamplesPerChannel(m_Channels, length);
    if (samples == 0) return 0;
    const uint16_t channels = m_Channels;
    // Two entries suffice because IsKnownFormat admits at most two channels.
    int32_t coefficient1[2], coefficient2[2], delta[2], sample1[2], sample2[2];
    for (uint16_t c = 0; c < channels; ++c) {
      // A damaged predictor number falls back to the first pair.
      uint8_t predictor = block[c] < 7 ? block[c] : 0;
      coefficient1[c] = kMsCoefficients[predictor][0];
      coefficient2[c] = kMsCoefficients[predictor][1];
      delta[c] = ReadSample(block + channels + 2 * c);
      sample1[c] = ReadSample(block + 3 * channels + 2 * c);
      sample2[c] = ReadSample(block + 5 * channels + 2 * c);
      // sample2 is the older of the two starting samples, so it goes out first.
      WriteSample(out + 2 * c, sample2[c]);
      WriteSample(out + 2 * channels + 2 * c, sample1[c]);
    }
    const uint8_t* data = block + 7u * channels;
    uint32_t nibbles = (samples - 2) * channels;
    uint8_t* target = out + 4u * channels;
    for (uint32_t i = 0; i < nibbles; ++i) {
      uint32_t c = i % channels;
      uint8_t nibble = static_cast<uint8_t>((data[i / 2] >> ((i & 1) ? 0 : 4)) & 0xF);
      int32_t signedNibble = nibble >= 8 ? nibble - 16 : nibble;
      // With samples 100 and 90, the pair 512, -256 and a delta of 16, the prediction is 110;
      // nibble 15 counts as -1, so the value is 94. The delta would then fall to 14 and is held at
      // 16.
      int64_t predicted = (static_cast<int64_t>(sample1[c]) * coefficient1[c] +
                           static_cast<int64_t>(sample2[c]) * coefficient2[c]) >>
                          8;
      int32_t value = static_cast<int32_t>(
          std::clamp<int64_t>(predicted + signedNibble * int64_t{delta[c]}, -32768, 32767));
      sample2[c] = sample1[c];
      sample1[c] = value;
      // Damaged data can drive the step up without end; it stays where it still means something.
      delta[c] = static_cast<int32_t>(
          std::clamp<int64_t>((int64_t{kMsAdaptation[nibble]} * delta[c]) >> 8, 16, kMaxDelta));
      WriteSample(target, value);
      target += 2;
    }
    return samples * channels * 2u;
  }

 private:
  uint16_t m_Channels;
};

// The stored byte has every other bit inverted, and a set top bit means positive. Byte D5 becomes
// 80 and decodes to 8, byte 55 becomes 0 and decodes to -8; no code gives exactly 0.
int32_t DecodeALaw(uint8_t byte) {
  byte ^= 0x55;
  int32_t exponent = (byte >> 4) & 7;
  int32_t mantissa = byte & 0xF;
  int32_t magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return (byte & 0x80) ? magnitude : -magnitude;
}

// All bits are stored inverted, and here a set top bit means negative. The bias 0x84 is added
// before the shift and taken off after it, so byte FF gives 0 and byte 00 gives -32124.
int32_t DecodeMuLaw(uint8_t byte) {
  byte = static_cast<uint8_t>(~byte);
  int32_t exponent = (byte >> 4) & 7;
  int32_t magnitude = (((byte & 0xF) << 3) + 0x84) << exponent;
  magnitude -= 0x84;
  return (byte & 0x80) ? -magnitude : magnitude;
}

// A-law and mu-law: one byte a sample; a block is one frame.
class CCompandedConverter : public CBlockConverter {
 public:
  CCompandedConverter(uint16_t channels, bool aLaw)
      : CBlockConverter(channels, 2u * channels), m_Channels(channels), m_bALaw(aLaw) {}

 protected:
  uint32_t DecodeBlock(const uint8_t* block, uint32_t length, uint8_t* out) override {
    // A frame cut off at the end of the data gives no output, though Convert still counts its
    // bytes as used.
    if (length < m_Channels) return 0;
    for (uint16_t c = 0; c < m_Channels; ++c)
      WriteSample(out + 2 * c, m_bALaw ? DecodeALaw(block[c]) : DecodeMuLaw(block[c]));
    return 2u * m_Channels;
  }

 private:
  uint16_t m_Channels;
  bool m_bALaw;
};

bool IsKnownFormat(const SWaveFormat& source) {
  // The channel limit protects the two-entry arrays of the Microsoft decoder. The block align
  // limits below demand a full header, so that a whole block yields at least one sample.
  if (source.m_Channels < 1 || source.m_Channels > 2 || source.m_SamplesPerSec == 0 ||
      source.m_SamplesPerSec > 200000)
    return false;
  switch (source.m_FormatTag) {
    case kTagImaAdpcm:
      return source.m_BitsPerSample == 4 && source.m_BlockAlign >= 4u * source.m_Channels;
    case kTagMsAdpcm:
      return source.m_BitsPerSample == 4 && source.m_BlockAlign >= 7u * source.m_Channels;
    case kTagALaw:
    case kTagMuLaw:
      return source.m_BitsPerSample == 8;
    default:
      return false;
  }
}

}  // namespace

CSoundConverter::~CSoundConverter() = default;

// The destination is written only on success, and then replaced as a whole.
bool SuggestPcmFormat(const SWaveFormat& source, SWaveFormat& destination) {
  if (!IsKnownFormat(source)) return false;
  destination = SWaveFormat();
  destination.m_FormatTag = kWaveFormatPcm;
  destination.m_Channels = source.m_Channels;
  destination.m_SamplesPerSec = source.m_SamplesPerSec;
  destination.m_BitsPerSample = 16;
  destination.m_BlockAlign = static_cast<uint16_t>(2 * source.m_Channels);
  destination.m_AvgBytesPerSec = destination.m_BlockAlign * source.m_SamplesPerSec;
  return true;
}

// The destination must agree with SuggestPcmFormat in tag, channels, sample size and rate; its
// block align and byte rate are not compared.
std::unique_ptr<CSoundConverter> OpenSoundConverter(const SWaveFormat& source,
                                                    const SWaveFormat& destination) {
  SWaveFormat expected;
  if (!SuggestPcmFormat(source, expected)) return nullptr;
  if (destination.m_FormatTag != kWaveFormatPcm || destination.m_Channels != expected.m_Channels ||
      destination.m_BitsPerSample != 16 || destination.m_SamplesPerSec != expected.m_SamplesPerSec)
    return nullptr;
  switch (source.m_FormatTag) {
    case kTagImaAdpcm:
      return std::make_unique<CImaAdpcmConverter>(source.m_Channels, source.m_BlockAlign);
    case kTagMsAdpcm:
      return std::make_unique<CMsAdpcmConverter>(source.m_Channels, source.m_BlockAlign);
    // Only A-law and mu-law get here, since SuggestPcmFormat has turned down other tags.
    default:
      return std::make_unique<CCompandedConverter>(source.m_Channels, source.m_FormatTag == kTagALaw);
  }
}
