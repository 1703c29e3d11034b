// A class plug-in library for the class-list tests. It needs nothing of the engine: the test
// hands it the records that it then offers through the two exports.
#include <cstdint>

class ClassInfo;

namespace {
ClassInfo** g_Records = nullptr;
uint32_t g_Count = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) void SetPluginRecords(ClassInfo** records, uint32_t count) {
  g_Records = records;
  g_Count = count;
}

extern "C" __attribute__((visibility("default"))) uint32_t GetNumClasses() { return g_Count; }

extern "C" __attribute__((visibility("default"))) ClassInfo* GetClassInfo(uint32_t index) {
  return index < g_Count ? g_Records[index] : nullptr;
}
