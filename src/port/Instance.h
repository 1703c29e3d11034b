// One running copy per user: a lock file held with a POSIX record lock for the life of the
// process. The lock is never inherited: neither a forked child nor a started program holds it.
#pragma once

namespace port {

// Takes the named lock in $XDG_RUNTIME_DIR (or fallbackFolder when that is unset, missing or
// not writable).
// False when another live process holds it. A second call in the same process that
// already holds the lock answers true.
bool AcquireSingleInstanceLock(const char* name, const char* fallbackFolder);
// Lets the lock go (tests; the system releases it when the process ends).
void ReleaseSingleInstanceLock();

}  // namespace port
