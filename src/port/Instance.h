// One running copy per user: a lock file held with flock for the life of the process.
#pragma once

namespace port {

// Takes the named lock in $XDG_RUNTIME_DIR (or fallbackFolder when that is unset).
// False when another live process holds it. A second call in the same process that
// already holds the lock answers true.
bool AcquireSingleInstanceLock(const char* name, const char* fallbackFolder);
// Lets the lock go (tests; the system releases it when the process ends).
void ReleaseSingleInstanceLock();

}  // namespace port
