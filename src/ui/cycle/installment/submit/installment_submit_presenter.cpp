/*
 * Builds one Installment over the three wizard steps and sends it to the server. page0Next and
 * page1Next check their input first and write to the plan only once it passes, then move _step on.
 * In the last step the two tips are worked out from the typed texts without touching the plan,
 * while preCheck validates the amounts and writes them for both the preview and the save. doSave
 * then sends the plan, stores the server's answer locally, announces the change and closes the
 * wizard.
 */
#include "ui/cycle/installment/submit/installment_submit_presenter.h"

#include "bean/api_results.h"
#include "core/bills/ledger.h"
#include "core/network/api/installment_api.h"
#include "database/installment_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/cycle/installment/installment_utils_logic.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/time_gates.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace installment_submit_presenter_impl {

// Counted by QString::left in UTF-16 units, so a character outside the basic plane takes two of
// the 20.
constexpr int kNameLength = 20;

QString moneyText(double v) { return date_utils::formatMoney(v); }

} // namespace installment_submit_presenter_impl

using namespace installment_submit_presenter_impl;

QString InstallmentSubmitPresenter::noNameText() { return QStringLiteral("请输入名称"); }
QString InstallmentSubmitPresenter::noAccountText() { return QStringLiteral("请选择扣款账户"); }
QString InstallmentSubmitPresenter::noPrincipalText() { return QStringLiteral("请输入分期总金额"); }
QString InstallmentSubmitPresenter::noPeriodsText() { return QStringLiteral("请输入总期数"); }

InstallmentSubmitPresenter::InstallmentSubmitPresenter(IInstallmentSubmitView* view, QObject* parent)
    : QObject(parent), _view(view) {
    // page1Next, preCheck and doSave dereference _plan.data without a check and rely on it being
    // set here.
    _plan.data = InstallmentData{};
}

std::optional<QString> InstallmentSubmitPresenter::page0Next(const QString& name, const std::optional<Asset>& card) {
    // Trimming comes before the cut, so leading spaces take none of the 20 places: three spaces
    // and 20 letters keep all 20 letters. A name of spaces alone becomes empty and is refused.
    const QString trimmed = name.trimmed().left(kNameLength);
    if (trimmed.isEmpty()) return noNameText();
    if (!card) return noAccountText();
    _plan.name = trimmed;
    _plan.assetid = card->id;
    _step = 1;
    return std::nullopt;
}

QString InstallmentSubmitPresenter::initialRemark() const {
    // A remark that was cleared is stored as "" and still counts as set, so it comes back empty
    // and not as the plan's name.
    if (_plan.data && _plan.data->remark) return *_plan.data->remark;
    return _plan.name.value_or(QString());
}

// Both refusals come before the first write, so a refused step leaves the plan as it was. Images
// still being prepared hold the step back, because their keys are copied into the plan here.
std::optional<QString> InstallmentSubmitPresenter::page1Next(const BillTemplate& t) {
    if (!t.category) return S::of().error_no_category();
    if (!t.imagesPrepared) return S::of().bill_image_is_uploading();
    InstallmentData& d = *_plan.data;
    d.category = t.category;
    // -1 marks a category without an id.
    d.cateid = t.category->id.value_or(-1);
    d.remark = t.remark;
    d.billflag = t.billflag;
    // No tags are stored as nullopt, not as an empty list; the images below follow the same rule
    // after blank keys are dropped.
    d.tags = t.tagIds.isEmpty() ? std::nullopt : std::optional<QStringList>(t.tagIds);
    QStringList images;
    for (const QString& k : t.imageKeys) {
        if (!k.trimmed().isEmpty()) images << k;
    }
    d.images = images.isEmpty() ? std::nullopt : std::optional<QStringList>(images);
    _step = 2;
    return std::nullopt;
}

void InstallmentSubmitPresenter::setStartDate(const QDateTime& start, const QDate& today) {
    _startDate = start;
    // Counted once, against the day passed in, and not yet limited by the number of periods, which
    // may still change; preCheck applies that limit.
    _executedCount = installment_utils::executedPeriods(start.date(), today);
}

// Blank text means 0, not an error: a blank interest is therefore accepted as no interest, while a
// blank principal fails the "more than 0" check of preCheck. The callers treat nullopt as text
// that is no amount.
std::optional<double> InstallmentSubmitPresenter::amountOf(const QString& text) const {
    if (text.trimmed().isEmpty()) return 0.0;
    return ZVMoneyFormatter::parseTypedAmount(text.trimmed());
}

