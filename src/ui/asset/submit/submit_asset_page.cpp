/*
 * Builds the form that creates or edits an account and keeps it in step with the presenter's
 * SubmitAssetState. Name, remark and balance are made once and write to the state as the user
 * types; the other rows live in three box layouts that rebuild empties and refills from the state.
 * A tap on such a row can open a sheet or dialog, whose answer is written to the state and
 * followed by rebuild, or handed to a presenter method. The presenter calls back through the
 * ISubmitAssetView methods. Callbacks given to sheets and dialogs hold the page in a QPointer,
 * since they may outlast it.
 */
#include "ui/asset/submit/submit_asset_page.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "responsive/responsive.h"
#include "ui/asset/assettype/choose_asset_type_sheet.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/submit/set_credit_sheets.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/datepicker/choose_date_sheet.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/input_clear_button.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace submit_asset_page_impl {

// Passed as the balance field's maxLength, so it bounds the length of the text, not the amount.
constexpr int kMoneyMax = 12;

// Empties a box so that rebuild can fill it again. Rows must be added as widgets: for a nested
// layout just the layout would be deleted, and its widgets would stay on the page.
void clear(QVBoxLayout* box) {
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because deleteLater waits for the event loop, and the old row would
            // otherwise show beside its replacement. A direct delete would not do: rebuild can run
            // from a row's own clear button, whose click handler is still on the stack.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting the item does not delete
        // its widget.
        delete item;
    }
}

} // namespace submit_asset_page_impl

// The presenter is created first, with this page as its view, because the whole form is filled
// from its state. The order of the layouts added to the form is the order on screen: type box,
// name, remark, limit box, balance, rest box, save button. rowTitles repeats that order by hand,
// so a moved row has to be moved there too.
SubmitAssetCommonWidget::SubmitAssetCommonWidget(Args a, QWidget* parent)
    : BasePage(parent), _presenter(new SubmitAssetPresenter(this, a.assetType, a.bank, a.editAsset, this)) {
    setObjectName(QStringLiteral("submitAssetPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    SubmitAssetState& st = _presenter->state();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    ZVAppBar* bar = app_theme::buildAppBar(_presenter->title());
    _bar = bar;
    col->addWidget(bar);
    auto* scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    form->setSpacing(0);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    _typeBox = new QVBoxLayout;
    _typeBox->setSpacing(0);
    form->addLayout(_typeBox);

    QPointer<SubmitAssetCommonWidget> self(this);
    // The controllers start with the state's texts and are connected afterwards, so filling the
    // form does not write back to the state. From then on each edit goes straight into the state,
    // and no separate step collects the fields before a save.
    _nameText = std::make_shared<TextEditingController>(st.name);
    _remarkText = std::make_shared<TextEditingController>(st.remark);
    _balanceText = std::make_shared<TextEditingController>(st.balanceText);
    connect(_nameText.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _presenter->state().name = t; });
    connect(_remarkText.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _presenter->state().remark = t; });
    connect(_balanceText.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _presenter->state().balanceText = t; });
    _name = new OptionEditItem({.title = s.asset_submit_name(),
                                .controller = _nameText,
                                .maxLength = SubmitAssetPresenter::kNameMax,
                                .hint = s.common_click_to_input(),
                                .onSubmitted = [self](const QString&) {
                                    // _remark is still null while this item is built; it is read
                                    // when the user submits the name, by which time the
                                    // constructor has set it.
                                    if (self) self->_remark->field()->setFocus(Qt::TabFocusReason);
                                }});
    _name->setObjectName(QStringLiteral("assetName"));
    form->addWidget(_name);
    // The page's focus is the name field's: typing goes there as the editor opens.
    setFocusProxy(_name->field());
    _remark = new OptionEditItem({.title = s.remark_not_must(),
                                  .controller = _remarkText,
                                  .maxLength = SubmitAssetPresenter::kRemarkMax,
                                  .maxLines = 4});
    _remark->setObjectName(QStringLiteral("assetRemark"));
    form->addWidget(_remark);

    _limitBox = new QVBoxLayout;
    _limitBox->setSpacing(0);
    form->addLayout(_limitBox);

    // The subtitle is given as an empty string instead of being left out, since rebuild later
    // writes the debt hint into this label or clears it, depending on the account type.
    _balance = new OptionEditItem({.title = s.account_money(),
                                   .subTitle = QString(),
                                   .controller = _balanceText,
                                   .maxLength = submit_asset_page_impl::kMoneyMax,
                                   .isNumber = true,
                                   .hint = ZVMoneyFormatter::getEmptyMoneyHint()});
    _balance->setObjectName(QStringLiteral("assetBalance"));
    _balance->subTitleLabel()->setWordWrap(true);
    form->addWidget(_balance);

    _restBox = new QVBoxLayout;
    _restBox->setSpacing(0);
    form->addLayout(_restBox);

    form->addSpacing(metrics::space::xl);
    // The save is a coroutine that nobody here waits for, so it is detached under a name. Its
    // progress comes back through the state: rebuild turns st.saving into the button's loading
    // look.
    _save = new ProcessButton(s.common_save(), [self] {
        if (self) detach(self->_presenter->save(), "save asset");
    });
    _save->setObjectName(QStringLiteral("assetSave"));
    form->addWidget(_save);
    form->addStretch(1);
    // Comes last because rebuild uses the boxes, the balance item, the app bar and the save button
    // without checking most of them for null.
    rebuild();
}

