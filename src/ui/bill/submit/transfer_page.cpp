/*
 * Draws the Transfer tab and hands every tap to a logic object, which keeps the two accounts in
 * providers shared with the entry page. The widget stores no account itself: when something
 * changes, the logic calls back into rebuild(), which drops the whole body and builds a new one
 * from the logic's present answers. The constructor wires these callbacks and draws once. The
 * starting accounts are loaded later, one turn of the event loop after onStart().
 */
#include "ui/bill/submit/transfer_page.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace transfer_page_impl {

constexpr int kBoxWidth = metrics::size::dialogWidth;

// Detached because nobody waits for the answer: the dialog has a single button and no result to
// act on.
void showTips(const QWidget* ctx) {
    detach(platform_utils::showDialogReact(ctx, S::of().common_tips(), S::of().transfer_huankuan_tips(),
                                           {.confirmText = S::of().common_i_see(), .withCancel = false}),
           "repayment tips");
}

// The window width is read when a box is built, so a box keeps its width until the next rebuild().
// On a narrow window the box leaves one xl margin on either side.
int boxWidth(const QWidget* page) {
    return std::min(kBoxWidth, Responsive::windowSize(page).width() - 2 * metrics::space::xl);
}

} // namespace transfer_page_impl

TransferPage::TransferPage(SubmitBillPresenter& page, TransferPageLogic::Args args, QWidget* parent)
    : BasePage(parent) {
    // Both hooks are set here and replace whatever the caller put in these two fields; onRepayment
    // stays as passed. The logic holds references to the presenter's providers, so the presenter
    // must outlive this page.
    QPointer<TransferPage> self(this);
    args.rebuild = [self] {
        if (self) self->rebuild();
    };
    args.showTips = [self] {
        if (self) transfer_page_impl::showTips(self.data());
    };
    _logic = std::make_unique<TransferPageLogic>(page.outAssetProvider(), page.inAssetProvider(), std::move(args));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    rebuild();
}

void TransferPage::onStart() {
    QPointer<TransferPage> self(this);
    // Loading can trigger a rebuild and the repayment tip dialog, so it waits until the present
    // call chain has ended.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_logic->start();
    });
}

// Without an account the box shows the side's prompt as its name and a zero amount, both in the
// hint colour.
QWidget* TransferPage::accountBox(const std::optional<Asset>& asset, bool transferOut) {
    const S& s = S::of();
    const TextFormat moneyFormat = asset ? textformat::body.bold() : textformat::body.bold().in(TextColor::Hint);
    QLabel* money =
        themedLabel(CurrencyHelper::getAssetSign(asset.has_value(), asset ? asset->currency : std::nullopt) +
                        date_utils::formatMoney(asset ? asset->getMoneyWithInstalment() : 0.0),
                    moneyFormat, false);
    const QString name = asset ? asset->name : transferOut ? s.from_asset() : s.target_asset();
    auto* title = new ElidedLabel(name);
    bindText(title, asset ? textformat::title : textformat::title.in(TextColor::Hint));
    QPointer<TransferPage> self(this);
    auto* tile = new ZVListTile({.leading = new AssetIconWidget(asset, 32),
                                 .trailing = money,
                                 .titleWidget = title,
                                 .onTap = [self, transferOut] {
                                     if (self) self->showChooseAssetSheet(transferOut);
                                 }});
    tile->setAccessibleName(name);
    tile->setFixedWidth(transfer_page_impl::boxWidth(this));
    return tile;
}

void TransferPage::rebuild() {
    // The tap that led here may come from a switch or row inside the old body, so the body is
    // deleted only after that handler has returned. It is hidden and taken out of the layout at
    // once, or old and new would show together until then.
    if (_body) {
        _body->hide();
        _col->removeWidget(_body);
        _body->deleteLater();
    }
    _body = new QWidget(this);
    auto* col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::s);
    col->addStretch(1);
    col->addWidget(accountBox(_logic->outAsset(), true), 0, Qt::AlignHCenter);
    QPointer<TransferPage> self(this);
    QWidget* swap = ZVAppBar::buildSimpleBarAction(
        this,
        [self] {
            if (self) self->_logic->switchAsset();
        },
        {.iconAsset = QStringLiteral("ic_switch_account.png"), .tooltips = S::of().transfer_choose_in_asset()});
    col->addWidget(swap, 0, Qt::AlignHCenter);
    col->addWidget(accountBox(_logic->inAsset(), false), 0, Qt::AlignHCenter);
    // The row depends on the transfer-in account and, for an edit or copy, on the bill's type, so
    // it can come and go with each rebuild.
    if (_logic->offered()) {
        // The switch's new value is ignored because the logic flips its own flag. The row's tap
        // does the same, and the rebuild that follows creates a switch with the resulting value.
        auto* sw = new ZVSwitchWidget({.value = _logic->repaymentOn(), .onChanged = [self](bool) {
                                           if (self) self->_logic->toggleIsHuanKuan();
                                       }});
        sw->setAccessibleName(S::of().transfer_mark_as_huankuan());
        auto* row = new ZVListTile({.title = S::of().transfer_mark_as_huankuan(),
                                    .subTitle = S::of().transfer_mark_as_huankuan_hint(),
                                    .trailing = sw,
                                    .onTap = [self] {
                                        if (self) self->_logic->toggleIsHuanKuan();
                                    }});
        row->setFixedWidth(transfer_page_impl::boxWidth(this));
        col->addWidget(row, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    _col->addWidget(_body);
}

void TransferPage::showChooseAssetSheet(bool transferOut) {
    QPointer<TransferPage> self(this);
    // The choose callback needs the route's id, but openSheet() returns it only after receiving
    // the builder. The shared int bridges this: it is 0 at first and holds the real id by the time
    // an account is tapped.
    auto routeId = std::make_shared<int>(0);
    *routeId = openSheet(this, [self, transferOut, routeId]() -> QWidget* {
        return new ChooseAssetSheetWidget(
            {.onChoose =
                 [self, transferOut, routeId](const std::optional<Asset>& a) {
                     if (!self) return;
                     // The picker is closed before the account is set, since setting it may raise
                     // a toast or the repayment tip.
                     if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
                     // Choosing no account only closes the picker; the side keeps the account it
                     // had.
                     if (a) self->_logic->onSetAsset(a, transferOut);
                 },
             .title = transferOut ? S::of().transfer_choose_out_asset() : S::of().transfer_choose_in_asset()});
    });
}
