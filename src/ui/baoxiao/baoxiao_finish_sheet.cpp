/*
 * Builds the widgets of the reimbursement finish form, either embedded in a panel or scrolling
 * inside a sheet, and acts as the view of the presenter it owns. Row taps open sheets and dialogs
 * whose results go to the presenter; it then calls redraw(), which refills the labels from the
 * presenter's state. The done button starts the presenter's checks, which call back here for
 * images, questions and messages. Callbacks that may outlive the form reach it through a QPointer.
 */
#include "ui/baoxiao/baoxiao_finish_sheet.h"

#include "bean/currency_values.h"
#include "bean/tag.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/focus_hold.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_process_button.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace baoxiao_finish_sheet_impl {
QString money(double v, const std::optional<QString>& sign) {
    return date_utils::formatMoney(v, {.currencySign = sign.value_or(QString())});
}
constexpr int kRemarkMaxLength = 500;
constexpr int kRemarkMaxLines = 12;
ElidedLabel* valueLabel(const TextFormat& f) {
    auto* l = new ElidedLabel;
    bindText(l, f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
// Does nothing when the form is gone or has no navigator, so late callbacks may call it freely.
void closeRoute(const QPointer<BoxiaoFinishSheet>& self, int id) {
    if (self)
        if (Navigator* nav = Navigator::of(self)) nav->closeRoute(id);
}
} // namespace baoxiao_finish_sheet_impl

using namespace baoxiao_finish_sheet_impl;

// The order matters: the presenter is started first because buildRows() asks it whether to show
// the account row, and redraw() comes last because it writes to the labels made there. The
// presenter gets no QObject parent, as the unique pointer owns it.
BoxiaoFinishSheet::BoxiaoFinishSheet(bool asSheet, std::shared_ptr<SelectBillNotifier> selection,
                                     std::shared_ptr<IBxPresenter> presenter, QWidget* parent)
    : BasePage(parent), _asSheet(asSheet) {
    setObjectName(asSheet ? QStringLiteral("baoxiaoFinishSheet") : QStringLiteral("baoxiaoFinishForm"));
    _p = std::make_unique<BaoxiaoFinishPresenter>(this, selection, std::move(presenter));
    _p->start();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QWidget* rows = buildRows();
    // The sheet form brings its own scroll area, which follows the sheet's width and scrolls
    // vertically only. The embedded form puts its rows straight into the layout.
    if (_asSheet) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(rows);
        col->addWidget(scroll, 1);
    } else {
        col->addWidget(rows);
    }
    // Keeps the total and the currency sign current while bills are selected or deselected; the
    // connection ends with the form.
    connect(selection.get(), &StateNode::changed, this, [this] { redraw(); });
    redraw();
}

BoxiaoFinishSheet::~BoxiaoFinishSheet() = default;

// Only the sheet form asks for a minimum width. With a dialog width of 400, for example, a natural
// width of 320 becomes 400 and one of 450 stays.
QSize BoxiaoFinishSheet::sizeHint() const {
    QSize s = BasePage::sizeHint();
    if (_asSheet) s.setWidth(std::max(s.width(), metrics::size::dialogWidth));
    return s;
}

