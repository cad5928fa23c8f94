#include "ui/search/search_presenter.h"

#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "ui/widget/stat/bill_list_stat_summary_logic.h"

#include <chrono>
#include <qcoro/qcorotimer.h>

namespace search_presenter_impl {

// The view and the search whose pages are read; a newer search replaces it.
struct Shared {
    SearchView* view = nullptr;
    quint64 run = 0;
    QString userId;
    BillSearchQuery query;
    BillSearchCursor cursor;
    bool hasMore = false;
};

// The next page of the shared search: pages are read until one holds a page's worth of bills
// (the account and tag tests may pass few of those read) or none are left, with a turn of the
// event loop between reads. nullopt when the view left or a newer search began.
QCoro::Task<std::optional<BillSearchPage>> fillPage(std::shared_ptr<Shared> s, quint64 run, int limit) {
    const BillDao dao;
    BillSearchPage out = dao.searchPage(s->userId, s->query, s->cursor, limit);
    while (out.hasMore && out.bills.size() < limit) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!s->view || s->run != run) co_return std::nullopt;
        BillSearchPage next = dao.searchPage(s->userId, s->query, s->cursor, limit);
        out.bills += std::move(next.bills);
        out.hasMore = next.hasMore;
    }
    s->hasMore = out.hasMore;
    co_return out;
}

} // namespace search_presenter_impl

using namespace search_presenter_impl;
using bill_list_stat_summary_logic::Totals;

SearchPresenterImpl::SearchPresenterImpl(SearchView* view) : _shared(std::make_shared<Shared>()) {
    _shared->view = view;
}

SearchPresenterImpl::~SearchPresenterImpl() { detachView(); }

void SearchPresenterImpl::detachView() { _shared->view = nullptr; }

QCoro::Task<void> SearchPresenterImpl::searchFromLocal(quint64 run, BillSearchQuery query) {
    const std::shared_ptr<Shared> s = _shared;
    s->run = run;
    s->userId = AccountManager::instance().getLoginUserId();
    s->query = query;
    s->cursor = {};
    s->hasMore = false;
    const std::optional<BillSearchPage> first = co_await fillPage(s, run, kPageSize);
    if (!first || !s->view || s->run != run) co_return;
    const BillSearchPage& page = *first;
    // The totals go on from the first page with a cursor of their own (the list's moves on as
    // pages are asked for), a chunk per turn of the event loop.
    Totals totals = Totals::ofBills(page.bills, query.newestFirst);
    BillSearchCursor cursor = s->cursor;
    bool more = page.hasMore;
    s->view->onGetListFromLocal(run, query.keyword, page.bills, page.hasMore);
    const BillDao dao;
    while (more) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!s->view || s->run != run) co_return;
        const BillSearchPage chunk = dao.searchPage(s->userId, query, cursor, kTotalsChunk);
        totals.add(Totals::ofBills(chunk.bills, query.newestFirst));
        more = chunk.hasMore;
    }
    if (s->view && s->run == run) s->view->onGetTotalsFromLocal(run, totals);
}

QCoro::Task<void> SearchPresenterImpl::loadMoreFromLocal(quint64 run) {
    const std::shared_ptr<Shared> s = _shared;
    if (s->run != run || !s->hasMore) co_return;
    const std::optional<BillSearchPage> page = co_await fillPage(s, run, kPageSize);
    if (page && s->view && s->run == run) s->view->onGetMoreFromLocal(run, page->bills, page->hasMore);
}
