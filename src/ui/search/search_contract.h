#pragma once

#include "bean/bill.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

struct BillSearchQuery;
namespace bill_list_stat_summary_logic {
struct Totals;
}

// What the search presenter tells its page.
class SearchView {
public:
    virtual ~SearchView() = default;
    // The first page of search number `run` for `keyword`; further pages come through
    // loadMoreFromLocal while `hasMore`.
    virtual void onGetListFromLocal(quint64 run, const QString& keyword, const QList<Bill>& bills, bool hasMore) = 0;
    // The next page of search `run`.
    virtual void onGetMoreFromLocal(quint64 run, const QList<Bill>& bills, bool hasMore) = 0;
    // The totals over every bill of search `run`, after its first page.
    virtual void onGetTotalsFromLocal(quint64 run, const bill_list_stat_summary_logic::Totals& totals) = 0;
};

class SearchPresenter {
public:
    virtual ~SearchPresenter() = default;
    // Reads the first page of the query for the signed-in user (every book of the query) and
    // hands it to the view, then adds up the whole result for the totals, unless the view left or
    // a newer search began.
    virtual QCoro::Task<void> searchFromLocal(quint64 run, BillSearchQuery query) = 0;
    // The next page of search `run` (nothing when a newer search began).
    virtual QCoro::Task<void> loadMoreFromLocal(quint64 run) = 0;
};
