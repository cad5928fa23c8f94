#include "asset_balances.h"
#include "bill_store.h"
#include "standin_demo.h"
#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace standin_demo_data_test {

using standin::Json;

long long demoCount(standin::Store& s, const std::string& sql) { return s.queryOne(sql)->at("n").get<long long>(); }

} // namespace standin_demo_data_test

using namespace standin_demo_data_test;

// Two demo users in one file: each account's balance is its opening amount plus what its bills
// did, no seeded bill replaced another of the same id, and the bill data names its accounts.
TEST(StandinDemoData, EveryBalanceIsItsOpeningPlusItsBillsAndNoSeededBillIsLost) {
    standin::StandinServer server;
    ASSERT_GT(server.start(), 0);
    const long long now = 1'765'000'000;
    const std::string first = server.addUser("demo@zelvo.test", "demo1234");
    const std::string second = server.addUser("demo2@zelvo.test", "demo1234");
    for (const std::string& uid : {first, second})
        standin::seedTrialUser(server, uid, now, true);

    standin::Store& s = server.store();
    std::lock_guard lock(s.mutex());
    // Each write of a bill takes the next version: a bill that overwrote another of its id would
    // leave fewer rows than versions.
    const long long versions = s.nextId(standin::kBillVersions) - 1001;
    EXPECT_EQ(demoCount(s, "SELECT count(*) AS n FROM bills"), versions);
    EXPECT_EQ(demoCount(s, "SELECT count(*) AS n FROM bills WHERE deleted=0"), versions);

    for (const std::string& uid : {first, second}) {
        std::map<long long, long long> moved; // account -> cents
        std::map<long long, std::string> names;
        for (const standin::Record& a : standin::listRecords(s, "asset", uid))
            names[std::stoll(a.id)] = a.body.value("name", std::string());
        int bills = 0;
        for (const standin::StoredBill& b : standin::listBillsOfOwner(s, uid)) {
            ++bills;
            std::vector<long long> accounts;
            for (const standin::AccountMove& m : standin::movesOf(s, uid, b.bill)) {
                if (m.assetId < 1) continue;
                moved[m.assetId] += m.money;
                if (std::find(accounts.begin(), accounts.end(), m.assetId) == accounts.end())
                    accounts.push_back(m.assetId);
            }
            if (!accounts.empty())
                EXPECT_EQ(b.bill.value("fromact", Json()), Json(names[accounts[0]])) << b.bill.dump();
            if (accounts.size() > 1)
                EXPECT_EQ(b.bill.value("targetact", Json()), Json(names[accounts[1]])) << b.bill.dump();
        }
        EXPECT_GT(bills, 250) << uid;
        ASSERT_EQ(names.size(), 4u) << uid;
        for (const standin::Record& a : standin::listRecords(s, "asset", uid)) {
            const Json extra = a.body.value("extra", Json::object());
            ASSERT_TRUE(extra.is_object() && extra.contains("initmoney")) << a.body.dump();
            const long long opening = standin::toCents(standin::jsonNum(extra["initmoney"]));
            EXPECT_EQ(standin::toCents(standin::jsonNum(a.body["money"])), opening + moved[std::stoll(a.id)])
                << uid << " " << a.body.value("name", std::string());
        }
    }
}
