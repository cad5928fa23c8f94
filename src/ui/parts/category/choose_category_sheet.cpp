/*
 * Lets the user pick one category of a book, shown as a list sheet whose rows come from the local
 * database or the server. Both loads read _bookId and pass through the same filter, so a change of
 * book means setting _bookId first and then loading again. The book choice depends on a picker
 * function shared by all sheets; without it the header has no book action. A tapped row goes to
 * the caller's onSelect together with the sheet's book.
 */
#include "ui/parts/category/choose_category_sheet.h"

#include "core/book_manager.h"
#include "database/book_dao.h"
#include "generated/s.h"
#include "logic/category/manage_presenter.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/category/category_view_logic.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/app_theme.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

namespace choose_category_sheet {

// One picker for the whole program, created empty on first use. An empty std::function tests
// false, and hasBookPicker relies on that.
ChooseCategorySheetWidget::BookPicker& bookPicker() {
    static ChooseCategorySheetWidget::BookPicker picker;
    return picker;
}

AbsListSheetWidget<Category> listOptions(const ChooseCategorySheetWidget::Options& o) {
    AbsListSheetWidget<Category> w;
    w.title = o.title;
    return w;
}

} // namespace choose_category_sheet

void ChooseCategorySheetWidget::setBookPicker(BookPicker picker) {
    choose_category_sheet::bookPicker() = std::move(picker);
}

bool ChooseCategorySheetWidget::hasBookPicker() { return bool(choose_category_sheet::bookPicker()); }

// The base is initialised before _o, so listOptions still reads the title from o before o is moved
// away.
ChooseCategorySheetWidget::ChooseCategorySheetWidget(Options o, QWidget* parent)
    : AbsListSheetState<Category>(choose_category_sheet::listOptions(o), parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("chooseCategorySheet"));
    _bookId = _o.bookId;
    // Only cheap cases are settled here: the current book, or the default book for id -1. With any
    // other id _book stays empty until onStart looks it up. Without canChangeBook it stays empty,
    // and onSelect then gets no book.
    if (_o.canChangeBook) {
        if (_bookId == BookManager::instance().getCurrentBookId())
            _book = BookManager::instance().currentBook();
        else if (_bookId == -1)
            _book = Book::newDefaultBook();
    }
}

bool ChooseCategorySheetWidget::offersBooks() const { return _o.canChangeBook && hasBookPicker(); }

void ChooseCategorySheetWidget::onStart() {
    AbsListSheetState<Category>::onStart();
    if (!_o.canChangeBook || _book) return;
    QPointer<ChooseCategorySheetWidget> self(this);
    // The lookup waits for the event loop, so the sheet starts without it. It reads _bookId when
    // it runs, not when it was scheduled.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        try {
            if (auto b = BookDao().findByUserAndId(self->_bookId, Session::userId())) {
                self->_book = *b;
                self->showBookName();
            }
        } catch (const std::exception& e) {
            // A failed lookup costs just the book's name and the book given to onSelect; the
            // categories load by _bookId. The exception must not escape into Qt's event loop.
            qCWarning(lcDb) << "the chooser's book could not be read:" << e.what();
        }
    });
}

QList<ActionItem> ChooseCategorySheetWidget::buildActions() {
    if (!offersBooks()) return {};
    const QImage arrow =
        IconSet::renderAsset(QStringLiteral("ic_chevron_right.svg"), QSize(40, 40), AppTheme::current().hintColor);
    ActionItem a;
    a.text = _book ? _book->name.value_or(S::of().book()) : S::of().book();
    a.icon = QIcon(QPixmap::fromImage(arrow));
    a.iconAfterText = true;
    a.onPressed = [this] { openBookPicker(); };
    QWidget* button = buildListSheetActionButton(a);
    // A view that is no QAbstractButton gives null here, and showBookName then does nothing. The
    // QPointer also turns null when the button is destroyed.
    _bookButton = qobject_cast<QAbstractButton*>(button);
    if (_bookButton) _bookButton->setObjectName(QStringLiteral("chooseCategoryBook"));
    a.view = button;
    return {a};
}

void ChooseCategorySheetWidget::showBookName() {
    if (_bookButton) _bookButton->setText(_book ? _book->name.value_or(S::of().book()) : S::of().book());
}

void ChooseCategorySheetWidget::openBookPicker() {
    if (!hasBookPicker()) return;
    QPointer<ChooseCategorySheetWidget> self(this);
    choose_category_sheet::bookPicker()(this, S::of().title_choose_book(), _book ? _book->bookid : -1,
                                        [self](const Book& b) {
                                            if (self) self->onBookPicked(b);
                                        });
}

// Picking the book already shown returns early and avoids a reload. While _book is empty, any pick
// goes through, even one with the id already in _bookId.
void ChooseCategorySheetWidget::onBookPicked(const Book& book) {
    if (_book && _book->bookid == book.bookid) return;
    _book = book;
    _bookId = book.bookid;
    showBookName();
    detach(loadData(), "categories of the book");
}

QCoro::Task<std::optional<QList<Category>>> ChooseCategorySheetWidget::loadFromDB() {
    const QList<Category> tree = BasePresenter().loadList(_bookId, _o.type);
    co_return category_view_logic::filterForChooser(tree, _o.excluded, _o.mode);
}

// An empty local list counts like an absent one, so a book with no stored categories asks for a
// refresh.
QCoro::Task<bool> ChooseCategorySheetWidget::needRefresh(std::optional<QList<Category>> local) {
    co_return !local || local->isEmpty();
}

QCoro::Task<std::optional<QList<Category>>> ChooseCategorySheetWidget::loadFromAPI() {
    const int type = _o.type == 1 ? 1 : 0;
    const QList<QList<Category>> result = co_await ManagePresenter().refresh(_bookId, type);
    // The refresh result is indexed by type: 1 takes the second list, anything else the first.
    // value() yields an empty list when the index is out of range.
    co_return category_view_logic::filterForChooser(result.value(type), _o.excluded, _o.mode);
}

QWidget* ChooseCategorySheetWidget::buildItem(const Category& item, int) {
    return category_item::buildCategoryItemForChooseSheet(item, [this](const Category& c) {
        if (_o.onSelect) _o.onSelect(c, _o.canChangeBook ? _book : std::nullopt);
    });
}

QAbstractItemDelegate* ChooseCategorySheetWidget::buildDelegate() { return new ChooseCategoryRowDelegate(this); }

QVariant ChooseCategorySheetWidget::rowData(int index, int role) const {
    if (index < 0 || index >= items().size()) return {};
    const Category& c = items().at(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return c.name.value_or(QString());
    case ChooseCategoryRowDelegate::IconRole: return c.icon.value_or(QString());
    // A category without a level is drawn as a first-level row.
    case ChooseCategoryRowDelegate::LevelRole: return c.level.value_or(1);
    default: return {};
    }
}

void ChooseCategorySheetWidget::rowClicked(int index) {
    if (index < 0 || index >= items().size()) return;
    if (_o.onSelect) _o.onSelect(items().at(index), _o.canChangeBook ? _book : std::nullopt);
}
