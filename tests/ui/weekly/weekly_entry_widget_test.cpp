/*
 * Drives the weekly card and its setting sheet in real windows, from stored bills and a stored
 * mode to titles, totals, chart, toast and pixels. A test stores its mode and bills first, then
 * showCard reads the params and builds the card, and later changes reach it through the providers.
 * The sheet runs as a coroutine and opens and closes over the event loop, so tests wait for it.
 * The last tests paint the chart into an image and save screenshots with a layout check.
 */
#include "weekly_fixture.h"

#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/home_page/weeklyentry/weekly_entry_setting_sheet.h"
#include "ui/home_page/weeklyentry/weekly_entry_widget.h"
#include "ui/home_page/weeklyentry/zv_weekly_chart_widget.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/switch_button.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

class WeeklyCard : public WeeklyTest {
protected:
    // The base comes first: it sets the clock, user and home period that the providers work from.
    void SetUp() override {
        WeeklyTest::SetUp();
        weekly_entry::installWeeklyEntryProviders();
    }
    // A card in a phone-sized window, its params read for the May home period.
    WeeklyEntryWidget* showCard(KitWindow& w) {
        // The stored mode is read here, so a test sets it before calling showCard.
        weekly_entry::rebuildParams();
        auto* host = new QWidget(w.root);
        auto* col = new QVBoxLayout(host);
        col->setContentsMargins(0, 0, 0, 0);
        // The layout gives the card a parent, so it is deleted with the window; the returned
        // pointer is good only while w lives.
        auto* card = new WeeklyEntryWidget;
        col->addWidget(card);
        // The stretch takes the spare height and leaves the card its own, which the tests measure.
        col->addStretch(1);
        host->resize(w.root->size());
        host->show();
        KitWindow::settle();
        return card;
    }
    void putWeek() {
        // Monday 20 to Wednesday 22 May: spend on the 20th and 22nd, income on the 21st.
        BillDao().saveAll({spend(1, 42.5, at(5, 20)), income(2, 100, at(5, 21)), spend(3, 40, at(5, 22)),
                           income(4, 30, at(5, 22, 11))});
    }
};

TEST_F(WeeklyCard, ShowsTheModesTitleTotalAndChart) {
    putWeek();
    WeeklyEntryHelper::setWeeklyEntry(-1, 1);
    KitWindow w(390, 800);
    WeeklyEntryWidget* card = showCard(w);
    EXPECT_EQ(card->title(), S::of().weekly_stat_title_week_spend());
    EXPECT_TRUE(card->totalText().startsWith(S::of().common_total() + " ")) << card->totalText().toStdString();
    EXPECT_TRUE(card->totalText().endsWith("82.50")) << card->totalText().toStdString();
    ASSERT_TRUE(card->chart());
    EXPECT_EQ(card->chart()->series().size(), 7);
    EXPECT_GT(card->height(), 0);
    EXPECT_NEAR(double(card->chart()->width()) / card->chart()->height(), 2.6, 0.05) << "phone ratio";

    weeklyEntryParamProvider().refreshType(24);
    EXPECT_EQ(card->title(), S::of().weekly_stat_title_latest7days_both());
    // All four bills fall in the last seven days: income is 100 + 30 = 130 and spend 42.5 + 40 =
    // 82.5.
    const QString both = card->totalText();
    EXPECT_TRUE(both.contains(S::of().income() + " ") && both.contains("130.00") && both.contains("，") &&
                both.endsWith("82.50"))
        << both.toStdString();
    // A bill the home list adds joins the chart.
    Bill today = spend(9, 7.5, at(5, 22, 15));
    // Saved before refresh, because that reads the range again from the database. 82.50 + 7.50 =
    // 90.00 also shows that the bill is counted once, though it was added in memory as well.
    BillDao().saveAll({today});
    ASSERT_TRUE(weekly_entry::onBillAdd(today));
    weeklyEntryParamProvider().refresh();
    EXPECT_TRUE(card->totalText().endsWith("90.00")) << card->totalText().toStdString();
}

