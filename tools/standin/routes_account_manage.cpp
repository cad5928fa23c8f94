// Account management of the stand-in: codes and their mailbox, sign-up, passwords, bindings,
// sign-out, deletion, sign-in records and the profile update.
#include "standin_accounts.h"
#include "standin_routes.h"
#include "standin_signing.h"
#include "standin_store.h"

#include "utils/app_config.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace standin {

namespace routes_account_manage_impl {

// Ten minutes; takeCode still accepts the code in the second it expires.
constexpr long long kCodeLifeSeconds = 600;
// What a client sends for an empty password. Sign-up and setpwd refuse it, while bindaccount reads
// it as no change.
const char* const kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

// Only lower-case hex passes. The digest is hashed again as text, so the same MD5 in capitals
// would give another stored value and never match.
bool isMd5(const std::string& s) {
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Text of nothing but white space becomes empty, which the routes then refuse as missing. The
// casts are needed because isspace is undefined for negative values, and bytes of UTF-8 text can
// be negative as char.
std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The outer code 8888 carries a second JSON object as its message text, with the real code 40005
// inside. The binding routes below wrap 40006 in the same way.
Reply expired() {
    Json nested = {{"code", 40005}, {"msg", "Your sign-in has expired, please sign in again"}};
    return Reply::error(8888, nested.dump());
}

// Takes the code once: true when it is the account's live code of that type.
bool takeCode(Store& s, const std::string& account, int type, const std::string& code) {
    if (account.empty() || code.empty()) return false;
    auto row = s.queryOne("SELECT code FROM verifycodes WHERE account=? AND type=? AND expires>=?",
                          {account, type, nowSeconds()});
    // A wrong code leaves the row in place, so the user can correct a typing error until the code
    // expires.
    if (!row || (*row)["code"].get<std::string>() != code) return false;
    s.run("DELETE FROM verifycodes WHERE account=? AND type=?", {account, type});
    return true;
}

// Reads the user again, so it must be called after the update for the answer to show it.
Json userOnly(Store& s, const std::string& uid) { return Json{{"user", userJson(s, uid)}}; }

// Keeps the row but frees what identified it: account "wx:abc" of user u7 becomes
// "deleted:u7:wx:abc", and the sign-in methods become NULL. The same address or identity can then
// register again as a new user. Revoking the tokens ends the sign-ins that are still open.
void deleteUser(Store& s, const std::string& uid) {
    s.run("UPDATE users SET deleted=1, account='deleted:'||uid||':'||account, email=NULL, phone=NULL, wxid=NULL, "
          "appleid=NULL, wbid=NULL WHERE uid=?",
          {uid});
    revokeAllTokens(s, uid);
}

bool nonEmpty(const Json& v) { return v.is_string() && !v.get<std::string>().empty(); }

} // namespace routes_account_manage_impl

// Stands between account and code in the digest that getverifycode answers; whoever recomputes
// that digest needs the same value.
std::string codeSeparator() { return AppConfig::string("account.code_separator", "#z#").toStdString(); }

// Oldest first, so the latest code is the last element. Takes the store's mutex itself for the
// whole read, unlike the route handlers below.
std::vector<std::string> mailboxCodes(Store& s, const std::string& account) {
    std::lock_guard lock(s.mutex());
    std::vector<std::string> out;
    for (const Json& row : s.query("SELECT code FROM mailbox WHERE account=? ORDER BY id", {account}))
        out.push_back(row["code"].get<std::string>());
    return out;
}

void registerAccountManageRoutes(StandinServer& server) {
    using namespace routes_account_manage_impl;

    // t: 1 sign-up (the account must be free), 2 a forgotten password (the account must exist),
    // 3 binding for the signed-in user (the account must not be another user's).
    server.addRoute("account/getverifycode", false, [srv = &server](Call& c, Store& s) {
        // Trimmed here as in register, setpwd and bindaccount, because the code is later looked up
        // by exactly this text.
        const std::string account = trimmed(c.str("v"));
        const long long type = c.integer("t", 0);
        if (account.empty()) return Reply::error(400, "Please enter the account");
        if (type < 1 || type > 3) return Reply::error(400, "t must be 1, 2 or 3");
        auto existing = findUserByAccount(s, account);
        if (type == 1 && existing) return Reply::error(10002, "This account is already registered");
        if (type == 2 && !existing) return Reply::error(10003, "This account is not registered");
        // The route is open to callers who are not signed in, as types 1 and 2 need, so type 3 has
        // to check the user by hand. An account already bound to the caller passes, which allows a
        // password change through bindaccount.
        if (type == 3) {
            if (c.userId.empty()) return expired();
            if (existing && (*existing)["uid"] != c.userId)
                return Reply::error(10002, "This account is bound to another user");
        }
        // bounded gives 0 to 899,999, so the code runs from 100000 to 999999 and has six digits
        // without a leading zero.
        const std::string code = std::to_string(100000 + QRandomGenerator::system()->bounded(900000));
        // Replaces an earlier code of the same account and type, which stops working even if it
        // had time left.
        s.run("INSERT OR REPLACE INTO verifycodes(account, type, code, expires) VALUES(?,?,?,?)",
              {account, type, code, nowSeconds() + kCodeLifeSeconds});
        s.run("INSERT INTO mailbox(account, code, type, time) VALUES(?,?,?,?)", {account, code, type, nowSeconds()});
        // The handler keeps a pointer to the server, which must therefore outlive its routes.
        if (srv->logsRequests()) {
            // The mailbox of a local trial: the code reaches the tester here and at GET /mailbox.
            std::printf("mailbox: verification code %s for %s\n", code.c_str(), account.c_str());
            std::fflush(stdout);
        }
        // The code itself is not in the answer. A client can check what the user typed by building
        // the same digest from account, separator and code.
        return Reply::ok(Json{{"v", md5Hex(account + codeSeparator() + code)}});
    });

    // Newest first, the reverse of mailboxCodes. Without an account it shows the last 50 codes of
    // all accounts; with one, all of that account's codes.
    server.addRawRoute("GET", "mailbox", [](const RecordedRequest& r, Store& s) {
        auto it = r.query.find("account");
        Json list = Json::array();
        const Json rows =
            it == r.query.end()
                ? s.query("SELECT account, code, time FROM mailbox ORDER BY id DESC LIMIT 50")
                : s.query("SELECT account, code, time FROM mailbox WHERE account=? ORDER BY id DESC", {it->second});
        for (const Json& row : rows)
            list.push_back(row);
        return RawReply{200, "application/json", Json{{"mails", list}}.dump()};
    });

    server.addRoute("account/register", false, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        // A missing field and one of another type both read as empty text, so the checks below
        // refuse them without a JSON exception.
        auto text = [&](const char* key) {
            auto it = v->find(key);
            return it != v->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string account = trimmed(text("account"));
        const std::string pwd = text("pwd");
        const std::string name = trimmed(text("name"));
        if (account.empty() || name.empty()) return Reply::error(400, "account and name are required");
        if (!isMd5(pwd) || pwd == kEmptyMd5) return Reply::error(400, "pwd must be the MD5 of a password");
        // Asked again although getverifycode did so, since the account may have been taken after
        // the code was sent.
        if (findUserByAccount(s, account)) return Reply::error(10002, "This account is already registered");
        // The last check, because it uses up the code: a request refused for its name or password
        // can be sent again with the same one.
        if (!takeCode(s, account, 1, text("code"))) return Reply::error(10004, "Wrong verification code");
        const std::string uid = createUser(s, account, pwd, name);
        // createUser does not take these two, so they are added before userJson reads the row for
        // the answer. An avatar that is not text is stored as NULL.
        s.run("UPDATE users SET gender=?, avatar=? WHERE uid=?",
              {text("gender"), v->contains("avatar") && (*v)["avatar"].is_string() ? (*v)["avatar"] : Json(nullptr),
               uid});
        Json data = Json::object();
        data["user"] = userJson(s, uid);
        data["token"] = signInFrom(s, c, uid);
        return Reply::ok(data);
    });

    // A new password signs every device out.
    server.addRoute("account/setpwd", false, [](Call& c, Store& s) {
        const std::string account = trimmed(c.str("account"));
        const std::string pwd = c.str("pwd");
        if (!isMd5(pwd) || pwd == kEmptyMd5) return Reply::error(400, "pwd must be the MD5 of a password");
        auto row = findUserByAccount(s, account);
        if (!row) return Reply::error(10003, "This account is not registered");
        // Only a code of type 2 counts, so one sent for sign-up or binding cannot reset a
        // password.
        if (!takeCode(s, account, 2, c.str("code"))) return Reply::error(10004, "Wrong verification code");
        const std::string uid = (*row)["uid"].get<std::string>();
        setPassword(s, uid, pwd);
        // Includes the calling device; no new token is answered, so the user signs in again with
        // the new password.
        revokeAllTokens(s, uid);
        return Reply::ok();
    });

    // The MD5 of the empty text keeps the password.
    server.addRoute("account/bindaccount", true, [](Call& c, Store& s) {
        const std::string account = trimmed(c.str("account"));
        const std::string pwd = c.str("pwd");
        if (account.empty()) return Reply::error(400, "account is required");
        // Unlike sign-up, this lets the digest of the empty text through, as it has a meaning of
        // its own below.
        if (!isMd5(pwd)) return Reply::error(400, "pwd must be an MD5 digest");
        // The caller's own account passes, so the call can also be used just to set a password.
        if (auto other = findUserByAccount(s, account); other && (*other)["uid"] != c.userId)
            return Reply::error(10002, "This account is bound to another user");
        if (!takeCode(s, account, 3, c.str("code"))) return Reply::error(10004, "Wrong verification code");
        const bool email = account.find('@') != std::string::npos;
        // An '@' decides which column is written, and a new address replaces the old one of that
        // kind. The account column keeps its first value, which does no harm to sign-in because
        // the lookup does not read it.
        s.run(email ? "UPDATE users SET email=? WHERE uid=?" : "UPDATE users SET phone=? WHERE uid=?",
              {account, c.userId});
        // The user's other sign-ins stay valid here, unlike after setpwd.
        if (pwd != kEmptyMd5) setPassword(s, c.userId, pwd);
        return Reply::ok(userOnly(s, c.userId));
    });

    // Never the last way to sign in.
    server.addRoute("account/unbind", true, [](Call& c, Store& s) {
        const long long pt = c.integer("pt", 0);
        // The column can only be one of these four literals, which matters because its name is
        // pasted into the UPDATE below.
        const char* column = pt == 2 ? "phone" : pt == 6 ? "email" : pt == 7 ? "wxid" : pt == 10 ? "appleid" : nullptr;
        if (!column) return Reply::error(400, "pt must be 2, 6, 7 or 10");
        auto row = s.queryOne("SELECT * FROM users WHERE uid=?", {c.userId});
        if (!row || !nonEmpty((*row)[column])) return Reply::error(10011, "This sign-in method is not bound");
        // Counts the methods still bound, the one to be removed included. With phone and WeChat
        // bound the count is 2 and one may go; then it is 1 and the other must stay. A Weibo id is
        // not counted.
        int methods = 0;
        for (const char* k : {"phone", "email", "wxid", "appleid"})
            methods += nonEmpty((*row)[k]) ? 1 : 0;
        if (methods <= 1) return Reply::error(10010, "The last sign-in method cannot be unbound");
        s.run(std::string("UPDATE users SET ") + column + "=NULL WHERE uid=?", {c.userId});
        return Reply::ok(userOnly(s, c.userId));
    });

    server.addRoute("account/bindwx", true, [](Call& c, Store& s) {
        auto id = takeWeChatCode(s, c.str("wxcode"), c.integer("webauth", 0) == 1);
        if (!id) return Reply::error(10020, "WeChat authorisation failed, please try again");
        // Leaves out the caller, so binding the same WeChat identity again succeeds instead of
        // reporting a conflict.
        if (s.queryOne("SELECT uid FROM users WHERE wxid=? AND deleted=0 AND uid<>?", {id->openid, c.userId})) {
            Json nested = {{"code", 40006}, {"msg", "This WeChat account is already bound to another account"}};
            return Reply::error(8888, nested.dump());
        }
        s.run("UPDATE users SET wxid=? WHERE uid=?", {id->openid, c.userId});
        return Reply::ok(userOnly(s, c.userId));
    });

    server.addRoute("account/bindapple", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        // The type is tested before the value is read, since reading a non-string as text would
        // throw.
        if (!v || !v->is_object() || !v->contains("userIdentifier") || !(*v)["userIdentifier"].is_string())
            return Reply::error(400, "v must hold userIdentifier");
        const std::string apple = (*v)["userIdentifier"].get<std::string>();
        if (apple.empty()) return Reply::error(400, "userIdentifier is empty");
        if (s.queryOne("SELECT uid FROM users WHERE appleid=? AND deleted=0 AND uid<>?", {apple, c.userId})) {
            Json nested = {{"code", 40006}, {"msg", "This Apple ID is already bound to another account"}};
            return Reply::error(8888, nested.dump());
        }
        s.run("UPDATE users SET appleid=? WHERE uid=?", {apple, c.userId});
        return Reply::ok(userOnly(s, c.userId));
    });

