#include "standin_signing.h"

#include "core/app_config.h"
#include "standin_routes.h"

#include <openssl/evp.h>

namespace standin {

namespace {

std::string get(const std::map<std::string, std::string>& h, const char* name) {
    auto it = h.find(name);
    return it == h.end() ? std::string() : it->second;
}

// How far the client's clock may be from ours when it signed the request.
constexpr long long kWindowMs = 120'000;

} // namespace

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string expectedRequestId(const std::string& pkg, long long versionCode, long long nowMs, const std::string& ctrl,
                              const std::string& act) {
    const long long constant = AppConfig::integer("signing.reqid_const");
    const std::string salt = AppConfig::string("signing.reqid_salt").toStdString();
    return md5Hex(pkg + std::to_string(nowMs + versionCode + constant) + ctrl + act + salt);
}

std::string expectedToken(const std::string& requestId, const std::string& ctrl, const std::string& act) {
    const std::string tokConst = AppConfig::string("signing.tok_const").toStdString();
    const std::string encSalt = AppConfig::string("signing.encreqid_salt").toStdString();
    return md5Hex(requestId + tokConst + ctrl + md5Hex(requestId + encSalt) + act);
}

std::string checkRequestHeaders(const std::map<std::string, std::string>& h, const std::string& ctrl,
                                const std::string& act) {
    if (get(h, "os") != "7") return "os";
    if (get(h, "mk") != "vedave") return "Mk";
    if (get(h, "ctrl") != ctrl || get(h, "act") != act) return "Ctrl/Act";
    const std::string pkg = get(h, "pkg");
    if (pkg.empty()) return "Pkg";
    long long vs = 0;
    try {
        size_t used = 0;
        const std::string v = get(h, "vs");
        vs = std::stoll(v, &used);
        if (used != v.size()) return "VS";
    } catch (...) {
        return "VS";
    }
    const std::string reqid = get(h, "reqidv2");
    const std::string tok = get(h, "tok");
    if (reqid.size() != 32 || tok.size() != 32) return "Reqidv2/Tok";
    if (expectedToken(reqid, ctrl, act) != tok) return "Tok";

    // The request id hides the moment of signing: look for it near our own clock.
    const long long base = vs + AppConfig::integer("signing.reqid_const");
    const std::string tail = ctrl + act + AppConfig::string("signing.reqid_salt").toStdString();
    const long long now = nowMs();
    for (long long d = 0; d <= kWindowMs; ++d) {
        if (md5Hex(pkg + std::to_string(now - d + base) + tail) == reqid) return {};
        if (d > 0 && md5Hex(pkg + std::to_string(now + d + base) + tail) == reqid) return {};
    }
    return "Reqidv2";
}

} // namespace standin
