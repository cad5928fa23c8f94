/*
 * Opens the month picker dialog on a month, a year or all time and checks which cells are marked,
 * what a click reports and whether the dialog closes. The fixture fixes the clock at 20 May 2026,
 * builds a new window for each opening and keeps the reported filter, which stays empty until
 * something is picked. Further tests cover the layout at several widths, recolouring after a theme
 * switch and the hook that opens the book form.
 */
#include "ui/base/navigator.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/date/choose_month_sheet.h"
#include "ui/parts/date/zv_year_month_picker.h"
#include "ui/theme/app_theme.h"
#include "utils/clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <optional>

namespace month_picker_test {

class MonthPickerDialog : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixedMs(QDateTime(QDate(2026, 5, 20), QTime(10, 37)).toMSecsSinceEpoch()); }
    // The window is destroyed before clock and theme are put back, so no open picker reacts to
    // those changes.
    void TearDown() override {
        win.reset();
        Clock::reset();
        themeProvider().set("white");
    }
    void open(const DateFilter& initial, int w = 1200, int h = 700, MonthPickerOptions o = {}) {
        // Tests may call this repeatedly: the new window is built first, then the old one is
        // destroyed by the assignment. The last result is cleared so that it cannot pass for a new
        // pick.
        win = std::make_unique<KitWindow>(w, h);
        picked.reset();
        showMonthPicker(
            win->root, initial, [this](const DateFilter& f) { picked = f; }, o);
        settle();
    }
    static void settle() {
        // Handling one event can post others, such as a layout or a repaint, so the queue is
        // worked through several times.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    ZVYearMonthPicker* picker() const { return win->window->findChild<ZVYearMonthPicker*>(); }
    // Returns the texts in list order, so comparing with a one-entry list checks both that the
    // right cell is marked and that no second one is.
    static QStringList marked(const QList<ZVDatePickerItemYearWidget*>& items) {
        QStringList out;
        for (auto* i : items)
            if (i->selected()) out << i->text();
        return out;
    }
    static QStringList marked(const QList<ZVDatePickerItemMonthWidget*>& items) {
        QStringList out;
        for (auto* i : items)
            if (i->selected()) out << i->text();
        return out;
    }
    static ZVDatePickerItemYearWidget* year(const QList<ZVDatePickerItemYearWidget*>& items, int y) {
        for (auto* i : items)
            if (i->text() == QString::number(y)) return i;
        return nullptr;
    }

    std::unique_ptr<KitWindow> win;
    std::optional<DateFilter> picked;
};

} // namespace month_picker_test
using namespace month_picker_test;

TEST_F(MonthPickerDialog, AMonthFaceMarksTheMonthOnlyInItsYearAndAPickClosesTheDialog) {
    open(DateFilter::create(2024, {.month = 3}));
    ASSERT_TRUE(picker());
    ZVMonthPicker* face = picker()->monthPicker();
    ASSERT_TRUE(face);
    EXPECT_EQ(win->nav->depth(), 1);
    EXPECT_EQ(marked(face->yearItems()), QStringList{"2024"});
    EXPECT_EQ(marked(face->monthItems()), QStringList{"3"});
    // Cells are buttons that tell their selected state.
    EXPECT_TRUE(face->monthItems()[2]->isCheckable());
    EXPECT_EQ(face->monthItems()[2]->accessibleName(), "3");

    // Changing the year is not yet a pick. March was chosen for 2024, so under 2023 no month may
    // be marked, and the dialog stays open without a result.
    QTest::mouseClick(year(face->yearItems(), 2023), Qt::LeftButton);
    EXPECT_EQ(marked(face->yearItems()), QStringList{"2023"});
    EXPECT_TRUE(marked(face->monthItems()).isEmpty());
    EXPECT_FALSE(picked);

    // Index 4 is May, as the cells count from zero. The result joins it with the year clicked
    // before, not with the initial 2024.
    QTest::mouseClick(face->monthItems()[4], Qt::LeftButton);
    settle();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->year, 2023);
    EXPECT_EQ(picked->month, 5);
    EXPECT_EQ(win->nav->depth(), 0);
}

TEST_F(MonthPickerDialog, AYearOpensTheYearFace) {
    open(DateFilter::newYearFilter(2022));
    ZVYearPicker* face = picker()->yearPicker();
    ASSERT_TRUE(face);
    EXPECT_EQ(marked(face->items()), QStringList{"2022"});
    // The default last year is ten after this one; nothing is offered beyond it.
    EXPECT_EQ(face->items().first()->text(), "2036");
    // Unlike on the month face, a click on a year is the whole answer here and closes the dialog.
    QTest::mouseClick(year(face->items(), 2019), Qt::LeftButton);
    settle();
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->isYearFilter());
    EXPECT_EQ(picked->year, 2019);
    EXPECT_EQ(win->nav->depth(), 0);
}

TEST_F(MonthPickerDialog, AllTimeConfirms) {
    open(DateFilter::newAllFilter());
    auto* confirm = picker()->findChild<QAbstractButton*>("allTimeConfirm");
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->isAll());
    EXPECT_EQ(win->nav->depth(), 0);
}

TEST_F(MonthPickerDialog, TheYearListRunsFromMaxYearDownTo1990) {
    open(DateFilter::create(2024, {.month = 3}), 1200, 700, {.maxYear = 2036});
    const auto items = picker()->monthPicker()->yearItems();
    // Both ends are included: 2036 - 1990 + 1 = 47.
    ASSERT_EQ(items.size(), 47);
    EXPECT_EQ(items.first()->text(), "2036");
    EXPECT_EQ(items.last()->text(), "1990");
}

