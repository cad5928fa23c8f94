#pragma once

#include <QtCore/QString>
#include <functional>

// The user's display switches for amounts: the server-sent user settings (UserApiConfigs),
// unless a source is installed (tests, previews).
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
