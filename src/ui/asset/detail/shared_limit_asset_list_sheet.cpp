#include "ui/asset/detail/shared_limit_asset_list_sheet.h"

#include "database/asset_dao.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/log_categories.h"

#include <algorithm>

SharedLimitAssetListSheet::SharedLimitAssetListSheet(const QString& title, const Asset& card, QWidget* parent)
    : AbsListSheetState<Asset>({.title = title, .shrinkWrap = true}, parent), _card(card) {
    setObjectName(QStringLiteral("sharedLimitAssetListSheet"));
    setFocusPolicy(Qt::StrongFocus);
}

void SharedLimitAssetListSheet::open(const QWidget* context, const QString& title, const Asset& card) {
    openSheet(context, [title, card] { return new SharedLimitAssetListSheet(title, card); });
}

QSize SharedLimitAssetListSheet::sizeHint() const {
    // At least a dialog's width, wider where a row needs it to show its amounts at full size; the
    // dialog bounds that by its share of the window, a bottom sheet takes the window's width.
    QSize s = AbsListSheetState<Asset>::sizeHint();
    int w = std::max(s.width(), metrics::size::dialogWidth);
    for (const QWidget* r : rowWidgets())
        w = std::max(w, r->sizeHint().width());
    s.setWidth(w);
    return s;
}

void SharedLimitAssetListSheet::onStart() {
    AbsListSheetState<Asset>::onStart();
    setFocus(Qt::OtherFocusReason);
}

QCoro::Task<std::optional<QList<Asset>>> SharedLimitAssetListSheet::loadFromDB() {
    try {
        // A card that shares its limit with no other card has an empty list.
        co_return AssetDao().loadSharedLimitAsset(_card).value_or(QList<Asset>());
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "shared-limit cards not read:" << e.what();
        co_return QList<Asset>();
    }
}

void SharedLimitAssetListSheet::onGetData(const std::optional<QList<Asset>>& list) {
    // The server has nothing to add: its empty answer keeps the stored cards.
    if (!list || (list->isEmpty() && !items().isEmpty())) return;
    AbsListSheetState<Asset>::onGetData(list);
}

QWidget* SharedLimitAssetListSheet::buildItem(const Asset& item, int index) {
    auto* row = new AssetRowWidget(item, {.amountVisible = true, .showHideLabel = true, .tappable = false});
    row->setBottomLine(index + 1 < items().size());
    row->setBackground(QColor(Qt::transparent));
    return row;
}
