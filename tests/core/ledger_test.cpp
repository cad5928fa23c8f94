// Bill writes and their account moves: one rule, one transaction, notices after the commit.
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "core/asset/asset_store.h"
#include "core/bills/ledger.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "support/test_services.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

#include <QtCore/QHash>
#include <gtest/gtest.h>
#include <random>

namespace ledger_test_impl {

// The tests spell these ids out in the notices they expect, so "asset 1" is kCash and "asset 3" is
// kSaving; renumbering them breaks those strings.
constexpr qint64 kCash = 1, kCard = 2, kSaving = 3, kDollars = 4, kDebt = 5, kLoan = 6;

// Builds an account of user u1 without storing it. That user is also the one SetUp signs in, and
// with nobody signed in a bill moves no account.
Asset account(qint64 id, double money, int stype = 12, std::optional<QString> currency = {}) {
    Asset a(QStringLiteral("u1"));
    a.id = id;
    a.name = QStringLiteral("acc%1").arg(id);
    a.money = money;
    a.stype = stype;
    a.currency = currency;
    // A debt or loan account carries its figure twice, in money and in loanInfo, and both start
    // equal: kDebt has -500 in each, with nothing paid yet.
    if (stype == Asset::Debt || stype == Asset::Loan) {
        a.type = 5;
        a.loanInfo = LoanInfo();
        a.loanInfo->money = money;
        a.loanInfo->totalpay = 0.0;
    }
    return a;
}

// Leaves every account field unset, so the caller must name the accounts for the bill's type. The
// time grows with the id, so bills with different ids never share a time.
Bill bill(qint64 id, int type, double money) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.type = type;
    b.money = money;
    b.time = 1'765'000'000 + id;
    b.bookId = 1;
    b.status = Bill::Changed;
    return b;
}

// Reads the store anew at each call. A missing account gives -1e12, a figure far from those the
// tests expect, so the comparison fails instead of an empty optional being read.
double balance(qint64 id) {
    const std::optional<Asset> a = AssetDao().findById(std::optional<qint64>(id));
    return a ? a->money : -1e12;
}

// Counts rows of every status, so a bill that was removed but kept as Deleted still counts.
qint64 billRows() {
    zdb::Statement st = DBProvider::db().database().prepare("SELECT count(*) FROM user_bill");
    return st.step() ? st.int64(0) : -1;
}

// A snapshot of all six accounts, taken from the store and comparable with == before and after a
// write.
QHash<qint64, double> balances() {
    QHash<qint64, double> out;
    for (qint64 id : {kCash, kCard, kSaving, kDollars, kDebt, kLoan})
        out.insert(id, balance(id));
    return out;
}

// Every bill notice and account notice heard, with whether a transaction was open then.
struct Spy {
    // Notices in the order they came; the tests compare the whole list, so an extra, missing or
    // reordered notice fails them.
    QStringList heard;
    int insideTransaction = 0;
    // Removing a listener needs the event's name as well as its token, so the two are kept as a
    // pair.
    QList<std::pair<const char*, EventBus::Token>> tokens;
    Spy() {
        // Asks for the transaction state at the very moment of the notice; asked later, it would
        // say nothing about whether the notice went out before the commit. The listeners copy this
        // lambda and with it the pointer to the Spy.
        auto note = [this](const QString& what) {
            heard << what;
            if (DBProvider::db().database().inTransaction()) ++insideTransaction;
        };
        tokens << std::pair{events::billAdd.name, listen(events::billAdd, [note](const Bill& b) {
                                note(QStringLiteral("add %1").arg(b.id));
                            })};
        tokens << std::pair{events::billEdit.name, listen(events::billEdit, [note](const std::optional<Bill>& b) {
                                // An edit or delete notice may carry no bill; it is then written
                                // down as id -1, so it still shows up in the list.
                                note(QStringLiteral("edit %1").arg(b ? b->id : -1));
                            })};
        tokens << std::pair{events::billDelete.name, listen(events::billDelete, [note](const std::optional<Bill>& b) {
                                note(QStringLiteral("delete %1").arg(b ? b->id : -1));
                            })};
        tokens << std::pair{events::assetDetailChangeSingle.name,
                            listen(events::assetDetailChangeSingle,
                                   [note](const Asset& a) { note(QStringLiteral("asset %1").arg(a.id)); })};
        tokens << std::pair{events::assetRefreshLocal.name,
                            listen(events::assetRefreshLocal, [note] { note(QStringLiteral("assets")); })};
    }
    ~Spy() {
        // The listeners point into this Spy, so they have to go before it does; otherwise the next
        // notice would write into a destroyed object.
        for (const auto& [name, token] : tokens)
            eventBus().removeListener(QString::fromLatin1(name), token);
    }
};

} // namespace ledger_test_impl

