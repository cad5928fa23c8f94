/*
 * Drives the date picker sheet, its time face and the date and time wheels with simulated clicks
 * and keys, then checks the value reported back. A rig opens the sheet in a window of its own,
 * finds the cell of a day and counts what the confirm callback delivers, so a test can tell a
 * missing report from a wrong one. The fixture pins time zone, theme and clock before a picker is
 * built, because many expected values derive from 20 May 2026, 10:37:25.
 */
#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/timepicker/compat_date_picker.h"
#include "ui/widget/timepicker/cupertino_date_dialog.h"
#include "ui/widget/timepicker/custom_date_picker.h"
#include "ui/widget/timepicker/custom_time_picker.h"
#include "ui/widget/timepicker/number_wheel.h"
#include "ui/widget/zv_chip.h"
#include "utils/clock.h"
#include "utils/tz_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <optional>

namespace date_picker_widget_test {

QDateTime pickAt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Must stay where it was built: the confirm callback and the sheet's builder hold its address, so
// a moved copy would not receive their results.
struct PickerRig {
    std::optional<QDateTime> confirmed;
    int confirms = 0;
    DatePickerWidget* picker = nullptr;
    // Declared last so that it is destroyed first; a callback fired while the window goes down
    // still finds the members above alive.
    KitWindow win;

    explicit PickerRig(DatePickerOptions o, int w = 1200, int h = 700) : win(w, h) {
        o.onConfirm = [this](const QDateTime& v) {
            confirmed = v;
            ++confirms;
        };
        openSheet(win.root, [this, o] { return picker = new DatePickerWidget(o); });
        KitWindow::settle();
    }
    // QCalendarWidget keeps its grid in an internal item view without a public getter, hence the
    // search by type. Mouse events go to this view's viewport, key events to the view itself.
    QAbstractItemView* view() const { return picker->calendar()->findChild<QAbstractItemView*>(); }
    // The cell of a day on the calendar's page: a day number shows at most twice, the earlier
    // one at the top. Days of the next month come last.
    QPoint cellOf(const QDate& day, bool nextMonth) const {
        QAbstractItemView* v = view();
        auto* m = v->model();
        QList<QModelIndex> hits;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->data(m->index(r, c)).toString() == QString::number(day.day())) hits << m->index(r, c);
        if (hits.isEmpty()) return {};
        // From 15 up, the other match can only be a day of the month before, so the later one is
        // right: on the May 2026 page 28 is first 28 April, then 28 May. Below 15 the page's own
        // day comes first, and nextMonth asks for the other: 2 May, then 2 June.
        const bool last = nextMonth || day.day() >= 15;
        return v->visualRect(last ? hits.back() : hits.front()).center();
    }
};

class PickerWidgets : public ::testing::Test {
protected:
    ScopedTimeZone zone{"Europe/Berlin"};
    void SetUp() override {
        themeProvider().set("white");
        // The uneven seconds show where a result came from: kept from the clock (10:37:25), cut to
        // the minute (10:37:00) or typed on the wheels (8:30:00).
        Clock::setFixed(pickAt(2026, 5, 20, 10, 37, 25));
    }
};

} // namespace date_picker_widget_test
using namespace date_picker_widget_test;

// With time enabled a day click is half the answer: it turns the sheet to the time face, and the
// later confirm joins that day with the typed time.
TEST_F(PickerWidgets, ADayClickWithTimeShowsTheWheelsAndConfirmReportsBoth) {
    PickerRig rig({.enableTime = true, .showQuickSelect = true});
    ASSERT_TRUE(rig.picker);
    EXPECT_TRUE(rig.picker->chip(3)->isVisible());
    EXPECT_TRUE(rig.picker->chip(0)->isMarked());
    const QPoint cell = rig.cellOf(QDate(2026, 5, 12), false);
    ASSERT_FALSE(cell.isNull());
    QTest::mouseClick(rig.view()->viewport(), Qt::LeftButton, {}, cell);
    KitWindow::settle();
    EXPECT_EQ(rig.confirms, 0);
    ASSERT_TRUE(rig.picker->timePicker());
    EXPECT_TRUE(rig.picker->timePicker()->isVisible());
    EXPECT_EQ(rig.picker->titleLabel()->text(), S::of().select_time());
    CustomTimePicker* t = rig.picker->timePicker()->picker();
    t->hourWheel()->setFocus();
    // Focus is looked up again for each key because typing may hand it to another widget. The
    // digits fill hour and minute, 08 and 30.
    for (int k : {Qt::Key_0, Qt::Key_8, Qt::Key_3, Qt::Key_0})
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
    EXPECT_EQ(t->date().time(), QTime(8, 30));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(rig.confirms, 1);
    EXPECT_EQ(*rig.confirmed, pickAt(2026, 5, 12, 8, 30, 0));
}

