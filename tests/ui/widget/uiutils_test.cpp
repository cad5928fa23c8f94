/*
 * Drives the scroll, text field, animation and layout helpers through real Qt widgets and checks
 * the resulting visibility, margins, caret and geometry. Widgets are shown, and
 * KitWindow::settle() is called before reading, wherever layout or focus matters, because Qt
 * applies those changes through the event loop. Scroll bars and the animation are moved by setting
 * their value or time directly, so these results do not depend on a clock.
 */
#include "ui/kit_fixture.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/scroll/scroll_behavior_adaptive.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"
#include "ui/widget/text_editor_helper.h"

#include <QtCore/QVariantAnimation>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace uiutils_test_impl {

// A list tall enough to scroll by single pixels.
std::unique_ptr<QListWidget> tallList() {
    auto list = std::make_unique<QListWidget>();
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < 200; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    list->resize(300, 400);
    list->show();
    // The scroll bar gets its range from the layout, so the list must be shown and settled before
    // a caller can move the bar.
    KitWindow::settle();
    return list;
}

} // namespace uiutils_test_impl

using namespace uiutils_test_impl;

TEST(ScrollHideViewWrapper, OnlyAStepOfMoreThanTenPixelsHidesOrShows) {
    auto list = tallList();
    QScrollBar* bar = list->verticalScrollBar();
    // The steps go as far as 150; with a shorter range setValue() would clamp and the table would
    // no longer mean what it says.
    ASSERT_GT(bar->maximum(), 200);
    QList<bool> told;
    ScrollHideViewWrapper wrapper;
    wrapper.init(list.get(), [&](bool v) { told << v; });

    struct Step {
        int to;
        bool visibleAfter;
    };
    // Each row starts where the one before ended, so the order matters. Three rows change the
    // state, which gives the three entries in told: 22 to 33 hides, 60 to 49 shows, 39 to 150
    // hides.
    const Step steps[] = {
        {6, true},    // +6
        {12, true},   // +6 again: steps are not added up
        {22, true},   // exactly +10 is not more than the threshold
        {33, false},  // +11 hides
        {60, false},  // already hidden: nothing told
        {49, true},   // -11 shows
        {39, true},   // exactly -10
        {150, false}, // a long jump down hides
    };
    for (const Step& s : steps) {
        bar->setValue(s.to);
        EXPECT_EQ(wrapper.visible(), s.visibleAfter) << "at " << s.to;
        // The offset must move on even when a step is too small to count. If it stayed at 0, the
        // second row would be measured as +12 and would hide the view.
        EXPECT_EQ(wrapper.lastOffset(), s.to);
    }
    EXPECT_EQ(told, (QList<bool>{false, true, false}));

    // Going from 150 back to 0 is a step of -150, which would show the view and add a fourth entry
    // if the wrapper still heard the bar.
    wrapper.dispose();
    bar->setValue(0);
    EXPECT_FALSE(wrapper.visible()); // no longer listening
    EXPECT_EQ(told.size(), 3);
}

