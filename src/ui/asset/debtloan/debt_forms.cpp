/*
 * Builds the pages for a new or edited debt, for borrowing or lending more, and for repaying or
 * receiving, out of rows that a common base supplies. A page constructor makes its presenter
 * first, since titles and labels depend on it, then the rows, and finally calls rebuild. Typing
 * and picking write into the presenter's state; rebuild carries the state back to the labels, the
 * switch and the Save button. The presenter answers through the view methods, which show a
 * message, move the focus, or close the form. Callbacks from sheets can arrive after the page is
 * gone, so they test a guarded pointer first.
 */
#include "ui/asset/debtloan/debt_forms.h"

#include "bean/book.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace debt_forms_impl {

constexpr int kNameMax = 30;
// The same limit as AppendDebtPresenterImpl::kAmountMax, which refuses longer text on Save. The
// two have to change together.
constexpr int kAmountMax = 12;
constexpr int kRemarkMax = 500;
constexpr int kRemarkLines = 6;

// An empty holder without margins whose content can be swapped later through its layout. It has no
// parent until the row that shows it takes it in.
QWidget* slotBox() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return box;
}

// Without the time of day only the date is shown; callers pass the same flag to the picker, so
// label and picker agree.
QString timeText(qint64 seconds, bool withTime) {
    return withTime ? date_utils::time2DateTimeNoSecond(seconds) : date_utils::time2Date(seconds);
}

// The date rows' value: the text, or "Please select" in the hint colour.
void setValue(QLabel* label, const std::optional<QString>& text) {
    label->setText(text ? *text : S::of().common_to_select());
    bindText(label, text ? textformat::body : textformat::body.in(TextColor::Hint));
}

} // namespace debt_forms_impl

using namespace debt_forms_impl;

// ---- the shared rows ----

DebtFormPageBase::DebtFormPageBase(QWidget* parent)
    : BasePage(parent), _name(std::make_shared<TextEditingController>()),
      _amount(std::make_shared<TextEditingController>()), _interest(std::make_shared<TextEditingController>()),
      _remark(std::make_shared<TextEditingController>()) {}

// Null until the name row has been added, so callers test the result.
QLineEdit* DebtFormPageBase::nameField() const { return _nameItem ? _nameItem->lineEdit() : nullptr; }

// Also null for good on a page that leaves the amount row out, as the edit form of a debt does.
QLineEdit* DebtFormPageBase::amountField() const { return _amountItem ? _amountItem->lineEdit() : nullptr; }

// Installs the page's own layout, which a widget can have only once, so this runs once and before
// any row is added. The returned column is where the rows go.
QVBoxLayout* DebtFormPageBase::buildFrame(const QString& title) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = title}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::l));
    return v;
}

void DebtFormPageBase::addNameRow(QVBoxLayout* v, bool editable, const QString& text) {
    const S& s = S::of();
    // The text is in place before the page connects to textChanged, so filling the field does not
    // count as typing.
    _name->setText(text);
    _nameItem = new OptionEditItem({.title = s.title_debtloan_name(),
                                    .controller = _name,
                                    .maxLength = kNameMax,
                                    .hint = s.common_click_to_input(),
                                    .onSubmitted =
                                        [this](const QString&) {
                                            // Looked up when Enter is pressed, because the amount
                                            // row is added later or, when a debt is edited, not at
                                            // all.
                                            if (QLineEdit* e = amountField()) e->setFocus();
                                        },
                                    .maxLines = 1,
                                    .enabled = editable});
    _nameItem->setObjectName(QStringLiteral("debtNameItem"));
    v->addWidget(_nameItem);
}

