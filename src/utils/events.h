#pragma once

#include "utils/event_bus.h"

#include <QtCore/QDebug>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QVariant>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class Asset;
class Bill;
class Book;
class Installment;

// One typed key per event of the bus: the name and the type of the value it carries. Events are
// sent and heard only through these keys, so a listener can only take the value the senders give.
struct NoValue {};

template <typename T>
struct EventKey {
    using Value = T;
    const char* name;
};

namespace events_impl {

// The parameter type of a callable with one non-template call operator; void for generic ones.
template <typename F>
struct FirstArg {
    using type = void;
};
template <typename F>
requires requires { &F::operator(); }
struct FirstArg<F> : FirstArg<decltype(&F::operator())> {};
template <typename C, typename R, typename A>
struct FirstArg<R (C::*)(A) const> {
    using type = A;
};
template <typename C, typename R, typename A>
struct FirstArg<R (C::*)(A)> {
    using type = A;
};
template <typename R, typename A>
struct FirstArg<R (*)(A)> {
    using type = A;
};

template <typename F>
using FirstArgOf = typename FirstArg<std::remove_cvref_t<F>>::type;

void logWrongPayload(const char* name, const QVariant& value);

} // namespace events_impl

// A handler of events of type T: takes exactly the value T (by value or const reference); a
// generic lambda must be callable with it. Handlers of events without a value take nothing.
template <typename F, typename T>
concept EventHandler = (std::same_as<T, NoValue> && std::invocable<F>) ||
                       (!std::same_as<T, NoValue> && std::invocable<F, const T&> &&
                        (std::is_void_v<events_impl::FirstArgOf<F>> ||
                         std::same_as<std::remove_cvref_t<events_impl::FirstArgOf<F>>, T>));

// Wraps a typed handler into the bus's callback. A value of another type is refused with a log
// line (it can only come from an untyped send).
template <typename T, typename F>
requires EventHandler<F, T> EventBus::Callback eventCallback(const EventKey<T>& key, F&& fn) {
    return [name = key.name, fn = std::forward<F>(fn)](const QVariant& v) mutable {
        if constexpr (std::same_as<T, NoValue>) {
            (void)name;
            fn();
        } else {
            if (v.metaType() != QMetaType::fromType<T>()) {
                events_impl::logWrongPayload(name, v);
                return;
            }
            fn(*static_cast<const T*>(v.constData()));
        }
    };
}

// Sends the event with its value on the program's bus (see EventBus::sendEvent).
template <typename T>
requires(!std::same_as<T, NoValue>) bool send(const EventKey<T>& key, const std::type_identity_t<T>& value) {
    return eventBus().sendEvent(QString::fromLatin1(key.name), QVariant::fromValue(value));
}
inline bool send(const EventKey<NoValue>& key) { return eventBus().sendEvent(QString::fromLatin1(key.name)); }

// Registers a typed listener on the program's bus; the token removes it through unlisten().
template <typename T, typename F>
requires EventHandler<F, T> EventBus::Token listen(const EventKey<T>& key, F&& fn) {
    return eventBus().addListener(QString::fromLatin1(key.name), eventCallback(key, std::forward<F>(fn)));
}
template <typename T>
void unlisten(const EventKey<T>& key, EventBus::Token token) {
    eventBus().removeListener(QString::fromLatin1(key.name), token);
}

// The events of the program, by area. A list value carries the fields named beside it.
namespace events {

// Accounts: the signed-in flag.
inline constexpr EventKey<bool> accountChange{"account.change"};
inline constexpr EventKey<bool> accountRefresh{"account.refresh"};
inline constexpr EventKey<NoValue> accountSetPwdSuccess{"account.setpwd.success"};

// Books. bookDelete: [book id]; bookRefreshLocal: [visibility 1 or 0], or empty for every list.
inline constexpr EventKey<NoValue> bookSwitch{"book.switch"};
inline constexpr EventKey<QList<qint64>> bookDelete{"book.delete"};
inline constexpr EventKey<QList<int>> bookRefreshLocal{"book_refresh_local"};
inline constexpr EventKey<Book> bookSubmit{"book.submit"};
inline constexpr EventKey<NoValue> bookRangeChanged{"book.rangechanged"};

// Bills. billOnSyncSuccess: [number of bills moved, number of tags changed, 1 when the run only
// marked pushed bills synced (billSyncMarked named them)]. billSyncMarked: those bills' ids.
inline constexpr EventKey<Bill> billAdd{"bill.add"};
// billEdit, billDelete: the bill, or none after a batch operation.
inline constexpr EventKey<std::optional<Bill>> billEdit{"bill.edit"};
inline constexpr EventKey<std::optional<Bill>> billDelete{"bill.delete"};
inline constexpr EventKey<NoValue> billMainRefreshLocal{"bill.main_refresh_local"};
inline constexpr EventKey<NoValue> billMainRefreshUi{"bill.main_refresh_ui"};
inline constexpr EventKey<NoValue> billBaoxiaoChange{"bill.baoxiao_change"};
inline constexpr EventKey<QList<int>> billOnSyncSuccess{"bill.on_sync_success"};
inline constexpr EventKey<QList<qint64>> billSyncMarked{"bill.sync_marked"};

// Assets. assetRefreshDebtLocal: the sub type (51 or 52); assetTrendRefresh: the asset id.
inline constexpr EventKey<Asset> assetSubmit{"asset.submit"};
inline constexpr EventKey<Asset> assetDetailChangeSingle{"asset.detail_change_single"};
inline constexpr EventKey<Asset> assetDelete{"asset.delete"};
inline constexpr EventKey<NoValue> assetRefreshLocal{"asset.refresh_local"};
inline constexpr EventKey<NoValue> assetRefreshForce{"asset.refresh_force"};
inline constexpr EventKey<int> assetRefreshDebtLocal{"asset.refresh_debt_local"};
inline constexpr EventKey<NoValue> assetGroupChanged{"asset.group_changed"};
inline constexpr EventKey<qint64> assetTrendRefresh{"asset_trend.refresh"};
inline constexpr EventKey<NoValue> gracePeriodRefresh{"grace_period.refresh"};
inline constexpr EventKey<NoValue> cardSubmit{"card.submit"};

// Categories: the category type; categoryDelete: [category id, category type].
inline constexpr EventKey<int> categoryUpdate{"category.update"};
inline constexpr EventKey<int> categoryReorder{"category.reorder"};
inline constexpr EventKey<QList<qint64>> categoryDelete{"category.delete"};

// Currencies, installments, repeat tasks, display.
inline constexpr EventKey<NoValue> currencySelectChange{"currency.select_change"};
inline constexpr EventKey<NoValue> installRefreshLoc{"install_refresh_loc"};
inline constexpr EventKey<Installment> installRefreshDetails{"install_refresh_details"};
inline constexpr EventKey<NoValue> repeatTaskRefreshLoc{"repeattask_refresh_loc"};
inline constexpr EventKey<NoValue> moneyColorSwitch{"money_color_switch"};

} // namespace events
