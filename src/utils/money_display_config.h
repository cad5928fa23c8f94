#pragma once

#include <QtCore/QString>
#include <functional>

// The user's display switches for amounts, read from the server-sent user settings. Their
// owner installs the readers at start-up; until then: thousands off, multi-currency off, "CNY".
class MoneyDisplayConfig {
public:
    struct Source {
        std::function<bool()> thousandsEnabled;
        std::function<bool()> multiCurrencyOpen;
        std::function<QString()> baseCurrency;
    };
    static void setSource(Source source);
    static void resetSource() { setSource({}); }

    static bool thousandsEnabled();
    static bool multiCurrencyOpen();
    static QString baseCurrency();
};
