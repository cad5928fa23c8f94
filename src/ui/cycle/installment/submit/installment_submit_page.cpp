/*
 * Runs a three-step form for an installment plan inside one page. InstallmentSubmitPage owns the
 * presenter and a slot that holds one step at a time; the first two steps hand their entries to
 * the presenter on Next, which answers with a refusal text to show or lets the frame move on. The
 * third step writes its switches, date and types straight into the presenter and redraws from it
 * through rebuild. Callbacks from sheets reach their step through a guarded pointer, since the
 * step may be gone by then.
 */
#include "ui/cycle/installment/submit/installment_submit_page.h"

#include "core/api_configs.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/installment/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/submit/base_installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_pages.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/parts/tags/tag_select_list_tile.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace installment_submit_page_impl {

constexpr int kWizardRemarkLength = 100;
constexpr int kWizardAmountLength = 12;
// Has to agree with the digit pattern set on the periods field in step 3, which also admits four
// digits, so the largest entry is 9999. Widening one alone leaves the other as the limit.
constexpr int kWizardPeriodsLength = 4;

// Gives a step its outer layout and returns the inner scrolling column, which is where the step
// adds its rows. Spacing is zero so that neighbouring rows touch and read as one card; gaps
// between groups are added by hand with addSpacing.
QVBoxLayout* stepColumn(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        outer, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    v->setSpacing(0);
    return v;
}

// Closes one sheet by the id openSheet returned, found through the navigator of the step that
// opened it. Without a navigator nothing happens.
void closeRoute(const QWidget* w, int id) {
    if (Navigator* nav = Navigator::of(w)) nav->closeRoute(id);
}

} // namespace installment_submit_page_impl

using namespace installment_submit_page_impl;

// ---- the frame ----

