/*
 * Shows the repeat tasks as a scrolling card list with a bottom bar, and opens the form, bills and
 * sort menu from it. The page creates a presenter and starts its loads. The presenter answers
 * through onGetList(), which copies the tasks into the model and decides whether the sort button
 * shows. The presenter comes into being late, either from the timer in onStart() or from an
 * earlier startRefresh(), so code that needs it checks _p first. Taps arrive as row numbers and
 * are looked up in the model.
 */
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_page.h"
#include "ui/cycle/sliding_bottom_bar.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sortmenu/sort_menu.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace repeat_task_list_page_impl {

constexpr int kTaskSortButtonFrom = 4; // tasks
constexpr int kTaskPresenterDelayMs = 250;

QWidget* taskEmptyHeader() {
    auto* w = new QWidget;
    w->setFixedHeight(0);
    return w;
}

} // namespace repeat_task_list_page_impl

using namespace repeat_task_list_page_impl;

// The list is built before the bar, because the delegate needs the list's viewport and
// SlidingBottomBar needs both the bar and the list view. Nothing is loaded here; the cards come
// with the first onGetList().
RepeatTaskListPage::RepeatTaskListPage(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("repeatTaskListPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The row callbacks hold this guarded pointer, which turns null when the page is destroyed, so
    // a late call does nothing.
    QPointer<RepeatTaskListPage> self(this);
    _model = new RepeatTaskListModel(this);
    _delegate = new RepeatTaskItemDelegate(
        [self](int row) {
            if (self) self->openBills(row);
        },
        this);
    // An empty header row: the gap after it is the list's top margin, as between the cards.
    _list = new RefreshListView({.headerBuilder = [](const QWidget*, int) { return taskEmptyHeader(); },
                                 .headerCount = 1,
                                 .model = _model,
                                 .delegate = _delegate,
                                 .emptyView = [this] { return buildNotes(); },
                                 .noMoreView = [this] { return buildNotes(); },
                                 .padding = QMargins(metrics::space::l, 0, metrics::space::l, metrics::space::l),
                                 .separatorHeight = metrics::space::m,
                                 .onItemClick =
                                     [self](int row) {
                                         if (self) self->openTask(row);
                                     },
                                 .onItemMenu =
                                     [self](int row) {
                                         if (self) self->openBills(row);
                                     }});
    _list->setObjectName(QStringLiteral("repeatTaskList"));
    // Icon pictures can arrive after a card was painted. The delegate then repaints this widget,
    // which exists only once the list has been built.
    _delegate->setView(_list->listView()->viewport());
    page->addWidget(_list, 1);

    _bar = new QWidget;
    _bar->setObjectName(QStringLiteral("repeatTaskListBar"));
    auto* bar = new QHBoxLayout(_bar);
    bar->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::m);
    bar->setSpacing(metrics::space::m);
    // A raised button with the sort icon; its name says what it does.
    _sort = new ZVButtonCommon({.icon = QStringLiteral("sort"), .onPressed = [this] { openSortMenu(); }});
    _sort->setObjectName(QStringLiteral("repeatTaskSort"));
    _sort->setAccessibleName(s.installment_sort_title());
    _sort->setToolTip(s.installment_sort_title());
    // Hidden until rebuild() has a task count to judge by.
    _sort->setVisible(false);
    bar->addWidget(_sort);
    _add = new ZVButtonCommon({.text = s.common_add_with_plus(), .onPressed = [this] { startAdd(); }});
    _add->setObjectName(QStringLiteral("repeatTaskAdd"));
    bar->addWidget(_add, 1);
    page->addWidget(_bar);
    _slide = new SlidingBottomBar(_bar, _list->listView());
}

// Serves both as the empty view and as the end of a filled list. Each call builds a new widget
// without a parent, so the caller has to take it over.
QWidget* RepeatTaskListPage::buildNotes() const {
    const S& s = S::of();
    auto* notes = new QWidget;
    notes->setObjectName(QStringLiteral("repeatTaskNotes"));
    auto* col = new QVBoxLayout(notes);
    col->setContentsMargins(metrics::space::xs, metrics::space::s, metrics::space::xs, 0);
    col->setSpacing(metrics::space::xs);
    for (const QString& t : {s.repeattask_tips_1(), s.repeattask_tips_2(), s.repeattask_tips_3()})
        col->addWidget(themedLabel(t, textformat::caption));
    return notes;
}

