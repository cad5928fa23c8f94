// The demo data of a trial user (zelvo-standin --demo-data 1).
#include "standin_demo.h"

#include "asset_balances.h"
#include "plan_schedule.h"
#include "repeat_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_store.h"

#include <QtCore/QDateTime>

#include <ctime>
#include <string>
#include <vector>

namespace standin {

namespace standin_demo_impl {

// About three months of spending and income for a new trial user, newest today.
// The id of a category of the user's own tree by its name; -1 when none has it.
long long demoCategory(standin::StandinServer& server, const std::string& uid, const char* name) {
    // Looks in the tree the user has for book -1. Callers must be ready for -1, which comes back
    // both when there is no tree and when the tree lacks the name.
    const std::optional<std::string> tree = standin::categoryTreeFor(server.store(), uid, -1, false);
    if (!tree) return -1;
    const auto row = server.store().queryOne("SELECT id FROM categories WHERE tree=? AND name=?", {*tree, name});
    return row ? (*row)["id"].get<long long>() : -1;
}

// The demo bills carry categories of the seeded tree, sub-categories among them, so the
// statistics have rows.
void seedDemoBills(standin::StandinServer& server, const std::string& uid, long long now) {
    // The two arrays are read with the same index, so they must keep the same length and order.
    // "Coffee" is filed under Food and "Books" under Shopping.
    static const char* const remarks[] = {"Breakfast", "Lunch", "Groceries", "Bus", "Coffee", "Dinner", "Books"};
    static const char* const categories[] = {"Breakfast", "Lunch", "Shopping", "Bus", "Food", "Dinner", "Shopping"};
    long long cateIds[7];
    for (int i = 0; i < 7; ++i)
        cateIds[i] = demoCategory(server, uid, categories[i]);
    const long long salary = demoCategory(server, uid, "Salary");
    std::vector<standin::Json> bills;
    const long long day = 86'400;
    // Midnight in UTC, not local time. With now = 222,800 the remainder is 50,000, so today is
    // 172,800.
    const long long today = now - now % day;
    // Each day takes ten ids: offsets 0 and 1 for the spending and 9 for a salary. The last day, d
    // = 91, reaches offset 911, which fits the 1000 reserved. More days or more bills a day need a
    // larger block.
    const long long firstId = standin::newServerBillIds(server.store(), 1000);
    for (int d = 0; d < 92; ++d) {
        const long long base = today - d * day;
        for (int k = 0; k < 2; ++k) {
            const long long t = base + 8 * 3600 + k * 4 * 3600;
            // Only today can be affected, since its bills are set at 8:00 and 12:00 UTC. Seeding
            // at 9:00 UTC keeps the first and drops the second, so no bill lies in the future.
            if (t > now) continue;
            // Varies the amounts without randomness, between 5 and 44.75. For d = 1 and k = 1 it
            // is 5 + 20 + 0.5 = 25.5. Steps of a quarter are exact in a double.
            const double money = 5 + ((d * 7 + k * 13) % 40) + ((d + k) % 4) * 0.25;
            bills.push_back(standin::Json{{"id", firstId + d * 10 + k},
                                          {"userid", uid},
                                          {"bookid", -1},
                                          {"type", 0},
                                          {"money", money},
                                          {"remark", remarks[(d + k) % 7]},
                                          {"cateid", cateIds[(d + k) % 7]},
                                          {"status", 1},
                                          {"time", t},
                                          {"createtime", t},
                                          {"updatetime", t}});
        }
        // True for d = 3, 33 and 63, which gives three salaries. All lie days back, so they need
        // no check against now.
        if (d % 30 == 3)
            bills.push_back(standin::Json{{"id", firstId + d * 10 + 9},
                                          {"userid", uid},
                                          {"bookid", -1},
                                          {"type", 1},
                                          {"money", 4200},
                                          {"remark", "Salary"},
                                          {"cateid", salary},
                                          {"status", 1},
                                          {"time", base + 10 * 3600},
                                          {"createtime", base + 10 * 3600},
                                          {"updatetime", base + 10 * 3600}});
    }
    server.putBillsAs(uid, bills);
}

// Bills that fill every part of the statistics: a dollar purchase, a partly refunded one, a
// reimbursement that came back short, a bill left out of income and expense, and a shared book
// "Family" in which a second member records too.
void seedDemoStatistics(standin::StandinServer& server, const std::string& uid, long long now) {
    const long long day = 86'400;
    const long long shopping = demoCategory(server, uid, "Shopping");
    // Two arguments switch fields off: a category of 0 or less leaves out "cateid", and a null
    // extra leaves out "extra". This also covers the -1 that demoCategory gives for a missing
    // name. Times are whole days back from now and one hour more, so a bill of day 0 is already
    // past.
    auto bill = [&](long long id, int type, double money, long long daysAgo, const char* remark, long long cate,
                    standin::Json extra) {
        const long long t = now - daysAgo * day - 3600;
        standin::Json b{{"id", id},         {"userid", uid}, {"bookid", -1}, {"type", type},    {"money", money},
                        {"remark", remark}, {"status", 1},   {"time", t},    {"createtime", t}, {"updatetime", t}};
        if (cate > 0) b["cateid"] = cate;
        if (!extra.is_null()) b["extra"] = std::move(extra);
        return b;
    };
    // The bills use offsets 1 to 6, 40 to 58 and 70 to 88 of this block. New bills must stay clear
    // of these ranges and below 100.
    const long long base = standin::newServerBillIds(server.store(), 100);
    const auto id = [base](int k) { return base + k; };
    // Linked bills name each other in both directions, so their ids must be changed together. The
    // shoes cost 200 and list the 80 of the refund, which points back through "refundsid", leaving
    // 120. The taxi cost 150 and lists 120 reimbursed, leaving 30 unpaid. The headphones carry 10
    // USD and the 72 CNY that "money" also holds.
    std::vector<standin::Json> bills{
        bill(id(1), 0, 72, 2, "Headphones", shopping,
             {{"curr", {{"ss", "USD"}, {"sv", 10}, {"ts", "CNY"}, {"tv", 72}, {"bs", "CNY"}, {"bv", 72}}}}),
        bill(id(2), 0, 200, 6, "Shoes", shopping, {{"rfds", {{std::to_string(id(3)), 80}}}}),
        bill(id(3), 20, 80, 4, "Shoes returned", -1, {{"refundsid", id(2)}}),
        bill(id(4), 5, 150, 8, "Taxi to a client", -1, {{"bxs", {{std::to_string(id(5)), 120}}}}),
        bill(id(5), 21, 120, 5, "Taxi reimbursed", -1, {{"bxsid", id(4)}}),
        bill(id(6), 0, 500, 3, "Gift for a friend", shopping, {{"flag", 1}}),
    };
    server.putBillsAs(uid, bills);

    // One member for every demo user of the file.
    const auto known = server.store().queryOne("SELECT uid FROM users WHERE account=?", {"family@zelvo.test"});
    const std::string family =
        known ? (*known)["uid"].get<std::string>() : server.addUser("family@zelvo.test", "demo1234", "Lin");
    const long long book = standin::putSharedBook(server.store(), uid, "Family", {family});
    // The family book has a copy of the demo tree: its own "Food".
    long long familyFood = -1;
    // An id from the user's own tree would not belong to this book, so the name is looked up again
    // in the book's tree. If it is missing, familyFood stays -1 and the bills carry no category.
    if (const auto tree = standin::categoryTreeFor(server.store(), uid, book, false))
        if (const auto row =
                server.store().queryOne("SELECT id FROM categories WHERE tree=? AND name=?", {*tree, "Food"}))
            familyFood = (*row)["id"].get<long long>();
    std::vector<standin::Json> mine, theirs;
    // Gives ten bills for each member, on every second day from today to 18 days back. The user's
    // amounts run from 35 to 89, the other member's from 20 to 56.
    for (int d = 0; d < 20; d += 2) {
        standin::Json a = bill(id(40 + d), 0, 35 + d * 3, d, "Groceries", familyFood, nullptr);
        a["bookid"] = book;
        // Copied after the book is set and before a is moved away, so both bills share book, day
        // and category. Id, owner, amount and remark are then replaced.
        standin::Json b = a;
        b["id"] = id(70 + d);
        b["userid"] = family;
        b["money"] = 20 + d * 2;
        b["remark"] = "Fruit";
        mine.push_back(std::move(a));
        theirs.push_back(std::move(b));
    }
    // Each member's bills go in under that member's own id, hence two calls for one book.
    server.putBillsAs(uid, mine);
    server.putBillsAs(family, theirs);
}

// A tag group "Travel" with the tags "Trip" and "Hotel", and the bills of a short trip that
// carry them, so the tag screens and their statistics have figures.
void seedDemoTags(standin::StandinServer& server, const std::string& uid, long long now) {
    standin::Store& s = server.store();
    standin::ensureRecordSchema(s);
    // The ids of the group and its tags are fixed strings because the bills below and the card
    // spend in seedDemoExport refer to them literally.
    const std::string group = "gdemotravel";
    standin::putRecord(s, "taggroup",
                       standin::Record{group, uid, -1, 0,
                                       standin::Json{{"id", group},
                                                     {"name", "Travel"},
                                                     {"bookid", nullptr},
                                                     {"userid", uid},
                                                     {"sort", 0},
                                                     {"createtime", now}}});
    const auto tag = [&](const std::string& id, const char* name, int sort, const char* color) {
        standin::putTag(s, uid,
                        standin::Json{{"id", id},
                                      {"groupid", group},
                                      {"name", name},
                                      {"sort", sort},
                                      {"bookid", nullptr},
                                      {"userid", uid},
                                      {"color", color},
                                      {"createtime", now},
                                      {"updatetime", now},
                                      {"status", 1}});
    };
    tag("tdemotrip", "Trip", 0, "#4A90E2");
    tag("tdemohotel", "Hotel", 1, "#E29A4A");
    const long long day = 86'400;
    const long long traffic = demoCategory(server, uid, "Traffic");
    const long long food = demoCategory(server, uid, "Food");
    const long long shopping = demoCategory(server, uid, "Shopping");
    // Every bill of the trip gets a tag list. The category is left out when demoCategory found
    // none, since -1 is not an id.
    auto bill = [&](long long id, double money, long long daysAgo, const char* remark, long long cate,
                    std::vector<std::string> tags) {
        const long long t = now - daysAgo * day - 2 * 3600;
        standin::Json b{{"id", id},         {"userid", uid}, {"bookid", -1}, {"type", 0},       {"money", money},
                        {"remark", remark}, {"status", 1},   {"time", t},    {"createtime", t}, {"updatetime", t}};
        if (cate > 0) b["cateid"] = cate;
        b["extra"] = standin::Json{{"tags", tags}};
        return b;
    };
    // Exactly as many ids as there are bills below; another bill needs a larger count here.
    const long long base = standin::newServerBillIds(s, 4);
    // "Trip" is on all four bills and adds up to 180 + 320 + 96 + 45 = 641. "Hotel" is only on the
    // 320 one, so the totals of the two tags overlap.
    server.putBillsAs(uid, {bill(base, 180, 12, "Train tickets", traffic, {"tdemotrip"}),
                            bill(base + 1, 320, 11, "Hotel night", shopping, {"tdemotrip", "tdemohotel"}),
                            bill(base + 2, 96, 11, "Dinner on the trip", food, {"tdemotrip"}),
                            bill(base + 3, 45, 10, "Taxi to the station", traffic, {"tdemotrip"})});
}

// Bills that fill every column of an export (a transfer Bank to Cash, a card spend with a fee, an
// image and a remark holding a comma, a quote and a line break) and one earlier import of two
// bills, so the history has a card.
void seedDemoExport(standin::StandinServer& server, const std::string& uid, long long now) {
    standin::Store& s = server.store();
    // The accounts must already be stored when this runs; an id that is not found stays -1. Cash
    // needs the exact name, the bank is the first account whose name starts with "Bank", and the
    // card is the first asset of type 2.
    long long bank = -1, cash = -1, card = -1;
    for (const standin::Record& a : standin::listRecords(s, "asset", uid)) {
        const std::string name = a.body.value("name", std::string());
        if (name == "Cash") cash = std::stoll(a.id);
        if (bank < 0 && name.rfind("Bank", 0) == 0) bank = std::stoll(a.id);
        if (card < 0 && a.body.value("type", 0) == 2) card = std::stoll(a.id);
    }
    // Gives null for an id that no asset has, -1 included, so a missing account leaves an empty
    // name in the bill and does not stop the seeding.
    auto nameOf = [&](long long id) -> standin::Json {
        for (const standin::Record& a : standin::listRecords(s, "asset", uid))
            if (std::stoll(a.id) == id) return a.body.value("name", std::string());
        return nullptr;
    };
    const long long food = demoCategory(server, uid, "Food");
    const long long day = 86'400;
    // One number links the import together: both imported bills carry it as "packid", and the pack
    // record uses it as its id.
    const long long packId = s.nextId(standin::kPackIds);
    auto bill = [&](long long id, int type, double money, long long daysAgo, const char* remark) {
        const long long t = now - daysAgo * day - 5 * 3600;
        return standin::Json{{"id", id},         {"userid", uid}, {"bookid", -1}, {"type", type},    {"money", money},
                             {"remark", remark}, {"status", 1},   {"time", t},    {"createtime", t}, {"updatetime", t}};
    };
    const long long base = standin::newServerBillIds(s, 4);
    standin::Json transfer = bill(base, 2, 300, 1, "To the wallet");
    transfer["fromid"] = bank;
    transfer["targetid"] = cash;
    transfer["fromact"] = nameOf(bank);
    transfer["targetact"] = nameOf(cash);
    standin::Json spend = bill(base + 1, 0, 58.5, 1, "Dinner, \"Luigi's\"\nwith friends");
    spend["cateid"] = food;
    spend["assetid"] = card;
    spend["fromact"] = nameOf(card);
    spend["images"] = standin::Json::array({"demo_receipt_hg"});
    // The fee of 1.5 is kept beside the amount and is not part of the 58.5. The tag is one that
    // seedDemoTags creates, so that step comes earlier in seedTrialUser.
    spend["extra"] = standin::Json{{"transfee", 1.5}, {"tags", {"tdemotrip"}}};
    standin::Json imported1 = bill(base + 2, 0, 12, 40, "Imported coffee");
    imported1["cateid"] = food;
    imported1["packid"] = packId;
    standin::Json imported2 = bill(base + 3, 0, 8, 41, "Imported bus ticket");
    imported2["cateid"] = food;
    imported2["packid"] = packId;
    server.putBillsAs(uid, {transfer, spend, imported1, imported2});
    {
        // Only the transfer and the card spend are applied, because they name accounts. The
        // imported bills have none.
        std::lock_guard lock(s.mutex());
        standin::applyBill(s, uid, transfer, +1);
        standin::applyBill(s, uid, spend, +1);
    }
    standin::Record pack{std::to_string(packId), uid, -1, now - 40 * day, standin::Json()};
    // "count" and "billids" repeat what the two imported bills say and must be kept in step with
    // them. The bills lie five hours or more before the pack's time, as entries of an earlier file
    // would.
    pack.body = {{"id", packId},
                 {"name", "Earlier import"},
                 {"time", now - 40 * day},
                 {"count", 2},
                 {"info", {{"name", "earlier_bills.csv"}}},
                 {"state", "done"},
                 {"assetid", -1},
                 {"billids", {base + 2, base + 3}}};
    standin::putRecord(s, "importpack", pack);
}

// This month's budgets of the demo book (a total of 3,000, Food 800, Traffic 200) and this
// year's total, stored as budget/submitv2 stores them, so the home budget cards have figures.
void seedDemoBudgets(standin::StandinServer& server, const std::string& uid, long long now) {
    const std::time_t t = std::time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const std::string year = std::to_string(local.tm_year + 1900);
    // Built from the local calendar, with the month not padded. In March 2025 tm_year is 125 and
    // tm_mon is 2, which gives "2025,3".
    const std::string month = year + "," + std::to_string(local.tm_mon + 1);
    standin::Store& s = server.store();
    standin::ensureRecordSchema(s);
    // Type 1 is a month and 2 a year; flag 1 marks a total and 2 a single category. A total is
    // asked for with category -1, which is stored as null.
    const auto budget = [&](int type, const std::string& info, int flag, long long cateId, double money) {
        standin::Json b{{"budgetid", s.nextId("budget")},
                        {"userid", uid},
                        {"bookid", -1},
                        {"type", type},
                        {"typeinfo", info},
                        {"flag", flag},
                        {"cateid", cateId},
                        {"money", money},
                        {"createtime", now}};
        if (cateId < 0) b["cateid"] = nullptr;
        return b;
    };
    // The key joins user, book and period as text. For user u7 in March 2025 it reads
    // u7|-1|{"month":"2025,3"}, so any change in spacing or padding makes a different key.
    const std::string monthKey = uid + "|-1|" + standin::Json{{"month", month}}.dump();
    const std::string yearKey = uid + "|-1|" + standin::Json{{"year", year}}.dump();
    standin::Json monthly = standin::Json::array({budget(1, month, 1, -1, 3000)});
    // Without this test a missing category would pass -1 on, and the entry would be stored with a
    // null category like the total.
    if (const long long food = demoCategory(server, uid, "Food"); food > 0)
        monthly.push_back(budget(1, month, 2, food, 800));
    if (const long long traffic = demoCategory(server, uid, "Traffic"); traffic > 0)
        monthly.push_back(budget(1, month, 2, traffic, 200));
    standin::putRecord(s, "budget", standin::Record{monthKey, uid, -1, 0, monthly});
    // The year's total is twelve times the monthly 3000. It has a record of its own because the
    // period is part of the key.
    standin::putRecord(s, "budget",
                       standin::Record{yearKey, uid, -1, 0, standin::Json::array({budget(2, year, 1, -1, 36000)})});
}

// A trial user's accounts are seeded once per stand-in file, remembered as a record.
std::string trialAccountsStep(const std::string& uid) { return "trial_accounts_2_" + uid; }
// The demo wallet: two debit cards and a credit card, so the type chips show.
void seedDemoCards(standin::Store& s, const std::string& uid, long long now) {
    struct C {
        int type;
        const char* cardno;
        const char* bank;
        const char* owner;
        const char* remark;
    };
    // Type 1 is the credit card and 0 a debit card. One owner and one remark are empty, so the
    // list also shows cards without them.
    static const C cards[] = {{0, "6222020200112233", "Everyday Bank", "Demo User", "Salary"},
                              {1, "4392268300445566", "Everyday Bank", "Demo User", ""},
                              {0, "6217000010778899", "City Savings", "", "Rent"}};
    long long sort = 0;
    for (const C& c : cards) {
        standin::Record r;
        r.id = std::to_string(s.nextId("card"));
        r.owner = uid;
        r.sort = sort;
        // The id appears as text in the record and as a number in the body, and both must agree.
        // Each card is dated one second before the previous one, so sorting by newest first gives
        // the same order as "sort".
        r.body = standin::Json{
            {"id", std::stoll(r.id)}, {"userid", uid},    {"type", c.type},     {"cardno", c.cardno},
            {"bank", c.bank},         {"owner", c.owner}, {"remark", c.remark}, {"createtime", now - sort},
            {"sort", sort},           {"images", nullptr}};
        standin::putRecord(s, "card", r);
        ++sort;
    }
}

// A trial user's saving plan "Holiday": 52 weeks from 10 rising by 10, started five weeks back,
// with four deposits, the last with a transfer bill from the bank account to cash.
void seedDemoSaving(standin::Store& s, const std::string& uid, long long now) {
    long long bank = -1, cash = -1;
    for (const standin::Record& a : standin::listRecords(s, "asset", uid)) {
        const std::string name = a.body.value("name", std::string());
        if (name == "Cash") cash = std::stoll(a.id);
        if (bank < 0 && name.rfind("Bank", 0) == 0) bank = std::stoll(a.id);
    }
    // Goes back 35 calendar days and takes local midnight, so a clock change in between does not
    // move the start to another hour.
    const qint64 start = QDateTime::fromSecsSinceEpoch(now).date().addDays(-35).startOfDay().toSecsSinceEpoch();
    standin::Record plan{"sp" + standin::Store::randomHex(8), uid, -1,
                         static_cast<long long>(standin::listRecords(s, "saving", uid).size()), standin::Json()};
    // The first week asks for 10 and the last for 520, which makes 10 * (1 + 2 + ... + 52) =
    // 13,780 over the whole plan.
    plan.body = {{"planid", plan.id},
                 {"userid", uid},
                 {"name", "Holiday"},
                 {"mode", "weekly52"},
                 {"rule", {{"initialAmount", 10}, {"increment", 10}, {"period", 52}, {"start", start}}},
                 {"currency", nullptr},
                 {"remark", nullptr},
                 {"icon", nullptr},
                 {"color", "326beb"},
                 {"status", 1},
                 {"createtime", start},
                 {"updatetime", now}};
    // Stored before the loop, because the deposits refer to the plan by its id.
    standin::putRecord(s, "saving", plan);
    // Deposits 10, 20, 30 and 40, together 100, on days 0, 7, 14 and 21 of the plan. The week that
    // began on day 28 has none, so the plan shows an open week.
    for (int week = 0; week < 4; ++week) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(start).addDays(7 * week);
        standin::Json info = standin::Json::object();
        // The transfer needs both accounts. If one is missing, the fourth deposit is recorded like
        // the others, with an empty info object.
        if (week == 3 && bank > 0 && cash > 0)
            info = {{"images", standin::Json::array()}, {"outAssetId", bank}, {"inAssetId", cash}, {"bookId", -1}};
        standin::recordSavingDeposit(s, uid, plan.id, 10.0 * (week + 1), at.toSecsSinceEpoch(), nullptr, info);
    }
}

// A trial user's installment plan on the credit card: 1200 in 12 periods with 36 interest spread,
// started three months back, so its past bills exist and are pulled.
void seedDemoPlans(standin::StandinServer& server, const std::string& uid, long long now) {
    standin::Store& s = server.store();
    // Held until the function returns, the call to seedDemoSaving included. That function takes no
    // lock of its own and relies on this one.
    std::lock_guard lock(s.mutex());
    long long card = -1;
    for (const standin::Record& a : standin::listRecords(s, "asset", uid)) {
        if (card < 0 && a.body.value("type", 0) == 2) card = std::stoll(a.id);
    }
    auto tree = standin::categoryTreeFor(s, uid, -1, false);
    // Without a credit card or a category tree nothing further is made: this return skips the
    // saving plan and the rent task as well as the installment.
    if (card < 0 || !tree) return;
    auto category =
        s.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 ORDER BY level, sort, id LIMIT 1", {*tree});
    if (!category) return;
    // Ten in the morning local time. addMonths keeps the date valid by moving to the month's last
    // day, so 31 May goes back to the last day of February.
    const QDateTime start(QDateTime::fromSecsSinceEpoch(now).date().addMonths(-3), QTime(10, 0));
    const long long cateId = (*category)["id"].get<long long>();
    // Spread evenly, each of the 12 periods comes to 100 plus 3 interest. The category is stored
    // here as JSON text, whereas the rent task below holds it as an object; the two forms are not
    // interchangeable.
    standin::Json plan = {
        {"name", "Laptop"},
        {"assetid", card},
        {"type", 1},
        {"starttime", start.toSecsSinceEpoch()},
        {"totalcount", 12},
        {"count", 3},
        {"totalmoney", 1200},
        {"totalfee", 36},
        {"incount", 1},
        {"data",
         {{"cateid", cateId},
          {"remark", "Laptop"},
          {"feetype", "ave"},
          {"lefttype", "first"},
          {"category", standin::Json{{"id", cateId}, {"name", (*category)["name"]}, {"type", 0}}.dump()},
          {"billflag", 0},
          {"feeincount", 1}}}};
    // Passed along for the call's sake; nothing here reads it afterwards.
    standin::Json bills = standin::Json::array();
    standin::createInstallment(s, uid, plan, bills);
    seedDemoSaving(s, uid, now);

    // Rent: monthly on the 1st from the bank account, started on the 1st three months back.
    long long bank = -1;
    for (const standin::Record& a : standin::listRecords(s, "asset", uid)) {
        const std::string name = a.body.value("name", std::string());
        // Looser than the search in seedDemoSaving: "Bank" may stand anywhere in the name, but the
        // asset must be of type 1.
        if (bank < 0 && a.body.value("type", 0) == 1 && name.find("Bank") != std::string::npos) bank = std::stoll(a.id);
    }
    if (bank < 0) return;
    // Takes the highest-level expense category whose name contains "Rent" or "Hous", such as
    // "Housing". When there is none, the category of the installment is used, so the task always
    // has one.
    auto housing = s.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 AND (name LIKE '%Rent%' OR name "
                              "LIKE '%Hous%') ORDER BY level, id LIMIT 1",
                              {*tree});
    if (!housing) housing = category;
    const QDate first = QDateTime::fromSecsSinceEpoch(now).date().addMonths(-3);
    const long long rentCategory = (*housing)["id"].get<long long>();
    // The start is always the 1st, whatever today's date: on 31 May, three months back is the end
    // of February, and the day is then set to 1 February. The null end leaves the repetition open,
    // and -1 as target means that no account receives the money.
    standin::Json task = {
        {"type", 0},
        {"data",
         {{"start", QDate(first.year(), first.month(), 1).toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
          {"end", nullptr},
          {"repeat", {{"type", "month"}, {"value", {"1"}}}},
          {"cateid", rentCategory},
          {"fromid", bank},
          {"targetid", -1},
          {"remark", "Rent"},
          {"bookid", -1},
          {"money", 900},
          {"fee", 0},
          {"time", "9:0"},
          {"category", {{"id", rentCategory}, {"name", (*housing)["name"]}, {"type", 0}, {"bookid", -1}}},
          {"billflag", 0}}}};
    standin::Json taskBills = standin::Json::array();
    standin::saveRepeatTask(s, uid, task, std::nullopt, standin::textOf(s.nextId("repeattask")), taskBills);
}

} // namespace standin_demo_impl

using namespace standin_demo_impl;

// The mere presence of the record counts; its body is empty. The user id is part of the key, so
// each user is remembered separately. Changing the key text would make users already seeded look
// new.
bool trialAccountsSeeded(Store& s, const std::string& uid) {
    return getRecord(s, "trial_step", trialAccountsStep(uid)).has_value();
}

void markTrialAccounts(Store& s, const std::string& uid) {
    putRecord(s, "trial_step", Record{trialAccountsStep(uid), uid, -1, 0, Json::object()});
}

// Does not ask trialAccountsSeeded itself, so the caller has to. A second run with demo data would
// add the bills again under new ids.
void seedTrialUser(StandinServer& server, const std::string& uid, long long now, bool demoData) {
    seedTrialAccounts(server.store(), uid, now);
    markTrialAccounts(server.store(), uid);
    // Set for every trial user, with or without demo data.
    putUserConfigs(server.store(), uid, {{"baoxiaoon", 1}, {"tagon", 1}});
    if (!demoData) return;
    // The order matters in places: the plans and the export look up accounts stored beforehand,
    // and the export's card spend uses a tag made by seedDemoTags.
    seedDemoBills(server, uid, now);
    seedDemoBudgets(server, uid, now);
    seedDemoPlans(server, uid, now);
    seedDemoStatistics(server, uid, now);
    seedDemoTags(server, uid, now);
    seedDemoExport(server, uid, now);
    seedDemoCards(server.store(), uid, now);
}

} // namespace standin