TEST(ScrollBehaviorAdaptive, DesktopListsGetABarAndHorizontalOnesTwoPixelsBelow) {
    struct Case {
        TargetPlatform platform;
        Qt::Orientation axis;
        Qt::ScrollBarPolicy policy;
        int bottomPadding;
    };
    // Both conditions are needed for the padding: a vertical list on a desktop platform has a bar
    // but no padding, and a horizontal one on a mobile platform has neither.
    const Case cases[] = {
        {TargetPlatform::Windows, Qt::Horizontal, Qt::ScrollBarAsNeeded, 2},
        {TargetPlatform::Linux, Qt::Horizontal, Qt::ScrollBarAsNeeded, 2},
        {TargetPlatform::MacOS, Qt::Vertical, Qt::ScrollBarAsNeeded, 0},
        {TargetPlatform::Android, Qt::Horizontal, Qt::ScrollBarAlwaysOff, 0},
        {TargetPlatform::IOS, Qt::Horizontal, Qt::ScrollBarAlwaysOff, 0},
        {TargetPlatform::Fuchsia, Qt::Vertical, Qt::ScrollBarAlwaysOff, 0},
    };
    for (const Case& c : cases) {
        QScrollArea area;
        ScrollBehaviorAdaptive::apply(&area, c.axis, c.platform);
        const auto policy =
            c.axis == Qt::Horizontal ? area.horizontalScrollBarPolicy() : area.verticalScrollBarPolicy();
        EXPECT_EQ(policy, c.policy) << int(c.platform);
        EXPECT_EQ(ScrollBehaviorAdaptive::viewportMargins(&area).bottom(), c.bottomPadding) << int(c.platform);
    }
    // Applying twice does not pile the padding up.
    QScrollArea area;
    // The margin has to be set rather than added to, or the second call would leave 4 pixels at
    // the bottom.
    ScrollBehaviorAdaptive::apply(&area, Qt::Horizontal, TargetPlatform::Windows);
    ScrollBehaviorAdaptive::apply(&area, Qt::Horizontal, TargetPlatform::Windows);
    EXPECT_EQ(ScrollBehaviorAdaptive::viewportMargins(&area), QMargins(0, 0, 0, 2));
    // Holds only where the tests themselves run on a desktop platform.
    EXPECT_TRUE(ScrollBehaviorAdaptive::showsScrollBar(ScrollBehaviorAdaptive::currentPlatform()));
}

TEST(TextEditorHelper, FocusPutsTheCaretAfterTheLastCharacter) {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* other = new QLineEdit;
    auto* field = new QLineEdit(QStringLiteral("abc"));
    auto* plain = new QPlainTextEdit(QStringLiteral("one\ntwo"));
    auto* untouched = new QLineEdit(QStringLiteral("xyz"));
    // Adding the widgets in this order puts field right after other in the focus chain, which the
    // Tab press below relies on. They become children of w and are deleted with it.
    for (QWidget* c : {static_cast<QWidget*>(other), static_cast<QWidget*>(field), static_cast<QWidget*>(plain),
                       static_cast<QWidget*>(untouched)})
        l->addWidget(c);
    TextEditorHelper::resetSelectOnFocus(field);
    TextEditorHelper::resetSelectOnFocus(field); // attached once
    TextEditorHelper::resetSelectOnFocus(plain);
    w.show();
    // Qt gives keyboard focus only inside the active window, so without this the focus checks
    // could not succeed.
    QApplication::setActiveWindow(&w);
    KitWindow::settle();

    // A new QLineEdit already has its caret at the end. Moving it to 0 first makes the later
    // position 3 a result of gaining focus.
    field->setCursorPosition(0);
    other->setFocus();
    KitWindow::settle();
    // Tab focus normally selects the whole text.
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(testenv::waitUntil([&] { return field->hasFocus(); }, 2000));
    KitWindow::settle();
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), 3);

    plain->moveCursor(QTextCursor::Start);
    plain->setFocus(Qt::OtherFocusReason);
    KitWindow::settle();
    // The line break counts as one position: 3 + 1 + 3 = 7.
    EXPECT_EQ(plain->textCursor().position(), 7);
    EXPECT_FALSE(plain->textCursor().hasSelection());

    // Typing after focus keeps working where the caret was put.
    field->setFocus();
    KitWindow::settle();
    // A selected text would be replaced, leaving just "d", and a caret at the start would give
    // "dabc".
    QTest::keyClicks(field, QStringLiteral("d"));
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));

    // The control case: a field without the helper keeps the caret where it was. The focus reason
    // matters, as Tab would select the text here.
    untouched->setCursorPosition(1);
    untouched->setFocus(Qt::OtherFocusReason);
    KitWindow::settle();
    EXPECT_EQ(untouched->cursorPosition(), 1);
}

