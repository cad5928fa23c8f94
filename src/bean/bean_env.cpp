#include "bean/bean_env.h"

#include "core/clock.h"
#include "core/session.h"

#include <QtCore/QRandomGenerator>

namespace {
std::function<QString()>& baseCurrencySource() {
    static std::function<QString()> f;
    return f;
}
} // namespace

namespace BeanEnv {

QString baseCurrency() {
    const auto& f = baseCurrencySource();
    QString code = f ? f() : QString();
    return code.isEmpty() ? QStringLiteral("CNY") : code;
}

void setBaseCurrencyProvider(std::function<QString()> provider) { baseCurrencySource() = std::move(provider); }

QString loginUserId() { return Session::userId(); }

bool isSignedIn() { return !loginUserId().isEmpty(); }

qint64 generateId() {
    return Clock::nowMs() * 1'000'000 + 100'000 + QRandomGenerator::global()->bounded(100'000);
}

} // namespace BeanEnv
