/*
 * Builds the pages that sort, clear, migrate and delete books, and leads each from the user's
 * choices to one call in book_maintenance. Pickers and sheets hand their result to a setter, which
 * checks it, stores it in the page and redraws the rows. The clear, migrate and delete buttons ask
 * for a confirmation code before their task starts. The tasks run detached and can outlive the
 * page, so callbacks and code after an await test a QPointer to the page before touching it. Pages
 * and sheets are closed through the Navigator that holds them.
 */
#include "ui/book/book_maintenance_pages.h"

#include "core/account_manager.h"
#include "generated/s.h"
#include "logic/book/book_list_presenter.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/book/book_maintenance_logic.h"
#include "ui/parts/book/book_views.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/reorder/sort_page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace book_maintenance_pages {

constexpr QSize kSortThumb{32, 32};

// The id serves as the key because it stays the same when rows move and, unlike a name, tells two
// books with equal names apart.
QString keyOf(const Book& b) { return QString::number(b.bookid); }

void closePage(QWidget* w) {
    // Does nothing when the widget has no Navigator, so callers need not check how the page was
    // opened.
    if (auto* nav = Navigator::of(w)) nav->closeRouteOf(w);
}

// A page column with its bar; the body's layout is returned.
QVBoxLayout* frame(BasePage* page, const QString& title, ZVAppBar** bar = nullptr, bool closeIcon = false) {
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* b = new ZVAppBar({.closeIcon = closeIcon ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                            .title = title,
                            .centerTitle = true,
                            .tapScrollToTop = true});
    col->addWidget(b);
    // The out parameter is optional; pages that never change their bar leave it null.
    if (bar) *bar = b;
    QVBoxLayout* v = book_page::scrollColumn(
        col, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m));
    return v;
}

// An option row with a value and the right arrow; label receives the value's label.
OptionItem* valueRow(const QString& title, QLabel*& label, std::function<void()> onTap, const RoundCorners& corners,
                     bool arrow = true) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    // The label starts empty and is handed out through the reference, so the caller can fill it
    // only after this function returns. The pages keep it and set its text whenever the choice
    // changes.
    label = themedLabel(QString(), textformat::body.in(TextColor::Subtitle), false);
    row->addWidget(label);
    if (arrow) row->addWidget(buildArrowIndicator(box));
    auto* item = new OptionItem(title, box, {.onTap = std::move(onTap)});
    item->setCorners(corners);
    return item;
}

QLabel* note(const QString& text, const TextFormat& f = textformat::bodySmall) {
    QLabel* l = themedLabel(text, f, true);
    return l;
}

void pickDay(QWidget* context, const std::optional<QDate>& at, std::function<void(const QDate&)> picked) {
    // The callbacks are created before the picker they have to close exists, so they share a
    // holder that is filled once the picker is built. The QPointer inside turns null when the
    // picker is destroyed, which makes a late callback skip the close.
    auto holder = std::make_shared<QPointer<QWidget>>();
    openSheet(context, [at, picked, holder] {
        // The picker opens on the date already chosen, or on today when there is none.
        auto* w = new DatePickerWidget({.initialDateTime = QDateTime(at.value_or(QDate::currentDate()), QTime(0, 0)),
                                        .showQuickSelect = true,
                                        .onConfirm =
                                            [picked, holder](const QDateTime& d) {
                                                // The picker closes before the date is passed on, so
                                                // it is gone even when the page then refuses the
                                                // date with a toast.
                                                if (*holder) closePage(*holder);
                                                picked(d.date());
                                            },
                                        .onCancel =
                                            [holder] {
                                                if (*holder) closePage(*holder);
                                            }});
        *holder = w;
        return w;
    });
}

} // namespace book_maintenance_pages

using namespace book_maintenance_pages;

// ---- Sorting

