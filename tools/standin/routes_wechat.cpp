// WeChat's website QR sign-in as the stand-in plays it: the QR page (Authorise / Cancel), the
// maker's relay page that receives the code, and the poll through which the desktop program
// collects the code of its state.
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

constexpr long long kCodeLifeSeconds = 300;
const char* const kRelayPath = "/service/wechatauth.html";

bool validState(const std::string& s) {
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string q(const RecordedRequest& r, const char* key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? std::string() : it->second;
}

// Only the relay page of a loopback host receives codes.
bool validRedirect(const std::string& uri) {
    const QUrl url(QString::fromStdString(uri));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return false;
    const QString host = url.host();
    if (host != "127.0.0.1" && host != "localhost") return false;
    return url.path() == kRelayPath && !url.hasQuery();
}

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

RawReply html(int status, const std::string& title, const std::string& body) {
    return RawReply{status, "text/html; charset=utf-8",
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
                        "</title></head><body style=\"font-family:sans-serif;max-width:30em;margin:3em auto\">" + body +
                        "</body></html>"};
}

} // namespace routes_wechat_impl

std::string makeWeChatCode(Store& s, const std::string& nickname) {
    using namespace routes_wechat_impl;
    ensureAccountSchema(s);
    const std::string openid = "o" + md5Hex("wechat:" + nickname).substr(0, 24);
    const std::string code = Store::randomHex(16);
    s.run("INSERT INTO wxcodes(code, openid, nickname, expires, web) VALUES(?,?,?,?,1)",
          {code, openid, nickname, nowSeconds() + kCodeLifeSeconds});
    return code;
}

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
        if (q(r, "answer") != "allow") return html(200, "WeChat", "<p>Authorisation cancelled.</p>");
        std::string nickname = q(r, "nickname");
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
        if (code.empty() || code.size() > 64 || !validState(state))
            return html(400, "Zelvo", "<p>The authorisation did not complete.</p>");
        s.run("INSERT OR REPLACE INTO wxrelay(state, code, time) VALUES(?,?,?)", {state, code, nowSeconds()});
        return html(200, "Zelvo", "<p>Authorised. You can return to Zelvo now.</p>");
    });

    // One answer per code: {"code": "..."} once it has arrived, {"code": null} before.
    server.addRawRoute("GET", "service/wechatauth/poll", [](const RecordedRequest& r, Store& s) {
        const std::string state = q(r, "state");
        if (!validState(state)) return RawReply{400, "application/json", R"({"code":null})"};
        s.run("DELETE FROM wxrelay WHERE time<?", {nowSeconds() - kCodeLifeSeconds});
        auto row = s.queryOne("SELECT code FROM wxrelay WHERE state=?", {state});
        if (!row) return RawReply{200, "application/json", R"({"code":null})"};
        s.run("DELETE FROM wxrelay WHERE state=?", {state});
        return RawReply{200, "application/json", Json{{"code", (*row)["code"]}}.dump()};
    });
}

} // namespace standin
