#include "ui/category/cate_sort_page.h"

#include "core/crash/detach.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/category/category_manage_logic.h"
#include "ui/category/category_views.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/reorder/reorderable_list_view.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/reorder/sort_page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace cate_sort_page {

constexpr int kLoadDelayMs = 250;
constexpr int kIconSize = 34;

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

CateSortPage::CateSortPage(Options o, QWidget* parent) : BasePage(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("cateSortPage"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    _bar = new ZVAppBar({.closeIcon = _o.asSheet ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                         .title = category_manage_logic::sortTitle(_o.parent)});
    _col->addWidget(_bar);
    _placeholder = new LazyLoadEmptyPage;
    _col->addWidget(_placeholder, 1);
    if (_o.asSheet) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
}

bool CateSortPage::opensAsSheet(int windowWidth) { return windowWidth >= Responsive::kDesktopMin; }

void CateSortPage::start(const QWidget* context, qint64 bookId, int type, const std::optional<Category>& parent) {
    const bool sheet = opensAsSheet(Responsive::windowSize(context).width());
    if (sheet) {
        openSheet(context, [=] { return new CateSortPage({bookId, type, parent, true}); }, {.showAsDialog = true});
    } else {
        gotoPage(context, new CateSortPage({bookId, type, parent, false}));
    }
}

void CateSortPage::onStart() {
    QPointer<CateSortPage> self(this);
    QTimer::singleShot(cate_sort_page::kLoadDelayMs, this, [self] {
        if (self) self->load();
    });
}

void CateSortPage::load() {
    _list = _o.parent ? _presenter.loadSubList(_o.parent->id.value_or(-1)) : _presenter.loadList(_o.bookId, _o.type);
    _loaded = true;
    if (_placeholder) {
        _placeholder->deleteLater();
        _placeholder = nullptr;
    }
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::s);
    col->addWidget(new SortTipsWidget);
    QStringList keys;
    QHash<QString, Category> byKey;
    for (const Category& c : _list) {
        keys << cate_sort_page::keyOf(c);
        byKey.insert(cate_sort_page::keyOf(c), c);
    }
    _view = new ReorderableListView(
        {.keys = keys,
         .itemBuilder = [byKey](const QString& key) -> QWidget* { return new CategorySortWidget(byKey.value(key)); },
         .onReorder = [this](int, int, const QStringList& order) { onReorder(order); }});
    _view->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    col->addWidget(_view, 1);
    _col->addWidget(body, 1);
    styleRows();
    updateActions();
}

void CateSortPage::styleRows() { sort_page_parts::styleRows(_view); }

void CateSortPage::onReorder(const QStringList& order) {
    QHash<QString, Category> byKey;
    for (const Category& c : _list)
        byKey.insert(cate_sort_page::keyOf(c), c);
    QList<Category> next;
    for (const QString& k : order) {
        if (byKey.contains(k)) next << byKey.value(k);
    }
    if (next.size() != _list.size()) return;
    _changed = _changed || category_manage_logic::orderChanged(_list, next);
    _list = next;
    styleRows();
    updateActions();
}

void CateSortPage::updateActions() {
    _bar->setActions(sort_page_parts::saveActions(this, _changed, _saving,
                                                  [this] { detach(saveOrders(), QStringLiteral("category screen")); }));
}

QCoro::Task<void> CateSortPage::saveOrders() {
    QPointer<CateSortPage> self(this);
    _saving = true;
    updateActions();
    QList<Category> list = _list;
    const bool ok = co_await _presenter.reOrder(list, _o.type, !_o.parent.has_value());
    if (!self) co_return;
    _saving = false;
    if (ok) {
        _list = list;
        _changed = false;
        if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
        co_return;
    }
    updateActions();
}
