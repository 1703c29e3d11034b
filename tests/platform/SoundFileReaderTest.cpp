/*
 * Checks the sound readers by writing small sound files into a temporary folder, opening them by
 * name and comparing format, length and decoded bytes with values known in advance. Open wraps
 * OpenSoundReader, ReadAll drains a reader, and EncodeIma and Sine supply compressed input
 * together with the exact samples a decoder must return. Reader positions and lengths are counted
 * in bytes of decoded output, so a test converts frames to bytes before it seeks. The closing
 * tests cover mixing, the block pool and randomly damaged files.
 */
#include "platform/sound/SoundFileReader.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoundTestFiles.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "platform/sound/SoundFileConverter.h"
#include "support/TestSupport.h"

namespace {

using namespace soundtest;

std::unique_ptr<CSoundReader> Open(const char* name) {
  return std::unique_ptr<CSoundReader>(OpenSoundReader(name, 0));
}

// Only a Read that returns 0 ends the loop. A read shorter than piece is appended and followed by
// another, so the result does not depend on how the reader divides its output.
std::vector<uint8_t> ReadAll(CSoundReader& reader, uint32_t piece = 100000) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(piece);
  for (;;) {
    uint32_t got = reader.Read(buffer.data(), piece);
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    if (got == 0) break;
  }
  return out;
}

// The standard IMA ADPCM encoder; what a decoder must give back goes to *reconstructed.
std::string EncodeIma(const std::vector<int16_t>& signal, uint16_t channels, uint16_t blockAlign,
                      std::vector<int16_t>* reconstructed = nullptr) {
  static const int16_t steps[89] = {
      7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
      31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
      130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
      544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
      2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
      9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int indexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  // A block starts with 4 header bytes per channel, which carry one frame; each further 4 bytes
  // per channel hold 8 nibbles. For mono with blockAlign 256 that is 1 + 252 / 4 * 8 = 505 frames,
  // and stereo with 512 gives 505 as well.
  const size_t perBlock = 1 + (blockAlign - 4u * channels) / (4u * channels) * 8;
  const size_t frames = signal.size() / channels;
  std::string out;
  if (reconstructed != nullptr) reconstructed->assign(signal.size(), 0);
  // The step index runs on from block to block, while the predictor is set afresh from the signal
  // at each block start. Two slots limit the encoder to two channels.
  int predictor[2] = {0, 0}, index[2] = {0, 0};
  for (size_t start = 0; start < frames; start += perBlock) {
    std::string block(blockAlign, '\0');
    std::vector<std::vector<uint8_t>> nibbles(channels);
    for (uint16_t c = 0; c < channels; ++c) {
      // The block's first frame is stored uncompressed, low byte first, so a decoder can start at
      // any block without the ones before it.
      predictor[c] = signal[start * channels + c];
      block[4 * c] = static_cast<char>(predictor[c] & 0xFF);
      block[4 * c + 1] = static_cast<char>((predictor[c] >> 8) & 0xFF);
      // The fourth header byte keeps the zero the block was filled with.
      block[4 * c + 2] = static_cast<char>(index[c]);
      if (reconstructed != nullptr)
        (*reconstructed)[start * channels + c] = static_cast<int16_t>(predictor[c]);
      for (size_t i = 1; i < perBlock; ++i) {
        size_t frame = start + i;
        // Beyond the end of the signal the target is silence. The last block is thereby filled to
        // blockAlign, and the extra frames are kept out of *reconstructed.
        int target = frame < frames ? signal[frame * channels + c] : 0;
        int step = steps[index[c]];
        int diff = target - predictor[c];
        uint8_t nibble = 0;
        if (diff < 0) {
          nibble = 8;
          diff = -diff;
        }
        // delta adds up the same shifted parts a decoder will add. With step 7 and diff 10, 7 >> 3
        // gives 0, bit 4 adds 7 and leaves 3, bit 2 adds 3 and leaves 0, and bit 1 stays clear:
        // nibble 6, delta 10.
        int delta = step >> 3;
        if (diff >= step) {
          nibble |= 4;
          diff -= step;
          delta += step;
        }
        if (diff >= step >> 1) {
          nibble |= 2;
          diff -= step >> 1;
          delta += step >> 1;
        }
        if (diff >= step >> 2) {
          nibble |= 1;
          delta += step >> 2;
        }
        // The predictor moves to the value the decoder will hold, not to the target. The next
        // difference is taken from there, so rounding errors do not pile up, and the clamp keeps
        // the value within 16 bits.
        predictor[c] = std::clamp(nibble & 8 ? predictor[c] - delta : predictor[c] + delta, -32768, 32767);
        // The sign bit is masked off because only the size of the difference changes the step. The
        // bounds 0 and 88 are the ends of the steps table.
        index[c] = std::clamp(index[c] + indexSteps[nibble & 7], 0, 88);
        nibbles[c].push_back(nibble);
        if (reconstructed != nullptr && frame < frames)
          (*reconstructed)[frame * channels + c] = static_cast<int16_t>(predictor[c]);
      }
    }
    // Channels alternate in runs of 4 bytes, which is 8 samples, and the earlier sample of a pair
    // goes into the low half of its byte.
    for (size_t group = 0; group < (perBlock - 1) / 8; ++group)
      for (uint16_t c = 0; c < channels; ++c)
        for (size_t b = 0; b < 4; ++b)
          block[4u * channels + group * 4u * channels + 4u * c + b] =
              static_cast<char>(nibbles[c][group * 8 + 2 * b] | nibbles[c][group * 8 + 2 * b + 1] << 4);
    out += block;
  }
  return out;
}

// The argument is in radians, so one full wave takes 2 * pi * period frames, about 188 for period
// 30. The second channel runs 7 frames ahead, so swapped channels would show up in a comparison.
std::vector<int16_t> Sine(size_t frames, uint16_t channels, double period) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; ++i)
    for (uint16_t c = 0; c < channels; ++c)
      out.push_back(static_cast<int16_t>(12000.0 * std::sin((static_cast<double>(i) + 7.0 * c) / period)));
  return out;
}

