#pragma once

#include <QCoroTask>
#include <QtCore/QString>
#include <optional>

class Bill;

// The rules of editing and deleting one bill, without any view.
namespace bill_handler_logic {

// The toast that refuses an edit; none when the bill may be edited.
std::optional<QString> editRefusal(const Bill& bill);

enum class Editor { None, SubmitBill, AppendDebt, EditRefund };
Editor editorOf(const Bill& bill);

// The toast that refuses a delete (another member's bill); none when it may go.
std::optional<QString> deleteRefusal(const Bill& bill);
// The question of the delete dialog, naming the linked records the bill takes with it.
QString deleteMessage(const Bill& bill);

struct DeleteOutcome {
    bool ok = false;
    QString error; // why it failed
};

// Marks the bill deleted (status 0), writes it and undoes its effect on the balances, all in one
// transaction: a failure leaves the bill and every balance as they were.
QCoro::Task<DeleteOutcome> deleteLocally(Bill bill);

} // namespace bill_handler_logic
