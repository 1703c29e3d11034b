// Ogg Vorbis files through the sound reader, opened as music is.
#include "SoundFuzz.h"
#include "platform/SoundTestFiles.h"

namespace {

void WriteSeeds(const std::string& folder) {
  fuzz::WriteSeed(folder, "mono.ogg", soundtest::OggVorbis(1, 8000, 2000));
  fuzz::WriteSeed(folder, "stereo.ogg", soundtest::OggVorbis(2, 22050, 3000, 660.0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadSound("In.ogg", data, size, kMusicReaderOpenFlags);
  return 0;
}
