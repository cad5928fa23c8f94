/*
 * Checks how the main window picks its size at start, when it stores a new one, how content
 * replaces the placeholder and how brightness changes are announced. The size travels through KV
 * under window_last_w and window_last_h, so tests that read or store it first take a data folder
 * of their own. Most windows get an injected display list, which keeps the expected sizes
 * independent of the machine's screens.
 */
#include "support/test_env.h"
#include "ui/startup/home_window.h"
#include "utils/kv.h"

#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace home_window_test_impl {

// The list is captured by copy, because the window may ask for it after the argument is gone.
HomeWindow::DisplaySizes displays(QList<QSize> sizes) {
    return [sizes] { return sizes; };
}

// Both keys are removed first, so an empty optional means "not stored" and not a leftover of the
// previous case.
void storeSize(std::optional<double> w, std::optional<double> h) {
    KV::removeSys("window_last_w");
    KV::removeSys("window_last_h");
    if (w) KV::saveSysDouble("window_last_w", *w);
    if (h) KV::saveSysDouble("window_last_h", *h);
}

} // namespace home_window_test_impl

using namespace home_window_test_impl;

// Width and height are limited separately: 1920x1040 with 1280x1400 gives 1280x1040, a size
// neither display has. With no displays there is no limit.
TEST(HomeWindow, TheDisplayLimitIsTheSmallestSideOverAllDisplays) {
    struct Case {
        QList<QSize> displays;
        std::optional<QSize> limit;
    } cases[] = {
        {{}, std::nullopt},
        {{{1920, 1040}}, QSize(1920, 1040)},
        {{{1920, 1040}, {1280, 1400}}, QSize(1280, 1040)},
        {{{2560, 1400}, {1280, 1400}, {1920, 1000}}, QSize(1280, 1000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HomeWindow::_getMonitorSize(c.displays), c.limit);
    }
}

// A missing or non-positive side falls back to 1200 or 700, the displays then cap it, and 400x500
// is the floor. So 1500x1200 on the two displays opens at 1280x1040, and a stored width of 900
// alone opens at 900x700.
TEST(HomeWindow, OpensAtTheStoredSizeLimitedByTheDisplays) {
    testenv::ScopedDataDir dir;
    struct Case {
        const char* name;
        std::optional<double> w, h;
        QList<QSize> displays;
        QSize expected;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, {{1920, 1040}}, {1200, 700}},
        {"larger than the display", 3000, 2000, {{1920, 1040}}, {1920, 1040}},
        {"sides limited separately", 1500, 1200, {{1920, 1040}, {1280, 1400}}, {1280, 1040}},
        {"no display list", 3000, 2000, {}, {3000, 2000}},
        {"only the width stored", 900, std::nullopt, {{1920, 1040}}, {900, 700}},
        {"below the minimum", 100, 100, {{1920, 1040}}, {400, 500}},
        {"unusable numbers", -5, 0, {{1920, 1040}}, {1200, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeSize(c.w, c.h);
        HomeWindow w(displays(c.displays));
        w.initWindow();
        EXPECT_EQ(w.size(), c.expected);
        EXPECT_EQ(w.minimumSize(), QSize(400, 500));
        EXPECT_TRUE(w.isVisible());
    }
}

TEST(HomeWindow, OpensCentredOnTheScreen) {
    testenv::ScopedDataDir dir;
    storeSize(600, 500);
    HomeWindow w;
    w.initWindow();
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Leaves a little room for the rounding of centres to whole pixels.
    EXPECT_LE((w.geometry().center() - screenCentre).manhattanLength(), 2);
}

TEST(HomeWindow, ASizeIsStoredOnceTheResizeEndsAndTheNextStartUsesIt) {
    testenv::ScopedDataDir dir;
    storeSize(3000, 2000);
    {
        HomeWindow w(displays({{1920, 1040}}));
        w.initWindow();
        ASSERT_EQ(w.size(), QSize(1920, 1040));
        // Opening within the limit keeps the size the user chose.
        QApplication::processEvents();
        // Writing the capped 1920 back would lose the 3000 for a later start on a larger display.
        EXPECT_EQ(KV::getSysDouble("window_last_w"), 3000);

        w.resize(900, 600);
        // The size is stored only after a quiet period, so the test has to poll for it.
        ASSERT_TRUE(testenv::waitUntil([] { return KV::getSysDouble("window_last_w") == 900; }));
        EXPECT_EQ(KV::getSysDouble("window_last_h"), 600);

        w.move(w.pos() + QPoint(40, 30));
        QApplication::processEvents();
        EXPECT_EQ(KV::getSysDouble("window_last_w"), 900);
        EXPECT_EQ(KV::getSysDouble("window_last_h"), 600);

        // A drag: many sizes in a row, none stored while it goes on, the last one when it ends.
        for (int i = 1; i <= 10; ++i)
            w.resize(900 + 10 * i, 600 + 5 * i);
        // The loop ends at 1000x650, but no events have been processed since, so the old width is
        // still stored.
        EXPECT_EQ(KV::getSysDouble("window_last_w"), 900);
        ASSERT_TRUE(testenv::waitUntil([] { return KV::getSysDouble("window_last_h") == 650; }));
        EXPECT_EQ(KV::getSysDouble("window_last_w"), 1000);

        // Closing the window before the quiet period ends still stores the last size.
        w.resize(1010, 660);
        EXPECT_EQ(KV::getSysDouble("window_last_w"), 1000);
    }
    // The window was destroyed at the closing brace, with no wait in between, so the pending size
    // was written on the way out.
    EXPECT_EQ(KV::getSysDouble("window_last_w"), 1010);
    // Drops the store held in memory, so the next window reads the size from disk.
    KV::closeForTest();
    HomeWindow again(displays({{1920, 1040}}));
    again.initWindow();
    EXPECT_EQ(again.size(), QSize(1010, 660));
}

TEST(HomeWindow, ContentReplacesThePlaceholder) {
    testenv::ScopedDataDir dir;
    HomeWindow w(displays({{1920, 1040}}));
    ASSERT_NE(w.content(), nullptr);
    EXPECT_EQ(w.content()->objectName(), "homePlaceholder");

    // A QPointer turns null when its widget is deleted, which shows that setContent deletes the
    // placeholder at once and not in a later event loop pass.
    QPointer<QWidget> placeholder = w.content();
    auto* page = new QLabel("page");
    w.setContent(page);
    EXPECT_TRUE(placeholder.isNull());
    EXPECT_EQ(w.content(), page);
    EXPECT_EQ(page->parentWidget(), &w);
    w.initWindow();
    EXPECT_EQ(page->size(), w.size());
}

TEST(HomeWindow, BrightnessFollowsItsSource) {
    testenv::ScopedDataDir dir;
    HomeWindow w(displays({{1920, 1040}}));
    QSignalSpy spy(&w, &HomeWindow::brightnessChanged);
    bool dark = true;
    // Setting the source already announces its value, and a refresh announces only a change. The
    // second refresh finds the same value, so two signals are expected, not three.
    w.setBrightnessSource([&dark] { return dark; });
    EXPECT_TRUE(w.isDark());
    dark = false;
    w.refreshWindowBrightness();
    EXPECT_FALSE(w.isDark());
    w.refreshWindowBrightness();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toBool(), true);
    EXPECT_EQ(spy[1][0].toBool(), false);
}