InstallmentSubmitPage::InstallmentSubmitPage(QWidget* parent)
    : BasePage(parent), _p(std::make_unique<InstallmentSubmitPresenter>(this)) {
    setObjectName(QStringLiteral("installmentSubmitPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = S::of().installment_submit_title(), .withDivider = false}));
    auto* holder = new QWidget;
    _slot = new QVBoxLayout(holder);
    _slot->setContentsMargins(0, 0, 0, 0);
    col->addWidget(holder, 1);
    // Has to come last, because showPage fills _slot. It also relies on _current not starting at
    // 0, or the early return in showPage would leave the wizard without a step.
    showPage(0);
}

InstallmentSubmitPage::~InstallmentSubmitPage() = default;

// The caret goes into the name field when the wizard opens on its first step. On another step, or
// if that field has no line edit, the page itself takes the focus.
void InstallmentSubmitPage::onStart() {
    if (auto* first = qobject_cast<InstallmentSubmitPage0*>(_step)) {
        if (QLineEdit* e = first->nameField()) {
            e->setFocus();
            return;
        }
    }
    setFocus();
}

// Replaces the step on show with a newly built one. Since steps are not kept, whatever a step has
// to pass on must reach the presenter before this call, which is why both next() methods ask the
// presenter first. Asking for the step already shown does nothing, so its entries stay.
void InstallmentSubmitPage::showPage(int index) {
    if (index == _current) return;
    _current = index;
    kit::clearLayout(_slot);
    // 0 and 1 pick the first two steps and any other index gives the third, so the range is not
    // checked here.
    if (index == 0)
        _step = new InstallmentSubmitPage0(this);
    else if (index == 1)
        _step = new InstallmentSubmitPage1(this);
    else
        _step = new InstallmentSubmitPage2(this);
    _slot->addWidget(_step);
    // Once the page has started, focus moves to the widget that follows the new step in the focus
    // chain, so keyboard use carries on in the new form. Before the start, placing the focus is
    // left to onStart.
    if (started()) {
        if (QWidget* w = _step->nextInFocusChain()) w->setFocus();
    }
}

// The dialog runs detached, so this returns before the user has answered. Saving therefore has to
// go on inside the confirmed callback, not after the call.
void InstallmentSubmitPage::confirmSave(std::function<void()> confirmed) {
    const S& s = S::of();
    platform_utils::DialogReactOptions o;
    o.confirmCallback = std::move(confirmed);
    o.confirmText = s.common_confirm();
    detach(platform_utils::showDialogReact(this, s.common_confirm(), s.installment_save_message(), o),
           QStringLiteral("installment confirm"));
}

void InstallmentSubmitPage::closeWizard() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

// Only the third step draws from changing presenter state. The cast gives null for the other two,
// so a change reported while they are shown is ignored.
void InstallmentSubmitPage::stateChanged() {
    if (auto* last = qobject_cast<InstallmentSubmitPage2*>(_step)) last->rebuild();
}

// ---- step 1 ----

InstallmentSubmitPage0::InstallmentSubmitPage0(InstallmentSubmitPage* frame, QWidget* parent)
    : QWidget(parent), _frame(frame), _name(std::make_shared<TextEditingController>()) {
    setObjectName(QStringLiteral("installmentStep0"));
    const S& s = S::of();
    const double r = metrics::radius::m;
    QVBoxLayout* v = stepColumn(this);
    v->addWidget(BaseInstallmentSubmitState::buildPageIndicator(0));
    v->addSpacing(metrics::space::m);
    // The presenter's plan supplies the starting name, and a plan without one gives an empty
    // field.
    _name->setText(frame->presenter().plan().name.value_or(QString()));
    // Pressing Enter in the name opens the card sheet, so the form can be filled in order without
    // the mouse. The top corners are rounded here and the bottom ones on the account row, which
    // makes the two rows look like one card.
    _nameItem = new OptionEditItem({.title = s.installment_title(),
                                    .controller = _name,
                                    .maxLength = 20,
                                    .hint = s.installment_title_hint(),
                                    .onSubmitted = [this](const QString&) { chooseCard(); },
                                    .decoration = BoxDecoration{.corners = {r, r, 0, 0}},
                                    .maxLines = 1});
    _nameItem->setObjectName(QStringLiteral("installmentName"));
    v->addWidget(_nameItem);
    // Building the trailing part also fills in _accountValue, so the placeholder text can be set
    // only after this statement.
    _account = new OptionItem(
        s.installment_from_account(), page_parts::valueWithArrow(_accountValue, textformat::body.in(TextColor::Hint)),
        {.decoration = BoxDecoration{.corners = {0, 0, r, r}}, .onTap = [this] { chooseCard(); }});
    _account->setObjectName(QStringLiteral("installmentAccountRow"));
    _account->setAccessibleName(s.installment_from_account());
    _accountValue->setText(s.common_to_select());
    v->addWidget(_account);
    v->addSpacing(metrics::space::xl);
    _next = new ZVButtonCommon({.text = s.common_next(), .onPressed = [this] { next(); }});
    _next->setObjectName(QStringLiteral("installmentNext"));
    v->addWidget(_next);
    v->addStretch(1);
}

QLineEdit* InstallmentSubmitPage0::nameField() const { return _nameItem->lineEdit(); }

// Opens the sheet of credit assets and takes the answer in its callback, not as a return value;
// setCard does the storing.
void InstallmentSubmitPage0::chooseCard() {
    // Takes the focus off the text field first, so that typing does not go on into it behind the
    // sheet.
    if (QWidget* f = focusWidget()) f->clearFocus();
    QPointer<InstallmentSubmitPage0> self(this);
    // The callback needs the sheet's id, but openSheet returns it only after the callback has been
    // set up. Both sides share this integer: it starts at 0, is filled in by the assignment below,
    // and is read when the user chooses. The other sheets here use the same arrangement.
    auto route = std::make_shared<int>(0);
    const S& s = S::of();
    *route = openSheet(this, [self, route, title = s.choose_asset_for_credit(), empty = s.no_credit_asset_hint()] {
        return new ChooseAssetSheetWidget({.onChoose =
                                               [self, route](const std::optional<Asset>& a) {
                                                   // The guard comes before any use of the step,
                                                   // because closing the sheet also goes through it. An
                                                   // empty choice closes the sheet and leaves the
                                                   // earlier card as it was.
                                                   if (!self) return;
                                                   closeRoute(self, *route);
                                                   if (a) self->setCard(*a);
                                               },
                                           .title = title,
                                           .filter = {.assetType = Asset::Credit, .assetStatus = 0},
                                           .emptyHint = empty});
    });
}

// Keeps the whole asset, since next() passes it to the presenter, and shows only its name. The
// placeholder's hint colour gives way to the accent colour, and focus moves to the button as the
// next thing to do.
void InstallmentSubmitPage0::setCard(const Asset& card) {
    _card = card;
    _accountValue->setText(card.name);
    bindText(_accountValue, textformat::body.in(TextColor::Accent));
    _next->setFocus();
}

// The presenter judges the name and card together and returns a text only when it refuses. The
// step then stays open with its entries; without a refusal the second step replaces it.
void InstallmentSubmitPage0::next() {
    if (auto refusal = _frame->presenter().page0Next(_name->text(), _card)) {
        functions::toast(*refusal);
        // The refusal is told apart by comparing its text, so page0Next has to return exactly
        // noNameText() for a missing name. Other refusals show the toast and leave the focus
        // alone.
        if (*refusal == InstallmentSubmitPresenter::noNameText() && nameField()) nameField()->setFocus();
        return;
    }
    _frame->showPage(1);
}

// ---- step 2 ----

InstallmentSubmitPage1::InstallmentSubmitPage1(InstallmentSubmitPage* frame, QWidget* parent)
    : QWidget(parent), _frame(frame), _remark(std::make_shared<TextEditingController>()) {
    setObjectName(QStringLiteral("installmentStep1"));
    const S& s = S::of();
    const double r = metrics::radius::m;
    QVBoxLayout* v = stepColumn(this);
    v->addWidget(BaseInstallmentSubmitState::buildPageIndicator(1));
    v->addSpacing(metrics::space::m);
    _categoryRow = new OptionItem(
        s.installment_bill_type(), page_parts::valueWithArrow(_categoryValue, textformat::body.in(TextColor::Hint)),
        {.decoration = BoxDecoration{.corners = {r, r, 0, 0}}, .onTap = [this] { chooseBookThenCategory(); }});
    _categoryRow->setObjectName(QStringLiteral("installmentCategoryRow"));
    _categoryRow->setAccessibleName(s.installment_bill_type());
    _categoryValue->setText(s.common_to_select());
    v->addWidget(_categoryRow);
    if (UserApiConfigs::isBillFlagOpen()) {
        QPointer<InstallmentSubmitPage1> self(this);
        // Switching the setting off stores 0 whatever flag value comes along: on with 4 stores 4,
        // off with 4 stores 0.
        auto* flags = new BillFlagSettingWidget(0, 0, [self](bool on, int f) {
            if (self) self->_flags = on ? f : 0;
        });
        v->addWidget(flags);
    }
    _remark->setText(frame->presenter().initialRemark());
    const bool withTags = UserApiConfigs::isTagEnabled();
    const bool withImages = UserApiConfigs::isBillImageOpen();
    // The bottom corners are rounded only when this is the last row of the card, that is with both
    // tags and pictures turned off. If either is on, another row follows and no decoration is
    // given.
    _remarkItem = new OptionEditItem({.title = s.bill_remark_title(),
                                      .controller = _remark,
                                      .maxLength = kWizardRemarkLength,
                                      .hint = s.common_click_to_input(),
                                      .decoration = (!withTags && !withImages)
                                                        ? std::optional(BoxDecoration{.corners = {0, 0, r, r}})
                                                        : std::nullopt,
                                      .maxLines = 1});
    _remarkItem->setObjectName(QStringLiteral("installmentRemark"));
    v->addWidget(_remarkItem);
    if (withTags) {
        QPointer<InstallmentSubmitPage1> self(this);
        auto* tags = new SelectTagsListTile({.onChange = [self](const QList<Tag>& t) {
            if (self) self->_tags = t;
        }});
        tags->setObjectName(QStringLiteral("installmentTags"));
        v->addWidget(tags);
    }
    // Created even when pictures are turned off, because next() reads the keys and the prepared
    // state from it in either case. Without the images row there is nothing to open it, so it
    // stays hidden.
    _strip = new ImagePanelWidget({.showLocationEntry = false});
    _strip->setObjectName(QStringLiteral("installmentImages"));
    if (withImages) {
        _imageBox = new QWidget;
        auto* box = new QHBoxLayout(_imageBox);
        box->setContentsMargins(0, 0, 0, 0);
        _imagesRow =
            new OptionItem(s.bill_image_title(), _imageBox,
                           {.decoration = BoxDecoration{.corners = {0, 0, r, r}}, .onTap = [this] { toggleImages(); }});
        _imagesRow->setObjectName(QStringLiteral("installmentImagesRow"));
        v->addWidget(_imagesRow);
        // The indicator is built from the strip, so the strip has to exist first, although it sits
        // below this row in the column.
        _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _strip, false);
        box->addWidget(_imageIndicator);
    }
    v->addWidget(_strip);
    _strip->setVisible(false);
    v->addSpacing(metrics::space::xl);
    _next = new ZVButtonCommon({.text = s.common_next(), .onPressed = [this] { next(); }});
    _next->setObjectName(QStringLiteral("installmentNext"));
    v->addWidget(_next);
    v->addStretch(1);
}

QLineEdit* InstallmentSubmitPage1::remarkField() const { return _remarkItem->lineEdit(); }

// Reached only by tapping the images row, which is created together with _imageBox, so the box can
// be used without a null check.
void InstallmentSubmitPage1::toggleImages() {
    _stripOpen = !_stripOpen;
    _strip->setVisible(_stripOpen);
    // The indicator is replaced and not updated, as the open state is given to it when it is
    // built. deleteLater puts off the deletion until control is back in the event loop.
    if (_imageIndicator) _imageIndicator->deleteLater();
    _imageIndicator = ImagePanelWidget::buildImageIndicator(this, _strip, _stripOpen);
    _imageBox->layout()->addWidget(_imageIndicator);
}

// The category is chosen in two stages: first a book, then a category from that book. When no book
// chooser has been installed, the first stage is skipped and -1 is passed in place of a book id.
void InstallmentSubmitPage1::chooseBookThenCategory() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    QPointer<InstallmentSubmitPage1> self(this);
    if (!billDoors().chooseBook) {
        chooseCategory(-1);
        return;
    }
    // Tells the chooser which book to show as current. A category from book 7 gives 7, a category
    // without a book id gives -1, and no category yet gives -2, which keeps the last two cases
    // apart.
    const qint64 shown = _category ? _category->bookId.value_or(-1) : -2;
    billDoors().chooseBook(this, S::of().title_choose_book(), shown, [self](const Book& b, QWidget* sheet) {
        // The book sheet is closed before the category sheet opens, and this does not depend on
        // the step still being there. Only the second stage needs the step.
        if (sheet)
            if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
        if (self) self->chooseCategory(b.bookid);
    });
}

