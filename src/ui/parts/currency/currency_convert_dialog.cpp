/*
 * Shows a form for converting a bill's amount between currencies, with source, optional fee, rate
 * and target fields. The numbers live in a CurrencyConvertLogic: typing stores the raw text there
 * and calls the matching handler, and its changed signal brings results back through syncFields.
 * The first load is started from the event loop once the form is built. Confirming hands the
 * logic's values to onConfirm and closes the form. open() chooses between a dialog and a bottom
 * sheet by window width.
 */
#include "ui/parts/currency/currency_convert_dialog.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/currency/currency_convert_logic.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimer>
#include <QtGui/QDoubleValidator>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace currency_convert_dialog {
// Limits in characters, not digits: the decimal point counts, so 123456789.12 exactly fills the 12
// of an amount. The rate gets 20 to leave room for more decimals.
constexpr int kAmountLength = 12;
constexpr int kRateLength = 20;
constexpr int kLabelWidth = 96;

// A field's name for screen readers: its row's title, else the dialog's.
QString nameOr(const QString& title, const QString& fallback) { return title.trimmed().isEmpty() ? fallback : title; }

QLineEdit* amountField(const QString& name, int maxLength) {
    auto* f = new QLineEdit;
    f->setObjectName(name);
    f->setMaxLength(maxLength);
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setPlaceholderText(ZVMoneyFormatter::getEmptyMoneyHint());
    f->setFrame(false);
    // The hint merely suggests a numeric keyboard on devices that have one; it does not filter
    // typed text.
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    AppTheme::watch(f, [f] {
        f->setFont(fontOf(textformat::body));
        // Starting from the field's own palette keeps the roles not set here. The transparent base
        // lets the form's background show through.
        QPalette pal = f->palette();
        pal.setColor(QPalette::Text, colorOf(textformat::body));
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, AppTheme::current().hintColor);
        f->setPalette(pal);
    });
    return f;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(metrics::size::divider);
    return line;
}

// Returns the row's layout with just the label in it; the caller adds the field after it. The
// shared minimum label width lines the fields up, unless a label is wider than 96.
QHBoxLayout* rowOf(QVBoxLayout* col, const QString& label, QLabel** labelOut = nullptr) {
    auto* h = new QHBoxLayout;
    h->setSpacing(metrics::space::m);
    QLabel* l = themedLabel(label, textformat::body, false);
    l->setMinimumWidth(kLabelWidth);
    h->addWidget(l);
    if (labelOut) *labelOut = l;
    col->addLayout(h);
    return h;
}
} // namespace currency_convert_dialog

using namespace currency_convert_dialog;