BookSortPage::BookSortPage(bool asSheet, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("bookSortPage"));
    // The page works on its own copy of the list; dragging changes this copy, and nothing is
    // stored until Save.
    _list = BookListPresenterImpl::loadFromDB(1);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.closeIcon = asSheet ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                         .title = S::of().title_book_sort(),
                         .tapScrollToTop = true});
    col->addWidget(_bar);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::l);
    v->setSpacing(metrics::space::s);
    v->addWidget(new SortTipsWidget);
    QStringList keys;
    QHash<QString, Book> byKey;
    // The view knows its rows only by key. The keys keep the list's order, and the hash finds the
    // book that belongs to a key.
    for (const Book& b : _list) {
        keys << keyOf(b);
        byKey.insert(keyOf(b), b);
    }
    _view = new ReorderableListView(
        {.keys = keys,
         .itemBuilder = [byKey](const QString& key) -> QWidget* {
             const Book b = byKey.value(key);
             auto* w = new QWidget;
             w->setObjectName(QStringLiteral("bookSortRow"));
             auto* outer = new QVBoxLayout(w);
             outer->setContentsMargins(0, 0, 0, 0);
             auto* row = new ZVTapRow;
             outer->addWidget(row);
             auto* h = new QHBoxLayout(row);
             h->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::s, metrics::space::s);
             h->setSpacing(metrics::space::m);
             h->addWidget(new BookThumb(b, kSortThumb));
             h->addWidget(themedLabel(b.name.value_or(QStringLiteral("NULL")), textformat::body, false), 1);
             h->addWidget(new SortHandleWidget);
             w->setAccessibleName(b.name.value_or(QString()));
             return w;
         },
         .onReorder = [this](int, int, const QStringList& order) { onReorder(order); }});
    _view->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    v->addWidget(_view, 1);
    col->addWidget(body, 1);
    if (asSheet) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
    // Both calls come last because they use the view and the bar created above.
    styleRows();
    updateActions();
}

void BookSortPage::start(const QWidget* context) {
    // The flag given to the constructor matches the way the page is opened: the dialog gets a
    // close icon and a minimum size, the pushed page gets neither.
    if (Responsive::isDesktop(context)) {
        openSheet(context, [] { return new BookSortPage(true); }, {.showAsDialog = true});
    } else {
        gotoPage(context, new BookSortPage(false));
    }
}

void BookSortPage::styleRows() { sort_page_parts::styleRows(_view); }

void BookSortPage::onReorder(const QStringList& order) {
    // Rebuilds the list from the keys the view reports. With books 7, 8 and 9 and the order "9",
    // "7", "8", the new list is 9, 7, 8.
    QHash<QString, Book> byKey;
    for (const Book& b : _list)
        byKey.insert(keyOf(b), b);
    QList<Book> next;
    for (const QString& k : order) {
        if (byKey.contains(k)) next << byKey.value(k);
    }
    // Unknown keys were skipped above, so a different size means that the view and the list do not
    // hold the same books. The whole order is then ignored, because saving a shorter list would
    // leave books out.
    if (next.size() != _list.size()) return;
    _list = next;
    // Set on every accepted reorder without comparing to the first order, so dragging a row back
    // to its old place still counts as a change.
    _changed = true;
    styleRows();
    updateActions();
}

// The bar's actions are built anew from the two flags, so this must run after each change of
// _changed or _saving.
void BookSortPage::updateActions() {
    _bar->setActions(sort_page_parts::saveActions(this, _changed, _saving,
                                                  [this] { detach(saveOrders(), QStringLiteral("book order")); }));
}

QCoro::Task<void> BookSortPage::saveOrders() {
    // Keeps a second tap from sending the order again while the first request is still running.
    if (_saving) co_return;
    QPointer<BookSortPage> self(this);
    _saving = true;
    updateActions();
    const book_maintenance::SaveOrder r = co_await book_maintenance::saveOrder(_list);
    // The page may have been closed during the request; from here on its members may be used only
    // while it exists.
    if (!self) co_return;
    _saving = false;
    if (r == book_maintenance::SaveOrder::Saved) {
        closePage(this);
        co_return;
    }
    // Reached when the server refused or the local write failed. _changed is still set and _saving
    // is off again, so the bar goes back to the state in which the order can be saved once more.
    updateActions();
}

