/*
 * Keeps the home bill list current. Events and period changes start refreshData, which has the
 * presenter load the present period; onGetData takes the result, drops it if the period has moved
 * on, and puts it in the shared holder. The holder's change signal leads to onHolderChanged, which
 * replaces the shown list and tells the sink whether it was reset or changed in place. Nothing is
 * accepted before start or after stop.
 */
#include "logic/billlist/main_bill_list_notifier.h"

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/crash/crash_catcher.h"
#include "core/sync/data_syncer_v2.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "logic/category/manage_presenter.h"
#include "logic/state/home_period_logic.h"
#include "logic/state/home_refresh_provider.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "utils/events.h"

#include "utils/crash/detach.h"
#include <qcoro/qcorotask.h>

namespace main_bill_list_logic {

void refreshWeeklyData() { refreshWeeklyEntryStat(); }

} // namespace main_bill_list_logic

// _shown begins as a list for a new month filter, so monthData() has something to give before the
// first load. The sink may be null, hence the test before each call to it.
MainBillListNotifier::MainBillListNotifier(IMainBillListView* sink)
    : _sink(sink), _presenter(this), _shown(std::make_shared<const HomePageDataList>(DateFilter::newMonthFilter())) {}

MainBillListNotifier::~MainBillListNotifier() {
    stop();
    _presenter.detachView();
}

void MainBillListNotifier::start() {
    if (_started) return;
    _started = true;
    _holder = home_providers::homeDataProvider().get();
    _holderConnection = QObject::connect(_holder.get(), &StateNode::changed, [this] { onHolderChanged(); });
    // The holder is shared and may have been filled already; no change signal would come for that
    // data, so it is taken at once.
    if (_holder->value() && _holder->value()->loaded) onHolderChanged();
    // Stores each token with its event name, since stop() needs both to remove the listener.
    auto keep = [this](const auto& key, auto fn) {
        _tokens.append({QString::fromLatin1(key.name), listen(key, std::move(fn))});
    };
    keep(events::accountChange, [this](bool) {
        detach(refreshDataAndStartSync(false), QStringLiteral("home list: account change"));
        main_bill_list_logic::refreshWeeklyData();
        refreshWidget(true);
    });
    keep(events::categoryDelete, [this](const QList<qint64>&) { refreshLater(QStringLiteral("category delete")); });
    keep(events::categoryUpdate, [this](int) { refreshLater(QStringLiteral("category update")); });
    keep(events::moneyColorSwitch, [this] { refreshLater(QStringLiteral("money colours")); });
    keep(events::billMainRefreshLocal, [this] {
        refreshLater(QStringLiteral("local refresh"));
        main_bill_list_logic::refreshWeeklyData();
    });
    // Asks only for a repaint; nothing is read again.
    keep(events::billMainRefreshUi, [this] {
        if (_sink) _sink->onListChanged();
    });
    keep(events::billOnSyncSuccess, [this](const QList<int>& moved) {
        // A 1 in the third place suppresses the reload, whatever the first two counts are. Missing
        // entries count as 0, so {0, 3} reloads, while {2, 0, 1} and an empty list do not.
        if (moved.value(2, 0) == 1) return;
        if (moved.value(0, 0) > 0 || moved.value(1, 0) > 0) refreshLater(QStringLiteral("after sync"));
    });
    keep(events::bookSwitch, [this] {
        home_period::resetMonth();
        main_bill_list_logic::refreshWeeklyData();
        refreshWidget(true);
    });
    keep(events::bookRangeChanged, [this] {
        home_period::resetMonth();
        refreshWidget(true);
    });
    _periodConnection = QObject::connect(&home_providers::homeTimeProvider(), &StateNode::changed,
                                         [this] { refreshLater(QStringLiteral("period")); });
}

