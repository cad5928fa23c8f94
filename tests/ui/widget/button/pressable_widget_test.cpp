#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace pressable_widget_test_impl {

// A field, then the pressable, in an active window.
struct Host {
    QWidget window;
    QLineEdit* field = new QLineEdit;
    PressableWidget* button = new PressableWidget;
    Host() {
        themeProvider().set("white");
        auto* col = new QVBoxLayout(&window);
        col->addWidget(field);
        col->addWidget(button);
        button->setText(QStringLiteral("Pay"));
        button->setFixedSize(120, 40);
        button->setAccessibleName(QStringLiteral("Pay the bill"));
        window.resize(200, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        KitWindow::settle();
    }
};

// How many pixels of the accent the widget shows.
int accentPixels(QWidget* w) {
    const QImage img = w->grab().toImage();
    const QColor accent = AppTheme::current().scheme.secondary;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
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
    Host h;
    h.field->setFocus();
    QTest::keyClick(h.field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), h.button);

    QSignalSpy clicks(h.button, &QAbstractButton::clicked);
    for (Qt::Key key : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Space}) {
        const qsizetype before = clicks.size();
        QTest::keyClick(h.button, key);
        EXPECT_EQ(clicks.size(), before + 1) << key;
    }
    // A disabled one stays still.
    h.button->setEnabled(false);
    QTest::keyClick(h.button, Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 3);
}

TEST(PressableWidget, TheRingIsPaintedOnlyWithFocus) {
    Host h;
    h.field->setFocus();
    EXPECT_EQ(accentPixels(h.button), 0);
    h.button->setFocus();
    ASSERT_TRUE(h.button->hasFocus());
    EXPECT_GT(accentPixels(h.button), 2 * (h.button->width() + h.button->height()));
    h.field->setFocus();
    EXPECT_EQ(accentPixels(h.button), 0);
}

TEST(PressableWidget, ScreenReadersSeeAButtonUnderItsName) {
    Host h;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(h.button);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), "Pay the bill");
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_TRUE(a->actionInterface() &&
                a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

TEST(PressableWidget, HoverAndPressShadeInTheThemeColour) {
    Host h;
    EXPECT_EQ(h.button->state(), PressableWidget::State::Idle);
    EXPECT_EQ(h.button->stateOverlay().alpha(), 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(h.button, &enter);
    EXPECT_EQ(h.button->state(), PressableWidget::State::Hovered);
    const QColor hover = h.button->stateOverlay();
    EXPECT_EQ(hover.rgb(), AppTheme::current().scheme.onSurface.rgb());
    h.button->setDown(true);
    EXPECT_EQ(h.button->state(), PressableWidget::State::Pressed);
    EXPECT_GT(h.button->stateOverlay().alpha(), hover.alpha());
    h.button->setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.button, &leave);
    EXPECT_EQ(h.button->state(), PressableWidget::State::Idle);
}
