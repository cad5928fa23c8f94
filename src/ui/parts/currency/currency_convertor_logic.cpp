/*
 * Answers what one currency is worth in another from stored price rows, and refreshes those rows
 * from the server when needed. loadCurrencyMap() collects the rows for a set of assets,
 * needConvert() looks for gaps in them, and startConvert() downloads a list that _doConvertInner()
 * matches against the map's codes. A single process-wide flag keeps two such downloads from
 * overlapping: startConvert() raises it, and either its failure path or _doConvertInner() lowers
 * it. loadCurrency() is a separate path for one source and target pair and does not touch the
 * flag.
 */
#include "ui/parts/currency/currency_convertor_logic.h"

#include "bean/asset.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/currency_api.h"
#include "database/currency_dao.h"
#include "logic/currency/currency_manage_presenter.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/time_gates.h"
#include "utils/ui_hooks.h"

#include <QtCore/QSet>
#include <chrono>
#include <cmath>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace currency_convertor_logic_impl {
// Returned by reference so that callers read and write the same static flag.
bool& mark() {
    static bool converting = false;
    return converting;
}
// The list is taken by value so that the coroutine owns it, whatever the caller does with its own
// copy.
QCoro::Task<void> storeDownloaded(QList<Currency> list) {
    CurrencyDao().saveAll(std::move(list));
    co_return;
}
} // namespace currency_convertor_logic_impl

using currency_convertor_logic_impl::mark;

void CurrencyPriceMap::insert(const QString& code, std::optional<Currency> row) {
    // A repeated code replaces its row but keeps its first position, so keys() holds no
    // duplicates.
    if (!_rows.contains(code)) _order << code;
    _rows.insert(code, std::move(row));
}

const std::optional<Currency>* CurrencyPriceMap::find(const QString& code) const {
    const auto it = _rows.constFind(code);
    // The pointer leads into the hash, so it must not be kept across a later insert().
    return it == _rows.constEnd() ? nullptr : &it.value();
}

CurrencyPriceMap CurrencyPriceMap::ofRows(const QList<Currency>& rows) {
    CurrencyPriceMap m;
    for (const Currency& c : rows)
        m.insert(c.symbol, c);
    return m;
}

double CurrencyConvertor::getCurrencyPrice(const CurrencyPriceMap* map, const QString& code) {
    return getCurrencyPrice(map, code, UserApiConfigs::getBaseCurrency());
}

double CurrencyConvertor::getCurrencyPrice(const CurrencyPriceMap* map, const QString& code, const QString& base) {
    // Equal codes give 1 before the map is looked at, so this holds even for a null map.
    if (code == base) return 1.0;
    if (!map) return 0.0;
    double divisor = 1.0;
    if (const auto* b = map->find(base); b && *b) {
        // A base row without a known price gives no rate at all, never an endless one.
        if (!((*b)->baseprice > 0) || !std::isfinite((*b)->baseprice)) return 0.0;
        // Dividing moves the price from the reference unit to the base currency: 7.2 with a base
        // price of 0.9 gives 8. When the map has no base row the divisor stays 1 and the stored
        // price is returned as it is.
        divisor = (*b)->baseprice;
    }
    const auto* row = map->find(code);
    if (row && *row && (*row)->baseprice > 0 && std::isfinite((*row)->baseprice)) return (*row)->baseprice / divisor;
    return 0.0;
}

double CurrencyConvertor::convertMoneyToBase(const CurrencyPriceMap* map, const CurrencySums& sums) {
    return convertMoneyToBase(map, sums, UserApiConfigs::getBaseCurrency());
}

double CurrencyConvertor::convertMoneyToBase(const CurrencyPriceMap* map, const CurrencySums& sums,
                                             const QString& base) {
    // An empty map gives 0 even for amounts already in the base currency.
    if (!map || map->isEmpty()) return 0.0;
    Money total;
    // A currency without a usable rate adds 0: 10 at a rate of 7.2 plus 5 without a rate totals
    // 72.
    for (const auto& [code, amount] : sums)
        total += Money::of(amount).times(getCurrencyPrice(map, code, base));
    return total.value();
}

CurrencyPriceMap CurrencyConvertor::loadCurrencyMap(const QList<Asset>& assets) {
    const QString base = UserApiConfigs::getBaseCurrency();
    CurrencyPriceMap map;
    CurrencyDao dao;
    for (const Asset& a : assets) {
        const QString code = a.currency && !a.currency->isEmpty() ? *a.currency : base;
        // A code the table does not know is still inserted, with an empty row; that is how
        // needConvert() finds out that it is missing.
        if (!map.contains(code)) map.insert(code, dao.findById(code));
    }
    if (!map.contains(base)) map.insert(base, dao.findById(base));
    return map;
}

