#pragma once

#include "ui/search/search_contract.h"

#include <memory>

namespace search_presenter_impl {
struct Shared;
}

// Runs the page's searches on the local database in pages; no server call.
class SearchPresenterImpl : public SearchPresenter {
public:
    // Bills of one page of the list, and of one read of the totals; each read stays short so
    // the window keeps answering while a large result is added up.
    static constexpr int kPageSize = 100;
    static constexpr int kTotalsChunk = 1000;

    explicit SearchPresenterImpl(SearchView* view);
    ~SearchPresenterImpl() override;

    // The page is going: results that arrive later are dropped.
    void detachView();
    QCoro::Task<void> searchFromLocal(quint64 run, BillSearchQuery query) override;
    QCoro::Task<void> loadMoreFromLocal(quint64 run) override;

private:
    // Shared with running searches, so that one finishing after the presenter went sees no view.
    std::shared_ptr<search_presenter_impl::Shared> _shared;
};
