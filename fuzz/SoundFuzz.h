// The sound harnesses: a file opened by name as the sound list and the music stream open
// them, read whole in uneven pieces, sought and read again.
#pragma once

#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/sound/SoundFileReader.h"

namespace fuzz {

inline void ReadSound(const char* name, const uint8_t* data, size_t size, uint32_t flags) {
  WriteFile(name, data, size);
  Run([&] {
    std::unique_ptr<CSoundReader> reader(OpenSoundReader(name, flags));
    if (reader == nullptr) return;
    reader->GetDurationSeconds();
    std::vector<uint8_t> buffer(70001);
    uint32_t want = 1;
    uint64_t produced = 0;
    for (int reads = 0; reads < 400; ++reads) {
      uint32_t got = reader->Read(buffer.data(), want);
      if (got > want) __builtin_trap();
      produced += got;
      if (got == 0) break;
      want = want * 3 % 70001 + 1;
    }
    reader->Seek(reader->GetTotalBytes() / 3);
    reader->Read(buffer.data(), 5000);
    reader->Seek(0);
    std::vector<uint8_t> second(4096);
    reader->ReadTwoRegions(buffer.data(), 1000, second.data(), second.size());
    reader->Close();
  });
}

}  // namespace fuzz
