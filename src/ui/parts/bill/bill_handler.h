#pragma once

#include <QCoroTask>
#include <functional>

class Bill;
class QWidget;

// Edit and delete of one bill, offered by the detail sheet.
namespace bill_handler {

// Refuses another member's bill; asks, then deletes: onDeleted runs once the user confirmed.
void onDeleteBill(const QWidget* context, const Bill& bill, std::function<void()> onDeleted = {});
// False when the bill was refused (with a toast); true when an editor was chosen or none exists.
bool onEditBill(const QWidget* context, const Bill& bill);

// The deletion after the confirmation: the loading dialog, the local write and the balances, then
// the push and "bill.delete". A failure closes the dialog, toasts the reason and sends nothing.
// True when the bill was deleted.
QCoro::Task<bool> deleteConfirmed(const QWidget* context, Bill bill);

} // namespace bill_handler