// GoogleTest builds a new fixture object for each test, so files written by one test go into a
// folder object no other test shares.
class SoundFileReaderTest : public ::testing::Test {
 protected:
  testsupport::TempDataFolder m_Folder;
};

// The data is 4000 bytes long in each case, a whole number of frames for the block sizes 1, 2 and
// 4 used here.
TEST_F(SoundFileReaderTest, PcmFilesReadTheirDataAndSeekInOutputBytes) {
  struct Case {
    uint16_t channels, bits;
  } cases[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    std::string data;
    // Multiplying by 7 gives a byte pattern that repeats only after 256 bytes. Offset 1000 is 232
    // into the pattern, so the seek below cannot pass by returning the bytes from the start.
    for (int i = 0; i < 4000; ++i) data.push_back(static_cast<char>(i * 7));
    m_Folder.Write("a.wav", PcmWave(c.channels, c.bits, 11025, data));
    auto reader = Open("a.wav");
    ASSERT_NE(reader, nullptr);
    const SWaveFormat* format = reader->GetFormat();
    EXPECT_EQ(format->m_FormatTag, 1);
    EXPECT_EQ(format->m_Channels, c.channels);
    EXPECT_EQ(format->m_BitsPerSample, c.bits);
    EXPECT_EQ(format->m_SamplesPerSec, 11025u);
    EXPECT_EQ(format->m_BlockAlign, c.channels * c.bits / 8);
    EXPECT_EQ(reader->GetTotalBytes(), 4000u);
    // Duration is bytes divided by bytes per second: stereo at 16 bits gives 4000 / 44100, about
    // 0.09 seconds.
    EXPECT_DOUBLE_EQ(reader->GetDurationSeconds(), 4000.0 / (11025.0 * c.channels * c.bits / 8));
    // 999 is not a multiple of 2 or 4, so the requests do not line up with whole frames in the
    // wider formats.
    std::vector<uint8_t> all = ReadAll(*reader, 999);
    EXPECT_EQ(std::string(all.begin(), all.end()), data);
    // ReadAll has left the reader at its end, so this also shows that a drained reader can be
    // rewound.
    reader->Seek(0);
    EXPECT_EQ(reader->Tell(), 0u);
    uint8_t first[8];
    ASSERT_EQ(reader->Read(first, 8), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 8), data.substr(0, 8));
    reader->Seek(1000);
    EXPECT_EQ(reader->Tell(), 1000u);
    ASSERT_EQ(reader->Read(first, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 4), data.substr(1000, 4));
  }
}