// ---- Clearing

ClearBookPage::ClearBookPage(std::optional<Book> book, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("clearBookPage"));
    // A book handed in that the user does not own is dropped, and the page opens with no book
    // chosen.
    if (book && book->isOwner()) _book = book;
    const S& s = S::of();
    QVBoxLayout* v = frame(this, s.book_clear_title());
    const double r = metrics::radius::m;
    QPointer<ClearBookPage> self(this);
    // The book row exists only for a signed-in user. Without it _bookText gets no label, which is
    // why refreshRows tests that pointer but not the two date labels.
    if (AccountManager::instance().isLogin()) {
        auto* row = valueRow(s.title_clear_book(), _bookText,
                             [self] {
                                 if (self) self->chooseBook();
                             },
                             {r, r, 0, 0});
        row->setObjectName(QStringLiteral("clearBookRow"));
        v->addWidget(row);
    }
    // Decides which row is the top of the group: signed in, the book row has the rounded upper
    // corners and the start row is square; otherwise the start row comes first and takes the
    // radius itself.
    const bool signedIn = AccountManager::instance().isLogin();
    auto* start = valueRow(s.title_clear_book_start(), _startText,
                           [self] {
                               if (self) self->pickDate(true);
                           },
                           {signedIn ? 0.0 : r, signedIn ? 0.0 : r, 0, 0});
    start->setObjectName(QStringLiteral("clearStartRow"));
    v->addWidget(start);
    auto* end = valueRow(s.title_clear_book_end(), _endText,
                         [self] {
                             if (self) self->pickDate(false);
                         },
                         {0, 0, r, r});
    end->setObjectName(QStringLiteral("clearEndRow"));
    v->addWidget(end);
    v->addSpacing(metrics::space::m);
    v->addWidget(note(s.clear_book_tips()));
    v->addSpacing(metrics::space::m);
    _button = new ProcessButton(s.start_clear_book(),
                                [self] {
                                    if (self) self->askStart();
                                },
                                {.alert = true});
    _button->setObjectName(QStringLiteral("clearStart"));
    v->addWidget(_button);
    v->addStretch(1);
    refreshRows();
}

// Writes all values from the members into the labels, with empty text for what is not chosen.
// Setters change the member first and then call this, so the labels never hold state of their own.
void ClearBookPage::refreshRows() {
    if (_bookText) _bookText->setText(_book ? _book->name.value_or(QString()) : QString());
    _startText->setText(_start ? date_utils::format2Date(QDateTime(*_start, QTime(0, 0))) : QString());
    _endText->setText(_end ? date_utils::format2Date(QDateTime(*_end, QTime(0, 0))) : QString());
}

void ClearBookPage::setBook(const Book& book) {
    _book = book;
    refreshRows();
}

bool ClearBookPage::setStart(const QDate& d) {
    // Checked against the end already chosen, so the two dates can be picked in either order. A
    // refused date leaves the old one in place and returns false.
    if (const auto e = book_maintenance::startDateError(d, _end)) {
        functions::toast(*e);
        return false;
    }
    _start = d;
    refreshRows();
    return true;
}

bool ClearBookPage::setEnd(const QDate& d) {
    // The mirror of setStart: with the start on 5 March, an end on 4 March is refused and 5 March
    // is taken.
    if (const auto e = book_maintenance::endDateError(d, _start)) {
        functions::toast(*e);
        return false;
    }
    _end = d;
    refreshRows();
    return true;
}

void ClearBookPage::chooseBook() {
    QPointer<ClearBookPage> self(this);
    ChooseBookSheet::open(this, {.title = S::of().title_choose_book_to_clear(),
                                 .filter = -1,
                                 .initialSelectedId = _book ? _book->bookid : 0,
                                 .onSelect = [self](const Book& b, QWidget* sheet) {
                                     // The sheet is closed before the page is tested, so it goes
                                     // away even if the page no longer exists.
                                     closePage(sheet);
                                     if (self) self->setBook(b);
                                 }});
}