    // A WeChat identity seen for the first time becomes a new user without a password.
    server.addRoute("account/loginwx", false, [](Call& c, Store& s) {
        auto id = takeWeChatCode(s, c.str("wxcode"), c.integer("webauth", 0) == 1);
        if (!id) return Reply::error(10020, "WeChat authorisation failed, please try again");
        std::string uid;
        // A deleted user has lost its wxid, so the same person coming back gets a new, empty
        // account.
        if (auto row = s.queryOne("SELECT uid FROM users WHERE wxid=? AND deleted=0", {id->openid})) {
            uid = (*row)["uid"].get<std::string>();
        } else {
            uid = "u" + std::to_string(s.nextId("user"));
            // account must be filled and unique, so it is made from the openid. The empty digest
            // means that no password fits until one is set, and platform 7 is the number that
            // unbind uses for WeChat.
            s.run("INSERT INTO users(uid, account, salt, pwhash, name, time, platform, wxid, deleted) "
                  "VALUES(?,?,?,?,?,?,7,?,0)",
                  {uid, "wx:" + id->openid, Store::randomHex(8), "", id->nickname.empty() ? "WeChat" : id->nickname,
                   nowSeconds(), id->openid});
        }
        Json data = Json::object();
        data["user"] = userJson(s, uid);
        data["token"] = signInFrom(s, c, uid);
        return Reply::ok(data);
    });

