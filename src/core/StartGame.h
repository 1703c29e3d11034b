// The one call between the launcher and Trovel.bin.
#pragma once

// Owned by the launcher for the whole run; the library only reads it.
struct CStartupRecord {
  const char* m_pTitle;  // the game's title: window caption, settings file name
  void* m_hModule;       // module whose file locates the program folder; null for the launcher
};

#define TROVEL_EXPORT __attribute__((visibility("default")))

// Returns -1 when another copy runs and 0 when the program folder is not writable;
// otherwise the process ends inside the call.
extern "C" TROVEL_EXPORT int StartGame(const CStartupRecord* pRecord);

using StartGameFunction = int (*)(const CStartupRecord*);
