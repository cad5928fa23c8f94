#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The comments of one feedback, in the order shown.
class FeedbackCommentModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    const QList<pellora::Comment>& rows() const { return _rows; }
    const pellora::Comment* at(int row) const { return row >= 0 && row < _rows.size() ? &_rows[row] : nullptr; }
    void append(const QList<pellora::Comment>& more);
    void prepend(const pellora::Comment& c);
    void reset(const QList<pellora::Comment>& rows = {});

private:
    QList<pellora::Comment> _rows;
};

// What the detail presenter asks of its page and its comment input.
class IFeedbackDetailView {
public:
    virtual ~IFeedbackDetailView() = default;
    virtual void redraw() = 0;
    virtual void showSnack(const QString& text) = 0;
    virtual void showToast(const QString& text) = 0;
    // The comment input's operations; nothing while the feedback takes no comments.
    virtual void inputReplyTo(const pellora::Comment& c) = 0;
    virtual void inputSetSending(bool sending) = 0;
    virtual void inputClear() = 0;
};

// One feedback with its comments: the record (fetched when only its id is known), pages of 20
// comments in either order, one load and one send at a time.
class FeedbackDetailPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSortAsc = "created_asc";
    static constexpr const char* kSortDesc = "created_desc";

    struct Source {
        std::function<QCoro::Task<pellora::Feedback>(QString id)> feedback;
        std::function<QCoro::Task<QList<pellora::Comment>>(QString id, int page, QString sort)> comments;
        std::function<QCoro::Task<pellora::Comment>(QString id, QString content, QList<pellora::Attachment>,
                                                    std::optional<QString> parentId)>
            create;
    };
    static Source clientSource();

    FeedbackDetailPresenter(IFeedbackDetailView* view, std::optional<QString> id,
                            std::optional<pellora::Feedback> feedback, Source source = clientSource(),
                            QObject* parent = nullptr);

    // The record and the first comments, both at once.
    void start();
    std::optional<QString> getFeedbackId() const;
    QCoro::Task<void> _loadFeedback();
    QCoro::Task<void> _loadComments(bool refresh);
    QCoro::Task<void> loadMore();
    QCoro::Task<void> _submitComment(QString content, std::optional<QString> parentId,
                                     QList<pellora::Attachment> attachments);
    // A new order: page 0 in it (after a running load ends, whose answer is dropped).
    void setSort(const QString& sort);
    // A tapped comment becomes the reply target (only while comments are allowed).
    void tapComment(int row);

    const std::optional<pellora::Feedback>& feedback() const { return _feedback; }
    FeedbackCommentModel* model() { return &_comments; }
    const QString& sort() const { return _sort; }
    bool hasMore() const { return _hasMore; }
    bool loading() const { return _loading; }
    int page() const { return _page; }
    bool loadedOnce() const { return _loadedOnce; }
    // The record could not be fetched; the page offers Retry.
    const std::optional<QString>& feedbackError() const { return _feedbackError; }
    bool allowComment() const { return _feedback && _feedback->allowComment; }

private:
    IFeedbackDetailView* _view;
    Source _source;
    std::optional<QString> _id;
    std::optional<pellora::Feedback> _feedback;
    std::optional<QString> _feedbackError;
    FeedbackCommentModel _comments;
    QString _sort = QString::fromLatin1(kSortAsc);
    bool _hasMore = false;
    bool _loading = false;
    bool _loadingFeedback = false;
    bool _sending = false;
    bool _loadedOnce = false;
    bool _reloadAfter = false; // the order changed while a load ran
    int _page = 0;
};
