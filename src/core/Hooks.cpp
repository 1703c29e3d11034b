/*
 * Keeps two sets of hook names, those installed now and those installed at any time, behind one
 * mutex. Setters report through NoteHookInstalled, the queries read the sets, and RequireHook ends
 * the program when a name is absent from the current set.
 */
#include "core/Hooks.h"

#include <mutex>
#include <set>
#include <string>

#include "core/FatalError.h"

namespace {

// Made on first use: setters run from static initialisers in any order. A test's thread may
// ask while the game installs or removes one.
std::mutex& Lock() {
  static std::mutex s_Lock;
  return s_Lock;
}

// Hold Lock() for as long as the returned reference is in use; the same goes for EverInstalled.
std::set<std::string>& Installed() {
  static std::set<std::string> s_Installed;
  return s_Installed;
}

std::set<std::string>& EverInstalled() {
  static std::set<std::string> s_EverInstalled;
  return s_EverInstalled;
}

}  // namespace

void NoteHookInstalled(const char* name, bool installed) {
  const std::lock_guard<std::mutex> hold(Lock());
  if (installed) {
    Installed().insert(name);
    EverInstalled().insert(name);
  } else {
    // The name stays in EverInstalled, which is how a hook installed only for a while can still be
    // reported later.
    Installed().erase(name);
  }
}

bool IsHookInstalled(const char* name) {
  const std::lock_guard<std::mutex> hold(Lock());
  return Installed().count(name) != 0;
}

bool WasHookEverInstalled(const char* name) {
  const std::lock_guard<std::mutex> hold(Lock());
  return EverInstalled().count(name) != 0;
}

std::vector<std::string> GetInstalledHookNames() {
  const std::lock_guard<std::mutex> hold(Lock());
  // The copy is built before the lock is released, so callers can walk it freely.
  return {Installed().begin(), Installed().end()};
}

std::vector<std::string> GetEverInstalledHookNames() {
  const std::lock_guard<std::mutex> hold(Lock());
  return {EverInstalled().begin(), EverInstalled().end()};
}

void RequireHook(const char* name) {
  // The mutex is free again before the fatal exit starts, so code run by the exit can query hooks
  // without deadlock.
  if (IsHookInstalled(name)) return;
  const std::string text = std::string("The program was built without the part that installs \"") + name +
                           "\", which this part of the game needs.  It cannot go on without it.";
  ExitWithFatalDataError("Fatal Error", text.c_str());
}
