/*
 * Puts raw HTTP routes on the server: one that takes in batches of app log records, and a set of
 * GET pages answered from fixed strings. The log handler checks the query, the headers, the body
 * and then the records, in that order, and touches the store only once the whole batch has passed.
 * Small helpers decide whether a record has the required shape and build the JSON failure reply.
 * The GET handlers ignore both the request and the store.
 */
#include "standin_routes.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <regex>

namespace standin {

namespace routes_logs_impl {

bool isUuid(const std::string& s) {
    // Compiled once, at the first call. Both letter cases of the hex digits match, but braces,
    // missing hyphens and surrounding spaces do not.
    static const std::regex re("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(s, re);
}

// What one App Center log record must hold.
bool isLogRecord(const Json& log) {
    if (!log.is_object()) return false;
    // Only presence and kind are tested: a number under "timestamp" refuses the record, while a
    // string that is not a date passes.
    for (const char* key : {"type", "timestamp", "appLaunchTimestamp", "id", "processId", "processName", "userId"}) {
        auto it = log.find(key);
        if (it == log.end() || !it->is_string()) return false;
    }
    // Keys beyond those named here are allowed, at the top level and in the device, and are stored
    // with the record.
    auto device = log.find("device");
    if (device == log.end() || !device->is_object()) return false;
    for (const char* key : {"appVersion", "appBuild", "sdkName", "sdkVersion", "appNamespace"}) {
        auto it = device->find(key);
        if (it == device->end() || !it->is_string()) return false;
    }
    auto fatal = log.find("fatal");
    // The order matters: the iterator is compared with end() before it is used, and log["id"] on a
    // const value needs the key to exist, which the first loop has made sure of.
    return fatal != log.end() && fatal->is_boolean() && isUuid(log["id"].get<std::string>());
}

// The reason travels as the message next to the HTTP status; dump() does the JSON escaping.
RawReply refuse(int status, const std::string& why) {
    return RawReply{status, "application/json", Json{{"status", "Failure"}, {"message", why}}.dump()};
}

} // namespace routes_logs_impl

void registerLogRoutes(StandinServer& server) {
    using namespace routes_logs_impl;
    // The handler runs after this function has returned, so it keeps a copy of this pointer; the
    // server must outlive its routes.
    StandinServer* srv = &server;

    // App Center's log ingestion.
    server.addRawRoute("POST", "logs", [srv](const RecordedRequest& r, Store& store) {
        auto version = r.query.find("Api-Version");
        if (version == r.query.end() || version->second != "1.0.0") return refuse(400, "Api-Version");
        const std::string secret = srv->appCenterSecret();
        // Without the test for an empty secret, an empty header value would equal a secret that
        // was never set.
        if (secret.empty() || r.header("app-secret") != secret) return refuse(401, "app-secret");
        if (!isUuid(r.header("install-id"))) return refuse(401, "install-id");
        // rfind with position 0 is a starts-with test, so "application/json; charset=utf-8" passes
        // too.
        if (r.header("content-type").rfind("application/json", 0) != 0) return refuse(415, "Content-Type");
        Json body = json_input::parse(r.body, "stand-in log");
        // The kind tests come before body["logs"], because operator[] on a non-const object would
        // insert a missing key. An empty list is refused as well.
        if (body.is_discarded() || !body.is_object() || !body.contains("logs") || !body["logs"].is_array() ||
            body["logs"].empty())
            return refuse(400, "logs");
        // The batch is checked as a whole before the first insert: if the third of three records
        // is bad, none of them is stored.
        for (const Json& log : body["logs"]) {
            if (!isLogRecord(log)) return refuse(400, "log record");
        }
        // The table is made by the first valid batch, so code that reads it must allow for its
        // absence.
        store.exec("CREATE TABLE IF NOT EXISTS appcenter_logs (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
        // Rows get their own number and the record's "id" is not compared with earlier ones, so a
        // batch sent twice is stored twice.
        for (const Json& log : body["logs"])
            store.run("INSERT INTO appcenter_logs(body) VALUES(?)", {log.dump()});
        return RawReply{200, "application/json", Json{{"status", "Success"}}.dump()};
    });

    server.addRawRoute("GET", "change-log/change_log_pc.html", [](const RecordedRequest&, Store&) {
        return RawReply{200, "text/html; charset=utf-8",
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zelvo</title></head>"
                        "<body><h1>Zelvo 4.3.6</h1><p>Faster start-up, crash reports and in-app links.</p>"
                        "</body></html>"};
    });
    server.addRawRoute("GET", "change-log/change_log_androidhd.html", [](const RecordedRequest&, Store&) {
        return RawReply{200, "text/html; charset=utf-8",
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zelvo</title></head>"
                        "<body><h1>Zelvo for Android tablets</h1><p>The tablet layout with two panes.</p>"
                        "</body></html>"};
    });
    // The user guide: the front page of the help host.
    server.addRawRoute("GET", "index.html", [](const RecordedRequest&, Store&) {
        return RawReply{200, "text/html; charset=utf-8",
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zelvo user guide</title></head>"
                        "<body><h1>User guide</h1><p>Record a bill with the + button; the settings turn modules "
                        "such as assets, reimbursements and tags on or off.</p></body></html>"};
    });
    // The proxy test of the labs page: a bare GET without the signed envelope of ordinary calls.
    server.addRawRoute("GET", "clientweb/currencylist", [](const RecordedRequest&, Store&) {
        return RawReply{200, "application/json", Json{{"c", 0}, {"data", Json::array({"CNY", "USD", "EUR"})}}.dump()};
    });
    // The help page of the budgets.
    server.addRawRoute("GET", "budget.html", [](const RecordedRequest&, Store&) {
        return RawReply{200, "text/html; charset=utf-8",
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Budgets</title></head>"
                        "<body><h1>Budgets</h1><p>Set a total budget and category budgets for a month or a year. "
                        "A monthly budget is copied to the next month until you change it. The total is at least "
                        "the sum of the category budgets; when it equals that sum only spending in those "
                        "categories counts.</p></body></html>"};
    });
    // The help page of the bill flags.
    server.addRawRoute("GET", "ji-zhang-jie-mian/not_include.html", [](const RecordedRequest&, Store&) {
        return RawReply{200, "text/html; charset=utf-8",
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bill Mark</title></head>"
                        "<body><h1>Bill Mark</h1><p>A bill excluded from income and expense is left out of the "
                        "totals; a bill excluded from budget is left out of the budgets.</p></body></html>"};
    });
}

} // namespace standin