// The data chunk comes before the format chunk here, so the reader has to remember where the data
// lies and go on searching. The format chunk is also the 18-byte form instead of the 16-byte one.
TEST_F(SoundFileReaderTest, ChunksComeInAnyOrderAndUnknownOnesAreSkipped) {
  std::string data = Samples16({1, -2, 3, -4});
  m_Folder.Write("late.wav",
                 Riff(Chunk("LIST", "xyz") + Chunk("data", data) + FormatChunk(1, 1, 22050, 2, 16, 18)));
  auto reader = Open("late.wav");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetTotalBytes(), 8u);
  EXPECT_EQ(ToSamples16(ReadAll(*reader)), (std::vector<int16_t>{1, -2, 3, -4}));
}

// An odd-sized chunk is followed by a pad byte (the RIFF rule editors follow for "LIST" and
// "bext" chunks); a writer that leaves the pad out is read too.
TEST_F(SoundFileReaderTest, OddSizedChunksSkipTheirPadByte) {
  const std::string data = Samples16({100, -200, 300, -400, 500, -600});
  const std::string fmt = FormatChunk(1, 1, 22050, 2, 16);
  // The explicit length 17 keeps the embedded zero bytes, which would otherwise end the string
  // early. The pad byte is added outside Chunk so that the chunk's own size stays odd.
  const std::string list = Chunk("LIST", std::string("INFOISFT\x05\0\0\0trov\0", 17)) + std::string(1, '\0');
  const std::string bext = Chunk("bext", std::string(603, 'b')) + std::string(1, '\0');
  const std::string oddFmt = FormatChunk(1, 1, 22050, 2, 16, 17) + std::string(1, '\0');
  struct Case {
    const char* name;
    std::string chunks;
  } cases[] = {
      {"padded LIST before fmt and data", list + fmt + Chunk("data", data)},
      {"padded bext between fmt and data", fmt + bext + Chunk("data", data)},
      {"padded odd fmt", oddFmt + Chunk("data", data)},
      {"two padded chunks in a row", fmt + list + bext + Chunk("data", data)},
      {"unpadded odd chunk", fmt + Chunk("LIST", "abc") + Chunk("data", data)},
  };
  for (const Case& c : cases) {
    m_Folder.Write("odd.wav", Riff(c.chunks));
    auto reader = Open("odd.wav");
    ASSERT_NE(reader, nullptr) << c.name;
    EXPECT_EQ(reader->GetFormat()->m_SamplesPerSec, 22050u) << c.name;
    // Six 16-bit samples make 12 bytes; a pad byte taken for part of the next chunk header would
    // lose the chunk that follows.
    EXPECT_EQ(reader->GetTotalBytes(), 12u) << c.name;
    EXPECT_EQ(ToSamples16(ReadAll(*reader)), (std::vector<int16_t>{100, -200, 300, -400, 500, -600}))
        << c.name;
  }
}