// Clearing _started makes onGetData drop late results, and a later start() can register everything
// afresh. _shown and _categoriesAsked are kept.
void MainBillListNotifier::stop() {
    for (const auto& [name, token] : _tokens)
        eventBus().removeListener(name, token);
    _tokens.clear();
    QObject::disconnect(_periodConnection);
    QObject::disconnect(_holderConnection);
    _holder.reset();
    _started = false;
}

void MainBillListNotifier::refreshLater(const QString& what) {
    detach(refreshData(), QStringLiteral("home list: ") + what);
}

QCoro::Task<void> MainBillListNotifier::refreshData() {
    // Read once, before the wait, so the load keeps its own period even if the user picks another
    // meanwhile; onGetData compares the two.
    const DateFilter filter = home_providers::homeTimeProvider().value();
    try {
        co_await _presenter.loadData(filter);
    } catch (const std::exception& e) {
        // A std::exception ends here, so refreshDataAndStartSync still goes on to the sync after a
        // failed read.
        CrashCatcher::instance().report(QStringLiteral("home list: reading the bills failed: ") +
                                            QString::fromUtf8(e.what()),
                                        CrashCatcher::currentStackTrace());
    }
}

QCoro::Task<void> MainBillListNotifier::refreshDataAndStartSync(bool forceSync) {
    co_await refreshData();
    co_await startSync(forceSync);
}

QCoro::Task<void> MainBillListNotifier::startSync(bool forceSync) {
    DataSyncerV2& syncer = dataSyncerV2();
    if (forceSync || syncer.needAutoRefreshByTime()) co_await syncer.startSync();
}

bool MainBillListNotifier::isEmpty() const { return !_shown || _shown->isEmpty(); }

QList<int> MainBillListNotifier::headerCodes() const {
    const bool signedOut = !AccountManager::instance().isLogin();
    const double reimbursable = _shown && _shown->billList ? _shown->billList->statSet.baoxiaoWithRefund : 0;
    return main_bill_list_logic::headerCodes(signedOut, _shown ? _shown->size() : 0, reimbursable);
}

void MainBillListNotifier::onGetData(std::shared_ptr<HomePageDataList> data) {
    // A result for a period no longer shown (a slower read that a later choice overtook) is dropped.
    if (!_started || !data || !(data->dateFilter == home_providers::homeTimeProvider().value())) return;
    // Set before the hand-over below, because onHolderChanged copies this flag into _loaded.
    data->loaded = true;
    // Bills of a book whose categories are not stored yet (a new or imported book): its trees are
    // asked for once; their arrival reads the list again.
    QSet<qint64> missing;
    if (data->billList)
        data->billList->forEachBill([&](const Bill& b) {
            // Only bills that name a category but carry none count. The set holds each book once,
            // however many of its bills qualify.
            if (b.cateid && *b.cateid > 0 && !b.category && !_categoriesAsked.contains(b.bookId))
                missing.insert(b.bookId);
        });
    for (qint64 book : missing) {
        // Marked before the request starts, so another load arriving meanwhile does not ask for
        // the same book again.
        _categoriesAsked.insert(book);
        detach(ManagePresenter::refreshBook(book), QStringLiteral("home list: categories of a book"));
    }
    _holder->set(std::move(data));
}

void MainBillListNotifier::onHolderChanged() {
    std::shared_ptr<const HomePageDataList> now = _holder ? _holder->value() : nullptr;
    if (!now) return;
    // Must be compared before _shown is replaced. If A is shown and an edit yields B with
    // grownFrom pointing at A, the change is in place; a freshly loaded C does not point at A and
    // resets the list.
    const bool inPlace = _shown && now->grownFrom == _shown.get();
    _shown = std::move(now);
    // Goes only from false to true, so a later list that is not loaded does not undo it.
    if (_shown->loaded) _loaded = true;
    if (inPlace) {
        if (_sink) _sink->onListChanged();
        refreshWidget();
    } else if (_sink) {
        _sink->onListReset();
    }
}

void MainBillListNotifier::refreshWidget(bool force) {
    _presenter.refreshWidget(home_providers::homeTimeProvider().value(), force);
}
