#pragma once

#include "ui/base/base_state.h"
#include "ui/feedback/feedback_detail_presenter.h"
#include "ui/widget/button/pressable_widget.h"

#include <memory>

class AsyncView;
class FeedbackCommentDelegate;
class FeedbackCommentInputWidget;
class QLabel;
class RefreshListView;
class ZVAppBar;

// The comment list's title: "评论列表" and a drop-down arrow; a press opens the order sheet.
class CommentListTitleWidget : public PressableWidget {
    Q_OBJECT
public:
    CommentListTitleWidget(QString sort, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    // Oldest and Latest with a check mark on the current order; a choice closes it.
    void _showSortBottomSheet();
    void _onSortChanged(const QString& sort);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& p) override;

private:
    QString _sort;
    std::function<void(const QString&)> _onChanged;
};

// One feedback with its comments, oldest or newest first, and the input to comment or answer.
class FeedbackDetailPage : public BasePage, public IFeedbackDetailView {
    Q_OBJECT
public:
    // By record (the list) or by id (a link).
    FeedbackDetailPage(std::optional<QString> id, std::optional<pellora::Feedback> feedback,
                       FeedbackDetailPresenter::Source source = FeedbackDetailPresenter::clientSource(),
                       QWidget* parent = nullptr);
    ~FeedbackDetailPage() override;
    static FeedbackDetailPage* open(const QWidget* context, std::optional<QString> id,
                                    std::optional<pellora::Feedback> feedback);
    // The link target "feedback": opens the page of the query's id.
    static void install();

    FeedbackDetailPresenter* presenter() const { return _p.get(); }
    RefreshListView* list() const { return _list; }
    FeedbackCommentInputWidget* input() const { return _input; }
    QLabel* notAllowed() const { return _notAllowed; }
    ZVAppBar* appBar() const { return _bar; }
    AsyncView* waiting() const { return _waiting; }
    CommentListTitleWidget* sortTitle() const;

    void redraw() override;
    void showSnack(const QString& text) override;
    void showToast(const QString& text) override;
    void inputReplyTo(const pellora::Comment& c) override;
    void inputSetSending(bool sending) override;
    void inputClear() override;

protected:
    void onStart() override;

private:
    void buildContent();
    void rebuildList();

    std::unique_ptr<FeedbackDetailPresenter> _p;
    ZVAppBar* _bar = nullptr;
    AsyncView* _waiting = nullptr;
    QWidget* _body = nullptr;
    RefreshListView* _list = nullptr;
    FeedbackCommentDelegate* _delegate = nullptr;
    QWidget* _bottom = nullptr;
    FeedbackCommentInputWidget* _input = nullptr;
    QLabel* _notAllowed = nullptr;
    bool _built = false;
    // What the list's headers and empty view were built from.
    int _shownCount = -1;
    bool _shownAny = false;
    bool _shownLoading = false;
    bool _shownHasMore = false;
    QString _shownSort;
};