// Each name stands for a different reason to refuse: no RIFF header, no data chunk, no format
// chunk, a file cut off after its first four bytes, a format tag without a decoder, and a file
// that was never written.
TEST_F(SoundFileReaderTest, FilesThatAreNeitherWaveNorOggDoNotOpen) {
  m_Folder.Write("text.wav", "This is not a sound file at all, it is text.");
  m_Folder.Write("nodata.wav", Riff(FormatChunk(1, 1, 22050, 2, 16)));
  m_Folder.Write("nofmt.wav", Riff(Chunk("data", "abcd")));
  m_Folder.Write("short.wav", "RIFF");
  m_Folder.Write("unknown.wav", CompressedWave(0x55, 1, 22050, 1, "abcd", 4));
  for (const char* name :
       {"text.wav", "nodata.wav", "nofmt.wav", "short.wav", "unknown.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(name), nullptr);
  }
}

TEST_F(SoundFileReaderTest, ADataChunkLongerThanTheFileEndsWithTheFile) {
  // The 8 sample bytes end the file, so the 4-byte size field before them starts 12 bytes from the
  // end. The two changes turn it into FF 00 7F 00, low byte first, which is 8323327.
  std::string file = PcmWave(1, 16, 22050, Samples16({5, 6, 7, 8}));
  file[file.size() - 12] = static_cast<char>(0xFF);  // the data size's low byte: 255 bytes
  file[file.size() - 10] = 0x7F;                     // and high: far beyond the file
  m_Folder.Write("long.wav", file);
  auto reader = Open("long.wav");
  ASSERT_NE(reader, nullptr);
  // The length is cut to what the file really holds, so callers that allocate by GetTotalBytes do
  // not get the false size.
  EXPECT_EQ(reader->GetTotalBytes(), 8u);
  EXPECT_EQ(ToSamples16(ReadAll(*reader)), (std::vector<int16_t>{5, 6, 7, 8}));
}

TEST_F(SoundFileReaderTest, ImaAdpcmDecodesAsTheEncoderPredictedInAnyReadSize) {
  for (uint16_t channels : {1, 2}) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    // 256 bytes per channel gives 505 frames per block for mono and stereo alike, matching
    // perBlock below.
    const uint16_t blockAlign = static_cast<uint16_t>(256 * channels);
    const size_t perBlock = 505;
    std::vector<int16_t> signal = Sine(perBlock * 6, channels, 30.0);
    std::vector<int16_t> expected;
    std::string data = EncodeIma(signal, channels, blockAlign, &expected);
    m_Folder.Write("ima.wav", CompressedWave(0x11, channels, 22050, blockAlign, data,
                                             static_cast<int64_t>(signal.size() / channels)));
    // The first size takes the whole sound in one call. 1000 falls short of a mono block's 1010
    // decoded bytes, and 6 bytes is one and a half stereo frames, so decoder state must survive
    // between calls.
    for (uint32_t piece : {100000u, 1000u, 6u}) {
      SCOPED_TRACE(piece);
      auto reader = Open("ima.wav");
      ASSERT_NE(reader, nullptr);
      EXPECT_EQ(reader->GetFormat()->m_BitsPerSample, 16);
      EXPECT_EQ(reader->GetFormat()->m_Channels, channels);
      EXPECT_EQ(reader->GetTotalBytes(), signal.size() * 2);
      std::vector<int16_t> decoded = ToSamples16(ReadAll(*reader, piece));
      // Equality is exact although the format is lossy, because expected holds the encoder's own
      // rebuilt samples and not the original signal.
      EXPECT_EQ(decoded, expected);
      int worst = 0;
      // The first block is left out: the step index starts at 0, a step of only 7, and needs some
      // samples to grow to the size of the signal. After that the error must stay below an eighth
      // of the 12000 amplitude.
      for (size_t i = perBlock * channels; i < signal.size(); ++i)
        worst = std::max(worst, std::abs(decoded[i] - signal[i]));
      EXPECT_LT(worst, 1500);
    }
  }
}

TEST_F(SoundFileReaderTest, MsAdpcmUsesTheBlockHeaderAndCoefficients) {
  // Stereo, predictor pair 1 (512, -256): with zero nibbles each channel extrapolates a line.
  std::string block;
  // One predictor number per channel comes first, then the header values as left and right pairs:
  // the step sizes, the newer sample and the older sample.
  block += '\1';
  block += '\1';
  PutHalf(block, 16);
  PutHalf(block, 16);
  // The newer samples are stored before the older ones, but they are played after them, so the
  // output begins with 500 and -100.
  PutHalf(block, 1000);
  PutHalf(block, static_cast<uint16_t>(-200));
  PutHalf(block, 500);
  PutHalf(block, static_cast<uint16_t>(-100));
  block += std::string(4, '\0');  // four frames of nibbles
  m_Folder.Write("ms.wav", CompressedWave(2, 2, 22050, static_cast<uint16_t>(block.size()), block, 6));
  auto reader = Open("ms.wav");
  ASSERT_NE(reader, nullptr);
  // Two frames come from the header and four from the nibbles, a byte holding one stereo frame; 6
  // frames of 4 bytes are 24. The first predicted left sample is (1000 * 512 - 500 * 256) / 256 =
  // 1500.
  EXPECT_EQ(reader->GetTotalBytes(), 24u);
  EXPECT_EQ(ToSamples16(ReadAll(*reader)),
            (std::vector<int16_t>{500, -100, 1000, -200, 1500, -300, 2000, -400, 2500, -500, 3000, -600}));
}

