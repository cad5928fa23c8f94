#pragma once

#include "bean/asset.h"
#include "utils/money.h"

#include <QtCore/QDate>
#include <QtCore/QString>

// What a credit-card row shows, worked out without widgets.
namespace asset_row {

struct CreditFigures {
    bool hasLimit = false;
    Money limit;
    Money available;       // never below 0 on the row
    double barRatio = 0.0; // share of the limit still available, 0 to 1
    bool barFull = false;  // the limit is used up: a full bar in the spend colour
    bool sharedLimit = false;
};
// A card's limit is its own, or that of the card whose limit it shares.
CreditFigures creditFigures(const Asset& card);

enum class PayTone { Normal, Spend };
struct PayText {
    QString text; // empty: nothing to say
    PayTone tone = PayTone::Normal;
};
// The due-date line of a card with the given balance, on the given day.
PayText payDateText(const Asset& card, Money balance, const QDate& today);

} // namespace asset_row
