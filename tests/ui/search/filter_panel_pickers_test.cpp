/*
 * Drives the date panel and the panel of further filters inside a real window, with mouse clicks
 * and key presses, so that a picker opens over the panel, takes an answer and closes again. Both
 * fixtures build on SearchTest, whose clock stands at 15 January 2026, and the expected dates rest
 * on that. A panel reports through the callback given to its constructor, which appends to
 * `handed`; this lets a test tell a choice that is only shown from one that was handed over. The
 * navigation depth tells an open picker (1) from a closed one (0), and events have to be processed
 * after a click before its result is read.
 */
#include "search_fixture.h"

#include "bean/asset.h"
#include "database/asset_dao.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "support/test_env.h"
#include "ui/kit_fixture.h"
#include "ui/parts/asset/choose_asset_sheet_logic.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/date/date_filter_panel.h"
#include "ui/parts/date/zv_year_month_picker.h"
#include "ui/parts/tags/select/bill_tags_select_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/search/more_filter_panel.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/timepicker/compat_date_picker.h"
#include "ui/widget/timepicker/custom_date_picker.h"
#include "ui/widget/timepicker/number_wheel.h"
#include "utils/time_gates.h"
#include "utils/time_stamps.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// The real pickers behind the panels' chips, ends and rows: what the user picks there is what
// the panel takes.
namespace filter_panel_pickers_test {

using namespace search_fixture;
using Chip = DateFilterPanel::Chip;

// Holds one date panel that starts on "all time". Once added to the layout the panel belongs to
// the window's root widget, so `panel` is a plain pointer that is valid only while `win` lives.
class DatePanelPickers : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        win = std::make_unique<KitWindow>(1200, 700);
        // Each filter handed over is kept, so the size of `handed` counts the calls and an empty
        // list proves that none was made.
        panel = new DateFilterPanel(DateFilter::newAllFilter(), [this](const DateFilter& f) { handed << f; });
        auto* l = new QVBoxLayout(win->root);
        l->addWidget(panel);
        // The stretch takes up the spare height, so the panel keeps its natural size at the top of
        // the window.
        l->addStretch(1);
        KitWindow::settle();
    }
    void TearDown() override {
        // The window goes first because the base then closes the database and resets the clock and
        // the date locale, which live widgets may still use.
        win.reset();
        SearchTest::TearDown();
    }
    static void settle() {
        // Handling one event can post others, such as those that open or close a picker, so a
        // single pass might stop halfway.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Searches the whole window at any depth and gives null while no picker exists, so tests
    // assert it before use.
    ZVYearMonthPicker* monthPicker() const { return win->window->findChild<ZVYearMonthPicker*>(); }
    // Picks the day one above the initial one on the date wheels and confirms.
    void pickDayBefore() {
        // A failed ASSERT leaves only this helper, not the test that called it; the caller then
        // runs on to its own checks.
        ASSERT_EQ(win->nav->depth(), 1);
        // The dialog of an earlier pick may still be on its way out.
        CompatDatePicker* d = nullptr;
        // Hidden dialogs are passed over, and if several are visible the last one found wins.
        for (auto* c : win->window->findChildren<CompatDatePicker*>())
            if (c->isVisible()) d = c;
        ASSERT_TRUE(d);
        // The key goes straight to the day wheel and moves it one step back: opened on 15 January,
        // it then stands on the 14th.
        QTest::keyClick(d->picker()->dayWheel(), Qt::Key_Up);
        QPushButton* confirm = nullptr;
        // Buttons of more than one dialog can carry this object name, so visibility decides here
        // too.
        for (auto* b : win->window->findChildren<QPushButton*>("cupertinoConfirm"))
            if (b->isVisible()) confirm = b;
        ASSERT_TRUE(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        settle();
        EXPECT_EQ(win->nav->depth(), 0);
    }

    std::unique_ptr<KitWindow> win;
    DateFilterPanel* panel = nullptr;
    QList<DateFilter> handed;
};

// 2019 is neither this year (2026) nor last year (2025), so no chip with a fixed year fits it and
// the year chip itself must end up selected, with the year as its text.
TEST_F(DatePanelPickers, TheYearChipOpensTheYearFaceAndHandsThePickedYearOver) {
    QTest::mouseClick(panel->chip(Chip::aYear), Qt::LeftButton);
    settle();
    ASSERT_TRUE(monthPicker());
    ZVYearPicker* face = monthPicker()->yearPicker();
    ASSERT_TRUE(face);
    EXPECT_TRUE(handed.isEmpty()); // nothing until a year is picked
    ZVDatePickerItemYearWidget* y2019 = nullptr;
    // The item is found by its text, so the test does not depend on where the year stands in the
    // list.
    for (auto* item : face->items())
        if (item->text() == QStringLiteral("2019")) y2019 = item;
    ASSERT_TRUE(y2019);
    QTest::mouseClick(y2019, Qt::LeftButton);
    settle();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed.last().isYearFilter());
    EXPECT_EQ(handed.last().year, 2019);
    // Picking a year closes the picker by itself; this face needs no Confirm.
    EXPECT_EQ(win->nav->depth(), 0);
    EXPECT_TRUE(panel->chip(Chip::aYear)->isSelected());
    EXPECT_EQ(panel->chip(Chip::aYear)->text(), QStringLiteral("2019"));
    EXPECT_FALSE(panel->chip(Chip::all)->isSelected());
}

