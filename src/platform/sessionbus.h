#pragma once
// Whether the desktop's session bus is worth asking for. The program itself sends
// nothing on it; Qt's accessibility bridge asks for it once, at the first window.

// True when no session bus can be reached or started: no bus address is set, the
// runtime folder has no "bus", and no dbus-launch is on the PATH. Asked for the bus
// then, the bus library still forks to run dbus-launch from every folder of the PATH
// before it gives up.
[[nodiscard]] bool SessionBusUnavailable();