    // Ends the calling device's sign-in.
    server.addRoute("account/logout", true, [](Call& c, Store& s) {
        auto it = c.headers.find("utoken");
        if (it != c.headers.end()) {
            // The record is found through the token, so it has to go before the token row is
            // deleted.
            if (auto t = s.queryOne("SELECT recid FROM tokens WHERE token=?", {it->second}))
                s.run("DELETE FROM loginrecords WHERE id=?", {(*t)["recid"]});
            s.run("DELETE FROM tokens WHERE token=?", {it->second});
        }
        return Reply::ok();
    });

    server.addRoute("account/cancelaccount", true, [](Call& c, Store& s) {
        auto row = s.queryOne("SELECT * FROM users WHERE uid=?", {c.userId});
        // A user without a password cannot pass this check and has to use cancelthirdaccount.
        if (!row || !passwordMatches(s, *row, c.str("pwd"))) return Reply::error(10001, "Wrong password");
        deleteUser(s, c.userId);
        return Reply::ok();
    });

    // Only the caller's own outside identity deletes the caller.
    server.addRoute("account/cancelthirdaccount", true, [](Call& c, Store& s) {
        const long long pt = c.integer("pt", 0);
        auto row = s.queryOne("SELECT * FROM users WHERE uid=?", {c.userId});
        if (!row) return expired();
        if (pt == 3) {
            // A token the relay got for this Weibo user, and the account registered by that user.
            const std::string wbuid = c.str("ptuid");
            if (!takeWeiboToken(s, c.str("access_token"), wbuid))
                return Reply::error(10020, "Weibo authorisation failed, please try again");
            // nonEmpty comes first because the column may be NULL, which cannot be read as text. A
            // valid token alone is not enough: it must belong to the Weibo user stored with this
            // account.
            if (!nonEmpty((*row)["wbid"]) || (*row)["wbid"].get<std::string>() != wbuid)
                return Reply::error(10030, "This authorisation does not belong to the signed-in account");
            deleteUser(s, c.userId);
            return Reply::ok();
        }
        if (pt != 7) return Reply::error(10031, "This sign-in service is not supported here");
        // For WeChat the access_token field carries the one-time code, not a token.
        auto id = takeWeChatCode(s, c.str("access_token"), c.integer("webauth", 0) == 1);
        if (!id) return Reply::error(10020, "WeChat authorisation failed, please try again");
        if (!nonEmpty((*row)["wxid"]) || (*row)["wxid"].get<std::string>() != id->openid)
            return Reply::error(10030, "This authorisation does not belong to the signed-in account");
        deleteUser(s, c.userId);
        return Reply::ok();
    });

