/*
 * Builds an amount as text, one press at a time, and evaluates it. Hardware keys are mapped to a
 * cell index and then take the same way as a cell press, through onCellCallback, which hands the
 * edit to the digit, separator or operator handler and reports the new value and text. The text is
 * the only amount state: calculateMoney works the value out of it afresh whenever it is reported,
 * saved or folded into a new first operand. A press over a size limit shows a toast and leaves the
 * text as it was.
 */
#include "ui/bill/submit/calculate_panel_logic.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QLocale>

namespace calculate_panel_logic_impl {

constexpr qint64 kAddAnotherGapMs = 300;
// The first operand is refused at 10 integer digits, the second only above 10 (so it takes 11).
constexpr int kOperandDigits = 10;
constexpr int kDecimals = 2;
// The largest amount the keypad hands on, whatever sum its operands make.
constexpr double kMaxAmount = 9999999999.0;

QString sep() { return ZVMoneyFormatter::decimalSeparator(); }

void toastTooLarge() { functions::toast(S::of().bill_money_too_large()); }
// Shows the toast itself, so a caller only has to stop. The limit is inclusive: 9999999999 still
// passes.
bool tooLarge(Money value) {
    if (value <= Money::of(kMaxAmount)) return false;
    toastTooLarge();
    return true;
}
void toastDecimals() { functions::toast(S::of().calculator_two_long_digital()); }

// The operator the text is split at: "-" when it holds one, else "+".
QChar operatorOf(const QString& text) { return text.contains(u'-') ? u'-' : u'+'; }

// Whether one operand takes another digit; shows the limit's toast when not.
bool operandTakesDigit(const QString& operand, int maxInteger, bool atLeast) {
    const qsizetype at = operand.indexOf(sep());
    const QString integer = at >= 0 ? operand.left(at) : operand;
    const bool tooLong = atLeast ? integer.size() >= maxInteger : integer.size() > maxInteger;
    if (tooLong) {
        toastTooLarge();
        return false;
    }
    // Counts the digits after the separator. With "." as the separator, "12.3" gives 4 - 2 - 1 = 1
    // and takes another digit; "12.34" gives 5 - 2 - 1 = 2 and does not.
    if (at >= 0 && operand.size() - at - sep().size() >= kDecimals) {
        toastDecimals();
        return false;
    }
    return true;
}

} // namespace calculate_panel_logic_impl

using namespace calculate_panel_logic_impl;

CalculatePanelLogic::CalculatePanelLogic(Actions actions, bool addAnotherEnabled, double initialValue)
    : _actions(std::move(actions)), _addAnotherEnabled(addAnotherEnabled), _text(initialText(initialValue)) {}

Money CalculatePanelLogic::calculateMoney(const QString& text) {
    if (text.isEmpty()) return {};
    auto read = [](const QString& t) { return Money::of(ZVMoneyFormatter::string2Double(t)); };
    Money value;
    for (QChar op : {QChar(u'+'), QChar(u'-')}) {
        const qsizetype at = text.indexOf(op);
        if (at < 0) continue;
        const Money first = read(text.left(at));
        const QString second = text.mid(at + 1);
        // An operator with nothing after it yet changes nothing: "12+" is still 12.
        if (second.isEmpty()) {
            value = first;
        } else {
            value = op == u'+' ? first + read(second) : first - read(second);
        }
        // A difference below zero is cut to 0: "5-8" gives 0, not -3.
        return value.isNegative() ? Money() : value;
    }
    value = read(text);
    return value.isNegative() ? Money() : value;
}

QString CalculatePanelLogic::initialText(double value) {
    // The negated test also catches NaN, which is not greater than 0.
    if (!(value > 0)) return QStringLiteral("0");
    // The 'f' format keeps an exponent out of the text. QString::number writes "." in any locale,
    // so the last step swaps it for the separator the other methods search for.
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!t.contains(u'.')) t += QStringLiteral(".0");
    return t.replace(u'.', sep());
}

int CalculatePanelLogic::digitOf(int index) {
    if (index == kZero) return 0;
    // The fourth column holds no digits, so each full row above shifts the result by one: cell 6
    // gives 6 - 1 + 1 = 6, cell 10 gives 10 - 2 + 1 = 9.
    if (index < 0 || index > 10 || index % 4 == 3) return -1;
    return index - index / 4 + 1;
}

int CalculatePanelLogic::cellForKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        const int d = key - Qt::Key_1; // 0..8
        // The inverse of digitOf: key 5 has d = 4, so row 1 and column 1 make cell 4 + 1 = 5.
        return d / 3 * 4 + d % 3;
    }
    switch (key) {
    case Qt::Key_0: return kZero;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return kDelete;
    case Qt::Key_Minus: return kMinus;
    case Qt::Key_Plus: return kPlus;
    case Qt::Key_Equal: return keypad ? kPlus : -1;
    case Qt::Key_Period: return kSeparator;
    case Qt::Key_Comma: return keypad ? kSeparator : -1;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kSave;
    default: break;
    }
    // Reached only by keys the switch does not list, so the typed text cannot override a mapped
    // key.
    if (text == QString(QChar(0x3002))) return kSeparator;
    return -1;
}

