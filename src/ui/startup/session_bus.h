#pragma once

#include <QtCore/QByteArray>

#include <functional>

// Without DBUS_SESSION_BUS_ADDRESS, libdbus's first session connection (Qt's accessibility bridge
// makes one while the first window is shown) forks the process to run dbus-launch. Where no
// dbus-launch is installed that child can only fail, and the fork alone makes every page the
// program writes afterwards fault once more. There the address is set to one that fails at once.
namespace session_bus {

// The address to set; empty where nothing changes: an address is set already, the user's bus
// socket is in `runtimeDir`, or `path` (PATH's folders) has a dbus-launch that could start a bus.
QByteArray addressFor(const QByteArray& current, const QByteArray& runtimeDir, const QByteArray& path,
                      const std::function<bool(const QByteArray& file)>& exists);

// Sets it from this process's environment; first thing in main, before any thread.
void avoidHopelessAutolaunch();

} // namespace session_bus