void ClearBookPage::pickDate(bool start) {
    QPointer<ClearBookPage> self(this);
    // One picker serves both dates; the flag selects the date it opens on and the setter that
    // receives the result, so the range check also applies to picked dates.
    pickDay(this, start ? _start : _end, [self, start](const QDate& d) {
        if (!self) return;
        if (start)
            self->setStart(d);
        else
            self->setEnd(d);
    });
}

void ClearBookPage::askStart() {
    // A book is required only when signed in, because otherwise there is no row to choose one;
    // clearBook then runs without a book.
    if (AccountManager::instance().isLogin() && !_book) {
        functions::toast(S::of().error_choose_book_to_clear());
        return;
    }
    if (!_start || !_end) {
        functions::toast(S::of().error_choose_date_range());
        return;
    }
    QPointer<ClearBookPage> self(this);
    // Everything the task needs has been checked by now, so the code is asked for only when the
    // clearing can really start.
    showConfirmCodeDialog(this, [self] {
        if (self) detach(self->startClear(), QStringLiteral("book clear"));
    });
}

QCoro::Task<bool> ClearBookPage::startClear() {
    // Repeats the date check of askStart because the optionals are dereferenced below, and this
    // method must hold up when called without askStart.
    if (!_start || !_end) co_return false;
    QPointer<ClearBookPage> self(this);
    _button->setLoading(true);
    const bool ok = co_await book_maintenance::clearBook(_book, *_start, *_end);
    // A refusal keeps the button busy until the page is left.
    if (self && ok) closePage(this);
    co_return ok;
}

// ---- Migration

MigrateBookPage::MigrateBookPage(std::optional<Book> book, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("migrateBookPage"));
    // Only the source can be preset, and only with a book the user owns; the target is always left
    // for the user to choose.
    if (book && book->isOwner()) _source = book;
    const S& s = S::of();
    QVBoxLayout* v = frame(this, s.migrate_book_title());
    const double r = metrics::radius::m;
    QPointer<MigrateBookPage> self(this);
    v->addSpacing(metrics::space::xs);
    auto* src = valueRow(s.source_book(), _sourceText,
                         [self] {
                             if (self) self->chooseBook(true);
                         },
                         {r, r, 0, 0});
    src->setObjectName(QStringLiteral("migrateSourceRow"));
    v->addWidget(src);
    auto* dst = valueRow(s.target_book(), _targetText,
                         [self] {
                             if (self) self->chooseBook(false);
                         },
                         {0, 0, r, r});
    dst->setObjectName(QStringLiteral("migrateTargetRow"));
    v->addWidget(dst);
    v->addSpacing(metrics::space::xl);
    // The notes stand above the button, so the user passes them before starting.
    for (const QString& t :
         {s.migrate_book_alert_1(), s.migrate_book_alert_2(), s.migrate_book_alert_3(), s.migrate_book_alert_4()}) {
        v->addWidget(note(t));
        v->addSpacing(metrics::space::s);
    }
    v->addSpacing(metrics::space::l);
    _button = new ProcessButton(s.migrate_book_start(),
                                [self] {
                                    if (self) self->askStart();
                                },
                                {.alert = true});
    _button->setObjectName(QStringLiteral("migrateStart"));
    v->addWidget(_button);
    v->addStretch(1);
    refreshRows();
}

void MigrateBookPage::refreshRows() {
    _sourceText->setText(_source ? _source->name.value_or(QString()) : QString());
    _targetText->setText(_target ? _target->name.value_or(QString()) : QString());
}

bool MigrateBookPage::choose(bool source, const Book& book) {
    // Only the opposite side is compared. With source 5, choosing 5 as the target gives the toast
    // and changes nothing, while choosing 5 again as the source is accepted.
    const std::optional<Book>& other = source ? _target : _source;
    if (other && other->bookid == book.bookid) {
        functions::toast(S::of().migrate_book_error_same_book());
        return false;
    }
    (source ? _source : _target) = book;
    refreshRows();
    return true;
}

