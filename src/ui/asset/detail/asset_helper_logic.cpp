/*
 * Runs the deletion of an asset from the first question to the local clean-up. deleteAsset asks
 * for confirmation and hands a callback to the code dialog; once the code is typed, that callback
 * starts deleteAfterCode, which checks with the server, deletes there and then calls afterDelete.
 * Local data is touched only after the server reports success.
 */
#include "ui/asset/detail/asset_helper_logic.h"

#include "bean/home_records.h"
#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/network/api/asset_api.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "logic/asset/asset_data_helper_logic.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace asset_helper_logic_impl {
// Bridges the plain callback of the code dialog to a coroutine, and runs onDeleted only when the
// deletion went through.
QCoro::Task<void> finish(std::shared_ptr<IAssetDeleteView> view, Asset asset, std::function<void()> onDeleted) {
    const bool deleted = co_await asset_helper_logic::deleteAfterCode(view, asset);
    if (deleted && onDeleted) onDeleted();
}
} // namespace asset_helper_logic_impl

namespace asset_helper_logic {

// With 2 installments and 0 repeat tasks the text is part 1, " 2 ", part 2 and part 4; the repeat
// part is left out.
QString deleteCheckMessage(int installCount, int repeatCount) {
    const S& s = S::of();
    QString text = s.asset_delete_check_msg_1();
    if (installCount > 0) text += QStringLiteral(" %1 ").arg(installCount) + s.asset_delete_check_msg_2();
    if (repeatCount > 0) text += QStringLiteral(" %1 ").arg(repeatCount) + s.asset_delete_check_msg_3();
    return text + s.asset_delete_check_msg_4();
}

// Completes once the code dialog has been requested, not when the asset is deleted.
QCoro::Task<void> deleteAsset(std::shared_ptr<IAssetDeleteView> view, Asset asset, std::function<void()> onDeleted) {
    const S& s = S::of();
    const bool confirmed =
        co_await view->confirmDanger(s.asset_delete_title2(), s.asset_delete_msg(), s.asset_delete_confirm());
    if (!confirmed) co_return;
    // Captures copies, because this coroutine may have finished long before the code is typed.
    view->confirmCode(
        [view, asset, onDeleted] { detach(asset_helper_logic_impl::finish(view, asset, onDeleted), "delete asset"); });
}

QCoro::Task<bool> deleteAfterCode(std::shared_ptr<IAssetDeleteView> view, Asset asset) {
    const S& s = S::of();
    const QString uid = AccountManager::instance().getLoginUserId();
    AssetAPI api;
    if (!asset.isDebtLoan()) {
        try {
            const APIResult check = co_await api.deleteCheck(uid, asset.id);
            const std::optional<AssetDeleteCheck> found =
                check.isSuccess() ? check.dataAs<AssetDeleteCheck>() : std::nullopt;
            // A check that failed or could not be read stops the deletion, so the user is never
            // left unwarned about linked plans or tasks.
            if (!found) co_return false;
            if (found->installcount > 0 || found->repeatcount > 0) {
                const bool again = co_await view->confirmDanger(
                    s.asset_delete_check_title(), deleteCheckMessage(found->installcount, found->repeatcount),
                    s.asset_delete_confirm());
                if (!again) co_return false;
            }
        } catch (const std::exception& e) {
            qCWarning(lcNet) << "asset delete check failed:" << e.what();
            co_return false;
        }
    }
    std::function<void()> close = view->showLoading();
    const APIResult r = co_await api.deleteAsset(uid, asset.id);
    // Closed before the result is looked at, so a refused deletion also removes the indicator. The
    // function may be empty.
    if (close) close();
    if (!r.isSuccess()) co_return false;
    afterDelete(asset);
    co_return true;
}

void afterDelete(const Asset& asset) {
    const QString uid = AccountManager::instance().getLoginUserId();
    // The log and the clean-up have separate try blocks: a failure in one is logged and neither
    // skips the other nor holds back the events below.
    try {
        UserLogDao().insertOrReplace(UserLog::newDeleteAssetLog(asset));
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "delete log not written:" << e.what();
    }
    // Row and bills go before the events, so lists reload what is left.
    try {
        AssetDataHelper().deleteAsset(uid, asset.id);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "deleted asset not cleaned up:" << e.what();
    }
    send(events::billMainRefreshLocal);
    send(events::assetRefreshLocal);
    send(events::assetDelete, asset);
    ports::shortcutsAssetChanged();
}

} // namespace asset_helper_logic
