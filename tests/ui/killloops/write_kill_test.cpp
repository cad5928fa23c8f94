// Every write that stores bills, killed at random points in a child process: after each kill the
// file is sound, and once the next start has pulled, no bill is lost or doubled and every balance
// is the ledger's sum of its bills.
//
// ZELVO_KILL_LOOPS sets the kills per write (3 unless set; the campaign runs 100 or more),
// ZELVO_KILL_ONLY the writes.
#include "bean/api_results.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/import_pack.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "bean/user.h"
#include "bill_store.h"
#include "core/account_manager.h"
#include "core/bills/ledger.h"
#include "core/network/api/import_api.h"
#include "core/network/api/saving_plan_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "support/standin_fixture.h"
#include "ui/asset/preview/asset_list_presenter.h"
#include "ui/asset/submit/submit_asset_presenter.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/cycle/installment/submit/installment_submit_presenter.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_presenter.h"
#include "ui/import/import_presenter.h"
#include "ui/import/import_preview_presenter.h"
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"
#include "ui/settings/labs_logic.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

namespace write_kill_test_impl {

using Json = nlohmann::ordered_json;

constexpr qint64 kCash = 71;
constexpr qint64 kCard = 72;
constexpr qint64 kBank = 73;

// Unset, zero, negative and non-numeric values all come out as 3, since Qt reads an unusable
// number as 0. The result is therefore at least 1.
int killsPerWrite() {
    const int n = qEnvironmentVariableIntValue("ZELVO_KILL_LOOPS");
    return n > 0 ? n : 3;
}

// ZELVO_KILL_ONLY names the writes to run, by commas; all when unset.
bool chosen(const QString& write) {
    // Names are compared whole and without trimming: "deposit,installment" picks two writes, while
    // "deposit, installment" picks only the first because of the space.
    const QString only = qEnvironmentVariable("ZELVO_KILL_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(write);
}

// Lets repair() run the account list's refresh with no page. It reports itself as shown, and
// confirmHide answers yes at once.
struct NoListView : IAssetListView {
    void showList() override {}
    void setRefreshing(bool) override {}
    bool isPageShown() const override { return true; }
    void confirmHide(const Asset&, std::function<void()> confirmed) override { confirmed(); }
};

// confirmSave drops its callback, so a save that waits for the user's confirmation goes no further
// here. The tests call doSave() directly instead.
struct NoWizard : IInstallmentSubmitView {
    void confirmSave(std::function<void()>) override {}
    void closeWizard() override {}
    void stateChanged() override {}
};

struct NoPreview : IImportPreviewView {
    void rebuild() override {}
    void showWarning(const QString&) override {}
    void showSuccess() override {}
    void closePage() override {}
};

// The account editor's page answering "Generate" with a category.
struct GenerateDifference : ISubmitAssetView {
    // To be set before save() runs, because askDifference reads it at the moment it is asked.
    qint64 cateId = -1;
    void rebuild() override {}
    void toast(const QString&) override {}
    void focusName() override {}
    void showUnsyncedBills() override {}
    // Answers without suspending, so the save goes straight on to the difference bill. The two
    // amounts it is given play no part in the answer.
    QCoro::Task<AssetDiffAnswer> askDifference(double, double) override {
        co_return AssetDiffAnswer{.answered = true,
                                  .params = AssetDiffParams{.cateId = cateId, .remark = QStringLiteral("count")}};
    }
    void closeEditor() override {}
};

// Blocks the caller while an event loop runs until the task is done. The child has no fixture, so
// this does for it what run() does in the tests.
template <typename T>
T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}
void await(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

Category spendCategory(qint64 id, const QString& name) {
    Category c(name, 0);
    c.id = id;
    c.bookId = -1;
    return c;
}

// The child's category, named by the parent.
Category childCategory() {
    return spendCategory(qEnvironmentVariable("ZELVO_KILL_CATE").toLongLong(),
                         qEnvironmentVariable("ZELVO_KILL_CATE_NAME"));
}

// Sets only what a chooser hands to a form. The balance stays at its default, so code that needs
// the real one must load the account from the database, as the balance-difference write does.
Asset account(qint64 id, const char* name, int type) {
    Asset a(Session::userId());
    a.id = id;
    a.name = QString::fromLatin1(name);
    a.type = type;
    return a;
}

// One write as its page runs it.
void runWrite(const QString& write, qint64 arg) {
    // Where a step is refused, the branches below return without writing. The child then ends
    // normally, and the parent counts a run without a kill.
    const QString uid = Session::userId();
    if (write == "deposit") {
        // The plan comes from the server, where SetUp submitted it, so the deposit carries the id
        // the server gave.
        const auto plans = await(SavingPlanAPI().list(uid)).dataAs<QList<SavingPlan>>();
        if (!plans || plans->isEmpty()) return;
        SavingPlanDepositPresenter d(plans->first(), std::nullopt);
        d.switchAddBill();
        d.chooseOut(account(kBank, "Bank", Asset::Cash));
        d.chooseIn(account(kCash, "Cash", Asset::Cash));
        d.amountText = QStringLiteral("100");
        await(d.doSave());
    } else if (write == "installment") {
        // The wizard's pages go in order, each building on the one before. The two page steps give
        // a true value when they refuse, showPlan when it succeeds, which is why the tests are
        // turned round.
        NoWizard wizard;
        InstallmentSubmitPresenter p(&wizard);
        if (p.page0Next(QStringLiteral("Laptop"), account(kCard, "Card", Asset::Credit))) return;
        if (p.page1Next(
                {.category = std::make_shared<const Category>(childCategory()), .remark = QStringLiteral("Laptop")}))
            return;
        // A start two months back puts the first part of the plan in the past. Where the day does
        // not exist, Qt takes the month's last: 31 August gives 30 June.
        const QDate today = QDate::currentDate();
        p.setStartDate(QDateTime(today.addMonths(-2), QTime(10, 0)), today);
        p.inDebt = false;
        if (!p.showPlan({QStringLiteral("1200"), QStringLiteral("12"), QStringLiteral("36")})) return;
        // Saving becomes possible only some time after showPlan, so the event loop runs here for
        // up to five seconds. Calling doSave() earlier would not be what a user can do.
        if (!QTest::qWaitFor([&] { return !p.saveHidden(); }, 5000)) return;
        await(p.doSave());
    } else if (write == "repeat-task") {
        RepeatTaskSubmitPresenter p(std::nullopt);
        auto& f = p.form;
        // Starting four days ago at 00:01 with a daily rule leaves several dates of the task
        // already past when it is submitted.
        f.start = QDate::currentDate().addDays(-4).toString(QStringLiteral("yyyy-MM-dd"));
        f.rule = RepeatConfig{QStringLiteral("day"), {QStringLiteral("1")}};
        Book book;
        book.bookid = -1;
        f.book = book;
        f.type = 0;
        f.category = std::make_shared<const Category>(childCategory());
        f.source = account(kCash, "Cash", Asset::Cash);
        f.total = 7;
        f.time = QStringLiteral("00:01");
        // buildTask gives either a task or something else that says why there is none. Only a task
        // is submitted.
        const auto built = p.buildTask({});
        if (std::holds_alternative<RepeatTask>(built)) await(p.submit(std::get<RepeatTask>(built)));
    } else if (write == "import-confirm") {
        NoPreview view;
        ImportPack pack;
        // The parent made this import on the server before starting the child, so here it only has
        // to be confirmed by its id.
        pack.id = arg;
        pack.count = 2; // the two bills of the file newImport makes
        ImportPreviewPresenter p(&view, pack);
        await(p.confirmResult(true));
    } else if (write == "import-delete") {
        // As the import history does: the server first, then the local bills.
        if (await(ImportAPI().deletePack(uid, arg)).isSuccess()) import_presenter::deletePackBills(uid, arg);
    } else if (write == "balance-difference") {
        GenerateDifference view;
        view.cateId = childCategory().id.value_or(-1);
        // Read from the database and not built with account(), because the new balance is worked
        // out from the stored one.
        const std::optional<Asset> bank = AssetDao().findById(kBank);
        if (!bank) return;
        SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, *bank);
        // With 1000 stored the editor gets the text for 997, so save() meets a difference of 3 and
        // asks the view how to book it. A later run starts from the balance it then finds, so
        // there is a difference again.
        p.state().balanceText = SubmitAssetPresenter::balanceText((Money::of(bank->money) - Money::of(3)).value());
        await(p.save());
    } else if (write == "sync-reset") {
        await(labs_tools::confirmReset([] {}));
    }
    // What the write started (a sync after an import) ends before the child does.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 20000);
}

} // namespace write_kill_test_impl