// Stores nothing in the page itself: the caller keeps the returned item. That lets the repayment
// page use it twice, for the amount and for the interest.
OptionEditItem* DebtFormPageBase::addAmountRow(QVBoxLayout* v, const QString& title,
                                               std::shared_ptr<TextEditingController> c) {
    auto* item = new OptionEditItem({.title = title,
                                     .controller = std::move(c),
                                     .maxLength = kAmountMax,
                                     .isNumber = true,
                                     .hint = ZVMoneyFormatter::getEmptyMoneyHint(),
                                     .onSubmitted =
                                         [this](const QString&) {
                                             // The remark row is built after this one, so it is
                                             // looked up at the time of submitting and not
                                             // captured.
                                             if (_remarkItem && _remarkItem->textBox())
                                                 _remarkItem->textBox()->setFocus();
                                         },
                                     .maxLines = 1});
    if (QLineEdit* e = item->lineEdit()) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(item);
    return item;
}

void DebtFormPageBase::addRemarkRow(QVBoxLayout* v) {
    const S& s = S::of();
    _remarkItem = new OptionEditItem({.title = s.bill_remark_title(),
                                      .controller = _remark,
                                      .maxLength = kRemarkMax,
                                      .hint = s.common_click_to_input(),
                                      .maxLines = kRemarkLines});
    _remarkItem->setObjectName(QStringLiteral("debtRemarkItem"));
    v->addWidget(_remarkItem);
}

// The row only opens and closes the strip below it. The strip holds the images and is asked for
// their keys on Save.
void DebtFormPageBase::addImagesRow(QVBoxLayout* v, const QString& title, const QStringList& keys) {
    QList<FileItemPtr> items;
    for (const QString& key : keys)
        items.append(FileItem::fromFileKey(key));
    // Starts open when the bill already has images and closed otherwise.
    _stripOpen = !items.isEmpty();
    _strip = new ImagePanelWidget({.images = items, .showLocationEntry = false});
    _strip->setObjectName(QStringLiteral("debtImageStrip"));
    _imageBox = slotBox();
    auto* row = new OptionItem(title, _imageBox, {.onTap = [this] {
                                   dropFocus();
                                   _stripOpen = !_stripOpen;
                                   _strip->setVisible(_stripOpen);
                                   // The indicator is given the open state when it is built, so
                                   // each tap replaces it. The old one is deleted later, once the
                                   // current event has been handled.
                                   if (_imageIndicator) _imageIndicator->deleteLater();
                                   _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _strip, _stripOpen);
                                   _imageBox->layout()->addWidget(_imageIndicator);
                               }});
    row->setObjectName(QStringLiteral("debtImagesRow"));
    v->addWidget(row);
    v->addWidget(_strip);
    // Set after the strip has joined the layout, because showing a widget that has no parent would
    // open it as a window of its own.
    _strip->setVisible(_stripOpen);
    _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _strip, _stripOpen);
    _imageBox->layout()->addWidget(_imageIndicator);
}

// The pages keep their state in different types, so the row reaches the book through these two
// functions. They capture the page, which is why they are called only after the guarded pointer
// has been tested.
void DebtFormPageBase::addBookRow(QVBoxLayout* v, std::function<DebtBillBook()> get,
                                  std::function<void(DebtBillBook)> set) {
    const S& s = S::of();
    QPointer<DebtFormPageBase> self(this);
    auto* row = new OptionItem(
        s.title_which_book(), page_parts::valueWithArrow(_bookValue, textformat::body), {.onTap = [self, get, set] {
            if (!self) return;
            self->dropFocus();
            ChooseBookSheet::open(self, {.title = S::of().title_choose_book(),
                                         .single = true,
                                         .initialSelectedId = get().id,
                                         .onSelect = [self, set](const Book& b, QWidget* sheet) {
                                             // The sheet is closed before the page is tested, so
                                             // it goes away even when the page no longer exists.
                                             if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                             if (!self) return;
                                             DebtBillBook book{b.bookid, b.name.value_or(QString())};
                                             set(book);
                                             // The label is updated here directly, since setting
                                             // the book in the state does not redraw the page.
                                             self->showBook(book);
                                         }});
        }});
    row->setObjectName(QStringLiteral("debtBookRow"));
    v->addWidget(row);
}

