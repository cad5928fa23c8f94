/*
 * Drives the real drawer with mouse and keyboard in a window, at a fixed date and in a fixed time
 * zone. open() builds the window, opens the drawer and waits until it rests at the right edge; the
 * tests then compare the chips, the reported filters and whether the drawer is still open. Custom
 * months go through the real month picker, which pickMonth() operates. The last test saves
 * pictures of two drawer states in each theme and size and checks their layout.
 */
#include "support/screenshot_forms.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/date/date_filter_drawer.h"
#include "ui/parts/date/zv_year_month_picker.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/zv_chip.h"
#include "utils/clock.h"
#include "utils/tz_fixture.h"

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace date_filter_drawer_test {

using Chip = DateFilterDrawer::Chip;

class Drawer : public ::testing::Test {
protected:
    // As a member it is in force before SetUp runs, which builds the fixed clock time in local
    // time.
    ScopedTimeZone zone{"Europe/Berlin"};
    void SetUp() override {
        // The theme is shared by the whole process and one test switches it, so it is set both
        // before and after each test. TearDown also runs when an assertion has ended the test
        // early.
        themeProvider().set("white");
        Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 37)));
    }
    void TearDown() override {
        // The window goes before the theme is reset, so no drawer has to react to that change. The
        // drawer pointer must not be used after this.
        win.reset();
        themeProvider().set("white");
    }
    // Can be called repeatedly within a test, as the screenshots do: each call replaces the window
    // and empties the reports, so counts start at zero again. Pointers to widgets of the previous
    // window become invalid.
    void open(const DateFilter& initial, int w = 1200, int h = 700) {
        win = std::make_unique<KitWindow>(w, h);
        reported.clear();
        id = DateFilterDrawer::open(win->root, initial, [this](const DateFilter& f) { reported << f; });
        drawer = win->window->findChild<DateFilterDrawer*>();
        ASSERT_TRUE(drawer);
        // Until it has slid in.
        const QRect rest(w - PopupOptions::endWidth(w), 0, PopupOptions::endWidth(w), h);
        // The resting place touches the right edge over the full height. If endWidth(1200) were
        // 400, for example, the drawer would have to reach x = 800. Clicking before that would hit
        // a moving target.
        ASSERT_TRUE(testenv::waitUntil([&] { return drawer->geometry() == rest; }));
    }
    // Reads the marks from the chip widgets themselves, in the order of kChips.
    QList<Chip> marked() const {
        QList<Chip> out;
        for (Chip c : DateFilterDrawerLogic::kChips)
            if (drawer->chip(c)->isMarked()) out << c;
        return out;
    }
    // The month picker on top, if one is open.
    ZVYearMonthPicker* picker() const {
        // A picker that has been closed but not yet deleted can still be found as a child, hence
        // the visibility check.
        for (auto* p : win->window->findChildren<ZVYearMonthPicker*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    // The auto parameter makes this a template, so it serves both year and month items, which only
    // need selected() and text().
    static QStringList selected(const auto& items) {
        QStringList out;
        for (auto* i : items)
            if (i->selected()) out << i->text();
        return out;
    }
    // Picks a month in the open picker: its year first, then the month.
    void pickMonth(int year, int month) {
        ZVYearMonthPicker* p = picker();
        // A failed ASSERT in this helper returns to the test without ending it.
        ASSERT_TRUE(p);
        ZVMonthPicker* face = p->monthPicker();
        ASSERT_TRUE(face);
        for (auto* y : face->yearItems())
            if (y->text() == QString::number(year)) QTest::mouseClick(y, Qt::LeftButton);
        // Items count from zero and months from one: March is at index 2. The month click is the
        // one that completes the choice, so the year has to be clicked before it.
        QTest::mouseClick(face->monthItems()[month - 1], Qt::LeftButton);
        KitWindow::settle();
        EXPECT_FALSE(picker());
    }

    std::unique_ptr<KitWindow> win;
    DateFilterDrawer* drawer = nullptr;
    // Identifies the opened drawer to the navigator, which is how the tests ask whether it is
    // still open.
    int id = 0;
    QList<DateFilter> reported;
};

} // namespace date_filter_drawer_test
using namespace date_filter_drawer_test;