QString InstallmentSubmitPresenter::principalTip(const Amounts& a) const {
    const int n = a.periods.toInt();
    const double money = amountOf(a.principal).value_or(0);
    if (n <= 0 || money <= 0) return {};
    // The split gives two values. If they are equal one text covers all periods; otherwise the
    // family of lefttype decides whether the text names the first or the last period as the one
    // with the remainder.
    const auto [first, second] = installment_utils::getInstallmentLeftValue(n, lefttype, money);
    if (!installment_utils::isFirstFamily(lefttype) && !installment_utils::isLastFamily(lefttype))
        return QStringLiteral("--");
    if (first == second) return ComposedTexts::principalEachPeriod(moneyText(first));
    if (installment_utils::isFirstFamily(lefttype))
        return ComposedTexts::principalFirstRemainder(moneyText(first), moneyText(second));
    return ComposedTexts::principalLastRemainder(moneyText(first), moneyText(second));
}

// feetype decides first: "first" and "last" put the whole fee into one period, so lefttype plays
// no part. Only "ave" splits the fee, by the same rule as the principal.
QString InstallmentSubmitPresenter::interestTip(const Amounts& a) const {
    const int n = a.periods.toInt();
    const double fee = amountOf(a.interest).value_or(0);
    if (n <= 0 || fee <= 0) return {};
    if (feetype == QLatin1String("first")) return ComposedTexts::interestAllInFirst(moneyText(fee));
    if (feetype == QLatin1String("last")) return ComposedTexts::interestAllInLast(moneyText(fee));
    if (feetype != QLatin1String("ave")) return QStringLiteral("--");
    if (!installment_utils::isFirstFamily(lefttype) && !installment_utils::isLastFamily(lefttype))
        return QStringLiteral("--");
    const auto [first, second] = installment_utils::getInstallmentLeftValue(n, lefttype, fee);
    if (first == second) return ComposedTexts::interestEachPeriod(moneyText(first));
    if (installment_utils::isFirstFamily(lefttype))
        return ComposedTexts::interestFirstRemainder(moneyText(first), moneyText(second));
    return ComposedTexts::interestLastRemainder(moneyText(first), moneyText(second));
}

// Each code here has its branch in feeTypeText and interestTip; a new one without them would show
// as "--".
QStringList InstallmentSubmitPresenter::feeTypeCodes() {
    return {QStringLiteral("ave"), QStringLiteral("first"), QStringLiteral("last")};
}

// Each code needs a branch in leftTypeText and leftTypeTips, and has to belong to the first or
// last family, or the tips under the amounts show "--".
QStringList InstallmentSubmitPresenter::leftTypeCodes() {
    return {QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("rndf"),
            QStringLiteral("rnd"),   QStringLiteral("intf"), QStringLiteral("intl")};
}

QString InstallmentSubmitPresenter::feeTypeText(const QString& code) {
    const S& s = S::of();
    if (code == QLatin1String("ave")) return s.installment_fee_type_average();
    if (code == QLatin1String("first")) return s.installment_fee_type_first();
    if (code == QLatin1String("last")) return s.installment_fee_type_last();
    return QStringLiteral("--");
}

QString InstallmentSubmitPresenter::leftTypeText(const QString& code) {
    const S& s = S::of();
    if (code == QLatin1String("first")) return s.installment_left_ave_first();
    if (code == QLatin1String("last")) return s.installment_left_ave_last();
    if (code == QLatin1String("rndf")) return s.installment_left_round_first();
    if (code == QLatin1String("rnd")) return s.installment_left_round_last();
    if (code == QLatin1String("intf")) return s.installment_int_first();
    if (code == QLatin1String("intl")) return s.installment_int_last();
    return QStringLiteral("--");
}

QString InstallmentSubmitPresenter::leftTypeTips(const QString& code) {
    const S& s = S::of();
    if (code == QLatin1String("first")) return s.installment_left_ave_first_tips();
    if (code == QLatin1String("last")) return s.installment_left_ave_last_tips();
    if (code == QLatin1String("rndf")) return s.installment_left_round_first_tips();
    if (code == QLatin1String("rnd")) return s.installment_left_round_last_tips();
    if (code == QLatin1String("intf")) return s.installment_int_first_tips();
    if (code == QLatin1String("intl")) return s.installment_int_last_tips();
    return {};
}