// The sheet also offers "no account", which arrives as an empty optional and is passed on like any
// other choice.
void DebtFormPageBase::addAccountRow(QVBoxLayout* v, const QString& title, const QString& hint,
                                     std::function<void(const std::optional<Asset>&)> set) {
    QPointer<DebtFormPageBase> self(this);
    auto* row = new OptionItem(title, page_parts::valueWithArrow(_accountValue, textformat::body),
                               {.onTap =
                                    [self, set] {
                                        if (!self) return;
                                        self->dropFocus();
                                        // The callback needs the route id to close the sheet, but
                                        // the id is known only once openSheet has returned. The
                                        // shared integer is filled in then and read when an
                                        // account is tapped.
                                        auto routeId = std::make_shared<int>(0);
                                        *routeId = openSheet(self, [self, routeId, set]() -> QWidget* {
                                            return new ChooseAssetSheetWidget(
                                                {.onChoose =
                                                     [self, routeId, set](const std::optional<Asset>& a) {
                                                         if (!self) return;
                                                         if (Navigator* nav = Navigator::of(self))
                                                             nav->closeRoute(*routeId);
                                                         set(a);
                                                         // Shown here as well, because the presenter's
                                                         // setAccount skips the redraw when the id has not
                                                         // changed.
                                                         self->showAccount(a);
                                                     },
                                                 .filter = {.canChooseNull = true}});
                                        });
                                    },
                                .subTitle = hint});
    row->setObjectName(QStringLiteral("debtAccountRow"));
    _accountRow = row;
    v->addWidget(row);
}

// The label is created by valueWithArrow, which fills the pointer by reference. The page keeps the
// returned label and writes the date into it in rebuild.
QLabel* DebtFormPageBase::addDateRow(QVBoxLayout* v, const QString& title, std::function<void()> onTap) {
    QLabel* value = nullptr;
    auto* row = new OptionItem(title, page_parts::valueWithArrow(value, textformat::body), {.onTap = std::move(onTap)});
    row->setObjectName(QStringLiteral("debtDateRow"));
    v->addWidget(row);
    return value;
}

// Belongs at the end of the form: the stretch after the button takes up the spare height and keeps
// the rows at the top.
void DebtFormPageBase::addSave(QVBoxLayout* v, const QString& text, std::function<void()> onSave) {
    v->addSpacing(metrics::space::xl);
    _save = new ProcessButton(text, std::move(onSave));
    _save->setObjectName(QStringLiteral("debtSave"));
    v->addWidget(_save);
    v->addStretch(1);
}

void DebtFormPageBase::showAccount(const std::optional<Asset>& account) {
    // Pages without an account row still come through here from rebuild, for example when a debt
    // is edited.
    if (!_accountValue) return;
    setValue(_accountValue, account ? std::optional<QString>(account->name) : std::nullopt);
}

void DebtFormPageBase::showBook(const DebtBillBook& book) {
    if (!_bookValue) return;
    // A book without a name is shown as not yet selected.
    setValue(_bookValue, book.name.isEmpty() ? std::nullopt : std::optional<QString>(book.name));
}