using namespace ledger_test_impl;

class LedgerTest : public ::testing::Test {
protected:
    // The order matters: the user is set and the old bills are gone before the accounts are saved,
    // and the opening figures are read last. An old bill left in the table would count as a move
    // in expectBalancesFollowTheBills without being part of the opening value.
    void SetUp() override {
        DBProvider::db().close();
        testsupport::services().user = "u1";
        // The starter holds a pointer to this fixture, which gtest destroys after each test, so
        // TearDown has to take it out again.
        ledger::setPushStarter([this] { ++pushes; });
        // One data folder serves the whole program: each test starts without the bills of the last.
        DBProvider::db().database().execute("DELETE FROM user_bill");
        // Saving the same six ids again puts back the figures the last test changed. Only kDollars
        // names a currency.
        AssetDao().saveAll({account(kCash, 100), account(kCard, -20, 22), account(kSaving, 1000),
                            account(kDollars, 50, 12, QStringLiteral("USD")), account(kDebt, -500, Asset::Debt),
                            account(kLoan, 300, Asset::Loan)});
        // Taken from the store and not from the literals above, so the later sums start from what
        // was really saved.
        opening = balances();
    }
    void TearDown() override {
        ledger::setPushStarter({});
        // A test that stops between setting and clearing its throwing hook would otherwise make
        // the commits of later tests fail.
        ledger::setBeforeCommit({});
        testsupport::services().user.clear();
        DBProvider::db().close();
    }

