/*
 * Builds the filter pane: a scrolling column of time panel, member grid and book grid over one
 * shared pane state. The member list and the book list hold the same BookFilter, so a tap on a
 * book card changes that filter, and its changed signal both redraws the cards and reloads the
 * members. The widgets decide little themselves: they pass taps to StatTimePanelLogic or the
 * stat_filter functions and redraw when told of a change. Taps on grid cells are carried out one
 * event loop turn later, because the redraw replaces the very cell that was tapped.
 */
#include "ui/statistics/stat_filter/bill_stat_filter_list.h"

#include "core/account_manager.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/book/book_views.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/timepicker/cupertino_date_dialog.h"
#include "ui/widget/wrap_layout.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace bill_stat_filter_list_impl {

using stat_filter::QuickChip;

// The card color is read at paint time, so after a theme change the panels need no more than
// update().
void paintCard(QWidget* w, bool onlyBottom = false) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(w, {.bgColor = AppTheme::current().cardColor, .onlyBottom = onlyBottom}).paint(p, QRectF(w->rect()));
}

QLabel* boldTitle(const QString& text) { return themedLabel(text, textformat::body.bold(), false); }

FilterDatePeriodButton* outlinedChip(const QString& title, std::function<void()> onTap, bool hint = false) {
    auto* chip = new FilterDatePeriodButton({.title = title, .onTap = std::move(onTap), .hintWhenUnselected = hint});
    // The look is read, changed and written back, so the chip's other look values stay as they
    // are.
    ZVChip::Look look = chip->look();
    look.outlined = true;
    chip->setLook(look);
    return chip;
}

FilterDatePeriodButton* confirmChip(std::function<void()> onTap) {
    auto* chip = new FilterDatePeriodButton({.title = S::of().common_confirm(), .onTap = std::move(onTap)});
    // Here the whole look is replaced: values not named take the defaults of ZVChip::Look, not
    // those the chip came with.
    chip->setLook({.radius = metrics::radius::m, .filled = true});
    return chip;
}

// A glyph that follows the theme.
class Glyph : public QWidget {
public:
    explicit Glyph(QString name, QWidget* parent = nullptr) : QWidget(parent), _name(std::move(name)) {
        setFixedSize(metrics::size::icon, metrics::size::icon);
        // The color is looked up in paintEvent(), so a repaint is enough to follow the theme.
        AppTheme::watch(this, [this] { update(); });
    }
    void setName(const QString& name) {
        _name = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        IconSet::paint(p, QRectF(rect()), _name, AppTheme::current().hintColor);
    }

private:
    QString _name;
};

// The header of the book list: a row that opens and closes the grid.
class HeaderRow : public PressableWidget {
public:
    using PressableWidget::PressableWidget;

protected:
    // The row has no background of its own. The list behind it paints the card; just the press or
    // hover state and the focus ring go on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), stateOverlay());
        paintFocusRing(p);
    }
};

} // namespace bill_stat_filter_list_impl

using namespace bill_stat_filter_list_impl;

// --- time panel