TEST(AnimationUtils, DropDownPanelSlidesFromOneHeightAboveToItsPlace) {
    QVariantAnimation* controller = makeAnimationController(300, nullptr);
    // The controller has no parent, so this pointer frees it. Being declared before the host, it
    // outlives it, since locals are destroyed in reverse order.
    std::unique_ptr<QVariantAnimation> owner(controller);
    OffsetAnimation* anim = AnimationUtils::buildDropDownPanelAnim(controller);
    auto* panel = new QWidget;
    SlideTransition host(anim, panel);
    host.resize(200, 80);
    host.show();
    KitWindow::settle();

    // The offset is a fraction of the panel's size, not pixels: -1 times a height of 80 gives y =
    // -80.
    EXPECT_EQ(anim->value(), QPointF(0, -1));
    EXPECT_EQ(panel->geometry(), QRect(0, -80, 200, 80));

    // Setting the time by hand moves the animation without starting it. At 150 of 300 ms the
    // offset is -0.5, and -0.5 × 80 = -40.
    controller->setCurrentTime(150); // half way: the curve is symmetric
    EXPECT_NEAR(anim->value().y(), -0.5, 1e-3);
    EXPECT_EQ(panel->y(), -40);

    controller->setCurrentTime(75); // eased: slower than linear at the start
    // A quarter of the time would give exactly -0.75 on a straight line.
    EXPECT_LT(anim->value().y(), -0.75);
    EXPECT_GT(anim->value().y(), -1.0);

    controller->setCurrentTime(300);
    EXPECT_EQ(anim->value(), QPointF(0, 0));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 200, 80));

    // Running backwards takes it up again; a resize keeps the panel at the current offset.
    controller->setDirection(QAbstractAnimation::Backward);
    controller->setCurrentTime(0);
    // The offset stays at -1 while the height grows from 80 to 120, so the panel has to move from
    // -80 to -120 without a tick of the animation.
    host.resize(200, 120);
    EXPECT_EQ(panel->geometry(), QRect(0, -120, 200, 120));
}

TEST(WidthResponsiveFrame, FormTakesItsShareOfTheWidthByForm) {
    struct Case {
        int w, h;
        int viewWidth;
    };
    const Case cases[] = {
        {1200, 700, 480},  // desktop landscape: 40 %
        {1100, 1400, 660}, // desktop portrait: 60 %
        {1000, 700, 600},  // tablet landscape: 60 %
        {800, 1000, 640},  // tablet portrait: 80 %
        {1200, 450, 480},  // desktop before mobile even with a short side
        {390, 800, 390},   // mobile: full width
        {499, 600, 499},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* l = new QVBoxLayout(&window);
        // Without margins the frame is as wide as the window, so the expected widths can be worked
        // out from c.w alone.
        l->setContentsMargins(0, 0, 0, 0);
        int built = 0;
        auto* frame = new WidthResponsiveFrame([&](QWidget*) {
            // Counts the builder calls: showing and resizing must lay out the same view again, not
            // build another.
            ++built;
            return new QWidget;
        });
        l->addWidget(frame);
        window.resize(c.w, c.h);
        window.show();
        KitWindow::settle();
        EXPECT_EQ(frame->width(), c.w);
        EXPECT_EQ(frame->view()->width(), c.viewWidth) << c.w << "x" << c.h;
        // The view is centred: for 1200 wide, (1200 - 480) / 2 = 360 on either side.
        EXPECT_EQ(frame->view()->x(), (c.w - c.viewWidth) / 2) << c.w << "x" << c.h;
        EXPECT_EQ(frame->view()->height(), frame->height());
        EXPECT_EQ(built, 1);
    }
}

// Two widths are involved. The window, 1200 wide, decides the form and so the 40 %, while the
// share is taken of the frame's own 1000. Judging the form by the frame would give the tablet's 60
// %, or 600, and taking the share of the window would give 480.
TEST(WidthResponsiveFrame, FollowsTheWindowAndMeasuresItsOwnWidth) {
    QWidget window;
    auto* l = new QHBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* side = new QWidget;
    side->setFixedWidth(200);
    l->addWidget(side);
    auto* frame = new WidthResponsiveFrame([](QWidget*) { return new QWidget; });
    l->addWidget(frame);
    window.resize(1200, 700);
    window.show();
    KitWindow::settle();
    EXPECT_EQ(frame->view()->width(), 400); // 40 % of the 1000 px it has, not of the window

    window.resize(400, 700);
    KitWindow::settle();
    // 400 less the fixed 200 of the side widget leaves 200, all of which the view takes.
    EXPECT_EQ(frame->view()->width(), 200); // the window became a phone: full width
}
