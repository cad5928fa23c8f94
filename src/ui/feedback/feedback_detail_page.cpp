/*
 * Shows one feedback record above its comments, with an input or a notice below. The presenter
 * holds the record, the comments and the order; redraw() reads them and picks between spinner,
 * error and content. The content widgets are built once, when a record is first there, and later
 * redraws replace the list's options just when a value that the headers or the empty view depend
 * on has changed. User actions go to the presenter through callbacks, and it reaches the input
 * through the input...() methods.
 */
#include "ui/feedback/feedback_detail_page.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_comment_delegate.h"
#include "ui/feedback/feedback_comment_input_widget.h"
#include "ui/feedback/feedback_widgets.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshlist/refresh_list_no_more_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/state/async_view.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace feedback_detail_page_impl {

constexpr int kArrow = 16;
const QString kListTitle = QStringLiteral("评论列表");

// One row of the order sheet: its icon, its text and a check mark on the current order.
class SortRow : public PressableWidget {
public:
    SortRow(QString glyph, QString text, bool checked)
        : _glyph(std::move(glyph)), _text(std::move(text)), _checked(checked) {
        setAccessibleName(_text);
        setMinimumHeight(metrics::size::row);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setRing({.inset = QMarginsF(2, 2, 2, 2)});
    }
    QSize sizeHint() const override { return {metrics::size::minSheetWidth, metrics::size::row}; }

protected:
    void paintContent(QPainter& p) override {
        const ThemeData& t = AppTheme::current();
        const int pad = metrics::space::l;
        const int icon = metrics::size::icon;
        IconSet::paint(p, QRectF(pad, (height() - icon) / 2.0, icon, icon), _glyph, colorOf(textformat::body));
        // The width leaves room for an icon at both ends, checked or not, so the text box ends
        // before the check mark. With a width of 300, a pad of 16, an icon of 24 and a gap of 12,
        // the text spans 52 to 248 and the check mark starts at 260.
        const QRect text(pad + icon + metrics::space::m, 0, width() - 2 * pad - 2 * icon - 2 * metrics::space::m,
                         height());
        paintText(p, text, _text, textformat::body);
        if (_checked)
            IconSet::paint(p, QRectF(width() - pad - icon, (height() - icon) / 2.0, icon, icon),
                           QStringLiteral("check"), t.scheme.secondary);
        // The overlay is painted last so that it tints the icon, the text and the check mark too.
        if (QColor o = stateOverlay(); o.alpha() > 0) p.fillRect(rect(), o);
    }

private:
    QString _glyph, _text;
    bool _checked;
};

QWidget* smallSpinner() {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, metrics::space::l, 0, metrics::space::l);
    v->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignHCenter);
    return box;
}

} // namespace feedback_detail_page_impl

using namespace feedback_detail_page_impl;

CommentListTitleWidget::CommentListTitleWidget(QString sort, std::function<void(const QString&)> onChanged,
                                               QWidget* parent)
    : PressableWidget(parent), _sort(std::move(sort)), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("commentListTitle"));
    setAccessibleName(kListTitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { _showSortBottomSheet(); });
}

QSize CommentListTitleWidget::sizeHint() const {
    // The height is one and a half times the font size, cut to a whole number, plus a gap above
    // and below: a font of 15 and a gap of 12 give 22 + 24 = 46.
    return {textWidth(textformat::body, kListTitle) + kArrow + 3 * metrics::space::m,
            int(metrics::font::body * 1.5) + 2 * metrics::space::m};
}

void CommentListTitleWidget::paintContent(QPainter& p) {
    p.fillRect(rect(), AppTheme::current().cardColor);
    // QRect::right() is left + width - 1, so the extra pixel makes text.right() the margin plus
    // the measured width. With a margin of 12 and a text of 60 it is 72, and the arrow starts xs
    // after that, next to the words and not at the widget's edge.
    const int w = textWidth(textformat::body, kListTitle) + 1;
    const QRect text(metrics::space::m, 0, w, height());
    paintText(p, text, kListTitle, textformat::body);
    IconSet::paint(p, QRectF(text.right() + metrics::space::xs, (height() - kArrow) / 2.0, kArrow, kArrow),
                   QStringLiteral("arrow_drop_down"), colorOf(textformat::body));
    if (QColor o = stateOverlay(); o.alpha() > 0) p.fillRect(rect(), o);
}

