/*
 * Builds the form shared by the saving plan pages and runs its pickers and its save. What the user
 * types or picks goes into the fields of _logic, and repaintRows() copies the choices back to the
 * rows, the icon and the Save button. A derived form's constructor calls build(), which asks the
 * form for its own rows on the way. Save has _logic check and assemble the plan, then shows a
 * refusal as a toast or submits the plan and closes the page once it is taken.
 */
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "ui/base/navigator.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/iconpicker/icon_picker_widget.h"
#include "ui/widget/iconpicker/set_icon_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/text_editing_controller.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace base_saving_plan_submit_page_impl {

constexpr int kFormAmountLength = 12;

// The icon square as a control.
class PlanIconButton : public PressableWidget {
public:
    explicit PlanIconButton(SetIconWidget* square) {
        setRing({.radius = double(metrics::radius::l)});
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(metrics::space::xs, metrics::space::xs, metrics::space::xs, metrics::space::xs);
        l->addWidget(square);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
};

// A card holding the name over the remark.
class PlanNameCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = metrics::radius::m;
        rowpaint::card(p, QRectF(rect()), {r, r, r, r});
    }
};

// A centred line edit hides its placeholder while focused; this hint stays until typing starts.
class PlanCentredField : public QLineEdit {
public:
    // The field gets no placeholder of its own. The label follows textChanged, so text set from
    // code hides it too, and it lets mouse events through so that a click on it reaches the field.
    PlanCentredField(const QString& hint, const TextFormat& f) {
        _hint = new QLabel(hint, this);
        _hint->setObjectName(QStringLiteral("savingPlanFieldHint"));
        _hint->setTextFormat(Qt::PlainText);
        _hint->setAlignment(Qt::AlignCenter);
        _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        bindText(_hint, f.in(TextColor::Hint));
        connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { _hint->setVisible(t.isEmpty()); });
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLineEdit::resizeEvent(e);
        _hint->setGeometry(rect());
    }

private:
    QLabel* _hint = nullptr;
};

QLineEdit* planCentredField(const QString& hint, int maxLength, const TextFormat& f) {
    auto* e = new PlanCentredField(hint, f);
    e->setFrame(false);
    e->setAlignment(Qt::AlignCenter);
    e->setMaxLength(maxLength);
    e->setAccessibleName(hint);
    e->setAttribute(Qt::WA_MacShowFocusRect, false);
    bindText(e, f);
    e->setAutoFillBackground(false);
    return e;
}

// The remark: centred and borderless like the name, one line growing to kRemarkLines, then
// scrolling. Return moves on; Shift+Return breaks the line.
class PlanRemarkBox : public QPlainTextEdit {
public:
    PlanRemarkBox(const QString& hint, int maxLength) {
        setFrameShape(QFrame::NoFrame);
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(hint);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        // QPlainTextEdit has no alignment setter, so centring goes through the document's default
        // text option. Wrapping anywhere lets a long word without spaces break, as the horizontal
        // scroll bar is off.
        QTextOption opt = document()->defaultTextOption();
        opt.setAlignment(Qt::AlignHCenter);
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDefaultTextOption(opt);
        // The box's own placeholder is drawn on the left; this one sits where the text starts.
        _hint = new QLabel(hint, viewport());
        _hint->setObjectName(QStringLiteral("savingPlanRemarkHint"));
        _hint->setTextFormat(Qt::PlainText);
        _hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        bindText(_hint, textformat::body.in(TextColor::Hint));
        // A font change reaches fit() through changeEvent(), and fit() uses _hint, so the label
        // has to exist before the box gets its font.
        bindText(this, textformat::body);
        installInputFormatters(this, {std::make_shared<LengthLimitingTextInputFormatter>(maxLength)});
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

    std::function<void()> onNext;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Plain Return is swallowed even when onNext is not set, so it adds no line; with Shift
        // the base class handles it.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
            if (onNext) onNext();
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        fit();
    }
    void changeEvent(QEvent* e) override {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange) fit();
    }