TEST_F(MonthPickerDialog, SmallPhonesGetThreeColumnsAndAShorterFace) {
    // The two widths sit on either side of the limit. Twelve months in 3 columns make 4 rows, in 2
    // columns 6 rows; 208 / 4 and 312 / 6 both give 52, so the height follows the number of rows.
    const struct { int width, columns, height; } cases[] = {{375, 3, 208}, {376, 2, 312}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(DateFilter::create(2024, {.month = 3}), c.width, 800);
        ZVMonthPicker* face = picker()->monthPicker();
        ASSERT_TRUE(face);
        EXPECT_EQ(face->columns(), c.columns);
        EXPECT_EQ(face->height(), c.height);
    }
}

TEST_F(MonthPickerDialog, Screenshots) {
    const struct { int w, h; } sizes[] = {{1200, 700}, {390, 800}, {375, 800}};
    const struct {
        const char* name;
        DateFilter filter;
    } faces[] = {{"month_picker_month", DateFilter::create(2024, {.month = 3})},
                 {"month_picker_year", DateFilter::newYearFilter(2022)},
                 {"month_picker_all", DateFilter::newAllFilter()}};
    // Two themes with three faces at two sizes, plus the month face alone on the narrow phone,
    // make 2 * (3 + 3 + 1) = 14 pictures.
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        for (const auto& s : sizes) {
            for (const auto& f : faces) {
                // The narrow phone is shot for the month face only.
                if (s.w == 375 && QString(f.name) != "month_picker_month") continue;
                open(f.filter, s.w, s.h);
                QTest::qWait(30);
                const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
                QDir().mkpath(dir);
                // For example month_picker_year_dblack_390x800.png. The parts keep the names
                // distinct, so no picture overwrites another from the same run.
                const QString path = dir + QString("/%1_%2_%3x%4.png").arg(f.name, theme).arg(s.w).arg(s.h);
                EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win->window.get(), path)), "")
                    << path.toStdString();
            }
        }
    }
}

TEST_F(MonthPickerDialog, AThemeSwitchRecoloursAnOpenPicker) {
    open(DateFilter::create(2024, {.month = 3}), 1200, 700, {.showRangeConfig = true});
    auto* card = win->window->findChild<QWidget*>("monthPickerDialog");
    auto* divider = picker()->findChild<QWidget*>("monthPickerDivider");
    auto* value = picker()->findChild<QWidget*>("displayModeRowValue");
    ASSERT_TRUE(card && divider && value);
    // A point of the card's own face, clear of its rounded corners and its rows.
    const QPoint inCard = card->mapTo(win->window.get(), QPoint(card->width() / 2, 2));
    // Renders the window again at each call and reads a painted pixel, so it catches a card that
    // got the new palette but still draws the old colour.
    const auto cardPixel = [&] { return win->window->grab().toImage().pixelColor(inCard); };
    const QColor lightCard = cardPixel();
    EXPECT_EQ(lightCard, AppTheme::current().dialogColor);

    themeProvider().set("dblack");
    settle();
    const ThemeData& dark = AppTheme::current();
    EXPECT_EQ(cardPixel(), dark.dialogColor);
    EXPECT_NE(cardPixel(), lightCard);
    // These two are compared through their palettes, since a thin line and text offer no
    // dependable pixel to sample.
    EXPECT_EQ(divider->palette().color(QPalette::Window), dark.dividerColor);
    EXPECT_EQ(value->palette().color(QPalette::WindowText), dark.hintColor);
    // The picker is still the one that was open.
    EXPECT_EQ(win->nav->depth(), 1);
}

TEST_F(MonthPickerDialog, MonthStartDateOpensTheInstalledBookFormAndIsHarmlessWithout) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "none");
        QList<const QWidget*> opened;
        // The hook is static and captures a list local to this pass. The second pass replaces it
        // with null before opening a picker, so it is not called after that list is gone.
        if (installed)
            MonthPickerRangeLayout::setOpenBookForm([&](const QWidget* context) { opened << context->window(); });
        else
            MonthPickerRangeLayout::setOpenBookForm(nullptr);
        EXPECT_EQ(MonthPickerRangeLayout::hasOpenBookForm(), installed);
        open(DateFilter::create(2024, {.month = 3}), 1200, 700, {.showRangeConfig = true});
        auto* row = picker()->rangeLayout()->findChild<QWidget*>("monthStartRow");
        ASSERT_TRUE(row);
        // Has to exist before the click, or the message about the missing form would not be
        // captured.
        testenv::LogCapture log;
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
        // The row leads to another form and is not a choice of date, so no filter may be reported
        // in either pass.
        EXPECT_FALSE(picked);
        if (installed) {
            // The picker closes first; the form opens over the same window.
            EXPECT_EQ(win->nav->depth(), 0);
            EXPECT_EQ(opened, QList<const QWidget*>{win->window.get()});
        } else {
            // With nowhere to go the picker stays open, so the user does not lose it to a click
            // without effect.
            EXPECT_EQ(win->nav->depth(), 1);
            EXPECT_TRUE(picker());
            EXPECT_TRUE(log.contains("no book form"));
        }
    }
    // The hook outlasts the fixture, so it is cleared here to let later tests start without a book
    // form.
    MonthPickerRangeLayout::setOpenBookForm(nullptr);
}
