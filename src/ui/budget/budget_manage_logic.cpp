/*
 * Holds the budgets of one month or year while they are edited and passes them between the page
 * and a presenter. Edits change only the working copy _set and mark it unsaved; startSave() hands
 * that copy to the presenter. Results return through onGetData() and onSaveFinished(), which
 * compare the answer's period with the shown one before replacing _set. The page pointer may be
 * null and is tested before use.
 */
#include "ui/budget/budget_manage_logic.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/user_budget_dao.h"
#include "generated/s.h"
#include "logic/state/home_refresh_provider.h"
#include "utils/decimal.h"
#include "utils/zv_money_formatter.h"

namespace budget_manage_logic_impl {

// Adding one gives the provider a different value each time, which a repeated constant would not.
void bumpHomeBudgets() { homeBudgetRefreshProvider().set(homeBudgetRefreshProvider().value() + 1); }

// The total and the category limits share this conversion, so they are compared after the same
// rounding.
double budgetAmountOf(const QString& text) {
    return Decimal::round2(ZVMoneyFormatter::string2Double(text.trimmed(), 0));
}

} // namespace budget_manage_logic_impl

using namespace budget_manage_logic_impl;

// _set is built from _filter, so _filter has to be declared before it in the class: members are
// initialised in declaration order.
BudgetManageLogic::BudgetManageLogic(IBudgetManagePageView* page, const std::optional<DateFilter>& initial)
    : _page(page), _presenter(std::make_shared<BudgetManagePresenterImpl>(this)), _filter(openingPeriod(initial)),
      _set(_filter) {}

// A running refresh or save holds its own reference to the presenter, which can therefore outlive
// this object; detaching ends its link to the view.
BudgetManageLogic::~BudgetManageLogic() { _presenter->detachView(); }

// Takes over only year and month. A month filter for March 2024 gives that month, another filter
// with year 2024 gives the whole year, and a missing filter or year 0 gives the default month
// filter.
DateFilter BudgetManageLogic::openingPeriod(const std::optional<DateFilter>& initial) {
    if (initial && initial->year >= 1) {
        if (initial->isMonthFilter())
            return DateFilter::newMonthFilter({.month = initial->month, .year = initial->year});
        return DateFilter::newYearFilter(initial->year);
    }
    return DateFilter::newMonthFilter();
}

bool BudgetManageLogic::canEdit() { return AccountManager::instance().isLogin(); }

// Without a total budget this is 0, so in inputCategory() any positive category sum counts as over
// the total.
double BudgetManageLogic::totalLimit() const {
    const UserBudget* full = _set.getFullBudget();
    return full ? full->money : 0.0;
}

double BudgetManageLogic::categorySum() const { return _set.getTotalCateLimit(); }

void BudgetManageLogic::changed() {
    _unsaved = true;
    if (_page) _page->redraw();
}

QCoro::Task<void> BudgetManageLogic::doRefresh() {
    _loading = true;
    // The local copy keeps the presenter alive across the wait, and no member is used afterwards.
    // onGetData() clears _loading.
    auto presenter = _presenter;
    if (_serverRefresh) {
        if (_page) _page->setRefreshBusy(true);
        co_await presenter->refreshByUser(_filter);
    } else {
        co_await presenter->refreshAuto(_filter, BookManager::instance().currentBook());
    }
}

QCoro::Task<void> BudgetManageLogic::refreshFromServer() {
    _serverRefresh = true;
    return doRefresh();
}

// Loads nothing itself; the next doRefresh() fetches the new period, by the automatic path because
// _serverRefresh is reset.
void BudgetManageLogic::changePeriod(const DateFilter& filter) {
    _filter = filter;
    _unsaved = false;
    _serverRefresh = false;
    if (_page) _page->redraw();
}

void BudgetManageLogic::inputTotal(const QString& text) {
    if (!checkEditable()) return;
    const double a = budgetAmountOf(text);
    // The total may equal the category sum but not fall below it: with categories of 300 and 200,
    // 500 is accepted and 499 refused.
    if (a < categorySum()) {
        if (_page) _page->showToast(S::of().budget_error_full_must_over_category());
        return;
    }
    // A new total budget counts what the period has spent already, as the stored one does.
    UserBudget full = UserBudget::newFullBudget(_filter, {});
    // The figures are written into full, so this has to happen before addFull() receives it.
    if (!_set.getFullBudget())
        UserBudgetDao().loadFullBudgetStat(AccountManager::instance().getLoginUserId(),
                                           BookManager::instance().currentBook(), _filter, full);
    _set.addFull(full, a);
    changed();
}