using namespace write_kill_test_impl;

// The child: the program signed in on the parent's stand-in, running one write; it dies at the
// ZELVO_KILL_AT-th statement on the database, ZELVO_KILL_MS after the start or just before the
// ZELVO_KILL_COMMIT-th commit of the ledger, whichever comes first, and writes the number of statements it saw when it lives to the end.
ZELVO_CHILD_TASK("kill.write") {
    const QString dir = qEnvironmentVariable("ZELVO_KILL_DIR");
    const QString base = qEnvironmentVariable("ZELVO_KILL_URL");
    const QString token = qEnvironmentVariable("ZELVO_KILL_TOKEN");
    const QString uid = qEnvironmentVariable("ZELVO_KILL_UID");
    // Comes before the first use of the database and of KV, so that what the child opens lies in
    // the parent's directory.
    AppPaths::overrideDataDir(dir);
    auto& env = RequestEnvironment::instance();
    env.apiHost = [base] { return base; };
    env.device = [] { return testsupport::standinDevice(); };
    env.token = [token] { return token; };
    Session::setUserIdForTest(uid);
    auto user = std::make_shared<User>();
    user->id = uid;
    AccountManager::instance().onPreLogin(user, token);

    // A limit that is unset or 0 is switched off. The statement counter is raised before it is
    // compared, so its first value is 1 and 0 is not matched.
    const int at = qEnvironmentVariableIntValue("ZELVO_KILL_AT");
    const int ms = qEnvironmentVariableIntValue("ZELVO_KILL_MS");
    static std::atomic<int> seen{0};
    // The trace is set after the sign-in, in the learning run as in the killed ones, so statement
    // n means the same place in both. SIGKILL cannot be caught: no destructor, rollback or close
    // runs, and the file stays as it was at that instant.
    DBProvider::db().database().setTrace([at](const QString&) {
        if (++seen == at) std::raise(SIGKILL);
    });
    const int commit = qEnvironmentVariableIntValue("ZELVO_KILL_COMMIT");
    static std::atomic<int> commits{0};
    // Counts the ledger's commits alone. With 2, the first transaction is already in the file and
    // the second is lost whole.
    if (commit > 0) {
        ledger::setBeforeCommit([commit] {
            if (++commits == commit) std::raise(SIGKILL);
        });
    }
    // The clock starts here, after the sign-in. The thread is detached because nobody waits for
    // it: either it kills the process or the process ends first and takes it along.
    if (ms > 0) {
        std::thread([ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            std::raise(SIGKILL);
        }).detach();
    }
    runWrite(qEnvironmentVariable("ZELVO_KILL_WRITE"), qEnvironmentVariable("ZELVO_KILL_ARG").toLongLong());
    // Taken off before the count is read, so that nothing after the write is counted or sets off
    // the kill.
    DBProvider::db().database().setTrace({});
    // Written only by a child that lives to the end. The parent deletes the old file before each
    // start, so a count found there belongs to this run.
    QFile out(dir + "/kill-statements");
    if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::number(seen.load()));
    out.close();
    // No clean-up: the parent looks at the file as the process left it.
    std::_Exit(0);
}

