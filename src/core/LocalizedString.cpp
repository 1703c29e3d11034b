#include "core/LocalizedString.h"

#include <cstdlib>
#include <cstring>

#include "core/SmallBlockAllocator.h"

namespace {

// Zero-initialised, so constants of every file can register during static initialisation.
struct RegistrationList {
  LocalizedStringRecord* records;
  uint32_t count;
  uint32_t capacity;
};

RegistrationList g_List;

void FreeListAtExit() {
  std::free(g_List.records);
  g_List = RegistrationList{};
}

}  // namespace

void RegisterLocalizedString(DString* string, const char* comment, uint32_t flags) {
  if (!string || string->IsEmpty()) return;
  if (!g_List.records) std::atexit(FreeListAtExit);
  if (g_List.count == g_List.capacity) {
    uint32_t capacity = static_cast<uint32_t>(g_List.capacity * 1.2);
    if (capacity < g_List.count + 1) capacity = g_List.count + 1;
    auto* records = static_cast<LocalizedStringRecord*>(std::malloc(capacity * sizeof(LocalizedStringRecord)));
    if (!records) ExitOutOfMemory();
    if (g_List.count) std::memcpy(records, g_List.records, g_List.count * sizeof(LocalizedStringRecord));
    std::free(g_List.records);
    g_List.records = records;
    g_List.capacity = capacity;
  }
  g_List.records[g_List.count++] = LocalizedStringRecord{string, comment, flags};
}

void UnregisterLocalizedString(const DString* string) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < g_List.count; ++i) {
    if (g_List.records[i].pString != string) g_List.records[kept++] = g_List.records[i];
  }
  g_List.count = kept;
}

uint32_t GetLocalizedStringCount() { return g_List.count; }

const LocalizedStringRecord& GetLocalizedStringRecord(uint32_t index) { return g_List.records[index]; }

CLocalizedString::CLocalizedString(const char* english, const char* comment, uint32_t flags)
    : DString(english), m_pEnglish(english) {
  RegisterLocalizedString(this, comment, flags);
}

CLocalizedString::~CLocalizedString() { UnregisterLocalizedString(this); }

CTextConstant::CTextConstant(const char* text, const char* /*comment*/, uint32_t /*flags*/) : DString(text) {}
