#pragma once

#include "bean/tag.h"

#include <QtCore/QString>

namespace testsupport {

// A stored currency row: the code as its symbol, name and sign, the price against the base, priced
// on 2025-01-01.
inline Currency currencyRow(const QString& code, double price, int common = 0) {
    Currency c;
    c.symbol = code;
    c.name = code;
    c.sign = code;
    c.type = 1;
    c.baseprice = price;
    c.iscommon = common;
    c.pricetime = 1735689600;
    return c;
}

} // namespace testsupport
