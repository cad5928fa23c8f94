/*
 * Decides which announcement the home list may show and publishes it through one shared provider.
 * ensureLoaded() and refresh() start compute(), which asks the server when the time gate is open
 * and otherwise reads the stored answer, then drops records that are invalid, expired or closed
 * before. The flags here last for the run, while the cached record, the gate stamp and the close
 * times are stored and outlive it.
 */
#include "ui/homeactive/home_activity_provider.h"

#include "core/account_manager.h"
#include "core/crash/crash_catcher.h"
#include "core/network/api/client_api.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include "utils/crash/detach.h"
#include "utils/json_input.h"
#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace home_activity {

namespace home_activity_provider_impl {
bool closed = false;
bool started = false;

// Missing, empty and unparsable text all mean no announcement. An exception from fromJson() is
// left to the try block in compute().
std::optional<HomeActivity> cached() {
    const std::optional<QString> text = KV::getSysString(QString::fromLatin1(kCacheKey));
    if (!text || text->isEmpty()) return std::nullopt;
    const Json j = json_input::parse(text->toUtf8(), "home activity cache");
    if (j.is_discarded()) return std::nullopt;
    return HomeActivity::fromJson(j);
}

void start() {
    Provider& p = homeActivityProvider();
    // The run number travels with the computation and is handed back with its result, so the
    // provider can tell which start the result belongs to.
    const int run = p.begin();
    detach(
        [](int run) -> QCoro::Task<void> {
            std::optional<HomeActivity> a = co_await compute();
            homeActivityProvider().setData(run, std::move(a));
        }(run),
        QStringLiteral("home activity"));
}
} // namespace home_activity_provider_impl

using namespace home_activity_provider_impl;

Provider& homeActivityProvider() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static Provider* p = new Provider;
    return *p;
}

void ensureLoaded() {
    if (started) return;
    started = true;
    start();
}

void refresh() {
    // Also marks the run as started, so a later ensureLoaded() does not compute a second time.
    started = true;
    start();
}

QCoro::Task<std::optional<HomeActivity>> compute() {
    if (closed) co_return std::nullopt;
    std::optional<HomeActivity> candidate;
    try {
        if (gateOpen(gates::banners)) {
            const APIResult r = co_await ClientAPI().homeActivity(AccountManager::instance().getLoginUserId());
            // Returns before the cache and the gate are touched, so the next computation asks the
            // server again.
            if (!r.isSuccess()) co_return std::nullopt;
            candidate = r.dataAs<HomeActivity>();
            // An answer without a record is stored as JSON null, which overwrites the previous
            // announcement in the cache.
            const Json j = candidate ? candidate->toJson() : Json(nullptr);
            KV::saveSysString(QString::fromLatin1(kCacheKey), QString::fromStdString(j.dump()));
            // Stamped only after the answer is stored, so a failure before this point does not
            // close the gate.
            gateStamp(gates::banners);
        } else {
            candidate = cached();
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "home activity: no announcement:" << e.what();
        co_return std::nullopt;
    }
    // Applies to the cached record too, which may have expired since it was stored.
    if (!candidate || !candidate->validate() || !candidate->notExpired()) co_return std::nullopt;
    // A stored close time above 0 hides this id in later runs as well.
    if (KV::getSysInt(HomeActivity::getRemoveKey(*candidate->id)).value_or(0) > 0) co_return std::nullopt;
    co_return candidate;
}

void onClose(const HomeActivity& activity) {
    KV::saveSysInt(HomeActivity::getRemoveKey(activity.id.value_or(QString())), Clock::nowMs());
    // Must be set before refresh(): compute() then returns nothing at once instead of offering
    // another banner.
    closed = true;
    refresh();
}

void resetForTest() {
    closed = false;
    started = false;
    homeActivityProvider().set(AsyncValue<std::optional<HomeActivity>>::loading());
}

} // namespace home_activity