// The user on the stand-in with a cash account, a card, a bank account, a spend category and a
// saving plan, and the same accounts here after a first pull.
class WriteKillTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
        auto& s = standin.server().store();
        {
            std::lock_guard lock(s.mutex());
            standin::putAsset(s, uid.toStdString(),
                              {{"id", kCash}, {"name", "Cash"}, {"money", 500}, {"type", 1}, {"status", 0}});
            standin::putAsset(s, uid.toStdString(),
                              {{"id", kCard}, {"name", "Card"}, {"money", -100}, {"type", 2}, {"status", 0}});
            standin::putAsset(s, uid.toStdString(),
                              {{"id", kBank}, {"name", "Bank"}, {"money", 1000}, {"type", 1}, {"status", 0}});
            auto tree = standin::categoryTreeFor(s, uid.toStdString(), -1, true);
            auto row =
                s.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 ORDER BY id LIMIT 1", {*tree});
            // Kept for the child, which gets id and name through the environment, and for the
            // bills the tests put on the server.
            cateId = (*row)["id"].get<long long>();
            cateName = QString::fromStdString((*row)["name"].get<std::string>());
        }
        SavingPlan plan;
        plan.name = QStringLiteral("Holiday");
        plan.rule = Json{{"amount", 100}, {"start", 0}, {"period", 3}, {"frequency", "month"}};
        // Goes through the API and not into the store, so the server builds the plan itself. A
        // failure here skips the test's body, as no deposit could be made.
        ASSERT_TRUE(run(SavingPlanAPI().submit(uid, plan)).dataAs<SavingPlan>());
        // Nothing has been pulled at this point. The accounts reach the local file with the
        // repair() inside takeOpenings(), which a test must call before it checks a balance.
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, token);
    }
    // A sync still running is waited for first, so that the account and KV are not reset
    // underneath it.
    void TearDown() override {
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        AccountManager::instance().resetForTest();
        KV::closeForTest();
        StandinTest::TearDown();
    }

    // What the next start does: the file read afresh, a full sync, the account list from the server.
    void repair() {
        // The parent's own handles and cached values go first, otherwise it could miss what the
        // child wrote. The next use opens both again.
        KV::closeForTest();
        DBProvider::db().close();
        // The start gate only: the pull times stay as the file has them.
        const QString timesKey = QString::fromLatin1(DataSyncPullImpl::kTimesKey);
        // Read before the reset and put back after it. If the child had already removed the times,
        // there is nothing to put back, and the sync meets the file as the kill left it.
        const std::optional<QString> times = KV::getUserString(timesKey);
        dataSyncerV2().resetForTest();
        if (times) KV::saveUserString(timesKey, *times);
        // A sync can still be going when this call returns, so the wait follows before anything is
        // read.
        run(dataSyncerV2().startSync());
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 20000);
        NoListView view;
        AssetListPresenter list(&view);
        run(list.doRefresh(true));
    }

    // Adds up the ledger's moves, since one bill can touch more than one account. An account
    // without moves has no entry in the result, hence the count() checks in the callers.
    std::map<qint64, Money> movesByAccount() {
        std::map<qint64, Money> out;
        // The list also holds deleted bills and can hold those of other users, so both are left
        // out here, as localBills() does.
        for (const Bill& b : BillDao().listAll()) {
            if (b.userid != uid || b.status == Bill::Deleted) continue;
            for (const ledger::Move& m : ledger::movesOf(b))
                out[m.assetId] = out[m.assetId] + m.balance;
        }
        return out;
    }

    // After the first pull: each account's balance less what its bills do.
    void takeOpenings() {
        // To be called once, after a test has put its bills on the server and before the first
        // kill, as all later balances are measured against it.
        repair();
        const auto moves = movesByAccount();
        for (qint64 id : {kCash, kCard, kBank}) {
            const std::optional<Asset> a = AssetDao().findById(id);
            ASSERT_TRUE(a) << id;
            // If the balance is 500 and the account's one bill moves -30, the opening is 530.
            // After a further bill of -7 the balance must be 530 - 37 = 493.
            openings[id] = Money::of(a->money) - (moves.count(id) ? moves.at(id) : Money());
        }
    }

    double serverMoney(qint64 id) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        auto a = standin::getRecord(s, "asset", standin::textOf(id));
        // An account missing on the server gives -1e9, a value no balance here comes near, so the
        // comparison fails instead of passing as zero.
        return a ? standin::jsonNum(a->body.value("money", Json(0.0))) : -1e9;
    }

    // A multiset keeps repeats, so a bill present twice differs from one present once. The
    // server's ids are text and are turned into numbers to compare with the local ones.
    std::multiset<qint64> serverBills() {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        std::multiset<qint64> out;
        for (const standin::StoredBill& b : standin::listBillsOfOwner(s, uid.toStdString()))
            if (!b.deleted) out.insert(std::stoll(b.id));
        return out;
    }

    std::multiset<qint64> localBills() {
        std::multiset<qint64> out;
        for (const Bill& b : BillDao().listAll())
            if (b.userid == uid && b.status != Bill::Deleted) out.insert(b.id);
        return out;
    }

    // The file right after the kill, then the state once the next start has pulled.
    void checkAfterKill(const std::string& what) {
        SCOPED_TRACE(what);
        // Both are closed so that the query below opens the file anew. SQLite then undoes or
        // recovers a transaction the kill cut short, as it would at the program's next start.
        DBProvider::db().close();
        KV::closeForTest();
        // Asked before repair(), whose pull writes to the file. SQLite answers with the single row
        // "ok" when the file is sound and with a row for each problem otherwise.
        const auto check = DBProvider::db().database().query("PRAGMA integrity_check");
        ASSERT_EQ(check.size(), 1);
        EXPECT_EQ(check.first().begin().value(), "ok");
        repair();
        // The measure is the server, not an expected number of bills: a random kill may fall
        // before or after the request, and both outcomes are right as long as the two sides agree.
        EXPECT_EQ(localBills(), serverBills()) << "no bill lost or doubled";
        const auto moves = movesByAccount();
        for (qint64 id : {kCash, kCard, kBank}) {
            const std::optional<Asset> a = AssetDao().findById(id);
            ASSERT_TRUE(a) << id;
            // Two separate claims: the balance is the one the server has, and it also follows from
            // the local bills. A bill lost on both sides would pass the first and fail the second.
            EXPECT_DOUBLE_EQ(a->money, serverMoney(id)) << id;
            const Money sum = openings[id] + (moves.count(id) ? moves.at(id) : Money());
            EXPECT_DOUBLE_EQ(a->money, sum.value()) << "account " << id << " is the sum of its bills";
        }
    }

    struct Run {
        bool killed = false;
        // The -1 of a killed or failed run is below any count, so campaign() passes over it when
        // it looks for the highest.
        int statements = -1; // when it lived to the end
    };

    // Dies at the at-th statement, ms after the start, or just before the commit-th commit of
    // the ledger (0: not so).
    Run runChild(const QString& write, qint64 arg, int at, int ms, int commit = 0) {
        // The child must be the only process with the file open, so the parent lets go of it
        // first. checkAfterKill() opens it again.
        DBProvider::db().close();
        KV::closeForTest();
        QFile::remove(dir.path() + "/kill-statements");
        QProcess child;
        // Starts from the parent's environment, so the child keeps the settings the test program
        // itself runs with, and adds its own on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELVO_KILL_DIR", dir.path());
        env.insert("ZELVO_KILL_URL", QString::fromStdString(standin.server().baseUrl()));
        env.insert("ZELVO_KILL_TOKEN", token);
        env.insert("ZELVO_KILL_UID", uid);
        env.insert("ZELVO_KILL_WRITE", write);
        env.insert("ZELVO_KILL_ARG", QString::number(arg));
        env.insert("ZELVO_KILL_CATE", QString::number(cateId));
        env.insert("ZELVO_KILL_CATE_NAME", cateName);
        env.insert("ZELVO_KILL_AT", QString::number(at));
        env.insert("ZELVO_KILL_MS", QString::number(ms));
        env.insert("ZELVO_KILL_COMMIT", QString::number(commit));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test program, told by its arguments to run the kill.write task
        // instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), testenv::childArguments("kill.write"));
        Run r;
        if (!child.waitForStarted(30000)) {
            ADD_FAILURE() << "the child did not start: " << qPrintable(child.errorString());
            return r;
        }
        if (!child.waitForFinished(120000)) {
            ADD_FAILURE() << "the child did not end: " << qPrintable(write) << " at " << at << " ms " << ms
                          << " commit " << commit;
            child.kill();
            child.waitForFinished();
            return r;
        }
        // Qt reports a process ended by a signal as CrashExit, and one that exited by itself as
        // NormalExit whatever its code.
        r.killed = child.exitStatus() == QProcess::CrashExit;
        QFile counted(dir.path() + "/kill-statements");
        if (!r.killed && counted.open(QIODevice::ReadOnly)) r.statements = counted.readAll().toInt();
        return r;
    }

    // A new pending import of its own content; confirmed on the server too when asked.
    qint64 newImport(bool confirmed) {
        const int n = ++imports;
        // The number is written as 32 hex digits with leading zeros, so file 10 ends in 0a and two
        // files cannot share a key.
        const std::string key = QStringLiteral("importfile/%1").arg(n, 32, 16, QLatin1Char('0')).toStdString();
        // Two rows: a spend from Cash of 10 + n, and an income of 100 to Bank. The first file has
        // 11 and the second 12, which makes their contents differ.
        const std::string csv = "\xEF\xBB\xBF"
                                "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,"
                                "账单标记,标签,账单图片,关联账单\r\n"
                                "zv1,2024-01-05 09:03:07,三餐,早餐,支出," +
                                std::to_string(10 + n) +
                                ",CNY,Cash,,,,,,,,,,\r\n"
                                "zv2,2024-01-06 10:00:00,Gifts,,收入,100.0,CNY,Bank,,,,,,,,,,";
        auto& s = standin.server().store();
        {
            std::lock_guard lock(s.mutex());
            standin::putObject(s, key, csv);
            s.exec("CREATE TABLE IF NOT EXISTS object_owners (key TEXT PRIMARY KEY, owner TEXT NOT NULL)");
            s.run("INSERT OR REPLACE INTO object_owners (key, owner) VALUES (?, ?)", {key, uid.toStdString()});
        }
        const auto pack =
            run(ImportAPI().submit(uid, -1, QString::fromStdString(key), "bills.csv", 1, 0)).dataAs<ImportPack>();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method must give
        // one. The -1 stands for no import.
        EXPECT_TRUE(pack);
        if (!pack) return -1;
        if (confirmed) {
            EXPECT_TRUE(run(ImportAPI().confirmResult(uid, pack->id, true)).isSuccess());
            // Brings the confirmed bills into the local file, so that the child's delete has
            // something to remove on both sides.
            repair();
        }
        return pack->id;
    }

    // The write, killed killsPerWrite() times at random points (and once run to the end to learn
    // how many statements it has); gives the number of children that died.
    int campaign(const QString& write) {
        // Taken once per write. The runs then build on each other: file and server are not put
        // back in between, and the openings must hold through all of them.
        takeOpenings();
        auto* random = QRandomGenerator::global();
        int statements = 0;
        int kills = 0;
        int attempts = 0;
        const int wanted = killsPerWrite();
        // A random kill can miss, for example when the write ends before its time is up, so the
        // attempts are limited: 3 wanted kills allow 12 runs, 100 allow 303.
        while (kills < wanted && attempts < wanted * 3 + 3) {
            const int n = attempts++;
            qint64 arg = 0;
            // A fresh import for each run, since the child before may already have confirmed or
            // deleted the last one.
            if (write == "import-confirm") arg = newImport(false);
            if (write == "import-delete") arg = newImport(true);
            int at = 0;
            int ms = 0;
            // The first run learns the statements; then most kills fall on one of them, the others
            // after a random time (in the middle of a request).
            if (statements > 0) {
                // One run in four dies by time, after 1 to 400 ms. The others die at a statement:
                // with 40 known, bounded(40) gives 0 to 39 and so statement 1 to 40.
                if (random->bounded(4) == 0)
                    ms = 1 + int(random->bounded(400));
                else
                    at = 1 + int(random->bounded(statements));
            }
            const Run r = runChild(write, arg, at, ms);
            // The number of statements can differ between runs, so the highest one seen by a
            // surviving child sets the range.
            if (r.statements > statements) statements = r.statements;
            if (r.killed) ++kills;
            // Runs that lived to the end are checked too, the learning run among them, so the
            // write is also tested without a kill.
            checkAfterKill(write.toStdString() + " run " + std::to_string(n) + " at " + std::to_string(at) + " ms " +
                           std::to_string(ms));
            // An ASSERT inside checkAfterKill() leaves only that method, so the loop has to stop
            // itself.
            if (HasFatalFailure()) break;
        }
        std::printf("[ kills ] %s: %d kills in %d runs, %d statements at most\n", qPrintable(write), kills, attempts,
                    statements);
        std::fflush(stdout);
        return kills;
    }

    long long cateId = -1;
    QString cateName;
    std::map<qint64, Money> openings;
    int imports = 0; // files made so far, each of its own content
};

