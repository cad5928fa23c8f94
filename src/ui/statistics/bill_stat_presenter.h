#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/value_filters.h"
#include "bean/stat/time_range_statistics.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class BookFilter;
class BookMemberFilter;

// What the statistics presenter tells its page.
class StatView {
public:
    virtual ~StatView() = default;
    virtual void onGetData(const TimeRangeStatistics& result) = 0;
    // A run failed (the database refused); the message is for the user.
    virtual void onStatFailed(const QString& message) = 0;
};

// The filters of one run, copied when it starts.
struct StatQuery {
    DateFilter period;
    QList<Book> books;
    QList<BookMember> members;
    std::optional<CurrencyFilter> currency;
    bool keepBills = false;
};

// Loads the statistics of the page's filters from the local bills, then those of the period
// before. Runs are numbered: a run that ends after a newer one started reports nothing.
class StatPresenterImpl : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<TimeRangeStatistics>(StatQuery)>;

    // Without a loader the local statistics engine answers.
    explicit StatPresenterImpl(StatView* view, QObject* parent = nullptr, Loader loader = {});

    // The page is going: nothing is reported any more.
    void detachView() { _view = nullptr; }

    QCoro::Task<void> refresh(DateFilter period, const BookFilter* books, const BookMemberFilter* members,
                              std::optional<CurrencyFilter> currency, bool keepBills);

    static QCoro::Task<TimeRangeStatistics> loadFromDB(StatQuery query);

private:
    StatView* _view;
    Loader _loader;
    int _run = 0;
};