// The right arrow moves the selection from 20 to 21 May, then page down and page up cancel out, so
// Enter must report 21 May with the opening time.
TEST_F(PickerWidgets, TheCalendarPicksOnClickAndEnterButNotOnArrows) {
    PickerRig rig({.showQuickSelect = true});
    QAbstractItemView* v = rig.view();
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Right);
    QTest::keyClick(v, Qt::Key_PageDown);
    QTest::keyClick(v, Qt::Key_PageUp);
    EXPECT_EQ(rig.confirms, 0);
    // Page keys turned the page: the guard holds for 200 ms.
    Clock::advanceMs(DatePickerLogic::kYearChangeGuardMs + 50);
    // The fixed clock moves only when told to; without the advance above, Enter would still fall
    // inside the guard time.
    QTest::keyClick(v, Qt::Key_Return);
    ASSERT_EQ(rig.confirms, 1);
    EXPECT_EQ(*rig.confirmed, pickAt(2026, 5, 21, 10, 37, 25));
}

TEST_F(PickerWidgets, AGreyDayOfTheNextMonthPicks) {
    PickerRig rig({});
    const QPoint cell = rig.cellOf(QDate(2026, 6, 2), true);
    ASSERT_FALSE(cell.isNull());
    QTest::mouseClick(rig.view()->viewport(), Qt::LeftButton, {}, cell);
    KitWindow::settle();
    ASSERT_EQ(rig.confirms, 1);
    EXPECT_EQ(rig.confirmed->date(), QDate(2026, 6, 2));
}

TEST_F(PickerWidgets, TurningThePageAloneChangesNothing) {
    PickerRig rig({});
    rig.picker->calendar()->setCurrentPage(2021, 5);
    KitWindow::settle();
    EXPECT_EQ(rig.confirms, 0);
    EXPECT_EQ(rig.picker->logic().currentValue(), pickAt(2026, 5, 20, 10, 37, 25));
}

// Three pickers for three rules on limits. Without a maximum, 2040 is accepted and comes back
// unchanged. An initial date before the minimum moves up to it, from 1 January 2020 to 4 March
// 2024. A maximum earlier than the minimum gives way, so both ends become 3 June 2026.
TEST_F(PickerWidgets, CalendarRangeAndInitialValues) {
    PickerRig late({.initialDateTime = pickAt(2040, 6, 1, 9, 0)});
    QTest::mouseClick(late.picker->confirmButton(), Qt::LeftButton);
    ASSERT_EQ(late.confirms, 1);
    EXPECT_EQ(*late.confirmed, pickAt(2040, 6, 1, 9, 0));

    PickerRig early({.initialDateTime = pickAt(2020, 1, 1), .minDate = pickAt(2024, 3, 4)});
    EXPECT_EQ(early.picker->calendar()->selectedDate(), QDate(2024, 3, 4));

    PickerRig swapped({.minDate = pickAt(2026, 6, 3, 12, 0), .maxDate = pickAt(2026, 5, 1)});
    EXPECT_EQ(swapped.picker->calendar()->minimumDate(), QDate(2026, 6, 3));
    EXPECT_EQ(swapped.picker->calendar()->maximumDate(), QDate(2026, 6, 3));
}