TEST_F(SoundFileReaderTest, CompressedDataIsPaddedToTheFactCountAndSeeksInOutputBytes) {
  // 40 blocks hold 20200 frames, while the fact count below claims 22050. The missing 1850 frames
  // have to come out as silence.
  std::vector<int16_t> signal = Sine(505 * 40, 1, 20.0);
  std::string data = EncodeIma(signal, 1, 256);
  m_Folder.Write("fact.wav", CompressedWave(0x11, 1, 22050, 256, data, 22050));
  auto reader = Open("fact.wav");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetTotalBytes(), 44100u);
  // The buffer is filled with a value other than zero, so padding that the reader merely counted
  // but did not write would be noticed.
  std::vector<uint8_t> whole(44100, 0xAA);
  EXPECT_EQ(reader->Read(whole.data(), 44100), 44100u);
  std::vector<int16_t> decoded = ToSamples16(whole);
  // The last encoded sample is not zero, which shows that the silence begins exactly where the
  // data ends and not earlier.
  EXPECT_NE(decoded[505 * 40 - 1], 0);
  for (size_t i = 505 * 40; i < decoded.size(); ++i) ASSERT_EQ(decoded[i], 0) << i;
  EXPECT_EQ(reader->Read(whole.data(), 100), 0u);

  reader->Seek(0);
  EXPECT_EQ(reader->Tell(), 0u);
  std::vector<uint8_t> again(2000);
  ASSERT_EQ(reader->Read(again.data(), 2000), 2000u);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));
  // Frame 3001 lies 476 frames into the sixth block, which starts at frame 2525. A sample depends
  // on the ones before it in its block, so the reader cannot simply jump to the matching byte.
  reader->Seek(3001 * 2);
  EXPECT_EQ(reader->Tell(), 3001u * 2);
  ASSERT_EQ(reader->Read(again.data(), 2000), 2000u);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin() + 3001 * 2));
  reader->Seek(44000);  // into the padding
  EXPECT_EQ(reader->Tell(), 44000u);
  // Only 100 of the 44100 bytes are left. The buffer still holds sine samples from the read
  // before, so the zeros counted next must have been written by this call.
  EXPECT_EQ(reader->Read(again.data(), 2000), 100u);
  EXPECT_EQ(std::count(again.begin(), again.begin() + 100, 0), 100);

  // Without a fact chunk a compressed file produces nothing.
  m_Folder.Write("nofact.wav", CompressedWave(0x11, 1, 22050, 256, data, -1));
  // The file still opens, because its format is known; only its length is zero, as the decoded
  // length depends on the fact count.
  auto empty = Open("nofact.wav");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetTotalBytes(), 0u);
  EXPECT_EQ(empty->Read(whole.data(), 100), 0u);
}

TEST_F(SoundFileReaderTest, AHugeFactCountIsBoundByTheData) {
  m_Folder.Write("huge.wav", CompressedWave(0x11, 1, 22050, 256, std::string(512, '\0'), 0xFFFFFFF0));
  auto reader = Open("huge.wav");
  ASSERT_NE(reader, nullptr);
  // 512 bytes are two blocks, so 2 * 505 frames of 2 bytes give 2020 bytes. Another 44100 bytes of
  // padding are allowed, one second at this rate, for 46120 in all.
  EXPECT_EQ(reader->GetTotalBytes(), 2u * 505 * 2 + 44100);
}

