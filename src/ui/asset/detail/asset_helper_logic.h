#pragma once

#include "bean/asset.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

// The dialogs the delete flow of an asset shows, served by the screens (faked in tests).
class IAssetDeleteView {
public:
    virtual ~IAssetDeleteView() = default;
    // The confirm dialog in the error colour: true when confirmed.
    virtual QCoro::Task<bool> confirmDanger(QString title, QString message, QString confirmText) = 0;
    // The four-digit confirmation code: onTyped runs when it was typed back.
    virtual void confirmCode(std::function<void()> onTyped) = 0;
    // The modal activity indicator; the result closes it.
    virtual std::function<void()> showLoading() = 0;
};

// Deleting an asset: the confirmation, the code, the server's check of plans and repeat tasks
// (not for debts and loans), a second confirmation when it found some, then the deletion on the
// server and here.
namespace asset_helper_logic {

// "Detected N installments and M repeat tasks under this asset. ..." with only the counts above 0.
QString deleteCheckMessage(int installCount, int repeatCount);

// Asks, then (once the code was typed) checks and deletes; onDeleted runs after a success.
QCoro::Task<void> deleteAsset(std::shared_ptr<IAssetDeleteView> view, Asset asset, std::function<void()> onDeleted);
// The steps after the code: true when the asset was deleted (on the server and here).
QCoro::Task<bool> deleteAfterCode(std::shared_ptr<IAssetDeleteView> view, Asset asset);

// After the server deleted it: the user log, the asset's row and bills in one transaction, then
// the events, then the shortcut data.
void afterDelete(const Asset& asset);

} // namespace asset_helper_logic
