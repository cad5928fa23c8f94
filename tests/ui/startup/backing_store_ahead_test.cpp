#include "ui/startup/backing_store_ahead.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtGui/QBackingStore>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace backing_store_ahead_test_impl {

// 1200 x 700 x 4 bytes, and the page-rounded segment the X server makes for it.
constexpr std::uint64_t kImage = 3'360'000;
constexpr const char* kSegment = "7f0000000000-7f0000335000";

std::optional<std::uint64_t> beginOf(const QByteArray& maps, std::uint64_t bytes = kImage) {
    const auto r = backing_store_ahead::segmentFor(maps, bytes);
    if (!r) return std::nullopt;
    return r->begin;
}

} // namespace backing_store_ahead_test_impl

using namespace backing_store_ahead_test_impl;

TEST(BackingStoreAhead, TheSegmentIsASharedWritableMemoryMappingOfTheImagesSize) {
    const struct {
        const char* line;
        bool found;
    } cases[] = {
        {"7f0000000000-7f0000335000 rw-s 00000000 00:01 4652    /memfd:xorg (deleted)", true},
        {"7f0000000000-7f0000335000 rw-s 00000000 00:01 98307   /SYSV00000000 (deleted)", true},
        {"7f0000000000-7f0000335000 rw-s 00000000 00:19 12      /dev/shm/qt-backing-store", true},
        // Private, read-only or file-backed mappings are never the segment; populating a shared
        // file would mark its pages dirty.
        {"7f0000000000-7f0000335000 rw-p 00000000 00:01 4652    /memfd:xorg (deleted)", false},
        {"7f0000000000-7f0000335000 r--s 00000000 00:01 4652    /memfd:xorg (deleted)", false},
        {"7f0000000000-7f0000335000 rw-s 00000000 fe:00 77      /home/u/.local/share/zelvo/zelvoapp.db-shm", false},
        {"7f0000000000-7f0000335000 rw-s 00000000 00:00 0", false},
        // A row or column less, as a scaled window may round; too small to hold the image; large
        // enough for two.
        {"7f0000000000-7f0000333000 rw-s 00000000 00:01 4652    /memfd:xorg (deleted)", true},
        {"7f0000000000-7f0000300000 rw-s 00000000 00:01 4652    /memfd:xorg (deleted)", false},
        {"7f0000000000-7f0000670000 rw-s 00000000 00:01 4652    /memfd:xorg (deleted)", false},
        // What does not parse is passed over.
        {"7f0000335000-7f0000000000 rw-s 00000000 00:01 4652    /memfd:xorg (deleted)", false},
        {"zz0000000000-7f0000335000 rw-s 00000000 00:01 4652    /memfd:xorg (deleted)", false},
        {"7f0000000000 rw-s /memfd:xorg", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(beginOf(QByteArray(c.line)).has_value(), c.found) << c.line;
}

TEST(BackingStoreAhead, AmongSeveralTheSmallestThatHoldsTheImageIsTaken) {
    const QByteArray maps = QByteArray("55d000000000-55d000100000 r--p 00000000 fe:00 531  /usr/bin/zelvo\n"
                                       "7f1000000000-7f1000500000 rw-s 00000000 00:01 11   /memfd:xorg (deleted)\n") +
                            kSegment + " rw-s 00000000 00:01 12   /memfd:xorg (deleted)\n" +
                            "7f2000000000-7f2000008000 rw-s 00000000 00:01 13   /memfd:xorg (deleted)\n"
                            "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0    [stack]";
    const auto r = backing_store_ahead::segmentFor(maps, kImage);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->begin, 0x7f0000000000u);
    EXPECT_EQ(r->end, 0x7f0000335000u);
    EXPECT_FALSE(beginOf(maps, 0)) << "no image, no segment";
}

// The offscreen platform paints into memory of its own: the window is only sized ahead, and
// paints as it would without.
TEST(BackingStoreAhead, AtTheFirstExposeTheBackingStoreTakesTheWindowsSizeOnce) {
    auto window = std::make_unique<QWidget>();
    window->resize(320, 200);
    window->winId();
    backing_store_ahead::mapAtFirstExpose(window.get());
    const auto watchers = [&] { return window->windowHandle()->findChildren<QObject*>(Qt::FindDirectChildrenOnly); };
    ASSERT_EQ(watchers().size(), 1) << "the window waits for its first expose";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->backingStore());
    EXPECT_EQ(window->backingStore()->size(), QSize(320, 200));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchers().isEmpty()) << "the watcher goes after the first expose";
    // Exposed already: nothing more is watched.
    backing_store_ahead::mapAtFirstExpose(window.get());
    EXPECT_TRUE(watchers().isEmpty());
    window->resize(400, 240);
    QTest::qWait(20);
    EXPECT_EQ(window->grab().size(), QSize(400, 240));
}

TEST(BackingStoreAhead, AWindowGoneBeforeItsFirstExposeLeavesNothingBehind) {
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    window->winId();
    backing_store_ahead::mapAtFirstExpose(window.get());
    QPointer<QObject> watcher = window->windowHandle()->findChild<QObject*>();
    ASSERT_TRUE(watcher);
    window.reset();
    QTest::qWait(20);
    EXPECT_FALSE(watcher) << "the watcher goes with the window";
    // Not yet shown, or not a window: nothing is watched.
    QWidget hidden;
    backing_store_ahead::mapAtFirstExpose(&hidden);
    EXPECT_FALSE(hidden.windowHandle());
    QWidget child(&hidden);
    backing_store_ahead::mapAtFirstExpose(&child);
    backing_store_ahead::mapAtFirstExpose(nullptr);
}
