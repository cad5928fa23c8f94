#pragma once

#include "bean/api_results.h"
#include "bean/installment.h"
#include "bill_store.h"
#include "core/network/api/installment_api.h"
#include "plan_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "support/standin_fixture.h"

#include <QtCore/QDateTime>

// A signed-in user with a cash account, a credit card and a spend category, and plans made
// through the installment calls.
class CycleTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // Sign-in comes before the seeding because the assets and the category tree are stored
        // under uid.
        signIn();
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 71}, {"name", "Cash"}, {"money", 500}, {"type", 1}, {"status", 0}});
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 72}, {"name", "Card"}, {"money", -100}, {"type", 2}, {"status", 0}});
        auto tree = standin::categoryTreeFor(s, uid.toStdString(), -1, false);
        // Ordering by id makes the pick repeatable: the type 0 category with the lowest id in this
        // user's tree.
        auto row = s.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 ORDER BY id LIMIT 1", {*tree});
        cateId = (*row)["id"].get<long long>();
        cateName = QString::fromStdString((*row)["name"].get<std::string>());
    }

    double serverMoneyOf(long long assetId) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        auto a = standin::getRecord(s, "asset", standin::textOf(assetId));
        // A missing asset gives -1e9, far from the seeded 500 and -100, so a balance check fails
        // clearly. A record without money counts as 0.
        return a ? standin::jsonNum(a->body.value("money", standin::Json(0.0))) : -1e9;
    }

    // Live bills of one pack in the server's bill store.
    int serverBillsOfPack(qint64 packId) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        int n = 0;
        for (const standin::StoredBill& b : standin::listBillsOfOwner(s, uid.toStdString())) {
            // A bill without a packid reads as -1, so it is not counted for a real pack.
            if (standin::jsonInt(b.bill.value("packid", standin::Json(-1)), -1) == packId) ++n;
        }
        return n;
    }

    // A plan as the wizard fills it: 1200 over 12 periods with 36 interest on the card.
    Installment planFrom(const QDateTime& start, int periods = 12, double money = 1200, double fee = 36) {
        Installment p = Installment::newInstance();
        p.name = QStringLiteral("Laptop");
        p.userid = uid;
        p.assetid = 72;
        p.starttime = start.toSecsSinceEpoch();
        p.totalcount = periods;
        p.totalmoney = money;
        p.totalfee = fee;
        InstallmentData d;
        d.cateid = cateId;
        d.remark = QStringLiteral("Laptop");
        d.feetype = QStringLiteral("ave");
        d.lefttype = QStringLiteral("first");
        Category c(cateName, 0);
        // The id is set both here and in cateid, so the category object and the plain id name the
        // same category.
        c.id = cateId;
        d.category = std::make_shared<const Category>(c);
        p.data = d;
        return p;
    }

    APIResult submit(const Installment& plan) { return run(InstallmentAPI().submit(uid, plan)); }

    long long cateId = -1;
    QString cateName;
};