// Days before the first allowed one cannot be picked and are drawn so, on every page shown.
TEST_F(PickerWidgets, DaysOutsideTheRangeAreDrawnDisabled) {
    PickerRig rig({.minDate = pickAt(2026, 5, 19), .maxDate = pickAt(2026, 6, 10)});
    // Reads the text colour that the model gives the cell. The day has to belong to the month on
    // the page, because the lookup asks for that month's cell.
    const auto colourOf = [&](const QDate& day) {
        QAbstractItemView* v = rig.view();
        const QModelIndex at = v->indexAt(rig.cellOf(day, false));
        return v->model()->data(at, Qt::ForegroundRole).value<QBrush>().color();
    };
    const QColor off = AppTheme::current().disabledColor;
    EXPECT_EQ(colourOf(QDate(2026, 5, 10)), off);
    EXPECT_EQ(colourOf(QDate(2026, 5, 18)), off);
    // Both limits are inclusive: 19 May is enabled and 18 May is not, and on the next page 10 June
    // is enabled and 11 June is not.
    EXPECT_NE(colourOf(QDate(2026, 5, 19)), off);
    EXPECT_NE(colourOf(QDate(2026, 5, 28)), off);
    rig.picker->calendar()->setCurrentPage(2026, 6);
    KitWindow::settle();
    EXPECT_NE(colourOf(QDate(2026, 6, 10)), off);
    EXPECT_EQ(colourOf(QDate(2026, 6, 11)), off);
    EXPECT_EQ(colourOf(QDate(2026, 6, 25)), off);
}

TEST_F(PickerWidgets, QuickChipsConfirmAndUseShortTextsOnSmallPhones) {
    PickerRig rig({.showQuickSelect = true, .minDate = pickAt(2026, 5, 19)}, 375, 800);
    EXPECT_TRUE(rig.picker->chip(1)->isVisible());
    EXPECT_FALSE(rig.picker->chip(2)->isVisible());
    EXPECT_FALSE(rig.picker->chip(3)->isVisible());
    EXPECT_EQ(rig.picker->chip(1)->text(), S::of().date_yesterday_short());
    EXPECT_EQ(S::of().date_yesterday_short(), S::of().date_yesterday());
    EXPECT_EQ(S::of().date_qiantian_short(), S::of().date_qiantian());
    rig.picker->chip(1)->setFocus();
    QTest::keyClick(rig.picker->chip(1), Qt::Key_Space);
    ASSERT_EQ(rig.confirms, 1);
    // The chip takes the clock's hour and minute but not its seconds, so 10:37:25 becomes 10:37:00
    // on the day before.
    EXPECT_EQ(*rig.confirmed, pickAt(2026, 5, 19, 10, 37, 0));
}

// A date that does not exist runs over into the next month instead of being cut back: one month
// after 31 March would be 31 April and becomes 1 May, one year after 29 February 2024 becomes 1
// March 2025. The wheels must follow, so one step takes the month wheel from 3 to 5.
TEST_F(PickerWidgets, WheelsCarryDaysAndLoopHours) {
    KitWindow win(390, 800);
    auto* d = new CompatDatePicker(pickAt(2026, 3, 31, 9, 15));
    gotoPage(win.root, d);
    KitWindow::settle();
    std::optional<QDateTime> got;
    QObject::connect(d, &CompatDatePicker::dateChanged, [&](const QDateTime& v) { got = v; });
    QTest::keyClick(d->picker()->monthWheel(), Qt::Key_Down);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, pickAt(2026, 5, 1, 9, 15));
    EXPECT_EQ(d->picker()->monthWheel()->value(), 5);

    auto* leap = new CompatDatePicker(pickAt(2024, 2, 29));
    gotoPage(win.root, leap);
    KitWindow::settle();
    QTest::keyClick(leap->picker()->yearWheel(), Qt::Key_Down);
    EXPECT_EQ(leap->picker()->date().date(), QDate(2025, 3, 1));
    EXPECT_EQ(leap->picker()->dayWheel()->value(), 1);

    auto* t = new CompatTimePicker(pickAt(2026, 5, 20, 23, 10));
    gotoPage(win.root, t);
    KitWindow::settle();
    NumberWheel* hour = t->picker()->hourWheel();
    // With 23 selected, 00 is already among the visible labels, so the hours run in a loop; one
    // step down then gives 0.
    EXPECT_EQ(hour->visibleLabels().at(3), " 00 ");
    hour->setFocus();
    QTest::keyClick(hour, Qt::Key_Down);
    EXPECT_EQ(hour->value(), 0);
    // A release alone reaches the wheel unhandled and changes nothing.
    QTest::keyRelease(hour, Qt::Key_5);
    EXPECT_EQ(t->picker()->date().time(), QTime(0, 10));
    t->picker()->hiddenInput()->setText("1230");
    EXPECT_EQ(t->picker()->date().time(), QTime(12, 30));
    EXPECT_EQ(t->picker()->minuteWheel()->value(), 30);
}