StatFilterTimePanel::StatFilterTimePanel(std::shared_ptr<stat_filter::PaneDateState> pane, bool applyInstantly,
                                         std::optional<DateFilter> initialFilter, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("statFilterTimePanel"));
    QPointer<StatFilterTimePanel> self(this);
    // The logic's constructor stores the callback without calling it. It must not fire before the
    // chips below exist, because refresh() uses all of them without a null check.
    _logic = std::make_unique<stat_filter::StatTimePanelLogic>(std::move(pane), applyInstantly,
                                                               std::move(initialFilter), [self] {
                                                                   if (self) self->refresh();
                                                               });
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::m);
    col->addWidget(boldTitle(s.export_date_range()));
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("statTimeChips"));
    auto* wrap = new ZVWrapLayout(metrics::space::m, metrics::space::m, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    // The count is tied to the size of _chips, and index i pairs _chips[i] with kChips[i]. chip()
    // and refresh() rely on the same pairing, so a new chip has to be added in all these places.
    for (int i = 0; i < 6; ++i) {
        const QuickChip c = stat_filter::StatTimePanelLogic::kChips[i];
        // The chip value is captured by copy, as the loop variable ends with each pass.
        _chips[i] = outlinedChip(stat_filter::StatTimePanelLogic::chipTitle(c), [this, c] { _logic->onChip(c); });
        _chips[i]->setObjectName(QStringLiteral("statTimeChip%1").arg(i));
        wrap->addWidget(_chips[i]);
    }
    col->addWidget(chips);
    col->addWidget(new DividerLine(QStringLiteral("statTimeDivider")));
    col->addWidget(boldTitle(s.date_title_custom()));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    _start = outlinedChip(
        _logic->startLabel(), [this] { pick(true); }, true);
    _start->setObjectName(QStringLiteral("statTimeStart"));
    _end = outlinedChip(
        _logic->endLabel(), [this] { pick(false); }, true);
    _end->setObjectName(QStringLiteral("statTimeEnd"));
    _confirm = bill_stat_filter_list_impl::confirmChip([this] { _logic->onConfirm(); });
    _confirm->setObjectName(QStringLiteral("statTimeConfirm"));
    row->addWidget(_start);
    row->addWidget(themedLabel(QStringLiteral(" ~ "), textformat::body, false));
    row->addWidget(_end);
    row->addStretch(1);
    row->addWidget(_confirm);
    col->addLayout(row);
    AppTheme::watch(this, [this] { update(); });
    // Brings selection, labels and the Confirm chip in line with the logic before the first frame;
    // the later start() triggers another refresh if there is an initial period.
    refresh();
    // The applied period is taken over after the first frame.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_logic->start();
    });
    // The applied period can also be changed outside this panel, so the side pane follows it. The
    // panel's own choices come back here as well, and follow() stops them by comparing the dates.
    if (applyInstantly) {
        auto applied = stat_providers::statDateFilterProvider().watch(this);
        connect(applied.get(), &StateNode::changed, this, [self, p = std::weak_ptr(applied)] {
            if (auto v = p.lock(); v && self) self->_logic->follow(v->value());
        });
    }
}

StatFilterTimePanel::~StatFilterTimePanel() = default;

// Finds the button by its place in kChips; a value that is not listed there gives null.
FilterDatePeriodButton* StatFilterTimePanel::chip(QuickChip c) const {
    for (int i = 0; i < 6; ++i)
        if (stat_filter::StatTimePanelLogic::kChips[i] == c) return _chips[i];
    return nullptr;
}

void StatFilterTimePanel::paintEvent(QPaintEvent*) { paintCard(this); }

void StatFilterTimePanel::pick(bool isStart) {
    QPointer<StatFilterTimePanel> self(this);
    // The picker opens on the matching end of the custom range, or on today while that end is not
    // set. The picked day goes to checkCustomFilter(), which may clear the other end. The panel
    // can be gone by the time a day is picked, hence the QPointer.
    date_utils::showCupertinoDatePicker(this, QDateTime(_logic->pickerDate(isStart), QTime(0, 0)),
                                        [self, isStart](const QDateTime& d) {
                                            if (self) self->_logic->checkCustomFilter(d.date(), isStart);
                                        });
}

// Pulls everything shown from the logic, so it can run at any time and in any number. Nothing
// about the choice is kept in the widgets themselves.
void StatFilterTimePanel::refresh() {
    for (int i = 0; i < 6; ++i)
        _chips[i]->setSelected(_logic->isSelected(stat_filter::StatTimePanelLogic::kChips[i]));
    _start->setTitle(_logic->startLabel());
    _start->setSelected(_logic->startSet());
    _end->setTitle(_logic->endLabel());
    _end->setSelected(_logic->endSet());
    _confirm->setVisible(_logic->confirmShown());
}

