/*
 * Runs the bill search screen: a keyword field, filter buttons, a drop-down panel for dates and
 * one for further filters, and a paged result list under a summary card. Each change of keyword,
 * filter, sort order or bill data ends in loadFromLocal, which takes a new run number and hands a
 * query to the presenter. The presenter answers through the onGet... methods, which drop answers
 * whose run is no longer current. The open flags are the single source for the panels: set them
 * first, then call animatePanels to bring panels, dim layer and buttons in line.
 */
#include "ui/search/search_page.h"

#include "utils/ui_hooks.h"

#include "bean/billlist/bill_list_model.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/date/date_filter_panel.h"
#include "ui/parts/sync/sync_ing_action_button.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_presenter.h"
#include "ui/search/widget/search_filter_button.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/stat/bill_list_stat_summary_logic.h"
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "utils/crash/detach.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace search_page_impl {

// Opacity of the black layer at full strength; the fade level multiplies it, so halfway through
// the fade the alpha is 0.1.
constexpr double kDimAlpha = 0.2;

QString what() { return QStringLiteral("search page"); }

// Takes the focus from line edits and their subclasses only; another focused widget keeps it.
void dropTextFocus() {
    if (QWidget* f = QApplication::focusWidget(); f && f->inherits("QLineEdit")) f->clearFocus();
}

