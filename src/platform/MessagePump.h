// The message pump and the main window's procedure. The pump empties the queue once per
// pass of the main loop, copying what each message says about the keyboard and the mouse
// into their state before it is dispatched; it may be entered again from inside a
// dispatch (waits, movies, loading), and a nested call returns at once.
#pragma once

#include "port/Window.h"

struct CWindowHookResult {
  port::LRESULT m_Result;
  bool m_bHandled;
};

using WindowMessageHook = void (*)(port::HWND window, uint32_t message, port::WPARAM wParam,
                                   port::LPARAM lParam, CWindowHookResult* result);

void ProcessSystemEvents();
// A game at rest rests: waits until a message arrives or the seconds have passed (rounded up to
// whole milliseconds, at most a tenth of a second); nothing when they are not positive or a
// fake clock skips real waits.
void WaitForSystemEvents(float seconds);
port::LRESULT MainWindowProcedure(port::HWND window, uint32_t message, port::WPARAM wParam,
                                  port::LPARAM lParam);
void AddWindowMessageHook(WindowMessageHook hook);
void RemoveWindowMessageHook(WindowMessageHook hook);

// Stops sounds, marks the application closing, deletes the game base and ends the
// process with 0. Deferred while the game base is being built.
void RunClosePath();