TEST_F(WeeklyCard, AnUnknownModeShowsNoTitleAndNoDataAndAFailedLoadItsError) {
    KV::saveUserInt(QStringLiteral("main_week_entry_-1"), 7);
    KitWindow w(390, 800);
    WeeklyEntryWidget* card = showCard(w);
    EXPECT_EQ(card->title(), "");
    EXPECT_EQ(card->totalText(), "");
    ASSERT_TRUE(card->chart());
    EXPECT_TRUE(card->chart()->series().isEmpty());
    EXPECT_EQ(ZVWeeklyChartWidget::emptyText(), "暂无数据");

    AsyncProvider<std::shared_ptr<WeeklyEntryData>>& data = weeklyEntryDataProvider();
    // begin puts the provider into loading by hand and returns the run's number, which setError
    // needs to end that same run.
    const int run = data.begin();
    EXPECT_TRUE(card->totalText().endsWith("0.00")) << "while loading: Total and 0";
    data.setError(run, "disk full");
    EXPECT_EQ(card->errorText(), "ERROR disk full");
    EXPECT_EQ(card->totalText(), "");
    EXPECT_FALSE(card->chart());
}

TEST_F(WeeklyCard, HidingByKeyboardStoresMinusOneToastsAndTakesTheRoom) {
    putWeek();
    KitWindow w(390, 800);
    WeeklyEntryWidget* card = showCard(w);
    ASSERT_GT(card->height(), 0);
    card->moreButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card->moreButton(), Qt::Key_Return);
    WeeklyEntrySettingSheet* sheet = nullptr;
    // The sheet opens over the event loop, and the Tabs below start from its focused control, so
    // both have to be there first.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<WeeklyEntrySettingSheet*>();
        return sheet && sheet->isAncestorOf(QApplication::focusWidget());
    })) << "the sheet takes focus; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << (sheet ? " (sheet shown)" : " (no sheet)");
    EXPECT_EQ(QApplication::focusWidget(), sheet->typeSwitch()->segments().at(0)) << "the chosen type";
    EXPECT_EQ(sheet->displaySwitch()->selectedIndex(), 1) << "this week";
    // Type's four choices, then Display's first: "Do Not Display".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // From spend, Tabs one to three reach income, balance and both, and the fourth enters the
    // Display switch.
    ASSERT_EQ(QApplication::focusWidget(), sheet->displaySwitch()->segments().at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(sheet->display(), 0);
    EXPECT_FALSE(sheet->typeSwitch()->isVisibleTo(sheet)) << "no type while hidden";
    EXPECT_GT(card->height(), 0) << "nothing changes before Confirm";
    const int toasts = Toast::shownCount();
    // Closing may delete the sheet, so the wait accepts a null guard as well as a hidden sheet.
    QPointer<WeeklyEntrySettingSheet> open(sheet);
    sheet->confirmButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
    EXPECT_TRUE(testenv::waitUntil([&] { return !open || !open->isVisible(); })) << "the sheet closes";
    // Display 0 composes to -1 whatever type was chosen before.
    EXPECT_EQ(KV::getUserInt(QStringLiteral("main_week_entry_-1")), -1);
    EXPECT_EQ(Toast::shownCount(), toasts + 1);
    EXPECT_EQ(Toast::last().text, S::of().weekly_hide_hint());
    EXPECT_EQ(weeklyEntryParamProvider().value().mode, -1);
    EXPECT_EQ(card->maximumHeight(), 0) << "a hidden card takes no room";
}