// Opens the picker at the given moment. The callback runs only on confirmation and only while the
// page exists; cancelling just closes the sheet.
void DebtFormPageBase::pickDate(QDateTime at, bool withTime, std::function<void(const QDateTime&)> picked,
                                std::optional<QDateTime> max, bool quick) {
    dropFocus();
    QPointer<DebtFormPageBase> self(this);
    // Shared for the same reason as in the account row: the id arrives after the callbacks have
    // been made. Confirm and cancel use the same closing function.
    auto routeId = std::make_shared<int>(0);
    auto close = [self, routeId] {
        if (self)
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
    };
    DatePickerOptions o{.initialDateTime = at,
                        .enableTime = withTime,
                        .showQuickSelect = quick,
                        .onConfirm =
                            [self, close, picked](const QDateTime& d) {
                                // The date is handed over first and the sheet closed afterwards,
                                // so the row already shows the new value when the form is visible
                                // again.
                                if (self) picked(d);
                                close();
                            },
                        .onCancel = close,
                        .maxDate = max};
    *routeId = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

// Finds the route by the widget, so it works both for a page and for a form opened as a dialog.
void DebtFormPageBase::closeForm() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void DebtFormPageBase::dropFocus() {
    // Gives the focused field inside this page, or null when there is none. Called before a sheet
    // opens, so the form does not keep the typing focus underneath.
    if (QWidget* f = focusWidget()) f->clearFocus();
}

// A form without an image strip has nothing to wait for and counts as ready; its key list is then
// empty.
bool DebtFormPageBase::formImagesReady() const { return !_strip || _strip->isImagePrepared(); }

QStringList DebtFormPageBase::formImageKeys() const {
    return _strip ? _strip->getImageKeys().value_or(QStringList()) : QStringList();
}

// A press reaches the page only where no child has taken it, so tapping an empty area ends typing.
// The base still gets the event.
void DebtFormPageBase::mousePressEvent(QMouseEvent* e) {
    dropFocus();
    BasePage::mousePressEvent(e);
}

// ---- a new debt or loan ----

SubmitLoanPage::SubmitLoanPage(int stype, std::optional<Asset> editAsset, QWidget* parent) : DebtFormPageBase(parent) {
    setObjectName(QStringLiteral("submitLoanPage"));
    // Created before the rows because the title, the labels and the start values are read from it.
    // It is handed this page as its view while the page is still being built.
    _p = std::make_unique<SubmitLoanPresenterImpl>(this, stype, std::move(editAsset));
    const S& s = S::of();
    const bool debt = _p->state().isDebt();
    const bool edit = _p->state().editMode();
    QVBoxLayout* v = buildFrame(_p->title());
    addNameRow(v, true, _p->state().name);
    connect(_name.get(), &TextEditingController::textChanged, this, [this](const QString& t) { _p->state().name = t; });
    // An existing debt offers only name, dates and the count switch. The amount, remark, image,
    // book and account rows are not built, so their pointers stay null and the shared helpers have
    // to cope with that.
    if (!edit) {
        _amountItem = addAmountRow(v, s.title_debtloan_money(), _amount);
        _amountItem->setObjectName(QStringLiteral("debtAmountItem"));
        connect(_amount.get(), &TextEditingController::textChanged, this,
                [this](const QString& t) { _p->state().amountText = t; });
        addRemarkRow(v);
        connect(_remark.get(), &TextEditingController::textChanged, this,
                [this](const QString& t) { _p->state().remark = t; });
        addImagesRow(v, s.title_debtloan_add_image(), {});
        addBookRow(
            v, [this] { return _p->state().book; }, [this](DebtBillBook b) { _p->state().book = b; });
        addAccountRow(v, debt ? s.title_debt_account() : s.title_loan_account(),
                      debt ? s.hint_debt_account() : s.hint_loan_account(),
                      [this](const std::optional<Asset>& a) { _p->setAccount(a); });
    }
    _loanDate = addDateRow(v, s.title_debtloan_date(), [this] {
        // The latest loan date is the first day of next month. On 31 January, adding a month gives
        // the last day of February, and the limit becomes 1 February.
        const QDate first = Clock::now().date().addMonths(1);
        pickDate(
            _p->state().loanDate.startOfDay(), false,
            [this](const QDateTime& d) {
                _p->state().loanDate = d.date();
                rebuild();
            },
            QDate(first.year(), first.month(), 1).startOfDay());
    });
    _endDate = addDateRow(v, s.title_pay_date(), [this] {
        // The latest repayment date is the first day of the current month five years on: in mid
        // March that is 1 March of that year.
        const QDate ahead = Clock::now().date().addYears(5);
        // Without a repayment date the picker starts at today, but nothing is stored unless the
        // user confirms.
        pickDate(
            _p->state().endDate.value_or(Clock::now().date()).startOfDay(), false,
            [this](const QDateTime& d) {
                _p->state().endDate = d.date();
                rebuild();
            },
            QDate(ahead.year(), ahead.month(), 1).startOfDay());
    });
    const QString countTitle = debt ? s.title_debt_incount() : s.title_loan_incount();
    // The switch writes the state first and is then set to the same value, so state and display
    // stay together.
    _count = new ZVSwitchWidget({.value = _p->state().inCount, .onChanged = [this](bool on) {
                                     _p->state().inCount = on;
                                     _count->setValue(on);
                                 }});
    _count->setAccessibleName(countTitle);
    // A tap anywhere on the row flips the value too, so this handler does the same two steps as
    // the switch.
    auto* countRow = new OptionItem(countTitle, _count,
                                    {.onTap =
                                         [this] {
                                             _p->state().inCount = !_p->state().inCount;
                                             _count->setValue(_p->state().inCount);
                                         },
                                     .subTitle = debt ? s.hint_debt_incount() : s.hint_loan_incount()});
    countRow->setObjectName(QStringLiteral("debtCountRow"));
    v->addWidget(countRow);
    addSave(v, s.save_debtloan(), [this] { save(); });
    // Comes last because rebuild uses the date labels, the switch and the Save button without
    // testing them for null.
    rebuild();
}

// On a desktop layout the form opens as a dialog from a factory that makes the page when the sheet
// asks for it, hence the copied asset. Elsewhere it becomes an ordinary page.
void SubmitLoanPage::show(const QWidget* context, int assetSType, std::optional<Asset> editAsset) {
    if (Responsive::isDesktop(context)) {
        openSheet(context, [assetSType, editAsset] { return new SubmitLoanPage(assetSType, editAsset); },
                  {.showAsDialog = true});
        return;
    }
    gotoPage(context, new SubmitLoanPage(assetSType, std::move(editAsset)));
}

void SubmitLoanPage::onStart() {
    if (QLineEdit* e = nameField()) e->setFocus(Qt::OtherFocusReason);
}

// The save is a coroutine and nobody waits for it here. Its outcome comes back through the view
// methods.
void SubmitLoanPage::save() { detach(_p->onSave(), "debt form save"); }

// The text fields are left alone: what they hold already went into the state while typing, and
// writing it back could disturb the cursor.
void SubmitLoanPage::rebuild() {
    const SubmitLoanState& st = _p->state();
    showAccount(st.account);
    showBook(st.book);
    setValue(_loanDate, st.loanDate.toString(QStringLiteral("yyyy-MM-dd")));
    // The repayment date is optional; without one the row shows the "please select" hint.
    setValue(_endDate,
             st.endDate ? std::optional<QString>(st.endDate->toString(QStringLiteral("yyyy-MM-dd"))) : std::nullopt);
    _count->setValue(st.inCount);
    _save->setLoading(st.busy);
}

void SubmitLoanPage::toast(const QString& text) { functions::toast(text); }

void SubmitLoanPage::focusName() {
    if (QLineEdit* e = nameField()) e->setFocus();
}

// Does nothing when a debt is edited, since that form has no amount field.
void SubmitLoanPage::focusAmount() {
    if (QLineEdit* e = amountField()) e->setFocus();
}

void SubmitLoanPage::showUnsyncedBills() {
    const S& s = S::of();
    // Only informs the user: there is one button and its answer is not used, so nothing waits for
    // the dialog.
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.asset_submit_diff_has_unsync_data(),
                                           {.confirmText = s.common_ok(), .withCancel = false}),
           "unsynced bills dialog");
}

