/*
 * Checks whether libdbus has a bus to reach or a launcher to start, and if not, points it at a
 * dead socket. addressFor() decides from its arguments alone; avoidHopelessAutolaunch() feeds it
 * the real environment.
 */
#include "ui/startup/session_bus.h"

#include <QtCore/QList>

#include <unistd.h>

namespace session_bus {

QByteArray addressFor(const QByteArray& current, const QByteArray& runtimeDir, const QByteArray& path,
                      const std::function<bool(const QByteArray& file)>& exists) {
    if (!current.isEmpty()) return {};
    if (!runtimeDir.isEmpty() && exists(runtimeDir + "/bus")) return {};
    // An empty PATH entry means the current folder: "/usr/bin::/bin" also tries "./dbus-launch".
    for (const QByteArray& dir : path.split(':'))
        if (exists((dir.isEmpty() ? QByteArray(".") : dir) + "/dbus-launch")) return {};
    // A socket that cannot exist: the connection fails as the launch would have, without a child.
    return QByteArrayLiteral("unix:path=/nonexistent/zelvo-no-session-bus");
}

void avoidHopelessAutolaunch() {
    const QByteArray address =
        addressFor(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"), qgetenv("PATH"),
                   [](const QByteArray& file) { return ::access(file.constData(), F_OK) == 0; });
    if (!address.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

} // namespace session_bus
