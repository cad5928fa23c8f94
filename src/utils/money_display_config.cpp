/*
 * Answers the display questions by looking up the installed ports::MoneyDisplay at the moment of
 * the call, so no answer is kept here. setSource installs an adapter over plain functions; with
 * nothing installed the switches are off and the currency is CNY.
 */
#include "utils/money_display_config.h"

#include "utils/core_ports.h"

namespace money_display_config_impl {

class SourceDisplay final : public ports::MoneyDisplay {
public:
    MoneyDisplayConfig::Source source;
    // Calling an empty std::function throws, so it is tested first.
    bool thousandsEnabled() const override { return source.thousandsEnabled && source.thousandsEnabled(); }
    bool multiCurrencyOpen() const override { return source.multiCurrencyOpen && source.multiCurrencyOpen(); }
    QString baseCurrency() const override { return source.baseCurrency ? source.baseCurrency() : QString(); }
};

} // namespace money_display_config_impl

void MoneyDisplayConfig::setSource(Source source) {
    // Static because the port is given its address; a second call replaces the functions inside
    // the same object.
    static money_display_config_impl::SourceDisplay display;
    display.source = std::move(source);
    ports::install<ports::MoneyDisplay>(&display);
}

bool MoneyDisplayConfig::thousandsEnabled() {
    const auto* d = ports::find<ports::MoneyDisplay>();
    return d && d->thousandsEnabled();
}

bool MoneyDisplayConfig::multiCurrencyOpen() {
    const auto* d = ports::find<ports::MoneyDisplay>();
    return d && d->multiCurrencyOpen();
}

QString MoneyDisplayConfig::baseCurrency() {
    const auto* d = ports::find<ports::MoneyDisplay>();
    const QString code = d ? d->baseCurrency() : QString();
    return code.isEmpty() ? QStringLiteral("CNY") : code;
}