// Only the category is used from the answer; the book that comes with it is ignored, because the
// category carries its own bookId for the next round.
void InstallmentSubmitPage1::chooseCategory(qint64 bookId) {
    QPointer<InstallmentSubmitPage1> self(this);
    auto route = std::make_shared<int>(0);
    *route = openSheet(this, [self, route, bookId] {
        return new ChooseCategorySheetWidget({.title = S::of().choose_category(),
                                              .onSelect =
                                                  [self, route](const Category& c, const std::optional<Book>&) {
                                                      if (!self) return;
                                                      closeRoute(self, *route);
                                                      self->setCategory(c);
                                                  },
                                              .bookId = bookId,
                                              .type = 0,
                                              .mode = 2});
    });
}

void InstallmentSubmitPage1::setCategory(const Category& c) {
    // A shared copy outlives the reference the sheet passed in, and next() can hand the same
    // object to the presenter without copying it again. A category without a name shows an empty
    // value.
    _category = std::make_shared<const Category>(c);
    _categoryValue->setText(c.name.value_or(QString()));
    bindText(_categoryValue, textformat::body.in(TextColor::Accent));
    _next->setFocus();
}

// Gathers the step's fields into one template and lets the presenter accept or refuse it. After a
// refusal the toast is shown and nothing is cleared, so the user can correct the entry and press
// Next again.
void InstallmentSubmitPage1::next() {
    QStringList tagIds;
    for (const Tag& t : _tags)
        tagIds << t.id;
    // Tags are reduced to their ids, and missing image keys become an empty list. Whether the
    // pictures are ready is passed along as a flag instead of being decided here.
    const InstallmentSubmitPresenter::BillTemplate t{.category = _category,
                                                     .remark = _remark->text(),
                                                     .billflag = _flags,
                                                     .tagIds = tagIds,
                                                     .imageKeys = _strip->getImageKeys().value_or(QStringList()),
                                                     .imagesPrepared = _strip->isImagePrepared()};
    if (auto refusal = _frame->presenter().page1Next(t)) {
        functions::toast(*refusal);
        return;
    }
    _frame->showPage(2);
}

