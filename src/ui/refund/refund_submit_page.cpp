/*
 * Builds the refund form and carries out what its presenter asks of the view. Input goes from the
 * fields, sheets and tags row to the presenter; the presenter changes its state and calls
 * rebuild(), which writes that state back into the rows. The amount and remark texts live in
 * controllers shared with their fields and are outside rebuild(). The image strip keeps its own
 * files, which the presenter asks for when it saves. Chooser callbacks hold a QPointer to the
 * page, as a sheet may answer after the page has closed.
 */
#include "ui/refund/refund_submit_page.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_group.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace refund_submit_page_impl {

constexpr int kAmountMaxLength = 12;
constexpr int kRemarkMaxLength = 500;
constexpr int kRemarkMaxLines = 12;

// A box whose one child is swapped.
QWidget* slotBox() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return box;
}

} // namespace refund_submit_page_impl

using namespace refund_submit_page_impl;

RefundSubmitPage::RefundSubmitPage(RefundSubmitPresenter::Args args, QWidget* parent)
    : BasePage(parent), _amount(std::make_shared<TextEditingController>()),
      _remark(std::make_shared<TextEditingController>()) {
    setObjectName(QStringLiteral("refundSubmitPage"));
    // The presenter has to be started before the fields are filled, since start() works out the
    // first amount, remark, tags and images. It makes no call to the view itself: its lookups run
    // later from a timer, when the widgets that rebuild() writes to exist.
    _p = std::make_unique<RefundSubmitPresenter>(this, std::move(args));
    _p->start();
    // Both texts are set before the signals are connected, so the first fill is not reported back
    // to the presenter as input.
    _amount->setText(_p->startAmountText());
    _remark->setText(_p->startRemark());
    connect(_amount.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->setAmountText(t); });
    connect(_remark.get(), &TextEditingController::textChanged, this, [this](const QString& t) { _p->setRemark(t); });

    const S& s = S::of();
    const double r = metrics::radius::m;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = _p->isEdit() ? s.refund_title_edit() : s.refund_title_add()}));
    QVBoxLayout* v =
        page_parts::primaryScrollColumn(col, QMargins(metrics::space::m, 0, metrics::space::m, metrics::space::l));

    // The source bill.
    v->addWidget(new OptionGroup({.title = s.source_bill()}));
    auto* sourceHolder = new QWidget;
    // The holder has a layout of its own, so rebuildSource() can swap the bill's widget without
    // having to find its place in the long column.
    _sourceBox = new QVBoxLayout(sourceHolder);
    _sourceBox->setContentsMargins(0, 0, 0, 0);
    v->addWidget(sourceHolder);

    // The refund.
    v->addWidget(new OptionGroup({.title = s.refund_info()}));
    // valueWithArrow sets the label pointer it is given, and rebuild() later writes the account's
    // name through that pointer. The same holds for the time row.
    _accountRow = new OptionItem(s.refund_account(), page_parts::valueWithArrow(_accountValue, textformat::body),
                                 {.onTap = [this] { showChooseAsset(); }, .subTitle = s.refund_account_hint()});
    _accountRow->setObjectName(QStringLiteral("refundAccountRow"));
    v->addWidget(_accountRow);
    _timeRow = new OptionItem(s.refund_time(),
                              page_parts::valueWithArrow(_timeValue, textformat::body.in(TextColor::Subtitle)),
                              {.onTap = [this] { showDatePicker(); }});
    _timeRow->setObjectName(QStringLiteral("refundTimeRow"));
    v->addWidget(_timeRow);
    _amountItem = new OptionEditItem({.title = s.refund_money(),
                                      .controller = _amount,
                                      .maxLength = kAmountMaxLength,
                                      .isNumber = true,
                                      .hint = _p->amountHint(),
                                      .onSubmitted =
                                          [this](const QString&) {
                                              // Enter in the amount goes on to the remark. The
                                              // remark item is created further down, but this runs
                                              // on input, when it is there.
                                              if (QWidget* f = remarkField()) f->setFocus();
                                          },
                                      .maxLines = 1});
    _amountItem->setObjectName(QStringLiteral("refundAmountItem"));
    if (QLineEdit* e = _amountItem->lineEdit()) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(_amountItem);
    const bool withTags = UserApiConfigs::isTagEnabled();
    const bool withImages = UserApiConfigs::isBillImageOpen();
    // The last row of the group carries the rounded bottom corners. With tags and images both off
    // that is the remark; with images on, the images row takes them over while its strip is
    // closed.
    const bool remarkLast = !withTags && !withImages;
    _remarkItem = new OptionEditItem(
        {.title = s.bill_remark_title(),
         .controller = _remark,
         .maxLength = kRemarkMaxLength,
         .hint = s.input_bill_remark_hint(),
         .decoration = remarkLast ? std::optional(BoxDecoration{.corners = {0, 0, r, r}}) : std::nullopt,
         .maxLines = kRemarkMaxLines});
    _remarkItem->setObjectName(QStringLiteral("refundRemarkItem"));
    v->addWidget(_remarkItem);
    if (withTags) {
        QPointer<RefundSubmitPage> self(this);
        // The tile reports each new choice to the presenter, whose rebuild() then finds the tile's
        // tags equal to its own and leaves the tile alone.
        _tags = new SelectTagsListTile({.tags = _p->tags(), .onChange = [self](const QList<Tag>& tags) {
                                            if (self) self->_p->setTags(tags);
                                        }});
        _tags->setObjectName(QStringLiteral("refundTagsRow"));
        v->addWidget(_tags);
    }
    // The strip always exists, so that a refund's stored images go with every save; it shows
    // only while open.
    QList<FileItemPtr> items;
    for (const QString& key : _p->startImages())
        items.append(FileItem::fromFileKey(key));
    // The strip starts open for a refund that already has images, provided the images feature is
    // on. A new refund has no start images and begins with it closed.
    _stripOpen = withImages && !items.isEmpty();
    _strip = new ImagePanelWidget({.images = items, .showLocationEntry = false});
    _strip->setObjectName(QStringLiteral("refundImageStrip"));
    if (withImages) {
        _imageBox = slotBox();
        _imagesRow = new OptionItem(s.bill_image_title(), _imageBox, {.onTap = [this] { toggleImages(); }});
        _imagesRow->setObjectName(QStringLiteral("refundImagesRow"));
        if (!_stripOpen) _imagesRow->setCorners({0, 0, r, r});
        v->addWidget(_imagesRow);
    }
    v->addWidget(_strip);
    _strip->setVisible(_stripOpen);
    v->addSpacing(metrics::space::xl);
    _save = new ProcessButton(s.common_save(), [this] { save(); });
    _save->setObjectName(QStringLiteral("refundSave"));
    v->addWidget(_save);
    v->addStretch(1);
    // This comes last because rebuild() writes to the labels, the strip's indicator and the save
    // button, all of which must exist by now.
    rebuild();
}

