#include "standin_accounts.h"
#include "standin_routes.h"
#include "standin_signing.h"
#include "standin_store.h"

#include "utils/clock.h"

#include <atomic>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>

#include <algorithm>

namespace standin {

namespace routes_account_impl {

bool hasColumn(Store& s, const std::string& table, const std::string& column) {
    for (const Json& c : s.query("PRAGMA table_info(" + table + ")", {}))
        if (c["name"] == column) return true;
    return false;
}

// SQLite has no "add column if missing", so the check comes first and makes the upgrade
// repeatable.
void addColumn(Store& s, const std::string& table, const std::string& column, const std::string& type) {
    if (!hasColumn(s, table, column)) s.exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + type);
}

// 2,592,000 seconds, the same unit as tokens.created, which userForToken compares it with.
constexpr long long kTokenLifeSeconds = 30LL * 86'400;
// The count is written into each digest, so changing it affects new digests only; stored ones are
// checked with their own count.
constexpr int kIterations = 20'000;

// The server keeps only a slow salted digest (PBKDF2-HMAC-SHA-256) of what the client sends
// (itself an MD5 of the password): "pbkdf2$<iterations>$<hex>".
std::string storedHash(const std::string& salt, const std::string& passwordMd5, int iterations = kIterations) {
    // SHA-256 gives 32 bytes, which become 64 hex digits in the text.
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(passwordMd5.data(), int(passwordMd5.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                      int(salt.size()), iterations, EVP_sha256(), int(sizeof out), out);
    static const char* hex = "0123456789abcdef";
    std::string text = "pbkdf2$" + std::to_string(iterations) + "$";
    // High half first, in lower case: the byte 0xA7 becomes "a7". The digest is compared as text,
    // so this form must stay the same.
    for (unsigned char b : out) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

// While the flag is up, nowMs() answers the fixed time below instead of the real clock.
std::atomic<bool> g_clockSet{false};
std::atomic<long long> g_clockMs{0};

} // namespace routes_account_impl

void ensureAccountSchema(Store& s) {
    using namespace routes_account_impl;
    // Every signed-in call passes here: the column checks run once per file.
    if (s.schemaStepDone("accounts")) return;
    // account is unique over deleted rows too, which is why deleting a user has to rename it.
    s.exec("CREATE TABLE IF NOT EXISTS users (uid TEXT PRIMARY KEY, account TEXT UNIQUE NOT NULL, "
           "salt TEXT NOT NULL, pwhash TEXT NOT NULL, name TEXT, avatar TEXT, time INTEGER, platform INTEGER)");
    s.exec("CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, uid TEXT NOT NULL, created INTEGER DEFAULT 0)");
    // Files of an earlier stand-in lack the moment a token was made; their tokens count as expired.
    addColumn(s, "tokens", "created", "INTEGER DEFAULT 0");
    // Upgrades in place: the login methods of a user, whether it was deleted, its gender, and
    // the sign-in record each token belongs to.
    const bool upgrading = !hasColumn(s, "users", "email");
    addColumn(s, "users", "phone", "TEXT");
    addColumn(s, "users", "email", "TEXT");
    addColumn(s, "users", "wxid", "TEXT");
    addColumn(s, "users", "appleid", "TEXT");
    addColumn(s, "users", "gender", "TEXT");
    addColumn(s, "users", "deleted", "INTEGER DEFAULT 0");
    // Runs only when the email column was missing before the lines above. Repeating it later would
    // bring back addresses and numbers that users have since unbound or replaced. In a new file
    // the table is still empty and nothing changes.
    if (upgrading) {
        s.exec("UPDATE users SET email=account WHERE instr(account,'@')>0");
        s.exec("UPDATE users SET phone=account WHERE instr(account,'@')=0");
    }
    addColumn(s, "tokens", "recid", "INTEGER DEFAULT 0");
    s.exec("CREATE TABLE IF NOT EXISTS loginrecords (id INTEGER PRIMARY KEY, uid TEXT NOT NULL, deviceid TEXT, "
           "name TEXT, time INTEGER)");
    // The key allows one code per account and purpose, so a newer code replaces the older one,
    // while mailbox below keeps each code that was issued.
    s.exec("CREATE TABLE IF NOT EXISTS verifycodes (account TEXT NOT NULL, type INTEGER NOT NULL, code TEXT NOT NULL, "
           "expires INTEGER NOT NULL, PRIMARY KEY(account, type))");
    s.exec("CREATE TABLE IF NOT EXISTS mailbox (id INTEGER PRIMARY KEY, account TEXT NOT NULL, code TEXT NOT NULL, "
           "type INTEGER, time INTEGER)");
    s.exec("CREATE TABLE IF NOT EXISTS wxcodes (code TEXT PRIMARY KEY, openid TEXT NOT NULL, nickname TEXT, "
           "expires INTEGER NOT NULL, web INTEGER DEFAULT 1)");
    s.exec("CREATE TABLE IF NOT EXISTS wxrelay (state TEXT PRIMARY KEY, code TEXT NOT NULL, time INTEGER)");
    // Weibo: the id of a Weibo-registered user, the relay's answers and the access tokens it got.
    addColumn(s, "users", "wbid", "TEXT");
    s.exec("CREATE TABLE IF NOT EXISTS wbrelay (state TEXT PRIMARY KEY, wbuid TEXT, token TEXT, error TEXT, "
           "time INTEGER)");
    s.exec("CREATE TABLE IF NOT EXISTS wbcodes (code TEXT PRIMARY KEY, wbuid TEXT NOT NULL, expires INTEGER)");
    s.exec("CREATE TABLE IF NOT EXISTS wbtokens (token TEXT PRIMARY KEY, wbuid TEXT NOT NULL, expires INTEGER)");
    // Marked last, since from then on the early return above skips all of these statements for
    // this file.
    s.markSchemaStep("accounts");
}

long long nowMs() {
    using namespace routes_account_impl;
    return g_clockSet ? g_clockMs.load() : Clock::nowMs();
}

long long nowSeconds() { return nowMs() / 1000; }

// None goes back to the real clock. When a time is given, the value is stored before the flag goes
// up, so a thread that sees the flag also finds the new time.
void setServerClockMs(std::optional<long long> ms) {
    using namespace routes_account_impl;
    g_clockMs = ms.value_or(0);
    g_clockSet = ms.has_value();
}

// Whether the password matches the stored digest; a digest of an earlier stand-in (a plain
// salted MD5) still matches and is then stored in the slow form. A user without a password
// matches nothing.
bool passwordMatches(Store& s, const Json& row, const std::string& passwordMd5) {
    using namespace routes_account_impl;
    const std::string salt = row["salt"].get<std::string>();
    const std::string stored = row["pwhash"].get<std::string>();
    // Users who came in through WeChat have an empty digest; without this check they would go on
    // to the comparison.
    if (stored.empty() || passwordMd5.empty()) return false;
    std::string expected;
    if (stored.rfind("pbkdf2$", 0) == 0) {
        // 7 is the length of "pbkdf2$". In "pbkdf2$20000$ab..." the next '$' is at 12, so the five
        // characters from 7 on, "20000", are the count.
        const size_t at = stored.find('$', 7);
        int iterations = 0;
        try {
            iterations = std::stoi(stored.substr(7, at - 7));
        } catch (...) {
            return false;
        }
        // A damaged row must neither pass a count below one to PBKDF2 nor keep the server
        // computing for minutes.
        if (iterations < 1 || iterations > 10'000'000) return false;
        expected = storedHash(salt, passwordMd5, iterations);
    } else {
        expected = md5Hex(salt + ":" + passwordMd5);
    }
    // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from
    // both. Its running time does not depend on where they differ.
    if (expected.size() != stored.size() || CRYPTO_memcmp(expected.data(), stored.data(), stored.size()) != 0)
        return false;
    // Only a match proves that this is the right input for a new digest, so the conversion waits
    // until here. The salt is kept.
    if (stored.rfind("pbkdf2$", 0) != 0)
        s.run("UPDATE users SET pwhash=? WHERE uid=?", {storedHash(salt, passwordMd5), row["uid"]});
    return true;
}

// Leaves the user's tokens alone; a caller that wants the other devices signed out must also call
// revokeAllTokens.
void setPassword(Store& s, const std::string& uid, const std::string& passwordMd5) {
    const std::string salt = Store::randomHex(8);
    s.run("UPDATE users SET salt=?, pwhash=? WHERE uid=?",
          {salt, routes_account_impl::storedHash(salt, passwordMd5), uid});
}

// Does not look for an existing user; callers do that first with findUserByAccount. An empty
// password stores an empty digest, which no password matches, and an empty name falls back to the
// account.
std::string createUser(Store& store, const std::string& account, const std::string& passwordMd5,
                       const std::string& name) {
    ensureAccountSchema(store);
    const std::string uid = "u" + std::to_string(store.nextId("user"));
    const std::string salt = Store::randomHex(8);
    const bool email = account.find('@') != std::string::npos;
    // The same numbers that account/unbind takes as pt: 6 for e-mail, 2 for phone.
    const int platform = email ? 6 : 2;
    const std::string hash = passwordMd5.empty() ? std::string() : routes_account_impl::storedHash(salt, passwordMd5);
    store.run("INSERT INTO users(uid, account, salt, pwhash, name, time, platform, phone, email, deleted) "
              "VALUES(?,?,?,?,?,?,?,?,?,0)",
              {uid, account, salt, hash, name.empty() ? account : name, nowSeconds(), platform,
               email ? Json(nullptr) : Json(account), email ? Json(account) : Json(nullptr)});
    return uid;
}

// Searches the bound e-mail and phone, not the account column, so a rebound address works at once
// and an unbound one stops working.
std::optional<Json> findUserByAccount(Store& s, const std::string& account) {
    if (account.empty()) return std::nullopt;
    return s.queryOne("SELECT * FROM users WHERE deleted=0 AND (email=? OR phone=?)", {account, account});
}

// The returned id goes into the token's recid, which lets logout and removelogin end both
// together.
long long addLoginRecord(Store& s, const std::string& uid, const std::string& deviceId, const std::string& name) {
    ensureAccountSchema(s);
    s.run("INSERT INTO loginrecords(uid, deviceid, name, time) VALUES(?,?,?,?)", {uid, deviceId, name, nowSeconds()});
    return s.lastInsertId();
}

std::string createTokenFor(Store& store, const std::string& userId, long long recordId) {
    ensureAccountSchema(store);
    const std::string token = Store::randomHex(24);
    store.run("INSERT INTO tokens(token, uid, created, recid) VALUES(?,?,?,?)",
              {token, userId, nowSeconds(), recordId});
    return token;
}

std::string createToken(Store& store, const std::string& userId) {
    const long long record = addLoginRecord(store, userId, "", "stand-in");
    return createTokenFor(store, userId, record);
}

// The device name falls back from devname to devbrand to "device", so the list of sign-ins has no
// blank entry.
std::string signInFrom(Store& s, const Call& c, const std::string& uid) {
    auto header = [&](const char* name) {
        auto it = c.headers.find(name);
        return it == c.headers.end() ? std::string() : it->second;
    };
    std::string name = header("devname");
    if (name.empty()) name = header("devbrand");
    if (name.empty()) name = "device";
    const long long record = addLoginRecord(s, uid, header("devid"), name);
    return createTokenFor(s, uid, record);
}

void revokeAllTokens(Store& s, const std::string& uid) {
    s.run("DELETE FROM tokens WHERE uid=?", {uid});
    s.run("DELETE FROM loginrecords WHERE uid=?", {uid});
}

// Empty when the token is unknown, its user is deleted or it has reached 30 days; tokens with
// created 0 fail the age test in the same way.
std::string userForToken(Store& store, const std::string& token) {
    ensureAccountSchema(store);
    auto row = store.queryOne("SELECT t.uid FROM tokens t JOIN users u ON u.uid=t.uid WHERE t.token=? AND t.created>? "
                              "AND u.deleted=0",
                              {token, nowSeconds() - routes_account_impl::kTokenLifeSeconds});
    return row ? (*row)["uid"].get<std::string>() : std::string();
}

Json userJson(Store& store, const std::string& userId) {
    auto row = store.queryOne("SELECT * FROM users WHERE uid=?", {userId});
    if (!row) return nullptr;
    Json& r = *row;
    // Unbound methods may be stored as NULL or as empty text; both are answered as null.
    auto text = [&](const char* key) {
        return r[key].is_string() && !r[key].get<std::string>().empty() ? r[key] : Json(nullptr);
    };
    return Json{{"id", userId},
                {"name", r["name"]},
                {"avatar", r["avatar"]},
                {"phone", text("phone")},
                {"email", text("email")},
                {"headerimg", nullptr},
                {"time", r["time"]},
                {"platform", r["platform"]},
                {"weixinid", text("wxid")},
                {"appleid", text("appleid")},
                {"gender", r["gender"]}};
}

namespace routes_account_impl {

// Whether the account is locked out by recent wrong passwords (its failures in the window).
bool signInLocked(Store& s, const std::string& account, const StandinServer::Options::SignInLimit& limit) {
    s.exec("CREATE TABLE IF NOT EXISTS signin_failures (account TEXT NOT NULL, at INTEGER NOT NULL)");
    const long long now = nowMs();
    s.run("DELETE FROM signin_failures WHERE at < ?", {now - std::max(limit.windowMs, limit.lockMs)});
    // Locked while `attempts` failures lie within one window that ended less than lockMs ago.
    const Json rows = s.query("SELECT at FROM signin_failures WHERE account=? ORDER BY at", {account});
    // An attempts setting of zero or less counts as one, which also keeps the index i + n - 1 from
    // going below i.
    const size_t n = size_t(std::max(1, limit.attempts));
    // Slides over each run of n failures. With 3 attempts, a window of 60,000 ms and a lock of
    // 300,000 ms, failures at 0, 20,000 and 50,000 span 50,000, so at 100,000 the account is
    // locked; with the last one at 70,000 the span is too long.
    for (size_t i = 0; i + n <= rows.size(); ++i) {
        const long long first = rows[i]["at"].get<long long>();
        const long long last = rows[i + n - 1]["at"].get<long long>();
        if (last - first <= limit.windowMs && now - last < limit.lockMs) return true;
    }
    return false;
}

// Relies on signInLocked having created the table, which the login route calls first for any
// non-empty account.
void noteSignInFailure(Store& s, const std::string& account) {
    s.run("INSERT INTO signin_failures (account, at) VALUES (?, ?)", {account, nowMs()});
}

} // namespace routes_account_impl

void registerAccountRoutes(StandinServer& server) {
    using namespace routes_account_impl;
    ensureAccountSchema(server.store());

    // account/login: v = the e-mail address or phone number, pwd = MD5 of the password.
    const StandinServer::Options::SignInLimit limit = server.options().signInLimit;
    server.addRoute("account/login", false, [limit](Call& c, Store& s) {
        const std::string account = c.str("v");
        const std::string pwd = c.str("pwd");
        // Checked before the slow digest is computed. A refusal here is not noted as a failure, so
        // trying again while locked does not extend the lock.
        if (!account.empty() && signInLocked(s, account, limit))
            return Reply::error(10003, "Too many wrong passwords, please try again in a few minutes");
        auto row = findUserByAccount(s, account);
        // An unknown account and a wrong password get the same answer, so the reply does not tell
        // which accounts exist.
        if (account.empty() || pwd.empty() || !row || !passwordMatches(s, *row, pwd)) {
            if (!account.empty()) noteSignInFailure(s, account);
            return Reply::error(10001, "Wrong account or password");
        }
        const std::string uid = (*row)["uid"].get<std::string>();
        Json data = Json::object();
        data["user"] = userJson(s, uid);
        data["token"] = signInFrom(s, c, uid);
        return Reply::ok(std::move(data));
    });
    registerAccountManageRoutes(server);
    registerWeChatRoutes(server);
    registerWeiboRoutes(server);
}

} // namespace standin