void CommentListTitleWidget::_showSortBottomSheet() {
    // The title can be deleted by a header rebuild while the sheet is open. The builder therefore
    // gets a copy of the order and a guarded pointer, never a plain this.
    const QString current = _sort;
    QPointer<CommentListTitleWidget> self(this);
    openSheet(this, [current, self]() -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("commentSortSheet"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
        col->setSpacing(0);
        QPointer<QWidget> ref(box);
        auto add = [&](const QString& glyph, const QString& text, const QString& value) {
            auto* row = new SortRow(glyph, text, current == value);
            row->setObjectName(QStringLiteral("commentSort_") + value);
            // The sheet is closed before the choice is reported, because the report can make the
            // page rebuild its list. Both pointers are checked when the click comes, since the box
            // or the title may be gone by then. A press on the order already in use just closes
            // the sheet, as _onSortChanged() returns early for it.
            QObject::connect(row, &QAbstractButton::clicked, row, [ref, self, value] {
                if (ref)
                    if (Navigator* nav = Navigator::of(ref)) nav->closeRouteOf(ref);
                if (self) self->_onSortChanged(value);
            });
            col->addWidget(row);
        };
        add(QStringLiteral("sort"), S::of().comment_sort_asc(), QString::fromLatin1(FeedbackDetailPresenter::kSortAsc));
        auto* line = new QWidget;
        line->setFixedHeight(metrics::size::divider);
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, AppTheme::current().dividerColor);
        line->setPalette(pal);
        col->addWidget(line);
        add(QStringLiteral("access_time"), S::of().comment_sort_desc(),
            QString::fromLatin1(FeedbackDetailPresenter::kSortDesc));
        return box;
    });
}

// _sort is stored before the callback runs, because the callback may end with this title deleted.
// Don't touch a member after the call.
void CommentListTitleWidget::_onSortChanged(const QString& sort) {
    if (sort == _sort) return;
    _sort = sort;
    // The page rebuilds its headers, this title among them: call a copy.
    if (const auto changed = _onChanged) changed(sort);
}

