#pragma once

#include "bean/bill.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

struct BillSearchQuery;

// What the search presenter tells its page.
class SearchView {
public:
    virtual ~SearchView() = default;
    // The bills of search number `run` for `keyword`.
    virtual void onGetListFromLocal(quint64 run, const QString& keyword, const QList<Bill>& bills) = 0;
};

class SearchPresenter {
public:
    virtual ~SearchPresenter() = default;
    // Reads the bills of the query for the signed-in user (every book of the query) and hands
    // them to the view, unless the view left.
    virtual QCoro::Task<void> searchFromLocal(quint64 run, BillSearchQuery query) = 0;
};
