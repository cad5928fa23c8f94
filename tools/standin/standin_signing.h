#pragma once

#include <map>
#include <mutex>
#include <string>

namespace standin {

std::string md5Hex(const std::string& text);

// The outcome of the header check: "" when the identifying and signing headers are in order,
// else what is wrong, with the HTTP status to answer (400 for a malformed header, 403 for a
// wrong signature, 429 for a replayed request id).
struct HeaderCheck {
    std::string problem;
    int status = 200;
    bool ok() const { return problem.empty(); }
};

// Bounds the work a forged request can cause: request ids already accepted are remembered
// (a valid one costs nothing again, a replay after its moment is refused), and an address
// with many failed signatures gets only a narrow search around the stand-in's clock.
class SignatureGuard {
public:
    static constexpr long long kWindowMs = 120'000; // how far a client's clock may be from ours
    static constexpr long long kNarrowMs = 500;     // the search once an address failed often
    static constexpr int kFailuresBeforeNarrow = 8; // per address and minute
    static constexpr long long kReplayToleranceMs = 1'000;

    // Header names are in lower case.
    HeaderCheck check(const std::map<std::string, std::string>& headers, const std::string& ctrl,
                      const std::string& act, const std::string& address);
    // How many candidate moments were hashed so far (tests bound the work by it).
    long long candidatesTried() const;

private:
    struct Failures {
        long long since = 0;
        int count = 0;
    };
    mutable std::mutex _mutex;
    std::map<std::string, long long> _seen; // request id -> when first accepted
    std::map<std::string, Failures> _failures;
    long long _tried = 0;
};

// The signatures a client must send for this moment (for the stand-in's own checks and tests).
std::string expectedRequestId(const std::string& pkg, long long versionCode, long long nowMs, const std::string& ctrl,
                              const std::string& act);
std::string expectedToken(const std::string& requestId, const std::string& ctrl, const std::string& act);

} // namespace standin