TEST_F(PickerWidgets, ADialogOfDateWheelsReportsTheLastWheelDate) {
    KitWindow win(1200, 700);
    std::optional<QDateTime> got;
    const int id =
        date_utils::showCupertinoDatePicker(win.root, pickAt(2026, 3, 31), [&](const QDateTime& v) { got = v; });
    KitWindow::settle();
    ASSERT_NE(id, 0);
    auto* d = win.window->findChild<CompatDatePicker*>();
    ASSERT_TRUE(d);
    QTest::keyClick(d->picker()->dayWheel(), Qt::Key_Up);
    QTest::mouseClick(win.window->findChild<QPushButton*>("cupertinoConfirm"), Qt::LeftButton);
    KitWindow::settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->date(), QDate(2026, 3, 30));
    EXPECT_FALSE(win.nav->isOpen(id));
}

TEST_F(PickerWidgets, AThemeSwitchRecoloursAnOpenPicker) {
    PickerRig rig({.enableTime = true, .showQuickSelect = true});
    const QColor before = rig.picker->calendar()->palette().color(QPalette::Base);
    themeProvider().set("dblack");
    KitWindow::settle();
    const QColor after = rig.picker->calendar()->palette().color(QPalette::Base);
    EXPECT_NE(before, after);
    EXPECT_EQ(after, AppTheme::current().cardColor);
    EXPECT_EQ(rig.picker->titleLabel()->palette().color(QPalette::WindowText), AppTheme::current().bodyLarge.color);
    themeProvider().set("white");
}

TEST_F(PickerWidgets, Screenshots) {
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        // Face 0 is the date page, 1 the time page and 2 the wheel dialog; the same number picks
        // the file name below.
        for (int face = 0; face < 3; ++face) {
            KitWindow win(s.w, s.h);
            if (face < 2) {
                DatePickerWidget* p = nullptr;
                openSheet(win.root,
                          [&p] { return p = new DatePickerWidget({.enableTime = true, .showQuickSelect = true}); });
                KitWindow::settle();
                if (face == 1) p->logic().toggleMode();
            } else {
                date_utils::showCupertinoDatePicker(win.root, std::nullopt, {});
            }
            KitWindow::settle();
            const char* names[] = {"date_picker", "time_picker", "date_wheels"};
            const QString name = QString("%1/%2_%3_%4x%5.png").arg(dir, names[face], theme).arg(s.w).arg(s.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
        }
    });
    themeProvider().set("white");
}

// Goes to the dark theme and back, because icons tinted for one theme could be left over after the
// return to the first.
TEST_F(PickerWidgets, TheCalendarArrowsAreDrawnOnTheAccentInEachTheme) {
    PickerRig rig({.showQuickSelect = true});
    for (const char* theme : {"white", "dblack", "white"}) {
        SCOPED_TRACE(theme);
        themeProvider().set(theme);
        KitWindow::settle();
        const ThemeData& t = AppTheme::current();
        // These object names are internal to QCalendarWidget and not part of its public interface;
        // the asserts make a renamed widget fail here instead of passing unnoticed.
        auto* bar = rig.picker->calendar()->findChild<QWidget*>("qt_calendar_navigationbar");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->palette().color(QPalette::Window), t.scheme.secondary);
        for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            SCOPED_TRACE(name);
            auto* b = rig.picker->calendar()->findChild<QToolButton*>(name);
            ASSERT_TRUE(b);
            const QImage img = b->icon().pixmap(b->iconSize()).toImage();
            ASSERT_FALSE(img.isNull());
            // Every drawn pixel is the colour on the accent, none of Qt's green.
            int drawn = 0, other = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Fainter edge pixels are left out, as their stored colour can be off by
                    // rounding. The comparison below ignores alpha and looks at the colour alone.
                    if (c.alpha() < 200) continue;
                    ++drawn;
                    other += c.rgb() != t.scheme.onSecondary.rgb() ? 1 : 0;
                }
            // Without this an empty icon would pass, since it holds no pixel of a wrong colour.
            EXPECT_GT(drawn, 0);
            EXPECT_EQ(other, 0);
        }
    }
}
