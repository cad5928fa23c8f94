/*
 * Pins down the date and layout rules behind the calendar hub with worked values, from grid
 * geometry to the selected date and lunar names. The functions get their input as arguments, the
 * current time included, so no clock or window is needed. Week starts are numbered 7 for Sunday, 6
 * for Saturday and 1 for Monday, and the resulting offset of the 1st decides both the row count
 * and the cell positions.
 */
#include "ui/calendarhub/calendar_hub_logic.h"

#include <gtest/gtest.h>

using namespace calendar_hub_logic;

TEST(CalendarHubLogic, OffsetsAndRowsByWeekStart) {
    struct Case {
        int year, month, weekStart, offset, rows;
    };
    // Rows are offset plus days, divided by seven and rounded up. From Sunday, May 2024 gives 3 +
    // 31 = 34 and five rows, June 6 + 30 = 36 and six.
    const QList<Case> cases = {
        {2024, 5, 7, 3, 5},                                         // the 1st a Wednesday
        {2024, 5, 1, 2, 5}, {2024, 5, 6, 4, 5}, {2024, 6, 7, 6, 6}, // the 1st a Saturday, 30 days
        {2024, 6, 6, 0, 5}, {2026, 2, 1, 6, 5},                     // starts on a Sunday
        {2015, 2, 7, 0, 4},                                         // 28 days from a Sunday: four rows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstOffset(c.year, c.month, c.weekStart), c.offset)
            << c.year << "-" << c.month << "/" << c.weekStart;
        EXPECT_EQ(getMaxRowsInCalendar(c.year, c.month, c.weekStart), c.rows)
            << c.year << "-" << c.month << "/" << c.weekStart;
    }
}

TEST(CalendarHubLogic, PositionsAndMarginsOfDayCells) {
    EXPECT_EQ(getPosInCalendar(QDate(2024, 5, 1), 7), (GridPos{0, 3}));
    EXPECT_EQ(getPosInCalendar(QDate(2024, 5, 4), 7), (GridPos{0, 6}));
    EXPECT_EQ(getPosInCalendar(QDate(2024, 5, 5), 7), (GridPos{1, 0}));
    EXPECT_EQ(getPosInCalendar(QDate(2024, 5, 31), 1), (GridPos{4, 4}));
    // The cell index is the offset plus the day minus one: 6 + 29 = 35, so row 5, column 0.
    EXPECT_EQ(getPosInCalendar(QDate(2024, 6, 30), 7), (GridPos{5, 0}));

    // QMargins takes left, top, right, bottom. Sides on the grid's outer edge get 4 and inner
    // sides 2.
    EXPECT_EQ(cellMargins({0, 0}, 5), QMargins(4, 4, 2, 2));
    EXPECT_EQ(cellMargins({2, 3}, 5), QMargins(2, 2, 2, 2));
    EXPECT_EQ(cellMargins({4, 6}, 5), QMargins(2, 2, 4, 4));
    EXPECT_EQ(cellMargins({0, 6}, 1), QMargins(2, 4, 4, 2)); // a single row keeps a 2 below
}

TEST(CalendarHubLogic, CellSizeByLayout) {
    // The width is what remains after 32, split over seven columns: (382 - 32) / 7 = 50. The
    // height divides that by a ratio picked by layout; landscape uses 2.2 at 1082 but not at 732.
    EXPECT_DOUBLE_EQ(cellSize(382, {.phone = true}).width(), 50);
    EXPECT_DOUBLE_EQ(cellSize(382, {.phone = true}).height(), 50 / 0.83);
    EXPECT_DOUBLE_EQ(cellSize(347, {.phone = true, .smallPhone = true}).height(), 45 / 0.8);
    EXPECT_DOUBLE_EQ(cellSize(1082, {.portrait = false}).height(), 150 / 2.2);
    EXPECT_DOUBLE_EQ(cellSize(732, {.portrait = false}).height(), 100 / (1.4 / 0.9));
    EXPECT_DOUBLE_EQ(cellSize(732, {}).height(), 100 / (1.4 / 0.9));
}

TEST(CalendarHubLogic, SelectedDateRules) {
    const QDateTime now(QDate(2026, 1, 31), QTime(14, 5, 9));
    EXPECT_EQ(initialSelected(0, 0, now), now);
    // The day of now, 31, is carried into the chosen month. February has no 31st, so the result is
    // the 1st and not the 29th.
    EXPECT_EQ(initialSelected(2024, 2, now), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(initialSelected(2024, 3, now), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    EXPECT_EQ(changeDate(QDate(2024, 5, 6), now), QDateTime(QDate(2024, 5, 6), QTime(14, 5, 9)));
    const QDateTime selected(QDate(2024, 1, 31), QTime(0, 0));
    // The day comes over from selected, but the time is taken from now, not the midnight in
    // selected.
    EXPECT_EQ(monthChosen(selected, 2024, 2, now), QDateTime(QDate(2024, 2, 1), QTime(14, 5, 9)));
    EXPECT_EQ(monthChosen(selected, 2024, 3, now), QDateTime(QDate(2024, 3, 31), QTime(14, 5, 9)));
    EXPECT_EQ(getSchemaKey(2024, 5, 6), "2024-5-6");
}

TEST(CalendarHubLogic, WeekStartSettings) {
    EXPECT_EQ(weekStartNumber(7), 7);
    EXPECT_EQ(weekStartNumber(6), 6);
    EXPECT_EQ(weekStartNumber(1), 1);
    // A number that is not one of the three starts falls back to Monday.
    EXPECT_EQ(weekStartNumber(3), 1);
    EXPECT_EQ(weekStartValue(7), "sun");
    EXPECT_EQ(weekStartValue(6), "sat");
    EXPECT_EQ(weekStartValue(1), "mon");
}

TEST(CalendarHubLogic, LunarDayNames) {
    struct Case {
        QDate date;
        QString name;
    };
    const QList<Case> cases = {
        {QDate(2024, 2, 10), QString::fromUtf8("初一")}, // the lunar new year
        {QDate(2024, 9, 17), QString::fromUtf8("十五")}, // mid-autumn
        {QDate(2024, 2, 9), QString::fromUtf8("三十")},  {QDate(2023, 1, 22), QString::fromUtf8("初一")},
        {QDate(2024, 6, 10), QString::fromUtf8("初五")}, // dragon boat festival
    };
    for (const Case& c : cases)
        EXPECT_EQ(lunarDayName(lunarDay(c.date)), c.name) << c.date.toString(Qt::ISODate).toStdString();
    // Lunar months have at most 30 days, so 0 and 31 give an empty name.
    EXPECT_EQ(lunarDayName(0), "");
    EXPECT_EQ(lunarDayName(31), "");
    EXPECT_EQ(lunarDayName(21), QString::fromUtf8("廿一"));
}
