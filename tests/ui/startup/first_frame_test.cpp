#include "ui/base/first_frame.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace first_frame_test_impl {

// A shown window with one opaque child that covers it, as the home window is.
std::unique_ptr<QWidget> coveredWindow() {
    auto window = std::make_unique<QWidget>();
    window->resize(200, 120);
    auto* cover = new QWidget(window.get());
    cover->setAutoFillBackground(true);
    cover->setAttribute(Qt::WA_OpaquePaintEvent);
    cover->resize(window->size());
    return window;
}

// The window itself is covered, so a new frame is its cover's paint.
void paintAgain(QWidget* window) { window->findChild<QWidget*>()->update(); }

} // namespace first_frame_test_impl

using namespace first_frame_test_impl;

// The start-up probe asks first and must see the frame before the home page's first read runs.
TEST(FirstFrame, CallbacksOfOneWindowRunOnceAfterItsPaintInTheOrderAskedFor) {
    auto window = coveredWindow();
    QStringList ran;
    first_frame::onFirstFrame(window.get(), [&] { ran << "probe"; });
    first_frame::onFirstFrame(window.get(), [&] { ran << "home read"; });
    first_frame::onFirstFrame(window.get(), [&] { ran << "crash files"; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the window paints";

    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000)) << ran.join(", ").toStdString();
    EXPECT_EQ(ran, (QStringList{"probe", "home read", "crash files"}));

    paintAgain(window.get());
    QTest::qWait(50);
    EXPECT_EQ(ran.size(), 3) << "each runs once";
}

TEST(FirstFrame, ACallbackAskedForWhileOthersRunWaitsForTheNextPaint) {
    auto window = coveredWindow();
    QStringList ran;
    first_frame::onFirstFrame(window.get(), [&] {
        ran << "first";
        first_frame::onFirstFrame(window.get(), [&] { ran << "next frame"; });
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(ran, QStringList{"first"});

    paintAgain(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
    EXPECT_EQ(ran.last(), "next frame");

    // A window whose callbacks have all run takes new ones as at the start.
    first_frame::onFirstFrame(window.get(), [&] { ran << "later"; });
    paintAgain(window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
    EXPECT_EQ(ran.last(), "later");
}

// The sync and the pictures of the start wait until the home's first read is on screen; when no
// paint follows the first frame's callbacks they start anyway.
TEST(FirstFrame, WorkAfterTheFirstFrameWaitsForThePaintOfWhatItsCallbacksDid) {
    for (const bool repaints : {true, false}) {
        SCOPED_TRACE(repaints ? "a paint follows" : "no paint follows");
        auto window = coveredWindow();
        QStringList ran;
        first_frame::afterFirstFrameWork(
            window.get(), [&] { ran << "sync"; }, 300);
        first_frame::onFirstFrame(window.get(), [&] {
            ran << "home read";
            if (repaints) paintAgain(window.get());
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000)) << ran.join(", ").toStdString();
        EXPECT_EQ(ran, (QStringList{"home read", "sync"}));
        paintAgain(window.get());
        QTest::qWait(400);
        EXPECT_EQ(ran.size(), 2) << "it runs once";
    }
    // Never once the window is gone.
    auto window = coveredWindow();
    bool ran = false;
    first_frame::afterFirstFrameWork(
        window.get(), [&] { ran = true; }, 0);
    first_frame::onFirstFrame(window.get(), [&] { window.reset(); });
    window->show();
    QTest::qWait(100);
    EXPECT_FALSE(ran);
}

TEST(FirstFrame, ACallbackThatClosesTheWindowEndsTheRestAndAnotherWindowKeepsItsOwn) {
    auto closing = coveredWindow();
    auto other = coveredWindow();
    QStringList ran;
    first_frame::onFirstFrame(closing.get(), [&] {
        ran << "close";
        closing.reset();
    });
    first_frame::onFirstFrame(closing.get(), [&] { ran << "after close"; });
    first_frame::onFirstFrame(other.get(), [&] { ran << "other"; });

    closing->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(ran, QStringList{"close"}) << "the other window has not painted yet";

    other->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
    EXPECT_EQ(ran.last(), "other");
}
