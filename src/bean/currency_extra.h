#pragma once

#include "bean/json_utils.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <optional>

// A bill's amount in the entered (source), account (target) and base currency, stored in the
// bill's extra under "curr".
struct CurrencyExtra {
    std::optional<QString> srcSymbol;
    double srcValue = 0.0;
    std::optional<QString> targetSymbol;
    double targetValue = 0.0;
    std::optional<QString> baseSymbol;
    double baseValue = 0.0;

    // Throws BeanError for a value of the wrong kind; none for a null map.
    static std::optional<CurrencyExtra> fromJson(const Json& map);
    Json toJson() const; // "ss", "sv", "ts", "tv", "bs", "bv", every key present
    CurrencyExtra copy() const { return *this; }
    QString toString() const;

    bool operator==(const CurrencyExtra&) const = default;
};

Q_DECLARE_METATYPE(CurrencyExtra)
