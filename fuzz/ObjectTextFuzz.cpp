// The object text reader: a file of a registered class with every property kind, read by
// name into an object and as the clipboard's memory form, then written back.
#include <cstdlib>

#include "FuzzSupport.h"
#include "KindsSeed.h"
#include "core/DString.h"
#include "core/FileOpen.h"
#include "object/Object.h"
#include "object/ObjectSaveLoad.h"

namespace {

void WriteSeeds(const std::string& folder) {
  kindstest::CKindsAll full;
  fuzz::FillKinds(full);
  uint32_t size = 0;
  void* text = full.WriteTextToMemory(size);
  fuzz::WriteSeed(folder, "full.txt", std::string(static_cast<char*>(text), size));
  std::free(text);
  kindstest::CKindsAll plain;
  text = plain.WriteTextToMemory(size);
  fuzz::WriteSeed(folder, "default.txt", std::string(static_cast<char*>(text), size));
  std::free(text);
  fuzz::WriteSeed(folder, "unix.txt",
                  "CKindsAll\n{\n\tLimited=3\n\tValues=Array\n\t{\n\t\tItem Count=1\n\t\tValue=9\n\t}\n"
                  "\tOwned=CKindsPart\n\t{\n\t\tScore=4\n\t}\n}\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("In.txt", data, size);
  fuzz::Run([&] {
    kindstest::CKindsAll object;
    if (object.LoadFromFile(DString("In.txt"), kOpenUnchangedName)) {
      uint32_t length = 0;
      std::free(object.WriteTextToMemory(length));
    }
  });
  fuzz::Run([&] { delete CreateObjectFromMemory(data, static_cast<uint32_t>(size)); });
  return 0;
}
