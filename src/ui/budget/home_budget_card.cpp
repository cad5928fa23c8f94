/*
 * Shows the total budget of the home period, first from the local table and then, for a signed-in
 * user whose refresh is due, from the server. Each reload() takes the next number from _loads, and
 * a result is shown only while its number is still the latest. Without a set the card has zero
 * height.
 */
#include "ui/budget/home_budget_card.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/crash/detach.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/budget/budget_helper_logic.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/budget/budget_views.h"
#include "ui/budget/home_budget_loader_logic.h"
#include "ui/home_page/home_refresh_provider.h"
#include "ui/home_page/home_routes.h"
#include "ui/home_page/mainbilllist/main_bill_list_logic.h"
#include "ui/home_page/state/home_state_provider.h"
#include "ui/theme/metrics.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

namespace home_budget_card {

// Period and book are read once before the wait, so both results concern the same pair. counter
// points into the card, so after the wait card must be tested before *counter is read.
QCoro::Task<void> load(QPointer<HomeBudgetCard> card, int* counter, int run, std::function<void(BudgetSetV2)> show) {
    const DateFilter period = home_providers::homeTimeProvider().value();
    const Book book = BookManager::instance().currentBook();
    show(HomeBudgetLoader::loadFromDB(period, book));
    if (!AccountManager::instance().isLogin() || !HomeBudgetLoader::refreshDue(book, period)) co_return;
    std::optional<BudgetSetV2> remote = co_await HomeBudgetLoader::loadFromAPI(period, book);
    // A later load or a gone card: this answer only stored its rows.
    if (!card || *counter != run || !remote) co_return;
    show(std::move(*remote));
}

} // namespace home_budget_card

HomeBudgetCard::HomeBudgetCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeBudgetCard"));
    _box = new QVBoxLayout(this);
    _box->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
    connect(&homeBudgetRefreshProvider(), &StateNode::changed, this, &HomeBudgetCard::reload);
    connect(&homeBudgetEnableProvider(), &StateNode::changed, this, &HomeBudgetCard::reload);
    connect(&home_providers::homeTimeProvider(), &StateNode::changed, this, &HomeBudgetCard::reload);
    // Takes no room until the first load, which the timer starts once the constructor has
    // returned.
    setFixedHeight(0);
    QTimer::singleShot(0, this, &HomeBudgetCard::reload);
}

void HomeBudgetCard::install() {
    home_routes::registerCard(main_bill_list_logic::kBudget, [] { return new HomeBudgetCard; });
}

void HomeBudgetCard::reload() {
    if (budget_helper::enableBudgetEntry(BookManager::instance().currentBook().bookid).style == 0) {
        // Raising the number also when switched off keeps a pending answer from bringing the card
        // back: run 3 no longer matches once _loads is 4.
        ++_loads;
        showSet(std::nullopt);
        return;
    }
    const int run = ++_loads;
    QPointer<HomeBudgetCard> self(this);
    detach(home_budget_card::load(self, &_loads, run,
                                  [self, run](BudgetSetV2 set) {
                                      if (self && self->_loads == run) self->showSet(std::move(set));
                                  }),
           QStringLiteral("home budget card"));
}

void HomeBudgetCard::showSet(std::optional<BudgetSetV2> set) {
    _set = std::move(set);
    kit::clearLayout(_box);
    if (!_set) {
        setFixedHeight(0);
        return;
    }
    // Taken from the set and not from the home period, so a tap opens the period the card shows.
    const DateFilter period = _set->dateFilter;
    _box->addWidget(new FullBudgetWidget(*_set, period, BookManager::instance().currentBook(), [this, period] {
        home_routes::PageArgs args;
        args.period = period;
        // Opens the page directly when openPage() reports that it could not.
        if (!home_routes::openPage(this, QStringLiteral("budgets"), args)) gotoPage(this, new BudgetManagePage(period));
    }));
    // setFixedHeight(0) had set both the minimum and the maximum, so both must be released.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    updateGeometry();
}
