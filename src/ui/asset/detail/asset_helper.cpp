/*
 * Leads from an asset to the screen that shows, edits or deletes it, and plugs those entry points
 * into the doors through which other code reaches them. Deletion runs as a detached coroutine in
 * asset_helper_logic, which asks its questions through the dialog adapter defined here. That
 * adapter holds the page weakly, since the page may close while the flow is waiting.
 */
#include "ui/asset/detail/asset_helper.h"

#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/doors/bill_doors.h"
#include "ui/asset/debtloan/debt_forms.h"
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/detail/asset_helper_logic.h"
#include "ui/asset/detail/debt_asset_detail_page.h"
#include "ui/base/base.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <qcoro/qcorotask.h>

namespace asset_helper_impl {

// The delete flow's dialogs over a page.
class DeleteDialogs : public IAssetDeleteView {
public:
    explicit DeleteDialogs(QWidget* context) : _context(context) {}

    // The dialog reports through a callback, so the answer travels in a shared flag that both the
    // callback and this coroutine hold. Closing the dialog without confirming leaves it false, as
    // does a page that is already gone.
    QCoro::Task<bool> confirmDanger(QString title, QString message, QString confirmText) override {
        if (!_context) co_return false;
        auto confirmed = std::make_shared<bool>(false);
        const platform_utils::DialogReactOptions options{.confirmCallback = [confirmed] { *confirmed = true; },
                                                         .confirmText = confirmText,
                                                         .themeColor = colorOf(textformat::body.in(TextColor::Error))};
        co_await platform_utils::showDialogReact(_context, title, message, options);
        co_return *confirmed;
    }
    // When the page is gone onTyped never runs, which ends the flow before anything is deleted.
    void confirmCode(std::function<void()> onTyped) override {
        if (_context) showConfirmCodeDialog(_context, std::move(onTyped));
    }
    // Returns an empty function when the page is gone, so the caller must test the result before
    // calling it.
    std::function<void()> showLoading() override {
        return _context ? bill_batch_ui::openLoading(_context) : std::function<void()>();
    }

private:
    QPointer<QWidget> _context;
};

// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> runDelete(QPointer<QWidget> context, Asset asset, std::function<void()> onDeleted) {
    if (!context) co_return;
    co_await asset_helper_logic::deleteAsset(std::make_shared<DeleteDialogs>(context), asset, std::move(onDeleted));
}

} // namespace asset_helper_impl

using namespace asset_helper_impl;

void AssetHelper::gotoDetails(const QWidget* context, const Asset& asset) {
    switch (AssetDetailPresenter::kindOf(asset)) {
    case AssetDetailKind::Credit: gotoPage(context, new CreditAssetDetailPage(asset)); break;
    case AssetDetailKind::Debt: gotoPage(context, new DebtAssetDetailPage(asset)); break;
    case AssetDetailKind::Common: gotoPage(context, new CommonAssetDetailPage(asset)); break;
    case AssetDetailKind::None: functions::toast(S::of().not_support()); break;
    }
}

// Types other than DebtLoan do nothing here; the edit door set in install() sends them to the
// account editor.
void AssetHelper::gotoEdit(const QWidget* context, const Asset& asset) {
    if (asset.type == Asset::DebtLoan) SubmitLoanPage::show(context, asset.stype, asset);
}

// Returns at once; the outcome reaches the caller only through onDeleted.
void AssetHelper::showDeleteConfirmDialog(QWidget* context, const Asset& asset, std::function<void()> onDeleted) {
    detach(runDelete(QPointer<QWidget>(context), asset, std::move(onDeleted)), "delete asset");
}

void AssetHelper::install() {
    AssetDoors& doors = assetDoors();
    doors.details = [](QWidget* c, const Asset& a) { gotoDetails(c, a); };
    doors.remove = [](QWidget* c, const Asset& a, std::function<void()> done) {
        showDeleteConfirmDialog(c, a, std::move(done));
    };
    // The account editor keeps types 1 to 4; debts and loans open their own form.
    std::function<void(QWidget*, const Asset&)> editor = doors.edit;
    // Wraps the editor that was in the door when install() ran, so that editor must be registered
    // first. If the door was empty then, editing any type but DebtLoan does nothing.
    doors.edit = [editor](QWidget* c, const Asset& a) {
        if (a.type == Asset::DebtLoan)
            gotoEdit(c, a);
        else if (editor)
            editor(c, a);
    };
    doors.debtLoanHome = [](QWidget* c, int stype) { DebtLoanHomePage::open(c, stype); };
    billDoors().assetDetails = [](const QWidget* c, const Asset& a) { gotoDetails(c, a); };
    billDoors().appendDebt = [](const QWidget* c, const Bill& b) { AppendDebtPage::open(c, std::nullopt, b); };
}