    server.addRoute("account/loginrecords2", true, [](Call& c, Store& s) {
        // -1 matches no record, so without a known token no entry is marked as current. Tokens
        // with recid 0 mark none either, since SQLite numbers these ids from 1.
        long long current = -1;
        if (auto it = c.headers.find("utoken"); it != c.headers.end()) {
            if (auto t = s.queryOne("SELECT recid FROM tokens WHERE token=?", {it->second}))
                current = (*t)["recid"].get<long long>();
        }
        Json list = Json::array();
        for (const Json& r :
             s.query("SELECT id, time, deviceid, name FROM loginrecords WHERE uid=? ORDER BY time, id", {c.userId})) {
            list.push_back(Json{{"id", r["id"]},
                                {"time", r["time"]},
                                {"deviceid", r["deviceid"]},
                                {"iscurrent", r["id"].get<long long>() == current ? 1 : 0},
                                {"name", r["name"]}});
        }
        return Reply::ok(Json{{"list", list}});
    });

    // The removed record's token stops working.
    server.addRoute("account/removelogin", true, [](Call& c, Store& s) {
        const long long id = c.integer("did", -1);
        // Asking for the uid as well keeps a caller from removing another user's record; such an
        // id is answered as unknown.
        auto row = s.queryOne("SELECT deviceid FROM loginrecords WHERE id=? AND uid=?", {id, c.userId});
        if (!row) return Reply::error(10040, "No such sign-in record");
        const Json& device = (*row)["deviceid"];
        // A record without a device id compares as empty text, so an empty v matches it.
        if ((device.is_string() ? device.get<std::string>() : std::string()) != c.str("v"))
            return Reply::error(400, "v is not the record's device");
        s.run("DELETE FROM loginrecords WHERE id=?", {id});
        // Removing the record of the current device signs the caller out too.
        s.run("DELETE FROM tokens WHERE recid=? AND uid=?", {id, c.userId});
        return Reply::ok();
    });

    server.addRoute("user/update", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        // Fields that are absent from v stay as they are.
        if (auto it = v->find("name"); it != v->end()) {
            if (!it->is_string() || trimmed(it->get<std::string>()).empty())
                return Reply::error(10050, "The nickname must not be empty");
            // size() counts bytes, so the limit is 128 bytes: 32 characters of four UTF-8 bytes
            // each, or 128 plain letters. It is measured before trimming.
            if (it->get<std::string>().size() > 32 * 4) return Reply::error(10051, "The nickname is too long");
            s.run("UPDATE users SET name=? WHERE uid=?", {trimmed(it->get<std::string>()), c.userId});
        }
        if (auto it = v->find("avatar"); it != v->end()) {
            // Empty text is refused, so this call can replace an avatar but not clear it.
            if (!it->is_string() || it->get<std::string>().empty())
                return Reply::error(400, "avatar must be an address");
            s.run("UPDATE users SET avatar=? WHERE uid=?", {*it, c.userId});
        }
        return Reply::ok();
    });
}

} // namespace standin
