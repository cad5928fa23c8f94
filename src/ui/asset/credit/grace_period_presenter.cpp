/*
 * Reads and stores the data behind the grace period entry and its list page, and formats their
 * texts. The list from load keeps the order the database gave it, and todaysBest and entryDays
 * rely on that order to pick the first enabled card. Changes go the other way: saveExclusions
 * stores the cards left out and announces it, while switchOff turns the whole display off.
 */
#include "ui/asset/credit/grace_period_presenter.h"

#include "core/api_configs.h"
#include "core/network/api/user_api.h"
#include "database/asset_dao.h"
#include "database/db_provider.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QCoroTask>

namespace grace_period {

namespace grace_period_presenter_impl {

// Takes uid by value because the detached coroutine can outlive the caller's string. A refusal is
// only logged; the local switch stays off.
QCoro::Task<void> tellServerOff(QString uid) {
    UserAPI api;
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    settings["graceperiod"] = false;
    const APIResult r = co_await api.updateConfig(uid, settings);
    if (!r.isSuccess()) qCWarning(lcNet) << "grace period switch not sent:" << r.ec;
}

} // namespace grace_period_presenter_impl

std::optional<QList<GracePeriod>> load(bool switchOn) {
    if (!switchOn) return std::nullopt;
    try {
        QList<GracePeriod> list = AssetDao().loadGracePeriodList();
        // A card whose statement day is unknown has no grace period to show.
        list.removeIf([](const GracePeriod& g) { return !g.asset.creditInfo || g.asset.creditInfo->statedate < 1; });
        return list;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "grace periods not read:" << e.what();
        return QList<GracePeriod>();
    }
}

std::optional<GracePeriod> todaysBest(const QList<GracePeriod>& list) {
    for (const GracePeriod& g : list) {
        if (g.enabled) return g;
    }
    return std::nullopt;
}

QString entryDays(const QList<GracePeriod>& list) {
    const std::optional<GracePeriod> best = todaysBest(list);
    if (!best) return QStringLiteral("--");
    const S& s = S::of();
    return QString::number(best->currentDays) + s.common_money_space() + s.register_day_suffix();
}

QString stateDate(const CreditInfo& info, const QDate& today) {
    const S& s = S::of();
    const int statement = info.statedate.value_or(0);
    const int n = CreditInfo::getPayDateInt(info.paydate2);
    int due = n;
    // Otherwise n is itself the day of the month. Here it is a number of days: statement day 20
    // and n = 20 in March give 9 April, shown as 09.
    if (CreditInfo::isLaterPayDate(info.paydate2)) {
        const QDate start = QDate(today.year(), today.month(), 1).addDays(statement - 1);
        due = start.addDays(n).day();
    }
    return s.account_state_date_short() + QStringLiteral(" ") + date_utils::twoDigits(statement) + QStringLiteral(" ") +
           s.account_pay_date_short() + QStringLiteral(" ") + date_utils::twoDigits(due);
}

void saveExclusions(const QList<GracePeriod>& list) {
    QList<GracePeriodDisable> off;
    for (const GracePeriod& g : list) {
        if (!g.enabled) off.append(GracePeriodDisable(g.asset.id));
    }
    try {
        GracePeriodDisableDao().replaceForUser(DBProvider::loginUserId(), off);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "grace period exclusions not stored:" << e.what();
        // Nothing was stored, so no refresh is announced.
        return;
    }
    send(events::gracePeriodRefresh);
}

void switchOff(const QString& uid) {
    UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"graceperiod", false}});
    home_providers::gracePeriodSwitchProvider().get()->set(false);
    detach(grace_period_presenter_impl::tellServerOff(uid), "grace period switch");
}

} // namespace grace_period
