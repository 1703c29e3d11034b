// JPEG images: a file read into a frame by name, and decoded from an open file.
#include <cstdlib>

#include "FuzzSupport.h"
#include "ImageFuzz.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "frame/ImageIO.h"

namespace {

// Puts one input through two JPEG paths: loading by file name into a CFrame, and decoding from an
// open CFile into a raw pixel buffer. Each path has its own fuzz::Run, so they share only the file
// In.jpg. The seeds come from the program's own encoders, one in colour and one in grey.
void WriteSeeds(const std::string& folder) {
  CFrame frame;
  if (!frame.Create(19, 11, 24)) return;
  fuzz::FillGradient(frame);
  if (WriteJPEGFile(&frame, "colour.jpg", 75, 0))
    fuzz::WriteSeed(folder, "colour.jpg", fuzz::ReadFile("colour.jpg"));
  CFile file;
  if (CFile_Open(file, "grey.jpg", kOpenWrite | kOpenCreate)) {
    std::string grey(8 * 9, '\0');
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<char>(i * 3);
    std::string rgb;
    // Each grey sample, at most 71 * 3 = 213, is repeated as red, green and blue.
    for (char c : grey) rgb += std::string(3, c);
    EncodeJPEG(file, reinterpret_cast<const uint8_t*>(rgb.data()), 8, 9, false, 60);
    file.Close();
    fuzz::WriteSeed(folder, "grey.jpg", fuzz::ReadFile("grey.jpg"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("In.jpg", data, size);
  fuzz::Run([&] {
    CFrame frame;
    LoadJPEGFileIntoFrame(&frame, "In.jpg", 0);
  });
  fuzz::Run([&] {
    CFile file;
    if (!CFile_Open(file, "In.jpg", kOpenRead)) return;
    int32_t width = 0;
    int32_t height = 0;
    std::free(DecodeJPEG(file, width, height));
  });
  return 0;
}
