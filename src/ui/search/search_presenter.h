#pragma once

#include "ui/search/search_contract.h"

#include <memory>

// Runs the page's searches on the local database; no server call.
class SearchPresenterImpl : public SearchPresenter {
public:
    explicit SearchPresenterImpl(SearchView* view);
    ~SearchPresenterImpl() override;

    // The page is going: results that arrive later are dropped.
    void detachView();
    QCoro::Task<void> searchFromLocal(quint64 run, BillSearchQuery query) override;

private:
    // Shared with running searches, so that one finishing after the presenter went sees no view.
    std::shared_ptr<SearchView*> _view;
};
