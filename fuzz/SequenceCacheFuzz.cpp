// Sequence caches: the cache file that a sequence loads instead of rebuilding its images.
#include <filesystem>

#include "FuzzSupport.h"
#include "ImageFuzz.h"
#include "frame/FrameCacheSettings.h"
#include "frame/Sequence.h"
#include "frame/TgaFileIO.h"

namespace {

// Loads the input as the cache file of a sequence named Walk, then draws up to 16 of its frames
// and computes the bounds. The seeds are real caches, built from generated TGA images once at each
// default depth. Those images belong to Walk32 and Walk16, so Walk itself has only the cache file
// written from the input.
const char* kCache = "Cache/Resources/Walk.Sequence";

void MakeImages(const char* name, int32_t frames, int32_t depth) {
  std::filesystem::create_directories(std::string("Resources/-") + name);
  // Widths grow by one per image, so three frames are 5, 6 and 7 pixels wide.
  for (int32_t i = 0; i < frames; ++i) {
    CFrame frame;
    if (!frame.Create(5 + i, 4, depth)) return;
    fuzz::FillGradient(frame);
    const std::string path = std::string("Resources/-") + name + "/f" + std::to_string(i) + ".tga";
    WriteFrameAsTGA(&frame, path.c_str(), 0);
  }
}

void WriteSeeds(const std::string& folder) {
  for (int32_t depth : {32, 16}) {
    SetDefaultFrameBitDepth(depth);
    const std::string name = "Walk" + std::to_string(depth);
    MakeImages(name.c_str(), 3, 24);
    CSequence sequence;
    if (sequence.LoadOrBuild("Resources", name.c_str(), nullptr)) {
      fuzz::WriteSeed(folder, name + ".Sequence", fuzz::ReadFile("Cache/Resources/" + name + ".Sequence"));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetFrameCacheNoJPEG(true);
  fuzz::Start(WriteSeeds);
  // The seed loop ends with the default depth at 16, so it is set to 32 again for the inputs.
  SetDefaultFrameBitDepth(32);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(kCache, data, size);
  fuzz::Run([&] {
    CSequence sequence;
    if (sequence.LoadFromCache("Resources", "Walk")) {
      for (uint32_t i = 0; i < sequence.GetFrameCount() && i < 16; ++i) {
        if (CFrame* frame = sequence.GetFrame(i)) fuzz::DrawRead(*frame);
      }
      sequence.ComputeBounds();
    }
  });
  return 0;
}
