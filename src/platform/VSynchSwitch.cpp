#include "platform/VSynchSwitch.h"

#include <atomic>

namespace {
// The presenter may read it from another thread than the one a script switches it on.
std::atomic<uint8_t> g_VSynch{0};
}  // namespace

uint8_t GetVSynchSwitch() { return g_VSynch.load(); }
void SetVSynchSwitch(uint8_t value) { g_VSynch.store(value); }