// The layer that dims the results under an open panel; it takes taps only while one is open.
class DimLayer : public QWidget {
public:
    explicit DimLayer(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("searchDimLayer"));
        _fade = makeAnimationController(SearchPage::kPanelMs, this);
        connect(_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // A fade turned round midway also ends here, so the flag decides: the layer hides only if
        // it is still meant to be gone.
        connect(_fade, &QAbstractAnimation::finished, this, [this] {
            if (!_shown) hide();
        });
        hide();
    }
    void setShown(bool shown) {
        if (shown == _shown) return;
        _shown = shown;
        // Taps pass through to the results as soon as closing starts, without waiting for the fade
        // to end.
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        if (shown) {
            show();
            raise();
        }
        _fade->setDirection(shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A running fade only gets its new direction and goes on from the present level, so quick
        // taps cause no jump.
        if (_fade->state() != QAbstractAnimation::Running) kit::startAnimation(_fade);
    }
    // Before the animation has produced a value there is nothing to read, so the level is taken
    // from the target state: 1 when shown, 0 when not.
    double level() const {
        const QVariant v = _fade->currentValue();
        return v.isValid() ? v.toDouble() : (_shown ? 1.0 : 0.0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c(Qt::black);
        c.setAlphaF(kDimAlpha * level());
        p.fillRect(rect(), c);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (_shown && _onTap) _onTap();
    }
    // QWidget ignores a press by default and passes it on to the parent. Accepting it keeps the
    // tap here, so the matching release reaches this layer.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    std::function<void()> _onTap;
    QVariantAnimation* _fade = nullptr;
    bool _shown = false;
};

// A box that holds one view, as tall as the view wants for its width.
class Holder : public QWidget {
public:
    explicit Holder(const QString& name) {
        setObjectName(name);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    // Replaces the held view; null leaves the box empty. Callers build a new view and put it here,
    // while the box itself keeps its place in the list.
    void put(QWidget* w) {
        auto* l = static_cast<QVBoxLayout*>(layout());
        kit::clearLayout(l);
        if (w) l->addWidget(w);
        updateGeometry();
        // The list hides the widget of a row of no height, and a hidden widget's new size reaches
        // no one: the list is told itself.
        if (isHidden() && parentWidget())
            QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
    }
};

} // namespace search_page_impl

using namespace search_page_impl;

// The order of the steps matters. The keyword controller must exist before the content, whose
// search header binds to it, and the three build calls fill the column from top to bottom.
// Selection mode is applied once by hand at the end, because it may already be on when the page is
// created.
SearchPage::SearchPage(QWidget* parent)
    : BasePage(parent), _filters(search_page_logic::initialFilters(BookManager::instance().currentBook())),
      _presenter(std::make_unique<SearchPresenterImpl>(this)),
      _model(std::make_unique<BillListModel>(std::make_unique<RangeBillListMonth>())) {
    setObjectName(QStringLiteral("searchPage"));
    _keyword = new TextEditingController(QString(), this);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    buildBar();
    buildFilterRow();
    buildContent();
    // The batch bar shows and hides itself with selection mode.
    _batchPanel = new BillBatchOperationPanel(true);
    _column->addWidget(_batchPanel);
    _selection = watchState(this, billBatchProvider(), [this] { applySelectionMode(); });
    applySelectionMode();
    refreshFilterRow();
}

// A search may still be under way when the page goes. Detaching the view first keeps the presenter
// from reporting to a destroyed page.
SearchPage::~SearchPage() {
    if (auto* p = dynamic_cast<SearchPresenterImpl*>(_presenter.get())) p->detachView();
}

void SearchPage::install() {
    home_routes::registerPage(QStringLiteral("search"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new SearchPage; });
    // A link without a widget to navigate from is reported as not handled, and no page is created
    // for it.
    GotoHandler::instance().registerTarget(QStringLiteral("search"), [](QObject* context, const QUrlQuery&) {
        const QWidget* where = linkContext(context);
        if (!where) return false;
        gotoPage(where, new SearchPage);
        return true;
    });
}

// The old presenter is detached before it is replaced, so a search it still has running cannot
// deliver into the page beside the new one.
void SearchPage::setPresenter(std::unique_ptr<SearchPresenter> presenter) {
    if (auto* p = dynamic_cast<SearchPresenterImpl*>(_presenter.get())) p->detachView();
    _presenter = std::move(presenter);
}

// The null test covers calls made before the constructor has stored the watched state; they count
// as not selecting.
bool SearchPage::selectionMode() const { return _selection && _selection->state().isSelectionMode(); }

QWidget* SearchPage::dimLayer() const { return _dim; }
SearchWidgetInList* SearchPage::searchField() const { return _field; }
BillListStatSummaryWidget* SearchPage::summary() const { return _summary; }
QWidget* SearchPage::emptyHint() const { return _empty; }

// Called by the constructor, and again by resizeEvent when the layout changes between mobile and
// wide. The flag is stored first, as the title is centred only in the wide layout and resizeEvent
// compares against it.
void SearchPage::buildBar() {
    _mobileBar = Responsive::isMobile(this);
    auto* bar = app_theme::buildAppBar(S::of().search_title(), {.actions = {new SyncIngActionButton},
                                                                .centerTitle = !_mobileBar,
                                                                .onTap =
                                                                    [this] {
                                                                        if (_list) commonScrollToTop(_list->listView());
                                                                    },
                                                                .withDivider = false});
    bar->setObjectName(QStringLiteral("searchAppBar"));
    if (_bar) {
        _column->replaceWidget(_bar, bar);
        _bar->deleteLater();
    } else {
        _column->addWidget(bar);
    }
    _bar = bar;
}

void SearchPage::buildFilterRow() {
    _filterRow = new QWidget;
    _filterRow->setObjectName(QStringLiteral("searchFilterRow"));
    auto* row = new QHBoxLayout(_filterRow);
    row->setContentsMargins(metrics::space::s, 0, metrics::space::s, metrics::size::divider);
    row->setSpacing(0);
    _dateButton = new SearchFilterButton({.onTap = [this] { tapDateButton(); }});
    _dateButton->setObjectName(QStringLiteral("searchDateButton"));
    _moreButton = new SearchFilterButton({.onTap = [this] { tapMoreButton(); }});
    _moreButton->setObjectName(QStringLiteral("searchMoreButton"));
    row->addWidget(_dateButton, 1);
    row->addWidget(_moreButton, 1);
    // Without a login the button is never created and its pointer stays null, which
    // refreshFilterRow has to check.
    if (AccountManager::instance().isLogin()) {
        _booksButton = new SearchFilterButton({.onTap = [this] { tapBooksButton(); }});
        _booksButton->setObjectName(QStringLiteral("searchBooksButton"));
        row->addWidget(_booksButton, 1);
    }
    AppTheme::watch(_filterRow, [row = _filterRow] {
        QPalette p = row->palette();
        p.setColor(QPalette::Window, AppTheme::current().scheme.surface);
        row->setPalette(p);
        // A child widget does not paint its palette's window colour by itself; auto fill makes the
        // surface colour visible.
        row->setAutoFillBackground(true);
    });
    _column->addWidget(divideWidget(this, _filterRow));

    _batchHint =
        themedLabel(S::of().batch_mode_can_not_modify_filter(), TextFormat{TextRole::Caption, TextColor::Hint}, true);
    _batchHint->setObjectName(QStringLiteral("searchBatchHint"));
    _batchHint->setAlignment(Qt::AlignCenter);
    _batchHint->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    _batchHint->hide();
    _column->addWidget(_batchHint);
}

// The content area has no layout, because the spinner, dim layer and panels overlap the list.
// placeContent sets their geometry by hand, driven by the resize events that the filter installed
// here catches. A new child needs its place there too.
void SearchPage::buildContent() {
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("searchContent"));
    _content->installEventFilter(this);
    _column->addWidget(_content, 1);

    _delegate = new BillItemDelegate({.showDate = true, .fullDate = true}, this);
    _binding = new BillBatchListBinding(_delegate, _model.get(), this);
    RefreshListView::Options o;
    o.model = _model.get();
    o.delegate = _delegate;
    // Two header rows scroll with the results: index 0 is the search field, index 1 the summary
    // card.
    o.headerCount = 2;
    o.headerBuilder = [this](const QWidget*, int index) {
        return index == 0 ? buildSearchHeader() : buildSummaryHeader();
    };
    o.emptyView = [this] { return buildEmptyView(); };
    o.noMoreView = [] { return new QWidget; };
    o.onLoadMore = [this] { return loadMorePage(); };
    o.padding = QMargins(metrics::space::m, 0, metrics::space::m, metrics::space::m);
    o.onItemClick = [this](int row) { onItemClick(row); };
    o.onItemLongPress = [this](int row) { _binding->onItemLongPress(row); };
    _list = new RefreshListView(std::move(o), _content);
    _list->setObjectName(QStringLiteral("searchResults"));
    _list->listView()->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    // Presses and wheel turns arrive at the viewport of an item view, not at the view itself, so
    // the filter has to sit there.
    _list->listView()->viewport()->installEventFilter(this);

    _spinner = new ActivityIndicator(metrics::size::spinner, _content);
    _spinner->setObjectName(QStringLiteral("searchLoading"));
    _spinner->hide();
    // These lie over the results on purpose.
    _spinner->setProperty("layoutCheckOverlay", true);

    _dim = new DimLayer(
        [this] {
            dropTextFocus();
            closePanels();
        },
        _content);
    _dim->setProperty("layoutCheckOverlay", true);

    _dateCtr = makeAnimationController(kPanelMs, this);
    _moreCtr = makeAnimationController(kPanelMs, this);
    _datePanel = new DateFilterPanel(
        _filters.dateFilter, [this](const DateFilter& f) { onDateChanged(f); },
        AnimationUtils::buildDropDownPanelAnim(_dateCtr));
    _datePanel->host()->setParent(_content);
    _morePanel = new MoreFilterPanel([this](const search_page_logic::MoreFilterValues& v) { onMoreConfirmed(v); },
                                     AnimationUtils::buildDropDownPanelAnim(_moreCtr));
    _morePanel->host()->setParent(_content);
    _datePanel->host()->hide();
    _morePanel->host()->hide();
    _datePanel->host()->setProperty("layoutCheckOverlay", true);
    _morePanel->host()->setProperty("layoutCheckOverlay", true);
}

// The text lives in the shared controller, not in the field, so a header built anew shows the same
// keyword. The callback ignores its argument for the same reason: loadFromLocal reads the
// controller.
QWidget* SearchPage::buildSearchHeader() {
    auto* box = new Holder(QStringLiteral("searchFieldBox"));
    const QString hint = UserApiConfigs::isTagEnabled() ? S::of().search_input_hint_tags() : S::of().bill_search_hint();
    auto* field = new SearchWidgetInList(
        {.hint = hint,
         .margin = QMargins(BillItemDelegate::kCardInset, metrics::space::s, BillItemDelegate::kCardInset, 0),
         .controller = _keyword,
         .onSearch = [this](const QString&) { loadFromLocal(); },
         .searchOnChange = true});
    box->put(field);
    _field = field;
    _fieldBox = box;
    field->setVisible(!selectionMode());
    return box;
}

QWidget* SearchPage::buildSummaryHeader() {
    auto* box = new Holder(QStringLiteral("searchSummaryBox"));
    // Must be set before refreshSummary, which does nothing while there is no box.
    _summaryBox = box;
    refreshSummary();
    return box;
}

QWidget* SearchPage::buildEmptyView() {
    auto* box = new Holder(QStringLiteral("searchEmptyBox"));
    auto* hint = new EmptyListHintWidget({.title = S::of().no_bill_data(),
                                          .showImage = true,
                                          .image = QString::fromLatin1(EmptyListHintWidget::kMainEmptyImage),
                                          .imageHeight = 200});
    hint->setObjectName(QStringLiteral("searchEmptyHint"));
    box->put(hint);
    _emptyBox = box;
    _empty = hint;
    // While a search runs the list may be empty only because no answer has come yet, so the hint
    // stays hidden until refreshLoading shows it.
    hint->setVisible(!_runs.isLoading());
    return box;
}

// Builds a fresh card from the present state instead of changing the old one. Whole totals win
// over those of the first page, which are marked as pending. Before the first answer both are null
// and the card gets no totals.
void SearchPage::refreshSummary() {
    if (!_summaryBox) return;
    auto* card = new BillListStatSummaryWidget(
        {.title = S::of().search_summary(),
         .totals = _totals ? _totals.get() : _firstPageTotals.get(),
         .pending = !_totals && _firstPageTotals,
         .showCounts = false,
         .onSortTap = [this] { tapSort(); },
         .sortIcon = _filters.sortByTimeDesc ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"),
         .withTopMargin = !selectionMode()});
    static_cast<Holder*>(_summaryBox.data())->put(card);
    _summary = card;
}

// Brings titles and open marks in line with the filters and flags. Call it after changing either;
// animatePanels does so as its last step.
void SearchPage::refreshFilterRow() {
    _dateButton->setState(search_page_logic::dateButtonTitle(_filters), _dateOpen, false);
    _moreButton->setState(S::of().search_more_title(), _moreOpen, search_page_logic::moreFilterActive(_filters));
    if (_booksButton)
        _booksButton->setState(search_page_logic::booksButtonTitle(_filters.books), _bookPickerOpen, false);
}

// Call after each change of the run state. The spinner and the empty hint exclude each other, and
// the spinner is raised because other overlays may have been stacked above it since.
void SearchPage::refreshLoading() {
    const bool loading = _runs.isLoading();
    _spinner->setVisible(loading);
    if (loading) _spinner->raise();
    if (_empty) _empty->setVisible(!loading);
    if (_emptyBox) _emptyBox->updateGeometry();
}

// Filters must not change while bills are being selected, so the filter row and the field give way
// to a hint and open panels close. The card is rebuilt as its top margin depends on the mode.
void SearchPage::applySelectionMode() {
    const bool on = selectionMode();
    _filterRow->setVisible(!on);
    _batchHint->setVisible(on);
    if (on) closePanels();
    if (_field) {
        _field->setVisible(!on);
        if (_fieldBox) _fieldBox->updateGeometry();
    }
    refreshSummary();
}

void SearchPage::onStart() {
    QPointer<SearchPage> self(this);
    // The first search waits for the next pass of the event loop. The page is the timer's context,
    // so the call is dropped if the page is destroyed before that.
    QTimer::singleShot(0, this, [self] {
        if (self) self->loadFromLocal();
    });
}

// Any change to the bills starts the whole search again, since an edited bill may now match or
// stop matching. The result restarts at its first page, even if more pages had been loaded.
std::optional<BaseState::Handlers> SearchPage::initEventBus() {
    return Handlers()
        .on(events::billAdd, [this](const Bill&) { loadFromLocal(); })
        .on(events::billEdit, [this](const std::optional<Bill>&) { loadFromLocal(); })
        .on(events::billDelete, [this](const std::optional<Bill>&) { loadFromLocal(); })
        .on(events::billOnSyncSuccess, [this](const QList<int>&) { loadFromLocal(); });
}

// The one entry to a search. It only starts the work: the old results stay visible until
// onGetListFromLocal accepts the answer. Filters must be updated before the call, as the query is
// a snapshot of them.
void SearchPage::loadFromLocal() {
    QString text = _keyword->text();
    if (search_page_logic::capKeyword(text)) {
        // The cut text goes back to the controller, and to the field if that still differs, so
        // that what is seen is what is searched.
        _keyword->setText(text);
        if (_field && _field->field()->text() != text) _field->field()->setText(text);
        functions::toast(search_page_logic::keywordTooLongMessage());
    }
    // Taking the number makes the answers of earlier runs stale. It comes before refreshLoading,
    // which reads the loading state that begin sets.
    const quint64 run = _runs.begin();
    refreshLoading();
    detach(_presenter->searchFromLocal(run, search_page_logic::buildQuery(_keyword->text(), _filters)), what());
}

void SearchPage::onGetListFromLocal(quint64 run, const QString& keyword, const QList<Bill>& bills, bool hasMore) {
    // Refused if a newer run has begun or the field no longer holds the searched keyword. Nothing
    // is touched then, and the page stays in its loading state.
    if (!_runs.accept(run, keyword, _keyword->text())) return;
    auto pageTotals = std::make_unique<bill_list_stat_summary_logic::Totals>(
        bill_list_stat_summary_logic::Totals::ofBills(bills, _filters.sortByTimeDesc));
    // A result of one page is all there is: its totals are the whole result's, and the card is
    // built once.
    _totals.reset();
    // Both are cleared and exactly one is set again. With more pages to come the card shows
    // first-page sums as pending until onGetTotalsFromLocal brings the full ones.
    _firstPageTotals.reset();
    (hasMore ? _firstPageTotals : _totals) = std::move(pageTotals);
    _model->refresh(bills, {.sortByTimeDesc = _filters.sortByTimeDesc});
    _list->setHasMore(hasMore);
    refreshSummary();
    refreshLoading();
}

// True once the first page of the newest run has been accepted. If run 6 has begun while the rows
// of run 5 are still on screen, neither passes: 5 is not the latest, and 6 is still loading.
bool SearchPage::isShownRun(quint64 run) const { return run == _runs.latest() && !_runs.isLoading(); }

// A late page of an older search must not be appended to the rows of a newer one.
void SearchPage::onGetMoreFromLocal(quint64 run, const QList<Bill>& bills, bool hasMore) {
    if (!isShownRun(run)) return;
    _model->appendPage(bills);
    _list->setHasMore(hasMore);
}

// Totals have to come after the list of the same run; those that arrive earlier are dropped.
void SearchPage::onGetTotalsFromLocal(quint64 run, const bill_list_stat_summary_logic::Totals& totals) {
    if (!isShownRun(run) || _totals) return; // none, or taken from its only page
    _totals = std::make_unique<bill_list_stat_summary_logic::Totals>(totals);
    refreshSummary();
}

QCoro::Task<void> SearchPage::loadMorePage() {
    // During a search the rows on screen belong to the previous run while latest() already names
    // the new one, so asking for a further page would mix the two.
    if (_runs.isLoading()) co_return;
    co_await _presenter->loadMoreFromLocal(_runs.latest());
}

void SearchPage::tapSort() {
    if (!search_page_logic::toggleSort(_filters, _runs)) return;
    // Turns the arrow at once; the rows follow when the new search answers.
    refreshSummary();
    loadFromLocal();
}

// At most one panel is open: a tap toggles its own panel and closes the other.
void SearchPage::tapDateButton() {
    _dateOpen = !_dateOpen;
    _moreOpen = false;
    animatePanels();
}

void SearchPage::tapMoreButton() {
    _moreOpen = !_moreOpen;
    _dateOpen = false;
    animatePanels();
}

void SearchPage::tapBooksButton() {
    _dateOpen = _moreOpen = false;
    // Set before animatePanels, whose refreshFilterRow then shows the button as open. The task in
    // chooseBooks clears it when the sheet has closed.
    _bookPickerOpen = true;
    animatePanels();
    chooseBooks();
}

void SearchPage::closePanels() {
    if (!_dateOpen && !_moreOpen) return;
    _dateOpen = _moreOpen = false;
    animatePanels();
}

// Moves everything to the state given by the open flags, and can be called at any moment, also in
// the middle of a movement.
void SearchPage::animatePanels() {
    auto run = [](QVariantAnimation* c, bool open) {
        const auto dir = open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
        const double at = c->currentValue().isValid() ? c->currentValue().toDouble() : 0.0;
        // A panel tapped again at 0.4 turns round and runs back from 0.4 to 0 instead of starting
        // over.
        if (c->state() == QAbstractAnimation::Running) {
            c->setDirection(dir);
            return;
        }
        // Already at the wanted end. When the date panel opens, the other one, closed at 0, is
        // left alone by this test.
        if ((open && at >= 1.0) || (!open && at <= 0.0)) return;
        c->setDirection(dir);
        kit::startAnimation(c);
    };
    // Sizes come first, so that a panel opens with the height it needs now.
    placeContent();
    _datePanel->setOpen(_dateOpen);
    _morePanel->setOpen(_moreOpen);
    run(_dateCtr, _dateOpen);
    run(_moreCtr, _moreOpen);
    _dim->setShown(_dateOpen || _moreOpen);
    // The dim layer raises itself when it appears, so the open panel has to be raised after it or
    // it would lie under the dimming.
    if (_dateOpen) _datePanel->host()->raise();
    if (_moreOpen) _morePanel->host()->raise();
    refreshFilterRow();
}

void SearchPage::placeContent() {
    const QRect r = _content->rect();
    _list->setGeometry(r);
    _dim->setGeometry(r);
    const QSize s = _spinner->sizeHint();
    _spinner->setGeometry((r.width() - s.width()) / 2, metrics::space::l, s.width(), s.height());
    for (BaseFilterPanel* panel :
         {static_cast<BaseFilterPanel*>(_datePanel), static_cast<BaseFilterPanel*>(_morePanel)}) {
        // A panel takes the height it wants but no more than the content area: wanting 620 in an
        // area 500 high, it gets 500.
        const int want = panel->hasHeightForWidth() ? panel->heightForWidth(r.width()) : panel->sizeHint().height();
        panel->host()->setGeometry(0, 0, r.width(), std::min(r.height(), want));
    }
}

bool SearchPage::eventFilter(QObject* o, QEvent* e) {
    // The events are only watched. The result of the base class is returned, so a press that drops
    // the focus still scrolls or selects in the list.
    if (o == _content && e->type() == QEvent::Resize) placeContent();
    if (_list && o == _list->listView()->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel))
        dropTextFocus();
    return BasePage::eventFilter(o, e);
}

void SearchPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // Only a change of layout kind rebuilds the bar; other resizes keep it.
    if (Responsive::isMobile(this) != _mobileBar) buildBar();
}

void SearchPage::onItemClick(int row) {
    // The batch binding is asked first. If it takes the click, the bill is not opened; group rows
    // and positions without a row do nothing either.
    if (_binding->onItemClick(row)) return;
    const BillListRow* r = _model->rowAt(row);
    if (!r || r->isGroup()) return;
    _delegate->onItemClick(this, *_model, row);
}

// The filter is stored before the search reads it, and the flag is cleared before animatePanels
// acts on it.
void SearchPage::onDateChanged(const DateFilter& filter) {
    _filters.dateFilter = filter;
    _dateOpen = false;
    loadFromLocal();
    animatePanels();
}

void SearchPage::onMoreConfirmed(const search_page_logic::MoreFilterValues& values) {
    search_page_logic::applyMoreFilters(_filters, values);
    _moreOpen = false;
    loadFromLocal();
    animatePanels();
}

// Edits a copy of the chosen books and stores it only on confirm, so leaving the sheet any other
// way keeps the filter. The state is held by shared pointers because the callbacks and the task
// outlive this call.
void SearchPage::chooseBooks() {
    QPointer<SearchPage> self(this);
    auto working = std::make_shared<QList<Book>>(_filters.books);
    auto changed = std::make_shared<bool>(false);
    QSet<qint64> preselected;
    for (const Book& b : _filters.books)
        preselected.insert(b.bookid);
    // The actions are made before the sheet exists, so they reach it through this reference, which
    // the builder fills. It reads as null once the sheet is destroyed.
    auto sheetRef = std::make_shared<QPointer<ChooseBookSheet>>();
    // Books are matched by id: with 3 and 7 chosen, a tap on 7 leaves 3, and a tap on 9 then gives
    // 3 and 9.
    auto toggle = [working](const Book& book) {
        for (qsizetype i = 0; i < working->size(); ++i)
            if ((*working)[i].bookid == book.bookid) {
                working->removeAt(i);
                return;
            }
        working->append(book);
    };
    ActionItem all;
    all.text = S::of().common_select_all();
    all.onPressed = [sheetRef, working] {
        if (ChooseBookSheet* sheet = *sheetRef) *working = sheet->selectAll();
    };
    ActionItem confirm;
    confirm.text = S::of().common_confirm();
    confirm.highlighted = true;
    confirm.onPressed = [self, sheetRef, working, changed] {
        ChooseBookSheet* sheet = *sheetRef;
        // An empty choice is refused with a message and the sheet stays open, so confirming never
        // stores an empty list of books.
        if (working->isEmpty()) {
            Toast::show(sheet ? static_cast<const QWidget*>(sheet) : self.data(), S::of().filter_error_choose_book());
            return;
        }
        if (self) self->_filters.books = *working;
        *changed = true;
        if (sheet)
            if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
    };
    ChooseBookSheet::Options o{.title = S::of().title_choose_book(),
                               .filter = -1,
                               .single = false,
                               .initialSelection = preselected,
                               .initialSelectedId = -2,
                               .actions = QList<ActionItem>{all, confirm},
                               .onSelect = [toggle](const Book& b, QWidget*) { toggle(b); }};
    // The lambda captures nothing on purpose. It is a coroutine, and captures would die with the
    // lambda object when chooseBooks returns, while parameters are kept in the coroutine's own
    // frame.
    auto task = [](QPointer<SearchPage> self, ChooseBookSheet::Options o,
                   std::shared_ptr<QPointer<ChooseBookSheet>> ref, std::shared_ptr<bool> changed) -> QCoro::Task<void> {
        const std::function<QWidget*()> builder = [o, ref] {
            auto* sheet = new ChooseBookSheet(o);
            *ref = sheet;
            return sheet;
        };
        co_await showSheet(self, builder);
        // The page may have been destroyed while the sheet was open. Otherwise the button is reset
        // in either case, and one search runs if the choice was confirmed.
        if (!self) co_return;
        self->_bookPickerOpen = false;
        self->refreshFilterRow();
        if (*changed) self->loadFromLocal();
    };
    detach(task(self, std::move(o), sheetRef, changed), QStringLiteral("search books"));
}
