/*
 * Shows the form for one deposit into a saving plan and sends it. The presenter holds amount,
 * remark, time and bill choices; the input fields write into it as they change, and its changed
 * signal brings the time text and the save control up to date. Saving runs through startSave,
 * which checks the amount, lets the bill widget check its part, gathers the picture keys and
 * awaits doSave; the page closes itself only when that reports success.
 */
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace saving_plan_deposit_page_impl {

constexpr int kDepositAmountLength = 12;
constexpr int kDepositRemarkLength = 500;
constexpr int kDepositRemarkLines = 12;

QWidget* depositSaveAction(const QWidget* context, std::function<void()> onTap) {
    const S& s = S::of();
    return ZVAppBar::buildSimpleBarAction(context, std::move(onTap),
                                          {.highLight = true, .title = s.common_save(), .tooltips = s.common_save()});
}

} // namespace saving_plan_deposit_page_impl

using namespace saving_plan_deposit_page_impl;

// _amount starts from _p->amountText, so the class must declare _p before it: members are
// initialised in declaration order.
SavingPlanDepositPage::SavingPlanDepositPage(SavingPlan plan, std::optional<SavingTransaction> entry, QWidget* parent)
    : BasePage(parent), _p(std::make_unique<SavingPlanDepositPresenter>(std::move(plan), entry)),
      _amount(std::make_shared<TextEditingController>(_p->amountText)),
      _remark(std::make_shared<TextEditingController>(QString())) {
    setObjectName(QStringLiteral("savingPlanDepositPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<SavingPlanDepositPage> self(this);
    _save = depositSaveAction(this, [self] {
        if (self) self->startSave();
    });
    _save->setObjectName(QStringLiteral("depositSave"));
    _bar = new ZVAppBar({.title = s.saving_plan_deposit(), .actions = {_save}, .withDivider = true});
    col->addWidget(_bar);
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    v->setSpacing(metrics::space::m);

    _timeRow =
        new OptionItem(s.saving_plan_deposit_time(),
                       page_parts::valueWithArrow(_time, textformat::body.in(TextColor::Accent)), {.onTap = [self] {
                           if (self) self->chooseTime();
                       }});
    _timeRow->setObjectName(QStringLiteral("depositTime"));
    _timeRow->setAccessibleName(s.saving_plan_deposit_time());
    v->addWidget(_timeRow);

    // The sign is empty with multi-currency off, and the amount field then gets no suffix.
    const QString sign =
        UserApiConfigs::isMultiCurrencyOpen() ? CurrencyHelper::getCurrencySign(_p->plan().currency) : QString();
    QLabel* suffix = sign.isEmpty() ? nullptr : themedLabel(sign, textformat::body, false);
    _amountRow = new OptionEditItem({.title = s.saving_plan_deposit_amount(),
                                     .controller = _amount,
                                     .maxLength = kDepositAmountLength,
                                     .isNumber = true,
                                     .hint = QStringLiteral("0.00"),
                                     .autofocus = true,
                                     .maxLines = 1,
                                     .suffix = suffix});
    _amountRow->setObjectName(QStringLiteral("depositAmount"));
    if (QLineEdit* e = _amountRow->lineEdit()) {
        e->setAccessibleName(s.saving_plan_deposit_amount());
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Typing goes through onAmountChanged, so the presenter can react to it. Text that the page
    // itself puts in after a conversion is only stored, since it came from the presenter.
    connect(_amount.get(), &TextEditingController::textChanged, this, [this](const QString& t) {
        if (_settingAmount) {
            _p->amountText = t;
            return;
        }
        _p->onAmountChanged(t);
    });
    v->addWidget(_amountRow);

    _remarkRow = new OptionEditItem({.title = s.bill_remark_title(),
                                     .controller = _remark,
                                     .maxLength = kDepositRemarkLength,
                                     .hint = s.input_bill_remark_hint(),
                                     .maxLines = kDepositRemarkLines});
    _remarkRow->setObjectName(QStringLiteral("depositRemark"));
    if (QWidget* f = _remarkRow->field()) f->setAccessibleName(s.bill_remark_title());
    connect(_remark.get(), &TextEditingController::textChanged, this, [this](const QString& t) { _p->remark = t; });
    v->addWidget(_remarkRow);

    // Runs after the conversion was confirmed, when the presenter already has the new values. The
    // flag is up just for setText, whose textChanged signal would otherwise be handled as typing.
    _bill = new DepositBillInfoWidget(_p.get(), [self](const CurrencyValues&) {
        if (!self) return;
        self->_settingAmount = true;
        self->_amount->setText(self->_p->amountText);
        self->_settingAmount = false;
    });
    v->addWidget(_bill);
    v->addStretch(1);
    // This repaint() is the page's own and hides QWidget::repaint(); it updates the time text and
    // the save control.
    connect(_p.get(), &SavingPlanDepositPresenter::changed, this, [this] { repaint(); });
    repaint();
}

// Defined here, where the presenter's type is complete and can be deleted. Child widgets are
// deleted after the members, so DepositBillInfoWidget must not use its presenter pointer while
// being destroyed.
SavingPlanDepositPage::~SavingPlanDepositPage() = default;

void SavingPlanDepositPage::onStart() {
    if (QLineEdit* e = _amountRow->lineEdit()) {
        e->setFocus();
        // Puts the cursor after a prefilled amount, without selecting it.
        e->end(false);
    } else {
        setFocus();
    }
}

QLineEdit* SavingPlanDepositPage::amountField() const { return _amountRow->lineEdit(); }

void SavingPlanDepositPage::repaint() {
    _time->setText(_p->timeText());
    // The bar's action is replaced only when the saving state differs from the one shown, so other
    // changes leave the button alone.
    if (_p->saving() == _shownSaving) return;
    _shownSaving = _p->saving();
    QPointer<SavingPlanDepositPage> self(this);
    QWidget* action = nullptr;
    if (_shownSaving) {
        action = new ActivityIndicator;
        action->setObjectName(QStringLiteral("depositSaving"));
    } else {
        action = depositSaveAction(this, [self] {
            if (self) self->startSave();
        });
        action->setObjectName(QStringLiteral("depositSave"));
    }
    _save = action;
    _bar->setActions({action});
}

void SavingPlanDepositPage::chooseTime() {
    if (QWidget* f = focusWidget()) f->clearFocus();
    QPointer<SavingPlanDepositPage> self(this);
    // Filled when openSheet returns; both picker callbacks share it through close and read it only
    // when they run.
    auto route = std::make_shared<int>(0);
    auto close = [self, route] {
        if (!self) return;
        if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*route);
    };
    DatePickerOptions o{.initialDateTime = _p->time,
                        .enableTime = _p->billTimeOn(),
                        .showQuickSelect = true,
                        .onConfirm =
                            [self, close](const QDateTime& picked) {
                                if (self) {
                                    // The time is a plain field without a signal, so the row is
                                    // refreshed by hand.
                                    self->_p->time = picked;
                                    self->repaint();
                                }
                                close();
                            },
                        .onCancel = close};
    *route = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

// The order matters: checkBillInfo can open the conversion dialog and return false, in which case
// nothing is collected or sent and the user has to tap save again. The first check ignores taps
// while a save is running.
void SavingPlanDepositPage::startSave() {
    if (_p->saving()) return;
    const double amount = _p->amount();
    if (amount <= 0) {
        functions::toast(S::of().saving_plan_deposit_money_empty());
        return;
    }
    if (!_bill->checkBillInfo(amount)) return;
    _bill->collectImages();
    // The lambda captures nothing and takes the page as an argument: arguments are copied into the
    // coroutine frame, while captures would be gone once the lambda object is destroyed at the end
    // of startSave.
    auto run = [](QPointer<SavingPlanDepositPage> page) -> QCoro::Task<void> {
        const bool done = co_await page->_p->doSave();
        // The page can be gone by the time the save ends, hence the check after the await; a
        // failed save leaves it open with its input.
        if (done && page) page->closePage();
    };
    detach(run(this), QStringLiteral("saving deposit"));
}

void SavingPlanDepositPage::closePage() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
