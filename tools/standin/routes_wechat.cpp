// The outside authorisations in the browser as the stand-in plays them. WeChat's website QR
// sign-in: the QR page (Authorise / Cancel), the maker's relay page that receives the code, and
// the poll through which the desktop program collects the code of its state. Weibo's authorise
// page the same way: its relay turns the code into the Weibo user id and an access token.
#include "standin_accounts.h"
#include "standin_routes.h"
#include "standin_signing.h"
#include "standin_store.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cctype>

namespace standin {

namespace routes_wechat_impl {

// Shared by the WeChat and Weibo codes and by the age limit of both relay tables, so changing it
// moves all of these together. Weibo tokens have their own limit of 3600 seconds.
constexpr long long kCodeLifeSeconds = 300;
const char* const kRelayPath = "/service/wechatauth.html";
const char* const kWeiboRelayPath = "/service/weiboauth.html";

// Accepts 1 to 64 letters and digits. The state comes back from the browser at every step and is
// the key under which the relay stores its result, so each route checks it again. The cast keeps
// bytes above 127 from reaching isalnum as negative values, which is undefined.
bool validState(const std::string& s) {
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A missing parameter and an empty one both give an empty string, so callers test only for empty.
std::string q(const RecordedRequest& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? std::string() : it->second;
}

// Only the relay page of a loopback host receives codes.
bool validRedirect(const std::string& uri, const char* relayPath = kRelayPath) {
    const QUrl url(QString::fromStdString(uri));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return false;
    const QString host = url.host();
    if (host != "127.0.0.1" && host != "localhost") return false;
    // A query is refused because the confirm routes append "?code=" or "?error=" to this address
    // themselves; a second question mark would break the parameters.
    return url.path() == relayPath && !url.hasQuery();
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. Both quote
// characters are covered because the results also go into attribute values.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string encode(const std::string& s) {
    return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(s))).toStdString();
}

// Only the title is escaped here. The body goes in as markup, so callers must pass request values
// through escapeHtml before they build it.
RawReply html(int status, const std::string& title, const std::string& body) {
    return RawReply{status, "text/html; charset=utf-8",
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
                        "</title></head><body style=\"font-family:sans-serif;max-width:30em;margin:3em auto\">" + body +
                        "</body></html>"};
}

} // namespace routes_wechat_impl

// The openid is derived from the nickname alone, so signing in twice as "wx-demo" gives two
// different codes but the same WeChat identity. The code is stored with web = 1, which
// takeWeChatCode compares with its webauth argument.
std::string makeWeChatCode(Store& s, const std::string& nickname) {
    using namespace routes_wechat_impl;
    ensureAccountSchema(s);
    const std::string openid = "o" + md5Hex("wechat:" + nickname).substr(0, 24);
    const std::string code = Store::randomHex(16);
    s.run("INSERT INTO wxcodes(code, openid, nickname, expires, web) VALUES(?,?,?,?,1)",
          {code, openid, nickname, nowSeconds() + kCodeLifeSeconds});
    return code;
}

// The row is deleted before expiry and origin are checked, so a failed attempt also uses up the
// code. A web code presented with webauth false gives nothing, and repeating the call with true
// then finds no row.
std::optional<WeChatIdentity> takeWeChatCode(Store& s, const std::string& code, bool webauth) {
    if (code.empty()) return std::nullopt;
    auto row = s.queryOne("SELECT openid, nickname, expires, web FROM wxcodes WHERE code=?", {code});
    if (!row) return std::nullopt;
    s.run("DELETE FROM wxcodes WHERE code=?", {code});
    // Codes of the QR page are web codes: they count only when the client says so.
    if ((*row)["expires"].get<long long>() < nowSeconds()) return std::nullopt;
    if (((*row)["web"].get<long long>() == 1) != webauth) return std::nullopt;
    const Json& nick = (*row)["nickname"];
    return WeChatIdentity{(*row)["openid"].get<std::string>(), nick.is_string() ? nick.get<std::string>() : ""};
}