    // Each account's balance is its opening value plus the moves of the live bills stored now.
    void expectBalancesFollowTheBills(const std::string& where) {
        // The sums run in Money and become double only for the comparison at the end, as many
        // added doubles would drift from the stored figure over hundreds of bills.
        QHash<qint64, Money> expected;
        for (auto it = opening.cbegin(); it != opening.cend(); ++it)
            expected.insert(it.key(), Money::of(it.value()));
        // Gives the rule the currency of an account as stored now; an account that is not found
        // has the empty string.
        const auto currencyOf = [](qint64 id) {
            const std::optional<Asset> a = AssetDao().findById(std::optional<qint64>(id));
            return a ? a->currencyOrBase() : QString();
        };
        // Every row is read, deleted ones too: movesOf itself gives no moves for those, so no
        // status filter is needed here.
        zdb::Statement st = DBProvider::db().database().prepare("SELECT * FROM user_bill");
        while (st.step()) {
            const std::optional<Bill> b = Bill::fromJson(st.row());
            if (!b) continue;
            // Moves of accounts outside the opening set are left out. Without the contains check,
            // operator[] would add such an account with a default value and the loop below would
            // compare it too.
            for (const ledger::Move& m : ledger::movesOf(*b, currencyOf))
                if (expected.contains(m.assetId)) expected[m.assetId] += m.balance;
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_DOUBLE_EQ(balance(it.key()), it.value().value()) << where << ": account " << it.key();
    }

    QHash<qint64, double> opening;
    // Starts from zero in each test, because gtest builds a new fixture object for every one.
    int pushes = 0;
};

// Tests the rule alone, without fixture or store: each bill goes through movesOf and the result is
// compared as a list. The order of the moves therefore counts as well as their amounts, and in the
// cases with two accounts the bill's assetid or fromid comes before its targetid.
TEST(LedgerRule, EachBillTypeMovesItsAccountsByTheAmountsAUserExpects) {
    struct Case {
        const char* name;
        Bill bill;
        QList<std::pair<qint64, double>> balances; // account, balance move
    };
    // Takes the bill by value, lets f fill in the fields and returns the result, so each case
    // stays a single expression in the table.
    auto with = [](Bill b, auto f) {
        f(b);
        return b;
    };
    const QList<Case> cases = {
        {"spend", with(bill(1, Bill::Spend, 12.5), [](Bill& b) { b.assetid = kCash; }), {{kCash, -12.5}}},
        {"income", with(bill(1, Bill::Income, 0.1), [](Bill& b) { b.assetid = kCash; }), {{kCash, 0.1}}},
        {"reimbursable spend", with(bill(1, Bill::Baoxiao, 30), [](Bill& b) { b.assetid = kCard; }), {{kCard, -30}}},
        {"reimbursed in the older form into another account",
         with(bill(1, Bill::Baoxiao, 30),
              [](Bill& b) {
                  // In this form one bill does both jobs: the flag together with a targetid gives
                  // the repayment as a second move. The card loses 30 for the spend and the cash
                  // account gains 30, with no separate record.
                  b.assetid = kCard;
                  b.targetid = kCash;
                  b.ensureExtra().baoxiaoed = 1;
              }),
         {{kCard, -30}, {kCash, 30}}},
        {"transfer with a fee: the source pays the fee on top",
         with(bill(1, Bill::Transfer, 95),
              [](Bill& b) {
                  b.fromid = kCash;
                  b.targetid = kSaving;
                  // A positive transfee is paid by the source: 95 + 5 = 100 leaves kCash, while
                  // kSaving receives the plain 95.
                  b.ensureExtra().transfee = 5;
              }),
         {{kCash, -100}, {kSaving, 95}}},
        {"transfer with a coupon: the target gets it on top",
         with(bill(1, Bill::Transfer, 95),
              [](Bill& b) {
                  b.fromid = kCash;
                  b.targetid = kSaving;
                  // A negative transfee is a coupon and touches only the target: 95 leaves kCash
                  // and 95 + 5 = 100 arrives in kSaving.
                  b.ensureExtra().transfee = -5;
              }),
         {{kCash, -95}, {kSaving, 100}}},
        {"card repayment",
         with(bill(1, Bill::Repayment, 20),
              [](Bill& b) {
                  b.fromid = kCash;
                  b.targetid = kCard;
              }),
         {{kCash, -20}, {kCard, 20}}},
        {"transfer into another currency",
         with(bill(1, Bill::Transfer, 70),
              [](Bill& b) {
                  b.fromid = kCash;
                  b.targetid = kDollars;
                  CurrencyExtra c;
                  c.srcSymbol = QStringLiteral("CNY");
                  c.targetSymbol = QStringLiteral("USD");
                  // The source moves by the bill's money and the target by targetValue, each in
                  // its own currency: 70 out of kCash, 10 into kDollars.
                  c.targetValue = 10;
                  b.setCurrencyExtra(c);
              }),
         {{kCash, -70}, {kDollars, 10}}},
        {"borrow",
         with(bill(1, Bill::DebtBorrow, 200),
              [](Bill& b) {
                  // A debt account holds what is owed as a negative balance, so borrowing 200
                  // moves it by -200 while the cash rises by 200. Repaying runs the other way,
                  // towards zero.
                  b.assetid = kDebt;
                  b.targetid = kCash;
              }),
         {{kDebt, -200}, {kCash, 200}}},
        {"repay a debt",
         with(bill(1, Bill::DebtRepay, 50),
              [](Bill& b) {
                  b.assetid = kDebt;
                  b.fromid = kCash;
              }),
         {{kDebt, 50}, {kCash, -50}}},
        {"lend",
         with(bill(1, Bill::DebtLend, 80),
              [](Bill& b) {
                  // A loan account is the mirror image of a debt: its balance is positive, so
                  // lending 80 raises it by 80 and takes 80 from the cash, and money paid back
                  // lowers it.
                  b.assetid = kLoan;
                  b.fromid = kCash;
              }),
         {{kLoan, 80}, {kCash, -80}}},
        {"a loan paid back",
         with(bill(1, Bill::DebtReceive, 40),
              [](Bill& b) {
                  b.assetid = kLoan;
                  b.targetid = kCash;
              }),
         {{kLoan, -40}, {kCash, 40}}},
        {"refund", with(bill(1, Bill::Refund, 3), [](Bill& b) { b.assetid = kCash; }), {{kCash, 3}}},
        {"a deleted row moves nothing",
         with(bill(1, Bill::Spend, 9),
              [](Bill& b) {
                  b.assetid = kCash;
                  // The status outweighs type and account: the same spend with a live status would
                  // move kCash by -9.
                  b.status = Bill::Deleted;
              }),
         {}},
        {"a reimbursement pack moves nothing",
         with(bill(1, Bill::BaoxiaoPack, 9), [](Bill& b) { b.assetid = kCash; }),
         {}},
    };
    for (const Case& c : cases) {
        QList<std::pair<qint64, double>> got;
        for (const ledger::Move& m : ledger::movesOf(c.bill))
            got << std::pair{m.assetId, m.balance.value()};
        // The pairs are compared with exact doubles, so an amount such as 0.1 has to come back
        // from Money as the very same double.
        EXPECT_EQ(got, c.balances) << c.name;
    }
}

// Makes 300 random steps from a fixed seed. Each step picks a write path, lets it build a write,
// commits it or makes the commit fail, and then checks all balances against the stored bills, so
// an error in any mix of paths shows up at the step that caused it.
TEST_F(LedgerTest, EveryWritePathKeepsEachBalanceAtItsOpeningPlusItsBillsAlsoWhenAWriteFailsMidway) {
    // The write paths of the program, each as the ledger write it makes.
    std::mt19937 rng(20261218);
    // Counts up and is never set back, so a new bill cannot take the id of an earlier one, even of
    // one whose write failed.
    qint64 nextId = 100;
    // Ids the later steps can edit or delete. A removed bill stays in the list because its row
    // stays in the store, so the paths that need a live bill look at its status.
    QList<qint64> live;
    // The list must not be empty, since a remainder by zero is undefined; the paths that draw from
    // live check that first.
    auto pick = [&rng](const QList<qint64>& from) { return from.at(int(rng() % from.size())); };
    // Gives 0.01 up to 1000.00 in whole cents: the remainder 0 to 99999 is divided by 100 and one
    // cent is added, so no bill has the amount zero.
    auto amount = [&rng] { return double(rng() % 100000) / 100.0 + 0.01; };
    const QList<qint64> plain = {kCash, kCard, kSaving, kDollars};
    using Step = std::function<void(ledger::Write&)>;
    auto stored = [](qint64 id) { return BillDao().findById(id); };
    struct Path {
        const char* name;
        // Works in two stages: make draws the random values and reads the store, and the Step it
        // returns only fills a Write from its own copies. An empty Step means there was nothing
        // suitable to write.
        std::function<Step()> make;
    };
    const QList<Path> paths = {
        {"spend or income",
         [&]() -> Step {
             Bill b = bill(nextId++, rng() % 2 ? Bill::Spend : Bill::Income, amount());
             b.assetid = pick(plain);
             live << b.id;
             return [b](ledger::Write& w) { w.put(b); };
         }},
        {"transfer or repayment with a fee or coupon",
         [&]() -> Step {
             Bill b = bill(nextId++, rng() % 2 ? Bill::Transfer : Bill::Repayment, amount());
             b.fromid = kCash;
             b.targetid = rng() % 2 ? kCard : kSaving;
             // Gives a whole number from -5 to 5, so coupons, fees and zero all occur. The cast
             // comes before the subtraction because the generator's values are unsigned and 0 - 5
             // would wrap to a huge number.
             b.ensureExtra().transfee = double(int(rng() % 11) - 5);
             live << b.id;
             return [b](ledger::Write& w) { w.put(b); };
         }},
        {"debt: borrow, repay, lend, receive",
         [&]() -> Step {
             const int kinds[] = {Bill::DebtBorrow, Bill::DebtRepay, Bill::DebtLend, Bill::DebtReceive};
             Bill b = bill(nextId++, kinds[rng() % 4], amount());
             const bool debt = b.type == Bill::DebtBorrow || b.type == Bill::DebtRepay;
             b.assetid = debt ? kDebt : kLoan;
             // Borrowing and being paid back bring money in, so the plain account is the target;
             // repaying and lending take money out, so it is the source.
             if (b.type == Bill::DebtBorrow || b.type == Bill::DebtReceive)
                 b.targetid = pick(plain);
             else
                 b.fromid = pick(plain);
             live << b.id;
             return [b](ledger::Write& w) { w.put(b); };
         }},
        {"refund or reimbursement record of a spend",
         [&]() -> Step {
             // The extra 10 keeps the source above its refund or reimbursement of 10: the smallest
             // source is 10.01.
             Bill source = bill(nextId++, rng() % 2 ? Bill::Spend : Bill::Baoxiao, amount() + 10);
             source.assetid = pick(plain);
             Bill sub = bill(nextId++, source.type == Bill::Spend ? Bill::Refund : Bill::BaoxiaoRecord, 10);
             sub.assetid = pick(plain);
             if (sub.type == Bill::Refund) {
                 // The link is written on both bills: the sub bill names its source, and the
                 // source maps the sub bill's id to its amount.
                 sub.ensureExtra().refundsid = source.id;
                 source.ensureExtra().rfds = IdAmountMap{{sub.id, 10}};
             } else {
                 sub.ensureExtra().bxsid = source.id;
                 source.ensureExtra().bxs = IdAmountMap{{sub.id, 10}};
             }
             live << source.id << sub.id;
             // Both bills go into one Write, so a failed commit must leave neither of them behind.
             return [source, sub](ledger::Write& w) { w.put(source).put(sub); };
         }},
        {"edit that changes account, type or amount",
         [&]() -> Step {
             if (live.isEmpty()) return {};
             std::optional<Bill> b = stored(pick(live));
             if (!b || b->status == Bill::Deleted) return {};
             b->money = amount();
             // Only these types are free to change account, and spend and income may also swap
             // with each other, which turns the sign of the move. Every other type keeps its
             // accounts and gets a new amount only.
             if (b->type == Bill::Spend || b->type == Bill::Income || b->type == Bill::Baoxiao) {
                 b->assetid = pick(plain);
                 if (b->type != Bill::Baoxiao) b->type = rng() % 2 ? Bill::Spend : Bill::Income;
             }
             return [b = *b](ledger::Write& w) { w.put(b); };
         }},
        {"delete, with its refunds or from its source",
         [&]() -> Step {
             if (live.isEmpty()) return {};
             std::optional<Bill> b = stored(pick(live));
             // remove() keeps the row with the status Deleted, so an id drawn from live may belong
             // to a bill that is already gone.
             if (!b || b->status == Bill::Deleted) return {};
             return [b = *b](ledger::Write& w) { w.remove(b); };
         }},
        {"batch delete (the server's answer)",
         [&]() -> Step {
             QList<qint64> ids;
             // Takes up to three ids out of live before the write is tried. If that write then
             // fails, the rows remain but are drawn no more; the balance check still counts them,
             // as it reads the table and not this list.
             for (int i = 0; i < 3 && !live.isEmpty(); ++i)
                 ids << live.takeAt(int(rng() % live.size()));
             return [ids](ledger::Write& w) { w.erase(ids).batchDeleted(); };
         }},
        {"server-made plan bills and deposits stored from the answer",
         [&]() -> Step {
             QList<Bill> made;
             for (int i = 0; i < 2; ++i) {
                 Bill b = bill(nextId++, i ? Bill::Transfer : Bill::Spend, amount());
                 // These bills arrive as Synced, unlike the Changed ones from bill(); they must
                 // move the accounts just the same.
                 b.status = Bill::Synced;
                 if (i) {
                     b.fromid = kSaving;
                     b.targetid = kCash;
                 } else {
                     b.assetid = kCard;
                 }
                 made << b;
                 live << b.id;
             }
             return [made](ledger::Write& w) { w.putAll(made, ledger::Notice::None).refreshLists(); };
         }},
        {"the same answer stored twice",
         [&]() -> Step {
             if (live.isEmpty()) return {};
             std::optional<Bill> b = stored(pick(live));
             if (!b) return {};
             // The bill is already stored and comes twice in one write, so the accounts may not
             // move for either copy.
             return [b = *b](ledger::Write& w) { w.putAll({b, b}, ledger::Notice::None); };
         }},
        {"automatic recording",
         [&]() -> Step {
             Bill b = bill(nextId++, Bill::Spend, amount());
             b.assetid = pick(plain);
             b.platform = Bill::FromAutoRecord;
             live << b.id;
             return [b](ledger::Write& w) { w.put(b, ledger::Notice::Add); };
         }},
    };

    for (int step = 0; step < 300; ++step) {
        const Path& path = paths.at(int(rng() % paths.size()));
        const Step write = path.make();
        // A skipped step has written nothing, so there is nothing to check either.
        if (!write) continue;
        const std::string where = std::to_string(step) + " " + path.name;
        // About one write in five is made to fail.
        const bool fail = rng() % 5 == 0;
        if (fail) {
            const QHash<qint64, double> before = balances();
            const qint64 rowsBefore = billRows();
            // The exception comes up during commit(), so what the write has done by then must be
            // rolled back.
            ledger::setBeforeCommit([] { throw std::runtime_error("the disk is full"); });
            Spy spy;
            ledger::Write w;
            write(w);
            EXPECT_THROW(w.commit(), std::runtime_error) << where;
            // Cleared at once, as the hook would also stop the next step's commit.
            ledger::setBeforeCommit({});
            EXPECT_TRUE(spy.heard.isEmpty()) << where;
            EXPECT_EQ(balances(), before) << where;
            // The balances alone would not reveal a bill row stored without its account move, or
            // one lost; the row count does.
            EXPECT_EQ(billRows(), rowsBefore) << where;
            // A failed write's new bills were never stored.
            live.removeIf([](qint64 id) { return !BillDao().findById(id); });
        } else {
            ledger::Write w;
            write(w);
            w.commit();
        }
        // Runs after both outcomes: a failed write has to leave a store that still adds up, not
        // just an unchanged count.
        expectBalancesFollowTheBills(where);
        // Later steps build on the same store and would only repeat the first error.
        if (HasFailure()) break;
    }
}

// Follows one bill through add, edit, failed edit and removal, with a fresh Spy in each block, so
// every list holds the notices of a single write. Changed accounts come first, then the one
// general refresh, then the bill.
TEST_F(LedgerTest, NoticesGoOncePerCommittedWriteAfterTheCommitAndNeverAfterARollback) {
    Bill spend = bill(10, Bill::Spend, 12.34);
    spend.assetid = kCash;
    {
        Spy spy;
        // No notice is named here: put announces a bill that is not stored yet as an add, and the
        // same call for the stored bill below as an edit.
        ledger::Write().put(spend).commit();
        EXPECT_EQ(spy.heard, (QStringList{"asset 1", "assets", "add 10"}));
        EXPECT_EQ(spy.insideTransaction, 0);
        EXPECT_EQ(pushes, 1);
    }
    {
        Spy spy;
        spend.money = 20;
        spend.assetid = kSaving;
        ledger::Write().put(spend).commit();
        // The edit changes amount and account together, so both accounts are announced, once each.
        // kCash gets its 12.34 back and stands at 100 again; kSaving pays 20 and falls from 1000
        // to 980.
        EXPECT_EQ(spy.heard, (QStringList{"asset 1", "asset 3", "assets", "edit 10"}));
        EXPECT_DOUBLE_EQ(balance(kCash), 100);
        EXPECT_DOUBLE_EQ(balance(kSaving), 980);
    }
    {
        // A write that fails in the store: nothing heard, nothing changed, no push.
        DBProvider::db().database().execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON user_bill BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        Spy spy;
        Bill changed = spend;
        changed.money = 99;
        // The bill is already stored, yet the trigger on INSERT stops it, so this test relies on
        // edits reaching the table through an insert too.
        EXPECT_THROW(ledger::Write().put(changed).commit(), std::exception);
        EXPECT_TRUE(spy.heard.isEmpty());
        EXPECT_DOUBLE_EQ(balance(kSaving), 980);
        // Still the two pushes of the two commits before; the failed write adds none.
        EXPECT_EQ(pushes, 2);
        // The trigger is part of the stored schema and would refuse the bills of every later test.
        DBProvider::db().database().execute("DROP TRIGGER refuse");
    }
    {
        Spy spy;
        ledger::Write().remove(spend).commit();
        EXPECT_EQ(spy.heard, (QStringList{"asset 3", "assets", "delete 10"}));
        EXPECT_DOUBLE_EQ(balance(kSaving), 1000);
        EXPECT_EQ(BillDao().findById(10)->status, Bill::Deleted); // kept to be pushed
    }
    {
        // Saving the same bill again moves nothing and announces no account.
        Bill income = bill(11, Bill::Income, 5);
        income.assetid = kCash;
        ledger::Write().put(income).commit();
        Spy spy;
        // The notice is asked for explicitly, so it goes out even though nothing moved; no account
        // notice and no general refresh comes with it.
        ledger::Write().put(income, ledger::Notice::Edit).commit();
        EXPECT_EQ(spy.heard, (QStringList{"edit 11"}));
    }
}

// The first bill brings kCash to 5e13 + 100 and is accepted; the second would bring it to 1e14 +
// 100 and is refused. The limit lies between the two.
TEST_F(LedgerTest, ABalanceBeyondWhatTheRecordsReadIsRefusedAndNothingIsWritten) {
    Bill huge = bill(12, Bill::Income, 5e13);
    huge.assetid = kCash;
    Bill more = huge;
    // Needs an id of its own: under id 12 it would be the same bill saved again, which moves
    // nothing and so could never exceed the limit.
    more.id = 13;
    ledger::Write().put(huge).commit();
    Spy spy;
    EXPECT_THROW(ledger::Write().put(more).commit(), ledger::TooLarge);
    EXPECT_FALSE(BillDao().findById(13));
    EXPECT_TRUE(spy.heard.isEmpty());
}

TEST_F(LedgerTest, SignedOutBillsAreWrittenAndNoAccountMoves) {
    // Cleared after SetUp, so the accounts exist. The bill itself still names u1, which shows that
    // the signed-in user decides about the moves and not the bill's own user.
    testsupport::services().user.clear();
    Bill spend = bill(14, Bill::Spend, 10);
    spend.assetid = kCash;
    Spy spy;
    ledger::Write().put(spend).commit();
    EXPECT_TRUE(BillDao().findById(14));
    EXPECT_DOUBLE_EQ(balance(kCash), 100);
    EXPECT_EQ(spy.heard, (QStringList{"add 14"}));
}

// The store deletes row by row past a row it cannot delete: one left behind fails the whole write.
TEST_F(LedgerTest, AnEraseThatLeavesARowBehindUndoesTheWholeWrite) {
    Bill a = bill(30, Bill::Spend, 10), b = bill(31, Bill::Spend, 20);
    a.assetid = b.assetid = kCash;
    ledger::Write().putAll({a, b}).commit();
    // Both bills are in: 100 - 10 - 20 = 70. The checks below mean nothing without this start,
    // hence ASSERT.
    ASSERT_DOUBLE_EQ(balance(kCash), 70);
    DBProvider::db().database().execute("CREATE TRIGGER refuse BEFORE DELETE ON user_bill WHEN OLD.id=31 BEGIN SELECT "
                                        "RAISE(ABORT, 'disk is full'); END");
    // Runs the same failure through erase and eraseAsIs, since both must notice the row left
    // behind.
    for (bool moves : {true, false}) {
        Spy spy;
        ledger::Write w;
        if (moves)
            w.erase({30, 31});
        else
            w.eraseAsIs({30, 31});
        EXPECT_THROW(w.batchDeleted().refreshLists().commit(), std::exception) << moves;
        // Bill 30 could be deleted without hindrance, so finding two rows proves that its deletion
        // was undone as well.
        EXPECT_EQ(billRows(), 2) << moves;
        EXPECT_DOUBLE_EQ(balance(kCash), 70) << moves;
        EXPECT_TRUE(spy.heard.isEmpty()) << moves;
    }
    DBProvider::db().database().execute("DROP TRIGGER refuse");
    // With the trigger gone the same erase goes through and gives back 10 + 20, from 70 to 100.
    ledger::Write().erase({30, 31}).commit();
    EXPECT_EQ(billRows(), 0);
    EXPECT_DOUBLE_EQ(balance(kCash), 100);
}

// A server list asked for before a write here moved an account is older than the stored figures:
// they stay over it (and the caller keeps its refresh gate open); a list asked for after the last
// write replaces them.
TEST_F(LedgerTest, AnAccountListAskedForBeforeAWriteHereKeepsTheWrittenFigures) {
    const Asset serverDebt = account(kDebt, -500, Asset::Debt);
    // The mark has to be read before the write, as a caller reads it before sending its request;
    // the store compares it with the moves made since.
    quint64 askedAt = asset_store::localMoves();
    ledger::Write().moveAsset(kDebt, Money::of(250)).commit();
    // True says that written figures were kept over the server's: the debt stays at -500 + 250 =
    // -250.
    EXPECT_TRUE(asset_store::storeServerDebts("u1", {serverDebt}, Asset::Debt, 0, askedAt));
    EXPECT_DOUBLE_EQ(balance(kDebt), -250);
    // Only the mark is new; the same server list now counts as the later word and puts -500 back.
    askedAt = asset_store::localMoves();
    EXPECT_FALSE(asset_store::storeServerDebts("u1", {serverDebt}, Asset::Debt, 0, askedAt));
    EXPECT_DOUBLE_EQ(balance(kDebt), -500);

    // The same rule for the ordinary account list, which goes through a function of its own: 100 -
    // 30 = 70 is kept first and then replaced by 100.
    const Asset serverCash = account(kCash, 100);
    askedAt = asset_store::localMoves();
    ledger::Write().moveAsset(kCash, Money::of(-30)).commit();
    EXPECT_TRUE(asset_store::storeServerAssets("u1", {serverCash}, 0, askedAt));
    EXPECT_DOUBLE_EQ(balance(kCash), 70);
    askedAt = asset_store::localMoves();
    EXPECT_FALSE(asset_store::storeServerAssets("u1", {serverCash}, 0, askedAt));
    EXPECT_DOUBLE_EQ(balance(kCash), 100);
}
