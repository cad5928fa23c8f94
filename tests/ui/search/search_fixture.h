#pragma once

#include "bean/bill.h"
#include "bean/category.h"
#include "bean/tag.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/tag_dao.h"
#include "support/test_env.h"
#include "ui/search/search_contract.h"
#include "ui/widget/stat/bill_list_stat_summary_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/money_display_config.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

namespace search_fixture {

// Bills of the search tests: book -1 of user u1 unless told.
struct B {
    qint64 id;
    QDateTime at = QDateTime(QDate(2025, 12, 10), QTime(12, 0));
    int type = Bill::Spend;
    double money = 10;
    std::optional<qint64> cate;
    QString remark;
    QStringList tags;
    std::optional<double> srcValue; // entered in USD, worth this there
    qint64 book = -1;
    int status = Bill::Changed;
    QString user = QStringLiteral("u1");
};

inline Bill make(const B& b) {
    Bill bill;
    bill.id = b.id;
    bill.time = b.at.toSecsSinceEpoch();
    bill.type = b.type;
    bill.money = b.money;
    bill.cateid = b.cate;
    if (!b.remark.isEmpty()) bill.remark = b.remark;
    bill.bookId = b.book;
    bill.userid = b.user;
    bill.status = b.status;
    if (!b.tags.isEmpty()) bill.ensureExtra().tagIDs = b.tags;
    if (b.srcValue) {
        CurrencyExtra c;
        c.srcSymbol = QStringLiteral("USD");
        c.srcValue = *b.srcValue;
        c.baseSymbol = QStringLiteral("CNY");
        c.baseValue = b.money;
        bill.setCurrencyExtra(c);
    }
    return bill;
}

inline Category category(qint64 id, const QString& name, qint64 parent = -1) {
    Category c(name, 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    c.bookId = -1;
    c.userid = QStringLiteral("u1");
    return c;
}

inline Tag tag(const QString& id, const QString& name) {
    Tag t;
    t.id = id;
    t.name = name;
    t.userid = QStringLiteral("u1");
    return t;
}

inline QList<qint64> ids(const QList<Bill>& bills) {
    QList<qint64> out;
    for (const Bill& b : bills)
        out << b.id;
    return out;
}

// A view that keeps what the presenter hands it.
struct RecordingSearchView : SearchView {
    struct Result {
        quint64 run;
        QString keyword;
        QList<Bill> bills;
    };
    QList<Result> results;
    QList<bool> hasMore;       // of each first page and each later page
    QList<quint64> totalsRuns; // the searches whose totals came
    QList<bill_list_stat_summary_logic::Totals> totals;
    void onGetListFromLocal(quint64 run, const QString& keyword, const QList<Bill>& bills, bool more) override {
        results.append({run, keyword, bills});
        hasMore.append(more);
    }
    void onGetMoreFromLocal(quint64 run, const QList<Bill>& bills, bool more) override {
        results.append({run, QString(), bills});
        hasMore.append(more);
    }
    void onGetTotalsFromLocal(quint64 run, const bill_list_stat_summary_logic::Totals& t) override {
        totalsRuns.append(run);
        totals.append(t);
    }
};

// A presenter that keeps the searches until the test answers them, in any order.
struct HeldSearchPresenter : SearchPresenter {
    struct Held {
        quint64 run;
        BillSearchQuery query;
    };
    SearchView* view = nullptr;
    QList<Held> held;
    explicit HeldSearchPresenter(SearchView* v) : view(v) {}
    QCoro::Task<void> searchFromLocal(quint64 run, BillSearchQuery query) override {
        held.append({run, std::move(query)});
        co_return;
    }
    QCoro::Task<void> loadMoreFromLocal(quint64) override { co_return; }
    // Runs a held search on the database now: all of it as one page, then its totals.
    void answer(int index) {
        answerPage(index, false);
        answerTotals(index);
    }
    // Only the page of a held search: all of it, said to have more when the totals are to come.
    void answerPage(int index, bool more) {
        const Held h = held.at(index);
        view->onGetListFromLocal(h.run, h.query.keyword, BillDao().search(QStringLiteral("u1"), h.query), more);
    }
    void answerTotals(int index) {
        const Held h = held.at(index);
        const QList<Bill> bills = BillDao().search(QStringLiteral("u1"), h.query);
        view->onGetTotalsFromLocal(h.run, bill_list_stat_summary_logic::Totals::ofBills(bills, h.query.newestFirst));
    }
};

// A private data folder and database, user u1 signed in, the clock on 15 January 2026 at noon, English dates,
// amounts with "." and ",".
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        ZVMoneyFormatter::setSeparators(".", ",");
        MoneyDisplayConfig::setSource({.thousandsEnabled = [] { return false; },
                                       .multiCurrencyOpen = [] { return false; },
                                       .baseCurrency = [] { return QStringLiteral("CNY"); }});
        Clock::setFixed(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
        date_utils::setFormatLocale("en_US");
        signIn();
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        ZVMoneyFormatter::resetSeparators();
        date_utils::setFormatLocale({});
        Clock::reset();
    }
    static void signIn() {
        auto user = std::make_shared<User>();
        user->id = "u1";
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        Session::setUserIdForTest("u1");
    }
    static void signOut() {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
    }
    static void store(const QList<B>& bills) {
        QList<Bill> list;
        for (const B& b : bills)
            list << make(b);
        BillDao().saveAll(list);
    }

private:
    testenv::ScopedDataDir _dir;
};

} // namespace search_fixture