TEST_F(DatePanelPickers, TheMonthChipOpensTheMonthFaceOnThisMonth) {
    QTest::mouseClick(panel->chip(Chip::aMonth), Qt::LeftButton);
    settle();
    ASSERT_TRUE(monthPicker());
    ZVMonthPicker* face = monthPicker()->monthPicker();
    ASSERT_TRUE(face);
    QStringList marked;
    // Gathers every marked month instead of testing January alone, so a second mark would fail the
    // comparison as well.
    for (auto* m : face->monthItems())
        if (m->selected()) marked << m->text();
    EXPECT_EQ(marked, QStringList{QStringLiteral("1")}); // January 2026, the fixed clock's month
    // The items count from zero: index 2 is March, which is handed over as month 3 of 2026.
    QTest::mouseClick(face->monthItems()[2], Qt::LeftButton);
    settle();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed.last().isMonthFilter());
    EXPECT_EQ(handed.last().year, 2026);
    EXPECT_EQ(handed.last().month, 3);
    EXPECT_TRUE(panel->chip(Chip::aMonth)->isSelected());
}

// Each end is picked in its own dialog. Confirm stays hidden while an end is missing, and the
// range is handed over only when Confirm is clicked.
TEST_F(DatePanelPickers, BothEndsFromTheDateWheelsShowConfirmAndHandTheRangeOver) {
    auto* start = panel->findChild<FilterDatePeriodButton*>("dateStart");
    auto* end = panel->findChild<FilterDatePeriodButton*>("dateEnd");
    auto* confirm = panel->findChild<FilterDatePeriodButton*>("dateConfirm");
    ASSERT_TRUE(start && end && confirm);
    EXPECT_FALSE(confirm->isVisible());

    QTest::mouseClick(start, Qt::LeftButton);
    settle();
    pickDayBefore(); // the wheels open on today, 15 January 2026
    EXPECT_TRUE(start->isSelected());
    EXPECT_EQ(start->text(), QStringLiteral("1/14/2026"));
    EXPECT_FALSE(confirm->isVisible());
    EXPECT_TRUE(handed.isEmpty());

    QTest::mouseClick(end, Qt::LeftButton);
    settle();
    // One step up gives the 14th again, so the end wheels open on the 15th as well and not on the
    // start just picked.
    pickDayBefore();
    EXPECT_TRUE(end->isSelected());
    ASSERT_TRUE(confirm->isVisible());
    EXPECT_TRUE(handed.isEmpty());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EQ(handed.size(), 1);
    // Both ends fall on 14 January: a range of a single day is accepted.
    EXPECT_EQ(handed.last().start->date(), QDate(2026, 1, 14));
    ASSERT_TRUE(handed.last().end);
    EXPECT_EQ(handed.last().end->date(), QDate(2026, 1, 14));
}

} // namespace filter_panel_pickers_test

