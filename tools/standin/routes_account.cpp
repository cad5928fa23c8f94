#include "standin_routes.h"
#include "standin_signing.h"
#include "standin_store.h"

#include "core/clock.h"

#include <atomic>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <chrono>

namespace standin {

namespace routes_account_impl {

void ensureAccountSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS users (uid TEXT PRIMARY KEY, account TEXT UNIQUE NOT NULL, "
           "salt TEXT NOT NULL, pwhash TEXT NOT NULL, name TEXT, avatar TEXT, time INTEGER, platform INTEGER)");
    s.exec("CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, uid TEXT NOT NULL, created INTEGER DEFAULT 0)");
    // Files of an earlier stand-in lack the moment a token was made; their tokens count as expired.
    bool hasCreated = false;
    for (const Json& c : s.query("PRAGMA table_info(tokens)", {}))
        hasCreated = hasCreated || c["name"] == "created";
    if (!hasCreated) s.exec("ALTER TABLE tokens ADD COLUMN created INTEGER DEFAULT 0");
}

constexpr long long kTokenLifeSeconds = 30LL * 86'400;
constexpr int kIterations = 20'000;

// The server keeps only a slow salted digest (PBKDF2-HMAC-SHA-256) of what the client sends
// (itself an MD5 of the password): "pbkdf2$<iterations>$<hex>".
std::string storedHash(const std::string& salt, const std::string& passwordMd5, int iterations = kIterations) {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(passwordMd5.data(), int(passwordMd5.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                      int(salt.size()), iterations, EVP_sha256(), int(sizeof out), out);
    static const char* hex = "0123456789abcdef";
    std::string text = "pbkdf2$" + std::to_string(iterations) + "$";
    for (unsigned char b : out) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

// Whether the password matches the stored digest; a digest of an earlier stand-in (a plain
// salted MD5) still matches and is then stored in the slow form.
bool passwordMatches(Store& s, const Json& row, const std::string& passwordMd5) {
    const std::string salt = row["salt"].get<std::string>();
    const std::string stored = row["pwhash"].get<std::string>();
    std::string expected;
    if (stored.rfind("pbkdf2$", 0) == 0) {
        const size_t at = stored.find('$', 7);
        int iterations = 0;
        try {
            iterations = std::stoi(stored.substr(7, at - 7));
        } catch (...) {
            return false;
        }
        if (iterations < 1 || iterations > 10'000'000) return false;
        expected = storedHash(salt, passwordMd5, iterations);
    } else {
        expected = md5Hex(salt + ":" + passwordMd5);
    }
    if (expected.size() != stored.size() || CRYPTO_memcmp(expected.data(), stored.data(), stored.size()) != 0)
        return false;
    if (stored.rfind("pbkdf2$", 0) != 0)
        s.run("UPDATE users SET pwhash=? WHERE uid=?", {storedHash(salt, passwordMd5), row["uid"]});
    return true;
}

} // namespace routes_account_impl

using namespace routes_account_impl;

namespace routes_account_impl {
std::atomic<bool> g_clockSet{false};
std::atomic<long long> g_clockMs{0};
} // namespace routes_account_impl

using namespace routes_account_impl;

long long nowMs() {
    using namespace routes_account_impl;
    return g_clockSet ? g_clockMs.load() : Clock::nowMs();
}

long long nowSeconds() { return nowMs() / 1000; }

void setServerClockMs(std::optional<long long> ms) {
    using namespace routes_account_impl;
    g_clockMs = ms.value_or(0);
    g_clockSet = ms.has_value();
}

std::string createUser(Store& store, const std::string& account, const std::string& passwordMd5,
                       const std::string& name) {
    ensureAccountSchema(store);
    const std::string uid = "u" + std::to_string(store.nextId("user"));
    const std::string salt = Store::randomHex(8);
    const int platform = account.find('@') != std::string::npos ? 6 : 2;
    store.run(
        "INSERT INTO users(uid, account, salt, pwhash, name, time, platform) VALUES(?,?,?,?,?,?,?)",
        {uid, account, salt, storedHash(salt, passwordMd5), name.empty() ? account : name, nowSeconds(), platform});
    return uid;
}

std::string createToken(Store& store, const std::string& userId) {
    ensureAccountSchema(store);
    const std::string token = Store::randomHex(24);
    store.run("INSERT INTO tokens(token, uid, created) VALUES(?,?,?)", {token, userId, nowSeconds()});
    return token;
}

std::string userForToken(Store& store, const std::string& token) {
    ensureAccountSchema(store);
    auto row =
        store.queryOne("SELECT uid FROM tokens WHERE token=? AND created>?", {token, nowSeconds() - kTokenLifeSeconds});
    return row ? (*row)["uid"].get<std::string>() : std::string();
}

Json userJson(Store& store, const std::string& userId) {
    auto row = store.queryOne("SELECT * FROM users WHERE uid=?", {userId});
    if (!row) return nullptr;
    Json& r = *row;
    const std::string account = r["account"].get<std::string>();
    const bool email = account.find('@') != std::string::npos;
    return Json{{"id", userId},
                {"name", r["name"]},
                {"avatar", r["avatar"]},
                {"phone", email ? Json(nullptr) : Json(account)},
                {"email", email ? Json(account) : Json(nullptr)},
                {"headerimg", nullptr},
                {"time", r["time"]},
                {"platform", r["platform"]},
                {"weixinid", nullptr},
                {"appleid", nullptr}};
}

void registerAccountRoutes(StandinServer& server) {
    ensureAccountSchema(server.store());

    // account/login: v = account, pwd = MD5 of the password.
    server.addRoute("account/login", false, [](Call& c, Store& s) {
        const std::string account = c.str("v");
        const std::string pwd = c.str("pwd");
        auto row = s.queryOne("SELECT uid, salt, pwhash FROM users WHERE account=?", {account});
        if (account.empty() || pwd.empty() || !row || !passwordMatches(s, *row, pwd)) {
            return Reply::error(10001, "Wrong account or password");
        }
        const std::string uid = (*row)["uid"].get<std::string>();
        Json data = Json::object();
        data["user"] = userJson(s, uid);
        data["token"] = createToken(s, uid);
        return Reply::ok(std::move(data));
    });
}

} // namespace standin