// Choosing a chip does not close the drawer, so another choice can follow; only the close button
// does so here.
TEST_F(Drawer, OnTheCurrentYearNoChipIsMarkedAndLastYearIsReportedWithTheDrawerOpen) {
    open(DateFilter::newYearFilter(2026));
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(drawer->chip(Chip::twoYears)->text(), "2025 ~ 2026");
    EXPECT_FALSE(drawer->confirmChip()->isVisible());

    QTest::mouseClick(drawer->chip(Chip::lastYear), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], DateFilter::newYearFilter(2025));
    EXPECT_EQ(marked(), QList<Chip>{Chip::lastYear});
    EXPECT_TRUE(win->nav->isOpen(id));

    // The close button of the bar closes it.
    auto* close = drawer->appBar()->findChild<QWidget*>("appBarClose");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(win->nav->isOpen(id));
}

TEST_F(Drawer, ChipsShowTheirMarkedStateInTheAccent) {
    open(DateFilter::newAllFilter());
    EXPECT_EQ(marked(), QList<Chip>{Chip::all});
    const ThemeData& t = AppTheme::current();
    // Outline and fill of a marked chip share the accent at 20 % opacity, while its label uses the
    // accent at full strength.
    QColor tint = t.scheme.secondary;
    tint.setAlphaF(0.2);
    const ZVChip::Colors on = drawer->chip(Chip::all)->colors();
    EXPECT_EQ(on.outline, tint);
    EXPECT_EQ(on.fill, tint);
    EXPECT_EQ(on.label, t.scheme.secondary);
    EXPECT_TRUE(drawer->chip(Chip::all)->labelFont().bold());
    // Copied by value, so it still holds the colours of the first theme for the comparison after
    // the switch.
    const ZVChip::Colors off = drawer->chip(Chip::thisYear)->colors();
    EXPECT_EQ(off.outline, t.dividerColor);
    EXPECT_EQ(off.fill, t.canvasColor);
    EXPECT_FALSE(drawer->chip(Chip::thisYear)->labelFont().bold());
    // The month chips use the small body text until a month is set.
    EXPECT_LT(drawer->startChip()->labelFont().pointSizeF(), drawer->chip(Chip::thisYear)->labelFont().pointSizeF());
    EXPECT_FALSE(drawer->startChip()->isMarked());
    // A screen reader hears which chip is marked.
    const auto selectedForReaders = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->state().selected;
    };
    EXPECT_TRUE(selectedForReaders(drawer->chip(Chip::all)));
    EXPECT_FALSE(selectedForReaders(drawer->chip(Chip::thisYear)));
    // The mark is set directly on the widget, bypassing the drawer's logic, to show that the
    // accessible state follows it. It is taken back so that the chip is unmarked when its colours
    // are read below.
    drawer->chip(Chip::thisYear)->setMarked(true);
    EXPECT_TRUE(selectedForReaders(drawer->chip(Chip::thisYear)));
    drawer->chip(Chip::thisYear)->setMarked(false);

    // A theme switch recolours the chips.
    themeProvider().set("dblack");
    KitWindow::settle();
    EXPECT_EQ(drawer->chip(Chip::thisYear)->colors().fill, AppTheme::current().canvasColor);
    // Makes sure the two themes really differ in this colour; otherwise the check above would also
    // pass for a chip that had kept its old fill.
    EXPECT_NE(drawer->chip(Chip::thisYear)->colors().fill, off.fill);
}

