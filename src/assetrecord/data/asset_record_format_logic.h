#pragma once

#include <QtCore/QString>
#include <QtGui/QRgb>

class BalanceSheet;

// Texts and colours the asset record screens share.
namespace asset_record_format {

inline constexpr QRgb kAssetBlue = 0xFF3792FA;
inline constexpr QRgb kLiabilityOrange = 0xFFFCAD52;

// An amount with the common currency sign (the base currency's while several are kept).
QString commonMoney(double value);
// A ratio as a percentage of two decimals: 0.375 -> "37.50%".
QString percent(double ratio);
// The change badge: the absolute ratio with one decimal, "12.3%".
QString changePercent(double ratio);
// "2024-03" and "2024/03" of a time.
QString monthDash(qint64 timeInSec);
QString monthSlash(qint64 timeInSec);
// The month number of a card, "03".
QString monthNumber(qint64 timeInSec);
// "5 assets | 2 liabilities", or with stars while amounts are hidden.
QString counts(const BalanceSheet& sheet, bool visible);

} // namespace asset_record_format