SubmitAssetCommonWidget::~SubmitAssetCommonWidget() = default;

// On desktop the sheet gets a factory that builds the editor from a copy of the arguments;
// elsewhere the page is built right here and handed to the navigator.
void SubmitAssetCommonWidget::show(const QWidget* context, Args a) {
    if (Responsive::isDesktop(context)) {
        openSheet(context, [a] { return new SubmitAssetCommonWidget(a); }, {.showAsDialog = true});
        return;
    }
    gotoPage(context, new SubmitAssetCommonWidget(a));
}

void SubmitAssetCommonWidget::onStart() {
    _name->field()->setFocus(Qt::OtherFocusReason);
    QPointer<SubmitAssetCommonWidget> self(this);
    // The zero timer puts this off until control is back in the event loop, after the start of the
    // page has finished. The timer is tied to this page as its context object, so it does not fire
    // once the page is destroyed.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Runs before the scrolling, so that the scroll position is worked out after whatever the
        // presenter does at this point.
        self->_presenter->afterFirstFrame();
        // Once laid out: the focused field in sight, under the type rows above it.
        if (!self->_name->field()->hasFocus()) return;
        // Forces a pending layout to be applied now; otherwise ensureWidgetVisible could work with
        // the name field's old position.
        if (QLayout* l = self->_scroll->widget()->layout()) l->activate();
        self->_scroll->ensureWidgetVisible(self->_name, 0, metrics::space::m);
    });
}

