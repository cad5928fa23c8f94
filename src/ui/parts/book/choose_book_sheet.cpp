/*
 * Lists books for picking and keeps the set of selected ids. The loading hooks hand the filter
 * from the options to the book presenter, and buildItem() turns each loaded book into a row. A tap
 * goes from the row to choose(), which changes the set, queues a rebuild and then reports the
 * book. A row is told whether it is selected when it is built, so a change to the set shows only
 * after rebuild().
 */
#include "ui/parts/book/choose_book_sheet.h"

#include "generated/s.h"
#include "logic/doors/picker_doors.h"
#include "ui/base/base.h"
#include "ui/parts/book/book_views.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <qcoro/qcorotask.h>

// The base class is built before _o, so the lambda reads the title from the parameter o, which is
// moved into _o only afterwards.
ChooseBookSheet::ChooseBookSheet(Options o, QWidget* parent)
    : AbsListSheetState<Book>(
          [&] {
              AbsListSheetWidget<Book> w;
              w.title = o.title;
              w.emptyHint = S::of().common_no_data();
              return w;
          }(),
          parent),
      _o(std::move(o)) {
    setObjectName(QStringLiteral("chooseBookSheet"));
    // Rows arrive after the sheet has opened: room for a few from the start.
    setMinimumHeight(metrics::size::minSheetWidth);
    // A missing or empty initial set falls through to the single id. Ids from -1 up count there,
    // so -1 is a real selection while the default -2 leaves the set empty.
    if (_o.initialSelection && !_o.initialSelection->isEmpty()) _selected = *_o.initialSelection;
    if (_selected.isEmpty() && _o.initialSelectedId >= -1) _selected.insert(_o.initialSelectedId);
}

void ChooseBookSheet::open(const QWidget* context, Options o) {
    openSheet(context, [o] { return new ChooseBookSheet(o); });
}

QCoro::Task<std::optional<QList<Book>>> ChooseBookSheet::loadFromDB() {
    co_return BookListPresenterImpl::loadFromDB(_o.filter);
}

QCoro::Task<bool> ChooseBookSheet::needRefresh(std::optional<QList<Book>> local) {
    co_return BookListPresenterImpl::needRefresh(local.value_or(QList<Book>()), _o.filter);
}

QCoro::Task<std::optional<QList<Book>>> ChooseBookSheet::loadFromAPI() { return _presenter.loadFromAPI(_o.filter); }

QWidget* ChooseBookSheet::buildItem(const Book& item, int) {
    QPointer<ChooseBookSheet> self(this);
    return new BookItemForChooseWidget(item, _selected.contains(item.bookid), _o.single, [self](const Book& b) {
        if (self) self->choose(b);
    });
}

QList<ActionItem> ChooseBookSheet::buildActions() {
    // A list given in the options replaces the Manage entry even when it is empty.
    if (_o.actions) return *_o.actions;
    QPointer<ChooseBookSheet> self(this);
    ActionItem manage;
    manage.text = S::of().common_manage();
    manage.onPressed = [self] {
        if (self && pickerDoors().bookList) pickerDoors().bookList(self);
    };
    return {manage};
}

// Tapping the selected book in single mode removes it and leaves nothing selected; onSelect runs
// for that tap too.
void ChooseBookSheet::choose(const Book& book) {
    if (_selected.contains(book.bookid)) {
        _selected.remove(book.bookid);
    } else {
        if (_o.single) _selected.clear();
        _selected.insert(book.bookid);
    }
    // The tapped row is still on the stack: rows are rebuilt once its event has ended.
    QTimer::singleShot(0, this, [this] { rebuild(); });
    // The rebuild is still pending here. The timer has the sheet as its context, so the rebuild is
    // dropped if the callback deletes the sheet.
    if (_o.onSelect) _o.onSelect(book, this);
}

QList<Book> ChooseBookSheet::selectAll() {
    // An empty list does not count as fully selected: it takes the second path, which leaves the
    // selection as it was.
    bool all = !items().isEmpty();
    for (const Book& b : items())
        all = all && _selected.contains(b.bookid);
    if (all) {
        _selected.clear();
        rebuild();
        return {};
    }
    for (const Book& b : items())
        _selected.insert(b.bookid);
    rebuild();
    return items();
}
