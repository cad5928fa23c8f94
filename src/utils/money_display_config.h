#pragma once

#include <QtCore/QString>
#include <functional>

// The user's display switches for amounts, from the installed ports::MoneyDisplay (the
// server-sent user settings in the program).
class MoneyDisplayConfig {
public:
    struct Source {
        std::function<bool()> thousandsEnabled;
        std::function<bool()> multiCurrencyOpen;
        std::function<QString()> baseCurrency;
    };
    // Tests and previews: installs a MoneyDisplay answering from these functions (a missing one
    // answers false, or no currency).
    static void setSource(Source source);

    static bool thousandsEnabled();
    static bool multiCurrencyOpen();
    // "CNY" when none is known.
    static QString baseCurrency();
};
