/*
 * Decides from a bill's owner, type and links whether it may be edited or deleted and which editor
 * fits, and carries out the local delete. Refusals are returned as texts for the caller to show.
 */
#include "ui/parts/bill/bill_handler_logic.h"

#include "bean/bill.h"
#include "core/bills/ledger.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/log_categories.h"

#include <exception>

namespace bill_handler_logic {

// The first match wins: another member's bill is named as such before its type or reimbursement is
// looked at.
std::optional<QString> editRefusal(const Bill& bill) {
    if (Bill::isOtherUserBill(&bill)) return S::of().error_can_not_option_other_bill();
    if (bill.type == Bill::BaoxiaoRecord) return S::of().error_can_not_delete_ed_baoxiao();
    if (bill.hasBaoxiaoedOld()) return QStringLiteral("已报销账单，暂时不支持修改");
    switch (bill.type) {
    case Bill::DebtReceive:
    case Bill::DebtRepay:
    case Bill::InterestSpend:
    case Bill::InterestIncome: return S::of().zhaiwu_can_not_edit();
    default: return std::nullopt;
    }
}

Editor editorOf(const Bill& bill) {
    switch (bill.type) {
    case Bill::Spend:
    case Bill::Income:
    case Bill::Transfer:
    case Bill::Repayment:
    case Bill::Baoxiao: return Editor::SubmitBill;
    case Bill::DebtBorrow:
    case Bill::DebtLend: return Editor::AppendDebt;
    case Bill::Refund: return Editor::EditRefund;
    // The types that editRefusal turns away also end here.
    default: return Editor::None;
    }
}

std::optional<QString> deleteRefusal(const Bill& bill) {
    if (Bill::isOtherUserBill(&bill)) return S::of().error_can_not_option_other_bill();
    return std::nullopt;
}

QString deleteMessage(const Bill& bill) {
    // One count is passed and the other is 0; a bill both reimbursed and refunded is described by
    // its reimbursements.
    if (bill.hasBaoxiaoedCompat()) return ComposedTexts::deleteBillMessage(bill.extra->getBaoxiaoEDCount(), 0);
    if (bill.hasRefunded()) return ComposedTexts::deleteBillMessage(0, bill.extra->getRefundCount());
    return ComposedTexts::deleteBillMessage(0, 0);
}

QCoro::Task<DeleteOutcome> deleteLocally(Bill bill) {
    DeleteOutcome out;
    try {
        // Changes this coroutine's own copy, before it is handed to the ledger; the caller's bill
        // keeps its status.
        bill.status = Bill::Deleted;
        ledger::Write().remove(bill).commit();
        qCInfo(lcDb).noquote() << "========更新账单状态结束" << bill.status;
        out.ok = true;
    } catch (const std::exception& e) {
        // The exception ends here and becomes the outcome's text, with ok still false.
        out.error = QString::fromUtf8(e.what());
        qCWarning(lcDb).noquote() << "deleting bill" << bill.id << "failed:" << out.error;
    }
    co_return out;
}

} // namespace bill_handler_logic
