/*
 * Builds the two pages of an early repayment: the form and the preview that confirms it. The form
 * passes its input to its presenter and acts as that presenter's view, opening the currency dialog
 * or the preview when asked. Text fields report each change at once, the account and date come
 * back from sheets, and the picture state is fetched when Next is pressed. The preview shows the
 * finished bills and sends the request; on success it closes itself first and then tells the form
 * to close. Callbacks that may outlive a page hold a guarded pointer to it.
 */
#include "ui/cycle/installment/prepay/installment_pre_pay_submit_page.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace installment_pre_pay_page_impl {

constexpr int kPrePayAmountLength = 12;
constexpr int kPrePayRemarkLength = 500;
constexpr int kPrePayRemarkLines = 12;

// Does nothing when the widget is not inside a navigator.
void closeRouteOf(const QWidget* w, int id) {
    if (Navigator* nav = Navigator::of(w)) nav->closeRoute(id);
}

} // namespace installment_pre_pay_page_impl

using namespace installment_pre_pay_page_impl;

InstallmentPrePaySubmitPage::InstallmentPrePaySubmitPage(Installment plan, QWidget* parent)
    : BasePage(parent), _amount(std::make_shared<TextEditingController>()),
      _charges(std::make_shared<TextEditingController>()), _remark(std::make_shared<TextEditingController>()) {
    setObjectName(QStringLiteral("installmentPrePayPage"));
    setFocusPolicy(Qt::StrongFocus);
    // The page is the presenter's view and also its owner, so the view pointer stays valid for as
    // long as the presenter lives.
    _p = std::make_unique<InstallmentPrePayPresenter>(std::move(plan), this);
    _p->payTime = Clock::nowSeconds();
    // Shows the default remark the presenter set for itself. The change signal is connected
    // further down, so this does not write it back.
    _remark->setText(_p->remark);
    const S& s = S::of();
    const double r = metrics::radius::m;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = s.installment_pre_pay(), .withDivider = true, .tapScrollToTop = true}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    QLabel* hint = themedLabel(s.installment_pre_pay_hint(), textformat::caption.in(TextColor::Subtitle));
    hint->setObjectName(QStringLiteral("installmentPrePayHint"));
    hint->setContentsMargins(metrics::space::xs, 0, metrics::space::xs, metrics::space::m);
    v->addWidget(hint);

    _planValue = themedLabel(s.common_to_select(), textformat::body, false);
    v->addWidget(new OptionItem(s.installment_pre_pay_target_asset(), _planValue,
                                {.decoration = BoxDecoration{.corners = {r, r, 0, 0}}}));
    _owedValue = themedLabel(QString(), textformat::body, false);
    v->addWidget(new OptionItem(s.installment_left_money_and_fee(), _owedValue));
    _sourceRow = new OptionItem(s.installment_pre_pay_from_asset(),
                                page_parts::valueWithArrow(_sourceValue, textformat::body.in(TextColor::Hint)),
                                {.onTap = [this] { chooseSource(); }});
    _sourceRow->setObjectName(QStringLiteral("installmentPrePaySource"));
    _sourceRow->setAccessibleName(s.installment_pre_pay_from_asset());
    v->addWidget(_sourceRow);
    // Both fields are sent on every change, because the presenter compares the pair with the
    // former one before it drops a conversion.
    auto onAmounts = [this](const QString&) { _p->setAmounts(_amount->text(), _charges->text()); };
    _amountItem = new OptionEditItem({.title = s.title_pay_money(),
                                      .controller = _amount,
                                      .maxLength = kPrePayAmountLength,
                                      .isNumber = true,
                                      .hint = QStringLiteral("0.00"),
                                      .maxLines = 1});
    _amountItem->setObjectName(QStringLiteral("installmentPrePayAmount"));
    v->addWidget(_amountItem);
    _chargesItem = new OptionEditItem({.title = s.installment_pre_pay_fee(),
                                       .controller = _charges,
                                       .maxLength = kPrePayAmountLength,
                                       .isNumber = true,
                                       .hint = QStringLiteral("0.00"),
                                       .maxLines = 1});
    _chargesItem->setObjectName(QStringLiteral("installmentPrePayCharges"));
    v->addWidget(_chargesItem);
    auto* date = new OptionItem(s.title_pay_debt_date(), page_parts::valueWithArrow(_dateValue, textformat::body),
                                {.onTap = [this] { showDatePicker(); }});
    date->setObjectName(QStringLiteral("installmentPrePayDate"));
    v->addWidget(date);
    // Without pictures the remark is the last visible row of the group and takes the rounded
    // bottom corners; with them the strip follows below and the remark stays square.
    const bool withImages = UserApiConfigs::isBillImageOpen();
    auto* remark = new OptionEditItem(
        {.title = s.remark(),
         .controller = _remark,
         .maxLength = kPrePayRemarkLength,
         .hint = s.common_click_to_input(),
         .decoration = withImages ? std::nullopt : std::optional(BoxDecoration{.corners = {0, 0, r, r}}),
         .maxLines = kPrePayRemarkLines});
    remark->setObjectName(QStringLiteral("installmentPrePayRemark"));
    v->addWidget(remark);
    // Created even when pictures are switched off, since next() reads it in either case; only its
    // visibility depends on the setting.
    _strip = new ImagePanelWidget({.showLocationEntry = false});
    _strip->setObjectName(QStringLiteral("installmentPrePayImages"));
    v->addWidget(_strip);
    _strip->setVisible(withImages);
    v->addSpacing(metrics::space::xl);
    _next = new ZVButtonCommon({.text = s.common_next(), .onPressed = [this] { next(); }});
    _next->setObjectName(QStringLiteral("installmentPrePayNext"));
    v->addWidget(_next);
    v->addSpacing(metrics::space::l);
    v->addWidget(themedLabel(s.installment_pre_pay_rules(), textformat::caption.bold()));
    for (const QString& rule :
         {s.installment_pre_pay_rule1(), s.installment_pre_pay_rule2(), s.installment_pre_pay_rule3()})
        v->addWidget(themedLabel(rule, textformat::caption));
    v->addStretch(1);
    // The page is the context of these connections, so they end with it even if a controller is
    // still held elsewhere.
    connect(_amount.get(), &TextEditingController::textChanged, this, onAmounts);
    connect(_charges.get(), &TextEditingController::textChanged, this, onAmounts);
    connect(_remark.get(), &TextEditingController::textChanged, this, [this](const QString& t) { _p->remark = t; });
    // Gives the rows their first texts. The card is not loaded yet, so its row shows the
    // placeholder until onStart().
    rebuild();
}