namespace filter_panel_pickers_test {

// The accounts row opens the several-account picker; the accounts ticked there come back on its
// Confirm.
class MorePanelPickers : public SearchTest {
protected:
    // The switches are set and the tags and accounts stored before the panel is built, because its
    // accounts and tags rows are offered only with their switches on and the pickers need
    // something to list.
    void SetUp() override {
        SearchTest::SetUp();
        UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 1);
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
        TagDao().saveAll({tag(QStringLiteral("t1"), QStringLiteral("Trip")),
                          tag(QStringLiteral("t2"), QStringLiteral("Lunch")),
                          tag(QStringLiteral("t3"), QStringLiteral("Gift"))});
        QList<Asset> assets;
        // The loop takes its element type from the first pair, which is why only that one is
        // written out in full; the others convert to it.
        for (const auto& [id, name] : {std::pair<qint64, QString>{1, "Cash"}, {2, "Bank"}, {3, "Card"}}) {
            Asset a(QStringLiteral("u1"));
            a.id = id;
            a.name = name;
            a.icon = QStringLiteral("ic_cash");
            assets << a;
        }
        AssetDao().saveAll(assets);
        gateStamp(gates::assets); // read just now
        win = std::make_unique<KitWindow>(1200, 700);
        panel = new MoreFilterPanel([this](const search_page_logic::MoreFilterValues& v) { handed << v; });
        auto* l = new QVBoxLayout(win->root);
        l->addWidget(panel);
        KitWindow::settle();
    }
    void TearDown() override {
        // As in the date fixture, the window has to go before the base closes the database.
        win.reset();
        SearchTest::TearDown();
    }
    static void settle() {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    // The shown widget outside the panel whose accessible name or text is `name`.
    QWidget* shown(const QString& name) const {
        // The panel's own widgets are left out because a row or its Confirm can bear the same
        // words as the picker on top. Reading the "text" property serves labels and buttons alike
        // without a cast; a widget without that property gives an empty string. The first match
        // wins.
        for (auto* w : win->window->findChildren<QWidget*>())
            if (w->isVisible() && !panel->isAncestorOf(w) &&
                (w->accessibleName() == name || w->property("text").toString() == name))
                return w;
        return nullptr;
    }

    std::unique_ptr<KitWindow> win;
    MoreFilterPanel* panel = nullptr;
    QList<search_page_logic::MoreFilterValues> handed;
};

// Bank stays unticked between the two picks, so the expected ids {1, 3} show that exactly the
// clicked accounts come back.
TEST_F(MorePanelPickers, TheAccountsRowPicksSeveralAccountsOnConfirm) {
    ASSERT_TRUE(panel->accountsRow());
    QTest::mouseClick(panel->accountsRow(), Qt::LeftButton);
    settle();
    auto* sheet = win->window->findChild<ChooseAssetSheetWidget*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(win->nav->depth(), 1);
    for (const QString& name : {QStringLiteral("Cash"), QStringLiteral("Card")}) {
        QWidget* row = shown(name);
        ASSERT_TRUE(row) << name.toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
    }
    // The ticks live in the sheet at this point; the panel's logic still has no accounts.
    EXPECT_EQ(sheet->multipleSelects(), (QSet<qint64>{1, 3}));
    EXPECT_FALSE(panel->logic().assets()); // nothing until Confirm
    QWidget* confirm = shown(S::of().common_confirm());
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    EXPECT_EQ(win->nav->depth(), 0);
    ASSERT_TRUE(panel->logic().assets());
    EXPECT_EQ(panel->logic().assets()->ids(), (QSet<qint64>{1, 3}));
    // With two accounts the row shows their number; a single one would be shown by its name.
    EXPECT_EQ(panel->logic().assetsText(), QStringLiteral("Assets(2)"));
}

// The tags row opens the tag chooser; the tags ticked there show on the row at once and reach
// the page with the panel's Confirm.
TEST_F(MorePanelPickers, TheTagsRowPicksTagsThatThePanelHandsOverOnConfirm) {
    ASSERT_TRUE(panel->tagsRow());
    QTest::mouseClick(panel->tagsRow(), Qt::LeftButton);
    BillTagsSelectWidget* chooser = nullptr;
    // The chooser and its groups may arrive some time after the click, so both are waited for. The
    // lambda looks the chooser up again on each try and leaves it in the outer variable.
    ASSERT_TRUE(testenv::waitUntil([&] {
        chooser = win->window->findChild<BillTagsSelectWidget*>();
        return chooser && !chooser->groupBlocks().isEmpty();
    }));
    EXPECT_EQ(win->nav->depth(), 1);
    // The chooser slides in from the edge: a click aimed at a chip while it moves can land on the
    // barrier beside it and close it.
    ASSERT_TRUE(testenv::waitUntil([&] {
        // The position is measured twice, 50 ms apart, relative to the window. If the two differ
        // the chooser is still moving and the wait tries again; equal values mean it has come to
        // rest.
        const QPoint before = chooser->mapTo(win->window.get(), QPoint());
        QTest::qWait(50);
        return before == chooser->mapTo(win->window.get(), QPoint());
    }));
    for (const QString& name : {QStringLiteral("Trip"), QStringLiteral("Gift")}) {
        TagWidget* chip = nullptr;
        // Chips are spread over groups, so every group is searched for the name.
        for (TagGroupForSelectWidget* g : chooser->groupBlocks())
            for (TagWidget* t : g->chips())
                if (t->tag().name == name) chip = t;
        ASSERT_TRUE(chip) << name.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
    }
    QStringList onRow;
    for (const Tag& t : panel->tagsRow()->tags())
        onRow << t.id;
    // Sorted because the order of tags on the row is not part of what is checked.
    std::sort(onRow.begin(), onRow.end());
    EXPECT_EQ(onRow, (QStringList{QStringLiteral("t1"), QStringLiteral("t3")}));
    EXPECT_TRUE(handed.isEmpty());
    QWidget* save = nullptr;
    // The lambda also stores the button it finds, so `save` is ready for the click once the wait
    // succeeds.
    ASSERT_TRUE(testenv::waitUntil([&] { return (save = shown(S::of().common_save())) != nullptr; }));
    QTest::mouseClick(save, Qt::LeftButton);
    settle();
    EXPECT_EQ(win->nav->depth(), 0);
    // Saving in the chooser only closes it; the panel's own confirm is what fills `handed`, here
    // called directly instead of through its button.
    panel->confirm();
    ASSERT_EQ(handed.size(), 1);
    ASSERT_TRUE(handed.last().tags);
    EXPECT_EQ(handed.last().tags->getTagIds(), (QSet<QString>{QStringLiteral("t1"), QStringLiteral("t3")}));
}

} // namespace filter_panel_pickers_test
