/*
 * Holds the state of the form that adds or edits a debt or loan, checks it and sends it to the
 * server. onSave() validates the fields and builds the asset, then submit() does the network and
 * database work. An edit first pushes the waiting bills and takes the stored balance, while a new
 * entry goes out at once with its amount, remark, account and images. The server's answer is
 * written locally in one ledger write, announced on the event bus and reported to the view. The
 * busy flag covers the whole run and shuts out a second save.
 */
#include "ui/asset/debtloan/submit_loan_presenter.h"

#include "bean/api_results.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/bills/bill_batch_operations.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace submit_loan_presenter {

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Missing, empty and malformed text all give no date, so callers need a single test.
std::optional<QDate> dateOf(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const QDate d = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace submit_loan_presenter

using namespace submit_loan_presenter;

SubmitLoanPresenterImpl::SubmitLoanPresenterImpl(ISubmitLoanView* view, int stype, std::optional<Asset> editAsset,
                                                 Deps deps, QObject* parent)
    : QObject(parent), _view(view), _deps(std::move(deps)) {
    _s.stype = stype;
    _s.editAsset = std::move(editAsset);
    const Book& b = bookManager().currentBook();
    _s.book = {b.bookid, b.name.value_or(QString())};
    // Today is the default and stays in place when an edited asset has no readable start date.
    _s.loanDate = Clock::now().date();
    if (_s.editAsset) {
        _s.name = _s.editAsset->name;
        _s.inCount = _s.editAsset->incount == 1;
        if (_s.editAsset->loanInfo) {
            if (std::optional<QDate> d = dateOf(_s.editAsset->loanInfo->startdate)) _s.loanDate = *d;
            _s.endDate = dateOf(_s.editAsset->loanInfo->enddate);
        }
    }
}

QString SubmitLoanPresenterImpl::title() const {
    const S& s = S::of();
    if (_s.editMode()) return s.title_edit_debtloan();
    return _s.isDebt() ? s.title_add_debt() : s.title_add_loan();
}

void SubmitLoanPresenterImpl::setAccount(const std::optional<Asset>& account) {
    // Accounts are compared by id, with -1 standing for none, so picking the same account again
    // causes no rebuild.
    if ((_s.account ? _s.account->id : -1) == (account ? account->id : -1)) return;
    _s.account = account;
    _view->rebuild();
}

QCoro::Task<void> SubmitLoanPresenterImpl::onSave() {
    // The flag is cleared when a save fails or is held back, but not after a success, so a
    // finished form does not send twice.
    if (_s.busy) co_return;
    const S& s = S::of();
    const QString name = _s.name.trimmed();
    // The length is taken after trimming and counts UTF-16 units: 30 pass, 31 are refused, and an
    // emoji usually counts as two.
    if (name.isEmpty() || name.size() > kNameMax) {
        _view->toast(name.isEmpty() ? s.alert_no_name()
                                    : s.alert_name_to_large_x_prefix() + QString::number(kNameMax) +
                                          s.alert_name_to_large_x_suffix());
        _view->focusName();
        co_return;
    }
    // An edit starts from a copy of the whole asset, so the fields the form does not show go back
    // to the server unchanged.
    Asset asset = _s.editMode() ? *_s.editAsset : Asset(AccountManager::instance().getLoginUserId());
    if (!_s.editMode()) {
        asset.type = Asset::DebtLoan;
        asset.stype = _s.stype;
    }
    asset.name = name;
    nlohmann::ordered_json extra;
    std::optional<qint64> accountId;
    if (!_s.editMode()) {
        // The limit applies to the typed characters, decimal point included: 1234567890.12 has 13
        // and is refused.
        const QString text = _s.amountText.trimmed();
        std::optional<QString> refusal;
        if (text.isEmpty() || ZVMoneyFormatter::string2Double(text) < 0)
            refusal = s.alert_no_money();
        else if (text.size() > kAmountMax)
            refusal = s.alert_money_to_large_12();
        if (refusal) {
            _view->toast(*refusal);
            _view->focusAmount();
            co_return;
        }
        // The image keys travel in the same call that creates the entry, so an unfinished upload
        // has to stop the save here.
        if (!_view->imagesReady()) {
            _view->toast(s.bill_image_is_uploading());
            co_return;
        }
        const Money amount = Money::of(std::fabs(ZVMoneyFormatter::string2Double(text)));
        // A debt is kept as a negative balance: 500 borrowed gives -500 for both the balance and
        // the principal, 500 lent gives 500.
        const Money signed_ = _s.isDebt() ? -amount : amount;
        asset.money = signed_.value();
        LoanInfo loan;
        loan.money = signed_.value();
        loan.totalpay = 0.0;
        asset.loanInfo = loan;
        if (_s.account) accountId = _s.account->id;
        extra = AssetAPI::buildDebtExtra(_s.book.id, true, _s.remark.trimmed(), accountId, _view->imageKeys());
    } else {
        // A debt read without its loan part gets one from its balance.
        if (!asset.loanInfo) {
            LoanInfo loan;
            loan.money = asset.money;
            loan.totalpay = 0.0;
            asset.loanInfo = loan;
        }
        extra = AssetAPI::buildDebtExtra(_s.book.id, false, QString(), std::nullopt, {});
    }
    // Both branches above have given the asset a loan part by now, which the two dereferences here
    // rely on.
    asset.loanInfo->startdate = dateText(_s.loanDate);
    asset.loanInfo->enddate = _s.endDate ? std::optional<QString>(dateText(*_s.endDate)) : std::nullopt;
    asset.incount = _s.inCount ? 1 : 0;
    // Set before the rebuild, so that the view redraws with the form already busy.
    _s.busy = true;
    _view->rebuild();
    co_await submit(asset, extra, accountId);
}

QCoro::Task<void> SubmitLoanPresenterImpl::submit(Asset asset, nlohmann::ordered_json extra, std::optional<qint64>) {
    // The presenter can be destroyed while a call is awaited, so self is tested after each wait
    // before a member is touched.
    QPointer<SubmitLoanPresenterImpl> self(this);
    const QString uid = AccountManager::instance().getLoginUserId();
    auto fail = [this] {
        _s.busy = false;
        _view->rebuild();
        _view->onSubmit(false);
    };
    if (_s.editMode()) {
        // The stored balance holds bills the server has not seen: they go first, so that the
        // record sent back does not lose them.
        QCoro::Task<bool> push = _deps.pushWaiting ? _deps.pushWaiting() : bill_batch_operations::pushWaitingBills();
        const bool pushed = co_await std::move(push);
        if (!self) co_return;
        // Starts at 1 so that a count that cannot be read holds the edit back, just as a waiting
        // bill would.
        int waiting = 1;
        try {
            waiting = BillDao().getUnSyncCount(uid);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "waiting bills not counted:" << e.what();
        }
        if (!pushed || waiting > 0) {
            _s.busy = false;
            _view->rebuild();
            _view->showUnsyncedBills();
            co_return;
        }
        // The balance and loan part as stored now, not as the page read them.
        if (std::optional<Asset> stored = AssetDao().findById(asset.id)) {
            // Only the money figures are taken over; the name, dates and counting stay as the form
            // set them. If the row has no loan part, the principal and repaid sum already in the
            // asset stay.
            asset.money = stored->money;
            if (stored->loanInfo) {
                asset.loanInfo->money = stored->loanInfo->money;
                asset.loanInfo->totalpay = stored->loanInfo->totalpay;
            }
        }
    }
    const APIResult r = co_await AssetAPI().submit(uid, asset, extra);
    if (!self) co_return;
    // A successful reply that carries no asset is handled as a failure, because there would be no
    // row to store.
    const std::optional<SubmitAssetWrapper> answer = r.isSuccess() ? r.dataAs<SubmitAssetWrapper>() : std::nullopt;
    if (!answer || !answer->asset) {
        fail();
        co_return;
    }
    std::optional<Bill> bill = answer->bindBill;
    try {
        // The opening bill moves the account it went through by the ledger's rule; the debt's row
        // is the server's, which holds the bill already, so it is put after the bill.
        ledger::Write write;
        if (bill) {
            if (_s.book.id != -1) bill->setBookName(_s.book.name);
            write.put(*bill, ledger::Notice::Add);
        }
        write.putAsset(*answer->asset).push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "saved debt not stored:" << e.what();
        fail();
        co_return;
    }
    // Sent after the commit, so that a listener reading the database finds the new row.
    send(events::assetSubmit, *answer->asset);
    // A new entry leaves editAsset empty, since filling it would turn the form into edit mode.
    _s.editAsset = _s.editMode() ? answer->asset : _s.editAsset;
    _view->onSubmit(true);
}