TEST_F(WriteKillTest, EveryWriteKilledAtRandomLosesAndDoublesNoBillAndKeepsTheBalances) {
    for (const char* write :
         {"deposit", "installment", "repeat-task", "import-confirm", "import-delete", "balance-difference"}) {
        if (!chosen(QString::fromLatin1(write))) continue;
        SCOPED_TRACE(write);
        // Asks for one kill, not for the full number, because random kills can miss. It makes sure
        // that the write was cut short at least once.
        EXPECT_GE(campaign(QString::fromLatin1(write)), std::min(killsPerWrite(), 1));
        if (HasFatalFailure()) return;
    }
}

TEST_F(WriteKillTest, ASyncResetKilledAnywhereIsRepairedByTheNextPull) {
    if (!chosen(QStringLiteral("sync-reset"))) GTEST_SKIP();
    // More synced bills than three chunks of the reset.
    std::vector<Json> bills;
    // Two full chunks and 300 more, so a kill can fall before, between or after commits of the
    // reset. Each bill has its own id and time.
    for (int i = 0; i < 2 * labs_tools::kResetChunk + 300; ++i)
        bills.push_back(Json{{"id", std::to_string(500000 + i)},
                             {"userid", uid.toStdString()},
                             {"bookid", -1},
                             {"type", 0},
                             {"cateid", cateId},
                             {"money", 1.25},
                             {"status", 1},
                             {"time", 1760000000 + i},
                             {"createtime", 1760000000},
                             {"updatetime", 1760000000},
                             {"assetid", kCash}});
    // These go to the server only. The pull at the start of campaign() brings them into the local
    // file.
    standin.server().putBillsAs(uid.toStdString(), bills);
    EXPECT_GE(campaign(QStringLiteral("sync-reset")), std::min(killsPerWrite(), 1));
}

