/*
 * Checks what was typed into the borrow-more and repayment forms, has debt_bills store it, then
 * awaits the push and tells the page how it ended. The page writes its field changes straight into
 * the shared DebtFormState, and onSave reads them from there. The busy flag is raised before the
 * local save and blocks a second Save until the first has ended. After a commit the presenter
 * remembers the stored id or bills before the push starts, so that pressing Save after a failed
 * push rewrites the same bills.
 */
#include "ui/asset/debtloan/debt_form_presenter.h"

#include "bean/book.h"
#include "core/book_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <qcoro/qcorotask.h>

#include <cmath>

namespace debt_form_presenter {

// A book without a name gives an empty string, which the page shows as "nothing selected".
DebtBillBook currentBook() {
    const Book& b = bookManager().currentBook();
    return {b.bookid, b.name.value_or(QString())};
}

// The refusal of an amount text, or none: empty, too long or below 0.
std::optional<QString> amountRefusal(const QString& text) {
    // The length is counted on the text, point included: "123456789.12" has 12 characters and
    // passes, "1234567890.12" has 13 and is refused. An amount of 0 is not refused here.
    const S& s = S::of();
    if (text.isEmpty()) return s.alert_no_money();
    if (text.size() > AppendDebtPresenterImpl::kAmountMax) return s.alert_money_to_large_12();
    if (ZVMoneyFormatter::string2Double(text) < 0) return s.alert_no_money();
    return std::nullopt;
}

} // namespace debt_form_presenter

using namespace debt_form_presenter;

// The view is a plain pointer that is not owned, so it has to live as long as the presenter. Book
// and time start as the current ones; a subclass may replace them.
DebtFormPresenterBase::DebtFormPresenterBase(IDebtFormView* view, Deps deps, QObject* parent)
    : QObject(parent), _view(view), _deps(std::move(deps)) {
    _s.book = currentBook();
    _s.time = Clock::nowSeconds();
}

void DebtFormPresenterBase::setAccount(const std::optional<Asset>& account) {
    // Accounts are compared by id, with -1 for none, so choosing the same account again neither
    // replaces the held copy nor redraws the page.
    const qint64 now = _s.account ? _s.account->id : -1;
    const qint64 next = account ? account->id : -1;
    if (now == next) return;
    _s.account = account;
    _view->rebuild();
}

QCoro::Task<void> DebtFormPresenterBase::afterSave(DebtSaveResult saved) {
    // The page may be closed during the push and take the presenter with it. No member may be
    // touched after the await until this pointer has been tested.
    QPointer<DebtFormPresenterBase> self(this);
    // The balances moved with the commit (the ledger told the lists); the push is awaited here.
    if (saved.debt) _s.asset = saved.debt;
    QCoro::Task<bool> push = _deps.startPush ? _deps.startPush() : dataSyncerV2().startPush();
    const bool pushed = co_await std::move(push);
    if (!self) co_return;
    // Lowered before the page is told, because the page redraws on a failed push and reads this
    // flag for its Save button.
    _s.busy = false;
    _view->onFinished(pushed);
}

// ---- borrow or lend more ----

AppendDebtPresenterImpl::AppendDebtPresenterImpl(IDebtFormView* view, std::optional<Asset> asset,
                                                 std::optional<Bill> bill, Deps deps, QObject* parent)
    : DebtFormPresenterBase(view, std::move(deps), parent), _bill(std::move(bill)) {
    _s.asset = std::move(asset);
    if (_bill) {
        // Number text; a whole amount keeps one decimal (100.0).
        _s.amountText = QString::number(_bill->money, 'g', 15);
        if (!_s.amountText.contains(QLatin1Char('.'))) _s.amountText += QStringLiteral(".0");
        _s.remark = _bill->remark.value_or(QString());
        _s.time = _bill->time;
        _s.book = {_bill->bookId, _bill->bookName().value_or(QString())};
    }
}

// An edited bill decides by its own type, which still works when its debt is no longer stored.
// Otherwise the asset decides, and without one the answer is false.
bool AppendDebtPresenterImpl::isDebt() const {
    if (_bill) return _bill->type == Bill::DebtBorrow;
    return _s.asset && _s.asset->stype == Asset::Debt;
}

QString AppendDebtPresenterImpl::title() const {
    const S& s = S::of();
    if (editMode()) return s.title_edit_debtloan_bill();
    return isDebt() ? s.title_append_debt() : s.title_append_loan();
}

// Does nothing for a new bill. For an edited one the debt and account are looked up by the ids the
// bill holds.
void AppendDebtPresenterImpl::loadInitChoosedAsset() {
    if (!_bill) return;
    const AssetDao dao;
    std::optional<Asset> account = dao.findById(_bill->getDebtAboutAssetId());
    std::optional<Asset> debt = dao.findById(_bill->getDebtCurrentAssetId());
    if (debt) {
        _s.asset = debt;
        _s.account = account;
    } else {
        // Without an asset, onSave passes -1 as the debt id.
        _s.asset.reset();
    }
    _view->rebuild();
}