// Inserts without looking for an existing user of this Weibo id, so the caller has to do that
// first. The account becomes "weibo:" plus the id, and the password digest is left empty.
std::string createWeiboUser(Store& s, const std::string& weiboUid, const std::string& name) {
    ensureAccountSchema(s);
    const std::string uid = "u" + std::to_string(s.nextId("user"));
    s.run("INSERT INTO users(uid, account, salt, pwhash, name, time, platform, wbid, deleted) "
          "VALUES(?,?,?,?,?,?,3,?,0)",
          {uid, "weibo:" + weiboUid, Store::randomHex(8), "", name, nowSeconds(), weiboUid});
    return uid;
}

// Like takeWeChatCode, this removes the token before judging it: an expired token or one presented
// for another Weibo user is gone afterwards. A token is still good in the very second it expires.
bool takeWeiboToken(Store& s, const std::string& token, const std::string& weiboUid) {
    if (token.empty()) return false;
    ensureAccountSchema(s);
    auto row = s.queryOne("SELECT wbuid, expires FROM wbtokens WHERE token=?", {token});
    if (!row) return false;
    s.run("DELETE FROM wbtokens WHERE token=?", {token});
    return (*row)["expires"].get<long long>() >= nowSeconds() && (*row)["wbuid"].get<std::string>() == weiboUid;
}

