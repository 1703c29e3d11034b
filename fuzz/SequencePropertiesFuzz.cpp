// A sequence's "Properties.txt", read as the sequence list reads it.
#include <filesystem>

#include "FuzzSupport.h"
#include "core/DString.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameProcessStep.h"
#include "frame/Sequence.h"

namespace {

// Must name the same file as the ReadProperties("Resources", "Walk") calls below; the sequence
// name takes a leading dash in the path.
const char* kProperties = "Resources/-Walk/Properties.txt";

void WriteSeeds(const std::string& folder) {
  // Nothing here writes the file: the defaults seed is whatever ReadProperties leaves at
  // kProperties, so the folder has to exist first and the read-back has to follow the call.
  std::filesystem::create_directories("Resources/-Walk");
  CSequence sequence;
  sequence.ReadProperties("Resources", "Walk");
  fuzz::WriteSeed(folder, "defaults.txt", fuzz::ReadFile(kProperties));
  fuzz::WriteSeed(folder, "options.txt",
                  "CSequence\n{\n\tFrames Per Second=5\n\tCenter Hot Spot=0\n\tX Offset=-3\n\tY Offset=7\n"
                  "\tJPEG Quality=40\n}\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetFrameCacheNoJPEG(true);
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(kProperties, data, size);
  fuzz::Run([&] {
    // A new sequence for each input, so no option carries over from the one before.
    CSequence sequence;
    sequence.ReadProperties("Resources", "Walk");
    CFrameProcessStep chain;
    sequence.BuildProcessingChain(&chain);
    sequence.GetBlitType();
  });
  return 0;
}
