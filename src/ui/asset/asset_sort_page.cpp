/*
 * Shows the accounts of one type or group as draggable rows and hands their new order to
 * asset_sort_order. The sort page underneath works with text keys only, so loadKeys turns each
 * account id into a key and keeps the account in _byKey. buildRow, assets and send look the
 * accounts up there, which means loadKeys has to run before them.
 */
#include "ui/asset/asset_sort_page.h"

#include "responsive/responsive.h"
#include "ui/asset/asset_sort_order.h"
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/base/base.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/theme/metrics.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/reorder/sort_page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/crash/detach.h"
#include "utils/session.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace asset_sort_page_impl {

QString keyOf(const Asset& a) { return QString::number(a.id); }

} // namespace asset_sort_page_impl

// The title is made from args before they are moved: the base class is initialised ahead of _args.
AssetSortPage::AssetSortPage(AssetSortArgs args, bool asDialog, QWidget* parent)
    : SortPage({.title = asset_sort_order::title(args), .inDialog = asDialog, .taskName = QStringLiteral("asset sort")},
               parent),
      _args(std::move(args)) {
    setObjectName(QStringLiteral("assetSortPage"));
}

QCoro::Task<void> AssetSortPage::open(const QWidget* context, AssetSortArgs args) {
    if (Responsive::isDesktop(context)) {
        // The builder holds its own copy of args, because it creates the page inside the sheet
        // call and not here.
        const std::function<QWidget*()> builder = [args] { return new AssetSortPage(args, true); };
        const SheetOptions options{.showAsDialog = true};
        co_await showSheet(context, builder, options);
        co_return;
    }
    co_await gotoPage4Variant(context, new AssetSortPage(std::move(args), false));
}

void AssetSortPage::install() {
    assetDoors().sort = [](QWidget* context, const AssetSortArgs& args) {
        // The door is a plain function while open is a coroutine, so the task is detached and the
        // caller does not wait for the page to close.
        detach(open(context, args), QStringLiteral("asset sort"));
    };
}

QStringList AssetSortPage::loadKeys() {
    QStringList keys;
    // Emptied first, so that accounts gone since an earlier load leave no entry behind.
    _byKey.clear();
    for (const Asset& a : asset_sort_order::loadFromDB(_args, Session::userId())) {
        keys << asset_sort_page_impl::keyOf(a);
        _byKey.insert(keys.last(), a);
    }
    return keys;
}

QWidget* AssetSortPage::buildRow(const QString& key) {
    // A key that is not in the map would give a default Asset, not an error; keys must come from
    // loadKeys.
    const Asset a = _byKey.value(key);
    const int index = int(order().indexOf(key));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("assetSortRow"));
    row->setProperty("assetId", a.id);
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (a.isDebtLoan()) {
        // The debt row brings its handle; rows stand apart.
        v->setContentsMargins(0, 0, 0, metrics::space::m);
        v->addWidget(new DebtLoanItemWidget(a, index));
        row->setProperty(sort_page_parts::kStandsApart, true);
        return row;
    }
    auto* item = new AssetRowWidget(a, {.amountVisible = true, .showHideLabel = true, .tappable = false});
    // The handle sits at the row's right end, on the row's own card.
    if (auto* h = qobject_cast<QHBoxLayout*>(item->layout())) h->addWidget(new SortHandleWidget);
    v->addWidget(item);
    return row;
}

QList<Asset> AssetSortPage::assets() const {
    QList<Asset> out;
    for (const QString& k : order())
        out << _byKey.value(k);
    return out;
}

QCoro::Task<bool> AssetSortPage::send(QStringList order) {
    // Rebuilt from the keys passed in, so the list saved has exactly the sequence the base class
    // hands over.
    QList<Asset> list;
    for (const QString& k : order)
        list << _byKey.value(k);
    co_return co_await asset_sort_order::saveOrders(_args, list);
}
