// TGA source images: found by name, read into a frame through the default chain (which
// rewrites an uncompressed file in its run-length form first), and written back.
#include "FuzzSupport.h"
#include "ImageFuzz.h"
#include "frame/ImageIO.h"
#include "frame/TgaFileIO.h"

namespace {

void WriteSeeds(const std::string& folder) {
  for (int32_t depth : {8, 16, 24, 32}) {
    CFrame frame;
    if (!frame.Create(13, 7, depth)) continue;
    fuzz::FillGradient(frame);
    const std::string name = "seed" + std::to_string(depth) + ".tga";
    if (WriteFrameAsTGA(&frame, name.c_str(), 0)) fuzz::WriteSeed(folder, name, fuzz::ReadFile(name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Pic.tga", data, size);
  fuzz::Run([&] {
    CFrameImageIO* io = FindImageFile(nullptr, "Pic", 0);
    if (io == nullptr) return;
    CFrame frame;
    io->GetBitDepth(data, static_cast<uint32_t>(size));
    if (io->LoadFrame(&frame, nullptr, 0)) {
      fuzz::DrawRead(frame);
      WriteFrameAsTGA(&frame, "Out.tga", 0);
    }
    delete io;
  });
  fuzz::Run([&] {
    CFrame frame;
    DecodeTGAIntoFrame(&frame, data, static_cast<uint32_t>(size), "Direct.tga", nullptr,
                       size % 3 == 0 ? 8 : 32);
  });
  return 0;
}
