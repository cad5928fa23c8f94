#include "stat_page_fixture.h"

#include "support/screen_shots.h"
#include "widgets/refresh_list_view.h"

#include "ui/base/base.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_date_filter_pick_widget.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include <QtCore/QEasingCurve>

namespace stat_screenshot_test {

// The page opened on a period, ready once its first result is in.
std::function<void(KitWindow&)> openOn(std::optional<DateFilter> period = std::nullopt) {
    return [period](KitWindow& w) { gotoPage(w.root, new BillStatPage(period)); };
}

bool ready(KitWindow& w) {
    BillStatPage* p = StatPageTest::page(w);
    return p && p->reloads() > 0 && p->grid()->cells().size() == 3;
}

bool filled(KitWindow& w) { return StatPageTest::loaded(w); }

// The page loaded, then `then` on it.
std::function<void(KitWindow&)> openThen(std::function<void(BillStatPage*)> then) {
    return [then](KitWindow& w) {
        gotoPage(w.root, new BillStatPage);
        testenv::waitUntil([&] { return filled(w); });
        then(StatPageTest::page(w));
    };
}

template <class Sheet>
std::function<bool(KitWindow&)> sheetShown() {
    return [](KitWindow& w) {
        auto* s = w.window->findChild<Sheet*>();
        return s && !s->items().isEmpty();
    };
}

} // namespace stat_screenshot_test

using namespace stat_screenshot_test;

TEST_F(StatPageTest, Screenshots) {
    fill();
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
                 StatPageTest::page(w)->list()->scrollToRow(6, 0, QEasingCurve());
             }},
            {"explanation", openThen([](BillStatPage* p) { p->grid()->tap(p->grid()->cells().at(2)); })},
            {"currency_list", openThen([](BillStatPage* p) {
                 p->currencyAction()->setCurrencies({"CNY", "USD"});
                 p->currencyAction()->openList();
             })},
            {"category_sheet", openThen([](BillStatPage* p) { p->openRow(0); }), sheetShown<BillListByCategorySheet>()},
            {"date_sheet", openThen([](BillStatPage* p) { p->openRow(p->rows()->rowCount() - 1); }),
             sheetShown<BillListByDate>()},
        });
}
