// zelvo-standin: the stand-in of the Zelvo servers for a local trial.
//   zelvo-standin [--port N] [--db FILE] [--user-file FILE] [--port-file FILE] [--config-doc FILE] [--demo-data 1]
// --config-doc: the remote configuration document served at GET hopsa/zv.json; "@BASE@" in it
// becomes the stand-in's own address ("http://127.0.0.1:<port>/").
// --demo-data 1: new accounts also get about three months of bills, an installment plan on the
// card ("Laptop"), a monthly rent from the bank ("Rent") and the home two banners (the second for
// the signed-in demo user, opening a seeded feedback by link).
// Accounts come as lines "ACCOUNT:PASSWORD" from the file or from ZELVO_STANDIN_USERS, never
// from the command line, where every user of the machine can read them.
#include "standin_demo.h"
#include "standin_feedback.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_server.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <QtCore/QCoreApplication>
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
    // The feedback project's key and secret, handed over the same way.
    if (qEnvironmentVariableIsSet("ZELVO_STANDIN_PELLORA_KEY"))
        standin::setPelloraKeys(server.store(), qEnvironmentVariable("ZELVO_STANDIN_PELLORA_KEY").toStdString(),
                                qEnvironmentVariable("ZELVO_STANDIN_PELLORA_SECRET").toStdString());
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
            standin::seedTrialUser(server, uid, static_cast<long long>(std::time(nullptr)), demoData);
        }
    }
    // Trial users of an older file had three accounts no bill moved: they get the accounts with
    // their bills instead.
    for (const auto& [account, password] : users) {
        const auto row = server.store().queryOne("SELECT uid FROM users WHERE account=?", {account});
        if (!row) continue;
        const std::string uid = (*row)["uid"].get<std::string>();
        if (standin::trialAccountsSeeded(server.store(), uid)) continue;
        for (const standin::Record& r : standin::listRecords(server.store(), "asset", uid)) {
            if (!r.body.contains("icon")) standin::deleteRecord(server.store(), "asset", r.id);
        }
        standin::seedTrialAccounts(server.store(), uid, static_cast<long long>(std::time(nullptr)));
        standin::markTrialAccounts(server.store(), uid);
    }
    // Asset records of the trial users, old files included.
    for (const auto& [account, password] : users) {
        if (const auto row = server.store().queryOne("SELECT uid FROM users WHERE account=?", {account}))
            standin::seedTrialAssetRecords(server.store(), (*row)["uid"].get<std::string>(),
                                           static_cast<long long>(std::time(nullptr)));
    }
    if (demoData && !users.empty()) {
        // The feedback board, once per file, with one record of the first user's own.
        if (const auto row = server.store().queryOne("SELECT uid FROM users WHERE account=?", {users.front().first})) {
            const std::string& account = users.front().first;
            standin::seedDemoFeedback(server.store(), (*row)["uid"].get<std::string>(),
                                      account.substr(0, account.find('@')),
                                      static_cast<long long>(std::time(nullptr)) * 1000);
        }
    }
    if (demoData) {
        // The filing number the settings show in Chinese.
        standin::Json configs = server.clientConfigs();
        configs["app_beian"] = "京ICP备00000000号-1A";
        server.setClientConfigs(configs);
        // The home's announcement banner, valid for a year from each start.
        const long long now = static_cast<long long>(std::time(nullptr));
        standin::setHomeActivity(server.store(),
                                 {{"id", "demo_welcome"},
                                  {"title", "Welcome to the Zelvo trial: your bills sync with this stand-in"},
                                  {"gototitle", "View"},
                                  {"goto", server.baseUrl() + "change-log/change_log_pc.html"},
                                  {"start", now - 60},
                                  {"end", now + 365 * 86'400}});
        // Signed in, the demo user is shown a second one that opens a seeded feedback by link.
        if (!users.empty()) {
            if (const auto row =
                    server.store().queryOne("SELECT uid FROM users WHERE account=?", {users.front().first})) {
                standin::setHomeActivity(server.store(),
                                         {{"id", "demo_feedback"},
                                          {"title", "Tell us what you think: read the board's busiest thread"},
                                          {"gototitle", "Open"},
                                          {"goto", "zvgoto://x/feedback?id=fb_demo_board"},
                                          {"start", now - 60},
                                          {"end", now + 365 * 86'400}},
                                         (*row)["uid"].get<std::string>());
            }
        }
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