void MigrateBookPage::chooseBook(bool source) {
    QPointer<MigrateBookPage> self(this);
    // The sheet opens with the current book of the side being chosen, or with 0 when that side is
    // still empty.
    const std::optional<Book>& side = source ? _source : _target;
    ChooseBookSheet::open(this, {.title = S::of().title_choose_book_to_clear(),
                                 .filter = -1,
                                 .initialSelectedId = side ? side->bookid : 0,
                                 .onSelect = [self, source](const Book& b, QWidget* sheet) {
                                     closePage(sheet);
                                     if (self) self->choose(source, b);
                                 }});
}

void MigrateBookPage::askStart() {
    // Shows one error at a time and stops before the confirmation dialog until both books are
    // chosen.
    if (const auto e = book_maintenance::migrateError(_source, _target)) {
        functions::toast(*e);
        return;
    }
    QPointer<MigrateBookPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) detach(self->startMigrate(), QStringLiteral("book migration"));
    });
}

QCoro::Task<bool> MigrateBookPage::startMigrate() {
    // Both optionals are dereferenced below, so a call that did not come through askStart must
    // stop here.
    if (!_source || !_target) co_return false;
    QPointer<MigrateBookPage> self(this);
    _button->setLoading(true);
    const bool ok = co_await book_maintenance::migrateBook(*_source, *_target);
    // With the page gone there is no button or dialog left to handle, but the caller still gets
    // the real result.
    if (!self) co_return ok;
    // The button is released before the result is looked at, so after a failure the user can start
    // again with the same books.
    _button->setLoading(false);
    if (!ok) co_return false;
    const S& s = S::of();
    const platform_utils::DialogReactOptions options{.barrierDismissible = false, .withCancel = false};
    // The task waits here until the message is dismissed, so the page stays open behind it. It
    // offers no cancel and ignores clicks outside, since the migration is already done.
    co_await platform_utils::showDialogReact(this, s.common_tips(), s.migrate_book_finished_and_start_sync(), options);
    // Tested a second time because the page may also have gone while the dialog was open.
    if (self) closePage(this);
    co_return true;
}

// ---- Deletion

DeleteBookPage::DeleteBookPage(Book book, QWidget* parent) : BasePage(parent), _book(std::move(book)) {
    setObjectName(QStringLiteral("deleteBookPage"));
    const S& s = S::of();
    QVBoxLayout* v = frame(this, s.title_book_delete());
    QLabel* name = nullptr;
    const double r = metrics::radius::m;
    // An empty tap handler and no arrow make this a plain display row: the book is fixed when the
    // page is created. The label exists only after this call, so the name is set afterwards.
    auto* row = valueRow(s.book_delete_name(), name, {}, {r, r, r, r}, false);
    name->setText(_book.name.value_or(QString()));
    v->addWidget(row);
    v->addSpacing(metrics::space::m);
    v->addWidget(note(s.book_delete_alert(), textformat::caption));
    v->addSpacing(metrics::space::m);
    QPointer<DeleteBookPage> self(this);
    _button = new ProcessButton(s.book_delete_confirm(),
                                [self] {
                                    // Tested at the tap and again after the code was entered,
                                    // because the page can disappear while the dialog is open.
                                    if (!self) return;
                                    showConfirmCodeDialog(self, [self] {
                                        if (self) detach(self->startDelete(), QStringLiteral("book delete"));
                                    });
                                },
                                {.alert = true});
    _button->setObjectName(QStringLiteral("deleteStart"));
    v->addWidget(_button);
    v->addStretch(1);
}

QCoro::Task<bool> DeleteBookPage::startDelete() {
    QPointer<DeleteBookPage> self(this);
    _button->setLoading(true);
    const bool ok = co_await book_maintenance::deleteBook(_book);
    // The page closes only after the server has accepted the deletion; on a refusal it stays open
    // and the caller receives false.
    if (self && ok) closePage(this);
    co_return ok;
}
