// The asset list over the 100,000-bill "real" file of bench_bill_files.h: its accounts 1-10 (cash,
// bank cards, two credit cards with installment plans, a debt), and a variant of 200 accounts in
// 10 groups. Each case is the page's local refresh to its painted rows.
#include "bean/asset.h"
#include "bean/home_records.h"
#include "bean/installment.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "database/installment_dao.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/asset_list_presenter.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace asset_list_bench {

using namespace bench_bill_files;

// Builds on benchAccount, which already sets the sort to the id and gives a credit account its
// card terms. A debt also gets a LoanInfo here, with the account's own money as its sum and
// nothing paid yet.
Asset account(qint64 id, int type, int stype, double money, const QString& name) {
    Asset a = benchAccount(id, type, stype, money, name);
    if (type == Asset::DebtLoan) {
        LoanInfo l;
        l.money = money;
        l.totalpay = 0;
        a.loanInfo = l;
    }
    return a;
}

// An InProgress plan on the given account, with count at 6 of 12. The total is twice the money, so
// plan(1, 4, 1200) has a totalmoney of 2400.
Installment plan(qint64 id, qint64 card, double money) {
    Installment p = Installment::newInstance();
    p.id = id;
    p.userid = kUser;
    p.assetid = card;
    p.status = Installment::InProgress;
    p.incount = 1;
    p.money = money;
    p.fee = 12.5;
    p.totalmoney = money * 2;
    p.totalcount = 12;
    p.count = 6;
    return p;
}

// The user's accounts become the given shape: 0 the real file's ten, 1 two hundred in ten groups.
void useAccounts(int shape) {
    use(Shape::Real);
    signInBenchUser();
    AssetDao dao;
    // The file outlives a case, and with ZELVO_BENCH_DIR the run, so the old accounts go first;
    // otherwise shape 0 could still list accounts of shape 1.
    dao.deleteAll({QStringLiteral("userid")}, {kUser});
    QList<Asset> list;
    QList<AssetGroup> groups;
    if (shape == 0) {
        const int types[10][2] = {{1, 11}, {1, 12}, {1, 12}, {2, 21}, {2, 21},
                                  {3, 31}, {4, 41}, {1, 12}, {5, 51}, {4, 42}};
        for (int i = 0; i < 10; ++i) {
            const int type = types[i][0];
            // Accounts 4 and 5 are the cards, at -6000 and -7500; account 9 is the debt at -3000;
            // the others hold 2500 times their id.
            const double money = type == Asset::Credit     ? -1500.0 * (i + 1)
                                 : type == Asset::DebtLoan ? -3000
                                                           : 2500.0 * (i + 1);
            list << account(i + 1, type, types[i][1], money, QStringLiteral("Account %1").arg(i + 1));
        }
    } else {
        for (int g = 0; g < 10; ++g) {
            AssetGroup group;
            group.id = QStringLiteral("g%1").arg(g);
            group.name = QStringLiteral("Group %1").arg(g);
            group.sort = g;
            group.userid = kUser;
            groups << group;
        }
        for (int i = 0; i < 200; ++i) {
            // The credit test comes first: i = 38 meets both conditions (38 % 7 = 3, 38 % 11 = 5)
            // and becomes a card. The rest are type 3 when i % 3 is 2, else type 1.
            const int type = i % 7 == 3 ? Asset::Credit : i % 11 == 5 ? Asset::DebtLoan : 1 + (i % 3 == 2 ? 2 : 0);
            const int stype = type == Asset::Credit ? 21 : type == Asset::DebtLoan ? 51 : 12;
            Asset a = account(i + 1, type, stype, type == Asset::Credit ? -200.0 - i : 100.0 + i,
                              QStringLiteral("Account %1").arg(i + 1));
            // Every fourth account stays outside the groups, so 150 of the 200 are grouped and 50
            // are not.
            if (i % 4 != 0) a.groupId = QStringLiteral("g%1").arg(i % 10);
            list << a;
        }
    }
    dao.saveAll(list);
    // Saved for shape 0 too, where the list is empty, so that it does not keep the groups of shape
    // 1.
    AssetGroupDao().saveGroups(kUser, groups);
    InstallmentDao plans;
    plans.replaceAllOfUser(kUser, {plan(1, 4, 1200), plan(2, 4, 300), plan(3, 5, 800)});
}

struct ListWindow {
    QWidget w;
    Navigator* nav = nullptr;
    AssetListPage* page = nullptr;
    ListWindow() {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* root = new QWidget;
        nav = new Navigator(root);
        l->addWidget(nav);
        w.resize(1200, 700);
        w.show();
        page = new AssetListPage;
        gotoPage(root, page);
        // A few turns of the event loop let the work queued by opening the page run before the
        // caller starts timing.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// The local refresh: the accounts and groups read, the model built, the rows made and painted,
// with the deletions the loop would run delivered each round.
void BM_AssetListRefreshLocal(benchmark::State& state) {
    benchApp();
    useAccounts(int(state.range(0)));
    ListWindow win;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        win.page->presenter()->refreshLocal();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
        // processEvents() called outside a running loop leaves deleteLater() objects waiting, so
        // without this line they would pile up from round to round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int accounts = 0;
    // Counted after the timed loop; rows of other kinds are left out of the counter.
    for (const AssetListRow& r : win.page->shownRows())
        accounts += r.kind == AssetListRow::Kind::Account;
    state.counters["rows"] = double(accounts);
}

BENCHMARK(BM_AssetListRefreshLocal)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace asset_list_bench