private:
    // The height needed besides the text lines: the document margin twice, the contents margins
    // and 2 more. With a document margin of 4 and no contents margins that is 2 * 4 + 0 + 0 + 2 =
    // 10.
    int chrome() const {
        const QMargins m = contentsMargins();
        return 2 * int(std::ceil(document()->documentMargin())) + m.top() + m.bottom() + 2;
    }
    // Makes the box as tall as its text, from one line up to kRemarkLines, and places the hint. It
    // runs on text, size and font changes, because a new width or font can wrap the text
    // differently.
    void fit() {
        int lines = 0;
        // Counts lines as wrapped, not paragraphs: one paragraph wrapped onto 2 lines and a short
        // one after it give 3. A block that is not laid out yet has 0 lines and counts as 1.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
        const int most = SavingPlanSubmitLogic::kRemarkLines;
        setVerticalScrollBarPolicy(lines > most ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        const int h = std::clamp(lines, 1, most) * QFontMetrics(font()).lineSpacing() + chrome();
        // A new height triggers resizeEvent(), which calls fit() again; the comparison ends that
        // round once the height is right.
        if (height() != h) setFixedHeight(h);
        const int margin = int(std::ceil(document()->documentMargin()));
        _hint->setGeometry(viewport()->rect().adjusted(margin, margin, -margin, 0));
        _hint->setVisible(document()->isEmpty());
    }

    QLabel* _hint = nullptr;
};

} // namespace base_saving_plan_submit_page_impl

using namespace base_saving_plan_submit_page_impl;

// Only the logic is made here. build() calls virtual methods of the form, one of them pure, and a
// base constructor cannot reach the form's overrides.
BaseSavingPlanSubmitPage::BaseSavingPlanSubmitPage(std::optional<SavingPlan> plan, SavingsMode mode, QWidget* parent)
    : BasePage(parent), _logic(std::make_unique<SavingPlanSubmitLogic>(std::move(plan), mode)) {
    setObjectName(QStringLiteral("savingPlanSubmitPage"));
    setFocusPolicy(Qt::StrongFocus);
}

BaseSavingPlanSubmitPage::~BaseSavingPlanSubmitPage() = default;

// Must run before anything calls repaintRows(), which uses _icon and _save unchecked.
// buildAmountRows() and buildAfterStart() are called while _save is still null, so they must not
// change the text of an amount row, as that would repaint.
void BaseSavingPlanSubmitPage::build() {
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = _logic->title(), .withDivider = true}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l));
    v->setSpacing(metrics::space::m);
    // A widget of no size that exists to take the focus away from the text fields. ClickFocus
    // keeps it out of the Tab order.
    _keyboardSink = new QWidget(this);
    _keyboardSink->setFocusPolicy(Qt::ClickFocus);
    _keyboardSink->setFixedSize(0, 0);
    QPointer<BaseSavingPlanSubmitPage> self(this);

    _icon = new SetIconWidget({.icon = _logic->icon, .color = _logic->color});
    auto* iconButton = new PlanIconButton(_icon);
    iconButton->setObjectName(QStringLiteral("savingPlanIcon"));
    iconButton->setAccessibleName(s.icon_picker_title());
    iconButton->setToolTip(s.icon_picker_title());
    connect(iconButton, &QAbstractButton::clicked, this, [self] {
        if (self) self->showIconPicker();
    });
    _iconButton = iconButton;
    v->addWidget(iconButton, 0, Qt::AlignHCenter);

    auto* card = new PlanNameCard;
    card->setObjectName(QStringLiteral("savingPlanNameCard"));
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    cardCol->setSpacing(metrics::space::s);
    _name =
        planCentredField(s.saving_plan_name_hint(), SavingPlanSubmitLogic::kNameLength, textformat::titleLarge.bold());
    _name->setObjectName(QStringLiteral("savingPlanName"));
    _name->setText(_logic->name);
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& t) { _logic->name = t; });
    cardCol->addWidget(_name);
    auto* remark = new PlanRemarkBox(s.remark(), SavingPlanSubmitLogic::kRemarkLength);
    _remarkField = remark;
    _remarkField->setObjectName(QStringLiteral("savingPlanRemark"));
    _remarkField->setPlainText(_logic->remark);
    connect(_remarkField, &QPlainTextEdit::textChanged, this, [this] { _logic->remark = _remarkField->toPlainText(); });
    connect(_name, &QLineEdit::returnPressed, this, [this] { _remarkField->setFocus(); });
    // The first amount field is made further down, in buildAmountRows(), so it is looked up when
    // Return is pressed. In a form without one the key does nothing.
    remark->onNext = [this] {
        if (_firstAmount) _firstAmount->setFocus();
    };
    cardCol->addWidget(_remarkField);
    v->addWidget(card);

    buildAmountRows(v);

    // An empty callback makes choiceRow() build a row without arrow or tap action, which keeps the
    // currency of a saved plan fixed.
    _currencyRow = choiceRow(
        QStringLiteral("currency"), s.asset_currency(), _logic->editing() ? std::function<void()>() : [self] {
            if (self) self->onClickCurrency();
        });
    v->addWidget(_currencyRow);
    _startRow = choiceRow(QStringLiteral("start"), s.common_start_date(), [self] {
        if (!self) return;
        self->startDatePicker(self->_logic->startDate, [self](const QDate& d) {
            if (!self) return;
            self->_logic->startDate = d;
            self->repaintRows();
        });
    });
    v->addWidget(_startRow);
    buildAfterStart(v);
    v->addSpacing(metrics::space::m);
    _save = new ProcessButton(s.common_save(), [self] {
        if (self) self->startSave();
    });
    _save->setObjectName(QStringLiteral("savingPlanSave"));
    v->addWidget(_save);
    v->addStretch(1);
    connect(_logic.get(), &SavingPlanSubmitLogic::changed, this, [this] { repaintRows(); });
    repaintRows();
}

