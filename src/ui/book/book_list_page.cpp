/*
 * Shows the user's books as a grid of cards, in a pushed page or a desktop sheet, with filter 1
 * for managing and 0 for hidden books. Start-up, the refresh button and the local refresh event
 * lead to refresh, whose presenter answers through onGetList; that fills the list, reveals the
 * grid and calls relayout. Card sizes are set in relayout alone, which also runs on resizes, on a
 * new column choice and after a copy. Taps go through tapBook, which may switch the book and close
 * the page.
 */
#include "ui/book/book_list_page.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/category/manage_presenter.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/book/book_detail_page.h"
#include "ui/book/book_grid_logic.h"
#include "ui/book/book_maintenance_logic.h"
#include "ui/book/book_maintenance_pages.h"
#include "ui/book/book_submit_page.h"
#include "ui/book/join_book_page.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/book/book_views.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace book_list_page {

constexpr int kStartDelayMs = 250;
constexpr int kSpacing = 12;

QIcon assetIcon(const QString& name) {
    return QIcon(QPixmap::fromImage(IconSet::renderAsset(name, QSize(48, 48), std::nullopt)));
}

// The delegate's cell size, set by the page on every layout.
class SizedDelegate : public BookItemDelegate {
public:
    using BookItemDelegate::BookItemDelegate;
    // With uniform item sizes on, the view may reuse one answer for all cards, so relayout must
    // set this before it lays the items out.
    QSize cell;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell; }
};

} // namespace book_list_page

// Reports each viewport resize to the page; the constructor wires it to relayout, because card
// widths follow the viewport and not just the window.
void BookGridView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    if (onResized) onResized();
}

// Return, Enter and Space on a current card emit clicked, so the keyboard takes the same path as
// the mouse through takeMoreTap and tapBook. Without a current card the key goes to the base
// class.
void BookGridView::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        emit clicked(currentIndex());
        return;
    }
    QListView::keyPressEvent(e);
}

BookListPage::BookListPage(int filter, bool asSheet, QWidget* parent)
    : BasePage(parent), _filter(filter), _asSheet(asSheet), _presenter(std::make_unique<BookListPresenterImpl>(this)) {
    setObjectName(QStringLiteral("bookListPage"));
    const S& s = S::of();
    const QString title = filter == 1 ? s.title_book_manage() : s.title_book_hidden();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const bool phone = Responsive::windowSize(this).width() < Responsive::kTabletMin;
    _bar = new ZVAppBar({.closeIcon = asSheet ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                         .title = title,
                         .centerTitle = !phone,
                         .tapScrollToTop = true});
    col->addWidget(_bar);
    auto* holder = new QWidget;
    _stack = new QStackedLayout(holder);
    _lazy = new LazyLoadEmptyPage;
    // The first widget added to a stacked layout is the one shown, so the placeholder stays until
    // onGetList switches to the body.
    _stack->addWidget(_lazy);
    _body = new QWidget;
    auto* bodyCol = new QVBoxLayout(_body);
    bodyCol->setContentsMargins(book_list_page::kSpacing / 2, book_list_page::kSpacing / 2,
                                book_list_page::kSpacing / 2, book_list_page::kSpacing / 2);
    _grid = new BookGridView;
    _grid->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    _grid->setViewMode(QListView::IconMode);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setWrapping(true);
    _grid->setUniformItemSizes(true);
    _grid->setSpacing(book_list_page::kSpacing / 2);
    _grid->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the viewport width, and with it the card size and the
    // need for the bar; keeping it shown holds the width steady.
    _grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _grid->viewport()->setAutoFillBackground(false);
    _grid->setAccessibleName(title);
    _model = new BookListModel(this);
    _grid->setModel(_model);
    QPointer<BookListPage> self(this);
    _delegate =
        new book_list_page::SizedDelegate({.currentBookId = [] { return BookManager::instance().getCurrentBookId(); },
                                           .onMore =
                                               [self](const Book& b) {
                                                   if (self) BookDetailPage::show(self, b);
                                               }},
                                          _grid);
    _grid->setItemDelegate(_delegate);
    _grid->onResized = [this] { relayout(); };
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex& i) {
        // The view reports a tap on "more" as a click on the card too: that one opens the book's
        // page only, it switches nothing.
        if (_delegate->takeMoreTap()) return;
        if (i.isValid() && i.row() < _list.size()) tapBook(_list.at(i.row()));
    });
    bodyCol->addWidget(_grid, 1);
    // Only the hidden-books page gets this placeholder. It is a child of the body but outside its
    // layout, so that it can cover the grid; relayout gives it its geometry and visibility.
    if (filter == 0) {
        _emptyHidden = new QWidget(_body);
        _emptyHidden->setObjectName(QStringLiteral("hiddenBooksEmpty"));
        auto* e = new QVBoxLayout(_emptyHidden);
        e->addStretch(1);
        // The same fixed texts in every language.
        QLabel* none = themedLabel(QStringLiteral("暂无隐藏账本"), textformat::body.in(TextColor::Hint), false);
        none->setAlignment(Qt::AlignCenter);
        e->addWidget(none);
        e->addSpacing(metrics::space::m);
        auto* what = new ZVSimpleDialogOption(
            {.text = QStringLiteral("什么是隐藏账本？"),
             .textColor = AppTheme::current().scheme.secondary,
             .onTap =
                 [self] {
                     if (self) detach(GotoHandler::instance().openGoto(self, book_grid::guideUrl()), "book guide");
                 },
             .withDivider = false});
        what->setObjectName(QStringLiteral("hiddenBooksWhat"));
        e->addWidget(what);
        e->addStretch(1);
        // Stays hidden until a list has arrived, because relayout returns early before that; a
        // load still running does not look like an empty result.
        _emptyHidden->hide();
    }
    _stack->addWidget(_body);
    col->addWidget(holder, 1);
    if (asSheet) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
    AppTheme::watch(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, AppTheme::current().canvasColor);
        setPalette(p);
        setAutoFillBackground(true);
    });
}