// --- member list

BookMemberFilterList::BookMemberFilterList(std::shared_ptr<BookFilter> books, std::shared_ptr<BookMemberFilter> members,
                                           bool applyInstantly, QWidget* parent)
    : QWidget(parent), _books(std::move(books)), _members(std::move(members)), _applyInstantly(applyInstantly) {
    setObjectName(QStringLiteral("statMemberList"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::s);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(metrics::space::hair);
    titles->addWidget(boldTitle(s.book_member_title()));
    QLabel* hint = themedLabel(s.member_filter_hint(), textformat::bodySmall);
    titles->addWidget(hint);
    col->addLayout(titles);
    _grid = new StatTopItemsGrid;
    _grid->setObjectName(QStringLiteral("statMemberGrid"));
    _grid->setColumns(5, 0.5);
    _grid->setSpacing(metrics::space::m);
    col->addWidget(_grid);
    // Not shown while nobody is signed in (setVisible(true) would make a window of it here).
    if (!AccountManager::instance().isLogin()) hide();
    // A change of books reads the member lists again; a change of the chosen members just redraws
    // from the lists already held in _perBook.
    connect(_books.get(), &BookFilter::changed, this, [this] { onSelectBookChanged(); });
    connect(_members.get(), &BookMemberFilter::changed, this, [this] { rebuild(); });
    if (_applyInstantly) {
        auto applied = stat_providers::holdMembers(this);
        connect(applied.get(), &BookMemberFilter::changed, this, [this] { rebuild(); });
    }
    AppTheme::watch(this, [this] { update(); });
    // The first fill, done by the same path as a later change of books. Signed out, it returns at
    // once and the grid stays empty.
    onSelectBookChanged();
}

void BookMemberFilterList::paintEvent(QPaintEvent*) { paintCard(this); }

void BookMemberFilterList::onSelectBookChanged() {
    if (!AccountManager::instance().isLogin()) return;
    // Kept between rebuilds, so that toggling a member does not query the database again.
    _perBook = stat_filter::membersOfBooks(*_books);
    rebuild();
}

PressableWidget* BookMemberFilterList::chipOf(const QString& memberId) const {
    // The cells carry their member id as a dynamic property, set in rebuild(). The static_cast
    // holds as long as rebuild() puts nothing but BookMemberForChoose chips into the grid.
    for (QWidget* w : _grid->cells())
        if (w->property("memberId").toString() == memberId) return static_cast<PressableWidget*>(w);
    return nullptr;
}

// Replaces all chips instead of updating them: the offered members are worked out anew, each chip
// is created with its present check state, and the focus is carried over by member id.
void BookMemberFilterList::rebuild() {
    if (!AccountManager::instance().isLogin()) return;
    // Chosen members are passed in too, so that one who belongs to none of the books is still
    // offered and can be unchosen.
    _offered = stat_filter::offeredMembers(_perBook, *_members);
    QList<QWidget*> cells;
    QPointer<BookMemberFilterList> self(this);
    for (const BookMember& m : _offered) {
        auto* chip = new BookMemberForChoose(
            m, _members->contains(m.id),
            [self, m] {
                // Toggling rebuilds the grid: the chip goes later.
                QTimer::singleShot(0, self, [self, m] {
                    if (self) stat_filter::chooseMember(*self->_members, m, self->_applyInstantly);
                });
            },
            nullptr, metrics::space::xxl);
        chip->setProperty("memberId", m.id);
        cells << chip;
    }
    // Must come before setCells(), which replaces the chip that has the focus. Without any focus
    // widget isAncestorOf() is false, so the null pointer is not used below.
    const bool hadFocus = _grid->isAncestorOf(QApplication::focusWidget());
    QString focused;
    if (hadFocus) focused = QApplication::focusWidget()->property("memberId").toString();
    _grid->setCells(cells);
    if (hadFocus)
        if (PressableWidget* w = chipOf(focused)) w->setFocus();
    // The number of rows may have changed, so the layout above has to ask for the size again.
    updateGeometry();
}

// --- book list

StatFilterBookList::StatFilterBookList(std::shared_ptr<BookFilter> books, bool applyInstantly, QWidget* parent)
    : QWidget(parent), _books(std::move(books)), _applyInstantly(applyInstantly),
      _presenter(std::make_unique<BookListPresenterImpl>(this)) {
    setObjectName(QStringLiteral("statBookList"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new HeaderRow;
    _header = header;
    _header->setObjectName(QStringLiteral("statBookHeader"));
    _header->setAccessibleName(S::of().title_choose_book());
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    row->setSpacing(metrics::space::s);
    row->addWidget(boldTitle(S::of().title_choose_book()), 1);
    // In the side pane, toggling a card changes just the pane's own choice; this chip copies it to
    // the applied filter and asks for a reload.
    _confirm = bill_stat_filter_list_impl::confirmChip([this] { stat_filter::confirmBooks(*_books); });
    _confirm->setObjectName(QStringLiteral("statBookConfirm"));
    row->addWidget(_confirm);
    _arrow = new Glyph(QStringLiteral("keyboard_arrow_down"));
    row->addWidget(_arrow);
    connect(_header, &QAbstractButton::clicked, this, [this] { toggleBookList(); });
    col->addWidget(_header);
    auto* gridBox = new QWidget;
    gridBox->setObjectName(QStringLiteral("statBookGridBox"));
    auto* gl = new QVBoxLayout(gridBox);
    gl->setContentsMargins(metrics::space::m, 0, metrics::space::m, metrics::space::m);
    _grid = new StatTopItemsGrid;
    _grid->setObjectName(QStringLiteral("statBookGrid"));
    _grid->setSpacing(metrics::space::m);
    gl->addWidget(_grid);
    col->addWidget(gridBox);
    connect(_books.get(), &BookFilter::changed, this, [this] {
        // Set before rebuild(), which reads it through refreshHeader(). It is not reset, so from
        // the first change on Confirm shows whenever the side pane's list is open.
        _changed = true;
        rebuild();
    });
    AppTheme::watch(this, [this] { update(); });
    // Stays hidden until onGetList() brings at least one book.
    hide();
    refreshHeader();
    QPointer<StatFilterBookList> self(this);
    // Loading starts after the constructor has returned, so even an answer that comes at once
    // finds the widget fully built.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_presenter->refresh(-1, false), QStringLiteral("statistics book filter"));
    });
}

StatFilterBookList::~StatFilterBookList() = default;

void StatFilterBookList::onGetList(const std::optional<QList<Book>>& list, bool) {
    // A missing or empty list is ignored: what was shown before stays, and a widget that never got
    // a book stays hidden.
    if (!list || list->isEmpty()) return;
    // Each later answer replaces the former list as a whole.
    _bookList = *list;
    show();
    rebuild();
}

PressableWidget* StatFilterBookList::cardOf(qint64 bookId) const {
    // Cells that are not book cards are skipped by the cast, and a book without a card gives null.
    for (QWidget* w : _grid->cells())
        if (auto* card = qobject_cast<BookItemWidget*>(w); card && card->book().bookid == bookId) return card;
    return nullptr;
}

void StatFilterBookList::toggleBookList() {
    _expanded = !_expanded;
    refreshHeader();
    // The box around the grid is hidden, not the grid alone, so that its margins go too and the
    // header is left by itself.
    _grid->parentWidget()->setVisible(_expanded);
    updateGeometry();
    update();
}

void StatFilterBookList::refreshHeader() {
    // Three conditions at once: the list is open, something was changed, and this is the side
    // pane. With the list closed, Confirm goes away but _changed remembers that it is due again on
    // opening.
    _confirm->setVisible(_expanded && _changed && _applyInstantly);
    // _arrow is declared as a plain QWidget because Glyph is known just in this file. The cast
    // holds since the constructor is the one place that sets it, to a Glyph.
    static_cast<Glyph*>(_arrow)->setName(_expanded ? QStringLiteral("keyboard_arrow_down")
                                                   : QStringLiteral("keyboard_arrow_right"));
}

void StatFilterBookList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool landscape = Responsive::isLandscape(this);
    // Resizing happens often, so the grid is touched just when the orientation flips. Before the
    // books have arrived the count is 0, which bookGrid() turns into one column.
    if (landscape != _landscape) {
        _landscape = landscape;
        const stat_filter::Grid g = stat_filter::bookGrid(int(_bookList.size()), _landscape);
        _grid->setColumns(g.columns, g.ratio);
    }
}

