// The rows of the asset list against a stored fixture: kinds, names, amounts, header states and
// each account's swipe actions, in the order they show.
#include "asset_list_fixture.h"

#include "database/installment_dao.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/base/base.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/kit_fixture.h"
#include "utils/kv.h"

#include <QtCore/QFile>

namespace asset_list_rows_test {

// Writes the rows where ZELVO_RECORD_ROWS is set, else compares them with the stored ones.
void compareWithFixture(const QStringList& rows, const char* name) {
    QFile f(QStringLiteral(ZELVO_TEST_DATA_DIR "/lists/") + QLatin1String(name));
    if (qEnvironmentVariableIsSet("ZELVO_RECORD_ROWS")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((rows.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QStringList stored = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(rows, stored);
}

QString kindName(AssetListRow::Kind k) {
    switch (k) {
    case AssetListRow::Kind::Header: return QStringLiteral("header");
    case AssetListRow::Kind::Account: return QStringLiteral("account");
    case AssetListRow::Kind::Grace: return QStringLiteral("grace");
    case AssetListRow::Kind::Installment: return QStringLiteral("installment");
    }
    return {};
}

// A row as a line: kind | name | amount, then a header's state or an account's actions.
QStringList rowLines(const AssetListPage* page) {
    QStringList lines;
    for (const AssetListRow& r : page->shownRows()) {
        QString line = kindName(r.kind) + QStringLiteral(" | ") + r.name + QStringLiteral(" | ") + r.amount;
        if (r.kind == AssetListRow::Kind::Header)
            line += r.open ? QStringLiteral(" | open") : QStringLiteral(" | shut");
        if (r.kind == AssetListRow::Kind::Account) line += QStringLiteral(" || ") + r.actions.join(QLatin1Char(','));
        lines << line;
    }
    return lines;
}

} // namespace asset_list_rows_test

using namespace asset_list_rows_test;

class AssetListRows : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 2, 15), QTime(12, 0)));
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    }
    void TearDown() override {
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }

    // The trial accounts (cash, bank, a credit card with dates, a debt), a family group with a
    // second card and savings that do not count, and an installment plan on the
    // first card.
    void seedAll() {
        card = seed().card;
        {
            std::lock_guard lock(store().mutex());
            standin::Record g;
            g.id = "g-family";
            g.owner = suid();
            g.body = {{"name", "Family"}};
            standin::putRecord(store(), "assetgroup", g);
            standin::putAsset(store(), suid(),
                              {{"name", "Family card"},
                               {"type", 2},
                               {"stype", 21},
                               {"money", -1200},
                               {"groupid", "g-family"},
                               {"credit", {{"limit", 1000}, {"statedate", 1}, {"paydate2", "20"}}}});
            standin::putAsset(
                store(), suid(),
                {{"name", "Savings"}, {"type", 4}, {"money", 3000.5}, {"incount", 0}, {"groupid", "g-family"}});
        }
    }

    // The page once the server's list has come, with a plan on the first card read from the
    // local table (the server's list carries none), and every row drawn.
    AssetListPage* openPage(KitWindow& w) {
        auto* page = new AssetListPage;
        gotoPage(w.root, page);
        EXPECT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/list") >= 1; }));
        EXPECT_TRUE(screenshots::waitForQuiet());
        Installment p = Installment::newInstance();
        p.id = 71;
        p.userid = uid;
        p.assetid = card;
        p.status = Installment::InProgress;
        p.incount = 1;
        p.money = 1200;
        p.fee = 12.5;
        InstallmentDao().replaceAllOfUser(uid, {p});
        page->presenter()->refreshLocal();
        EXPECT_TRUE(testenv::waitUntil([&] { return !page->shownRows().isEmpty(); }));
        KitWindow::settle();
        return page;
    }

    qint64 card = -1;
};

TEST_F(AssetListRows, TheListShowsTheRowsOfTheFixture) {
    seedAll();
    struct Case {
        bool amounts;
        QString shut; // a group collapsed
        const char* fixture;
    };
    const Case cases[] = {{true, {}, "asset_rows.txt"},
                          {false, {}, "asset_rows_hidden.txt"},
                          {true, QStringLiteral("Family"), "asset_rows_collapsed.txt"}};
    for (const Case& c : cases) {
        home_providers::assetAmountVisibleProvider().set(c.amounts);
        KitWindow w(1200, 700);
        AssetListPage* page = openPage(w);
        const QList<AssetItem>& items = page->presenter()->stat().items;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].isHeader() && items[i].getName() == c.shut) page->presenter()->toggle(i);
        KitWindow::settle();
        compareWithFixture(rowLines(page), c.fixture);
    }
}