// Creates the rows once; which optional ones exist is settled here by the switches, so a switch
// changed later does not show until a new form is built. Texts that depend on state are left empty
// for redraw() to fill.
QWidget* BoxiaoFinishSheet::buildRows() {
    const S& s = S::of();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("baoxiaoFinishRows"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::m);
    v->setSpacing(0);
    // Without this row the account labels are not created, which is why redraw() tests
    // _accountName before using them.
    if (_p->assetRowShown()) {
        auto* trailing = new QWidget;
        auto* tv = new QVBoxLayout(trailing);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(metrics::space::hair);
        _accountName = valueLabel(textformat::body);
        _received = themedLabel(QString(), textformat::caption, false);
        _received->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tv->addWidget(_accountName);
        tv->addWidget(_received);
        _accountRow = new ZVListTile(
            {.title = s.baoxiao_in_assest(), .trailing = trailing, .onTap = [this] { showChooseAssetSheet(); }});
        _accountRow->setObjectName(QStringLiteral("baoxiaoAccountRow"));
        v->addWidget(_accountRow);
    }
    auto* amountTitle = new QWidget;
    auto* at = new QHBoxLayout(amountTitle);
    at->setContentsMargins(0, 0, 0, 0);
    at->setSpacing(metrics::space::xs);
    at->addWidget(themedLabel(s.baoxiao_money(), textformat::body, false));
    auto* help = new KitGlyphButton(QStringLiteral("help_outline"), metrics::size::icon, QMargins(2, 2, 2, 2),
                                    s.baoxiao_money_rules());
    help->setObjectName(QStringLiteral("baoxiaoRulesButton"));
    connect(help, &QAbstractButton::clicked, this, [this] { showMoneyTipsSheet(); });
    at->addWidget(help);
    at->addStretch(1);
    auto* amountTrailing = new QWidget;
    auto* av = new QVBoxLayout(amountTrailing);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(metrics::space::hair);
    _amountMain = themedLabel(QString(), textformat::body, false);
    _amountMain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _amountTotal = themedLabel(QString(), textformat::caption, false);
    _amountTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    av->addWidget(_amountMain);
    av->addWidget(_amountTotal);
    _amountRow =
        new ZVListTile({.trailing = amountTrailing, .titleWidget = amountTitle, .onTap = [this] { showInputMoney(); }});
    _amountRow->setObjectName(QStringLiteral("baoxiaoAmountRow"));
    // The tile has a title widget in place of a title text, so its accessible name is set by hand.
    _amountRow->setAccessibleName(s.baoxiao_money());
    v->addWidget(_amountRow);

    _timeLabel = valueLabel(textformat::body);
    auto* timeRow =
        new ZVListTile({.title = s.baoxiao_time(), .trailing = _timeLabel, .onTap = [this] { showDatePicker(); }});
    timeRow->setObjectName(QStringLiteral("baoxiaoTimeRow"));
    v->addWidget(timeRow);

    // The controller is shared between the text box and this form, which clears it in finished().
    // Each edit goes straight to the presenter, so the remark is current when the reimbursement
    // starts.
    _remarkText = std::make_shared<TextEditingController>();
    connect(_remarkText.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->setRemark(t); });
    _remarkItem = new OptionEditItem({.title = s.bill_remark_title(),
                                      .controller = _remarkText,
                                      .maxLength = kRemarkMaxLength,
                                      .hint = s.common_click_to_input(),
                                      .maxLines = kRemarkMaxLines});
    _remarkItem->setObjectName(QStringLiteral("baoxiaoRemark"));
    // Must exist before any sheet or dialog is opened, because holdFocus() uses it unchecked.
    _remarkHold = new FocusHold(_remarkItem->textBox());
    v->addWidget(_remarkItem);

    if (UserApiConfigs::isTagEnabled()) {
        // Passes on the whole list of ids at each change, not a difference; the presenter turns an
        // empty list into none.
        _tags = new SelectTagsListTile({.onChange = [this](const QList<Tag>& tags) {
            QStringList ids;
            for (const Tag& t : tags)
                ids << t.id;
            _p->setTagIds(ids);
        }});
        v->addWidget(_tags);
    }
    // Created even when bill images are switched off, because imagesPrepared(), imageKeys() and
    // finished() use it without a null check. Without the row below nothing toggles it, so it
    // stays hidden.
    _images = new ImagePanelWidget({});
    if (UserApiConfigs::isBillImageOpen()) {
        auto* holder = new QWidget;
        _imageIndicatorBox = new QVBoxLayout(holder);
        _imageIndicatorBox->setContentsMargins(0, 0, 0, 0);
        auto* imagesRow = new ZVListTile(
            {.title = s.bill_image_title(), .trailing = holder, .onTap = [this] { toggleImagePanel(); }});
        imagesRow->setObjectName(QStringLiteral("baoxiaoImagesRow"));
        v->addWidget(imagesRow);
    }
    v->addWidget(_images);
    _images->setVisible(false);
    v->addSpacing(metrics::space::m);
    // Focus moves from the remark box to the form before the checks begin.
    _done = new ProcessButton(s.baoxiao_done(), [this] {
        setFocus();
        _p->onNext();
    });
    _done->setObjectName(QStringLiteral("baoxiaoDone"));
    v->addWidget(_done);
    return box;
}

