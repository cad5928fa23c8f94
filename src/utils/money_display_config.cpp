#include "utils/money_display_config.h"

#include "core/api_configs.h"

namespace {
MoneyDisplayConfig::Source& moneySource() {
    static MoneyDisplayConfig::Source s;
    return s;
}
} // namespace

void MoneyDisplayConfig::setSource(Source source) { moneySource() = std::move(source); }

bool MoneyDisplayConfig::thousandsEnabled() {
    const auto& f = moneySource().thousandsEnabled;
    return f ? f() : UserApiConfigs::isThousandsEnabled();
}

bool MoneyDisplayConfig::multiCurrencyOpen() {
    const auto& f = moneySource().multiCurrencyOpen;
    return f ? f() : UserApiConfigs::isMultiCurrencyOpen();
}

QString MoneyDisplayConfig::baseCurrency() {
    const auto& f = moneySource().baseCurrency;
    QString code = f ? f() : UserApiConfigs::getBaseCurrency();
    return code.isEmpty() ? QStringLiteral("CNY") : code;
}