BookListPage::~BookListPage() = default;

void BookListPage::start(const QWidget* context, int filter) {
    if (Responsive::isDesktop(context)) {
        openSheet(context, [filter] { return new BookListPage(filter, true); }, {.showAsDialog = true});
    } else {
        gotoPage(context, new BookListPage(filter, false));
    }
}

std::optional<BaseState::Handlers> BookListPage::initEventBus() {
    QPointer<BookListPage> self(this);
    // An empty payload concerns both kinds of page; otherwise the first number is the filter
    // addressed. book_invite::join sends an empty one, while a payload starting with 0 would
    // refresh just the hidden-books page.
    return Handlers().on(events::bookRefreshLocal, [self](const QList<int>& v) {
        if (!self) return;
        if (v.isEmpty() || v.first() == self->_filter) self->refresh(false);
    });
}

void BookListPage::onStart() {
    buildActions();
    QPointer<BookListPage> self(this);
    QTimer::singleShot(book_list_page::kStartDelayMs, this, [self] {
        if (self) self->refresh(false);
    });
}

void BookListPage::buildActions() {
    QList<QWidget*> actions;
    // Other pages, and the manage page without a login, get no actions and leave _refresh unset,
    // which is why refresh and onGetList test it.
    if (_filter == 1 && AccountManager::instance().isLogin()) {
        const S& s = S::of();
        _refresh = new ZVRefreshAppBarButton({.onRefresh = [this] { refresh(true); }});
        _refresh->setObjectName(QStringLiteral("bookRefresh"));
        actions << _refresh;
        QWidget* add = ZVAppBar::buildSimpleBarAction(
            this, [this] { showAddSheet(); },
            {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = s.title_book_add()});
        add->setObjectName(QStringLiteral("bookAdd"));
        actions << add;
        QWidget* options = ZVAppBar::buildSimpleBarAction(
            this, [this] { showOptions(); }, {.icon = QStringLiteral("settings"), .tooltips = s.common_option()});
        options->setObjectName(QStringLiteral("bookOptions"));
        actions << options;
    }
    _bar->setActions(actions);
}

// The button is started before the presenter, whose coroutine may answer before this method
// returns; the other order could restart a button that onGetList had just settled.
void BookListPage::refresh(bool force) {
    if (_refresh) _refresh->startRefresh();
    detach(_presenter->refresh(_filter, force), QStringLiteral("book list"));
}

// Without a list the cards already shown stay as they are. The button gets true just for a list
// that is not final, so a final list and a missing one are reported to it alike.
void BookListPage::onGetList(const std::optional<QList<Book>>& list, bool final) {
    if (list) {
        _list = *list;
        _loaded = true;
        _model->setBooks(_list);
        _stack->setCurrentWidget(_body);
        relayout();
    }
    if (_refresh) _refresh->updateRefreshState(list && !final);
}

void BookListPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    relayout();
}

void BookListPage::relayout() {
    if (!_loaded) return;
    const QSize window = Responsive::windowSize(this);
    _columns = book_grid::columns(window, int(_list.size()), book_grid::storedColumns());
    _delegate->setLargeCorner(_columns == 1);
    const int space = book_list_page::kSpacing;
    const int avail = _grid->viewport()->width();
    // Each column gives up 12 pixels of gap and one spare pixel, so that the cards of a row stay
    // within the viewport. At 412 pixels and two columns, (412 - 24) / 2 - 1 is 193, and two such
    // cards with their gaps take 410. The lower bound keeps the width positive in a very narrow
    // viewport.
    const int w = std::max(1, (avail - _columns * space) / _columns - 1);
    auto* d = static_cast<book_list_page::SizedDelegate*>(_delegate);
    // The ratio is width to height, so a width of 300 at a ratio of 2 would be 150 high.
    d->cell = QSize(w, int(w / book_grid::ratio(window, _columns)));
    _grid->doItemsLayout();
    if (_emptyHidden) {
        _emptyHidden->setGeometry(_body->rect());
        _emptyHidden->setVisible(_list.isEmpty());
        _emptyHidden->raise();
    }
}

