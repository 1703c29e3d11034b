#include "port/Termination.h"

#include <atomic>
#include <csignal>

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>

namespace port {

namespace {

std::atomic<bool> g_bPending{false};
std::atomic<int> g_Requests{0};  // every request of the run, taken or not
std::atomic<int> g_BoxesWaiting{0};
bool g_bInstalled = false;

// Only async-signal-safe calls: atomics, signal and raise.
void OnTerminationSignal(int number) {
  if (g_BoxesWaiting.load() > 0 || g_Requests.fetch_add(1) > 0) {
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  g_bPending.store(true);
}

// SDL shows a box on X11 from a child process of its own and waits for it: a child forked
// while a box waits goes with its parent, or it would stay on the screen alone.
void OnForkedChild() {
  if (g_BoxesWaiting.load() > 0) prctl(PR_SET_PDEATHSIG, SIGKILL);
}

}  // namespace

void InstallTerminationHandlers() {
  if (g_bInstalled) return;
  g_bInstalled = true;
  // SDL would turn the signals into its quit event, which a waiting box never sees.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
  pthread_atfork(nullptr, nullptr, &OnForkedChild);
}

bool TakeTerminationRequest() { return g_bPending.load() && g_bPending.exchange(false); }

void NoteMessageBoxWaiting(bool waiting) { g_BoxesWaiting.fetch_add(waiting ? 1 : -1); }

}  // namespace port