// Refills all state-dependent labels from the presenter, so callers need not say what changed. It
// runs after construction, on a change of the selection, when the presenter asks for it and when
// the image panel is toggled.
void BoxiaoFinishSheet::redraw() {
    const S& s = S::of();
    const std::optional<QString> sign = _p->displaySign();
    if (_accountName) {
        _accountName->setFullText(_p->account() ? _p->account()->name : s.common_not_select());
        // The format is bound again on each pass because the placeholder for "not selected" uses
        // the caption style and a chosen account the body style.
        bindText(_accountName, _p->account() ? textformat::body : textformat::caption);
        const std::optional<QString> line = _p->receivedLine();
        _received->setText(line.value_or(QString()));
        _received->setVisible(line.has_value());
    }
    const QString total = money(_p->selectMoney(), sign);
    // A custom amount takes the main line in the accent colour and moves the selection's total to
    // the caption below. With bills of 120 in total and a custom 100, the main line shows 100 and
    // the caption 120; without a custom amount the main line shows 120 alone.
    if (_p->customAmount()) {
        _amountMain->setText(money(*_p->customAmount(), sign));
        bindText(_amountMain, textformat::body.in(TextColor::Accent));
        _amountTotal->setText(s.baoxiao_money_total_select() + QLatin1Char(':') + total);
        _amountTotal->setVisible(true);
    } else {
        _amountMain->setText(total);
        bindText(_amountMain, textformat::body);
        _amountTotal->setVisible(false);
    }
    _timeLabel->setFullText(_p->withTimeOfDay() ? date_utils::time2DateTimeNoSecond(_p->time())
                                                : date_utils::time2Date(_p->time()));
    if (_imageIndicatorBox) {
        // The indicator is made anew on each redraw. The old one is deleted at once, which also
        // takes it out of the layout, so two are never shown together; on the first pass the
        // pointer is null and the delete does nothing.
        delete _imageIndicator;
        _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _images, _imagesOpen);
        _imageIndicatorBox->addWidget(_imageIndicator);
    }
}

// Lets the user pick the receiving account or none at all; either choice goes to chooseAccount(),
// which may discard currency values that no longer fit.
void BoxiaoFinishSheet::showChooseAssetSheet() {
    holdFocus();
    QPointer<BoxiaoFinishSheet> self(this);
    // The callback needs the route's id, but openSheet() returns it only after it has been given
    // the builder. The shared integer bridges that: the lambdas hold it now and read it when the
    // user chooses.
    auto routeId = std::make_shared<int>(0);
    *routeId = openSheet(this, [self, routeId]() -> QWidget* {
        return new ChooseAssetSheetWidget({.onChoose =
                                               [self, routeId](const std::optional<Asset>& a) {
                                                   closeRoute(self, *routeId);
                                                   if (self) self->_p->chooseAccount(a);
                                               },
                                           .title = S::of().baoxiao_in_assest(),
                                           .filter = {.canChooseNull = true}});
    });
}

// The dialog is given the amount in force, custom or selected total, formatted without a currency
// sign.
void BoxiaoFinishSheet::showInputMoney() {
    holdFocus();
    QPointer<BoxiaoFinishSheet> self(this);
    openTextFieldAlertDialog(
        this, S::of().baoxiao_custom_money(), QString(), money(_p->finalMoney(), std::nullopt),
        [self](const QString& text) {
            // The result is ignored on purpose of the flow here: when the amount is too large the
            // presenter shows the toast itself and keeps the previous amount.
            if (self) self->_p->applyCustomAmount(text);
        },
        {.inputFormatters = ZVMoneyFormatter::getInputFormatterForMoney(2, 12), .keyboardType = KeyboardType::Number});
}

// Purely informative: the builder captures nothing from the form, and no result comes back.
void BoxiaoFinishSheet::showMoneyTipsSheet() {
    holdFocus();
    openSheet(this, [] {
        const S& t = S::of();
        TileTipsListSheet::Options o;
        o.title = t.baoxiao_money_rules();
        o.items = {{t.baoxiao_money_rule1_title(), t.baoxiao_money_rule1_hint(),
                    QStringLiteral("assets/app/bx_money_order.svg")},
                   {t.baoxiao_money_rule2_title(), t.baoxiao_money_rule2_hint(),
                    QStringLiteral("assets/app/bx_money_substract.svg")},
                   {t.baoxiao_money_rule3_title(), t.baoxiao_money_rule3_hint(),
                    QStringLiteral("assets/app/bx_money_custom.svg")}};
        auto* sheet = new TileTipsListSheet(o);
        sheet->setObjectName(QStringLiteral("baoxiaoRulesSheet"));
        return sheet;
    });
}