// A submit that did not succeed leaves the form open with everything that was entered.
void SubmitLoanPage::onSubmit(bool ok) {
    if (ok) closeForm();
}

// ---- borrow or lend more ----

AppendDebtPage::AppendDebtPage(std::optional<Asset> asset, std::optional<Bill> bill, QWidget* parent)
    : DebtFormPageBase(parent) {
    setObjectName(QStringLiteral("appendDebtPage"));
    // Read once and kept, so the date label and the picker treat the time of day alike for as long
    // as the page is open.
    _billTime = UserApiConfigs::isBillTimeOpen();
    // Copied out first, because the bill is moved into the presenter on the next line.
    const QStringList images = bill ? bill->images.value_or(QStringList()) : QStringList();
    _p = std::make_unique<AppendDebtPresenterImpl>(this, std::move(asset), std::move(bill));
    const S& s = S::of();
    const bool debt = _p->isDebt();
    QVBoxLayout* v = buildFrame(_p->title());
    // The debt is fixed on this form, so its name is shown but cannot be edited.
    addNameRow(v, false, _p->state().asset ? _p->state().asset->name : QString());
    // Amount and remark come from the presenter, which took them from an edited bill. They are set
    // before the handlers are connected, so nothing is written back.
    _amount->setText(_p->state().amountText);
    _remark->setText(_p->state().remark);
    _amountItem = addAmountRow(v, s.title_debtloan_money(), _amount);
    _amountItem->setObjectName(QStringLiteral("debtAmountItem"));
    connect(_amount.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->state().amountText = t; });
    addRemarkRow(v);
    connect(_remark.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->state().remark = t; });
    addImagesRow(v, s.bill_image_title(), images);
    addBookRow(
        v, [this] { return _p->state().book; }, [this](DebtBillBook b) { _p->state().book = b; });
    addAccountRow(v, debt ? s.title_debt_account() : s.title_loan_account(),
                  debt ? s.hint_debt_account() : s.hint_loan_account(),
                  [this](const std::optional<Asset>& a) { _p->setAccount(a); });
    // The state holds seconds, so the value is converted for the picker and back again. The redraw
    // then updates the label.
    _time = addDateRow(v, s.title_debtloan_date(), [this] {
        pickDate(QDateTime::fromSecsSinceEpoch(_p->state().time), _billTime, [this](const QDateTime& d) {
            _p->state().time = d.toSecsSinceEpoch();
            rebuild();
        });
    });
    addSave(v, s.save_debtloan(), [this] { save(); });
    // Needs the date label and the Save button, so it runs after all rows exist.
    rebuild();
}

