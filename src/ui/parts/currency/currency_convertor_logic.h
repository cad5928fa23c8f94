#pragma once

#include "bean/tag.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class Asset;

namespace QCoro {
template <typename T>
class Task;
}

// Currency code -> local row (or nothing when the table has none), in insertion order.
class CurrencyPriceMap {
public:
    void insert(const QString& code, std::optional<Currency> row);
    bool contains(const QString& code) const { return _rows.contains(code); }
    // The entry of the code: none when the code is not a key; a key may hold no row.
    const std::optional<Currency>* find(const QString& code) const;
    const QStringList& keys() const { return _order; }
    qsizetype size() const { return _order.size(); }
    bool isEmpty() const { return _order.isEmpty(); }
    static CurrencyPriceMap ofRows(const QList<Currency>& rows);

private:
    QStringList _order;
    QHash<QString, std::optional<Currency>> _rows;
};

// Amounts per currency code, in order.
using CurrencySums = QList<QPair<QString, double>>;

// Conversion of amounts kept in several currencies into the base currency. A rate is the
// quotient of two base prices (one unit of a currency in the server's reference unit).
class CurrencyConvertor {
public:
    // One unit of the code in the base currency; 0 without a usable rate (also when the base
    // currency's own row has no positive price).
    static double getCurrencyPrice(const CurrencyPriceMap* map, const QString& code);
    static double getCurrencyPrice(const CurrencyPriceMap* map, const QString& code, const QString& base);
    // The base-currency total, each product and partial sum rounded to cents.
    static double convertMoneyToBase(const CurrencyPriceMap* map, const CurrencySums& sums);
    // The same against a base currency read beforehand, for a worker thread.
    static double convertMoneyToBase(const CurrencyPriceMap* map, const CurrencySums& sums, const QString& base);
    // The rows of the assets' currencies, always with the base currency; nothing is downloaded.
    static CurrencyPriceMap loadCurrencyMap(const QList<Asset>& assets);
    // Whether a foreign code of the map lacks a usable rate.
    static bool needConvert(const CurrencyPriceMap* map);
    // Downloads the rates when needed (or the 30-minute gate is open) and returns fresh rows for
    // the map's codes; nothing when no download ran or it failed.
    static QCoro::Task<std::optional<CurrencyPriceMap>> startConvert(CurrencyPriceMap map);
    static CurrencyPriceMap _doConvertInner(const CurrencyPriceMap& map, const QList<Currency>& downloaded);
    // After 200 ms, the source, target and base rows (downloaded when source or target is missing).
    using LoadedRows = std::function<void(std::optional<Currency>, std::optional<Currency>, std::optional<Currency>)>;
    static QCoro::Task<void> loadCurrency(std::optional<QString> src, std::optional<QString> target,
                                          std::optional<QString> base, LoadedRows callback);

    // Whether a conversion is under way (set by startConvert while it downloads).
    static bool converting();
    static void resetForTest();
};
