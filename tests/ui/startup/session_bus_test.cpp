/*
 * Runs session_bus::addressFor over a table of environments and checks when it hands back a
 * substitute address. The file check is passed in as a lambda over each row's own set, so the
 * outcome does not depend on what is installed on the machine that runs the test.
 */
#include "ui/startup/session_bus.h"

#include <gtest/gtest.h>
#include <set>

// libdbus forks for dbus-launch only without an address; the address is set only where that
// child could never start a bus.
TEST(SessionBus, AnAddressThatFailsAtOnceStandsInOnlyWhereNoBusCanBeFoundOrLaunched) {
    const struct {
        const char* name;
        QByteArray current;
        QByteArray runtimeDir;
        QByteArray path;
        std::set<QByteArray> files;
        bool changed;
    } cases[] = {
        {"address set", "unix:path=/run/user/1000/bus", "", "/usr/bin", {}, false},
        {"the user's bus socket", "", "/run/user/1000", "/usr/bin", {"/run/user/1000/bus"}, false},
        {"dbus-launch on the path", "", "", "/usr/local/bin:/usr/bin", {"/usr/bin/dbus-launch"}, false},
        {"dbus-launch in the working folder (empty entry)", "", "", ":/usr/bin", {"./dbus-launch"}, false},
        {"neither", "", "/run/user/1000", "/usr/local/bin:/usr/bin", {"/usr/bin/dbus-daemon"}, true},
        {"no path, no runtime folder", "", "", "", {}, true},
    };
    for (const auto& c : cases) {
        // An empty result leaves the environment as it is. The row "neither" has dbus-daemon in
        // /usr/bin, but no dbus-launch and no bus socket in the runtime folder, so an address
        // comes back.
        const QByteArray address = session_bus::addressFor(c.current, c.runtimeDir, c.path,
                                                           [&](const QByteArray& f) { return c.files.count(f) > 0; });
        EXPECT_EQ(!address.isEmpty(), c.changed) << c.name;
        if (c.changed) {
            EXPECT_TRUE(address.startsWith("unix:path=/nonexistent/")) << c.name;
        }
    }
}
