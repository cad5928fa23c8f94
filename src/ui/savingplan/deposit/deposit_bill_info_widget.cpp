/*
 * Lets a deposit carry an optional transfer bill: it shows either the button that adds one or the
 * group of rows that describes it. Picks of book, accounts and tags end up in the presenter's
 * billInfo, and repaintRows rebuilds the book and account texts from there, so those labels hold
 * no state of their own. Pictures are the exception: they stay in the image panel until
 * collectImages copies their keys. Before a save the owner calls checkBillInfo, which may open the
 * currency dialog and refuse, and once it passes, collectImages.
 */
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_option_item.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace deposit_bill_info_widget_impl {

void billInfoCloseRoute(const QWidget* w, int id) {
    if (Navigator* nav = Navigator::of(w)) nav->closeRoute(id);
}

} // namespace deposit_bill_info_widget_impl

using namespace deposit_bill_info_widget_impl;

DepositBillInfoWidget::DepositBillInfoWidget(SavingPlanDepositPresenter* state,
                                             std::function<void(const CurrencyValues&)> onCurrencyChanged,
                                             QWidget* parent)
    : QWidget(parent), _state(state), _onCurrencyChanged(std::move(onCurrencyChanged)) {
    setObjectName(QStringLiteral("depositBillInfo"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Callbacks below hold this guarded pointer, which turns null when the widget is destroyed, so
    // one that fires late does nothing.
    QPointer<DepositBillInfoWidget> self(this);
    auto* add = new ZVSecondaryButton(s.saving_plan_add_bill_button(), [self] {
        if (self) self->switchAddBill();
    });
    add->setObjectName(QStringLiteral("depositAddBill"));
    _addButton = add;
    col->addWidget(add);

    _group = new QWidget;
    _group->setObjectName(QStringLiteral("depositBillGroup"));
    auto* v = new QVBoxLayout(_group);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(metrics::space::xs, 0, 0, metrics::space::xs);
    head->setSpacing(metrics::space::xs);
    head->addWidget(themedLabel(s.saving_plan_deposit_bill_group(), textformat::body.bold(), false));
    QWidget* help =
        ZVAppBar::buildSimpleBarAction(this,
                                       [self] {
                                           if (self) self->showGuide();
                                       },
                                       {.icon = QStringLiteral("help_outline"), .tooltips = s.common_help()});
    help->setObjectName(QStringLiteral("depositBillHelp"));
    head->addWidget(help);
    head->addStretch(1);
    QWidget* close = ZVAppBar::buildSimpleBarAction(this,
                                                    [self] {
                                                        if (self) self->switchAddBill();
                                                    },
                                                    {.icon = QStringLiteral("close"), .tooltips = s.common_close()});
    close->setObjectName(QStringLiteral("depositBillClose"));
    head->addWidget(close);
    v->addLayout(head);
    addRow(v, QStringLiteral("book"), s.book(), [self] {
        if (self) self->chooseBook();
    });
    addRow(v, QStringLiteral("out"), s.repeattask_from_account(), [self] {
        if (self) self->chooseAsset(true);
    });
    addRow(v, QStringLiteral("in"), s.repeattask_target_account(), [self] {
        if (self) self->chooseAsset(false);
    });
    if (UserApiConfigs::isTagEnabled()) {
        auto* tags = new SelectTagsListTile({.tags = _state->billInfo.tags, .onChange = [self](const QList<Tag>& t) {
                                                 if (!self) return;
                                                 self->hideKeyboard();
                                                 self->_state->billInfo.tags = t;
                                             }});
        tags->setObjectName(QStringLiteral("depositTags"));
        v->addWidget(tags);
    }
    // The panel is created even when bill images are off, because collectImages reads it
    // regardless. Only the row that toggles it depends on the setting, so with images off it stays
    // hidden.
    _images = new ImagePanelWidget({});
    _images->setObjectName(QStringLiteral("depositImages"));
    if (UserApiConfigs::isBillImageOpen()) {
        auto* box = new QWidget;
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->addWidget(ImagePanelWidget::buildImageIndicator(this, _images, false));
        auto* imagesRow = new OptionItem(s.bill_image_title(), box, {.onTap = [self] {
                                             if (!self) return;
                                             self->hideKeyboard();
                                             self->_images->setVisible(!self->_images->isVisible());
                                         }});
        imagesRow->setObjectName(QStringLiteral("depositRow_images"));
        imagesRow->setAccessibleName(s.bill_image_title());
        v->addWidget(imagesRow);
    }
    v->addWidget(_images);
    _images->setVisible(false);
    col->addWidget(_group);
    // The direct repaintRows call sets the starting visibility of button and group; later ones
    // follow the presenter's signal.
    connect(_state, &SavingPlanDepositPresenter::changed, this, [this] { repaintRows(); });
    repaintRows();
}

// Adds a row whose value label can be found by name afterwards. valueWithArrow fills the value
// pointer while the row's arguments are evaluated, so the label can be used only after the row is
// built.
OptionItem* DepositBillInfoWidget::addRow(QVBoxLayout* v, const QString& name, const QString& title,
                                          std::function<void()> onTap) {
    QLabel* value = nullptr;
    auto* row = new OptionItem(title, page_parts::valueWithArrow(value, textformat::body.in(TextColor::Accent)),
                               {.onTap = std::move(onTap)});
    row->setObjectName(QStringLiteral("depositRow_") + name);
    row->setAccessibleName(title);
    // Names may contain markup characters; plain text shows them as they are.
    value->setTextFormat(Qt::PlainText);
    // The same name keys both maps and forms the object name, so it must be unique; inserting a
    // name twice would replace the first entry.
    _rows.insert(name, row);
    _values.insert(name, value);
    v->addWidget(row);
    return row;
}

OptionItem* DepositBillInfoWidget::row(const QString& name) const { return _rows.value(name); }

void DepositBillInfoWidget::repaintRows() {
    const S& s = S::of();
    const SavingPlanDepositBillInfo& b = _state->billInfo;
    _addButton->setVisible(!_state->addBill);
    _group->setVisible(_state->addBill);
    // Missing values show the select prompt in the hint colour; the colour is bound again on each
    // call, so a row returns to accent once a value is chosen.
    auto set = [this](const QString& name, const QString& text, bool missing) {
        QLabel* l = _values.value(name);
        if (!l) return;
        l->setText(missing ? S::of().common_to_select() : text);
        bindText(l, textformat::body.in(missing ? TextColor::Hint : TextColor::Accent));
    };
    // The book row works out its own placeholder and passes missing as false, so its prompt keeps
    // the accent colour, unlike the account rows.
    const QString bookName = b.book.name.value_or(QString());
    set(QStringLiteral("book"), bookName.isEmpty() ? s.common_to_select() : bookName, false);
    // With several currencies on, the sign follows the name, for example Cash($); an absent
    // account gives an empty text, which set replaces with the prompt.
    auto accountText = [](const std::optional<Asset>& a) {
        if (!a) return QString();
        QString t = a->name;
        if (UserApiConfigs::isMultiCurrencyOpen())
            t += QLatin1Char('(') + CurrencyHelper::getCurrencySign(a->currencyOrBase()) + QLatin1Char(')');
        return t;
    };
    set(QStringLiteral("out"), accountText(b.outAsset), !b.outAsset);
    set(QStringLiteral("in"), accountText(b.inAsset), !b.inAsset);
}

void DepositBillInfoWidget::hideKeyboard() {
    if (QWidget* f = focusWidget()) f->clearFocus();
}

// Turns the bill on or off in the presenter, whose result also decides whether the guide is shown
// this time. The control that was tapped, the add button or the close action, belongs to the half
// that gets hidden, so focus moves to the half that stays on screen.
void DepositBillInfoWidget::switchAddBill() {
    hideKeyboard();
    if (_state->switchAddBill()) showGuide();
    if (_state->addBill) {
        if (OptionItem* book = row(QStringLiteral("book"))) book->setFocus();
    } else {
        _addButton->setFocus();
    }
}

void DepositBillInfoWidget::showGuide() {
    const S& s = S::of();
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = s.common_i_see();
    detach(platform_utils::showDialogReact(this, s.saving_plan_deposit_bill_group(),
                                           s.saving_plan_deposit_bill_generate_guide(), o),
           QStringLiteral("deposit bill guide"));
}

void DepositBillInfoWidget::chooseBook() {
    hideKeyboard();
    QPointer<DepositBillInfoWidget> self(this);
    ChooseBookSheet::open(this, {.title = S::of().title_choose_book(),
                                 .filter = -1,
                                 .initialSelectedId = _state->billInfo.book.bookid,
                                 .onSelect = [self](const Book& b, QWidget* sheet) {
                                     // The sheet closes even when this widget is already gone,
                                     // which is why this comes before the self check.
                                     if (sheet)
                                         if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                     if (!self) return;
                                     // billInfo is written directly here, which emits no signal,
                                     // so the rows are repainted by hand.
                                     self->_state->billInfo.book = b;
                                     self->repaintRows();
                                 }});
}

void DepositBillInfoWidget::chooseAsset(bool isOut) {
    hideKeyboard();
    const S& s = S::of();
    QPointer<DepositBillInfoWidget> self(this);
    // openSheet returns the route id only after the callback has been set up, so both share this
    // holder and the id is read when a pick is made.
    auto route = std::make_shared<int>(0);
    const QString title = isOut ? s.repeattask_from_account() : s.repeattask_target_account();
    *route = openSheet(this, [self, route, title, isOut] {
        // canChooseNull lets the user pick no account; the empty choice then goes through
        // takeAsset like any other.
        return new ChooseAssetSheetWidget({.onChoose =
                                               [self, route, isOut](const std::optional<Asset>& a) {
                                                   if (!self) return;
                                                   billInfoCloseRoute(self, *route);
                                                   self->takeAsset(isOut, a);
                                               },
                                           .title = title,
                                           .filter = {.canChooseNull = true}});
    });
}

// The presenter applies its own account rules and reports the outcome; this method turns it into a
// message. A true result from chooseOut and TakenClearedDebit from chooseIn both bring up the
// same-account toast, while WrongCurrency opens a dialog. Nothing here repaints the rows: they
// rely on the presenter's changed signal.
void DepositBillInfoWidget::takeAsset(bool isOut, const std::optional<Asset>& asset) {
    const S& s = S::of();
    if (isOut) {
        if (_state->chooseOut(asset)) functions::toast(s.repeattask_account_error_same());
        return;
    }
    switch (_state->chooseIn(asset)) {
    case SavingPlanDepositPresenter::InPick::WrongCurrency: {
        platform_utils::DialogReactOptions o;
        o.withCancel = false;
        o.confirmText = s.common_i_see();
        detach(platform_utils::showDialogReact(this, s.common_tips(), s.saving_plan_in_asset_currency_wrong(), o),
               QStringLiteral("deposit account currency"));
        break;
    }
    case SavingPlanDepositPresenter::InPick::TakenClearedDebit:
        functions::toast(s.repeattask_account_error_same());
        break;
    case SavingPlanDepositPresenter::InPick::Taken: break;
    }
}

// Replaces the former list with the panel's present keys, so pictures added later are missed until
// it runs again; call it right before saving.
void DepositBillInfoWidget::collectImages() { _state->billInfo.images = _images->getImageKeys(); }

bool DepositBillInfoWidget::checkBillInfo(double amount) {
    switch (_state->checkBillInfo(amount)) {
    case SavingPlanDepositPresenter::Check::Ok: return true;
    case SavingPlanDepositPresenter::Check::MissingAccount:
        functions::toast(S::of().saving_plan_deposit_asset_empty());
        return false;
    case SavingPlanDepositPresenter::Check::NeedConvert: break;
    }
    // Only NeedConvert gets here. The dialog's answer arrives later through onConfirm, so this
    // call returns false in any case. Confirming does not resume the save; the user has to save
    // again, and the check then runs anew.
    hideKeyboard();
    QPointer<DepositBillInfoWidget> self(this);
    CurrencyConvertDialog::open(this, {.billType = 2,
                                       .account = _state->billInfo.outAsset,
                                       .values = _state->convertValues(amount),
                                       .onConfirm = [self](const CurrencyValues& v) {
                                           if (!self) return;
                                           // The presenter takes the values first, because the
                                           // page's callback reads amountText back from it.
                                           self->_state->onCurrencyConfirmed(v);
                                           if (self->_onCurrencyChanged) self->_onCurrencyChanged(v);
                                       }});
    return false;
}