void registerWeiboRoutes(StandinServer& server) {
    using namespace routes_wechat_impl;

    server.addRawRoute("GET", "oauth2/authorize", [](const RecordedRequest& r, Store&) {
        const std::string key = q(r, "client_id");
        const std::string redirect = q(r, "redirect_uri");
        const std::string state = q(r, "state");
        // A bad request is answered with an error page and not sent back to redirect_uri, since
        // that address may be the part that failed the check.
        if (key.empty() || q(r, "response_type") != "code" || !validState(state) ||
            !validRedirect(redirect, kWeiboRelayPath)) {
            return html(400, "Weibo", "<p>The authorisation request is not valid.</p>");
        }
        // Nothing is stored between this page and the confirm route. The redirect and the state
        // travel through the browser as hidden fields.
        const std::string hidden = "<input type=\"hidden\" name=\"redirect_uri\" value=\"" + escapeHtml(redirect) +
                                   "\"><input type=\"hidden\" name=\"state\" value=\"" + escapeHtml(state) + "\">";
        return html(200, "Weibo authorisation",
                    "<h2>Weibo authorisation (stand-in)</h2><p>Application " + escapeHtml(key) +
                        " asks for your Weibo account.</p><form method=\"get\" action=\"/oauth2/authorize/confirm\">" +
                        hidden +
                        "<p><label>Weibo user id <input name=\"wbuid\" value=\"wb-demo\"></label></p>"
                        "<p><button name=\"answer\" value=\"allow\">Authorise</button> "
                        "<button name=\"answer\" value=\"deny\">Cancel</button></p></form>");
    });

    // Authorise sends a code to the relay page, Cancel the error Weibo gives for a refusal.
    server.addRawRoute("GET", "oauth2/authorize/confirm", [](const RecordedRequest& r, Store& s) {
        const std::string redirect = q(r, "redirect_uri");
        const std::string state = q(r, "state");
        // The hidden fields arrive as ordinary query parameters and may differ from what the first
        // page checked, so both are tested again before a code is made.
        if (!validState(state) || !validRedirect(redirect, kWeiboRelayPath))
            return html(400, "Weibo", "<p>Not a valid request.</p>");
        std::string target;
        if (q(r, "answer") == "allow") {
            std::string wbuid = q(r, "wbuid");
            // The user id follows the rule for states. The form's "wb-demo" contains a hyphen, so
            // submitting it unchanged stores "wbdemo".
            if (!validState(wbuid)) wbuid = "wbdemo";
            const std::string code = Store::randomHex(16);
            // The code is tied to the Weibo user and not to the state; the relay finds it by its
            // value alone and takes the state from its own query.
            s.run("INSERT INTO wbcodes(code, wbuid, expires) VALUES(?,?,?)",
                  {code, wbuid, nowSeconds() + kCodeLifeSeconds});
            target = redirect + "?code=" + encode(code) + "&state=" + encode(state);
        } else {
            target = redirect + "?error=access_denied&error_code=21330&state=" + encode(state);
        }
        // The page forwards at once, with a plain link in case the browser does not. The target is
        // escaped as a whole because the ampersand between its parameters sits inside an
        // attribute.
        return html(200, "Weibo",
                    "<meta http-equiv=\"refresh\" content=\"0; url=" + escapeHtml(target) + "\"><p><a href=\"" +
                        escapeHtml(target) + "\">Continue</a></p>");
    });

    // The relay page: a code becomes the user id and a token, kept for the state with any error.
    server.addRawRoute("GET", "service/weiboauth.html", [](const RecordedRequest& r, Store& s) {
        const std::string state = q(r, "state");
        if (!validState(state)) return html(400, "Zelvo", "<p>The authorisation did not complete.</p>");
        // A refusal is handled before any code is looked for. It is stored too, so the polling
        // program learns that the user cancelled and does not go on waiting.
        if (!q(r, "error").empty()) {
            const std::string error = q(r, "error") == "access_denied" ? "cancel" : "failed";
            s.run("INSERT OR REPLACE INTO wbrelay(state, wbuid, token, error, time) VALUES(?,NULL,NULL,?,?)",
                  {state, error, nowSeconds()});
            return html(200, "Zelvo", "<p>Authorisation cancelled. You can return to Zelvo now.</p>");
        }
        const std::string code = q(r, "code");
        auto row = code.empty() || code.size() > 64
                       ? std::nullopt
                       : s.queryOne("SELECT wbuid, expires FROM wbcodes WHERE code=?", {code});
        // An unknown or expired code writes no relay row, so this visit gives the poll nothing to
        // report.
        if (!row || (*row)["expires"].get<long long>() < nowSeconds())
            return html(400, "Zelvo", "<p>The authorisation did not complete.</p>");
        // Removing the code before the token is made means that reloading the relay page cannot
        // produce a second token; it gets the 400 answer above.
        s.run("DELETE FROM wbcodes WHERE code=?", {code});
        const std::string token = Store::randomHex(16);
        const std::string wbuid = (*row)["wbuid"].get<std::string>();
        // The token is written twice: here for takeWeiboToken to check later, and in the relay row
        // for the poll to hand out. The relay row is dropped after 300 seconds, while the token
        // itself lasts an hour.
        s.run("INSERT INTO wbtokens(token, wbuid, expires) VALUES(?,?,?)", {token, wbuid, nowSeconds() + 3600});
        s.run("INSERT OR REPLACE INTO wbrelay(state, wbuid, token, error, time) VALUES(?,?,?,NULL,?)",
              {state, wbuid, token, nowSeconds()});
        return html(200, "Zelvo", "<p>Authorised. You can return to Zelvo now.</p>");
    });

    // One answer per state: {"uid", "access_token"} or {"error"} once it has arrived, {} before.
    server.addRawRoute("GET", "service/weiboauth/poll", [](const RecordedRequest& r, Store& s) {
        const std::string state = q(r, "state");
        if (!validState(state)) return RawReply{400, "application/json", "{}"};
        // Each poll first clears the stale rows of all states, so a result that nobody collected
        // in time is not delivered late.
        s.run("DELETE FROM wbrelay WHERE time<?", {nowSeconds() - kCodeLifeSeconds});
        auto row = s.queryOne("SELECT wbuid, token, error FROM wbrelay WHERE state=?", {state});
        if (!row) return RawReply{200, "application/json", "{}"};
        // Deleted before the reply is built, so a reply lost on the way cannot be fetched again:
        // the next poll answers {}.
        s.run("DELETE FROM wbrelay WHERE state=?", {state});
        // The error column tells the outcomes apart. It is NULL after a success, and rows with an
        // error hold no user id or token.
        if ((*row)["error"].is_string())
            return RawReply{200, "application/json", Json{{"error", (*row)["error"]}}.dump()};
        return RawReply{200, "application/json",
                        Json{{"uid", (*row)["wbuid"]}, {"access_token", (*row)["token"]}}.dump()};
    });
}

