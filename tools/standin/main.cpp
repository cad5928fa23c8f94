// zelvo-standin: the stand-in of the Zelvo servers for a local trial.
//   zelvo-standin [--port N] [--db FILE] [--user ACCOUNT:PASSWORD] [--port-file FILE]
#include "standin_server.h"
#include "standin_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    standin::StandinServer::Options options;
    options.logRequests = true;
    std::string portFile;
    std::vector<std::pair<std::string, std::string>> users;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--port")
            options.port = std::atoi(value.c_str());
        else if (key == "--db")
            options.dbPath = value;
        else if (key == "--port-file")
            portFile = value;
        else if (key == "--user") {
            const auto colon = value.find(':');
            if (colon != std::string::npos) users.emplace_back(value.substr(0, colon), value.substr(colon + 1));
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    standin::StandinServer server(options);
    const int port = server.start();
    if (port <= 0) {
        std::fprintf(stderr, "zelvo-standin: cannot listen\n");
        return 1;
    }
    for (const auto& [account, password] : users) {
        if (!server.store().queryOne("SELECT uid FROM users WHERE account=?", {account})) {
            server.addUser(account, password);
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
