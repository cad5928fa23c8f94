/*
 * Shows an hour and a minute wheel around a colon and keeps them in step with a TimePickerLogic,
 * which owns the time. Wheel turns, taps, keys caught by eventFilter() and text in the hidden
 * field go to the logic; its changed hook runs sync(), which writes the state back to the wheels
 * and emits timeChanged when the time differs. Focus runs both ways: the logic asks for it through
 * hooks, and focus events tell the logic which wheel has it.
 */
#include "ui/widget/timepicker/custom_time_picker.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/timepicker/custom_date_picker_logic.h"
#include "ui/widget/timepicker/custom_time_picker_logic.h"
#include "ui/widget/timepicker/number_wheel.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace custom_time_picker_impl {
constexpr int kBoxHeight = 210;
constexpr int kRowHeight = 42;
constexpr double kFontSize = 18;
} // namespace custom_time_picker_impl

// _reported is read from _logic, which works because _logic is declared, and so initialised,
// first. Starting from the logic's own value keeps the first sync() from emitting timeChanged.
CustomTimePicker::CustomTimePicker(const QDateTime& date, QWidget* parent)
    : QWidget(parent), _logic(std::make_unique<TimePickerLogic>(date)), _reported(_logic->value()) {
    using namespace custom_time_picker_impl;
    auto make = [this](int max, int value, Qt::Alignment a, const char* name) {
        auto* w = new NumberWheel({.min = 0,
                                   .max = max,
                                   .value = value,
                                   .label = [](int v) { return date_wheels::timeLabel(v); },
                                   .alignment = a,
                                   .fontSize = kFontSize,
                                   .rowHeight = kRowHeight,
                                   .itemWidth = 120},
                                  this);
        w->setObjectName(name);
        // The filter sees a key before the wheel's own keyPressEvent(), so the logic decides
        // first.
        w->installEventFilter(this);
        return w;
    };
    _hour = make(23, _logic->hour(), Qt::AlignRight, "hourWheel");
    _minute = make(59, _logic->minute(), Qt::AlignLeft, "minuteWheel");
    // The loop from wheel to logic to sync() and back to the wheel ends there, since
    // NumberWheel::setValue() emits nothing.
    connect(_hour, &NumberWheel::valueChanged, this, [this](int h) { _logic->setHour(h); });
    connect(_minute, &NumberWheel::valueChanged, this, [this](int m) { _logic->setMinute(m); });
    connect(_hour, &NumberWheel::tapped, this, [this] { _logic->onTapPicker(true); });
    connect(_minute, &NumberWheel::tapped, this, [this] { _logic->onTapPicker(false); });
    _colon = new QLabel(":", this);
    _colon->setObjectName("timeColon");

    // Takes a time typed as digits; laid out but not seen, and reached by Tab.
    _hidden = new QLineEdit(this);
    _hidden->setObjectName("hiddenTimeInput");
    _hidden->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), _hidden));
    // A zero size instead of hide(), because a hidden widget cannot take focus from Tab.
    _hidden->setFixedSize(0, 0);
    _hidden->setFrame(false);
    _hidden->setProperty("layoutCheckOverlay", true);
    _hidden->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(_hidden, &QLineEdit::textChanged, this, [this](const QString& t) { _logic->checkHiddenInputValue(t); });

    // Set after the wheels are made, because sync() writes to both of them.
    _logic->setHooks({.changed = [this] { sync(); },
                      .confirm = [this] { emit confirmed(); },
                      .focusNext = [this] { return focusNext(); },
                      .focus =
                          [this](TimePickerLogic::Field f) {
                              if (f == TimePickerLogic::Field::hour) _hour->setFocus(Qt::OtherFocusReason);
                              if (f == TimePickerLogic::Field::minute) _minute->setFocus(Qt::OtherFocusReason);
                          }});

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretch on both wheels keeps the colon between them; the hour is aligned right and the
    // minute left, so both numbers sit next to it.
    row->addWidget(_hour, 1);
    row->addSpacing(4);
    row->addWidget(_colon);
    row->addSpacing(4);
    row->addWidget(_minute, 1);
    row->addWidget(_hidden);
    setFixedHeight(kBoxHeight);
    setTabOrder(_hour, _minute);
    setTabOrder(_minute, _hidden);
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        QFont f = font();
        f.setPointSizeF(kFontSize * 0.75);
        _colon->setFont(f);
        QPalette pal = _colon->palette();
        pal.setColor(QPalette::WindowText, t.scheme.secondary);
        _colon->setPalette(pal);
        update();
    });
    sync();
}

