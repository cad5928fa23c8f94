/*
 * Shows two feedback lists as stacked tabs, with a search field, a help button and an optional
 * submit button. The presenter supplies the models and the loading state; the lists' callbacks go
 * to it, and it answers through redraw and showLoadError. redraw compares that state with the
 * _shown values and updates the lists where they differ. Tab numbers 0 and 1 are shared by the
 * segments, the stack and the per-tab arrays. Loading begins in onStart, once both lists are
 * built.
 */
#include "ui/feedback/feedback_list_page.h"

#include "core/server_host_config.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/feedback_doors.h"
#include "logic/doors/home_routes.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_item_delegate.h"
#include "ui/feedback/feedback_list_presenter.h"
#include "ui/theme/metrics.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshlist/refresh_list_no_more_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "utils/crash/detach.h"

#include <QCoroTask>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace feedback_list_page_impl {

QWidget* feedbackSpinnerBox() {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, metrics::space::xxl, 0, metrics::space::xxl);
    v->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignHCenter);
    return box;
}

} // namespace feedback_list_page_impl

using namespace feedback_list_page_impl;

FeedbackListPage::FeedbackListPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("feedbackListPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    // Made before the lists, because buildList takes their models from it.
    _p = std::make_unique<FeedbackListPresenter>(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = s.feedback_all()}),
                                   new CupertinoSegItem({.text = s.feedback_my()})};
    _segments = new SlidingSegmentedControl(items, 0, [this](int i) {
        // Moves just the highlight; the visible list is switched in redraw, from the presenter's
        // tab.
        _segments->setSelected(i);
        _p->setTab(i);
    });
    _segments->setObjectName(QStringLiteral("feedbackSegments"));
    auto* help = new ZVBarIconButton(
        {.glyph = QStringLiteral("help_outline"), .tooltip = s.common_shuoming(), .onTap = [this] { _showTips(); }});
    help->setObjectName(QStringLiteral("feedbackHelp"));
    help->setAccessibleName(s.common_shuoming());
    _help = help;
    col->addWidget(new ZVAppBar({.title = s.feedback_title(),
                                 .titleWidget = _segments,
                                 .actions = {help},
                                 .centerTitle = true,
                                 .tapScrollToTop = true}));

    // Kept by the page rather than the search field, so the typed text lasts when the header is
    // built again.
    _search = new TextEditingController(QString(), this);
    auto* body = new QWidget;
    _stack = new QStackedLayout(body);
    // The order matters: the position in the stack is used as the tab number.
    for (int tab : {0, 1})
        _stack->addWidget(buildList(tab));
    col->addWidget(body, 1);

    // Without a submit door the bar is not built at all. The door is looked up again on a tap, so
    // clearing it later makes the button do nothing.
    if (feedbackDoors().openSubmit) {
        auto* bar = new QWidget;
        auto* h = new QVBoxLayout(bar);
        h->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
        auto* submit = new ZVButtonCommon({.text = ComposedTexts::feedbackSubmitButton(), .onPressed = [this] {
                                               if (feedbackDoors().openSubmit) feedbackDoors().openSubmit(this, {});
                                           }});
        submit->setObjectName(QStringLiteral("feedbackSubmit"));
        h->addWidget(submit);
        _submit = submit;
        col->addWidget(bar);
    }
}

FeedbackListPage::~FeedbackListPage() = default;

void FeedbackListPage::install() {
    home_routes::registerPage(QStringLiteral("feedback"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new FeedbackListPage(); });
}

// Any number but 1 means the first tab, so neither array is read out of bounds.
RefreshListView* FeedbackListPage::list(int tab) const { return _lists[tab == 1 ? 1 : 0]; }
FeedbackItemDelegate* FeedbackListPage::delegate(int tab) const { return _delegates[tab == 1 ? 1 : 0]; }