CalculatePanelLogic::Layout CalculatePanelLogic::layoutFor(int layoutClass, bool landscape) {
    switch (layoutClass) {
    case 0: return {landscape ? 5.0 : 2.0, 6};
    case 1: return {landscape ? 4.0 : 2.5, landscape ? 8 : 12};
    default: return {landscape ? 5.0 : 3.0, 12};
    }
}

bool CalculatePanelLogic::onKeyboardInput(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool pressed) {
    if (!pressed) return false;
    const int cell = cellForKey(key, modifiers, text);
    // False covers both an unmapped key and a cell that refused the press.
    return cell >= 0 && onCellCallback(cell);
}

void CalculatePanelLogic::clearAll() {
    _text = QStringLiteral("0");
    if (_actions.change) _actions.change(0.0, _text);
}

bool CalculatePanelLogic::onCellCallback(int index) {
    // The hint for an empty amount gives way to "0" first, so that no digit or operator is
    // appended to it.
    if (_text == ZVMoneyFormatter::getEmptyMoneyHint()) _text = QStringLiteral("0");
    const bool hasOperator = _text.size() > 1 && (_text.contains(u'+') || _text.contains(u'-'));
    bool handled = false;
    switch (index) {
    case kSave: return _onSave(false);
    case kAddAnother: {
        if (!_addAnotherEnabled) return false;
        const qint64 now = Clock::nowMs();
        // The gap runs from the last press that got past this test, not from a refused one: of
        // presses at 1000, 1200 and 1350 ms the second is dropped and the third passes (350 ms).
        // The time is stored before the save, so a refused save starts a gap too.
        if (_lastAddAnotherMs && now - *_lastAddAnotherMs < kAddAnotherGapMs) return false;
        _lastAddAnotherMs = now;
        return _onSave(true);
    }
    case kDelete:
        // At "0" nothing is left to delete and no change is sent. Otherwise the last character
        // goes, an operator included: "12+" becomes "12", while "7" becomes empty and then "0".
        if (_text == QStringLiteral("0")) return false;
        _text.chop(1);
        if (_text.isEmpty()) _text = QStringLiteral("0");
        handled = true;
        break;
    case kMinus: handled = _onAddOption(u'-'); break;
    case kPlus: handled = _onAddOption(u'+'); break;
    case kSeparator: handled = _onSeparator(hasOperator); break;
    default: {
        const int d = digitOf(index);
        if (d < 0) return false;
        handled = _onDigit(d, hasOperator);
        break;
    }
    }
    if (handled) _notifyChange();
    return handled;
}

bool CalculatePanelLogic::_replaceLastOption(QChar last, QChar replacement) {
    if (!_text.endsWith(last)) return false;
    if (last != replacement) _text[_text.size() - 1] = replacement;
    return true;
}

bool CalculatePanelLogic::_onAddOption(QChar op) {
    if (_replaceLastOption(u'+', u'-') || _replaceLastOption(u'-', u'+')) return true;
    // A finished expression is folded into the new first operand, which keeps the text at one
    // operator: minus after "12+3" leaves the formatted 15 followed by "-". The limit is tested
    // before the text is touched.
    const Money value = calculateMoney(_text);
    if (tooLarge(value)) return false;
    // A zero result takes no operator: plus after "3-3" leaves just "0", and the press still
    // counts as used.
    if (value.isZero() || value.isNegative()) {
        _text = QStringLiteral("0");
    } else {
        _text = ZVMoneyFormatter::format(value.value(), true, false, kDecimals) + op;
    }
    return true;
}

bool CalculatePanelLogic::_onSeparator(bool hasOperator) {
    if (hasOperator) {
        const qsizetype at = _text.indexOf(operatorOf(_text));
        const QString second = _text.mid(at + 1);
        if (second.contains(sep())) return false;
        // An operand that starts with the separator gets a leading zero: "12+" becomes "12+0" and
        // the separator. Each operand can hold one separator of its own.
        _text += second.isEmpty() ? QStringLiteral("0") + sep() : sep();
        return true;
    }
    if (_text.contains(sep())) return false;
    _text += sep();
    return true;
}

bool CalculatePanelLogic::_onDigit(int digit, bool hasOperator) {
    const QString d = QString::number(digit);
    if (!hasOperator) {
        if (!operandTakesDigit(_text, kOperandDigits, true)) return false;
        // A lone "0" is replaced, not extended, so "0" and then 5 gives "5". Another 0 leaves the
        // text alone but counts as used.
        if (_text == QStringLiteral("0")) {
            if (digit != 0) _text = d;
            return true;
        }
        _text += d;
        return true;
    }
    const qsizetype at = _text.indexOf(operatorOf(_text));
    const QString second = _text.mid(at + 1);
    if (!second.isEmpty() && !operandTakesDigit(second, kOperandDigits, false)) return false;
    _text += d;
    return true;
}

bool CalculatePanelLogic::_onSave(bool another) {
    if (tooLarge(calculateMoney(_text))) return false;
    // The text is cleared only once the save action has accepted the amount; after a refusal it
    // stays for the user to correct.
    if (!_actions.save || !_actions.save(another, calculateValue(_text))) return false;
    _text = QStringLiteral("0");
    return true;
}

void CalculatePanelLogic::_notifyChange() {
    if (_actions.change) _actions.change(calculateValue(_text), _text);
}