TEST_F(SoundFileReaderTest, CompandedSamplesDecode) {
  // A-law 0xD5 and mu-law 0xFF are the zero codes.
  m_Folder.Write("alaw.wav", CompressedWave(6, 1, 8000, 1, std::string("\xD5\x55\xAA", 3), 3));
  // The length is given explicitly because the last code is a zero byte.
  m_Folder.Write("ulaw.wav", CompressedWave(7, 1, 8000, 1, std::string("\xFF\x7F\x00", 3), 3));
  auto alaw = Open("alaw.wav");
  auto ulaw = Open("ulaw.wav");
  ASSERT_NE(alaw, nullptr);
  ASSERT_NE(ulaw, nullptr);
  // A-law has no exact zero, so its two smallest codes give 8 and -8. They differ only in the top
  // bit, the sign. 0xAA is the largest positive code.
  EXPECT_EQ(ToSamples16(ReadAll(*alaw)), (std::vector<int16_t>{8, -8, 32256}));
  // Mu-law codes are stored inverted, so 0x00 is the largest negative one: (15 * 8 + 132) * 128 -
  // 132 = 32124. 0xFF and 0x7F are plus and minus zero.
  EXPECT_EQ(ToSamples16(ReadAll(*ulaw)), (std::vector<int16_t>{0, 0, -32124}));
}

TEST_F(SoundFileReaderTest, OggVorbisReportsItsPcmAndSeeks) {
  std::string ogg = OggVorbis(2, 22050, 10000);
  ASSERT_FALSE(ogg.empty());
  m_Folder.Write("tone.wav", ogg);  // the extension does not decide the reader
  auto reader = Open("tone.wav");
  ASSERT_NE(reader, nullptr);
  const SWaveFormat* format = reader->GetFormat();
  EXPECT_EQ(format->m_Channels, 2);
  EXPECT_EQ(format->m_SamplesPerSec, 22050u);
  EXPECT_EQ(format->m_BitsPerSample, 16);
  EXPECT_EQ(format->m_BlockAlign, 4);
  EXPECT_EQ(format->m_AvgBytesPerSec, 88200u);
  // 10000 frames of two 16-bit channels are 40000 bytes. The length is that of the decoded sound,
  // while GetSourceBytes gives the size of the compressed file.
  EXPECT_EQ(reader->GetTotalBytes(), 40000u);
  EXPECT_EQ(reader->GetSourceBytes(), ogg.size());
  std::vector<int16_t> all = ToSamples16(ReadAll(*reader, 3000));
  EXPECT_EQ(all.size(), 20000u);
  // Vorbis is lossy, so the samples are not compared one by one. The peak only has to lie in a
  // range that rules out silence and badly scaled output.
  int peak = 0;
  for (int16_t s : all) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 10000);
  EXPECT_LT(peak, 24000);

  reader->Seek(0);
  EXPECT_EQ(reader->Tell(), 0u);
  std::vector<uint8_t> start(400);
  ASSERT_EQ(reader->Read(start.data(), 400), 400u);
  EXPECT_EQ(ToSamples16(start), std::vector<int16_t>(all.begin(), all.begin() + 200));
  reader->Seek(20000);
  // The position may differ from the request by up to 8 bytes, two stereo frames; the seek to 0
  // above has to be exact.
  EXPECT_NEAR(static_cast<double>(reader->Tell()), 20000.0, 8.0);
}

TEST_F(SoundFileReaderTest, OggReadersComeFromMemoryAsFromAFolder) {
  std::string ogg = OggVorbis(1, 11025, 3000);
  ASSERT_FALSE(ogg.empty());
  m_Folder.Write("mono.ogg", ogg);
  CMemoryFile* memory = LoadWholeFile("mono.ogg", kOpenRead);
  ASSERT_NE(memory, nullptr);
  // The name stands for the loaded memory, so the usual open by name reaches it without a separate
  // entry point. The test must not delete memory after the reader has opened it.
  DString name = MakeMemoryFileName(memory, "mono.ogg");
  auto reader = Open(name.GetText());  // the reader's file now owns the memory
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetTotalBytes(), 6000u);
  EXPECT_EQ(ReadAll(*reader).size(), 6000u);
}

