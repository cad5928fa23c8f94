/*
 * Lets the user reorder categories by dragging, either the first-level ones of a book and type or
 * the children of one parent. SortPage deals in string keys, so loadKeys reads the categories,
 * turns their ids into keys and fills _byKey, where buildRow, list and send look them up again.
 * loadKeys must therefore have run before those three, or they work with default categories. start
 * chooses between a sheet and a pushed page from the window width.
 */
#include "ui/category/cate_sort_page.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/category/category_manage_logic.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace cate_sort_page {

constexpr int kLoadDelayMs = 250;
constexpr int kIconSize = 34;

// A category without an id gets the key "-1", so two of them would share one entry in _byKey.
QString keyOf(const Category& c) { return QString::number(c.id.value_or(-1)); }

} // namespace cate_sort_page

CategorySortWidget::CategorySortWidget(const Category& c, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("categorySortRow"));
    auto* row = new ZVTapRow(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(row);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::s, metrics::space::s);
    h->setSpacing(metrics::space::m);
    h->addWidget(
        category_item::buildCategoryIconView(c.name.value_or(QString()), c.icon, {.size = cate_sort_page::kIconSize}));
    auto* name = themedLabel(c.name.value_or(QString()), textformat::body, false);
    h->addWidget(name, 1);
    h->addWidget(new SortHandleWidget);
    setAccessibleName(c.name.value_or(QString()));
}

CateSortPage::CateSortPage(Options o, QWidget* parent)
    : SortPage({.title = category_manage_logic::sortTitle(o.parent),
                .inDialog = o.asSheet,
                .loadDelayMs = cate_sort_page::kLoadDelayMs,
                .taskName = QStringLiteral("category screen")},
               parent),
      _o(std::move(o)) {
    setObjectName(QStringLiteral("cateSortPage"));
}

bool CateSortPage::opensAsSheet(int windowWidth) { return windowWidth >= Responsive::kDesktopMin; }

void CateSortPage::start(const QWidget* context, qint64 bookId, int type, const std::optional<Category>& parent) {
    const bool sheet = opensAsSheet(Responsive::windowSize(context).width());
    if (sheet) {
        // The captures are copies, so the factory stays valid even if it runs after start has
        // returned.
        openSheet(context, [=] { return new CateSortPage({bookId, type, parent, true}); }, {.showAsDialog = true});
    } else {
        gotoPage(context, new CateSortPage({bookId, type, parent, false}));
    }
}

QStringList CateSortPage::loadKeys() {
    const QList<Category> list =
        _o.parent ? _presenter.loadSubList(_o.parent->id.value_or(-1)) : _presenter.loadList(_o.bookId, _o.type);
    QStringList keys;
    // Emptied first, so that a repeated load does not keep categories that are gone.
    _byKey.clear();
    for (const Category& c : list) {
        keys << cate_sort_page::keyOf(c);
        _byKey.insert(cate_sort_page::keyOf(c), c);
    }
    return keys;
}

QWidget* CateSortPage::buildRow(const QString& key) { return new CategorySortWidget(_byKey.value(key)); }

QList<Category> CateSortPage::list() const {
    QList<Category> out;
    for (const QString& k : order())
        out << _byKey.value(k);
    return out;
}

QCoro::Task<bool> CateSortPage::send(QStringList order) {
    QList<Category> list;
    for (const QString& k : order)
        list << _byKey.value(k);
    // The last argument is true for a first-level sort, which is the case when no parent was
    // given.
    co_return co_await _presenter.reOrder(list, _o.type, !_o.parent.has_value());
}
