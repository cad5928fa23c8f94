#include "bean/bean_env.h"

#include "core/session.h"
#include "utils/functions.h"

namespace {
std::function<QString()>& baseCurrencySource() {
    static std::function<QString()> f;
    return f;
}
std::function<qint64()>& bookSource() {
    static std::function<qint64()> f;
    return f;
}
} // namespace

namespace BeanEnv {

qint64 currentBookId() {
    const auto& f = bookSource();
    return f ? f() : -1;
}

void setCurrentBookIdProvider(std::function<qint64()> provider) { bookSource() = std::move(provider); }

QString baseCurrency() {
    const auto& f = baseCurrencySource();
    QString code = f ? f() : QString();
    return code.isEmpty() ? QStringLiteral("CNY") : code;
}

void setBaseCurrencyProvider(std::function<QString()> provider) { baseCurrencySource() = std::move(provider); }

QString loginUserId() { return Session::userId(); }

bool isSignedIn() { return !loginUserId().isEmpty(); }

qint64 generateId() { return functions::generateId(); }

} // namespace BeanEnv
