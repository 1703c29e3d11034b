// The object binary reader: the stored form of a registered class with every property kind,
// read into an object and written back in both forms.
#include <cstdlib>

#include "FuzzSupport.h"
#include "KindsSeed.h"
#include "object/Object.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"

namespace {

void WriteSeeds(const std::string& folder) {
  kindstest::CKindsAll full;
  fuzz::FillKinds(full);
  kindstest::MemoryObjectFile file;
  full.WriteBinary(&file.File());
  fuzz::WriteSeed(folder, "full.bin", file.Contents());
  kindstest::CKindsAll plain;
  kindstest::MemoryObjectFile empty;
  plain.WriteBinary(&empty.File());
  fuzz::WriteSeed(folder, "default.bin", empty.Contents());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Run([&] {
    kindstest::MemoryObjectFile file;
    file.SetContents(std::string(reinterpret_cast<const char*>(data), size));
    kindstest::CKindsAll object;
    if (CObject_ReadBin(&object, &file.File())) {
      kindstest::MemoryObjectFile out;
      object.WriteBinary(&out.File());
      uint32_t length = 0;
      std::free(object.WriteTextToMemory(length));
    }
  });
  return 0;
}
