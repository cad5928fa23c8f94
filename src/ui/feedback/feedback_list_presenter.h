#pragma once

#include "ui/feedback/feedback_list_contract.h"
#include "ui/feedback/feedback_list_logic.h"

#include <QtCore/QObject>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The all and own lists of the feedback page: pages of 20 from 0, one load at a time for the
// page (a second request is dropped), a search keyword for the all list, and the records other
// pages announce.
class FeedbackListPresenter : public QObject {
    Q_OBJECT
public:
    enum Tab { All = 0, Mine = 1 };
    struct ListState {
        FeedbackListModel* model = nullptr;
        int page = 0;
        bool hasMore = false;
    };
    // Where the pages come from (the feedback client unless a test gives another).
    struct Source {
        std::function<QCoro::Task<QList<pellora::Feedback>>(int page, std::optional<QString> keyword)> all;
        std::function<QCoro::Task<QList<pellora::Feedback>>(int page)> mine;
    };
    static Source clientSource();

    explicit FeedbackListPresenter(IFeedbackListView* view, Source source = clientSource(), QObject* parent = nullptr);

    // The all list's first page.
    void start();
    QCoro::Task<void> _loadData(bool refresh, std::optional<QString> keyword = std::nullopt);
    // The shown list's next page; completes at once when a load runs already.
    QCoro::Task<void> loadMore();
    // Pull to refresh of the shown list (the all list with its keyword).
    QCoro::Task<void> refresh();
    // Search from the field: the keyword ("" clears it), page 0.
    QCoro::Task<void> search(const QString& keyword);
    void setTab(int tab);

    int tab() const { return _tab; }
    bool loading() const { return _loading; }
    const ListState& list(int tab) const { return tab == Mine ? _mine : _all; }
    const ListState& shown() const { return list(_tab); }
    // Whether the shown list has finished a load at least once.
    bool loadedOnce(int tab) const { return tab == Mine ? _mineLoaded : _allLoaded; }

    // A record the submit page made: the own list's first row.
    void onSubmitted(const pellora::Feedback& f);
    // A record the detail page changed: the first row of its id in either list.
    void onRefreshed(const pellora::Feedback& f);

private:
    ListState& listOf(int tab) { return tab == Mine ? _mine : _all; }

    IFeedbackListView* _view;
    Source _source;
    FeedbackListModel _allModel;
    FeedbackListModel _mineModel;
    ListState _all{&_allModel};
    ListState _mine{&_mineModel};
    int _tab = All;
    bool _loading = false;
    bool _allLoaded = false;
    bool _mineLoaded = false;
    std::optional<QString> _keyword;
};
