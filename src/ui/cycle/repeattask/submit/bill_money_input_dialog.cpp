/*
 * Builds the rows that the bill type calls for, binds them to shared text controllers and leaves
 * the checking to bill_money_input::confirm. The constructor turns the caller's options into
 * starting texts, and later edits live in the controllers and in _chosen until onConfirm reads
 * them together. The currency callback runs before the result is looked at, so it can reach the
 * caller while the dialog stays open on a refusal. An accepted result goes to the caller first,
 * and after that the dialog's route is closed.
 */
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"

#include "core/api_configs.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace bill_money_input_dialog_impl {

constexpr int kDialogMoneyLength = 12;

// The controller is shared with the dialog, so typed text can be read from it without asking the
// widget. The inner line edit is tested for null before it is right-aligned and named.
OptionEditItem* dialogMoneyItem(const QString& title, const std::shared_ptr<TextEditingController>& c) {
    auto* item = new OptionEditItem({.title = title,
                                     .controller = c,
                                     .maxLength = kDialogMoneyLength,
                                     .isNumber = true,
                                     .hint = ZVMoneyFormatter::getEmptyMoneyHint(),
                                     .maxLines = 1});
    item->setAccessibleName(title);
    if (QLineEdit* line = item->lineEdit()) {
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->setAccessibleName(title);
    }
    return item;
}

} // namespace bill_money_input_dialog_impl

using namespace bill_money_input_dialog_impl;

