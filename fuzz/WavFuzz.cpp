// WAV files: PCM, IMA ADPCM, MS ADPCM, A-law and mu-law, through the sound reader.
#include "SoundFuzz.h"
#include "platform/SoundTestFiles.h"

namespace {

void WriteSeeds(const std::string& folder) {
  using namespace soundtest;
  std::vector<int16_t> signal;
  // A sawtooth between -10000 and 9999: i = 20 gives 9940 and i = 21 wraps to -9063. The 300
  // values make 150 stereo frames.
  for (int i = 0; i < 300; ++i) signal.push_back(static_cast<int16_t>((i * 997) % 20000 - 10000));
  fuzz::WriteSeed(folder, "pcm16-stereo.wav", PcmWave(2, 16, 22050, Samples16(signal)));
  fuzz::WriteSeed(folder, "pcm8.wav", PcmWave(1, 8, 11025, std::string(101, '\x90')));
  std::string block;
  // One stereo MS ADPCM block: a predictor index per channel, then the two deltas, the two newer
  // samples and the two older ones, 14 bytes in all. The 4 data bytes hold 8 nibbles, or 4 frames,
  // which with the 2 frames in the header gives the 6 passed below.
  block += '\1';
  block += '\1';
  PutHalf(block, 16);
  PutHalf(block, 16);
  PutHalf(block, 1000);
  PutHalf(block, static_cast<uint16_t>(-200));
  PutHalf(block, 500);
  PutHalf(block, static_cast<uint16_t>(-100));
  block += std::string(4, '\x37');
  fuzz::WriteSeed(folder, "msadpcm.wav",
                  CompressedWave(2, 2, 22050, static_cast<uint16_t>(block.size()), block, 6));
  // A mono IMA block: 4 header bytes carrying the first sample, then 32 bytes of two nibbles each,
  // so 36 bytes decode to 65 samples.
  std::string ima(4, '\0');
  ima += std::string(32, '\x5A');
  fuzz::WriteSeed(folder, "ima.wav", CompressedWave(0x11, 1, 8000, 36, ima, 65));
  fuzz::WriteSeed(folder, "alaw.wav", CompressedWave(6, 1, 8000, 1, std::string("\xD5\x55\xAA", 3), 3));
  // The explicit length matters: the third byte is zero and would otherwise end the string after
  // two.
  fuzz::WriteSeed(folder, "mulaw.wav", CompressedWave(7, 1, 8000, 1, std::string("\xFF\x7F\x00\x80", 4), 4));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadSound("In.wav", data, size, 0);
  return 0;
}
