/*
 * Loads one feedback record and its paged comments through the functions in Source, sends new
 * comments, and reports to the view. Loads and sends are coroutines: each sets a busy flag,
 * suspends on the source, checks that the presenter still exists, then handles the answer.
 * Comments need just the id, so they can load while the record is still on its way; sending also
 * needs the record itself. A sort change during a load discards that load's answer and starts
 * again at page 0.
 */
#include "ui/feedback/feedback_detail_presenter.h"

#include "generated/s.h"
#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "ui/feedback/feedback_change_provider.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

QVariant FeedbackCommentModel::data(const QModelIndex& index, int role) const {
    const pellora::Comment* c = at(index.row());
    if (!c) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c->content;
    return {};
}

void FeedbackCommentModel::append(const QList<pellora::Comment>& more) {
    if (more.isEmpty()) return;
    // The last row is inclusive: 20 rows plus 5 more announce 20 to 24. An empty page would
    // announce 20 to 19, hence the return above.
    beginInsertRows({}, int(_rows.size()), int(_rows.size() + more.size() - 1));
    _rows += more;
    endInsertRows();
}

void FeedbackCommentModel::prepend(const pellora::Comment& c) {
    beginInsertRows({}, 0, 0);
    _rows.prepend(c);
    endInsertRows();
}

void FeedbackCommentModel::reset(const QList<pellora::Comment>& rows) {
    beginResetModel();
    _rows = rows;
    endResetModel();
}

FeedbackDetailPresenter::Source FeedbackDetailPresenter::clientSource() {
    Source s;
    s.feedback = [](QString id) { return PelloraClient::instance().getFeedback(id); };
    s.comments = [](QString id, int page, QString sort) {
        return PelloraClient::instance().getComments(id, page, sort);
    };
    s.create = [](QString id, QString content, QList<pellora::Attachment> a, std::optional<QString> parent) {
        return PelloraClient::instance().createComment(id, content, a, parent);
    };
    return s;
}

FeedbackDetailPresenter::FeedbackDetailPresenter(IFeedbackDetailView* view, std::optional<QString> id,
                                                 std::optional<pellora::Feedback> feedback, Source source,
                                                 QObject* parent)
    : QObject(parent), _view(view), _source(std::move(source)), _id(std::move(id)), _feedback(std::move(feedback)) {}

void FeedbackDetailPresenter::start() {
    detach(_loadFeedback(), QStringLiteral("feedback detail"));
    detach(_loadComments(true), QStringLiteral("feedback comments"));
}

// The record's own id wins over the one passed in; an empty id counts as none, which keeps
// comments from loading or being sent.
std::optional<QString> FeedbackDetailPresenter::getFeedbackId() const {
    if (_feedback) return _feedback->id;
    if (_id && !_id->isEmpty()) return _id;
    return std::nullopt;
}

QCoro::Task<void> FeedbackDetailPresenter::_loadFeedback() {
    if (_feedback || !_id || _loadingFeedback) co_return;
    _loadingFeedback = true;
    _feedbackError.reset();
    _view->redraw();
    // The presenter may be destroyed while the source is awaited; this guard lives in the
    // coroutine's frame and is tested before members are touched again.
    QPointer<FeedbackDetailPresenter> self(this);
    std::optional<pellora::Feedback> got;
    QString failure;
    try {
        got = co_await _source.feedback(*_id);
    } catch (const std::exception& e) {
        failure = pelloraErrorText(e);
    }
    if (!self) co_return;
    _loadingFeedback = false;
    if (got) {
        _feedback = *got;
    } else {
        _feedbackError = QStringLiteral("加载反馈失败：") + failure;
        _view->showSnack(*_feedbackError);
    }
    _view->redraw();
}

QCoro::Task<void> FeedbackDetailPresenter::_loadComments(bool refresh) {
    const std::optional<QString> id = getFeedbackId();
    if (!id || _loading) co_return;
    _loading = true;
    if (refresh) {
        _page = 0;
        _comments.reset();
    }
    _view->redraw();
    // A copy, so the answer can be matched with the order it was asked for even if _sort changes
    // during the wait.
    const QString sort = _sort;
    QPointer<FeedbackDetailPresenter> self(this);
    std::optional<QList<pellora::Comment>> got;
    QString failure;
    try {
        got = co_await _source.comments(*id, _page, sort);
    } catch (const std::exception& e) {
        failure = pelloraErrorText(e);
    }
    if (!self) co_return;
    _loading = false;
    if (_reloadAfter || sort != _sort) {
        // The order changed meanwhile: this answer is of the old one.
        _reloadAfter = false;
        // _loading is already false here, otherwise the nested call would return at its own guard.
        co_await _loadComments(true);
        co_return;
    }
    if (got) {
        // A full page hints at another, a shorter one ends the list: with a page size of 20, 20
        // comments keep loading possible and 7 stop it. An exact multiple costs one more, empty
        // page.
        _hasMore = got->size() >= PelloraClient::kPageSize;
        _comments.append(*got);
        // Advanced only on success, so a page that failed is not skipped.
        ++_page;
        _loadedOnce = true;
    } else {
        _loadedOnce = true;
        _view->showSnack(QStringLiteral("加载评论失败：") + failure);
    }
    _view->redraw();
}

QCoro::Task<void> FeedbackDetailPresenter::loadMore() {
    if (_loading || !_hasMore) co_return;
    co_await _loadComments(false);
}

void FeedbackDetailPresenter::setSort(const QString& sort) {
    if (sort == _sort || (sort != QLatin1String(kSortAsc) && sort != QLatin1String(kSortDesc))) return;
    _sort = sort;
    if (_loading) {
        // One load runs at a time, so the new one is left to the running coroutine, which sees
        // this flag. It reloads even when the order was switched and switched back, since the rows
        // are cleared here.
        _reloadAfter = true;
        _comments.reset();
        _view->redraw();
        return;
    }
    detach(_loadComments(true), QStringLiteral("feedback comments"));
}

void FeedbackDetailPresenter::tapComment(int row) {
    if (!allowComment()) return;
    if (const pellora::Comment* c = _comments.at(row)) _view->inputReplyTo(*c);
}

QCoro::Task<void> FeedbackDetailPresenter::_submitComment(QString content, std::optional<QString> parentId,
                                                          QList<pellora::Attachment> attachments) {
    const std::optional<QString> id = getFeedbackId();
    if (!id || !_feedback || _sending) co_return;
    if (content.isEmpty()) {
        _view->showToast(S::of().feedback_input_comment());
        co_return;
    }
    _sending = true;
    _view->redraw();
    _view->inputSetSending(true);
    QPointer<FeedbackDetailPresenter> self(this);
    std::optional<pellora::Comment> made;
    QString failure;
    try {
        made = co_await _source.create(*id, content, attachments, parentId);
    } catch (const std::exception& e) {
        failure = pelloraErrorText(e);
    }
    if (!self) co_return;
    if (made) {
        // The count is raised locally, say 4 to 5, without fetching the record again; the provider
        // below is given the updated record.
        _feedback = _feedback->copyWith(_feedback->commentCount + 1);
        if (_sort == QLatin1String(kSortAsc))
            _comments.append({*made});
        else
            _comments.prepend(*made);
        _view->inputClear();
        refreshFeedbackProvider().set(*_feedback);
    } else {
        _view->showSnack(QStringLiteral("发送评论失败：") + failure);
    }
    _sending = false;
    _view->redraw();
    _view->inputSetSending(false);
}