// ---- step 3 ----

InstallmentSubmitPage2::InstallmentSubmitPage2(InstallmentSubmitPage* frame, QWidget* parent)
    : QWidget(parent), _frame(frame), _principal(std::make_shared<TextEditingController>()),
      _periods(std::make_shared<TextEditingController>()), _interest(std::make_shared<TextEditingController>()) {
    setObjectName(QStringLiteral("installmentStep2"));
    const S& s = S::of();
    const double r = metrics::radius::m;
    QVBoxLayout* v = stepColumn(this);
    v->addWidget(BaseInstallmentSubmitState::buildPageIndicator(2));
    v->addSpacing(metrics::space::m);

    // Builds a titled row with a help button and a switch. The switch comes back through the sw
    // reference, so _inDebt and _feeInDebt are set by these calls, and both must be made before
    // rebuild() uses them. Only the row that opens the card gets rounded top corners.
    auto switchRow = [this, r](const QString& title, const QString& help, ZVSwitchWidget*& sw,
                               std::function<void(bool)> onChanged, bool value, bool top) {
        auto* trailing = new QWidget;
        auto* row = new QHBoxLayout(trailing);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics::space::s);
        QWidget* helpButton = ZVAppBar::buildSimpleBarAction(
            this, [this, help] { showHelp(help); }, {.icon = QStringLiteral("help_outline"), .tooltips = help});
        row->addWidget(helpButton);
        sw = new ZVSwitchWidget({.value = value, .onChanged = onChanged});
        sw->setAccessibleName(title);
        row->addWidget(sw);
        auto* item =
            new OptionItem(title, trailing,
                           {.decoration = top ? std::optional(BoxDecoration{.corners = {r, r, 0, 0}}) : std::nullopt});
        return item;
    };
    // The starting values given here, on for this switch and off for the next, last only until the
    // rebuild() at the end of the constructor, which sets both from the presenter.
    v->addWidget(switchRow(
        s.installment_incount(), s.installment_incount_tips(), _inDebt, [this](bool on) { setInDebt(on); }, true,
        true));
    _feeInDebtRow = switchRow(
        s.installment_fee_in_count(), s.installment_fee_in_count_tips(), _feeInDebt,
        [this](bool on) { setFeeInDebt(on); }, false, false);
    v->addWidget(_feeInDebtRow);
    v->addSpacing(metrics::space::m);

    _startRow = new OptionItem(s.installment_start_date(),
                               page_parts::valueWithArrow(_startValue, textformat::body.in(TextColor::Hint)),
                               {.decoration = BoxDecoration{.corners = {r, r, 0, 0}},
                                .onTap = [this] { showDatePicker(); },
                                .subTitle = s.installment_start_date_hint()});
    _startRow->setObjectName(QStringLiteral("installmentStartRow"));
    _startRow->setAccessibleName(s.installment_start_date());
    v->addWidget(_startRow);
    // Ignores the text it is given, since rebuild reads all three fields again: a tip can depend
    // on more than the field just edited.
    auto onText = [this](const QString&) { rebuild(); };
    _principalItem = new OptionEditItem({.title = s.installment_total_money(),
                                         .controller = _principal,
                                         .maxLength = kWizardAmountLength,
                                         .isNumber = true,
                                         .hint = QStringLiteral("0.00"),
                                         .maxLines = 1});
    _principalItem->setObjectName(QStringLiteral("installmentPrincipal"));
    v->addWidget(_principalItem);
    _periodsItem = new OptionEditItem({.title = s.installment_total_count(),
                                       .controller = _periods,
                                       .maxLength = kWizardPeriodsLength,
                                       .hint = s.installment_count_hint(),
                                       .maxLines = 1});
    _periodsItem->setObjectName(QStringLiteral("installmentPeriods"));
    // The pattern has to match the whole text, so a letter or a fifth digit is not accepted, while
    // an empty field is. The line edit is the validator's parent and deletes it.
    if (QLineEdit* e = _periodsItem->lineEdit())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
    v->addWidget(_periodsItem);
    // The count of executed periods cannot be typed. It comes from the presenter, and a tap
    // explains it.
    auto* executed =
        new OptionItem(s.installment_has_count(), page_parts::valueWithArrow(_executedValue, textformat::body),
                       {.onTap = [this] { showExecutedTips(); }});
    executed->setObjectName(QStringLiteral("installmentExecutedRow"));
    v->addWidget(executed);
    _principalTip = themedLabel(QString(), textformat::caption);
    _principalTip->setObjectName(QStringLiteral("installmentPrincipalTip"));
    _principalTip->setContentsMargins(metrics::space::l, metrics::space::xs, metrics::space::l, metrics::space::xs);
    v->addWidget(_principalTip);
    _interestItem = new OptionEditItem({.title = s.installment_total_fee(),
                                        .controller = _interest,
                                        .maxLength = kWizardAmountLength,
                                        .isNumber = true,
                                        .hint = QStringLiteral("0.00"),
                                        .maxLines = 1});
    _interestItem->setObjectName(QStringLiteral("installmentInterest"));
    v->addWidget(_interestItem);
    auto* feeType =
        new OptionItem(s.installment_fee_type(), page_parts::valueWithArrow(_feeTypeValue, textformat::body),
                       {.onTap = [this] { chooseFeeType(); }});
    feeType->setObjectName(QStringLiteral("installmentFeeTypeRow"));
    v->addWidget(feeType);
    _interestTip = themedLabel(QString(), textformat::caption);
    _interestTip->setObjectName(QStringLiteral("installmentInterestTip"));
    _interestTip->setContentsMargins(metrics::space::l, metrics::space::xs, metrics::space::l, metrics::space::xs);
    v->addWidget(_interestTip);
    auto* leftType =
        new OptionItem(s.installment_left_type_title(), page_parts::valueWithArrow(_leftTypeValue, textformat::body),
                       {.decoration = BoxDecoration{.corners = {0, 0, r, r}},
                        .onTap = [this] { chooseLeftType(); },
                        .subTitle = s.installment_left_type_tips()});
    leftType->setObjectName(QStringLiteral("installmentLeftTypeRow"));
    v->addWidget(leftType);
    v->addSpacing(metrics::space::xl);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space::m);
    _preview = new ZVButtonCommon(
        {.text = s.installment_plan(), .icon = QStringLiteral("list"), .onPressed = [this] { showPlan(); }});
    _preview->setObjectName(QStringLiteral("installmentPreview"));
    buttons->addWidget(_preview, 1);
    // The three texts go over just as typed; reading them as numbers and asking for confirmation
    // is not done in this class.
    _save = new ProcessButton(s.common_save(), [this] {
        p().askSave({_principal->text(), _periods->text(), _interest->text()});
    });
    _save->setObjectName(QStringLiteral("installmentSave"));
    buttons->addWidget(_save, 1);
    v->addLayout(buttons);
    v->addStretch(1);

    // Connected only now, because rebuild touches almost every widget made above, down to the save
    // button. With this as the receiver, the connections end with the step even if a controller is
    // still held elsewhere.
    connect(_principal.get(), &TextEditingController::textChanged, this, onText);
    connect(_periods.get(), &TextEditingController::textChanged, this, onText);
    connect(_interest.get(), &TextEditingController::textChanged, this, onText);
    rebuild();
}