void BaseSavingPlanSubmitPage::onStart() {
    setFocus();
    if (!_logic->editing()) _name->setFocus();
}

// The text handler writes through value for as long as the page lives, so value must point to a
// field of _logic or to something that lasts as long. _controllers keeps the controller alive with
// the page.
OptionEditItem* BaseSavingPlanSubmitPage::amountRow(const QString& name, const QString& title, QString* value) {
    auto controller = std::make_shared<TextEditingController>(*value);
    _controllers << controller;
    auto* row = new OptionEditItem({.title = title,
                                    .controller = controller,
                                    .maxLength = kFormAmountLength,
                                    .isNumber = true,
                                    .hint = date_utils::formatMoney(0),
                                    .maxLines = 1});
    row->setObjectName(QStringLiteral("savingPlanRow_") + name);
    if (QLineEdit* e = row->lineEdit()) {
        // The first row with a line edit is kept, so the order in which a form adds its rows
        // decides where Return in the remark leads.
        if (!_firstAmount) _firstAmount = e;
        e->setAccessibleName(title);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(controller.get(), &TextEditingController::textChanged, this, [this, value](const QString& t) {
        *value = t;
        repaintRows();
    });
    return row;
}

OptionItem* BaseSavingPlanSubmitPage::choiceRow(const QString& name, const QString& title,
                                                std::function<void()> onTap) {
    // valueWithArrow() hands the value label back through its first argument; a row without onTap
    // gets a plain label instead. onTap is tested here, before it is moved into the OptionItem
    // below.
    QLabel* value = nullptr;
    QWidget* trailing = onTap ? page_parts::valueWithArrow(value, textformat::body.in(TextColor::Accent))
                              : (value = themedLabel(QString(), textformat::body.in(TextColor::Hint), false));
    auto* row = new OptionItem(title, trailing, {.onTap = std::move(onTap)});
    row->setObjectName(QStringLiteral("savingPlanRow_") + name);
    row->setAccessibleName(title);
    value->setTextFormat(Qt::PlainText);
    _values.insert(name, value);
    return row;
}

void BaseSavingPlanSubmitPage::setValue(const QString& name, const QString& text, TextColor colour) {
    QLabel* l = _values.value(name);
    if (!l) return;
    l->setText(text);
    bindText(l, textformat::body.in(colour));
}

// Reads from _logic and changes nothing there, so it can follow any change. _hint stays null
// unless the form makes that label, and an empty amountHint() hides it.
void BaseSavingPlanSubmitPage::repaintRows() {
    setValue(QStringLiteral("currency"), _logic->currency, _logic->editing() ? TextColor::Hint : TextColor::Accent);
    setValue(QStringLiteral("start"), date_utils::format2Date(_logic->startDate.startOfDay()), TextColor::Accent);
    _icon->setIcon(_logic->icon);
    _icon->setColor(_logic->color);
    _save->setLoading(_logic->saving());
    if (_hint) {
        const QString hint = _logic->amountHint();
        _hint->setText(hint);
        _hint->setVisible(!hint.isEmpty());
    }
}

// Moving the focus to the sink takes it from the field being edited, so the soft keyboard can
// close before a sheet opens.
void BaseSavingPlanSubmitPage::hideSoftKeyboard() { _keyboardSink->setFocus(); }

void BaseSavingPlanSubmitPage::startSave() {
    if (_logic->saving()) return;
    auto built = _logic->buildPlan();
    if (const QString* refusal = std::get_if<QString>(&built)) {
        functions::toast(*refusal);
        return;
    }
    // The lambda captures nothing and takes page and plan as parameters. A coroutine keeps its own
    // copies of parameters, while captures would live in the lambda object, which is gone once
    // startSave() returns with the save still waiting.
    auto run = [](QPointer<BaseSavingPlanSubmitPage> page, SavingPlan plan) -> QCoro::Task<void> {
        const bool done = co_await page->_logic->submit(std::move(plan));
        // The page may have been destroyed during the wait, so the pointer is tested again. After
        // a failed save the page stays open with what was typed.
        if (done && page) page->closePage();
    };
    detach(run(this, std::get<SavingPlan>(built)), QStringLiteral("saving plan save"));
}

void BaseSavingPlanSubmitPage::onClickCurrency() {
    hideSoftKeyboard();
    const S& s = S::of();
    QPointer<BaseSavingPlanSubmitPage> self(this);
    // With multi-currency on, the user picks from a list. With it off, a tips sheet opens, and its
    // confirm button leads to settings if that page is registered; if not, the button is labelled
    // as cancel and only closes the sheet.
    if (UserApiConfigs::isMultiCurrencyOpen()) {
        SelectedCurrencyListSheet::open(this, s.asset_currency_choose(), [self](const Currency& c) {
            if (!self) return;
            self->_logic->currency = c.symbol;
            self->repaintRows();
        });
        return;
    }
    const bool settings = home_routes::hasPage(QStringLiteral("settings"));
    openSheet(this, [self, settings] {
        const S& t = S::of();
        using Sheet = IndexTipsListSheet;
        Sheet::Options o{.title = t.common_tips(),
                         .items = {t.asset_currency_guide_1(), t.asset_currency_guide_2(), t.asset_currency_guide_3(),
                                   t.asset_currency_change_alert()},
                         .confirmText = settings ? t.asset_currency_open_confirm() : t.common_cancel(),
                         .onConfirm = [self, settings](QWidget* sheet) {
                             closeSheetOf(sheet);
                             if (settings && self) home_routes::openPage(self, QStringLiteral("settings"));
                         }};
        if (settings) {
            o.secondText = t.common_cancel();
            o.onSecond = [] {};
        }
        return new Sheet(o);
    });
}

void BaseSavingPlanSubmitPage::showIconPicker() {
    hideSoftKeyboard();
    QPointer<BaseSavingPlanSubmitPage> self(this);
    detach(showIconPickerSheet(this, _logic->icon, _logic->color,
                               [self](const std::optional<QString>& icon, const std::optional<QColor>& color) {
                                   if (!self) return;
                                   // An absent icon is stored as it comes and so clears the old
                                   // one; an absent colour leaves the old colour in place.
                                   self->_logic->icon = icon;
                                   if (color) self->_logic->color = *color;
                                   self->repaintRows();
                               }),
           QStringLiteral("saving plan icon"));
}

void BaseSavingPlanSubmitPage::startDatePicker(const std::optional<QDate>& date,
                                               std::function<void(const QDate&)> onPicked) {
    hideSoftKeyboard();
    QPointer<BaseSavingPlanSubmitPage> self(this);
    // The picker's options hold close, so it must exist before the sheet does, but the route
    // number is known only when openSheet() returns. Both share this int, and close reads it when
    // the user taps.
    auto route = std::make_shared<int>(0);
    auto close = [self, route] {
        if (!self) return;
        if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*route);
    };
    // Confirm and cancel both close the sheet; confirm then reports the day, without its time.
    // When no date is given the picker gets no initial value.
    DatePickerOptions o{.initialDateTime = date ? std::optional(date->startOfDay()) : std::nullopt,
                        .showQuickSelect = true,
                        .onConfirm =
                            [close, onPicked = std::move(onPicked)](const QDateTime& picked) {
                                close();
                                if (onPicked) onPicked(picked.date());
                            },
                        .onCancel = close};
    *route = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

void BaseSavingPlanSubmitPage::closePage() {
    // Does nothing when the page is not inside a Navigator.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