CurrencyConvertDialog::CurrencyConvertDialog(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("currencyConvertDialog"));
    setMinimumWidth(metrics::size::minSheetWidth);
    _logic = new CurrencyConvertLogic(_o.billType, _o.account, _o.values, this);
    // The result is kept for the end of the constructor, where it picks the first load. The row
    // titles, edit flags and symbols below are read after this call.
    const bool fromValues = _logic->open();
    const CurrencyValues& v = _logic->values();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xl, metrics::space::l, metrics::space::xl, metrics::space::l);
    col->setSpacing(metrics::space::s);
    col->addWidget(themedLabel(S::of().currency_convert_title(), textformat::title.bold(), false));
    col->addWidget(themedLabel(S::of().currency_convert_tips(), textformat::caption, true));
    col->addWidget(divider());

    QHBoxLayout* src = rowOf(col, _logic->getFromAmountName());
    _src = amountField(QStringLiteral("currencySrc"), kAmountLength);
    _src->setAccessibleName(nameOr(_logic->getFromAmountName(), S::of().currency_convert_title()));
    _src->setReadOnly(!v.srcEditable);
    src->addWidget(_src, 1);
    _srcChoose = new CurrencyChooseWidget(
        v.srcSymbol.value_or(QString()), [this] { pickSource(); }, _logic->canChangeSrcSymbol());
    src->addWidget(_srcChoose);

    // Without a fee row _fee is not created, which is why the connection further down and
    // syncFields both test it for null.
    if (_logic->hasFeeRow()) {
        QHBoxLayout* fee = rowOf(col, _logic->getFeeOrCouponTitle());
        _fee = amountField(QStringLiteral("currencyFee"), kAmountLength);
        _fee->setAccessibleName(nameOr(_logic->getFeeOrCouponTitle(), S::of().currency_convert_title()));
        _fee->setReadOnly(!v.feeEditable);
        fee->addWidget(_fee, 1);
        fee->addWidget(new CurrencyChooseWidget(v.srcSymbol.value_or(QString()), {}, false));
        col->addWidget(divider());
    }

    QHBoxLayout* rate = rowOf(col, S::of().currency_price());
    _rate = amountField(QStringLiteral("currencyRate"), kRateLength);
    _rate->setAccessibleName(S::of().currency_price());
    rate->addWidget(_rate, 1);
    // The spinner and the refresh button share this place in the row: syncFields shows one and
    // hides the other, depending on whether the logic is loading.
    _spin = new ActivityIndicator(metrics::size::spinner);
    rate->addWidget(_spin);
    auto* refresh = new ZVBarIconButton({.glyph = QStringLiteral("refresh"),
                                         .color = [](const ThemeData& t) { return t.scheme.secondary; },
                                         .tooltip = S::of().currency_price(),
                                         .onTap = [this] { detach(_logic->_autoConvert(), QStringLiteral("convert")); },
                                         .size = metrics::size::icon});
    refresh->setObjectName(QStringLiteral("currencyRateRefresh"));
    _refresh = refresh;
    rate->addWidget(refresh);
    col->addWidget(divider());

    auto* target = new QHBoxLayout;
    target->setSpacing(metrics::space::m);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(metrics::space::hair);
    _targetTitle = themedLabel(_logic->getTargetTitle(), textformat::body, false);
    _targetTitle->setObjectName(QStringLiteral("currencyTargetTitle"));
    _targetTitle->setMinimumWidth(kLabelWidth);
    titles->addWidget(_targetTitle);
    const QString hint = _logic->getTargetHint();
    if (!hint.isEmpty()) {
        QLabel* h = themedLabel(hint, textformat::caption, true);
        // Keeps a long hint from widening the title column beyond 2 * 96 = 192 and taking that
        // room from the target field.
        h->setMaximumWidth(kLabelWidth * 2);
        titles->addWidget(h);
    }
    target->addLayout(titles);
    _target = amountField(QStringLiteral("currencyTarget"), kAmountLength);
    _target->setAccessibleName(nameOr(_logic->getTargetTitle(), S::of().currency_convert_title()));
    target->addWidget(_target, 1);
    _targetCode = themedLabel(v.targetSymbol.value_or(QString()), textformat::body, false);
    _targetCode->setObjectName(QStringLiteral("currencyTargetCode"));
    target->addWidget(_targetCode);
    col->addLayout(target);
    col->addWidget(divider());

    // Starts empty; the first syncFields call below fills it.
    _formula = themedLabel(QString(), textformat::caption, false);
    _formula->setObjectName(QStringLiteral("currencyFormula"));
    _formula->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col->addWidget(_formula);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(metrics::space::m);
    // Cancel closes the route without calling onConfirm, so the caller gets no values.
    auto* cancel = new ZVButtonCommon({.text = S::of().common_cancel(),
                                       .onPressed =
                                           [this] {
                                               if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
                                           },
                                       .textColor = AppTheme::current().scheme.secondary,
                                       .backgroundColor = AppTheme::current().canvasColor});
    cancel->setObjectName(QStringLiteral("currencyCancel"));
    auto* ok = new ZVButtonCommon({.text = S::of().common_confirm(), .onPressed = [this] { confirm(); }});
    ok->setObjectName(QStringLiteral("currencyConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    col->addLayout(buttons);

    // textEdited fires for the user's typing but not for setText, so syncFields can write into the
    // fields without calling these handlers again. Each text is stored before its handler runs,
    // because the handlers take no arguments.
    connect(_src, &QLineEdit::textEdited, this, [this](const QString& t) {
        _logic->srcText = t;
        _logic->_onSrcValueChanged();
    });
    if (_fee)
        connect(_fee, &QLineEdit::textEdited, this, [this](const QString& t) {
            _logic->feeText = t;
            _logic->_onFeeValueChanged();
        });
    connect(_rate, &QLineEdit::textEdited, this, [this](const QString& t) {
        _logic->rateText = t;
        _logic->_onPriceValueChanged();
    });
    connect(_target, &QLineEdit::textEdited, this, [this](const QString& t) {
        _logic->targetText = t;
        _logic->_onTargetValueChange();
    });
    // Connected only now, since syncFields uses the labels, spinner and buttons created above
    // without testing them. The direct call shows the state that open() left.
    connect(_logic, &CurrencyConvertLogic::changed, this, [this] { syncFields(); });
    syncFields();

    QPointer<CurrencyConvertDialog> self(this);
    // Runs after the constructor has returned. When open() reported true, _loadCurrency is called;
    // otherwise a conversion starts at once.
    QTimer::singleShot(0, this, [self, fromValues] {
        if (!self) return;
        if (fromValues)
            self->_logic->_loadCurrency();
        else
            detach(self->_logic->_autoConvert(), QStringLiteral("convert"));
    });
}

CurrencyConvertDialog::~CurrencyConvertDialog() = default;

// Copies the logic's state into the widgets. The one difference left standing is a focused field
// whose logic text is empty: if the user has typed "0." and the logic holds "", the typed text
// stays, while an unfocused field would be cleared. A focused field showing "12" is still
// overwritten by "13". Equal texts are skipped, because setText would move the cursor to the end.
void CurrencyConvertDialog::syncFields() {
    auto put = [](QLineEdit* f, const QString& t) {
        if (f && !f->hasFocus() && f->text() != t)
            f->setText(t);
        else if (f && f->hasFocus() && f->text() != t && !t.isEmpty())
            f->setText(t);
    };
    put(_src, _logic->srcText);
    put(_fee, _logic->feeText);
    put(_rate, _logic->rateText);
    put(_target, _logic->targetText);
    _formula->setText(_logic->formula());
    _spin->setVisible(_logic->loading());
    _refresh->setVisible(!_logic->loading());
    _srcChoose->setCode(_logic->values().srcSymbol.value_or(QString()));
    _targetCode->setText(_logic->values().targetSymbol.value_or(QString()));
    _targetTitle->setText(_logic->getTargetTitle());
}

void CurrencyConvertDialog::pickSource() {
    QPointer<CurrencyConvertDialog> self(this);
    // The callback may come after this form is gone, hence the guarded pointer. The symbol is set
    // before the conversion starts, so the conversion works with the new currency.
    SelectedCurrencyListSheet::open(this, S::of().currency_manage_title(), [self](const Currency& c) {
        if (!self) return;
        self->_logic->setSrcSymbol(c.symbol);
        detach(self->_logic->_autoConvert(), QStringLiteral("convert"));
    });
}

void CurrencyConvertDialog::confirm() {
    const auto v = _logic->confirm();
    // No values means the logic did not accept the input; the form stays open with the texts as
    // they are.
    if (!v) return;
    // The caller receives the values while the form still exists; closing the route comes last.
    if (_o.onConfirm) _o.onConfirm(*v);
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

int CurrencyConvertDialog::open(const QWidget* context, Options o) {
    auto* content = new CurrencyConvertDialog(std::move(o));
    // Narrow windows have no room for a dialog of 40 % of their width: a bottom sheet then.
    if (!Responsive::isDesktop(context)) return openSheet(context, [content] { return content; });
    auto* d = new ZVDialogReact(
        {.content = content,
         .contentPadding = QMargins(),
         .insetPadding = QMargins(metrics::space::xl, metrics::space::xl, metrics::space::xl, metrics::space::xl)});
    // Neither a click outside nor Escape closes the dialog, so half-entered amounts are not lost
    // by accident; Cancel and Confirm remain.
    return showZVDialog(
        context, d, {.barrierDismissible = false, .escapeCloses = false, .name = QStringLiteral("currency_convert")});
}