RefreshListView* FeedbackListPage::buildList(int tab) {
    auto* delegate = new FeedbackItemDelegate(this, this);
    _delegates[tab] = delegate;
    RefreshListView::Options o{
        .onRefresh = [this]() -> QCoro::Task<void> { co_await _p->refresh(); },
        .onLoadMore = [this]() -> QCoro::Task<void> { co_await _p->loadMore(); },
        .model = _p->list(tab).model,
        .delegate = delegate,
        .hasMore = false,
        .emptyView = [this, tab]() -> QWidget* {
            // An empty list has two meanings: before the first answer or during a load it shows
            // the spinner, afterwards a hint. Without the loadedOnce test, a tab that was not
            // loaded yet would claim to have no data.
            if (_p->loading() || !_p->loadedOnce(tab)) return feedbackSpinnerBox();
            auto* empty = new EmptyListHintWidget(
                {.hint = tab == 0 ? S::of().feedback_search_hint_empty() : S::of().common_no_data(),
                 .showImage = true});
            empty->setObjectName(QStringLiteral("feedbackEmpty"));
            return empty;
        },
        .noMoreView = []() -> QWidget* { return new RefreshListNoMoreWidget(S::of().feedback_list_no_more()); },
        .padding = QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m),
        .separatorHeight = metrics::space::m,
        .onItemClick = [this, tab](int row) { openRow(tab, row); },
    };
    if (tab == 0) {
        // Only the first list has a search field. _searchField follows the newest one the builder
        // made.
        o.headerCount = 1;
        o.headerBuilder = [this](const QWidget*, int) -> QWidget* {
            _searchField = new SearchWidgetInList(
                {.hint = S::of().feedback_search_hint(),
                 .margin = QMargins(0, 0, 0, metrics::space::m),
                 .controller = _search,
                 .onSearch = [this](const QString& t) { detach(_p->search(t), QStringLiteral("feedback search")); },
                 .searchOnChange = true});
            _searchField->setObjectName(QStringLiteral("feedbackSearch"));
            return _searchField;
        };
    }
    auto* view = new RefreshListView(std::move(o));
    // The bar scrolls the list that carries the primary name. The first tab is shown at the start,
    // so its list takes it; redraw hands it over on a switch.
    view->setObjectName(tab == 0 ? QString::fromLatin1(ZVAppBar::kPrimaryScrollName) : QStringLiteral("feedbackMine"));
    _lists[tab] = view;
    return view;
}

void FeedbackListPage::openRow(int tab, int row) {
    const pellora::Feedback* f = _p->list(tab).model->at(row);
    // A row outside the list gives a null pointer; without a detail door the click does nothing.
    if (!f || !feedbackDoors().openDetail) return;
    feedbackDoors().openDetail(this, *f);
}

void FeedbackListPage::onStart() {
    _p->start();
    setFocus();
}

void FeedbackListPage::redraw() {
    const int tab = _p->tab();
    if (_stack && _stack->currentIndex() != tab) {
        _stack->setCurrentIndex(tab);
        // The shown list is the one the bar scrolls to its top.
        list(tab)->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
        // The hidden list gives the name up, so just one carries it: on tab 1 the first list
        // becomes feedbackAll, back on tab 0 the second becomes feedbackMine.
        list(1 - tab)->setObjectName(tab == 0 ? QStringLiteral("feedbackMine") : QStringLiteral("feedbackAll"));
    }
    for (int t : {0, 1}) {
        RefreshListView* view = _lists[t];
        if (!view) continue;
        const auto& state = _p->list(t);
        // The presenter's loading flag is counted for its current tab only.
        const bool loading = _p->loading() && _p->tab() == t;
        if (state.hasMore != _shownHasMore[t]) {
            _shownHasMore[t] = state.hasMore;
            view->setHasMore(state.hasMore);
        }
        // The empty view shows the spinner or the hint: built again when its state moved.
        const bool loaded = _p->loadedOnce(t);
        // Handing the options back unchanged is what renews the empty view. When a first answer
        // has no rows, loading goes from true to false and loaded from false to true, so the
        // spinner gives way to the hint. A list with rows shows no empty view and is left alone.
        if (state.model->rowCount() == 0 && (loading != _shownLoading[t] || loaded != _shownLoaded[t])) {
            RefreshListView::Options o = view->options();
            view->setOptions(std::move(o));
        }
        // Recorded even when rows are present, so the next comparison is with the latest state.
        _shownLoading[t] = loading;
        _shownLoaded[t] = loaded;
    }
}

void FeedbackListPage::showLoadError(const QString& text) { SnackBar::show(this, text); }

void FeedbackListPage::_showTips() {
    const S& s = S::of();
    QList<TileItem> items{
        {s.feedback_tips_1_title(), s.feedback_tips_1_hint(),
         ServerHostConfig::getResUrl(QStringLiteral("app/ic_feedback_new.svg"))},
        {s.feedback_tips_2_title(), s.feedback_tips_2_hint(),
         ServerHostConfig::getResUrl(QStringLiteral("app/ic_feedback_warning.svg"))},
        {s.feedback_tips_3_title(), s.feedback_tips_3_hint(),
         ServerHostConfig::getResUrl(QStringLiteral("app/ic_feedback_review.svg"))},
    };
    // Items and title are captured by value, so the builder does not depend on this method's
    // locals after it returns.
    openSheet(this, [items, title = s.common_shuoming()]() -> QWidget* {
        return new TileTipsListSheet({.title = title, .items = items});
    });
}