// Hidden and current books end here on either page; a book that could be switched to goes further
// only on the manage page.
void BookListPage::tapBook(const Book& book) {
    switch (book_grid::tapOf(book, BookManager::instance().getCurrentBookId(), false)) {
    case book_grid::Tap::Hidden: functions::toast(S::of().book_hide_can_not_select()); return;
    case book_grid::Tap::Current: return;
    case book_grid::Tap::Switch: break;
    }
    if (_filter != 1) return;
    if (!BookManager::instance().switchBook(book)) return;
    detach(ManagePresenter::refreshBookIfDue(book.bookid), QStringLiteral("book switch categories"));
    // Closing comes last, as book can be a reference into this page's own list.
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void BookListPage::showAddSheet() {
    const S& s = S::of();
    QPointer<BookListPage> self(this);
    // The index ties titles, hints, icons and colors together and selects the branch in act, so a
    // new entry needs the same place in all of them.
    const QStringList titles{s.title_book_add(), s.title_book_copy(), s.title_book_join()};
    const QStringList hints{s.title_book_add_hint(), s.title_book_copy_hint(), s.title_book_join_hint()};
    const QStringList icons{QStringLiteral("ic_book_new.svg"), QStringLiteral("ic_book_copy2.svg"),
                            QStringLiteral("ic_book_member2.svg")};
    const QList<QColor> colors{palette::optionGreen(), palette::optionBlue(), palette::optionOrange()};
    // The rows of the sheet call act, and act must close that sheet, so both share this slot,
    // which the builder fills below. It turns null when the sheet is destroyed, and act then skips
    // the closing.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    auto act = [self, sheet](int i) {
        if (*sheet) {
            if (auto* nav = Navigator::of(*sheet)) nav->closeRouteOf(*sheet);
        }
        if (!self) return;
        if (i == 0) BookSubmitPage::show(self, std::nullopt);
        if (i == 1) {
            ChooseBookSheet::open(self, {.title = S::of().title_choose_book_to_copy(),
                                         .filter = -1,
                                         .initialSelectedId = -2,
                                         .onSelect = [self](const Book& b, QWidget* picker) {
                                             if (auto* nav = Navigator::of(picker)) nav->closeRouteOf(picker);
                                             if (self) detach(self->copyBook(b), QStringLiteral("book copy"));
                                         }});
        }
        if (i == 2) gotoPage(self, new JoinBookPage);
    };
    openSheet(this, [=] {
        AbsListSheetWidget<QString> w;
        w.data = titles;
        auto* built = new SimpleOptionListSheet(w, {.options = titles, .itemBuilder = [=](int i) -> QWidget* {
                                                        return buildSheetOptionColoredItemWidget(
                                                            {.icon = book_list_page::assetIcon(icons[i]),
                                                             .title = titles[i],
                                                             .subtitle = hints[i],
                                                             .color = colors[i],
                                                             .onTap = [act, i] { act(i); },
                                                             .bottomMargin = true});
                                                    }});
        built->setObjectName(QStringLiteral("bookAddSheet"));
        *sheet = built;
        return built;
    });
}

void BookListPage::showOptions() {
    const S& s = S::of();
    QPointer<BookListPage> self(this);
    QList<SimpleDialogChoice> choices{
        {s.common_sort(),
         [self] {
             if (self) BookSortPage::start(self);
         }},
        {s.title_book_hidden(),
         [self] {
             if (self) BookListPage::start(self, 0);
         }},
        {s.title_book_guide(),
         [self] {
             if (self) detach(GotoHandler::instance().openGoto(self, book_grid::guideUrl()), "book guide");
         }},
    };
    // Wider windows ignore the stored choice in book_grid::columns, so it is offered just where it
    // can have an effect.
    if (Responsive::windowSize(this).width() < Responsive::kTabletMin) {
        for (int c : {1, 2}) {
            choices.append({s.title_book_cols() + (c == 1 ? s.title_book_col_1() : s.title_book_col_2()),
                            [self, c] {
                                // Stored first because relayout reads the choice back from
                                // storage; it is saved even if the page has gone.
                                book_grid::storeColumns(c);
                                if (self) self->relayout();
                            },
                            book_grid::storedColumns() == c});
        }
    }
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt, choices);
}

// Copies a book behind a loading dialog that a touch outside does not close, and adds the result
// to the end of the shown list without a reload. The source is taken by value since the coroutine
// may outlive the call that passed it.
QCoro::Task<void> BookListPage::copyBook(Book source) {
    QPointer<BookListPage> self(this);
    RouteHandle loading = showLoadingDialog(this, {}, {.cancelOnTouchOutSide = false});
    std::optional<Book> copied;
    try {
        copied = co_await book_maintenance::copyBook(source.bookid);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "book copy failed:" << e.what();
    }
    // Closed before the page is tested, so the dialog does not linger if the page went away during
    // the copy. A failure, thrown or returned, leaves copied empty and the list unchanged.
    if (loading.isOpen()) loading.close();
    if (!self || !copied) co_return;
    _list.append(*copied);
    _model->setBooks(_list);
    relayout();
}