// Makes a row with a title on the left and a value on the right. With onClear the trailing control
// is a clear button, else with onTap it is an arrow, and with neither the row shows plain text. A
// row with both keeps its tap action although the arrow gives way to the button. The hint flag
// changes the colour of the value, not what the row does.
QWidget* SubmitAssetCommonWidget::valueRow(const QString& title, const QString& value, std::function<void()> onTap,
                                           const std::optional<QString>& subTitle, bool hint,
                                           std::function<void()> onClear) {
    auto* trailing = new QWidget;
    auto* l = new QHBoxLayout(trailing);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space::xs);
    auto* v = new ElidedLabel(value);
    // rowValue finds the label by this object name.
    v->setObjectName(QStringLiteral("rowValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bindText(v, hint ? textformat::body.in(TextColor::Hint) : textformat::body);
    l->addWidget(v, 1);
    if (onClear) {
        auto* x = new InputClearButton({.onClear = onClear});
        l->addWidget(x);
    } else if (onTap) {
        l->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    }
    auto* row = new OptionItem(title, trailing, {.onTap = std::move(onTap), .subTitle = subTitle});
    // On a narrow window the value is shortened, never the title that says what the row is.
    if (auto* t = row->findChild<ElidedLabel*>(QStringLiteral("optionTitle")))
        t->setSizePolicy(QSizePolicy::Minimum, t->sizePolicy().verticalPolicy());
    // rowTitles and rowTitled read this property, so a row placed in a box without it cannot be
    // found by its title.
    row->setProperty("rowTitle", title);
    row->setAccessibleName(title + QStringLiteral(": ") + value);
    return row;
}

// Makes a row that ends in a switch. Without onTitleTap, a tap on the row flips the switch. With
// it, a help icon is added and a tap on the row runs onTitleTap instead, leaving the switch itself
// as the way to change the value.
QWidget* SubmitAssetCommonWidget::switchRow(const QString& title, const std::optional<QString>& subTitle, bool value,
                                            std::function<void(bool)> onChanged, std::function<void()> onTitleTap) {
    auto* sw = new ZVSwitchWidget({.value = value, .onChanged = onChanged});
    sw->setAccessibleName(title);
    QWidget* trailing = sw;
    if (onTitleTap) {
        trailing = new QWidget;
        auto* l = new QHBoxLayout(trailing);
        l->setContentsMargins(0, 0, 0, 0);
        auto* help = new IconView({.glyph = QStringLiteral("help_outline"), .size = metrics::size::icon});
        help->setToolTip(title);
        l->addWidget(help);
        l->addStretch(1);
        l->addWidget(sw);
    }
    auto* row = new OptionItem(title, trailing,
                               {.onTap =
                                    [sw, onChanged, onTitleTap] {
                                        if (onTitleTap) {
                                            onTitleTap();
                                            return;
                                        }
                                        // The row flips the switch and then reports the result
                                        // itself: a switch that is off becomes true here, and
                                        // onChanged receives true.
                                        sw->setValue(!sw->value());
                                        if (onChanged) onChanged(sw->value());
                                    },
                                .subTitle = subTitle});
    row->setProperty("rowTitle", title);
    return row;
}

// Brings the form in line with the state. It can be called any number of times, as each box is
// emptied before it is filled. Pointers to rows in the boxes are stale afterwards, while the name,
// remark and balance items survive with their focus and cursor. Code that changes a state value
// shown in a box has to call this for the change to appear.
void SubmitAssetCommonWidget::rebuild() {
    const S& s = S::of();
    const SubmitAssetState& st = _presenter->state();
    QPointer<SubmitAssetCommonWidget> self(this);
    if (auto* bar = qobject_cast<ZVAppBar*>(_bar)) bar->setTitle(_presenter->title());
    // Typing has already put the same text in the state through textChanged, so the comparison
    // keeps a rebuild from resetting the field and its cursor. It is written when the state's
    // balance was changed from elsewhere.
    if (_balanceText->text() != st.balanceText) _balanceText->setText(st.balanceText);
    _save->setLoading(st.saving);

    submit_asset_page_impl::clear(_typeBox);
    _typeBox->addWidget(valueRow(s.account_type(), _presenter->typeText(), [self] {
        if (!self) return;
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        ChooseAssetTypeSheetWidget::show(self, [self](const AssetType& t, const std::optional<Bank>& b) {
            // The choice goes through the presenter and not directly into the state, unlike the
            // dates and the currency below, whose handlers write the state and call rebuild
            // themselves.
            if (self) self->_presenter->setType(t, b);
        });
    }));

    submit_asset_page_impl::clear(_limitBox);
    if (st.isCredit()) {
        auto* limit = new SetCreditLimitWidget(st.limit, st.sharedCard);
        auto* row =
            new OptionItem(st.sharedCard ? s.credit_limit_share() : s.account_credit_limit(), limit, {.onTap = [self] {
                               if (self) self->chooseLimit();
                           }});
        // This row is not made by valueRow, so it needs its title property set by hand. The title
        // depends on whether the limit is shared, and a lookup by title has to use the one
        // currently shown.
        row->setProperty("rowTitle", row->titleLabel()->text());
        _limitBox->addWidget(row);
    }
    if (st.isCredit()) {
        // The balance item is shared by both kinds of account: for a credit card the same field is
        // labelled as debt. The else branch is needed because the type can change while the form
        // is open.
        _balance->titleLabel()->setFullText(s.account_credit_debt());
        _balance->subTitleLabel()->setText(s.account_credit_debt_hint());
    } else {
        _balance->titleLabel()->setFullText(s.account_money());
        _balance->subTitleLabel()->clear();
    }
    _balance->subTitleLabel()->setVisible(st.isCredit());

    submit_asset_page_impl::clear(_restBox);
    // Shown just for an existing credit card with a total other than zero. The empty tap action
    // makes it a read-only row without an arrow.
    if (st.isCredit() && st.editMode() && st.installmentTotal && *st.installmentTotal != 0)
        _restBox->addWidget(valueRow(s.asset_submit_exist_installment(),
                                     date_utils::formatMoney(*st.installmentTotal, {.withThousands = true}), {}));
    if (st.isCredit()) {
        // Days start at 1, so 0 and the -1 written by the clear button both mean that no day is
        // chosen.
        const bool stateSet = st.stateDate > 0;
        const QString stateText = stateSet ? s.account_pay_date_fix_prefix() + date_utils::twoDigits(st.stateDate) +
                                                 s.account_pay_date_fix_suffix()
                                           : s.common_to_select();
        _restBox->addWidget(valueRow(
            s.account_state_date(), stateText,
            [self] {
                if (!self) return;
                if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
                // Read at the tap and not when the row was built, then copied, so the sheet does
                // not reach into the page for its selected day.
                const int day = self->_presenter->state().stateDate;
                openSheet(self, [self, day] {
                    return new ChooseDateSheet({.title = S::of().asset_choose_state_date(),
                                                .selected = day,
                                                .maxDay = 31,
                                                .onSelect = [self](int d, QWidget* sheet) {
                                                    // Closed before the page is checked, so the sheet
                                                    // goes away even if the page is already gone.
                                                    closeSheetOf(sheet);
                                                    if (!self) return;
                                                    self->_presenter->state().stateDate = d;
                                                    self->rebuild();
                                                }});
                });
            },
            std::nullopt, !stateSet,
            stateSet ? std::function<void()>([self] {
                if (!self) return;
                // The clear action exists only while a day is set. The rebuild that follows
                // replaces this row by one with the hint text and an arrow.
                self->_presenter->state().stateDate = -1;
                self->rebuild();
            })
                     : std::function<void()>()));
        // An empty text counts as unset, just like a missing one; the sheet's startOf treats both
        // the same way.
        const bool paySet = st.payDate && !st.payDate->isEmpty();
        _restBox->addWidget(valueRow(
            s.account_pay_date(), paySet ? CreditInfo::getPayDateDisplay(*st.payDate) : s.common_to_select(),
            [self] {
                if (!self) return;
                // The sheet closes itself before it reports, so this handler has nothing to close
                // and just stores the text.
                SetCreditPayDateSheet::open(self, self->_presenter->state().payDate, [self](const QString& text) {
                    if (!self) return;
                    self->_presenter->state().payDate = text;
                    self->rebuild();
                });
            },
            std::nullopt, !paySet,
            paySet ? std::function<void()>([self] {
                if (!self) return;
                self->_presenter->state().payDate.reset();
                self->rebuild();
            })
                   : std::function<void()>()));
        _restBox->addWidget(switchRow(
            s.account_state_date_incount(), std::nullopt, st.stateIn,
            [self](bool on) {
                // No rebuild is needed, because the switch already shows its new value.
                if (self) self->_presenter->state().stateIn = on;
            },
            [self] {
                if (!self) return;
                const S& t = S::of();
                detach(platform_utils::showDialogReact(self, t.account_state_date_incount(),
                                                       t.account_state_date_incount_hint(), {.withCancel = false}),
                       "statement day hint");
            }));
    }
    // With multi-currency off the value is drawn in the hint colour, yet the row can still be
    // tapped: chooseCurrency then explains the feature instead of offering a list.
    QWidget* currency = valueRow(
        s.asset_currency(), st.currency,
        [self] {
            if (self) self->chooseCurrency();
        },
        s.asset_currency_hint(), !UserApiConfigs::isMultiCurrencyOpen());
    _restBox->addWidget(currency);
    _restBox->addWidget(switchRow(s.account_in_count(), s.account_in_count_hint(), st.inCount, [self](bool on) {
        if (self) self->_presenter->state().inCount = on;
    }));
}

// Puts the list together from the fixed items and the titles stored on the rows in the boxes. For
// a credit card the limit title stands between remark and balance; for other types the limit box
// is empty and balance follows remark directly.
QStringList SubmitAssetCommonWidget::rowTitles() const {
    QStringList out;
    out << S::of().account_type() << _name->titleLabel()->text() << _remark->titleLabel()->text();
    for (QVBoxLayout* box : {_limitBox, _restBox}) {
        // The balance item sits between the two boxes on screen but belongs to neither, so its
        // title is slipped in just before the rest box is read.
        if (box == _restBox) out << _balance->titleLabel()->text();
        for (int i = 0; i < box->count(); ++i)
            if (QWidget* w = box->itemAt(i)->widget()) out << w->property("rowTitle").toString();
    }
    return out;
}

// Searches the boxes from top to bottom and returns the first match, or null. Name, remark and
// balance are not in a box and so are not found here; they have their own accessors. Don't keep
// the pointer across a rebuild.
QWidget* SubmitAssetCommonWidget::rowTitled(const QString& title) const {
    for (QVBoxLayout* box : {_typeBox, _limitBox, _restBox})
        for (int i = 0; i < box->count(); ++i)
            if (QWidget* w = box->itemAt(i)->widget(); w && w->property("rowTitle").toString() == title) return w;
    return nullptr;
}

// Returns what the row shows as its value, or an empty string for an unknown title or a switch
// row, which has no value label.
QString SubmitAssetCommonWidget::rowValue(const QString& title) const {
    QWidget* row = rowTitled(title);
    if (!row) return {};
    // The full text is returned, even when the label shows a shortened one on a narrow window.
    if (auto* v = row->findChild<ElidedLabel*>(QStringLiteral("rowValue"))) return v->fullText();
    // The limit row holds several labels, so their texts are joined with spaces, own limit first
    // and then the shared card's name and limit line.
    if (auto* l = row->findChild<SetCreditLimitWidget*>()) return l->texts().join(QLatin1Char(' '));
    return {};
}

void SubmitAssetCommonWidget::toast(const QString& text) { functions::toast(text); }

void SubmitAssetCommonWidget::focusName() { _name->field()->setFocus(Qt::OtherFocusReason); }

void SubmitAssetCommonWidget::showUnsyncedBills() {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.asset_submit_diff_has_unsync_data(),
                                           {.confirmText = s.common_ok(), .withCancel = false}),
           "unsynced bills dialog");
}

