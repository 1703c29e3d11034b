// The one way a save replaces a file: a temporary file in the target's folder, written
// whole, flushed to the disk, renamed over the target, and the folder flushed after the
// rename so the new name survives a power loss. Temporary names have one exact form,
// ".<target name>.tmp<pid>-<counter>", so that the leftovers of a process that died in the
// middle of a save can be recognised and removed, and nothing else.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace port {

// The temporary name for a save of targetPath, in the same folder; the counter moves on
// each call.
std::string MakeTemporarySaveName(const std::string& targetPath);
// True when leaf is a temporary save name; gives the target's name and the process id.
bool ParseTemporarySaveName(const std::string& leaf, std::string* targetLeaf, long* pid);

// Deletes, in folder, the temporary files of saves whose process is not a running process
// of this user: those of one target (targetLeaf), or of any target when targetLeaf is
// empty. Only regular files of that exact form that this user owns are touched.
void RemoveLeftoverSaves(const std::string& folder, const std::string& targetLeaf);

// Creates the temporary file for a save of targetPath (after removing that target's
// leftovers); the descriptor is closed on exec. -1 on failure.
int CreateTemporarySave(const std::string& targetPath, std::string* tempPath);
// Writes all of count bytes; false on any failure.
bool WriteSaveBytes(int fd, const void* bytes, size_t count);
// Flushes the temporary file's contents to the disk.
bool SyncSave(int fd);
// With the temporary file closed: when ok, renames it over the target and flushes the
// folder; otherwise, or when the rename fails, deletes it. True when the target now holds
// the new contents.
bool FinishSave(const std::string& tempPath, const std::string& targetPath, bool ok);

// The system calls a save makes, replaceable by a test that checks their order.
struct SaveSystemCalls {
  ssize_t (*Write)(int fd, const void* bytes, size_t count);
  int (*Sync)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*SyncFolder)(const char* folder);
};
// Installs calls (null: the real ones); answers the previous ones.
SaveSystemCalls SetSaveSystemCallsForTest(const SaveSystemCalls* calls);
// The real calls, for a test's replacement to forward to.
SaveSystemCalls RealSaveSystemCalls();

}  // namespace port