RefundSubmitPage::~RefundSubmitPage() = default;

// Returns null when the bill may not be refunded. An empty refusal text means that nothing is left
// to say here, as when the login check fails, so no toast is shown for it.
RefundSubmitPage* RefundSubmitPage::newRefund(const QWidget* context, const Bill& bill) {
    if (const std::optional<QString> refusal = refund_submit_logic::newRefundRefusal(bill)) {
        if (!refusal->isEmpty()) functions::toast(*refusal);
        return nullptr;
    }
    auto* page = new RefundSubmitPage({.source = bill});
    gotoPage(context, page);
    return page;
}

RefundSubmitPage* RefundSubmitPage::editRefund(const QWidget* context, const Bill& bill) {
    if (const std::optional<QString> refusal = refund_submit_logic::editRefundRefusal(bill)) {
        functions::toast(*refusal);
        return nullptr;
    }
    // Only the refund is passed. The presenter finds the bill it belongs to by the id stored in
    // the refund, and the page shows a spinner until then.
    auto* page = new RefundSubmitPage({.refund = bill});
    gotoPage(context, page);
    return page;
}

void RefundSubmitPage::install() {
    // The lambdas drop the page pointer that the static methods return, since a door has no result
    // to give.
    billDoors().newRefund = [](const QWidget* context, const Bill& bill) { newRefund(context, bill); };
    billDoors().editRefund = [](const QWidget* context, const Bill& bill) { editRefund(context, bill); };
}

QLineEdit* RefundSubmitPage::amountField() const { return _amountItem->lineEdit(); }

QPlainTextEdit* RefundSubmitPage::remarkField() const { return _remarkItem->textBox(); }

// Swaps the source row between the spinner and the bill. rebuild() runs on every change of state,
// so the shown id is compared first: -1 stands for no bill yet, and an unchanged id keeps the
// widget. New content under the same id is therefore not redrawn.
void RefundSubmitPage::rebuildSource() {
    const qint64 id = _p->sourceBill() ? _p->sourceBill()->id : -1;
    if (_sourceSlot && id == _shownSourceId) return;
    // deleteLater leaves the old widget valid until control is back in the event loop, so a
    // rebuild set off from within that widget stays possible.
    if (_sourceSlot) _sourceSlot->deleteLater();
    _shownSourceId = id;
    if (_p->sourceBill()) {
        _sourceSlot =
            new BillItemWidget(0, *_p->sourceBill(), {.canClick = false, .withDivider = false, .roundBottom = true});
    } else {
        auto* box = slotBox();
        // The spinner's box gets the height of a two-line row, so the rows below keep about the
        // same place when the bill arrives.
        box->setMinimumHeight(metrics::size::rowTwoLine);
        box->layout()->addWidget(new ActivityIndicator);
        _sourceSlot = box;
    }
    _sourceSlot->setObjectName(QStringLiteral("refundSourceBill"));
    _sourceBox->addWidget(_sourceSlot);
}