FeedbackDetailPage::FeedbackDetailPage(std::optional<QString> id, std::optional<pellora::Feedback> feedback,
                                       FeedbackDetailPresenter::Source source, QWidget* parent)
    : BasePage(parent) {
    setObjectName(QStringLiteral("feedbackDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    // The presenter has to exist before the widgets: their callbacks use it, and the redraw() that
    // ends this constructor reads the record from it. If the presenter already has a record by
    // then, the content is built at once; otherwise the page starts with the spinner.
    _p = std::make_unique<FeedbackDetailPresenter>(this, std::move(id), std::move(feedback), std::move(source));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* copy =
        new ZVBarIconButton({.glyph = QStringLiteral("content_copy"), .tooltip = s.copy_bill(), .onTap = [this] {
                                 // The id is read at the tap, not when the button is made, so one
                                 // that becomes known later is copied too. Without an id the tap
                                 // does nothing.
                                 if (const auto id = _p->getFeedbackId())
                                     functions::copyToClipboard(*id, {.toastMsg = S::of().feedback_id_copy()});
                             }});
    copy->setObjectName(QStringLiteral("feedbackCopyId"));
    copy->setAccessibleName(s.copy_bill());
    _bar = new ZVAppBar({.title = s.feedback_detail_title(), .actions = {copy}, .tapScrollToTop = true});
    col->addWidget(_bar);

    _body = new QWidget;
    auto* body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Retry always asks for the record again, but for the comments just when the model has no
    // rows, so comments that did arrive stay in place.
    _waiting = new AsyncView(_body, {.onRetry = [this] {
                                 detach(_p->_loadFeedback(), QStringLiteral("feedback detail"));
                                 if (_p->model()->rowCount() == 0)
                                     detach(_p->_loadComments(true), QStringLiteral("feedback comments"));
                             }});
    _waiting->setObjectName(QStringLiteral("feedbackDetailWaiting"));
    col->addWidget(_waiting, 1);
    redraw();
}

FeedbackDetailPage::~FeedbackDetailPage() = default;

FeedbackDetailPage* FeedbackDetailPage::open(const QWidget* context, std::optional<QString> id,
                                             std::optional<pellora::Feedback> feedback) {
    auto* page = new FeedbackDetailPage(std::move(id), std::move(feedback));
    gotoPage(context, page, QStringLiteral("feedback_detail"));
    return page;
}

void FeedbackDetailPage::install() {
    // The handler returns false, and opens nothing, when the id is missing or empty or when no
    // widget can be found for the context. The id is fully percent-decoded, so "a%2Fb" becomes
    // "a/b". No record is passed on, so the page has to load it by that id.
    GotoHandler::instance().registerTarget(QStringLiteral("feedback"), [](QObject* context, const QUrlQuery& query) {
        const QString id = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        const QWidget* w = linkContext(context);
        if (id.isEmpty() || !w) return false;
        FeedbackDetailPage::open(w, id, std::nullopt);
        return true;
    });
}

void FeedbackDetailPage::onStart() {
    // Loading starts here and not in the constructor, so a page can be built without sending a
    // request. The focus goes to the page itself, not to the comment field.
    _p->start();
    setFocus();
}

CommentListTitleWidget* FeedbackDetailPage::sortTitle() const {
    // Row 1 is the second header made in rebuildList(). The result is null before the content is
    // built and also while there are no comments, as that row is then a plain widget without a
    // title in it.
    QWidget* row = _list ? _list->rowWidget(1) : nullptr;
    return row ? row->findChild<CommentListTitleWidget*>() : nullptr;
}

// Runs once, guarded by _built, and needs a record, since it dereferences feedback(). The options
// set here are the lasting ones; rebuildList() adds those that change and must follow before the
// list has its headers.
void FeedbackDetailPage::buildContent() {
    _built = true;
    QVBoxLayout* body = static_cast<QVBoxLayout*>(_body->layout());
    _delegate = new FeedbackCommentDelegate(this, this);
    _delegate->setFeedbackAuthorId(_p->feedback()->author.id);
    RefreshListView::Options o;
    // This lambda is a coroutine and reaches its captures through the closure kept in the options,
    // which rebuildList() replaces. Use no capture after the co_await.
    o.onLoadMore = [this]() -> QCoro::Task<void> { co_await _p->loadMore(); };
    o.model = _p->model();
    o.delegate = _delegate;
    o.headerCount = 2;
    o.separatorHeight = metrics::size::divider;
    o.separatorLine = true;
    o.onItemClick = [this](int row) { _p->tapComment(row); };
    _list = new RefreshListView(o);
    _list->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    body->addWidget(_list, 1);

    _bottom = new QWidget;
    _bottom->setObjectName(QStringLiteral("feedbackDetailBottom"));
    auto* bottom = new QVBoxLayout(_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    // The choice between input and notice is made once, here. With comments closed _input stays
    // null, which the input...() methods below check for.
    if (_p->allowComment()) {
        _input = new FeedbackCommentInputWidget([this](const QString& content, const std::optional<QString>& parent,
                                                       const QList<pellora::Attachment>& attachments) {
            detach(_p->_submitComment(content, parent, attachments), QStringLiteral("feedback comment"));
        });
        bottom->addWidget(_input);
        liftBottomBar(_bottom);
    } else {
        _notAllowed = new QLabel(S::of().feedback_comment_not_allowed());
        _notAllowed->setTextFormat(Qt::PlainText);
        _notAllowed->setObjectName(QStringLiteral("feedbackCommentsClosed"));
        _notAllowed->setAlignment(Qt::AlignCenter);
        _notAllowed->setWordWrap(true);
        _notAllowed->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
        bindText(_notAllowed, textformat::bodySmall);
        bottom->addWidget(_notAllowed);
    }
    body->addWidget(_bottom);
}

void FeedbackDetailPage::rebuildList() {
    // Starting from the current options keeps the model, the delegate and the callbacks from
    // buildContent(); the fields assigned below are the ones that change.
    RefreshListView::Options o = _list->options();
    const pellora::Feedback f = *_p->feedback();
    const bool any = _p->model()->rowCount() > 0;
    o.hasMore = _p->hasMore();
    // The builder holds copies of the record and of any, so the headers show the state of this
    // call until the next rebuildList(). headerCount stays 2 in all cases, which is why row 1 gets
    // an empty widget when there are no comments to sort.
    o.headerBuilder = [this, f, any](const QWidget*, int i) -> QWidget* {
        if (i == 0) {
            auto* holder = new QWidget;
            auto* v = new QVBoxLayout(holder);
            v->setContentsMargins(0, metrics::space::m, 0, 0);
            v->addWidget(new FeedbackWidget(f, {.selectable = true, .squareCorners = true}));
            return holder;
        }
        if (!any) return new QWidget;
        auto* holder = new QWidget;
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, metrics::space::m, 0, 0);
        v->addWidget(new CommentListTitleWidget(_p->sort(), [this](const QString& s) { _p->setSort(s); }));
        return holder;
    };
    o.emptyView = [this]() -> QWidget* {
        // Before the first load has finished, loading() may still be false. The loadedOnce() test
        // keeps the spinner up then, so the page doesn't claim that there are no comments too
        // early.
        if (_p->loading() || !_p->loadedOnce()) return smallSpinner();
        auto* empty = new EmptyListHintWidget({.hint = S::of().feedback_list_empty_comments(), .showImage = false});
        empty->setObjectName(QStringLiteral("feedbackNoComments"));
        return empty;
    };
    o.noMoreView = []() -> QWidget* { return new RefreshListNoMoreWidget(S::of().feedback_list_no_more_comments()); };
    _list->setOptions(std::move(o));
}

void FeedbackDetailPage::redraw() {
    const auto& f = _p->feedback();
    if (!f) {
        // Waiting for a record asked by id: the spinner alone, or the error with Retry and a bar.
        if (_p->feedbackError()) {
            _bar->show();
            _waiting->showError(*_p->feedbackError());
        } else {
            _bar->hide();
            _waiting->showLoading();
        }
        return;
    }
    _bar->show();
    if (!_built) buildContent();
    _waiting->showContent();
    const bool any = _p->model()->rowCount() > 0;
    const bool loading = _p->loading();
    // Loading counts just while there are no rows, because only the empty view shows it: with 20
    // comments, fetching more flips loading() without a rebuild. _shownCount starts at -1, so a
    // first record with 0 comments differs (0 != -1) and the headers get built. A change of
    // hasMore alone takes the cheaper branch below, which leaves the header widgets as they are.
    if (f->commentCount != _shownCount || any != _shownAny || (!any && loading != _shownLoading) ||
        _p->sort() != _shownSort) {
        _shownCount = f->commentCount;
        _shownAny = any;
        _shownLoading = loading;
        _shownSort = _p->sort();
        _shownHasMore = _p->hasMore();
        rebuildList();
    } else if (_p->hasMore() != _shownHasMore) {
        _shownHasMore = _p->hasMore();
        _list->setHasMore(_shownHasMore);
    }
}

void FeedbackDetailPage::showSnack(const QString& text) { SnackBar::show(this, text); }
void FeedbackDetailPage::showToast(const QString& text) { functions::toast(text); }

void FeedbackDetailPage::inputReplyTo(const pellora::Comment& c) {
    // _input is null until the content is built, and for good when comments are closed; the call
    // is then dropped. The same holds for the two methods below.
    if (_input) _input->updateReplyToComment(c);
}
void FeedbackDetailPage::inputSetSending(bool sending) {
    if (_input) _input->updateIsSubmitCommentLoading(sending);
}
void FeedbackDetailPage::inputClear() {
    if (_input) _input->clear();
}
