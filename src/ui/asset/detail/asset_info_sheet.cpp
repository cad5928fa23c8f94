/*
 * Builds a sheet with the facts of one account, laid out once in the constructor from the asset it
 * is given. Each fact goes through addLine, which both creates the row and records its text for
 * lines(). Optional facts are left out when empty, and Delete closes the sheet before handing over
 * to the caller's callback.
 */
#include "ui/asset/detail/asset_info_sheet.h"

#include "generated/s.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_info_sheet_impl {

// Only these two stypes can show the bank line.
bool isBankCard(const Asset& a) { return a.stype == 12 || a.stype == 21; }

} // namespace asset_info_sheet_impl

AssetInfoSheet::AssetInfoSheet(const Asset& asset, std::function<void()> onDelete, QWidget* parent)
    : BasePage(parent), _asset(asset) {
    setObjectName(QStringLiteral("assetInfoSheet"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    setAccessibleName(s.asset_detail_title());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, metrics::space::l);
    col->setSpacing(0);

    // The button's callback checks this guarded pointer, so a tap handled after the sheet is
    // destroyed does nothing.
    QPointer<AssetInfoSheet> self(this);
    auto* remove = ZVAlertButton::small(s.common_delete(), [self, onDelete] {
        if (!self) return;
        // The sheet is told to close before onDelete runs, so the callback must not count on it
        // still being open.
        closeSheetOf(self);
        if (onDelete) onDelete();
    });
    remove->setObjectName(QStringLiteral("assetInfoDelete"));
    _delete = remove;
    col->addWidget(new SheetTitleWidget({.title = s.asset_detail_title(), .actions = {{.view = remove}}}));

    const std::optional<AssetExtra>& extra = asset.extra;
    if (asset_info_sheet_impl::isBankCard(asset) && extra && extra->bank && !extra->bank->isEmpty())
        col->addWidget(addLine(s.common_bank(), *extra->bank));
    // Tests presence, not value, so an opening amount of 0 still gets its line.
    if (extra && extra->initmoney)
        col->addWidget(
            addLine(s.asset_init_value(), CurrencyHelper::getAssetMoneyFormat(*extra->initmoney, asset.currency)));
    col->addWidget(addLine(s.common_create_time(), date_utils::time2Date(asset.createtime)));
    col->addWidget(addLine(s.account_in_count(), asset.incount == 1 ? s.common_yes() : s.common_no()));
    if (asset.remark && !asset.remark->isEmpty()) {
        // Copied so that the tap handler owns its text; the asset reference ends with the
        // constructor's call. Without a remark, _remark stays null.
        const QString remark = *asset.remark;
        _remark = addLine(s.remark(), remark, [remark] { functions::copyToClipboard(remark); });
        col->addWidget(_remark);
    }
    // Takes up the spare height, keeping the lines packed at the top.
    col->addStretch(1);
}

void AssetInfoSheet::open(const QWidget* context, const Asset& asset, std::function<void()> onDelete) {
    // The factory captures copies, so it does not depend on how long the caller's asset lives.
    openSheet(context, [asset, onDelete] { return new AssetInfoSheet(asset, onDelete); });
}

void AssetInfoSheet::onStart() { setFocus(Qt::OtherFocusReason); }

// Records the text in call order, so calls must follow the order of the layout for lines() to read
// top to bottom. The returned row has no parent until the caller adds it to the layout.
QWidget* AssetInfoSheet::addLine(const QString& title, const QString& value, std::function<void()> onTap) {
    _lines.append({title, value});
    auto* line = new ZVTapRow;
    line->setObjectName(QStringLiteral("assetInfoLine"));
    line->setAccessibleName(title + QStringLiteral(": ") + value);
    line->setBackground(QColor(Qt::transparent));
    if (onTap) line->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::m);
    row->addWidget(themedLabel(title, textformat::body, false));
    QLabel* v = themedLabel(value, textformat::body, true);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without text interaction the label leaves mouse presses to the row, which is what lets a tap
    // on the remark's text copy it.
    v->setTextInteractionFlags(Qt::NoTextInteraction);
    row->addWidget(v, 1);
    return line;
}
