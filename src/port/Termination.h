// The session asking the program to end: SIGTERM (logout, shutdown, kill), SIGINT (Ctrl+C in
// a terminal) and SIGHUP (its terminal gone). A request reaches the main window as a close
// (WM_CLOSE) at the next pump, so the game's exit path keeps what the player did. While a
// message box waits for a click the main thread cannot take it, so the process ends at once
// by the signal, leaving every file as the last save wrote it; a second request while the
// first is pending (the game stuck in a long step) ends it at once too.
#pragma once

namespace port {

// Takes the three signals over from their default (and from SDL's own handlers); once.
void InstallTerminationHandlers();
// True once per request that has not been taken yet.
bool TakeTerminationRequest();

// Kept by the message boxes around their wait.
void NoteMessageBoxWaiting(bool waiting);

}  // namespace port
