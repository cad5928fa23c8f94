#include "utils/money_display_config.h"

namespace {
MoneyDisplayConfig::Source& moneySource() {
    static MoneyDisplayConfig::Source s;
    return s;
}
} // namespace

void MoneyDisplayConfig::setSource(Source source) { moneySource() = std::move(source); }

bool MoneyDisplayConfig::thousandsEnabled() {
    const auto& f = moneySource().thousandsEnabled;
    return f ? f() : false;
}

bool MoneyDisplayConfig::multiCurrencyOpen() {
    const auto& f = moneySource().multiCurrencyOpen;
    return f ? f() : false;
}

QString MoneyDisplayConfig::baseCurrency() {
    const auto& f = moneySource().baseCurrency;
    QString code = f ? f() : QString();
    return code.isEmpty() ? QStringLiteral("CNY") : code;
}
