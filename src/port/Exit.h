// Ending the process. Every fatal path in the engine leaves through PortExitProcess,
// so that tests can observe an exit request instead of losing the test process.
#pragma once

namespace port {

using ExitHook = void (*)(int code);

// Ends the process with code (-1 shows as 255 to the shell). When a hook is set it runs
// first; a hook that returns lets the process end as usual.
[[noreturn]] void PortExitProcess(int code);

// Returns the previous hook.
ExitHook SetExitHook(ExitHook hook);

}  // namespace port