// Which rows exist follows from fieldsOf: type 1 gets the total alone, types 2 and 3 add coupon
// and fee, other types add the coupon. Items that are not built stay null, and feeField() and
// couponField() depend on that.
BillMoneyInputDialog::BillMoneyInputDialog(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _fields(bill_money_input::fieldsOf(_o.billType)) {
    setObjectName(QStringLiteral("billMoneyInputDialog"));
    const S& s = S::of();
    // The signed fee is split by its sign: -5 on a type 2 bill fills the coupon with 5 and leaves
    // the fee empty, while 5 does the reverse.
    const bill_money_input::Texts texts = bill_money_input::initialTexts(_o.billType, _o.total, _o.signedFee);
    _total = std::make_shared<TextEditingController>(texts.total);
    _fee = std::make_shared<TextEditingController>(texts.fee);
    _coupon = std::make_shared<TextEditingController>(texts.coupon);
    // The row shows the base currency when the caller gave none, but onConfirm compares against an
    // empty string in that case, so the fallback counts as a change.
    _chosen = _o.currency.value_or(UserApiConfigs::getBaseCurrency());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::s);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(metrics::space::hair);
    titles->addWidget(themedLabel(s.money_input_dialog_title(), textformat::title.bold(), false));
    if (_fields.subtitle) titles->addWidget(themedLabel(s.money_input_dialog_sub_title(), textformat::caption));
    head->addLayout(titles, 1);
    // The button, sheet and row callbacks below hold this guarded pointer, which turns null when
    // the dialog is destroyed, and they test it before use.
    QPointer<BillMoneyInputDialog> self(this);
    QWidget* help =
        ZVAppBar::buildSimpleBarAction(this,
                                       [self] {
                                           if (self) self->openTips();
                                       },
                                       {.icon = QStringLiteral("help_outline"), .tooltips = s.common_tips()});
    help->setObjectName(QStringLiteral("moneyInputHelp"));
    head->addWidget(help, 0, Qt::AlignTop);
    col->addLayout(head);

    col->addWidget(new DividerLine(QStringLiteral("moneyInputDivider")));
    _totalItem = dialogMoneyItem(s.total_amount(), _total);
    _totalItem->setObjectName(QStringLiteral("moneyInputTotal"));
    col->addWidget(_totalItem);
    if (_fields.coupon) {
        col->addWidget(new DividerLine(QStringLiteral("moneyInputDivider")));
        _couponItem = dialogMoneyItem(s.coupon(), _coupon);
        _couponItem->setObjectName(QStringLiteral("moneyInputCoupon"));
        col->addWidget(_couponItem);
    }
    if (_fields.fee) {
        col->addWidget(new DividerLine(QStringLiteral("moneyInputDivider")));
        _feeItem = dialogMoneyItem(s.fee(), _fee);
        _feeItem->setObjectName(QStringLiteral("moneyInputFee"));
        col->addWidget(_feeItem);
    }
    // A fee and a coupon exclude each other.
    if (_fields.coupon && _fields.fee) {
        // The test for an amount above 0 stops the two handlers from chasing each other: typing 3
        // as a fee empties the coupon, and the emptied coupon is no amount, so it leaves the fee
        // alone.
        connect(_fee.get(), &TextEditingController::textChanged, this, [this](const QString& t) {
            if (ZVMoneyFormatter::string2Double(t.trimmed(), 0.0) > 0) _coupon->clear();
        });
        connect(_coupon.get(), &TextEditingController::textChanged, this, [this](const QString& t) {
            if (ZVMoneyFormatter::string2Double(t.trimmed(), 0.0) > 0) _fee->clear();
        });
    }
    // The row needs both the caller's request and the user's multi-currency setting. Without it
    // _currencyValue stays null, which chooseCurrency checks.
    if (_o.showCurrency && UserApiConfigs::isMultiCurrencyOpen()) {
        col->addWidget(new DividerLine(QStringLiteral("moneyInputDivider")));
        _currencyValue = themedLabel(_chosen, textformat::body.in(TextColor::Accent), false);
        auto* row = new OptionItem(s.asset_currency(), _currencyValue, {.onTap = [self] {
                                       if (!self) return;
                                       SelectedCurrencyListSheet::open(self, QStringLiteral("选择币种"),
                                                                       [self](const Currency& c) {
                                                                           // Choosing changes the dialog's own state; the
                                                                           // caller hears of it when onConfirm runs.
                                                                           if (self) self->chooseCurrency(c.symbol);
                                                                       });
                                   }});
        row->setObjectName(QStringLiteral("moneyInputCurrency"));
        row->setAccessibleName(s.asset_currency());
        _currencyRow = row;
        col->addWidget(row);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space::m);
    auto* cancel = new ZVButtonCommon({.text = s.common_cancel(),
                                       .onPressed =
                                           [self] {
                                               if (self) self->close();
                                           },
                                       .textColor = AppTheme::current().hintColor,
                                       .backgroundColor = AppTheme::current().canvasColor});
    cancel->setObjectName(QStringLiteral("moneyInputCancel"));
    buttons->addWidget(cancel, 1);
    auto* confirm = new ZVSecondaryButton(s.common_confirm(), [self] {
        if (self) self->onConfirm();
    });
    confirm->setObjectName(QStringLiteral("moneyInputConfirm"));
    _confirm = confirm;
    buttons->addWidget(confirm, 1);
    col->addSpacing(metrics::space::s);
    col->addLayout(buttons);

    // Return in a field moves on (or leaves the last one); it never confirms.
    QList<QLineEdit*> order{totalField(), couponField(), feeField()};
    // Absent fields come back as null and must go before the loop connects to them. A type 0 bill
    // leaves total and coupon: Return in the total moves to the coupon, and Return in the coupon
    // drops the focus.
    order.removeAll(nullptr);
    for (int i = 0; i < order.size(); ++i) {
        QLineEdit* next = i + 1 < order.size() ? order[i + 1] : nullptr;
        connect(order[i], &QLineEdit::returnPressed, this, [next, line = order[i]] {
            if (next)
                next->setFocus();
            else
                line->clearFocus();
        });
    }
}

BillMoneyInputDialog::~BillMoneyInputDialog() = default;

// The content is created without a parent and handed to the ZVDialogReact, the ancestor that
// close() later searches for. The total gets the focus after the dialog has been put on show.
BillMoneyInputDialog* BillMoneyInputDialog::show(const QWidget* context, Options o) {
    auto* content = new BillMoneyInputDialog(std::move(o));
    auto* dialog = new ZVDialogReact({.content = content});
    showZVDialog(context, dialog);
    if (QLineEdit* total = content->totalField()) total->setFocus();
    return content;
}