TEST_F(SoundFileReaderTest, TwoRegionReadsAndMixing) {
  std::vector<int16_t> samples(100);
  // Each sample is its index times 100, so a value tells at once which position it was read from.
  for (int i = 0; i < 100; ++i) samples[static_cast<size_t>(i)] = static_cast<int16_t>(i * 100);
  m_Folder.Write("ramp.wav", PcmWave(1, 16, 22050, Samples16(samples)));
  auto reader = Open("ramp.wav");
  ASSERT_NE(reader, nullptr);
  std::vector<int16_t> first(10), second(6);
  // The second region goes on where the first one ends: 20 bytes take samples 0 to 9, and 12 more
  // take samples 10 to 15.
  EXPECT_EQ(reader->ReadTwoRegions(first.data(), 20, second.data(), 12), 32u);
  EXPECT_EQ(first, std::vector<int16_t>(samples.begin(), samples.begin() + 10));
  EXPECT_EQ(second, std::vector<int16_t>(samples.begin() + 10, samples.begin() + 16));
  EXPECT_EQ(reader->ReadTwoRegions(first.data(), 20, nullptr, 0), 20u);
  EXPECT_EQ(first, std::vector<int16_t>(samples.begin() + 16, samples.begin() + 26));
  // The end of the data: the rest of both regions is silence.
  reader->Seek(94 * 2);
  // Six samples are left: four fill the first region and two start the second. The result counts
  // the 12 bytes read from the sound, not the 20 bytes written to the regions.
  EXPECT_EQ(reader->ReadTwoRegions(first.data(), 8, second.data(), 12), 12u);
  EXPECT_EQ(std::vector<int16_t>(first.begin(), first.begin() + 4),
            (std::vector<int16_t>{9400, 9500, 9600, 9700}));
  EXPECT_EQ(second, (std::vector<int16_t>{9800, 9900, 0, 0, 0, 0}));

  std::vector<int16_t> a(4, 1000), b(4, -1000);
  reader->Seek(0);
  // The factor weighs what is already in the buffer, and the sound gets the rest. For a[1] that is
  // 1000 * 0.5 + 100 * 0.5 = 550, and for b[0] it is -1000 * 0.5 + 400 * 0.5 = -300.
  EXPECT_EQ(reader->ReadAndMix(a.data(), 8, b.data(), 8, 0.5f), 16u);
  EXPECT_EQ(a, (std::vector<int16_t>{500, 550, 600, 650}));
  EXPECT_EQ(b, (std::vector<int16_t>{-300, -250, -200, -150}));
  // At the end of the data the rest mixes in silence.
  reader->Seek(98 * 2);
  std::vector<int16_t> c(4, 1000);
  // With factor 0 the old contents vanish, even where the sound has run out, so the last two
  // samples become 0 and do not stay at 1000.
  EXPECT_EQ(reader->ReadAndMix(c.data(), 8, nullptr, 0, 0.0f), 4u);
  EXPECT_EQ(c, (std::vector<int16_t>{9800, 9900, 0, 0}));
}

// Two results are easy to get wrong: the lower limit is -32767, so -32768 never comes out, and
// fractions are cut off, so 0 * 0.5 + 3 * 0.5 = 1.5 gives 1.
TEST(SoundFileMixTest, MixSamples16WeighsAndClamps) {
  struct Case {
    int16_t destination, source;
    float t;
    int16_t expected;
  } cases[] = {{1000, 3000, 0.5f, 2000}, {-32768, -32768, 0.5f, -32767}, {1000, 3000, 1.0f, 1000},
               {1000, 3000, 0.0f, 3000}, {32767, 32767, 0.25f, 32767},   {0, 3, 0.5f, 1}};
  for (const Case& c : cases) {
    int16_t destination = c.destination;
    MixSamples16(1, &destination, &c.source, c.t);
    EXPECT_EQ(destination, c.expected) << c.destination << " " << c.source << " " << c.t;
  }
}

