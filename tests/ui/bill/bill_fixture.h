/*
 * Builds small bills and categories and sets up the amount display, so that row tests start from
 * one known state. A test takes a bill from bill() and passes it through the with... helpers,
 * which hand back the changed bill and can be nested. MoneyDisplayTest swaps in fixed amount
 * settings before a test and installs the usual port after it; SignedInBillTest adds a user and a
 * database on top.
 */
#pragma once

#include "bean/bill.h"
#include "bean/tag.h"
#include "core/api_configs.h"
#include "database/db_provider.h"
#include "logic/doors/bill_doors.h"
#include "support/test_services.h"
#include "utils/core_ports.h"
#include "utils/money_display_config.h"
#include "utils/zv_money_formatter.h"

#include <gtest/gtest.h>

#include <memory>

// Bills of the bill-row tests and the amount switches they run under.
namespace bill_fixture {

// The lambdas capture their values by copy, because they are called long after this function has
// returned.
inline void moneyDisplay(bool multiCurrency, bool thousands = true, const QString& base = QStringLiteral("CNY")) {
    MoneyDisplayConfig::setSource({.thousandsEnabled = [thousands] { return thousands; },
                                   .multiCurrencyOpen = [multiCurrency] { return multiCurrency; },
                                   .baseCurrency = [base] { return base; }});
}

inline std::shared_ptr<const Category> category(const QString& name, qint64 id = 1, int type = 0, int level = 1) {
    auto c = std::make_shared<Category>(name, type);
    c->id = id;
    c->level = level;
    return c;
}

// A second-level category (the parent name shows with it when full category is on).
inline std::shared_ptr<const Category> subCategory(const QString& name, qint64 id = 1, int type = 0) {
    return category(name, id, type, 2);
}

inline Bill bill(int type, double money, qint64 id = 1) {
    Bill b;
    b.id = id;
    b.type = type;
    b.money = money;
    b.time = 1765000000; // 2025-12-06
    // A bill marked Changed can get a not-synchronized mark, so the default is Synced.
    b.status = Bill::Synced;
    return b;
}

inline Bill withFee(Bill b, double fee) {
    b.ensureExtra().transfee = fee;
    return b;
}

inline Bill withRefunds(Bill b, const IdAmountMap& refunds) {
    b.ensureExtra().rfds = refunds;
    return b;
}

inline Bill withReimbursements(Bill b, const IdAmountMap& records) {
    b.ensureExtra().bxs = records;
    return b;
}

// Each name doubles as the id, so equal names give tags with equal ids.
inline QList<Tag> tags(const QStringList& names) {
    QList<Tag> out;
    for (const QString& n : names) {
        Tag t;
        t.id = n;
        t.name = n;
        out << t;
    }
    return out;
}

class MoneyDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVMoneyFormatter::resetSeparators();
        moneyDisplay(false);
    }
    void TearDown() override {
        ZVMoneyFormatter::resetSeparators();
        // Takes the place of the lambdas that moneyDisplay() installed for the test.
        ports::install(&UserApiConfigs::moneyDisplay());
    }
};

// Signed in as "u1" with a fresh database; the doors of other areas are emptied afterwards.
class SignedInBillTest : public MoneyDisplayTest {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called here.
        MoneyDisplayTest::SetUp();
        DBProvider::db().close();
        testsupport::services().user = "u1";
    }
    void TearDown() override {
        billDoors() = BillDoors{};
        DBProvider::db().close();
        MoneyDisplayTest::TearDown();
    }
};

} // namespace bill_fixture