TEST_F(WeeklyCard, ChoosingTheLastSevenDaysOfBalanceStoresItsMode) {
    KitWindow w(390, 800);
    bool closed = false;
    // The coroutine reads its captures from this lambda object, so the lambda is named and
    // outlives the task; a temporary would leave them dangling.
    auto task = [&]() -> QCoro::Task<void> {
        co_await WeeklyEntrySettingSheet::showSheet(w.root, 1);
        closed = true;
    };
    QCoro::Task<void> shown = task();
    WeeklyEntrySettingSheet* sheet = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (sheet = w.window->findChild<WeeklyEntrySettingSheet*>()); }));
    // Index 2 of each switch: last seven days and balance, which compose to 23.
    sheet->displaySwitch()->segments().at(2)->click();
    sheet->typeSwitch()->segments().at(2)->click();
    sheet->confirmButton()->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return closed; }));
    EXPECT_EQ(KV::getUserInt(QStringLiteral("main_week_entry_-1")), 23);
    EXPECT_EQ(weeklyEntryParamProvider().value().mode, 23);
}

TEST_F(WeeklyCard, PainterDrawsBarsInTheirColoursIntoAnImage) {
    const QColor spendColour(0xE0, 0x40, 0x40), incomeColour(0x30, 0xA0, 0x50);
    const QList<WeeklyChartEntry> series = {{0, "spend", 50, 1}, {1, "income", 100, 2}, {2, "balance", -20, 3}};
    const ZVChartPainter painter(series, ZVWeeklyChartWidget::dayNames(), 1, spendColour, incomeColour);
    QImage image(QSize(350, 140), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter must end before the pixels are read, hence the inner block.
        QPainter p(&image);
        painter.paint(p, image.size());
    }
    const weekly_chart::Layout l = painter.layoutAt(image.size());
    ASSERT_GE(l.bars.size(), 3);
    // Bar centres keep clear of rounded corners and softened edges, so the colour can be compared
    // exactly.
    EXPECT_EQ(image.pixelColor(l.bars[0].rect.center().toPoint()), spendColour);
    EXPECT_EQ(image.pixelColor(l.bars[1].rect.center().toPoint()), incomeColour);
    EXPECT_EQ(image.pixelColor(l.bars[2].rect.center().toPoint()), spendColour) << "a negative balance";
    EXPECT_EQ(image.pixelColor(QPoint(2, 5)), QColor(Qt::white)) << "nothing above the band's labels";
}

TEST_F(WeeklyCard, Screenshots) {
    putWeek();
    // A day of more income than spending keeps the balance of the 21st above zero.
    const QList<std::pair<QString, int>> modes = {{"both", 14}, {"balance", 23}, {"spend", 2}};
    for (const auto& [modeName, modeValue] : modes) {
        SCOPED_TRACE(modeName.toStdString());
        // Copies with plain names for the lambda below, as some compilers do not let a lambda
        // capture structured bindings.
        const QString& name = modeName;
        const int mode = modeValue;
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            WeeklyEntryHelper::setWeeklyEntry(-1, mode);
            KitWindow win(z.w, z.h);
            showCard(win);
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString file =
                QString("%1/weekly_%2_%3_%4x%5.png").arg(screenshots::dir(), name, theme).arg(z.w).arg(z.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
        });
    }
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
        WeeklyEntryHelper::setWeeklyEntry(-1, 14);
        KitWindow win(z.w, z.h);
        showCard(win);
        // Not awaited: the test has to go on and take the picture while the sheet is open.
        detach(WeeklyEntrySettingSheet::showSheet(win.root, 14), QStringLiteral("shot"));
        EXPECT_TRUE(testenv::waitUntil([&] { return win.window->findChild<WeeklyEntrySettingSheet*>(); }));
        EXPECT_TRUE(screenshots::waitForQuiet());
        KitWindow::settle();
        const QString file =
            QString("%1/weekly_settings_%2_%3x%4.png").arg(screenshots::dir(), theme).arg(z.w).arg(z.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "") << file.toStdString();
        // The sheet is closed while win still exists, and settle gives the detached task a chance
        // to finish before the window goes.
        if (auto* sheet = win.window->findChild<WeeklyEntrySettingSheet*>()) closeSheetOf(sheet);
        KitWindow::settle();
    });
}
