#pragma once

#include "support/screenshot_forms.h"
#include "support/test_env.h"
#include "ui/base/navigator.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"

#include <QtCore/QList>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace screenshots {

// One screen to photograph: how to open it in the window and when the picture may be taken.
struct Shot {
    QString name;
    std::function<void(KitWindow&)> open;
    std::function<bool(KitWindow&)> ready = [](KitWindow&) { return true; };
};

// Opens each shot in every form, waits until it is ready (the kit's animations are off in tests,
// so nothing is left moving), checks the layout and saves <dir>/<prefix>_<name>_<theme>_<w>x<h>.png.
inline void shootAll(const QString& prefix, const QList<Shot>& shots) {
    for (const Shot& s : shots) {
        forEachForm([&](const char* theme, const Size& z) {
            KitWindow win(z.w, z.h);
            s.open(win);
            EXPECT_TRUE(testenv::waitUntil([&] { return s.ready(win); })) << s.name.toStdString();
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