// Makes a new indicator for the present state of the strip. With images turned off there is no row
// to hold one, and the method returns at once.
void RefundSubmitPage::rebuildImageIndicator() {
    if (!_imagesRow) return;
    const double r = metrics::radius::m;
    // While open, the strip continues the group below this row, so the row's bottom corners are
    // square; closed, the row is the end of the group and gets them round.
    _imagesRow->setCorners(_stripOpen ? RoundCorners{0, 0, 0, 0} : RoundCorners{0, 0, r, r});
    if (_imageIndicator) _imageIndicator->deleteLater();
    _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _strip, _stripOpen);
    _imageBox->layout()->addWidget(_imageIndicator);
}

// Brings each row in line with the presenter. It may be called any number of times, and it does
// not touch the typed amount or remark, so a rebuild in the middle of typing loses no text.
void RefundSubmitPage::rebuild() {
    const S& s = S::of();
    rebuildSource();
    if (const std::optional<Asset>& a = _p->asset()) {
        _accountValue->setText(a->name);
        bindText(_accountValue, textformat::body);
    } else {
        _accountValue->setText(s.common_to_select());
        bindText(_accountValue, textformat::body.in(TextColor::Hint));
    }
    _timeValue->setText(refund_submit_logic::printTime(_p->time(), _p->billTimeOpen()));
    // The hint is the amount still refundable, which is known only once the source bill has been
    // found, so it is set again here.
    if (QLineEdit* e = amountField()) e->setPlaceholderText(_p->amountHint());
    // The tags are compared first, so that a choice made in the tile itself is not written back
    // into it.
    if (_tags && _tags->tags() != _p->tags()) _tags->setTags(_p->tags());
    rebuildImageIndicator();
    _save->setLoading(_p->saving());
}

void RefundSubmitPage::toggleImages() {
    // Focus goes first, so that no field keeps it while the layout below moves.
    dropFocus();
    _stripOpen = !_stripOpen;
    _strip->setVisible(_stripOpen);
    rebuildImageIndicator();
}

void RefundSubmitPage::showChooseAsset() {
    dropFocus();
    QPointer<RefundSubmitPage> self(this);
    // openSheet returns the route's id after the builder has been handed over, so the callback
    // cannot capture the value. It holds a shared int instead, which is filled on return and read
    // when the user chooses.
    auto routeId = std::make_shared<int>(0);
    *routeId = openSheet(this, [self, routeId]() -> QWidget* {
        return new ChooseAssetSheetWidget({.onChoose =
                                               [self, routeId](const std::optional<Asset>& a) {
                                                   if (!self) return;
                                                   // The sheet is closed before the presenter is told.
                                                   // canChooseNull lets the choice be empty, and
                                                   // setAsset then clears the account.
                                                   if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
                                                   self->_p->setAsset(a);
                                               },
                                           .title = S::of().refund_account_hint(),
                                           .filter = {.canChooseNull = true}});
    });
}

void RefundSubmitPage::showDatePicker() {
    // The source bill's time is the earliest date allowed, so the picker does not open until that
    // bill is known.
    if (!_p->sourceBill()) {
        functions::toast(S::of().refund_source_bill_not_found());
        return;
    }
    dropFocus();
    QPointer<RefundSubmitPage> self(this);
    auto routeId = std::make_shared<int>(0);
    // Confirm and cancel share this closing step. It does nothing once the page is gone.
    auto close = [self, routeId] {
        if (self)
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
    };
    DatePickerOptions o{.initialDateTime = _p->time(),
                        .enableTime = _p->billTimeOpen(),
                        .showQuickSelect = true,
                        .onConfirm =
                            [self, close](const QDateTime& picked) {
                                // The time is stored before the sheet closes; cancel leaves it as
                                // it was.
                                if (self) self->_p->setTime(picked);
                                close();
                            },
                        .onCancel = close,
                        .minDate = _p->minDate()};
    *routeId = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

// onSave is a coroutine that waits for the server, so it is detached and the click returns at
// once. Its result is not needed here: the presenter shows the messages and closes the page
// itself.
void RefundSubmitPage::save() { detach(_p->onSave(), QStringLiteral("refund save")); }

void RefundSubmitPage::closePage() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void RefundSubmitPage::focusAmount() {
    if (QLineEdit* e = amountField()) e->setFocus();
}

void RefundSubmitPage::dropFocus() {
    if (QWidget* f = focusWidget()) f->clearFocus();
}

// Goes through the controller, so the field shows the text and textChanged passes the same text
// back to the presenter.
void RefundSubmitPage::setAmountText(const QString& text) { _amount->setText(text); }

bool RefundSubmitPage::imagesPrepared() const { return _strip->isImagePrepared(); }

// An empty optional is taken by onSave as an empty list of images.
std::optional<QStringList> RefundSubmitPage::imageKeys() const { return _strip->getImageKeys(); }

void RefundSubmitPage::openCurrencyDialog(const std::optional<Asset>& account, const CurrencyValues& values,
                                          std::function<void(const CurrencyValues&)> onConfirm) {
    CurrencyConvertDialog::open(
        this, {.billType = Bill::Refund, .account = account, .values = values, .onConfirm = std::move(onConfirm)});
}

void RefundSubmitPage::mousePressEvent(QMouseEvent* e) {
    // A press that reaches the page itself, outside its fields, ends the typing; the base class
    // still gets the event.
    dropFocus();
    BasePage::mousePressEvent(e);
}
