// zelvo-standin: the stand-in of the Zelvo servers for a local trial.
//   zelvo-standin [--port N] [--db FILE] [--user-file FILE] [--port-file FILE] [--config-doc FILE] [--demo-data 1]
// --config-doc: the remote configuration document served at GET hopsa/zv.json; "@BASE@" in it
// becomes the stand-in's own address ("http://127.0.0.1:<port>/").
// --demo-data 1: new accounts also get about three months of bills, an installment plan on the
// card ("Laptop") and the home a banner.
// Accounts come as lines "ACCOUNT:PASSWORD" from the file or from ZELVO_STANDIN_USERS, never
// from the command line, where every user of the machine can read them.
#include "plan_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_server.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace main_impl {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

void addUsers(std::vector<std::pair<std::string, std::string>>& users, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const auto colon = line.find(':');
        if (colon != std::string::npos) users.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        start = end + 1;
    }
}

// About three months of spending and income for a new trial user, newest today.
// The id of a category of the user's own tree by its name; -1 when none has it.
long long demoCategory(standin::StandinServer& server, const std::string& uid, const char* name) {
    const std::optional<std::string> tree = standin::categoryTreeFor(server.store(), uid, -1, false);
    if (!tree) return -1;
    const auto row = server.store().queryOne("SELECT id FROM categories WHERE tree=? AND name=?", {*tree, name});
    return row ? (*row)["id"].get<long long>() : -1;
}

