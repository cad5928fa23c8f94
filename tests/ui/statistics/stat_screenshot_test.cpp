/*
 * Takes pictures of the statistics page, its sheets and the year card in a range of states. Every
 * entry given to shootAll has a name, a function that brings a KitWindow into the wanted state
 * and, for some, a predicate that tells when the picture can be taken. The helpers build those
 * functions: openOn only opens the page and leaves the waiting to the predicate, while openThen
 * waits for the data itself before it acts on the page. The bills come from fill(), so the totals
 * are the same in each run.
 */
#include "stat_page_fixture.h"

#include "support/screen_shots.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include "bean/filter/book_filters.h"
#include "ui/base/base.h"
#include "ui/share/yearcard/share_card_page.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_date_filter_pick_widget.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/asset_init_value_widget.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "utils/database/sqlite_db.h"
#include <QtCore/QEasingCurve>

namespace stat_screenshot_test {

// The page opened on a period, ready once its first result is in.
std::function<void(KitWindow&)> openOn(std::optional<DateFilter> period = std::nullopt) {
    // The period is captured by value because the function runs later, when the parameter is gone.
    return [period](KitWindow& w) { gotoPage(w.root, new BillStatPage(period)); };
}

// For a period without bills, where loaded() can never be true: the page counts as finished once a
// reload has begun and the grid has its three cells.
bool ready(KitWindow& w) {
    BillStatPage* p = StatPageTest::page(w);
    return p && p->reloads() > 0 && p->grid()->cells().size() == 3;
}

bool filled(KitWindow& w) { return StatPageTest::loaded(w); }

// The page loaded, then `then` on it.
std::function<void(KitWindow&)> openThen(std::function<void(BillStatPage*)> then) {
    return [then](KitWindow& w) {
        gotoPage(w.root, new BillStatPage);
        // The action scrolls, taps cells or opens rows, all of which need the first result, so it
        // must not run earlier.
        testenv::waitUntil([&] { return filled(w); });
        then(StatPageTest::page(w));
    };
}

template <class Sheet>
std::function<bool(KitWindow&)> sheetShown() {
    return [](KitWindow& w) {
        auto* s = w.window->findChild<Sheet*>();
        // An open sheet is not enough, since its bills can arrive after it; an empty list would be
        // a picture of the loading state.
        return s && !s->items().isEmpty();
    };
}

} // namespace stat_screenshot_test

using namespace stat_screenshot_test;

// openRow(0) is Food, which has a sub-category and therefore opens the sub-category sheet, while
// openRow(1) is Traffic, which has none and goes straight to its bills. The last row leads to the
// date sheet. The empty month is January 2023, before any bill of fill().
TEST_F(StatPageTest, Screenshots) {
    fill();
    // Puts every bill on account 501, the id of the account built for the asset sheet below;
    // without it that sheet would list nothing and never be ready.
    DBProvider::db().database().execute("UPDATE user_bill SET assetid=501");
    screenshots::shootAll(
        QStringLiteral("stat"),
        {
            {"month", openOn(), filled},
            {"year", openOn(DateFilter::newYearFilter(2024)), filled},
            {"empty", openOn(DateFilter::newMonthFilter({.month = 1, .year = 2023})), ready},
            // Scrolled to the category rows and the report table.
            {"rows", openThen([](BillStatPage* p) { p->list()->scrollToRow(4, 0, QEasingCurve()); })},
            {"year_rows",
             [](KitWindow& w) {
                 gotoPage(w.root, new BillStatPage(DateFilter::newYearFilter(2024)));
                 testenv::waitUntil([&] { return filled(w); });
                 // Rows exist only after the load, so the scroll comes after the wait.
                 StatPageTest::page(w)->list()->scrollToRow(6, 0, QEasingCurve());
             }},
            {"explanation", openThen([](BillStatPage* p) { p->grid()->tap(p->grid()->cells().at(2)); })},
            {"currency_list", openThen([](BillStatPage* p) {
                 // The currencies are set by hand, as the bills of fill() name none, so that the
                 // list has entries when it opens.
                 p->currencyAction()->setCurrencies({"CNY", "USD"});
                 p->currencyAction()->openList();
             })},
            {"sub_category_sheet", openThen([](BillStatPage* p) { p->openRow(0); }),
             sheetShown<SubCateStatListSheet>()},
            {"category_sheet", openThen([](BillStatPage* p) { p->openRow(1); }), sheetShown<BillListByCategorySheet>()},
            {"member_sheet",
             [](KitWindow& w) {
                 const AbsBillListByFilterSheet s{.sheet = {.title = QStringLiteral("Ann's bill")},
                                                  .filters = {.date = DateFilter::newMonthFilter(),
                                                              .books = std::make_shared<BookFilter>(Book(-1, "u1"))}};
                 AbsBillListByFilterState::open(w.root, [s] {
                     return new BillListByMemberSheet(s, BookMember(-1, QString("Ann"), QString("u1")), 0);
                 });
             },
             sheetShown<BillListByMemberSheet>()},
            {"asset_sheet",
             [](KitWindow& w) {
                 auto cash = std::make_shared<Asset>(QStringLiteral("u1"));
                 cash->id = 501;
                 cash->name = QStringLiteral("Cash");
                 // The opening amount lives inside the extra part, which must therefore exist
                 // before it is written.
                 cash->extra = AssetExtra{};
                 cash->extra->initmoney = -50;
                 const AbsBillListByFilterSheet s{.sheet = {.title = QStringLiteral("Cash")},
                                                  .filters = {.date = DateFilter::newMonthFilter()}};
                 AbsBillListByFilterState::open(w.root, [s, cash] { return new BillListByAsset(s, cash, true); });
             },
             sheetShown<BillListByAsset>()},
            {"date_sheet", openThen([](BillStatPage* p) { p->openRow(p->rows()->rowCount() - 1); }),
             sheetShown<BillListByDate>()},
        });
}

// A year in season: the entry under the overview, and the card in two looks.
TEST_F(StatPageTest, YearCardScreenshots) {
    fill();
    // Replaces the June date from SetUp. The bills have fixed dates in 2024, so they still belong
    // to the year shown.
    Clock::setFixed(QDateTime(QDate(2024, 12, 26), QTime(9, 30)));
    // The card page takes a finished result and not a period, so the statistics page is opened and
    // loaded first, and its result is passed on to the page opened after it.
    const auto card = [](std::function<void(ShareCardPage*)> then) {
        return [then](KitWindow& w) {
            gotoPage(w.root, new BillStatPage(DateFilter::newYearFilter(2024)));
            testenv::waitUntil([&] { return filled(w); });
            gotoPage(w.root, new ShareCardPage(
                                 {.year = 2024, .result = StatPageTest::page(w)->result(), .books = {Book(-1, "u1")}}));
            ShareCardPage* p = nullptr;
            // The card can appear later than its page, so both are waited for before a look is
            // changed.
            testenv::waitUntil([&] { return (p = w.window->findChild<ShareCardPage*>()) && p->card(); });
            if (p) then(p);
        };
    };
    screenshots::shootAll(QStringLiteral("stat"),
                          {
                              {"year_in_season", openOn(DateFilter::newYearFilter(2024)), filled},
                              {"card_darkblue", card([](ShareCardPage*) {})},
                              {"card_red_hidden", card([](ShareCardPage* p) {
                                   // The darkblue entry keeps the look the page starts with; this
                                   // one is four style steps further on, with the data toggled
                                   // once.
                                   for (int i = 0; i < 4; ++i)
                                       p->toggleStyle();
                                   p->toggleData();
                               })},
                          });
}