InstallmentPrePaySubmitPage::~InstallmentPrePaySubmitPage() = default;

void InstallmentPrePaySubmitPage::onStart() {
    // The card's name and currency sign come from the local accounts, so the rows are filled again
    // right after loading.
    _p->loadPlanAsset();
    rebuild();
    setFocus();
}

QLineEdit* InstallmentPrePaySubmitPage::amountField() const { return _amountItem->lineEdit(); }

// Writes the presenter's state into the value labels and can be called after any change. The
// amount, charges and remark are left out, as their fields hold their own text.
void InstallmentPrePaySubmitPage::rebuild() {
    const S& s = S::of();
    const Installment& plan = _p->plan();
    _planValue->setText(_p->planAsset() ? _p->planAsset()->name : s.common_to_select());
    const std::optional<Asset>& card = _p->planAsset();
    // An absent card is passed on as such, with no currency, so the sign helper decides what to
    // show for it.
    const QString sign = CurrencyHelper::getAssetSign(card.has_value(), card ? card->currency : std::nullopt);
    QString owed = date_utils::formatMoney(plan.money, {.currencySign = sign});
    // With 300 owed and a fee of 6, the row shows both amounts joined by a plus sign; with a fee
    // of 0 it shows the first alone.
    if (plan.fee > 0) owed += QStringLiteral(" + ") + date_utils::formatMoney(plan.fee, {.currencySign = sign});
    _owedValue->setText(owed);
    if (_p->sourceAsset()) {
        _sourceValue->setText(_p->sourceAsset()->name);
        // The label starts in the hint colour and changes once an account is chosen. The form
        // offers no way to clear the account, so the other branch does not reset the colour.
        bindText(_sourceValue, textformat::body.in(TextColor::Accent));
    } else {
        _sourceValue->setText(s.common_to_select());
    }
    _dateValue->setText(date_utils::time2Date(_p->payTime));
}

void InstallmentPrePaySubmitPage::chooseSource() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    QPointer<InstallmentPrePaySubmitPage> self(this);
    // The sheet's callback needs the route id, but openSheet() returns it only after the callback
    // has been built. The shared integer is filled in then and read when a choice is made.
    auto route = std::make_shared<int>(0);
    // The plan's own card is excluded from the sheet, so it cannot be chosen to repay itself. A
    // plan without a card gives -1.
    const qint64 planCard = _p->plan().assetid.value_or(-1);
    *route = openSheet(this, [self, route, planCard] {
        return new ChooseAssetSheetWidget({.onChoose =
                                               [self, route](const std::optional<Asset>& a) {
                                                   if (!self) return;
                                                   closeRouteOf(self, *route);
                                                   // A choice without an account closes the sheet and
                                                   // leaves the former account in place.
                                                   if (!a) return;
                                                   self->_p->setSource(*a);
                                                   self->rebuild();
                                               },
                                           .filter = {.assetStatus = -1, .excludeIds = {planCard}}});
    });
}

