/*
 * Checks the switch and the check box by click, key press and grabbed pixels. The two differ in
 * who holds the state: the switch only reports the wanted value and waits for setValue, while the
 * check box flips its mark itself and then reports. Without onChanged both ignore clicks and take
 * no focus.
 */
#include "ui/theme/app_theme.h"
#include "ui/widget/zv_checkbox.h"
#include "ui/widget/zv_switch_widget.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

TEST(ZVSwitch, ClickReportsTheOppositeAndMovesOnlyWhenSet) {
    QList<bool> reports;
    ZVSwitchWidget s({.value = false, .onChanged = [&](bool v) { reports << v; }});
    s.show();
    // 51 x 0.8 is 40.8 and 31 x 0.8 is 24.8, rounded to 41 and 25.
    EXPECT_EQ(s.sizeHint(), QSize(41, 25)); // 80 % of 51 x 31
    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_EQ(reports, QList<bool>{true});
    EXPECT_FALSE(s.value()); // the page has not set it yet
    s.setValue(true);
    EXPECT_TRUE(s.isChecked());
    s.setFocus();
    QTest::keyClick(&s, Qt::Key_Space);
    QTest::keyClick(&s, Qt::Key_Return);
    // Both keys report false, because the value is still true: nothing called setValue between
    // them.
    EXPECT_EQ(reports, (QList<bool>{true, false, false}));
    EXPECT_EQ(s.focusPolicy(), Qt::StrongFocus);
}

TEST(ZVSwitch, WithoutOnChangedItIsInert) {
    ZVSwitchWidget s({.value = true});
    s.show();
    EXPECT_TRUE(s.isInert());
    EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_TRUE(s.value());
    // This variant takes no focus and has no accessible name even though it has an onChanged.
    ExcludeSemanticsSwitch e({.value = false, .onChanged = [](bool) {}});
    EXPECT_EQ(e.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(e.accessibleName().isEmpty());
}

TEST(ZVSwitch, RecoloursOnThemeChange) {
    themeProvider().set("white");
    ZVSwitchWidget s({.value = true, .onChanged = [](bool) {}});
    s.resize(s.sizeHint());
    // At a quarter of the width a switch that is on shows its track, whose colour is compared with
    // the theme's secondary colour. The same widget is grabbed again after the switch of theme, so
    // it must repaint itself without being rebuilt.
    const QColor light = s.grab().toImage().pixelColor(s.width() / 4, s.height() / 2);
    themeProvider().set("dblack");
    const QColor dark = s.grab().toImage().pixelColor(s.width() / 4, s.height() / 2);
    themeProvider().set("white");
    EXPECT_EQ(light, AppTheme::build(false).scheme.secondary);
    EXPECT_EQ(dark, AppTheme::build(true).scheme.secondary);
}

TEST(ZVCheckBoxTest, ShowsTheOnPictureAtOnceAndFlipsOnClick) {
    QList<bool> calls;
    ZVCheckBox c({.value = true, .onChanged = [&](bool v) { calls << v; }});
    c.show();
    EXPECT_EQ(c.shownImage(), "assets/icons/ic_checkbox_on.svg");
    EXPECT_EQ(c.size(), QSize(18, 18));
    QTest::mouseClick(&c, Qt::LeftButton);
    EXPECT_EQ(calls, QList<bool>{false});
    EXPECT_EQ(c.shownImage(), "assets/icons/ic_checkbox_off.svg");
    // A rebuild with the same value keeps the flipped mark; a new value replaces it.
    c.setValue(true);
    EXPECT_FALSE(c.mark());
    // The click left the mark off while the last value set was still true, so the repeated true
    // above changed nothing. Going through false makes the next true a new value, and the mark
    // comes back on.
    c.setValue(false);
    c.setValue(true);
    EXPECT_TRUE(c.mark());
    c.setFocus();
    QTest::keyClick(&c, Qt::Key_Space);
    EXPECT_EQ(calls, (QList<bool>{false, false}));
}

TEST(ZVCheckBoxTest, BeforeChangeFalseAndNoOnChangedKeepTheMark) {
    int calls = 0;
    // beforeChange is asked first; its false stops both the flip and the report.
    ZVCheckBox refused({.value = false, .onChanged = [&](bool) { ++calls; }, .beforeChange = [] { return false; }});
    refused.show();
    QTest::mouseClick(&refused, Qt::LeftButton);
    EXPECT_FALSE(refused.mark());
    EXPECT_EQ(calls, 0);

    ZVCheckBox inert({.value = false});
    inert.show();
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_FALSE(inert.mark());
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
}

TEST(ZVCheckBoxTest, OffPictureFollowsTheThemesHintColour) {
    themeProvider().set("white");
    ZVCheckBox c({.value = false, .onChanged = [](bool) {}});
    // Whole images are compared, as only a difference matters here, not a certain colour.
    const QImage light = c.grab().toImage();
    themeProvider().set("dblack");
    const QImage dark = c.grab().toImage();
    themeProvider().set("white");
    EXPECT_NE(light, dark);
}
