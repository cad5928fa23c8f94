/*
 * Leads the user through editing or deleting one bill, while bill_handler_logic supplies the
 * rules. A delete passes the refusal check, then the dialog, then deleteConfirmed, which writes
 * under a loading dialog. An edit picks an editor by the bill and opens it through billDoors,
 * where a door may be unset.
 */
#include "ui/parts/bill/bill_handler.h"

#include "bean/bill.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "ui/parts/bill/bill_handler_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace bill_handler_impl {

// Runs on after its caller returned, so it owns its bill, and the QPointer turns null if the
// widget goes while the dialog is open.
QCoro::Task<void> confirmTask(QPointer<QWidget> context, Bill bill, std::function<void()> onDeleted) {
    const QString message = bill_handler_logic::deleteMessage(bill);
    auto onConfirm = [context, bill, onDeleted = std::move(onDeleted)] {
        // Nobody waits for the result here: onDeleted means that the user confirmed, not that the
        // bill is gone.
        detach(bill_handler::deleteConfirmed(context, bill), "bill delete");
        if (onDeleted) onDeleted();
    };
    // Options built before the await: temporaries inside a co_await expression are not safe here.
    platform_utils::DialogReactOptions options;
    options.confirmCallback = std::move(onConfirm);
    options.themeColor = AppTheme::current().scheme.error;
    co_await platform_utils::showDialogReact(context, S::of().common_tips(), message, std::move(options));
}

} // namespace bill_handler_impl

namespace bill_handler {

void onDeleteBill(const QWidget* context, const Bill& bill, std::function<void()> onDeleted) {
    if (const auto refusal = bill_handler_logic::deleteRefusal(bill)) {
        functions::toast(*refusal);
        return;
    }
    // The const is cast away because the QPointer parameter takes a plain QWidget pointer.
    detach(bill_handler_impl::confirmTask(const_cast<QWidget*>(context), bill, std::move(onDeleted)),
           "delete confirmation");
}

QCoro::Task<bool> deleteConfirmed(const QWidget* context, Bill bill) {
    const RouteHandle loading = showLoadingDialog(context);
    // A failed write comes back as an outcome with ok false, so the dialog below is closed in that
    // case too.
    const bill_handler_logic::DeleteOutcome outcome = co_await bill_handler_logic::deleteLocally(bill);
    loading.close();
    if (!outcome.ok) {
        functions::toast(S::of().common_operation_failed() + QLatin1Char(' ') + outcome.error);
        co_return false;
    }
    co_return true; // the ledger sent the notice and started the push
}

bool onEditBill(const QWidget* context, const Bill& bill) {
    if (const auto refusal = bill_handler_logic::editRefusal(bill)) {
        functions::toast(*refusal);
        return false;
    }
    const BillDoors& d = billDoors();
    // Stays empty when the door is unset, which leads to the "not supported" toast. The lambdas
    // capture by reference and must run before this function returns.
    std::function<void()> open;
    switch (bill_handler_logic::editorOf(bill)) {
    case bill_handler_logic::Editor::SubmitBill:
        if (d.submitBill) open = [&] { d.submitBill(context, bill, false); };
        break;
    case bill_handler_logic::Editor::AppendDebt:
        if (d.appendDebt) open = [&] { d.appendDebt(context, bill); };
        break;
    case bill_handler_logic::Editor::EditRefund:
        if (d.editRefund) open = [&] { d.editRefund(context, bill); };
        break;
    // No editor is not a refusal, so the caller gets true although nothing opens.
    case bill_handler_logic::Editor::None: return true;
    }
    if (open)
        open();
    else
        functions::toast(S::of().not_support());
    return true;
}

} // namespace bill_handler