// The start time and the time-of-day switch are read when the row is tapped and captured by value,
// so the picker does not need the form to build itself. The route id is shared with the callbacks
// as in showChooseAssetSheet(); confirming stores the time in whole seconds and then closes,
// cancelling just closes.
void BoxiaoFinishSheet::showDatePicker() {
    holdFocus();
    QPointer<BoxiaoFinishSheet> self(this);
    auto routeId = std::make_shared<int>(0);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(_p->time());
    const bool withTime = _p->withTimeOfDay();
    *routeId = openSheet(this,
                         [self, routeId, t, withTime]() -> QWidget* {
                             return new DatePickerWidget({.initialDateTime = t,
                                                          .enableTime = withTime,
                                                          .showQuickSelect = true,
                                                          .onConfirm =
                                                              [self, routeId](const QDateTime& picked) {
                                                                  if (self)
                                                                      self->_p->setTime(picked.toSecsSinceEpoch());
                                                                  closeRoute(self, *routeId);
                                                              },
                                                          .onCancel = [self, routeId] { closeRoute(self, *routeId); }});
                         },
                         {.isFullHeight = true});
}

// The panel is hidden, not destroyed, so its images survive closing and still count when the form
// is submitted. redraw() is needed because the indicator is built from the open state.
void BoxiaoFinishSheet::toggleImagePanel() {
    setFocus();
    _imagesOpen = !_imagesOpen;
    _images->setVisible(_imagesOpen);
    redraw();
}

// Works from the given widget alone and uses no state of the form. It offers a single button and
// has no confirm action, so the selection is left for the user to correct.
void BoxiaoFinishSheet::showMixedCurrencyDialog(const QWidget* context) {
    const S& s = S::of();
    auto* dialog = new ZVDialogReact({.title = s.common_tips(),
                                      .message = s.baoxiao_can_not_select_multiple_currency(),
                                      .confirmText = s.common_i_see(),
                                      .confirmColor = AppTheme::current().scheme.error,
                                      .withCancel = false,
                                      .withConfirm = true});
    showZVDialog(context, dialog);
}

void BoxiaoFinishSheet::showMixedCurrency() {
    holdFocus();
    showMixedCurrencyDialog(this);
}

// Called before each sheet or dialog this form opens. Focus goes to the form first, then the hold
// on the remark box is started with the form as its argument; a new method that opens a route
// should do the same.
void BoxiaoFinishSheet::holdFocus() {
    setFocus();
    _remarkHold->hold(this);
}

// The dialog works on CurrencyValues, which derives from CurrencyExtra. The cast assigns just that
// base part and leaves the other fields at their defaults. On confirm the presenter likewise
// stores only the base part and takes the source value as the custom amount.
void BoxiaoFinishSheet::openCurrencyDialog(const CurrencyExtra& values, const std::optional<Asset>& account) {
    CurrencyValues v;
    static_cast<CurrencyExtra&>(v) = values;
    holdFocus();
    QPointer<BoxiaoFinishSheet> self(this);
    CurrencyConvertDialog::open(
        this, {.billType = 21, .account = account, .values = v, .onConfirm = [self](const CurrencyValues& out) {
                   if (self) self->_p->setCurrencyValues(out);
               }});
}

bool BoxiaoFinishSheet::imagesPrepared() const { return _images->isImagePrepared(); }

// Turns missing keys into an empty list, so the presenter does not have to tell the two apart.
QStringList BoxiaoFinishSheet::imageKeys() const { return _images->getImageKeys().value_or(QStringList()); }

// The action is moved into the dialog and may run after the form is gone, so it has to guard
// whatever it captures, as the presenter's does.
void BoxiaoFinishSheet::confirm(const QString& message, std::function<void()> yes) {
    holdFocus();
    auto* dialog = new ZVDialogReact({.title = S::of().common_tips(),
                                      .message = message,
                                      .onConfirm = std::move(yes),
                                      .withCancel = true,
                                      .withConfirm = true});
    showZVDialog(this, dialog);
}

// The qualified name is required: a plain toast(text) would find this method and call itself
// without end.
void BoxiaoFinishSheet::toast(const QString& text) { functions::toast(text); }

// Empties the images and the remark in both forms, as the embedded one has no route to close and
// may remain in its panel. The sheet form then closes its own route, if it is under a navigator.
void BoxiaoFinishSheet::finished() {
    _images->clearImages();
    _remarkText->clear();
    if (_asSheet)
        if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

QPlainTextEdit* BoxiaoFinishSheet::remarkField() const { return _remarkItem->textBox(); }

bool BoxiaoFinishSheet::remarkFocusHeld() const { return _remarkHold->holding(); }
