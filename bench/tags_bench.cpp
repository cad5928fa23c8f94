// Tags and currencies over a real-use file of 100,000 bills with 300 tags in 20 groups and the
// 143 currencies: the chooser to its first painted groups, the currency manager to its first
// painted rows, and the conversion of 143 per-currency sums to the base currency.
#include "bean/bill.h"
#include "bench_app.h"
#include "bench_real_bills.h"
#include "database/bill_dao.h"
#include "database/currency_dao.h"
#include "database/db_provider.h"
#include "database/tag_dao.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "ui/parts/tags/select/bill_tags_select_widget.h"
#include "ui/parts/tags/select/tag_select_logic.h"
#include "utils/app_paths.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace tags_bench {

constexpr int kBills = 100'000;
constexpr int kGroups = 20;
constexpr int kTagsPerGroup = 15;
constexpr int kCurrencies = 143;
const QString kUser = QStringLiteral("u1");

QList<Currency> currencies() {
    QList<Currency> out;
    for (int i = 0; i < kCurrencies; ++i) {
        Currency c;
        c.symbol = i == 0 ? QStringLiteral("CNY") : QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        c.name = QStringLiteral("Currency %1").arg(i);
        c.sign = QStringLiteral("$");
        c.type = 1;
        c.iscommon = i < 6 ? 1 : 0;
        c.baseprice = i == 0 ? 1.0 : 0.5 + i / 10.0;
        c.pricetime = 1735689600;
        out << c;
    }
    return out;
}

void fill() {
    QList<TagGroup> groups;
    for (int g = 0; g < kGroups; ++g) {
        TagGroup group;
        group.id = QStringLiteral("g%1").arg(g);
        group.name = QStringLiteral("Group %1").arg(g);
        group.userid = kUser;
        group.sort = g;
        QList<Tag> tags;
        for (int t = 0; t < kTagsPerGroup; ++t) {
            Tag tag;
            tag.id = QStringLiteral("t%1_%2").arg(g).arg(t);
            tag.name = QStringLiteral("Tag %1.%2").arg(g).arg(t);
            tag.groupid = group.id;
            tag.userid = kUser;
            tag.sort = t;
            tag.color = QStringLiteral("3792fa");
            tags << tag;
        }
        group.tags = tags;
        groups << group;
    }
    TagDao().saveAllTags(groups);
    CurrencyDao().saveAll(currencies());
    const QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    BillDao().saveAll(bills);
}

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

void open() {
    static bool filled = false;
    Session::setUserIdForTest(kUser);
    if (!filled) {
        DBProvider::db().close();
        AppPaths::overrideDataDir(tempDir().path());
        fill();
        filled = true;
    }
    // Fresh gates: the screens show the local rows and ask no server.
    gateStamp(gates::tags);
    gateStamp(gates::currencies);
}

} // namespace tags_bench

// The chooser's local read and its group blocks, up to the first paint.
static void BM_TagChooserFirstGroups(benchmark::State& state) {
    benchApp();
    tags_bench::open();
    for (auto _ : state) {
        BillTagsSelectWidget chooser({});
        chooser.resize(390, 800);
        chooser.logic().loadData(std::nullopt);
        chooser.show();
        benchmark::DoNotOptimize(chooser.grab());
    }
}

// The manager's local list in its model, up to the first painted rows.
static void BM_CurrencyManagerFirstRows(benchmark::State& state) {
    benchApp();
    tags_bench::open();
    for (auto _ : state) {
        CurrencyManagePage page(false);
        page.resize(390, 800);
        page.QWidget::show();
        QCoro::waitFor(page.presenter().startRefresh(false));
        benchmark::DoNotOptimize(page.grab());
    }
}

static void BM_ConvertMoneyToBase143(benchmark::State& state) {
    tags_bench::open();
    const CurrencyPriceMap map = CurrencyPriceMap::ofRows(tags_bench::currencies());
    CurrencySums sums;
    for (const Currency& c : tags_bench::currencies())
        sums.append({c.symbol, 123.45});
    for (auto _ : state)
        benchmark::DoNotOptimize(CurrencyConvertor::convertMoneyToBase(&map, sums));
}

BENCHMARK(BM_TagChooserFirstGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurrencyManagerFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMoneyToBase143)->Unit(benchmark::kMicrosecond);
