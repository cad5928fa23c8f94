/*
 * Drives real Qt widgets with synthetic keys, mouse clicks and hover events, then checks clicks,
 * focus, accessibility, shading and painted pixels. The widget tests share one pattern: put a line
 * edit above the control in a shown, active window, let the window settle, focus the field, and
 * only then send Tab or other input. Some build this through a fixture struct; the table-driven
 * ones build a fresh window for each control and count calls of its action. The last two tests
 * need no window and check the focus ring's drawing and colour directly. The theme is state shared
 * by the whole process, so tests that depend on colours set it first.
 */
#include "ui/base/decorations.h"
#include "ui/base/press_on_enter.h"
#include "ui/kit_fixture.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/button/zv_floating_button.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace pressable_widget_test_impl {

// A field, then the pressable, in an active window.
struct PressHost {
    // The window is held by value and the two widgets by plain pointer: adding them to the
    // window's layout makes them its children, so they are deleted with it.
    QWidget window;
    QLineEdit* field = new QLineEdit;
    PressableWidget* button = new PressableWidget;
    PressHost() {
        themeProvider().set("white");
        auto* col = new QVBoxLayout(&window);
        col->addWidget(field);
        col->addWidget(button);
        button->setText(QStringLiteral("Pay"));
        button->setFixedSize(120, 40);
        button->setAccessibleName(QStringLiteral("Pay the bill"));
        window.resize(200, 120);
        window.show();
        // Keyboard focus is only reported for the active window, so without this the focusWidget()
        // and hasFocus() checks could fail even when Tab works.
        QApplication::setActiveWindow(&window);
        KitWindow::settle();
    }
};

// How many pixels of the accent the widget shows.
int accentPixels(QWidget* w) {
    const QImage img = w->grab().toImage();
    // The accent is read at the time of the call, so the count only means something while the
    // widget is painted in the current theme.
    const QColor accent = AppTheme::current().scheme.secondary;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Allows for small blending differences by summing the gaps of the three channels: 7
            // off in each gives 21 and counts, 8 off in each gives 24 and does not.
            if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                    std::abs(c.blue() - accent.blue()) <
                24)
                ++n;
        }
    return n;
}

} // namespace pressable_widget_test_impl

using namespace pressable_widget_test_impl;

TEST(PressableWidget, TabReachesItAndEnterReturnAndSpaceEachClickOnce) {
    PressHost h;
    // Focus starts on the field so that a single Tab has exactly one step to make, from the field
    // to the button.
    h.field->setFocus();
    QTest::keyClick(h.field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), h.button);

    QSignalSpy clicks(h.button, &QAbstractButton::clicked);
    for (Qt::Key key : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Space}) {
        // Comparing with the count just before each key ties a failure to that key, whether it
        // clicked twice or not at all.
        const qsizetype before = clicks.size();
        QTest::keyClick(h.button, key);
        EXPECT_EQ(clicks.size(), before + 1) << key;
    }
    // A disabled one stays still.
    h.button->setEnabled(false);
    // The key is sent to the button itself, so the test does not depend on where focus went when
    // it was disabled. The total stays at 3, one click for each earlier key.
    QTest::keyClick(h.button, Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 3);
}

TEST(PressableWidget, TheRingIsPaintedOnlyWithFocus) {
    PressHost h;
    h.field->setFocus();
    // Shows that the unfocused button has no accent pixels of its own, so any found later must
    // come from the ring.
    EXPECT_EQ(accentPixels(h.button), 0);
    h.button->setFocus();
    ASSERT_TRUE(h.button->hasFocus());
    // For the 120 by 40 button the bound is 2 * (120 + 40) = 320 pixels. A solid outline one pixel
    // wide covers only 316, so at normal scale the ring has to be thicker than that.
    EXPECT_GT(accentPixels(h.button), 2 * (h.button->width() + h.button->height()));
    h.field->setFocus();
    EXPECT_EQ(accentPixels(h.button), 0);
}