void AppendDebtPage::open(const QWidget* context, std::optional<Asset> asset, std::optional<Bill> bill) {
    gotoPage(context, new AppendDebtPage(std::move(asset), std::move(bill)));
}

void AppendDebtPage::onStart() {
    focusAmount();
    QPointer<AppendDebtPage> self(this);
    // The zero timer lets onStart return first, and the lookup runs on the next turn of the event
    // loop. With this page as context the call is dropped if the page is destroyed before then.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_p->loadInitChoosedAsset();
    });
}

void AppendDebtPage::save() { detach(_p->onSave(), "borrow more save"); }

void AppendDebtPage::rebuild() {
    const DebtFormState& st = _p->state();
    const QString name = st.asset ? st.asset->name : QString();
    // The name can change when the debt is read again and becomes empty if it is no longer stored.
    // Unchanged text is not set again, because rebuild runs often.
    if (_name->text() != name) _name->setText(name);
    showAccount(st.account);
    showBook(st.book);
    setValue(_time, timeText(st.time, _billTime));
    _save->setLoading(st.busy);
}

void AppendDebtPage::toast(const QString& text) { functions::toast(text); }

void AppendDebtPage::focusAmount() {
    if (QLineEdit* e = amountField()) e->setFocus();
}

// After a failed push the page stays open. The presenter has lowered busy by now, so the redraw
// makes Save available again, and it will reuse the stored bill.
void AppendDebtPage::onFinished(bool pushed) {
    if (pushed) {
        closeForm();
        return;
    }
    rebuild();
}

// ---- repay or receive ----