// Every check comes before busy is raised, so a refusal leaves the form ready for another try.
QCoro::Task<void> AppendDebtPresenterImpl::onSave() {
    if (_s.busy) co_return;
    const S& s = S::of();
    // The bill stores the images by their keys, so saving has to wait until each upload has
    // produced one.
    if (!_view->imagesReady()) {
        _view->toast(s.bill_image_is_uploading());
        co_return;
    }
    const QString text = _s.amountText.trimmed();
    if (const std::optional<QString> refusal = amountRefusal(text)) {
        _view->toast(*refusal);
        _view->focusAmount();
        co_return;
    }
    const double amount = ZVMoneyFormatter::string2Double(text);
    _s.busy = true;
    _view->rebuild();
    debt_bills::AppendInput in{.book = _s.book,
                               .debtId = _s.asset ? _s.asset->id : -1,
                               .accountId = _s.account ? _s.account->id : -1,
                               .type = _bill ? _bill->type : (isDebt() ? Bill::DebtBorrow : Bill::DebtLend),
                               .remark = _s.remark.trimmed(),
                               .amount = amount,
                               .time = _s.time,
                               .images = _view->imageKeys()};
    // A bill already saved (this form's earlier Save, or the edited bill) is saved again by id.
    if (_savedId)
        in.editedBillId = _savedId;
    else if (_bill)
        in.editedBillId = _bill->id;
    DebtSaveResult saved;
    try {
        saved = debt_bills::saveAppend(in);
    } catch (const std::exception& e) {
        // The form stays open with its input. The push is not started, and onFinished is not
        // called on this path.
        qCWarning(lcDb) << "debt bill not stored:" << e.what();
        _s.busy = false;
        _view->rebuild();
        co_return;
    }
    // Kept before the push is awaited. If bill 42 is stored and its push fails, the next Save
    // passes 42 as editedBillId.
    if (!saved.bills.isEmpty()) _savedId = saved.bills.first().id;
    co_await afterSave(std::move(saved));
}

// ---- repay or receive ----

PayDebtPresenterImpl::PayDebtPresenterImpl(IDebtFormView* view, Asset asset, Deps deps, QObject* parent)
    : DebtFormPresenterBase(view, std::move(deps), parent) {
    _s.asset = std::move(asset);
}

bool PayDebtPresenterImpl::isDebt() const { return _s.asset && _s.asset->stype == Asset::Debt; }

QString PayDebtPresenterImpl::title() const { return isDebt() ? S::of().title_pay_debt() : S::of().title_pay_loan(); }

// Does nothing while a save is running or when there is no debt to book against.
QCoro::Task<void> PayDebtPresenterImpl::onSave() {
    if (_s.busy || !_s.asset) co_return;
    const S& s = S::of();
    if (!_view->imagesReady()) {
        _view->toast(s.bill_image_is_uploading());
        co_return;
    }
    // The sign is dropped, so -50 counts as 50, whereas the borrow-more form refuses an amount
    // below 0.
    const double principal = std::fabs(ZVMoneyFormatter::string2Double(_s.amountText.trimmed()));
    const double interest = std::fabs(ZVMoneyFormatter::string2Double(_s.interestText.trimmed()));
    // One of the two amounts is enough, so a payment of interest alone is allowed. The test is
    // made on Money values, the same ones that are passed on to savePay.
    if (!(Money::of(principal) > Money()) && !(Money::of(interest) > Money())) {
        _view->toast(s.alert_no_money());
        _view->focusAmount();
        co_return;
    }
    _s.busy = true;
    _view->rebuild();
    const debt_bills::PayInput in{.book = _s.book,
                                  .debtId = _s.asset->id,
                                  .accountId = _s.account ? _s.account->id : -1,
                                  .type = isDebt() ? Bill::DebtRepay : Bill::DebtReceive,
                                  .remark = _s.remark.trimmed(),
                                  .principal = Money::of(principal).value(),
                                  .interest = Money::of(interest).value(),
                                  .time = _s.time,
                                  .images = _view->imageKeys(),
                                  .prior = _saved};
    DebtSaveResult saved;
    try {
        saved = debt_bills::savePay(in);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "repayment not stored:" << e.what();
    }
    // No bills means either that the store threw above or that the debt is no longer stored. Both
    // end without a push.
    if (saved.bills.isEmpty()) {
        _s.busy = false;
        _view->rebuild();
        co_return;
    }
    // Kept for a Save after a failed push; a bill this save no longer made was marked deleted.
    _saved = saved.bills;
    co_await afterSave(std::move(saved));
}
