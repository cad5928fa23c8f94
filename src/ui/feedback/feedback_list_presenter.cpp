/*
 * Loads the two feedback lists page by page and keeps a ListState for each. start, refresh,
 * search, loadMore and setTab all go through _loadData, which allows one running load for both
 * lists together. Records announced on the submit and refresh channels go straight into the
 * models, with no request. The view is a bare pointer, so it has to outlive the presenter.
 */
#include "ui/feedback/feedback_list_presenter.h"

#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "ui/feedback/feedback_change_provider.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

FeedbackListPresenter::Source FeedbackListPresenter::clientSource() {
    Source s;
    s.all = [](int page, std::optional<QString> keyword) {
        return PelloraClient::instance().getFeedbacks(page, keyword);
    };
    s.mine = [](int page) { return PelloraClient::instance().getMyFeedbacks(page); };
    return s;
}

FeedbackListPresenter::FeedbackListPresenter(IFeedbackListView* view, Source source, QObject* parent)
    : QObject(parent), _view(view), _source(std::move(source)) {
    // Only what is set from now on: the channels keep older values.
    connect(&submitFeedbackProvider(), &StateNode::changed, this, [this] {
        if (const auto& f = submitFeedbackProvider().value()) onSubmitted(*f);
    });
    connect(&refreshFeedbackProvider(), &StateNode::changed, this, [this] {
        if (const auto& f = refreshFeedbackProvider().value()) onRefreshed(*f);
    });
}

void FeedbackListPresenter::start() { detach(_loadData(true), QStringLiteral("feedback list")); }

QCoro::Task<void> FeedbackListPresenter::_loadData(bool refresh, std::optional<QString> keyword) {
    // Checked before the keyword is stored, so a dropped search leaves _keyword as it was.
    if (_loading) co_return;
    if (keyword) _keyword = keyword->isEmpty() ? std::nullopt : keyword;
    _loading = true;
    _view->redraw();
    // Fixed before the await: setTab may change _tab meanwhile, and the result belongs to the list
    // it was asked for.
    const int tab = _tab;
    ListState& state = listOf(tab);
    const int page = refresh ? 0 : state.page + 1;
    QPointer<FeedbackListPresenter> self(this);
    std::optional<QList<pellora::Feedback>> got;
    QString failure;
    try {
        if (tab == Mine)
            got = co_await _source.mine(page);
        else
            got = co_await _source.all(page, _keyword);
    } catch (const std::exception& e) {
        failure = pelloraErrorText(e);
    }
    // The presenter can be destroyed during the await, and state refers to one of its members.
    if (!self) co_return;
    _loading = false;
    // Rows, page and hasMore stay untouched on failure: with page 1 shown, a failed request for
    // page 2 is repeated as page 2.
    if (!got) {
        _view->showLoadError(QStringLiteral("加载失败：") + failure);
        _view->redraw();
        co_return;
    }
    // A full page may be the last one; the next request then brings an empty page and ends the
    // paging.
    state.hasMore = got->size() >= PelloraClient::kPageSize;
    if (refresh)
        state.model->reset(*got);
    else
        state.model->append(*got);
    state.page = page;
    (tab == Mine ? _mineLoaded : _allLoaded) = true;
    _view->redraw();
    // The other tab was opened while this load ran, and its own load was dropped: it follows.
    if (_tab != tab && !loadedOnce(_tab) && listOf(_tab).model->rowCount() == 0)
        detach(_loadData(true), QStringLiteral("feedback list"));
}

QCoro::Task<void> FeedbackListPresenter::loadMore() {
    // hasMore starts false, so page 1 cannot be asked for before page 0 has come.
    if (_loading || !shown().hasMore) co_return;
    co_await _loadData(false);
}

QCoro::Task<void> FeedbackListPresenter::refresh() { co_await _loadData(true); }

QCoro::Task<void> FeedbackListPresenter::search(const QString& keyword) {
    if (_tab != All) co_return;
    co_await _loadData(true, keyword);
}

void FeedbackListPresenter::setTab(int tab) {
    if (tab != All && tab != Mine) return;
    _tab = tab;
    _view->redraw();
    if (listOf(tab).model->rowCount() == 0) detach(_loadData(true), QStringLiteral("feedback list"));
}

void FeedbackListPresenter::onSubmitted(const pellora::Feedback& f) {
    _mine.model->prepend(f);
    _view->redraw();
}

void FeedbackListPresenter::onRefreshed(const pellora::Feedback& f) {
    if (!_all.model->replaceById(f)) _mine.model->replaceById(f);
    _view->redraw();
}
