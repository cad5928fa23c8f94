#pragma once

#include "core/network/requests_in_flight.h"
#include "support/screenshot_forms.h"
#include "support/test_env.h"
#include "ui/base/navigator.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace screenshots {

// Runs the event loop until no API answer and no picture is on its way, and the loop has stayed so
// for a few rounds (what an answer starts has run too); widgets given up are deleted on the way, as
// a running event loop would. False when that did not come in time.
inline bool waitForQuiet(int timeoutMs = 10000) {
    int quietRounds = 0;
    return testenv::waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool quiet = api_requests::inFlight() == 0 && NetworkImageCache::instance().pendingLoads() == 0;
            quietRounds = quiet ? quietRounds + 1 : 0;
            return quietRounds >= 5;
        },
        timeoutMs);
}

// One screen to photograph: how to open it in the window and when the picture may be taken.
struct Shot {
    QString name;
    std::function<void(KitWindow&)> open;
    std::function<bool(KitWindow&)> ready = [](KitWindow&) { return true; };
};

// Opens each shot in every form, waits until it is ready (the kit's animations are off in tests,
// so nothing is left moving), checks the layout and saves <dir>/<prefix>_<name>_<theme>_<w>x<h>.png.
// withTablet adds the tablet form (800x700) for screens with a form of their own there.
inline void shootAll(const QString& prefix, const QList<Shot>& shots, bool withTablet = false) {
    for (const Shot& s : shots) {
        (withTablet ? forEachFormWithTablet : forEachForm)([&](const char* theme, const Size& z) {
            KitWindow win(z.w, z.h);
            s.open(win);
            EXPECT_TRUE(testenv::waitUntil([&] { return s.ready(win); })) << s.name.toStdString();
            // Widgets a rebuild gave up would still cover the new ones.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            KitWindow::settle();
            const QString file = QString("%1/%2_%3_%4_%5x%6.png").arg(dir(), prefix, s.name, theme).arg(z.w).arg(z.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
            win.nav->popToRoot();
            KitWindow::settle();
        });
    }
}

} // namespace screenshots