// An amount of 0 or less deletes an existing budget and is refused for a new one. Otherwise the
// category's old limit is swapped for the new one in the sum: with a sum of 500, raising 200 to
// 300 gives 600, which is over a total of 550.
void BudgetManageLogic::inputCategory(const std::optional<UserBudget>& budget, const Category& category,
                                      double currentLimit, const QString& text) {
    if (!checkEditable()) return;
    const double a = budgetAmountOf(text);
    if (a <= 0) {
        if (!budget) {
            if (_page) _page->showToast(S::of().budget_error_limit_must_0());
        } else {
            deleteBudget(*budget);
        }
        return;
    }
    const double newSum = Decimal::add(categorySum(), Decimal::sub(a, currentLimit));
    // Once the notice has been shown, later amounts over the total are added directly. The first
    // one is added only when the page runs the callback.
    if (newSum > totalLimit() && !_overSumNoticeShown && _page) {
        _overSumNoticeShown = true;
        _page->showOverSumNotice([this, category, a] { finalAddCategory(category, a); });
        return;
    }
    finalAddCategory(category, a);
}

void BudgetManageLogic::finalAddCategory(const Category& category, double limit) {
    const QString uid = AccountManager::instance().getLoginUserId();
    const qint64 bookId = BookManager::instance().currentBook().bookid;
    UserBudget b = UserBudget::newCategoryBudget(uid, bookId, UserBudget::buildTypeByFilter(_filter),
                                                 UserBudget::buildTypeInfo(_filter), category, 0, limit, 0);
    UserBudgetDao().loadCateBudgetStat(uid, BookManager::instance().currentBook(), _filter, b);
    _set.addCategory(b, limit);
    changed();
}

// Removal is a limit of 0 in the working copy and reaches the presenter only with the next save. A
// budget without a category, such as the total, is ignored.
void BudgetManageLogic::deleteBudget(const UserBudget& budget) {
    if (!checkEditable() || !budget.category) return;
    _set.addCategory(budget, 0);
    changed();
}

// _saving blocks a second save until onSaveFinished() clears it.
QCoro::Task<void> BudgetManageLogic::startSave() {
    if (!checkEditable() || _saving) co_return;
    _saving = true;
    if (_page) _page->redraw();
    auto presenter = _presenter;
    co_await presenter->saveBudget(_set, _filter);
}

void BudgetManageLogic::onGetData(const DateFilter& filter, std::optional<BudgetSetV2> set, bool finished,
                                  bool fromServer) {
    // An answer for a period no longer shown: its rows are stored, the page keeps its own.
    if (!(filter == _filter)) return;
    // An unfinished answer already shows its rows but leaves _loading on.
    if (finished) _loading = false;
    _loaded = true;
    if (!set) {
        if (_page) {
            _page->setRefreshBusy(false);
            _page->redraw();
        }
        return;
    }
    UserBudget* newFull = set->getFullBudget();
    const UserBudget* oldFull = _set.getFullBudget();
    // A new total without a positive totalFlagBudget inherits the old one, so 120 followed by 0
    // stays 120. The typeinfo comparison matters because _set may still hold the previous period
    // after changePeriod(). This must precede the move, which overwrites what oldFull points to.
    if (newFull && oldFull && newFull->typeinfo == oldFull->typeinfo && newFull->totalFlagBudget <= 0)
        newFull->totalFlagBudget = oldFull->totalFlagBudget;
    _set = std::move(*set);
    // Once data has arrived, the next doRefresh() takes the server path.
    _serverRefresh = true;
    _unsaved = false;
    if (_page) {
        if (finished) _page->setRefreshBusy(false);
        _page->redraw();
    }
    if (fromServer) bumpHomeBudgets();
}

void BudgetManageLogic::onSaveFinished(const DateFilter& filter, std::optional<QList<UserBudget>> list,
                                       std::optional<BudgetSetV2> reread) {
    // Cleared before the period is compared, so a save for a period since left also frees the next
    // one.
    _saving = false;
    // A save of a period no longer shown stored its rows; the shown period stays as it is.
    if (!(filter == _filter)) {
        if (_page) _page->redraw();
        return;
    }
    // Without saved rows and a reread set, the edits stay in _set and remain marked unsaved.
    if (list && !list->isEmpty() && reread) {
        _set = std::move(*reread);
        bumpHomeBudgets();
        _unsaved = false;
    }
    if (_page) _page->redraw();
}
