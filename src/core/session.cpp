/*
 * Asks one process-wide function for the user id on each call, so nothing is cached here and an
 * unset function reads as signed out.
 */
#include "core/session.h"

namespace {
std::function<QString()>& provider() {
    static std::function<QString()> p;
    return p;
}
} // namespace

QString Session::userId() {
    const auto& p = provider();
    return p ? p() : QString();
}

void Session::setUserIdProvider(std::function<QString()> p) { provider() = std::move(p); }

void Session::setUserIdForTest(const QString& userId) {
    if (userId.isEmpty()) {
        provider() = nullptr;
    } else {
        provider() = [userId] { return userId; };
    }
}
