#pragma once

#include "utils/money.h"

#include <QtCore/QString>
#include <QtCore/Qt>

#include <functional>
#include <optional>

// The amount keypad of the bill entry without its widgets: sixteen cells that build a short
// expression (two operands and at most one "+" or "-"), the hardware-key map, and the evaluator
// through which every typed amount, fee and coupon is read.
class CalculatePanelLogic {
public:
    // Cell indices, row by row.
    enum Cell {
        kDelete = 3,
        kMinus = 7,
        kPlus = 11,
        kAddAnother = 12,
        kZero = 13,
        kSeparator = 14,
        kSave = 15,
    };

    struct Actions {
        // (record another afterwards, current value) -> accepted.
        std::function<bool(bool, double)> save;
        // (current value, keypad text) after every handled press but Save and Add Another.
        std::function<void(double, const QString&)> change;
    };

    CalculatePanelLogic(Actions actions, bool addAnotherEnabled, double initialValue);

    // The amount of a keypad text, never below 0; 0 for an empty or unreadable text.
    static Money calculateMoney(const QString& text);
    // The same as a double, for records and the keypad's actions.
    static double calculateValue(const QString& text) { return calculateMoney(text).value(); }
    // The text the keypad starts with: the shortest decimal that reads back as the value, with
    // at least one decimal digit ("12" -> "12.0"); "0" for 0 or less.
    static QString initialText(double value);
    // The digit of a digit cell, or -1 for any other cell.
    static int digitOf(int index);
    // The cell a hardware key presses, or -1. `text` is what the key types (an input method's
    // ideographic full stop presses the separator).
    static int cellForKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // Cell width to height and the margin, by layout class (0 mobile, 1 tablet, 2 desktop).
    struct Layout {
        double ratio;
        int margin;
    };
    static Layout layoutFor(int layoutClass, bool landscape);

    const QString& text() const { return _text; }
    // Written by the page (switching between amount, fee and coupon); no change action.
    void setText(const QString& text) { _text = text; }
    void setAddAnotherEnabled(bool enabled) { _addAnotherEnabled = enabled; }

    // One press of cell 0..15; true when it was used.
    bool onCellCallback(int index);
    // A hardware key: used only while held down (press or auto-repeat).
    bool onKeyboardInput(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool pressed);
    // The long press of Delete: back to "0".
    void clearAll();

private:
    bool _onAddOption(QChar op);
    bool _replaceLastOption(QChar last, QChar replacement);
    bool _onSeparator(bool hasOperator);
    bool _onDigit(int digit, bool hasOperator);
    bool _onSave(bool another);
    void _notifyChange();

    Actions _actions;
    bool _addAnotherEnabled;
    QString _text = QStringLiteral("0");
    std::optional<qint64> _lastAddAnotherMs;
};
