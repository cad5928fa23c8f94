#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Rules of the statistics page's period bar and currency action.
namespace stat_period {

inline constexpr qint64 kChangeGuardMs = 300;

// A change of the period bar is taken when the last one is at least 300 ms ago (never for the
// first, lastMs -1).
bool acceptChange(qint64 lastMs, qint64 nowMs);

// The currency action is shown for two codes or more.
bool currencyActionShown(const QStringList& currencies);
// The options of the currency list: "All", then "CODE(sign)" per code in order, then "Cancel".
QStringList currencyOptions(const QStringList& currencies);

} // namespace stat_period
