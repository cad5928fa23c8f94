/*
 * Gives the saving tests their accounts and the helpers to make plans and look at the server's
 * side. account() and weekly() only build values in memory, while made() submits a plan through
 * the API and returns the server's answer. serverMoney() reads the store directly under its mutex,
 * and sentFields() shows what a request carried, so a test can compare both with the local
 * database.
 */
#pragma once

#include "bean/asset.h"
#include "bean/saving_plan.h"
#include "bean/savingplan/deposit_rule.h"
#include "core/network/api/saving_plan_api.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/standin_fixture.h"

#include <QtCore/QDateTime>

// A signed-in user with a bank account, a cash account and a dollar account on the stand-in, and
// plans made through the saving calls.
class SavingTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // Comes before the accounts, which are filed under the signed-in user's id.
        signIn();
        auto& s = standin.server().store();
        // Held to the end of SetUp, so the three accounts go in under one lock.
        std::lock_guard lock(s.mutex());
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 81}, {"name", "Bank"}, {"money", 1000}, {"type", 1}, {"status", 0}});
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 82}, {"name", "Cash"}, {"money", 50}, {"type", 1}, {"status", 0}});
        standin::putAsset(
            s, uid.toStdString(),
            {{"id", 83}, {"name", "Dollars"}, {"money", 100}, {"type", 1}, {"status", 0}, {"currency", "USD"}});
    }

    double serverMoney(long long assetId) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        auto a = standin::getRecord(s, "asset", standin::textOf(assetId));
        // A missing record gives -1e9, which no expected balance equals, so it is not mistaken for
        // an empty account. A record without "money" counts as 0.
        return a ? standin::jsonNum(a->body.value("money", standin::Json(0.0))) : -1e9;
    }

    // Leaves owner and money unset; a test that stores the asset fills them in. Without a currency
    // argument the field stays empty.
    static Asset account(qint64 id, const QString& name, std::optional<QString> currency = std::nullopt) {
        Asset a;
        a.id = id;
        a.name = name;
        a.currency = currency;
        return a;
    }

    // A 52-week plan from 10 by 10 starting at start.
    static SavingPlan weekly(qint64 start, const QString& name = QStringLiteral("Holiday")) {
        SavingPlan p;
        p.name = name;
        p.mode = SavingsMode::weekly52;
        // Week 1 plans 10, week 2 plans 20, and week 52 plans 520.
        p.rule = Json{{"initialAmount", 10}, {"increment", 10}, {"period", 52}, {"start", start}};
        return p;
    }

    SavingPlan made(const SavingPlan& p) {
        auto plan = run(SavingPlanAPI().submit(uid, p)).dataAs<SavingPlan>();
        // Not an ASSERT, since those need a function returning void. On failure the test goes on
        // with an empty plan, whose planid is empty.
        EXPECT_TRUE(plan);
        return plan.value_or(SavingPlan());
    }

    // The form fields of the last request to the path.
    std::map<std::string, std::string> sentFields(const std::string& path) {
        std::map<std::string, std::string> out;
        auto sent = standin.server().lastRequest(path);
        // With no request to the path the map is empty, and looking up a field with [] then gives
        // an empty string.
        if (!sent) return out;
        for (const auto& [k, v] : sent->form)
            out[k] = v;
        return out;
    }
};
