/*
 * Shows the user's plans in a refreshable list above a bar for sorting and adding. The constructor
 * builds the widgets only; onStart creates the presenter after a short delay and starts the first
 * load, unless startRefresh has already created it. Loaded plans arrive in onGetList, which fills
 * the model, updates the sort button and tells the container. Taps and note requests come back as
 * row numbers and are looked up in the model. Until the presenter exists _p is null, so code that
 * uses it has to check or create it.
 */
#include "ui/cycle/installment/list/installment_list_page.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/detail/installment_detail_presenter.h"
#include "ui/cycle/installment/list/installment_item_widget.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/sliding_bottom_bar.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sortmenu/sort_menu.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace installment_list_page_impl {

constexpr int kSortButtonFrom = 4; // plans
constexpr int kPresenterDelayMs = 250;

QWidget* emptyHeader() {
    auto* w = new QWidget;
    w->setFixedHeight(0);
    return w;
}

} // namespace installment_list_page_impl

using namespace installment_list_page_impl;

InstallmentListPage::InstallmentListPage(std::function<void()> onDelivered, QWidget* parent)
    : BasePage(parent), _onDelivered(std::move(onDelivered)) {
    setObjectName(QStringLiteral("installmentListPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The row callbacks are stored in other objects, so they hold a guarded pointer and do nothing
    // once the page is gone.
    QPointer<InstallmentListPage> self(this);
    _model = new InstallmentListModel(this);
    // A release on the note row ends in the same openNote as the list's item menu below.
    _delegate = new InstallmentItemDelegate(
        [self](int row) {
            if (self) self->openNote(row);
        },
        this);
    // An empty header row: the gap after it is the list's top margin, as between the cards.
    _list = new RefreshListView({.headerBuilder = [](const QWidget*, int) { return emptyHeader(); },
                                 .headerCount = 1,
                                 .model = _model,
                                 .delegate = _delegate,
                                 .emptyView = [this] { return buildNotes(); },
                                 .noMoreView = [this] { return buildNotes(); },
                                 .padding = QMargins(metrics::space::l, 0, metrics::space::l, metrics::space::l),
                                 .separatorHeight = metrics::space::m,
                                 .onItemClick =
                                     [self](int row) {
                                         if (self) self->openPlan(row);
                                     },
                                 .onItemMenu =
                                     [self](int row) {
                                         if (self) self->openNote(row);
                                     }});
    _list->setObjectName(QStringLiteral("installmentList"));
    // The stretch gives the list all the height the bar does not need.
    page->addWidget(_list, 1);

    _bar = new QWidget;
    _bar->setObjectName(QStringLiteral("installmentListBar"));
    auto* bar = new QHBoxLayout(_bar);
    bar->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::m);
    bar->setSpacing(metrics::space::m);
    // A raised button with the sort icon; its name says what it does.
    _sort = new ZVButtonCommon({.icon = QStringLiteral("sort"), .onPressed = [this] { openSortMenu(); }});
    _sort->setObjectName(QStringLiteral("installmentSort"));
    _sort->setAccessibleName(s.installment_sort_title());
    _sort->setToolTip(s.installment_sort_title());
    // Hidden until rebuild has counted the delivered plans.
    _sort->setVisible(false);
    bar->addWidget(_sort);
    _add = new ZVButtonCommon({.text = s.common_add_with_plus(), .onPressed = [this] { startAdd(); }});
    _add->setObjectName(QStringLiteral("installmentAdd"));
    // With the stretch, the add button takes the whole bar while the sort button is hidden.
    bar->addWidget(_add, 1);
    page->addWidget(_bar);

    // Needs both the bar and the list's inner view, so it comes after both are built.
    _slide = new SlidingBottomBar(_bar, _list->listView());
}

// Builds a new widget on each call, because the list asks for the notes in two places: when it is
// empty and after its last card.
QWidget* InstallmentListPage::buildNotes() const {
    const S& s = S::of();
    auto* notes = new QWidget;
    notes->setObjectName(QStringLiteral("installmentNotes"));
    auto* col = new QVBoxLayout(notes);
    col->setContentsMargins(metrics::space::xs, metrics::space::s, metrics::space::xs, 0);
    col->setSpacing(metrics::space::xs);
    for (const QString& t :
         {s.installment_tips1(), s.installment_tips2(), s.installment_tips3(), s.installment_tips4()})
        col->addWidget(themedLabel(t, textformat::caption));
    return notes;
}

InstallmentListPage::~InstallmentListPage() = default;

QWidget* InstallmentListPage::sortButton() const { return _sort; }

QWidget* InstallmentListPage::addButton() const { return _add; }

// An event that arrives before the presenter exists is ignored; the first load is still to come at
// that point.
std::optional<BaseState::Handlers> InstallmentListPage::initEventBus() {
    return Handlers().on(events::installRefreshLoc, [this] {
        if (_p) _p->refreshLocal();
    });
}

void InstallmentListPage::onStart() {
    setFocus();
    QPointer<InstallmentListPage> self(this);
    // The page is the timer's context object, so destroying the page within the delay cancels the
    // call.
    QTimer::singleShot(kPresenterDelayMs, this, [self] {
        // A refresh during the delay has already created the presenter and begun its own load.
        // Replacing the presenter here would destroy the one that load belongs to.
        if (!self || self->_p) return;
        self->_p = std::make_unique<InstallmentListPresenterImpl>(self.data());
        detach(self->_p->loadList(), QStringLiteral("installment list"));
    });
}

void InstallmentListPage::startRefresh() {
    // The container may ask for a refresh before the delay in onStart is over, so the presenter is
    // created here if needed.
    if (!_p) _p = std::make_unique<InstallmentListPresenterImpl>(this);
    detach(_p->loadFromAPI(), QStringLiteral("installment refresh"));
}

void InstallmentListPage::startAdd() { gotoPage(this, new InstallmentSubmitPage); }

// Does nothing before the presenter exists, as the current sort to be marked in the menu comes
// from it.
void InstallmentListPage::openSortMenu() {
    if (!_p) return;
    const S& s = S::of();
    sort_menu::Options o{.title = s.installment_sort_title(),
                         .subtitle = s.installment_sort_subtitle(),
                         .currentCode = _p->currentSort().column,
                         .ascending = _p->currentSort().ascending};
    for (const installment_sort::Entry& e : installment_sort::menuEntries())
        o.entries.append({e.code, e.label});
    QPointer<InstallmentListPage> self(this);
    o.onPick = [self](int code) {
        // The menu may still be open when the page goes away, so both the page and the presenter
        // are checked again at the pick.
        if (!self || !self->_p) return;
        // The current sort is read again here instead of being kept from when the menu opened, so
        // the next one follows from the sort in force at the pick.
        const SortFilter next = installment_sort::next(self->_p->currentSort(), code);
        self->_p->sort(next.column, next.ascending);
    };
    sort_menu::open(this, o);
}

// No value leaves the cards as they are, while an empty list clears them. The callback runs in
// both cases, and after the model is filled, so the container finds the new cards in place.
void InstallmentListPage::onGetList(const std::optional<QList<Installment>>& list) {
    if (list) {
        _model->setPlans(*list);
        rebuild();
    }
    if (_onDelivered) _onDelivered();
}

// Three plans hide the button and four show it. The count is taken from the model, so this has to
// run after setPlans.
void InstallmentListPage::rebuild() { _sort->setVisible(_model->rowCount() >= kSortButtonFrom); }

int InstallmentListPage::cardCount() const { return _model->rowCount(); }

void InstallmentListPage::openPlan(int row) {
    // A row that is no longer in the model yields null and opens nothing.
    if (const Installment* plan = _model->at(row)) gotoPage(this, new InstallmentDetailPage(*plan));
}

void InstallmentListPage::openNote(int row) {
    const Installment* plan = _model->at(row);
    // The menu request can come from any card, including one without a note row, so the note is
    // checked here and not left to the caller.
    if (plan && installment_texts::noteOf(*plan) != installment_texts::Note::None)
        installment_card::showNoteDialog(this);
}