CustomTimePicker::~CustomTimePicker() = default;

QDateTime CustomTimePicker::date() const { return _logic->value(); }

void CustomTimePicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A widget can be shown many times; only the first show moves the focus. The zero timer waits
    // until control is back in the event loop, and having this as its context drops the call if
    // the picker is destroyed before then.
    if (_focusAsked) return;
    _focusAsked = true;
    // The picker opens with the hour field focused.
    QTimer::singleShot(0, this, [this] { _hour->setFocus(Qt::OtherFocusReason); });
}

void CustomTimePicker::sync() {
    _hour->setValue(_logic->hour());
    _minute->setValue(_logic->minute());
    using F = TimePickerLogic::Field;
    _hour->setCenter(_logic->focused() == F::hour ? NumberWheel::Center::accentBox : NumberWheel::Center::accent);
    _minute->setCenter(_logic->focused() == F::minute ? NumberWheel::Center::accentBox : NumberWheel::Center::accent);
    const QDateTime now = _logic->value();
    // sync() also runs when just the focused field changes, so the time is compared with the last
    // one reported. _reported is updated before the signal, so a slot that leads back into sync()
    // does not get the same time again.
    if (now != _reported) {
        _reported = now;
        emit timeChanged(now);
    }
}

bool CustomTimePicker::focusNext() {
    QWidget* f = QApplication::focusWidget();
    if (!f) return false;
    // The focus chain is a ring, so coming back to the start means that no other widget fits. Only
    // visible, enabled widgets of the same window that accept Tab are taken; from the hour wheel
    // the first candidate is the minute wheel.
    for (QWidget* n = f->nextInFocusChain(); n && n != f; n = n->nextInFocusChain()) {
        if (n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus) && n->window() == f->window()) {
            n->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool CustomTimePicker::eventFilter(QObject* o, QEvent* e) {
    if (o != _hour && o != _minute) return QWidget::eventFilter(o, e);
    using F = TimePickerLogic::Field;
    switch (e->type()) {
    case QEvent::FocusIn:
        _logic->setFocused(o == _hour ? F::hour : F::minute);
        sync();
        break;
    case QEvent::FocusOut:
        // The field becomes none only when neither wheel has focus. If the other wheel has it, its
        // own FocusIn sets the field.
        if (!_hour->hasFocus() && !_minute->hasFocus()) {
            _logic->setFocused(F::none);
            sync();
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::ShortcutOverride) {
            // Digits and Enter belong to the wheel, not to a shortcut of the window.
            if (TimePickerLogic::digitOf({.key = k->key(), .text = k->text()}) >= 0) k->accept();
            // An accepted override makes Qt deliver the key as an ordinary press, which then comes
            // through here again and reaches onInput().
            return false;
        }
        const TimeKeyInput in{.key = k->key(),
                              .pressed = e->type() == QEvent::KeyPress,
                              .keypad = bool(k->modifiers() & Qt::KeypadModifier),
                              .text = k->text()};
        // A key the logic takes stops here. Without that, Up would move the time in the logic and
        // then step the wheel as well, and Tab would move the focus twice.
        if (_logic->onInput(in)) {
            k->accept();
            return true;
        }
        return false;
    }
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

void CustomTimePicker::paintEvent(QPaintEvent*) {
    using namespace custom_time_picker_impl;
    QPainter p(this);
    p.fillRect(QRect(0, (height() - kRowHeight) / 2, width(), kRowHeight), AppTheme::current().canvasColor);
}