void StatFilterBookList::rebuild() {
    // Comes before the early return, so the Confirm chip is right even while there are no books.
    refreshHeader();
    if (_bookList.isEmpty()) return;
    _landscape = Responsive::isLandscape(this);
    const stat_filter::Grid g = stat_filter::bookGrid(int(_bookList.size()), _landscape);
    QPointer<StatFilterBookList> self(this);
    QString focused;
    const bool hadFocus = _grid->isAncestorOf(QApplication::focusWidget());
    // The focus is remembered by book id, as the card itself is about to be replaced. An empty
    // string means that no card had it, and then nothing is focused below.
    if (hadFocus)
        if (auto* card = qobject_cast<BookItemWidget*>(QApplication::focusWidget()))
            focused = QString::number(card->book().bookid);
    QList<QWidget*> cells;
    for (const Book& b : _bookList) {
        cells << new BookItemWidget(b, {.checked = _books->contains(b.bookid),
                                        .largeCorner = false,
                                        .compactCheck = true,
                                        .anyBook = true,
                                        .ratio = g.ratio,
                                        .onTap = [self](const Book& book) {
                                            // toggleBook() makes the filter signal a change, which
                                            // runs rebuild() and replaces the card whose tap is
                                            // still being handled. The timer lets that tap finish
                                            // first.
                                            QTimer::singleShot(0, self, [self, book] {
                                                if (self) stat_filter::toggleBook(*self->_books, book);
                                            });
                                        }});
    }
    _grid->setColumns(g.columns, g.ratio);
    _grid->setCells(cells);
    if (!focused.isEmpty())
        if (PressableWidget* w = cardOf(focused.toLongLong())) w->setFocus();
    updateGeometry();
}

void StatFilterBookList::paintEvent(QPaintEvent*) { paintCard(this); }

// --- the pane

BillStatFilterList::BillStatFilterList(bool applyInstantly, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("billStatFilterList"));
    // Has to come first: the panels below take their shared pointers from this state.
    _state = stat_filter::startPane(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("statFilterScroll"));
    // The body takes the width of the viewport, so the wrapped chips and the grids fit themselves
    // to it and no horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets what lies behind the pane show in the gaps between the cards.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("statFilterBody"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, metrics::space::m, 0, 0);
    col->setSpacing(metrics::space::m);
    // The applied period is handed over as a value here, and the panel writes it into the pane
    // state a moment later, in its start().
    _time =
        new StatFilterTimePanel(_state.period, applyInstantly, stat_providers::statDateFilterProvider().get()->value());
    col->addWidget(_time);
    _memberList = new BookMemberFilterList(_state.books, _state.members, applyInstantly);
    col->addWidget(_memberList);
    _bookList = new StatFilterBookList(_state.books, applyInstantly);
    col->addWidget(_bookList);
    col->addWidget(new ResponsiveListFooter(false));
    // Takes up the spare height, so that short content stays at the top.
    col->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

BillStatFilterList::~BillStatFilterList() = default;