InstallmentSubmitPresenter& InstallmentSubmitPage2::p() const { return _frame->presenter(); }

QLineEdit* InstallmentSubmitPage2::principalField() const { return _principalItem->lineEdit(); }
QLineEdit* InstallmentSubmitPage2::periodsField() const { return _periodsItem->lineEdit(); }
QLineEdit* InstallmentSubmitPage2::interestField() const { return _interestItem->lineEdit(); }

// Brings the whole step in line with the presenter and the three text fields. Each setter and
// sheet callback changes the presenter first and then calls this, and the presenter gets here
// through stateChanged; a new value on this step should follow the same order.
void InstallmentSubmitPage2::rebuild() {
    const S& s = S::of();
    InstallmentSubmitPresenter& pr = p();
    _inDebt->setValue(pr.inDebt);
    _feeInDebt->setValue(pr.feeInDebt);
    // The fee switch has meaning only while the first one is on. Hiding its row leaves feeInDebt
    // untouched, so turning the first switch off and on again brings back the earlier fee choice.
    _feeInDebtRow->setVisible(pr.inDebt);
    if (pr.startDate()) {
        // The same condition decides whether the date picker offers a time, so the row shows a
        // time only when one could be picked. Keep the two in step.
        const bool withTime = Session::isSignedIn() && UserApiConfigs::isBillTimeOpen();
        _startValue->setText(
            pr.startDate()->toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd")));
        bindText(_startValue, textformat::body.in(TextColor::Accent));
    } else {
        _startValue->setText(s.common_to_select());
    }
    // A count of 0 is shown as an empty value; 3 is shown as 3.
    _executedValue->setText(pr.executedCount() > 0 ? QString::number(pr.executedCount()) : QString());
    const InstallmentSubmitPresenter::Amounts a{_principal->text(), _periods->text(), _interest->text()};
    const QString principalTip = pr.principalTip(a);
    _principalTip->setText(principalTip);
    // An empty tip is hidden, so its margins leave no gap between the rows.
    _principalTip->setVisible(!principalTip.isEmpty());
    const QString interestTip = pr.interestTip(a);
    _interestTip->setText(interestTip);
    _interestTip->setVisible(!interestTip.isEmpty());
    _feeTypeValue->setText(InstallmentSubmitPresenter::feeTypeText(pr.feetype));
    _leftTypeValue->setText(InstallmentSubmitPresenter::leftTypeText(pr.lefttype));
    // Hiding and loading are separate states of the presenter: the button can be taken away
    // altogether, or stay and show that a save is running.
    _save->setVisible(!pr.saveHidden());
    _save->setLoading(pr.saving());
}

void InstallmentSubmitPage2::setInDebt(bool on) {
    p().inDebt = on;
    rebuild();
}

void InstallmentSubmitPage2::setFeeInDebt(bool on) {
    p().feeInDebt = on;
    rebuild();
}

// With no title and no cancel button, the dialog holds just the message and one button to close
// it.
void InstallmentSubmitPage2::showHelp(const QString& message) {
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = S::of().common_close();
    detach(platform_utils::showDialogReact(this, std::nullopt, message, o), QStringLiteral("installment help"));
}

void InstallmentSubmitPage2::setStart(const QDateTime& start) {
    // Today is passed in along with the start date and comes from Clock, converted to the local
    // calendar day. The rebuild that follows shows the new date and the executed count together.
    p().setStartDate(start, QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date());
    rebuild();
}

void InstallmentSubmitPage2::showDatePicker() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    QPointer<InstallmentSubmitPage2> self(this);
    auto route = std::make_shared<int>(0);
    // Shared by both outcomes: confirming stores the date and then closes the sheet, cancelling
    // only closes it, so the earlier date stays.
    auto close = [self, route] {
        if (self) closeRoute(self, *route);
    };
    DatePickerOptions o{.initialDateTime = p().startDate(),
                        .enableTime = Session::isSignedIn() && UserApiConfigs::isBillTimeOpen(),
                        .showQuickSelect = true,
                        .onConfirm =
                            [self, close](const QDateTime& picked) {
                                if (self) self->setStart(picked);
                                close();
                            },
                        .onCancel = close};
    *route = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

void InstallmentSubmitPage2::showExecutedTips() {
    const S& s = S::of();
    // The return is needed as well as the toast, because the dialog below reads the start date
    // without checking it again.
    if (!p().startDate()) {
        functions::toast(s.common_select_start_date());
        return;
    }
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = s.common_i_see();
    detach(platform_utils::showDialogReact(
               this, s.installment_has_count(),
               ComposedTexts::executedPeriodsHint(p().startDate()->toString(QStringLiteral("yyyy-MM-dd")),
                                                  QString::number(p().executedCount())),
               o),
           QStringLiteral("installment executed"));
}

// Codes and titles are parallel lists: the sheet shows titles and reports a position, which is
// looked up in codes. If the third title is tapped, i is 2 and codes.value(2) is stored, so
// neither list may be sorted or filtered alone.
void InstallmentSubmitPage2::chooseFeeType() {
    QPointer<InstallmentSubmitPage2> self(this);
    const QStringList codes = InstallmentSubmitPresenter::feeTypeCodes();
    QStringList titles;
    for (const QString& c : codes)
        titles << InstallmentSubmitPresenter::feeTypeText(c);
    auto route = std::make_shared<int>(0);
    *route = openSheet(this, [self, codes, titles, route] {
        AbsListSheetWidget<QString> w;
        w.title = S::of().installment_fee_type();
        w.data = titles;
        w.onSelect = [self, codes, route](const QString&, int i) {
            if (!self) return;
            closeRoute(self, *route);
            // value() gives an empty string for a position outside the list, where indexing would
            // be invalid. In the other direction, indexOf gives -1 when the current type is not
            // among the codes.
            self->p().feetype = codes.value(i);
            self->rebuild();
        };
        return new SimpleOptionListSheet(w,
                                         {.options = titles, .selectedIndex = int(codes.indexOf(self->p().feetype))});
    });
}

void InstallmentSubmitPage2::chooseLeftType() {
    QPointer<InstallmentSubmitPage2> self(this);
    const QStringList codes = InstallmentSubmitPresenter::leftTypeCodes();
    QStringList titles;
    QStringList tips;
    // One pass fills both lists, so title, tip and code for a type share the same position, which
    // the selection below depends on.
    for (const QString& c : codes) {
        titles << InstallmentSubmitPresenter::leftTypeText(c);
        tips << InstallmentSubmitPresenter::leftTypeTips(c);
    }
    auto route = std::make_shared<int>(0);
    *route = openSheet(this, [self, codes, titles, tips, route] {
        AbsListSheetWidget<QString> w;
        w.title = S::of().installment_left_type_title();
        w.data = titles;
        w.onSelect = [self, codes, route](const QString&, int i) {
            if (!self) return;
            closeRoute(self, *route);
            self->p().lefttype = codes.value(i);
            self->rebuild();
        };
        return new SimpleOptionListSheet(
            w, {.options = titles, .subtitles = tips, .selectedIndex = int(codes.indexOf(self->p().lefttype))});
    });
}

// Shows the bills that would follow from the present entries without saving them. The presenter
// works from the typed texts and may return no plan, in which case no sheet opens.
void InstallmentSubmitPage2::showPlan() {
    if (auto plan = p().showPlan({_principal->text(), _periods->text(), _interest->text()}))
        InstallmentPlanBillsSheet::open(this, *plan);
}