// Suspends the caller until the difference page gives its answer, which is passed on unchanged.
QCoro::Task<AssetDiffAnswer> SubmitAssetCommonWidget::askDifference(double oldTotal, double newTotal) {
    co_return co_await AssetDiffPage::ask(this, oldTotal, newTotal);
}

void SubmitAssetCommonWidget::closeEditor() {
    // Does nothing when no navigator is found for this page.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

// First step of the limit row: the user either types an amount, which leads to inputLimit, or
// takes over another card's limit through chooseSharedCard.
void SubmitAssetCommonWidget::chooseLimit() {
    const S& s = S::of();
    QPointer<SubmitAssetCommonWidget> self(this);
    showSimpleOptionsDialog(this, s.credit_limit_option_title(), std::nullopt,
                            {{s.credit_limit_option_set(),
                              [self] {
                                  if (self) self->inputLimit();
                              }},
                             {s.credit_limit_option_share(), [self] {
                                  if (self) self->chooseSharedCard();
                              }}});
}

void SubmitAssetCommonWidget::inputLimit() {
    QPointer<SubmitAssetCommonWidget> self(this);
    openTextFieldAlertDialog(this, std::nullopt, QString(), date_utils::formatMoney(0),
                             [self](const QString& text) {
                                 // The text is passed on as typed; turning it into a limit is left
                                 // to the presenter.
                                 if (self) self->_presenter->setLimitAmount(text);
                             },
                             {.barrierDismissible = true,
                              .inputFormatters = ZVMoneyFormatter::getInputFormatterForMoney(),
                              .keyboardType = KeyboardType::Decimal});
}

void SubmitAssetCommonWidget::chooseSharedCard() {
    const S& s = S::of();
    const SubmitAssetState& st = _presenter->state();
    // A card whose limit is already used by others may not borrow one itself, which would make a
    // chain of shared limits. The user gets a notice and the choice ends here.
    if (st.limitSharedByOthers) {
        detach(platform_utils::showDialogReact(this, s.common_tips(), s.credit_limit_has_been_shared(),
                                               {.confirmText = s.common_i_see(), .withCancel = false}),
               "shared limit dialog");
        return;
    }
    QPointer<SubmitAssetCommonWidget> self(this);
    ChooseAssetSheetLogic::Filter filter;
    filter.assetType = Asset::Credit;
    // Keeps the edited card out of the list, so it cannot share its own limit. A new account has
    // no editAsset to read an id from, hence the check first.
    if (st.editMode()) filter.excludeIds = {st.editAsset->id};
    openSheet(this, [self, filter] {
        auto* sheet = new ChooseAssetSheetWidget({.onChoose =
                                                      [self](const std::optional<Asset>& a) {
                                                          // A choice without an asset is ignored and leaves
                                                          // the current limit as it is.
                                                          if (self && a) self->_presenter->setSharedCard(*a);
                                                      },
                                                  .title = S::of().credit_choose_share_asset(),
                                                  .filter = filter});
        return sheet;
    });
}

// Takes one of three paths. With multi-currency off, a guide sheet is shown and the currency stays
// unchanged. For a new account the list opens at once. For an existing account a warning comes
// first, and the list opens from its confirm callback.
void SubmitAssetCommonWidget::chooseCurrency() {
    const S& s = S::of();
    QPointer<SubmitAssetCommonWidget> self(this);
    // Captures nothing but the guarded page pointer, so it can be called right away or be kept by
    // the confirm dialog for later.
    auto choose = [self] {
        if (!self) return;
        SelectedCurrencyListSheet::open(self, S::of().asset_currency_choose(), [self](const Currency& c) {
            if (!self) return;
            self->_presenter->state().currency = c.symbol;
            self->rebuild();
        });
    };
    if (!UserApiConfigs::isMultiCurrencyOpen()) {
        openSheet(this, [self] {
            const S& t = S::of();
            const QStringList items = {t.asset_currency_guide_1(), t.asset_currency_guide_2(),
                                       t.asset_currency_guide_3(), t.asset_currency_change_alert()};
            // "Enable Multi-Currency" only while there is a settings page to open.
            if (!assetDoors().settings)
                return new IndexTipsListSheet({.title = t.common_tips(),
                                               .items = items,
                                               .confirmText = t.common_cancel(),
                                               .onConfirm = [](QWidget* sheet) { closeSheetOf(sheet); }});
            // The second button is the cancel: it only closes the sheet.
            auto shown = std::make_shared<QPointer<QWidget>>();
            // onSecond gets no sheet argument and is made before the sheet exists, so it captures
            // a shared holder that is filled in after construction. The holder is a QPointer and
            // turns null when the sheet is destroyed, which the handler checks.
            auto* sheet = new IndexTipsListSheet({.title = t.common_tips(),
                                                  .items = items,
                                                  .confirmText = t.asset_currency_open_confirm(),
                                                  .secondText = t.common_cancel(),
                                                  .onConfirm =
                                                      [self](QWidget* sheet) {
                                                          closeSheetOf(sheet);
                                                          // The settings door is checked again, since it may
                                                          // have been removed while the sheet was open, and
                                                          // calling an empty std::function throws.
                                                          if (self && assetDoors().settings)
                                                              assetDoors().settings(self);
                                                      },
                                                  .onSecond =
                                                      [shown] {
                                                          if (*shown) closeSheetOf(*shown);
                                                      }});
            *shown = sheet;
            return sheet;
        });
        return;
    }
    if (!_presenter->state().editMode()) {
        choose();
        return;
    }
    // The currency is not touched until the user confirms and then picks one, so cancelling at
    // either step keeps the old value.
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.asset_currency_change_alert(),
                                           {.confirmCallback = choose,
                                            .confirmText = s.asset_currency_change_confirm(),
                                            .themeColor = AppTheme::current().scheme.error}),
           "currency change dialog");
}
