#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace standin {

namespace routes_client_impl {

Json userConfigs(Store& s, const std::string& uid) {
    auto r = getRecord(s, "userconfig", uid);
    return r ? r->body : Json::object();
}

// Whether the caller's configuration version is older than the stand-in's.
bool configsNewer(const Json& configs, const std::string& callerVersion) {
    const auto it = configs.find("version");
    // A configuration without a numeric version can't be compared, so it counts as newer and is
    // sent. The same goes for caller text with no leading digits. With version 8 here, "7" gets
    // the configuration and "8" does not.
    if (it == configs.end() || !it->is_number()) return true;
    char* end = nullptr;
    const long long v = std::strtoll(callerVersion.c_str(), &end, 10);
    if (end == callerVersion.c_str()) return true;
    return v < it->get<long long>();
}

} // namespace routes_client_impl

void setHomeActivity(Store& s, const Json& activity, const std::string& userId) {
    ensureRecordSchema(s);
    const std::string id = userId.empty() ? std::string("home") : "home:" + userId;
    // A null activity removes the record instead of storing null, so active/home falls back from
    // the user's own entry to the shared "home" one, and from that to an empty object.
    if (activity.is_null())
        deleteRecord(s, "activity", id);
    else
        putRecord(s, "activity", Record{id, userId, -1, 0, activity});
}

void registerClientRoutes(StandinServer& server) {
    registerCrossPlatformPictures(server);
    using namespace routes_client_impl;
    ensureRecordSchema(server.store());

    server.addRoute("client/init", false, [srv = &server](Call& c, Store& s) {
        Json data = Json::object();
        const Json configs = srv->clientConfigs();
        if (configsNewer(configs, c.str("v", "-1"))) data["configs"] = configs;
        if (!c.userId.empty()) {
            data["userinfo"] = userJson(s, c.userId);
            data["userconfigs"] = userConfigs(s, c.userId);
        }
        return Reply::ok(data);
    });

    server.addRoute("active/home", false, [](Call& c, Store& s) {
        // A signed-in user's own announcement comes before the one for everybody.
        std::optional<Record> r;
        if (!c.userId.empty()) r = getRecord(s, "activity", "home:" + c.userId);
        if (!r) r = getRecord(s, "activity", "home");
        return Reply::ok(r ? r->body : Json::object());
    });

    server.addRoute("client/log", false, [srv = &server](Call& c, Store& s) {
        Record r;
        // A fresh random id makes each log call add a record rather than replace an earlier one.
        r.id = Store::randomHex(8);
        r.owner = c.userId;
        r.sort = nowSeconds();
        r.body = Json{{"did", c.str("did")},
                      {"v", c.field("v") ? Json(c.str("v")) : Json(nullptr)},
                      {"json", c.json("json").value_or(Json(nullptr))},
                      {"uid", c.field("uid") ? Json(c.str("uid")) : Json(nullptr)}};
        putRecord(s, "clientlog", r);
        Json data = Json::object();
        // The key is left out when no setting exists, so the client can tell "not set" from false.
        if (auto enable = srv->clientLogEnable()) data["enable"] = *enable;
        return Reply::ok(data);
    });

    server.addRoute("user/updateconfig", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        Json configs = userConfigs(s, c.userId);
        // The merge is shallow: stored {"a":1,"b":{"x":1}} with v {"b":{"y":2}} becomes
        // {"a":1,"b":{"y":2}}. Keys not sent survive, and a null value is stored as null rather
        // than removing its key.
        for (auto it = v->begin(); it != v->end(); ++it)
            configs[it.key()] = it.value();
        putRecord(s, "userconfig", Record{c.userId, c.userId, -1, 0, configs});
        return Reply::ok();
    });

    server.addRoute("autorecord/shortcuts", true, [](Call& c, Store&) {
        return Reply::ok(
            Json{{"url", "https://shortcuts.zelvo.invalid/install?u=" + c.userId}, {"startAt", nowSeconds()}});
    });
    // The automatic-recording help page and the two guide videos (small pages in their place).
    const std::pair<const char*, const char*> pages[] = {
        {"auto/zelvo_auto_ios.html",
         "<h1>Auto Record</h1><p>A payment tool hands Zelvo one JSON payload; Zelvo saves it as a bill with its "
         "account moves. On a desktop: <code>zelvo --auto-record '{\"amount\":12.5,\"cateLevel1Id\":3}'</code>."
         "</p>"},
        {"app/shortcuts_double_tapv5.mp4", "<h1>Video: back tap</h1><p>The guide video of the back tap.</p>"},
        {"app/shortcuts_action_buttonv5.mp4", "<h1>Video: action button</h1><p>The guide video of the action "
                                              "button.</p>"}};
    for (const auto& [path, body] : pages) {
        const std::string html = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Auto "
                                             "Record</title></head><body>") +
                                 body + "</body></html>";
        // The page text is captured by value because the loop's string is gone by the time a
        // request arrives.
        server.addRawRoute("GET", path, [html](const RecordedRequest&, Store&) {
            return RawReply{200, "text/html; charset=utf-8", html};
        });
    }
}

} // namespace standin