RepeatTaskListPage::~RepeatTaskListPage() = default;

QWidget* RepeatTaskListPage::sortButton() const { return _sort; }

QWidget* RepeatTaskListPage::addButton() const { return _add; }

void RepeatTaskListPage::slideBar(bool visible) { _slide->slide(visible); }

// refreshLocal() has to come first: it makes startRefresh() deliver the stored rows again, where
// it would otherwise go straight to the server. An event that comes before the presenter exists
// can be dropped, since a new presenter's startRefresh() reads the stored rows anyway.
std::optional<BaseState::Handlers> RepeatTaskListPage::initEventBus() {
    return Handlers().on(events::repeatTaskRefreshLoc, [this] {
        if (!_p) return;
        _p->refreshLocal();
        detach(_p->startRefresh(), QStringLiteral("repeat task list"));
    });
}

void RepeatTaskListPage::onStart() {
    setFocus();
    QPointer<RepeatTaskListPage> self(this);
    // The timer has the page as its context, so it does not fire once the page is gone. _p is
    // tested again inside because startRefresh() may have created the presenter during the delay,
    // and a second one would replace it while its request is running.
    QTimer::singleShot(kTaskPresenterDelayMs, this, [self] {
        if (!self || self->_p) return;
        self->_p = std::make_unique<RepeatTaskListPresenterImpl>(self.data());
        detach(self->_p->startRefresh(), QStringLiteral("repeat task list"));
    });
}

// Skips the stored rows and the gate that the presenter's own startRefresh() looks at, so a
// request is made on each call.
void RepeatTaskListPage::startRefresh() {
    if (!_p) _p = std::make_unique<RepeatTaskListPresenterImpl>(this);
    detach(_p->loadFromAPI(), QStringLiteral("repeat task refresh"));
}

void RepeatTaskListPage::startAdd() { openForm(std::nullopt); }

// std::nullopt opens the form for a new task, a value opens it for that task.
void RepeatTaskListPage::openForm(const std::optional<RepeatTask>& task) {
    gotoPage(this, new RepeatTaskSubmitPage(task));
}

void RepeatTaskListPage::openSortMenu() {
    if (!_p) return;
    const S& s = S::of();
    sort_menu::Options o{.title = s.installment_sort_title(),
                         .subtitle = s.installment_sort_subtitle(),
                         .currentCode = _p->currentSort().column,
                         .ascending = _p->currentSort().ascending};
    for (const repeat_task_sort::Entry& e : repeat_task_sort::menuEntries())
        o.entries.append({e.code, e.label});
    QPointer<RepeatTaskListPage> self(this);
    // Picking the current column flips its direction; picking another keeps the direction. With
    // column 0 descending, a pick of 0 gives 0 ascending, while a pick of 2 gives 2 descending.
    // The direction is worked out before sort() is called, because now refers to the presenter's
    // own filter, which sort() overwrites.
    o.onPick = [self](int code) {
        if (!self || !self->_p) return;
        const SortFilter& now = self->_p->currentSort();
        const bool ascending = now.column == code ? !now.ascending : now.ascending;
        self->_p->sort(code, ascending);
    };
    sort_menu::open(this, o);
}

// An empty list is a real result and clears the cards, while no list leaves them alone.
// onDelivered runs in both cases, and can run twice for one load: once for the stored rows and
// once for the server's answer.
void RepeatTaskListPage::onGetList(const std::optional<QList<RepeatTask>>& list) {
    if (list) {
        _tasks = *list;
        rebuild();
    }
    if (_o.onDelivered) _o.onDelivered();
}

void RepeatTaskListPage::rebuild() {
    _model->setTasks(_tasks);
    _sort->setVisible(_tasks.size() >= kTaskSortButtonFrom);
}

int RepeatTaskListPage::cardCount() const { return _model->rowCount(); }

// A row outside the model gives a null pointer and is ignored. The pointer leads into the model's
// own list, so it is used at once and not kept past the next setTasks().
void RepeatTaskListPage::openTask(int row) {
    if (const RepeatTask* task = _model->at(row)) openForm(*task);
}

void RepeatTaskListPage::openBills(int row) {
    if (const RepeatTask* task = _model->at(row)) gotoPage(this, new RepeatTaskDetailPage(*task));
}