TEST(PressableWidget, ScreenReadersSeeAButtonUnderItsName) {
    PressHost h;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(h.button);
    ASSERT_TRUE(a);
    // The button's text is "Pay", so this also proves that the accessible name set by the host
    // wins over the visible text.
    EXPECT_EQ(a->text(QAccessible::Name), "Pay the bill");
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_TRUE(a->actionInterface() &&
                a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

TEST(PressableWidget, HoverAndPressShadeInTheThemeColour) {
    PressHost h;
    EXPECT_EQ(h.button->state(), PressableWidget::State::Idle);
    EXPECT_EQ(h.button->stateOverlay().alpha(), 0);
    // Hover is faked by sending the enter event straight to the button, so the result does not
    // hang on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(h.button, &enter);
    EXPECT_EQ(h.button->state(), PressableWidget::State::Hovered);
    const QColor hover = h.button->stateOverlay();
    // rgb() leaves the alpha out, so this compares the colour alone; the strength of the shade is
    // compared separately below.
    EXPECT_EQ(hover.rgb(), AppTheme::current().scheme.onSurface.rgb());
    // The button is still hovered here, so Pressed has to take precedence over Hovered. Releasing
    // it is not enough to reach Idle; the leave event below is needed as well.
    h.button->setDown(true);
    EXPECT_EQ(h.button->state(), PressableWidget::State::Pressed);
    EXPECT_GT(h.button->stateOverlay().alpha(), hover.alpha());
    h.button->setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.button, &leave);
    EXPECT_EQ(h.button->state(), PressableWidget::State::Idle);
}

namespace pressable_widget_test_impl {

// A parent that counts the presses its children leave to it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // Qt hands a mouse press on to the parent when the child ignores it, so the count goes up only
    // for presses the child did not take.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A control of the kit built with an action (counted) or without one.
struct Moved {
    const char* name;
    // An empty function stands for "no action". The widget comes back without a parent, and the
    // caller's layout takes it over.
    std::function<QWidget*(std::function<void()> tap)> make;
};

QList<Moved> movedControls() {
    return {
        {"tag chip",
         [](std::function<void()> tap) {
             Tag t;
             t.name = QStringLiteral("Travel");
             return new TagWidget({.tag = t, .onTap = std::move(tap)});
         }},
        {"tap row",
         [](std::function<void()> tap) {
             auto* row = new ZVTapRow;
             // Nothing is put into the row here, so the minimum size guarantees an area for the
             // click at its centre.
             row->setMinimumSize(160, 40);
             row->setOnTap(std::move(tap));
             return row;
         }},
        {"list title",
         [](std::function<void()> tap) {
             return app_theme::buildListTitle(QStringLiteral("Members"), QStringLiteral("3"),
                                              {.onTap = std::move(tap)});
         }},
        {"coloured sheet option",
         [](std::function<void()> tap) {
             return buildSheetOptionColoredItemWidget(
                 {.title = QStringLiteral("New Book"), .color = QColor(Qt::darkGreen), .onTap = std::move(tap)});
         }},
    };
}

} // namespace pressable_widget_test_impl

// The kit's chips, rows and titles on the pressable base: with an action each is reached by Tab and
// pressed once by Enter, Return, Space and a click; without one it takes no focus and leaves the
// press to what holds it.
TEST(PressableWidget, MovedControlsAnswerKeysOnceAndLeavePressesAloneWithoutAnAction) {
    themeProvider().set("white");
    for (const Moved& m : movedControls()) {
        for (const bool withAction : {true, false}) {
            PressCounter window;
            auto* field = new QLineEdit;
            int taps = 0;
            // nullptr becomes an empty std::function, which is how each maker is told that the
            // control has no action.
            QWidget* control = m.make(withAction ? std::function<void()>([&taps] { ++taps; }) : nullptr);
            auto* col = new QVBoxLayout(&window);
            col->addWidget(field);
            col->addWidget(control);
            window.resize(240, 160);
            window.show();
            QApplication::setActiveWindow(&window);
            KitWindow::settle();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Tab);
            if (!withAction) {
                EXPECT_NE(QApplication::focusWidget(), control) << m.name;
                QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
                // One click holds one press, and the control must let it through to the window
                // behind it.
                EXPECT_EQ(window.presses, 1) << m.name;
                continue;
            }
            // A fatal check: if Tab missed the control, the key checks that follow would prove
            // little, so the test stops here.
            ASSERT_EQ(QApplication::focusWidget(), control) << m.name;
            for (Qt::Key key : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Space}) {
                const int before = taps;
                QTest::keyClick(control, key);
                EXPECT_EQ(taps, before + 1) << m.name << " " << key;
            }
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
            // Three keys and one mouse click make 4. The window's count must stay at 0, since a
            // control with an action keeps the press to itself.
            EXPECT_EQ(taps, 4) << m.name;
            EXPECT_EQ(window.presses, 0) << m.name;
        }
    }
}