void InstallmentPrePaySubmitPage::showDatePicker() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    QPointer<InstallmentPrePaySubmitPage> self(this);
    auto route = std::make_shared<int>(0);
    // Shared by confirm and cancel, so both close the sheet in the same way; cancel leaves the
    // date as it was.
    auto close = [self, route] {
        if (self) closeRouteOf(self, *route);
    };
    // The picker starts from the date currently set. A time of day can be picked only when a user
    // is signed in and the bill time setting is on.
    DatePickerOptions o{.initialDateTime = QDateTime::fromSecsSinceEpoch(_p->payTime),
                        .enableTime = Session::isSignedIn() && UserApiConfigs::isBillTimeOpen(),
                        .showQuickSelect = true,
                        .onConfirm =
                            [self, close](const QDateTime& picked) {
                                if (self) {
                                    // Stored in whole seconds, the unit the presenter keeps and
                                    // the one the picker is opened from.
                                    self->_p->payTime = picked.toSecsSinceEpoch();
                                    self->rebuild();
                                }
                                close();
                            },
                        .onCancel = close};
    *route = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

void InstallmentPrePaySubmitPage::next() {
    // Must come before startPreview(), which refuses to go on while pictures are not prepared and
    // puts the keys into the bills and the request. No keys becomes an empty list.
    _p->imageKeys = _strip->getImageKeys().value_or(QStringList());
    _p->imagesPrepared = _strip->isImagePrepared();
    _p->startPreview();
}

void InstallmentPrePaySubmitPage::openCurrencyDialog(const Asset& source, const CurrencyValues& values,
                                                     std::function<void(const CurrencyValues&)> onConfirm) {
    // The callback is the presenter's own; the page only passes it on and keeps nothing of the
    // conversion.
    CurrencyConvertDialog::open(
        this, {.billType = Bill::Transfer, .account = source, .values = values, .onConfirm = std::move(onConfirm)});
}

void InstallmentPrePaySubmitPage::openPreview(const QList<Bill>& bills, const nlohmann::ordered_json& request) {
    // The preview reports back after its own route was closed. The form then closes too, unless it
    // has gone in the meantime.
    QPointer<InstallmentPrePaySubmitPage> self(this);
    gotoPage(this, new InstallmentPrePayPreviewPage(bills, request, [self](bool done) {
                 if (done && self)
                     if (Navigator* nav = Navigator::of(self)) nav->closeRouteOf(self);
             }));
}

// ---- the preview ----

InstallmentPrePayPreviewPage::InstallmentPrePayPreviewPage(QList<Bill> bills, nlohmann::ordered_json request,
                                                           std::function<void(bool)> onResult, QWidget* parent)
    : BasePage(parent), _p(std::make_unique<InstallmentPrePayPreviewPresenter>(std::move(request))),
      _onResult(std::move(onResult)) {
    setObjectName(QStringLiteral("installmentPrePayPreview"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = s.installment_pre_pay_preview()}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    QLabel* hint = themedLabel(s.installment_pre_pay_preview_hint(), textformat::caption.in(TextColor::Subtitle));
    hint->setContentsMargins(metrics::space::xs, 0, metrics::space::xs, metrics::space::m);
    v->addWidget(hint);
    for (int i = 0; i < bills.size(); ++i) {
        // The bills are for display only, neither clickable nor editable. Rounding follows the
        // position: of two bills, index 0 rounds the top and index 1 the bottom, while a single
        // bill would round both.
        v->addWidget(new BillItemWidget(i, bills[i],
                                        {.canClick = false,
                                         .showDate = true,
                                         .editable = false,
                                         .roundTop = i == 0,
                                         .roundBottom = i == bills.size() - 1}));
    }
    v->addSpacing(metrics::space::xl);
    _save = new ProcessButton(s.installment_pre_pay_confirm(), [this] { save(); });
    _save->setObjectName(QStringLiteral("installmentPrePaySave"));
    v->addWidget(_save);
    v->addStretch(1);
}

InstallmentPrePayPreviewPage::~InstallmentPrePayPreviewPage() = default;

void InstallmentPrePayPreviewPage::onStart() { setFocus(); }

void InstallmentPrePayPreviewPage::save() {
    // A press while a request runs is dropped here, before the button or the coroutine is touched.
    if (_p->busy()) return;
    _save->setLoading(true);
    QPointer<InstallmentPrePayPreviewPage> self(this);
    // The lambda captures nothing and takes the page as a parameter on purpose. Parameters are
    // copied into the coroutine's frame, whereas captures would belong to the lambda object, which
    // ends when this method returns while the coroutine is still waiting.
    auto run = [](QPointer<InstallmentPrePayPreviewPage> page) -> QCoro::Task<void> {
        const bool done = co_await page->_p->save();
        // The page may have been closed during the request, so nothing of it is touched before
        // this check.
        if (!page) co_return;
        // Ends on both outcomes, so after a failure the page stays open and the button can be
        // pressed again.
        page->_save->setLoading(false);
        if (!done) co_return;
        // Copied before the route closes, because closing may destroy the page and its member with
        // it. The call below then works on the local copy.
        std::function<void(bool)> onResult = page->_onResult;
        if (Navigator* nav = Navigator::of(page)) nav->closeRouteOf(page);
        if (onResult) onResult(true);
    };
    detach(run(self), QStringLiteral("early repayment"));
}
