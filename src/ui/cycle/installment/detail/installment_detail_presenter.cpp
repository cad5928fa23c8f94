/*
 * Derives the texts and amounts shown for an installment plan and carries out the changes to it.
 * The text functions work only on the plan they are given, so the list card and the detail page
 * can share them. The presenter keeps its own copy of the plan; its two coroutines ask the server
 * first, then update the local database and announce the change.
 */
#include "ui/cycle/installment/detail/installment_detail_presenter.h"

#include "core/network/api/installment_api.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/date_utils.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/session.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace installment_texts {

Badge badgeOf(int status) {
    const S& s = S::of();
    switch (status) {
    case Installment::InProgress: return {s.status_ing(), 0xFF25B87A};
    case Installment::Completed: return {s.status_done(), 0xFF9E9E9E};
    case Installment::Error: return {s.status_error(), 0xFFEB595E};
    // A status outside the three known values still gets a badge, in the same colour as an error.
    default: return {s.status_none(), 0xFFEB595E};
    }
}

StatusLine statusLineOf(const Installment& p) {
    const S& s = S::of();
    const std::optional<qint64> prepay = p.data ? p.data->prepay : std::nullopt;
    // This test must come before the plain completed case, which would otherwise catch early
    // repaid plans too. A missing or zero prepay time counts as not repaid early.
    if (p.status == Installment::Completed && prepay && *prepay >= 1) {
        return {ComposedTexts::installmentPrepaid(date_utils::time2DateTimeNoSecond(*prepay)), false, true, false};
    }
    if (p.status == Installment::Completed) return {s.installment_status_finished(), false, true, true};
    if (p.status == Installment::Error) return {s.installment_status_error(), true, false, true};
    // With count 3 and total 12 the text gets 3 and 9. The lower bound matters when the total is
    // missing or too small: 3 of 0 gives 0 left, not -3.
    const int count = p.count.value_or(0);
    const int total = p.totalcount.value_or(0);
    return {ComposedTexts::installmentProgress(QString::number(count), QString::number(std::max(0, total - count))),
            false, false, true};
}

QString progressText(const Installment& p) {
    return QString::number(p.count.value_or(0)) + QLatin1Char('/') + QString::number(p.totalcount.value_or(0));
}

QString titleOf(const Installment& p) {
    const QString name = p.name.value_or(QString());
    if (p.data && p.data->category && p.data->category->name) return *p.data->category->name + QLatin1Char('-') + name;
    return name;
}

Note noteOf(const Installment& p) {
    // The plan's own switch is tested first, so a plan left out entirely never shows the interest
    // note. That note also needs remaining interest above zero.
    if (p.incount.value_or(1) != 1) return Note::NotInDebt;
    if (!p.isFeeInCount() && p.fee > 0) return Note::FeeNotInDebt;
    return Note::None;
}

QList<Cell> detailCells(const Installment& p) {
    const S& s = S::of();
    return {{s.installment_total_money(), p.totalmoney},
            {s.installment_total_fee(), p.totalfee},
            {s.installment_total_pay(), (Money::of(p.totalmoney) + Money::of(p.totalfee)).value()},
            {s.installment_left_money(), p.money},
            {s.installment_left_fee(), p.fee},
            {s.installment_left_pay(), (Money::of(p.money) + Money::of(p.fee)).value()}};
}

// Takes the last three of the six cells, so the order in detailCells() must keep the remaining
// amounts at positions 3 to 5.
QList<Cell> cardCells(const Installment& p) { return detailCells(p).mid(3); }

} // namespace installment_texts

InstallmentDetailPresenter::InstallmentDetailPresenter(Installment plan, QObject* parent)
    : QObject(parent), _plan(std::move(plan)) {}

QList<Bill> InstallmentDetailPresenter::loadBills() const {
    // A plan without a positive pack id has no bills to look up, so the query is skipped.
    if (!_plan.packid || *_plan.packid <= 0) return {};
    return BillDao().listByPackId(Session::userId(), *_plan.packid, {.kind = BillPackKind::Installment});
}

InstallmentDetailPresenter::PrepayAction InstallmentDetailPresenter::prepayAction() const {
    if (_plan.status == Installment::InProgress) return PrepayAction::Open;
    if (_plan.status == Installment::Completed) return PrepayAction::ToastFinished;
    return PrepayAction::ToastOther;
}

QCoro::Task<bool> InstallmentDetailPresenter::saveConfig(bool inDebt, bool feeInDebt) {
    QPointer<InstallmentDetailPresenter> self(this);
    const qint64 id = _plan.id.value_or(-1);
    const APIResult r =
        co_await InstallmentAPI().config(Session::userId(), id, InstallmentAPI::buildConfigValues(inDebt, feeInDebt));
    // The presenter may be destroyed during the request, so self is tested before any member is
    // touched. Until this point _plan is unchanged.
    if (!self || !r.isSuccess()) co_return false;
    _plan.incount = inDebt ? 1 : 0;
    if (!_plan.data) _plan.data = InstallmentData{};
    _plan.data->setIsFeeInCount(feeInDebt);
    try {
        InstallmentDao().update(_plan);
    } catch (const std::exception& e) {
        // A failed local write is only logged: the server already has the new settings, so the
        // event is still sent and the result stays true.
        qCWarning(lcUi) << "installment settings not stored:" << e.what();
    }
    send(events::installRefreshLoc);
    co_return true;
}

QCoro::Task<bool> InstallmentDetailPresenter::deletePlan() {
    QPointer<InstallmentDetailPresenter> self(this);
    // The id is copied before the wait and no member is used after it, so the local removal
    // completes even if the presenter is gone by then.
    const qint64 id = _plan.id.value_or(-1);
    const APIResult r = co_await InstallmentAPI().deletePlan(Session::userId(), id);
    if (!r.isSuccess()) co_return false;
    try {
        InstallmentDao().remove(id);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "deleted installment not removed here:" << e.what();
    }
    send(events::installRefreshLoc);
    co_return true;
}