// The checks run in a fixed order (start date, principal, periods, interest) and the first failure
// is the one reported. The plan is written only after all have passed, so it holds no mix of old
// and new amounts.
std::optional<QString> InstallmentSubmitPresenter::preCheck(const Amounts& a) {
    if (!_startDate) return S::of().common_select_start_date();
    const std::optional<double> principal = amountOf(a.principal);
    if (!principal || *principal <= 0) return noPrincipalText();
    // toInt gives 0 for blank text and for "12.5", so both are refused along with 0 and negative
    // numbers.
    const int periods = a.periods.trimmed().toInt();
    if (periods <= 0) return noPeriodsText();
    // A negative interest is refused, never replaced by an earlier value the field no longer shows.
    const std::optional<double> fee = amountOf(a.interest);
    if (!fee || *fee < 0) return ZVMoneyFormatter::typedAmountMessage();
    _plan.starttime = _startDate->toSecsSinceEpoch();
    _plan.totalmoney = *principal;
    _plan.totalcount = periods;
    // Executed periods never exceed the plan's periods.
    _plan.count = std::min(_executedCount, periods);
    _plan.totalfee = *fee;
    _plan.data->feetype = feetype;
    _plan.data->lefttype = lefttype;
    return std::nullopt;
}

std::optional<Installment> InstallmentSubmitPresenter::showPlan(const Amounts& a) {
    if (auto refusal = preCheck(a)) {
        functions::toast(*refusal);
        return std::nullopt;
    }
    // _saveScheduled stays true once set, so repeated previews within the second start no further
    // timers.
    if (_saveHidden && !_saveScheduled) {
        _saveScheduled = true;
        QPointer<InstallmentSubmitPresenter> self(this);
        QTimer::singleShot(1000, this, [self] {
            if (!self) return;
            self->_saveHidden = false;
            self->_view->stateChanged();
        });
    }
    return _plan;
}

// preCheck runs again because the fields may have changed since the preview; it also refreshes the
// plan that doSave sends.
void InstallmentSubmitPresenter::askSave(const Amounts& a) {
    if (auto refusal = preCheck(a)) {
        functions::toast(*refusal);
        return;
    }
    // The confirmation may be answered after the wizard is gone; the guarded pointer then makes
    // the answer do nothing.
    QPointer<InstallmentSubmitPresenter> self(this);
    _view->confirmSave([self] {
        if (self) detach(self->doSave(), "installment save");
    });
}

QCoro::Task<bool> InstallmentSubmitPresenter::doSave() {
    // _saving is reset after a failure, so the user can try again. After a success it stays set,
    // and further calls return false while the wizard closes.
    if (_saving) co_return false;
    QPointer<InstallmentSubmitPresenter> self(this);
    const QString uid = Session::userId();
    _plan.userid = uid;
    _plan.incount = inDebt ? 1 : 0;
    // The fee counts only if the plan itself does: with inDebt off, a feeInDebt left on is sent as
    // false.
    _plan.data->setIsFeeInCount(inDebt && feeInDebt);
    _saving = true;
    _view->stateChanged();
    // Created only if there is none, so a retry after a failure sends the same id as the first
    // attempt. It is cleared after a success.
    if (_operationId.isEmpty()) _operationId = QUuid::createUuid().toString(QUuid::Id128);
    const APIResult r = co_await InstallmentAPI().submit(uid, _plan, _operationId);
    // The wizard may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self) co_return r.isSuccess();
    if (!r.isSuccess()) {
        _saving = false;
        _view->stateChanged();
        co_return false;
    }
    _operationId.clear();
    const auto bean = r.dataAs<InstallmentSubmitBean>();
    if (bean && bean->install) {
        try {
            // The periods the server booked: their accounts move here as they moved there.
            ledger::Write write;
            // bean is captured by reference; it is declared outside the try block and so outlives
            // write.
            write.also([&bean] { InstallmentDao().insertOrReplace(*bean->install); });
            if (bean->bills && !bean->bills->isEmpty()) write.putAll(*bean->bills, ledger::Notice::None).refreshLists();
            write.push(false).commit();
        } catch (const std::exception& e) {
            // The server has the plan: the list asks for it again.
            qCWarning(lcUi) << "installment answer not stored:" << e.what();
            gateClear(gates::installments);
        }
    } else {
        // Taken by the server without a readable plan: the list asks the server.
        gateClear(gates::installments);
    }
    send(events::installRefreshLoc);
    _view->closeWizard();
    co_return true;
}