TEST(SoundFilePoolTest, BlocksAreReusedAndForeignOnesIgnored) {
  CBlockPool pool(64);
  void* first = pool.Get();
  // After one Get the pool holds three blocks with two still free. The fourth Get finds none free
  // and adds a single block.
  EXPECT_EQ(pool.GetBlockCount(), 3u);
  EXPECT_EQ(pool.GetFreeCount(), 2u);
  void* second = pool.Get();
  void* third = pool.Get();
  void* fourth = pool.Get();
  EXPECT_EQ(pool.GetBlockCount(), 4u);
  EXPECT_EQ(pool.GetFreeCount(), 0u);
  int foreign = 0;
  // An address the pool did not hand out must not enter the free list, or a later Get would return
  // it. The free count of 1 below comes from second alone.
  pool.Give(&foreign);
  pool.Give(second);
  EXPECT_EQ(pool.GetFreeCount(), 1u);
  EXPECT_EQ(pool.Get(), second);
  for (void* block : {first, second, third, fourth}) pool.Give(block);
  EXPECT_EQ(pool.GetFreeCount(), 4u);
}

// Random damage to every kind of file: the readers open or refuse, and read to the end
// without reading or writing out of bounds (the sanitizer build watches).
TEST_F(SoundFileReaderTest, DamagedFilesNeverOverrun) {
  std::vector<int16_t> signal = Sine(505 * 3, 2, 9.0);
  // The fact counts match the undamaged data. The 256-byte mono block of format 2 has 7 header
  // bytes with two samples and 249 bytes with two each, 500 frames, and 1024 bytes are four such
  // blocks.
  std::vector<std::string> originals = {
      PcmWave(2, 16, 22050, Samples16(signal)),
      PcmWave(1, 8, 11025, std::string(3000, 'x')),
      CompressedWave(0x11, 2, 22050, 512, EncodeIma(signal, 2, 512), 505 * 3),
      CompressedWave(2, 1, 22050, 256, std::string(1024, '\x5A'), 500 * 4),
      CompressedWave(7, 2, 8000, 2, std::string(600, '\x33'), 300),
  };
  std::string ogg = OggVorbis(2, 22050, 6000);
  ASSERT_FALSE(ogg.empty());
  originals.push_back(ogg);
  // The fixed seed keeps the damage the same from run to run, so a round number printed by a
  // failure can be looked at again.
  std::mt19937 random(20261221);
  std::vector<uint8_t> buffer(70000);
  for (int round = 0; round < 400; ++round) {
    std::string file = originals[static_cast<size_t>(round) % originals.size()];
    // 0 overwrites bytes, 1 cuts the file short, 2 inserts a run of one repeated byte, and 3
    // overwrites and then cuts.
    int damage = static_cast<int>(random() % 4);
    if (damage == 0 || damage == 3) {
      int hits = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < hits; ++i) {
        // The headers take most of the blows.
        size_t at = random() % 2 == 0 ? random() % std::min<size_t>(file.size(), 80) : random() % file.size();
        file[at] = static_cast<char>(random());
      }
    }
    // The new size is below the old one and may be 0, so an empty file can be tried as well.
    if (damage == 1 || damage == 3) file.resize(random() % file.size());
    if (damage == 2) {
      size_t at = random() % file.size();
      file.insert(at, std::string(1 + random() % 64, static_cast<char>(random())));
    }
    m_Folder.Write("damaged.wav", file);
    std::unique_ptr<CSoundReader> reader(OpenSoundReader("damaged.wav", 0));
    if (reader == nullptr) continue;
    uint64_t produced = 0;
    // The limit ends the loop even if a damaged file makes the reader go on producing data.
    for (int reads = 0; reads < 1000; ++reads) {
      uint32_t want = 1 + static_cast<uint32_t>(random() % buffer.size());
      uint32_t got = reader->Read(buffer.data(), want);
      ASSERT_LE(got, want) << round;
      produced += got;
      if (got == 0) break;
    }
    // The total is held against the output only for CWaveReader; for the Ogg reader the test just
    // requires that no read returns more than was asked.
    if (dynamic_cast<CWaveReader*>(reader.get()) != nullptr) {
      EXPECT_LE(produced, reader->GetTotalBytes()) << round;
    }
    // The target may lie far beyond the end of the sound. No result is checked; the calls only
    // have to stay within their buffers.
    reader->Seek(static_cast<uint32_t>(random() % 50000));
    reader->Read(buffer.data(), 5000);
  }
}

}  // namespace