bool CurrencyConvertor::needConvert(const CurrencyPriceMap* map) {
    if (!map) return false;
    const QString base = UserApiConfigs::getBaseCurrency();
    for (const QString& code : map->keys()) {
        const auto* row = map->find(code);
        // The row is tested before the base currency is skipped, so a missing base row also asks
        // for a conversion, while the price inside an existing base row is not examined.
        if (!row || !*row) return true;
        if ((*row)->symbol == base) continue;
        if (!((*row)->baseprice > 0)) return true;
    }
    return false;
}

QCoro::Task<std::optional<CurrencyPriceMap>> CurrencyConvertor::startConvert(CurrencyPriceMap map) {
    // Nothing suspends between this test and raising the flag below, so a second call on the same
    // thread cannot slip in between.
    if (mark()) co_return std::nullopt;
    const bool missing = needConvert(&map);
    // A missing rate overrides the time gate; the gate is asked only when the map is complete.
    const bool due = missing || CurrencyManagePresenterImpl::needRefreshData();
    qCInfo(lcUi) << "currency: conversion" << (due ? "due" : "not due") << "missing rate:" << missing;
    if (!due) co_return std::nullopt;
    mark() = true;
    const APIResult r = co_await CurrencyAPI().list(AccountManager::instance().getLoginUserId());
    if (!r.isSuccess()) {
        // A later call may try again: one failed moment must not stop conversions for the run.
        mark() = false;
        co_return std::nullopt;
    }
    // Stamped after a successful answer only, so a failed download does not hold back the next
    // attempt.
    gateStamp(gates::currencies);
    const QList<Currency> list = r.dataAs<QList<Currency>>().value_or(QList<Currency>());
    detach(currency_convertor_logic_impl::storeDownloaded(list), QStringLiteral("store currency list"));
    // This call also lowers the flag, so a new exit added above it would have to lower the flag
    // itself.
    co_return _doConvertInner(map, list);
}

CurrencyPriceMap CurrencyConvertor::_doConvertInner(const CurrencyPriceMap& map, const QList<Currency>& downloaded) {
    CurrencyPriceMap out;
    for (const QString& code : map.keys()) {
        const Currency* found = nullptr;
        for (const Currency& c : downloaded) {
            if (c.symbol == code) {
                found = &c;
                break;
            }
        }
        if (!found) {
            functions::toast(QStringLiteral("Not support this currency, symbol=") + code);
            // An unsupported code is left out of the result, which can therefore have fewer keys
            // than the map passed in.
            continue;
        }
        // A row the server sent without a usable price keeps the stored one.
        if (!Currency::isSanePrice(found->baseprice)) {
            if (auto stored = CurrencyDao().findById(code); stored && Currency::isSanePrice(stored->baseprice)) {
                // The name and other details come from the server, but price and price time are
                // both taken from the stored row so that they still belong together. Without a
                // usable stored price the server's row goes in unchanged.
                Currency kept = *found;
                kept.baseprice = stored->baseprice;
                kept.pricetime = stored->pricetime;
                out.insert(code, kept);
                continue;
            }
        }
        out.insert(code, *found);
    }
    qCInfo(lcUi) << "currency: converted" << out.keys();
    mark() = false;
    return out;
}

QCoro::Task<void> CurrencyConvertor::loadCurrency(std::optional<QString> src, std::optional<QString> target,
                                                  std::optional<QString> base, LoadedRows callback) {
    if (!src || !target) {
        // The callback runs on this early exit too, so a caller can rely on being called before
        // the task completes.
        callback(std::nullopt, std::nullopt, std::nullopt);
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    CurrencyDao dao;
    std::optional<Currency> s = dao.findById(*src);
    std::optional<Currency> t = dao.findById(*target);
    std::optional<Currency> b;
    if (base) b = (*base == *target) ? t : dao.findById(*base);
    // A missing base row alone starts no download and reaches the callback empty.
    if (!s || !t) {
        if (const auto list = co_await CurrencyManagePresenterImpl::loadFromAPI()) {
            for (const Currency& c : *list) {
                // Separate tests rather than else-if, because one code may serve as source, target
                // and base at once.
                if (c.symbol == *src) s = c;
                if (c.symbol == *target) t = c;
                if (base && c.symbol == *base) b = c;
            }
        }
    }
    callback(s, t, b);
}

bool CurrencyConvertor::converting() { return mark(); }
void CurrencyConvertor::resetForTest() { mark() = false; }