// No null check on the item here: the total row is built for every bill type, unlike the two
// below.
QLineEdit* BillMoneyInputDialog::totalField() const { return _totalItem->lineEdit(); }
QLineEdit* BillMoneyInputDialog::feeField() const { return _feeItem ? _feeItem->lineEdit() : nullptr; }
QLineEdit* BillMoneyInputDialog::couponField() const { return _couponItem ? _couponItem->lineEdit() : nullptr; }

// Stores the code even when no currency row was built, since onConfirm reads _chosen and not the
// label.
void BillMoneyInputDialog::chooseCurrency(const QString& code) {
    _chosen = code;
    if (_currencyValue) _currencyValue->setText(code);
}

void BillMoneyInputDialog::onConfirm() {
    // With showCurrency off this is false whatever _chosen holds, so the base currency fallback is
    // not reported to a caller that did not ask for a currency.
    const bool changed = _o.showCurrency && _chosen != _o.currency.value_or(QString());
    const bill_money_input::Outcome out =
        bill_money_input::confirm(_o.billType, {_total->text(), _fee->text(), _coupon->text()}, changed);
    // Runs ahead of the refusal check on purpose of order: a fee above the total is refused, yet a
    // changed currency is still reported. A refused total carries false here, so nothing is
    // reported then.
    if (out.reportCurrency && _o.onCurrencyChange) _o.onCurrencyChange(_chosen);
    if (const auto* refusal = std::get_if<bill_money_input::Refusal>(&out.result)) {
        functions::toast(refusal->toast);
        // The focus goes to the field that caused the refusal. A refused total carries Focus::None
        // and leaves the focus where it was.
        if (refusal->focus == bill_money_input::Focus::Fee && feeField()) feeField()->setFocus();
        if (refusal->focus == bill_money_input::Focus::Coupon && couponField()) couponField()->setFocus();
        return;
    }
    const auto accepted = std::get<bill_money_input::Accepted>(out.result);
    // The caller's callback may destroy this dialog, so the pointer is taken before the call and
    // tested again before close().
    QPointer<BillMoneyInputDialog> self(this);
    if (_o.onConfirm) _o.onConfirm({accepted.total, accepted.signedFee});
    if (self) close();
}

void BillMoneyInputDialog::openTips() {
    // The type is copied so that the sheet's builder does not have to reach back into the dialog.
    const int type = _o.billType;
    openSheet(this, [type] {
        const S& s = S::of();
        // Types 2 and 3 get the transfer wording and example for the coupon; other types get the
        // spending one. The fee entry is listed for every type, even where the dialog has no fee
        // row.
        const bool transfer = type == 2 || type == 3;
        TileTipsListSheet::Options o;
        o.title = s.common_tips();
        o.confirmText = s.common_i_see();
        o.items = {{s.fee(), s.fee_for_transfer_hint() + QLatin1Char('\n') + s.fee_for_transfer_eg(),
                    ServerHostConfig::getResUrl(QStringLiteral("ic_fee.svg"))},
                   {s.coupon(),
                    transfer ? s.coupon_hint_transfer() + QLatin1Char('\n') + s.coupon_eg_2()
                             : s.coupon_hint_spend() + QLatin1Char('\n') + s.coupon_eg_1(),
                    ServerHostConfig::getResUrl(QStringLiteral("ic_coupon.svg"))}};
        return new TileTipsListSheet(o);
    });
}

// The route belongs to the surrounding ZVDialogReact, so the parents are climbed until one is
// found. If the climb runs out, the widget itself is passed to the navigator, and without a
// navigator nothing happens.
void BillMoneyInputDialog::close() {
    QWidget* dialog = parentWidget() ? parentWidget() : this;
    while (dialog && !qobject_cast<ZVDialogReact*>(dialog))
        dialog = dialog->parentWidget();
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(dialog ? dialog : this);
}
