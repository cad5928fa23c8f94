/*
 * Computes the MD5-based request id and token for a call, and checks the ones a client sent. The
 * cheap tests on headers and token run first, then a lookup of ids already accepted, and only then
 * a search that hashes candidate signing moments around the current time. Accepted ids, failures
 * per address and the hash count are shared between threads under one mutex, which is released
 * while the search runs.
 */
#include "standin_signing.h"

#include "standin_routes.h"
#include "utils/app_config.h"

#include <openssl/evp.h>

#include <algorithm>

namespace standin {

namespace standin_signing_impl {

std::string get(const std::map<std::string, std::string>& h, const char* name) {
    auto it = h.find(name);
    return it == h.end() ? std::string() : it->second;
}

} // namespace standin_signing_impl

using namespace standin_signing_impl;

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Two digits per byte, leading zeros kept, so the 16-byte digest gives the 32 characters
    // check() demands.
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The time goes in only as part of a sum: moment 1000, version 5 and constant 10 hash as "1015".
// The search in check() must join the same pieces in the same order.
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

HeaderCheck SignatureGuard::check(const std::map<std::string, std::string>& h, const std::string& ctrl,
                                  const std::string& act, const std::string& address) {
    auto refuse = [](std::string what, int status) { return HeaderCheck{std::move(what), status}; };
    if (get(h, "os") != "7") return refuse("os", 403);
    if (get(h, "mk") != "vedave") return refuse("Mk", 403);
    if (get(h, "ctrl") != ctrl || get(h, "act") != act) return refuse("Ctrl/Act", 403);
    const std::string pkg = get(h, "pkg");
    if (pkg.empty()) return refuse("Pkg", 403);
    // A build number is a small decimal; anything else (or a sum that would overflow) is malformed.
    const std::string v = get(h, "vs");
    if (v.empty() || v.size() > 12 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return refuse("VS", 400);
    const long long vs = std::stoll(v);
    const std::string reqid = get(h, "reqidv2");
    const std::string tok = get(h, "tok");
    if (reqid.size() != 32 || tok.size() != 32) return refuse("Reqidv2/Tok", 403);
    // The token depends on the id and route, not on the time, so a mismatch is refused without a
    // search and is not counted as a failure.
    if (expectedToken(reqid, ctrl, act) != tok) return refuse("Tok", 403);

    const long long now = nowMs();
    long long window = kWindowMs;
    {
        std::lock_guard lock(_mutex);
        // An id signed 120 s ahead of this clock still matches 240 s after its acceptance, so
        // forgetting it sooner would let it be accepted anew.
        for (auto it = _seen.begin(); it != _seen.end();) // forget ids older than any window
            it = now - it->second > 2 * kWindowMs ? _seen.erase(it) : std::next(it);
        if (auto it = _seen.find(reqid); it != _seen.end()) {
            if (now - it->second > kReplayToleranceMs) return refuse("Reqidv2 replayed", 429);
            return {};
        }
        Failures& f = _failures[address];
        if (now - f.since > 60'000) f = Failures{now, 0};
        if (f.count >= kFailuresBeforeNarrow) window = kNarrowMs;
    }

    // The request id hides the moment of signing: look for it outward from our own clock.
    long long constant = AppConfig::integer("signing.reqid_const");
    long long base = 0;
    // The 2^61 bound leaves room to add the time and offset below without overflow.
    if (__builtin_add_overflow(vs, constant, &base) || base > (1LL << 61) || base < -(1LL << 61))
        return refuse("VS", 400);
    const std::string tail = ctrl + act + AppConfig::string("signing.reqid_salt").toStdString();
    long long tried = 0;
    bool found = false;
    // An id signed 3 ms ago is found at the sixth hash; a failed full search costs 240,001, a
    // narrow one 1,001.
    for (long long d = 0; d <= window && !found; ++d) {
        ++tried;
        if (md5Hex(pkg + std::to_string(now - d + base) + tail) == reqid) found = true;
        if (!found && d > 0) {
            ++tried;
            if (md5Hex(pkg + std::to_string(now + d + base) + tail) == reqid) found = true;
        }
    }
    std::lock_guard lock(_mutex);
    _tried += tried;
    if (found) {
        _seen[reqid] = now;
        return {};
    }
    ++_failures[address].count;
    return refuse("Reqidv2", 403);
}

long long SignatureGuard::candidatesTried() const {
    std::lock_guard lock(_mutex);
    return _tried;
}

} // namespace standin