// The demo bills carry categories of the seeded tree, sub-categories among them, so the
// statistics have rows.
void seedDemoBills(standin::StandinServer& server, const std::string& uid, long long now) {
    static const char* const remarks[] = {"Breakfast", "Lunch", "Groceries", "Bus", "Coffee", "Dinner", "Books"};
    static const char* const categories[] = {"Breakfast", "Lunch", "Shopping", "Bus", "Food", "Dinner", "Shopping"};
    long long cateIds[7];
    for (int i = 0; i < 7; ++i)
        cateIds[i] = demoCategory(server, uid, categories[i]);
    const long long salary = demoCategory(server, uid, "Salary");
    std::vector<standin::Json> bills;
    const long long day = 86'400;
    const long long today = now - now % day;
    for (int d = 0; d < 92; ++d) {
        const long long base = today - d * day;
        for (int k = 0; k < 2; ++k) {
            const long long t = base + 8 * 3600 + k * 4 * 3600;
            if (t > now) continue;
            const double money = 5 + ((d * 7 + k * 13) % 40) + ((d + k) % 4) * 0.25;
            bills.push_back(standin::Json{{"id", 9'000'000 + d * 10 + k},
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
        if (d % 30 == 3)
            bills.push_back(standin::Json{{"id", 9'000'000 + d * 10 + 9},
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

// This month's budgets of the demo book (a total of 3,000, Food 800, Traffic 200) and this
// year's total, stored as budget/submitv2 stores them, so the home budget cards have figures.
void seedDemoBudgets(standin::StandinServer& server, const std::string& uid, long long now) {
    const std::time_t t = std::time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const std::string year = std::to_string(local.tm_year + 1900);
    const std::string month = year + "," + std::to_string(local.tm_mon + 1);
    standin::Store& s = server.store();
    standin::ensureRecordSchema(s);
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
    const std::string monthKey = uid + "|-1|" + standin::Json{{"month", month}}.dump();
    const std::string yearKey = uid + "|-1|" + standin::Json{{"year", year}}.dump();
    standin::Json monthly = standin::Json::array({budget(1, month, 1, -1, 3000)});
    if (const long long food = demoCategory(server, uid, "Food"); food > 0)
        monthly.push_back(budget(1, month, 2, food, 800));
    if (const long long traffic = demoCategory(server, uid, "Traffic"); traffic > 0)
        monthly.push_back(budget(1, month, 2, traffic, 200));
    standin::putRecord(s, "budget", standin::Record{monthKey, uid, -1, 0, monthly});
    standin::putRecord(s, "budget",
                       standin::Record{yearKey, uid, -1, 0, standin::Json::array({budget(2, year, 1, -1, 36000)})});
}

// A trial user's accounts are seeded once per stand-in file, remembered as a record.
std::string trialAccountsStep(const std::string& uid) { return "trial_accounts_2_" + uid; }
void markTrialAccounts(standin::Store& s, const std::string& uid) {
    standin::putRecord(s, "trial_step", standin::Record{trialAccountsStep(uid), uid, -1, 0, standin::Json::object()});
}

// A trial user's installment plan on the credit card: 1200 in 12 periods with 36 interest spread,
// started three months back, so its past bills exist and are pulled.
void seedDemoPlans(standin::StandinServer& server, const std::string& uid, long long now) {
    standin::Store& s = server.store();
    std::lock_guard lock(s.mutex());
    long long card = -1;
    for (const standin::Record& a : standin::listRecords(s, "asset", uid)) {
        if (card < 0 && a.body.value("type", 0) == 2) card = std::stoll(a.id);
    }
    auto tree = standin::categoryTreeFor(s, uid, -1, false);
    if (card < 0 || !tree) return;
    auto category =
        s.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 ORDER BY level, sort, id LIMIT 1", {*tree});
    if (!category) return;
    const QDateTime start(QDateTime::fromSecsSinceEpoch(now).date().addMonths(-3), QTime(10, 0));
    const long long cateId = (*category)["id"].get<long long>();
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
    standin::Json bills = standin::Json::array();
    standin::createInstallment(s, uid, plan, bills);
}

} // namespace main_impl

using namespace main_impl;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    standin::StandinServer::Options options;
    options.logRequests = true;
    std::string portFile;
    std::string configDocFile;
    std::vector<std::pair<std::string, std::string>> users;
    bool demoData = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--port")
            options.port = std::atoi(value.c_str());
        else if (key == "--db")
            options.dbPath = value;
        else if (key == "--port-file")
            portFile = value;
        else if (key == "--config-doc")
            configDocFile = value;
        else if (key == "--demo-data")
            demoData = value == "1";
        else if (key == "--user-file") {
            QFile f(QString::fromStdString(value));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", value.c_str());
                return 2;
            }
            addUsers(users, f.readAll().toStdString());
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    addUsers(users, qEnvironmentVariable("ZELVO_STANDIN_USERS").toStdString());
    standin::StandinServer server(options);
    // App Center's ingestion takes the app secret handed over in the environment.
    server.setAppCenterSecret(qEnvironmentVariable("ZELVO_STANDIN_APPCENTER_SECRET").toStdString());
    const int port = server.start();
    if (port <= 0) {
        std::fprintf(stderr, "zelvo-standin: cannot listen\n");
        return 1;
    }
    if (!configDocFile.empty()) {
        QFile f(QString::fromStdString(configDocFile));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", configDocFile.c_str());
            return 2;
        }
        std::string text = f.readAll().toStdString();
        const std::string mark = "@BASE@";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), server.baseUrl());
        const standin::Json doc = json_input::parse(text, "configuration document");
        if (doc.is_discarded() || !doc.is_object()) {
            std::fprintf(stderr, "%s is not a JSON object\n", configDocFile.c_str());
            return 2;
        }
        server.setConfigDocument("hopsa/zv.json", doc);
    }
    for (const auto& [account, password] : users) {
        if (!server.store().queryOne("SELECT uid FROM users WHERE account=?", {account})) {
            const std::string uid = server.addUser(account, password);
            // A trial user starts with a cash, a bank and a credit-card account and the
            // reimbursement and tag switches on.
            const long long now = static_cast<long long>(std::time(nullptr));
            standin::seedTrialAccounts(server.store(), uid, now);
            markTrialAccounts(server.store(), uid);
            standin::putUserConfigs(server.store(), uid, {{"baoxiaoon", 1}, {"tagon", 1}});
            if (demoData) {
                seedDemoBills(server, uid, now);
                seedDemoBudgets(server, uid, now);
                seedDemoPlans(server, uid, now);
            }
        }
    }
    // Trial users of an older file had three accounts no bill moved: they get the accounts with
    // their bills instead.
    for (const auto& [account, password] : users) {
        const auto row = server.store().queryOne("SELECT uid FROM users WHERE account=?", {account});
        if (!row) continue;
        const std::string uid = (*row)["uid"].get<std::string>();
        if (standin::getRecord(server.store(), "trial_step", trialAccountsStep(uid))) continue;
        for (const standin::Record& r : standin::listRecords(server.store(), "asset", uid)) {
            if (!r.body.contains("icon")) standin::deleteRecord(server.store(), "asset", r.id);
        }
        standin::seedTrialAccounts(server.store(), uid, static_cast<long long>(std::time(nullptr)));
        markTrialAccounts(server.store(), uid);
    }
    if (demoData) {
        // The home's announcement banner, valid for a year from each start.
        const long long now = static_cast<long long>(std::time(nullptr));
        standin::setHomeActivity(server.store(),
                                 {{"id", "demo_welcome"},
                                  {"title", "Welcome to the Zelvo trial: your bills sync with this stand-in"},
                                  {"gototitle", "View"},
                                  {"goto", server.baseUrl() + "change-log/change_log_pc.html"},
                                  {"start", now - 60},
                                  {"end", now + 365 * 86'400}});
    }
    if (!portFile.empty()) {
        QFile f(QString::fromStdString(portFile));
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::number(port));
    }
    std::printf("zelvo-standin listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
