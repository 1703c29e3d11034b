// Long loads below the message loop keep the window answering by pumping the system's
// events now and then. The loop installs the pump at program load; pumping before that is a
// fatal error naming the hook.
#pragma once

using EventPump = void (*)();
// Returns the previous pump.
EventPump SetEventPump(EventPump pump);
void PumpSystemEvents();