// The kit's other buttons (the floating button, the bar's icon, the fab and the sheet's action, both
// tool buttons under a style sheet, and a tool button given the kit's Enter handling): Tab reaches
// each, Enter, Return and Space press it once; a held key does not.
TEST(PressableWidget, OtherKitButtonsAnswerEnterReturnAndSpaceOnce) {
    themeProvider().set("white");
    struct Case {
        const char* name;
        std::function<QAbstractButton*(std::function<void()> tap)> make;
    };
    const QList<Case> cases = {
        {"floating button",
         [](std::function<void()> tap) {
             auto* b = new ZVFloatingButton({.glyph = QStringLiteral("add"), .tooltip = QStringLiteral("Add")});
             QObject::connect(b, &QAbstractButton::clicked, b, tap);
             return b;
         }},
        {"bar icon",
         [](std::function<void()> tap) {
             return new ZVBarIconButton(
                 {.glyph = QStringLiteral("refresh"), .tooltip = QStringLiteral("Refresh"), .onTap = std::move(tap)});
         }},
        {"fab",
         [](std::function<void()> tap) { return buildFabButton(std::move(tap), nullptr, QStringLiteral("Add")); }},
        {"sheet action",
         [](std::function<void()> tap) {
             // The cast gives null if the built widget is not a QAbstractButton; the ASSERT_TRUE
             // in the loop below catches that before the button is used.
             return qobject_cast<QAbstractButton*>(
                 buildListSheetActionButton({.text = QStringLiteral("Manage"), .onPressed = std::move(tap)}));
         }},
        {"tool button",
         [](std::function<void()> tap) {
             auto* b = new QToolButton;
             b->setText(QStringLiteral("Retry"));
             b->setFocusPolicy(Qt::StrongFocus);
             QObject::connect(b, &QAbstractButton::clicked, b, tap);
             kit::pressOnEnter(b);
             kit::pressOnEnter(b); // a second call adds no second press
             return b;
         }},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* field = new QLineEdit;
        int taps = 0;
        QAbstractButton* button = c.make([&taps] { ++taps; });
        ASSERT_TRUE(button) << c.name;
        auto* col = new QVBoxLayout(&window);
        col->addWidget(field);
        col->addWidget(button);
        window.resize(240, 160);
        window.show();
        QApplication::setActiveWindow(&window);
        KitWindow::settle();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button) << c.name;
        for (Qt::Key key : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Space}) {
            const int before = taps;
            QTest::keyClick(button, key);
            EXPECT_EQ(taps, before + 1) << c.name << " " << key;
        }
        // The last argument marks the event as an auto-repeat, which is what a held key sends and
        // what keyClick does not produce. The count must stay at the 3 from the separate key
        // presses.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &held);
        EXPECT_EQ(taps, 3) << c.name;
    }
}

// Rows with a part of their own (a check box, a "more" mark) tell a click there from a click
// elsewhere; a key press has no place.
TEST(PressableWidget, AClickTellsWhereItWasReleasedAndAKeyDoesNot) {
    PressHost h;
    QList<std::optional<QPoint>> points;
    // The point is read while clicked is being emitted, so each entry belongs to the click that
    // caused it.
    QObject::connect(h.button, &QAbstractButton::clicked, h.button, [&] { points << h.button->clickPoint(); });
    // The mouse click comes first on purpose: if its point were kept, it would show up in the
    // entries for the key press and for click(), which must both be empty.
    QTest::mouseClick(h.button, Qt::LeftButton, {}, QPoint(10, 12));
    h.button->setFocus();
    QTest::keyClick(h.button, Qt::Key_Return);
    h.button->click();
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points.at(0), QPoint(10, 12));
    EXPECT_FALSE(points.at(1).has_value());
    EXPECT_FALSE(points.at(2).has_value());
}

// The tag chip's ring is dotted: along its top edge the ring colour comes and goes.
TEST(RowPainter, ADottedRingLeavesGapsAlongItsEdge) {
    themeProvider().set("white");
    const QColor bg = Qt::white;
    // Draws the ring on a white image and counts unbroken stretches of ring colour along the top
    // row: red, red, white, red would count as 2.
    auto edgeRuns = [&](bool dotted) {
        QImage img(80, 24, QImage::Format_ARGB32);
        img.fill(bg);
        QPainter p(&img);
        rowpaint::focusRing(p, QRectF(0, 0, 80, 24), 4, {.color = QColor(Qt::red), .width = 1, .dotted = dotted});
        p.end();
        int runs = 0;
        bool inRing = false;
        // Leaves out 8 pixels at each end, so the corners do not affect the count.
        for (int x = 8; x < 72; ++x) {
            // White also has full red, so the green value tells the two apart. Red blended half
            // and half with white has green near 128 and counts; a quarter of red leaves about 191
            // and does not.
            const bool red = img.pixelColor(x, 0).red() > 200 && img.pixelColor(x, 0).green() < 160;
            if (red && !inRing) ++runs;
            inRing = red;
        }
        return runs;
    };
    EXPECT_EQ(edgeRuns(false), 1);
    // The scan covers 64 pixels, so at least 9 runs means a dot and its gap take up roughly 7
    // pixels or less on average.
    EXPECT_GT(edgeRuns(true), 8);
}

// The ring keeps 3:1 on every background it stands on: the accent-filled button, cards, pages and
// dialogs, in both themes.
TEST(RowPainter, TheRingColourContrastsWithEveryBackground) {
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        // Fetched after the theme is set in each round, so the backgrounds below belong to the
        // theme under test.
        const ThemeData& t = AppTheme::current();
        const QList<std::pair<const char*, QColor>> backgrounds = {
            {"accent button", t.scheme.secondary},
            {"primary", t.scheme.primary},
            {"card", t.cardColor},
            {"page", t.canvasColor},
            {"dialog", t.dialogColor},
            {"bar", t.appBarBackground},
        };
        // The ring colour is asked for per background because no single one fits all: the accent
        // on the accent button would have a ratio of just 1.
        for (const auto& [name, bg] : backgrounds)
            EXPECT_GE(contrastRatio(focusRingColorOn(bg), bg), 3.0) << theme << " " << name;
        // Where the accent itself stands out, the ring stays the accent.
        EXPECT_EQ(focusRingColorOn(t.cardColor), t.scheme.secondary) << theme;
    }
    // The loop ends on the dark theme, so the shared theme is put back for whatever runs next in
    // this process.
    themeProvider().set("white");
}
