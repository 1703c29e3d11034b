// Frame cache files (by name, as the loader finds them) and frame records (the form a frame
// takes inside a sequence's or an object's binary form), read from the same input.
#include "FuzzSupport.h"
#include "ImageFuzz.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/MemoryFile.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameFile.h"

namespace {

void WriteSeeds(const std::string& folder) {
  for (int32_t depth : {8, 16, 32}) {
    CFrame frame;
    if (!frame.Create(9, 6, depth)) continue;
    fuzz::FillGradient(frame);
    // One negative and one positive value, so the seed records hold offsets of both signs.
    frame.SetOffset(-2, 3);
    CFile file;
    file.Attach(new CMemoryFile, kOpenWrite | kOpenRead);
    if (WriteFrameRecord(&frame, file)) {
      std::string bytes(file.GetSize(), '\0');
      // The position stands at the end after writing, so it goes back before the bytes are read.
      file.Seek(0);
      file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
      fuzz::WriteSeed(folder, "record" + std::to_string(depth), bytes);
    }
  }
  CFrame frame;
  if (!frame.Create(23, 17, 32)) return;
  fuzz::FillGradient(frame);
  for (bool lossless : {true, false}) {
    // A global setting, changed for each of the two forms and set to false after the loop.
    SetFrameCacheNoJPEG(lossless);
    const char* name = lossless ? "Lossless" : "Jpeg";
    if (SaveFrameCache(&frame, "Art", name, 70, lossless)) {
      fuzz::WriteSeed(folder, std::string(name) + ".Frame",
                      fuzz::ReadFile(GetFrameCachePath("Art", name).GetText()));
    }
  }
  SetFrameCacheNoJPEG(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Stored under the path the loader derives from the same two names, so that LoadFrameCache finds
  // it.
  fuzz::WriteFile(GetFrameCachePath("Art", "Pic").GetText(), data, size);
  fuzz::Run([&] {
    CFrame frame;
    if (LoadFrameCache(&frame, "Art", "Pic")) fuzz::DrawRead(frame);
  });
  // A second Run of its own: an exit requested while the cache file loads ends only the first, and
  // the record reader still gets the input.
  fuzz::Run([&] {
    CFile file;
    file.Attach(new CMemoryFile, kOpenWrite | kOpenRead);
    file.Write(data, static_cast<uint32_t>(size));
    file.Seek(0);
    CFrame frame;
    if (ReadFrameRecord(&frame, file)) fuzz::DrawRead(frame);
  });
  return 0;
}