// Two filters are reported in all: one from the two-year chip and one from the confirm chip.
// Opening the drawer and picking the months add none, which the size checks along the way confirm.
TEST_F(Drawer, ACustomRangeIsChosenInTheMonthPickerAndConfirmedUnordered) {
    // Opened on a custom range: no chip, and the months of an earlier visit are not restored.
    DateFilter earlier;
    earlier.setTimeRangeFilter(QDateTime(QDate(2024, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    open(earlier);
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(drawer->startChip()->text(), "Start month");
    EXPECT_EQ(drawer->endChip()->text(), "End month");

    QTest::mouseClick(drawer->chip(Chip::twoYears), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].isThis2Year());
    EXPECT_EQ(marked(), QList<Chip>{Chip::twoYears});

    // The start chip opens on January of last year.
    QTest::mouseClick(drawer->startChip(), Qt::LeftButton);
    KitWindow::settle();
    ASSERT_TRUE(picker());
    ASSERT_TRUE(picker()->monthPicker());
    EXPECT_FALSE(picker()->rangeLayout()); // no display-mode rows here
    EXPECT_EQ(selected(picker()->monthPicker()->yearItems()), QStringList{"2025"});
    EXPECT_EQ(selected(picker()->monthPicker()->monthItems()), QStringList{"1"});
    pickMonth(2025, 3);
    EXPECT_EQ(drawer->startChip()->text(), "3/2025");
    EXPECT_TRUE(drawer->startChip()->isMarked());
    EXPECT_FALSE(drawer->confirmChip()->isVisible()); // only a start month so far
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(win->nav->isOpen(id));

    // The end chip opens on December of this year.
    QTest::mouseClick(drawer->endChip(), Qt::LeftButton);
    KitWindow::settle();
    ASSERT_TRUE(picker());
    // The end picker still follows the two-year period, December 2026, although March 2025 has
    // already been picked as the start.
    EXPECT_EQ(selected(picker()->monthPicker()->yearItems()), QStringList{"2026"});
    EXPECT_EQ(selected(picker()->monthPicker()->monthItems()), QStringList{"12"});
    pickMonth(2025, 1);
    EXPECT_EQ(drawer->endChip()->text(), "1/2025");
    ASSERT_TRUE(drawer->confirmChip()->isVisible());

    QTest::mouseClick(drawer->confirmChip(), Qt::LeftButton);
    // The range arrives as picked, from 1 March 2025 back to 1 January 2025, and replaces the
    // two-year period, so that chip loses its mark.
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1].start, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(reported[1].end, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_TRUE(win->nav->isOpen(id));

    // Escape closes the drawer.
    QTest::keyClick(drawer->startChip(), Qt::Key_Escape);
    EXPECT_FALSE(win->nav->isOpen(id));
}

TEST_F(Drawer, TheDrawerIsReachedByTabAndChipsTakeEnterAndSpace) {
    open(DateFilter::newYearFilter(2026));
    // Focus is set on the first chip explicitly, which gives the Tab check below a known starting
    // point.
    drawer->chip(Chip::thisYear)->setFocus();
    QTest::keyClick(drawer->chip(Chip::thisYear), Qt::Key_Space);
    // A chip reports even when its period equals the one the drawer was opened on.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], DateFilter::newYearFilter(2026));
    // Tab goes to whichever widget holds the focus at that moment, so this also fails if pressing
    // Space moved the focus away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), drawer->chip(Chip::lastYear));
    QTest::keyClick(drawer->chip(Chip::lastYear), Qt::Key_Return);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1], DateFilter::newYearFilter(2025));
}

// Each combination of theme, size and state gets its own window through open(), so nothing carries
// over from one picture to the next.
TEST_F(Drawer, Screenshots) {
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const char* state : {"open", "range"}) {
            open(DateFilter::newYearFilter(2026), s.w, s.h);
            // In the "range" state both months are set, March and November 2025, but not
            // confirmed, so the picture shows the confirm chip.
            if (QString(state) == "range") {
                QTest::mouseClick(drawer->chip(Chip::lastYear), Qt::LeftButton);
                QTest::mouseClick(drawer->startChip(), Qt::LeftButton);
                KitWindow::settle();
                pickMonth(2025, 3);
                QTest::mouseClick(drawer->endChip(), Qt::LeftButton);
                KitWindow::settle();
                pickMonth(2025, 11);
            }
            KitWindow::settle();
            // A 1200 by 700 window in the theme "white" would give
            // date_filter_drawer_range_white_1200x700.png for the second state, so no two
            // combinations share a file.
            const QString path =
                QString("%1/date_filter_drawer_%2_%3_%4x%5.png").arg(dir, state, theme).arg(s.w).arg(s.h);
            // An empty description means the layout check found nothing to report; on a failure
            // the path tells which picture to look at.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win->window.get(), path)), "")
                << path.toStdString();
        }
    });
}