// Control passes from the QR page to confirm, then to the relay page and the poll. Unlike Weibo's
// relay, this one passes on the code itself, and takeWeChatCode later turns it into an identity.
void registerWeChatRoutes(StandinServer& server) {
    using namespace routes_wechat_impl;

    server.addRawRoute("GET", "connect/qrconnect", [](const RecordedRequest& r, Store&) {
        const std::string appid = q(r, "appid");
        const std::string redirect = q(r, "redirect_uri");
        const std::string state = q(r, "state");
        if (appid.empty() || q(r, "response_type") != "code" || q(r, "scope") != "snsapi_login" || !validState(state) ||
            !validRedirect(redirect)) {
            return html(400, "WeChat", "<p>The sign-in request is not valid.</p>");
        }
        const std::string hidden = "<input type=\"hidden\" name=\"redirect_uri\" value=\"" + escapeHtml(redirect) +
                                   "\"><input type=\"hidden\" name=\"state\" value=\"" + escapeHtml(state) + "\">";
        return html(200, "WeChat sign-in",
                    "<h2>WeChat sign-in (stand-in)</h2><p>Application " + escapeHtml(appid) +
                        " asks to sign you in.</p><form method=\"get\" action=\"/connect/qrconnect/confirm\">" +
                        hidden +
                        "<p><label>WeChat user <input name=\"nickname\" value=\"wx-demo\"></label></p>"
                        "<p><button name=\"answer\" value=\"allow\">Authorise</button> "
                        "<button name=\"answer\" value=\"deny\">Cancel</button></p></form>");
    });

    server.addRawRoute("GET", "connect/qrconnect/confirm", [](const RecordedRequest& r, Store& s) {
        const std::string redirect = q(r, "redirect_uri");
        const std::string state = q(r, "state");
        if (!validState(state) || !validRedirect(redirect)) return html(400, "WeChat", "<p>Not a valid request.</p>");
        // Cancelling ends here without a visit to the relay page, so the poll goes on answering
        // null for this state.
        if (q(r, "answer") != "allow") return html(200, "WeChat", "<p>Authorisation cancelled.</p>");
        std::string nickname = q(r, "nickname");
        // The limit counts bytes, not characters. An empty or longer name is replaced, not
        // rejected, so the sign-in still goes through.
        if (nickname.empty() || nickname.size() > 64) nickname = "wx-demo";
        const std::string code = makeWeChatCode(s, nickname);
        const std::string target = redirect + "?code=" + encode(code) + "&state=" + encode(state);
        return html(200, "WeChat",
                    "<meta http-equiv=\"refresh\" content=\"0; url=" + escapeHtml(target) + "\"><p><a href=\"" +
                        escapeHtml(target) + "\">Continue</a></p>");
    });

    // The relay page keeps the code for the state until the program collects it.
    server.addRawRoute("GET", "service/wechatauth.html", [](const RecordedRequest& r, Store& s) {
        const std::string code = q(r, "code");
        const std::string state = q(r, "state");
        // Only the form of the code is checked, not whether it exists. An invented code is kept
        // and handed out by the poll, and fails later in takeWeChatCode.
        if (code.empty() || code.size() > 64 || !validState(state))
            return html(400, "Zelvo", "<p>The authorisation did not complete.</p>");
        s.run("INSERT OR REPLACE INTO wxrelay(state, code, time) VALUES(?,?,?)", {state, code, nowSeconds()});
        return html(200, "Zelvo", "<p>Authorised. You can return to Zelvo now.</p>");
    });

    // One answer per code: {"code": "..."} once it has arrived, {"code": null} before.
    server.addRawRoute("GET", "service/wechatauth/poll", [](const RecordedRequest& r, Store& s) {
        const std::string state = q(r, "state");
        if (!validState(state)) return RawReply{400, "application/json", R"({"code":null})"};
        // The age counts from the visit to the relay page, while the code's own limit counts from
        // when it was made. A collected code can therefore already be expired.
        s.run("DELETE FROM wxrelay WHERE time<?", {nowSeconds() - kCodeLifeSeconds});
        auto row = s.queryOne("SELECT code FROM wxrelay WHERE state=?", {state});
        if (!row) return RawReply{200, "application/json", R"({"code":null})"};
        s.run("DELETE FROM wxrelay WHERE state=?", {state});
        return RawReply{200, "application/json", Json{{"code", (*row)["code"]}}.dump()};
    });
}

} // namespace standin