TEST_F(WriteKillTest, AResetKilledAfterItsFirstChunkLeavesAFullPullThatBringsEveryBillBack) {
    std::vector<Json> bills;
    // One full chunk and 500 more, so there is exactly one commit before the second, where the
    // child is to die.
    for (int i = 0; i < labs_tools::kResetChunk + 500; ++i)
        bills.push_back(Json{{"id", std::to_string(600000 + i)},
                             {"userid", uid.toStdString()},
                             {"bookid", -1},
                             {"type", 0},
                             {"cateid", cateId},
                             {"money", 2},
                             {"status", 1},
                             {"time", 1760000000 + i},
                             {"createtime", 1760000000},
                             {"updatetime", 1760000000},
                             {"assetid", kCash}});
    standin.server().putBillsAs(uid.toStdString(), bills);
    takeOpenings();
    // Makes sure the pull brought everything. Otherwise the count after the kill would say nothing
    // about the chunk.
    ASSERT_EQ(localBills().size(), bills.size());
    // Killed just before the second chunk commits.
    const Run cut = runChild(QStringLiteral("sync-reset"), 0, 0, 0, 2);
    // Statement and time are switched off, so only the second commit can end the child. Had it
    // lived, the half-done state checked below would not exist.
    ASSERT_TRUE(cut.killed);
    {
        // Looks at the file before repair() can pull the bills back: the first chunk is gone and
        // 500 bills are left.
        DBProvider::db().close();
        KV::closeForTest();
        EXPECT_EQ(localBills().size(), bills.size() - labs_tools::kResetChunk) << "killed after its first chunk";
    }
    checkAfterKill("reset killed after its first chunk");
    // checkAfterKill() only compares with the server. This pins the number as well, so bills
    // missing on both sides would show.
    EXPECT_EQ(localBills().size(), bills.size());
}