PayDebtPage::PayDebtPage(Asset asset, QWidget* parent) : DebtFormPageBase(parent) {
    setObjectName(QStringLiteral("payDebtPage"));
    _billTime = UserApiConfigs::isBillTimeOpen();
    // Taken before the asset is moved into the presenter on the next line.
    const QString name = asset.name;
    _p = std::make_unique<PayDebtPresenterImpl>(this, std::move(asset));
    const S& s = S::of();
    const bool debt = _p->isDebt();
    QVBoxLayout* v = buildFrame(_p->title());
    addNameRow(v, false, name);
    _amountItem = addAmountRow(v, s.title_pay_money(), _amount);
    _amountItem->setObjectName(QStringLiteral("debtAmountItem"));
    connect(_amount.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->state().amountText = t; });
    // Enter in the amount field should lead to the interest, a step the shared row does not know
    // about, so it is connected here. The field is looked up on the key press because its row is
    // built further down.
    if (QLineEdit* e = _amountItem->lineEdit())
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (QLineEdit* i = interestField()) i->setFocus();
        });
    // The same kind of row as the amount, with its own controller. It is labelled as interest paid
    // for a debt and as interest received for a loan.
    _interestItem = addAmountRow(v, debt ? s.title_lixi_outcome_money() : s.title_lixi_income_money(), _interest);
    _interestItem->setObjectName(QStringLiteral("debtInterestItem"));
    connect(_interest.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->state().interestText = t; });
    addRemarkRow(v);
    connect(_remark.get(), &TextEditingController::textChanged, this,
            [this](const QString& t) { _p->state().remark = t; });
    // A repayment always starts as a new one, so there are no images to show and the strip begins
    // closed.
    addImagesRow(v, debt ? s.title_debt_pay_image() : s.title_loan_pay_image(), {});
    addBookRow(
        v, [this] { return _p->state().book; }, [this](DebtBillBook b) { _p->state().book = b; });
    addAccountRow(v, debt ? s.title_pay_debt_account() : s.title_pay_loa_account(),
                  debt ? s.hint_pay_debt_account() : s.hint_pay_loan_account(),
                  [this](const std::optional<Asset>& a) { _p->setAccount(a); });
    // The chosen moment is used for the repayment bill; savePay puts the interest bill one second
    // after it, so 1000 gives 1000 and 1001.
    _time = addDateRow(v, debt ? s.title_pay_debt_date() : s.title_pay_loan_date(), [this] {
        pickDate(QDateTime::fromSecsSinceEpoch(_p->state().time), _billTime, [this](const QDateTime& d) {
            _p->state().time = d.toSecsSinceEpoch();
            rebuild();
        });
    });
    addSave(v, s.common_save(), [this] { save(); });
    rebuild();
}

void PayDebtPage::open(const QWidget* context, const Asset& asset) { gotoPage(context, new PayDebtPage(asset)); }

// Null until the interest row has been added, which is why the Enter handler tests it.
QLineEdit* PayDebtPage::interestField() const { return _interestItem ? _interestItem->lineEdit() : nullptr; }

void PayDebtPage::onStart() { focusAmount(); }

void PayDebtPage::save() { detach(_p->onSave(), "repayment save"); }

// The name is not refreshed here, unlike on the borrow-more page, as the debt is given to the
// constructor and is not looked up later.
void PayDebtPage::rebuild() {
    const DebtFormState& st = _p->state();
    showAccount(st.account);
    showBook(st.book);
    setValue(_time, timeText(st.time, _billTime));
    _save->setLoading(st.busy);
}

void PayDebtPage::toast(const QString& text) { functions::toast(text); }

void PayDebtPage::focusAmount() {
    if (QLineEdit* e = amountField()) e->setFocus();
}

// When the push fails the entered amounts stay in place. The presenter holds the bills already
// stored, so another Save rewrites them and does not book the payment twice.
void PayDebtPage::onFinished(bool pushed) {
    if (pushed) {
        closeForm();
        return;
    }
    rebuild();
}