TEST_F(WriteKillTest, ASaveWhoseAnswerWasLostIsSentAgainWithItsOperationIdAndMadeOnce) {
    // The spend that the reimbursement case pays back. It must be on the server before
    // takeOpenings(), whose pull makes it available locally.
    standin.server().putBillAs(uid.toStdString(), Json{{"id", "1001"},
                                                       {"userid", uid.toStdString()},
                                                       {"bookid", -1},
                                                       {"type", 0},
                                                       {"cateid", cateId},
                                                       {"money", 30},
                                                       {"status", 1},
                                                       {"time", 1760000000},
                                                       {"createtime", 1760000000},
                                                       {"updatetime", 1760000000},
                                                       {"assetid", kCash}});
    takeOpenings();
    // account() takes the owner of the accounts it builds from the Session, so this must be set
    // before the forms are filled.
    Session::setUserIdForTest(uid);
    const auto plans = run(SavingPlanAPI().list(uid)).dataAs<QList<SavingPlan>>();
    ASSERT_TRUE(plans && !plans->isEmpty());
    // The presenters live outside the cases because both tries must come from the same one, as
    // when a user presses Save again on the open page.
    SavingPlanDepositPresenter deposit(plans->first(), std::nullopt);
    deposit.switchAddBill();
    deposit.chooseOut(account(kBank, "Bank", Asset::Cash));
    deposit.amountText = QStringLiteral("100");
    NoWizard wizard;
    InstallmentSubmitPresenter install(&wizard);
    RepeatTaskSubmitPresenter repeat(std::nullopt);
    BxPresenterImpl reimburse;
    const std::optional<Bill> spend = BillDao().findById(1001);
    ASSERT_TRUE(spend);
    const std::optional<Asset> cash = AssetDao().findById(kCash);

    // The path both picks the request to fail and finds it among those sent. The save returns
    // whether the program took it as done.
    struct Case {
        const char* what;
        std::string path;
        std::function<bool()> save;
    };
    const std::vector<Case> cases{
        {"deposit", "saving/deposit", [&] { return run(deposit.doSave()); }},
        {"installment wizard", "installment/submit",
         [&] {
             // Only the first try fills in the pages. The second finds the wizard past step 0 and
             // goes straight to saving what is there.
             if (install.step() == 0) {
                 install.page0Next(QStringLiteral("Laptop"), account(kCard, "Card", Asset::Credit));
                 install.page1Next({.category = std::make_shared<const Category>(spendCategory(cateId, cateName)),
                                    .remark = QStringLiteral("Laptop")});
                 const QDate today = QDate::currentDate();
                 install.setStartDate(QDateTime(today.addMonths(-2), QTime(10, 0)), today);
                 install.inDebt = false;
                 install.showPlan({QStringLiteral("1200"), QStringLiteral("12"), QStringLiteral("36")});
                 if (!QTest::qWaitFor([&] { return !install.saveHidden(); }, 5000)) return false;
             }
             return run(install.doSave());
         }},
        {"repeat task", "repeat_task/submit",
         [&] {
             // Filled in again for the second try with the same values, and the task is built
             // anew. The two requests must still carry one operation id.
             auto& f = repeat.form;
             f.start = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
             f.rule = RepeatConfig{QStringLiteral("day"), {QStringLiteral("1")}};
             Book book;
             book.bookid = -1;
             f.book = book;
             f.type = 0;
             f.category = std::make_shared<const Category>(spendCategory(cateId, cateName));
             f.source = account(kCash, "Cash", Asset::Cash);
             f.total = 9;
             f.time = QStringLiteral("00:01");
             const auto built = repeat.buildTask({});
             return std::holds_alternative<RepeatTask>(built) && run(repeat.submit(std::get<RepeatTask>(built)));
         }},
        {"reimbursement", "baoxiao/baoxiao",
         [&] {
             // Pays back the whole 30 of the one chosen bill into Cash, at a time after the bill's
             // own.
             return run(
                 reimburse.doBaoxiao({{spend->id, *spend}}, {.account = cash, .time = 1760000100, .amount = 30}));
         }},
    };
    std::string depositId;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin.server().clearRequests();
        standin.server().failNext({.path = c.path, .status = 502, .afterApply = true});
        EXPECT_FALSE(c.save()) << "the answer was lost";
        // Taken after the failed try, so it already holds what that try made. A second making
        // would add ids and show in the comparison.
        const auto made = serverBills();
        EXPECT_TRUE(c.save()) << "tried again";
        EXPECT_EQ(serverBills(), made) << "the server made it once";
        std::vector<std::string> ids;
        for (const auto& r : standin.server().requests())
            if (r.path == c.path) ids.push_back(r.header("x-zelvo-operation"));
        // Exactly two: one request for each save, with no silent repeat inside either.
        ASSERT_EQ(ids.size(), 2u);
        // Two missing headers would be equal as well, so the id is first checked to be there.
        EXPECT_FALSE(ids[0].empty());
        EXPECT_EQ(ids[0], ids[1]);
        if (c.path == "saving/deposit") depositId = ids[0];
        // Nothing was killed here, but the same checks apply: after a pull, bills and balances
        // must agree with the server.
        checkAfterKill(std::string(c.what) + " tried again");
    }
    // After a success the next deposit is a new action.
    standin.server().clearRequests();
    // Holds the first deposit already, so exactly one more bill must come from the same presenter.
    const auto before = serverBills();
    EXPECT_TRUE(run(deposit.doSave()));
    EXPECT_EQ(serverBills().size(), before.size() + 1);
    const auto sent = standin.server().lastRequest("saving/deposit");
    ASSERT_TRUE(sent);
    // If the id were kept after a success, a second deposit of the same amount could be taken for
    // a repeat of the first and not be made.
    EXPECT_NE(sent->header("x-zelvo-operation"), depositId);
}
