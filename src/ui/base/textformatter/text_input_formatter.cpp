/*
 * Turns an edit of a text field into the value the field keeps. installInputFormatters attaches a
 * binding object to the field; on an edit it reads text and selection, passes them through the
 * formatters in list order and writes the outcome back. The formatters hold only their settings,
 * while the binding remembers an earlier value and hands it over as oldValue, which a formatter
 * returns to refuse an edit. A busy flag keeps the binding's own writes from being taken for new
 * edits.
 */
#include "ui/base/textformatter/text_input_formatter.h"

#include "utils/zv_money_formatter.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <algorithm>

PrecisionLimitFormatter::PrecisionLimitFormatter(int decimal, std::optional<QString> separator)
    : _decimal(decimal), _separator(separator.value_or(ZVMoneyFormatter::decimalSeparator())) {
    // An empty string is found at the start of any text, so formatEditUpdate would refuse ordinary
    // digits.
    if (_separator.isEmpty()) _separator = QStringLiteral(".");
}

TextEditingValue PrecisionLimitFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                           const TextEditingValue& newValue) const {
    const QString& t = newValue.text;
    // A lone minus is no number yet, but it has to pass so that a negative amount can be typed.
    if (t == QLatin1String("-")) return newValue;
    if (t == _separator) return TextEditingValue::atEnd(QStringLiteral("0") + _separator);
    QString rest = t.startsWith(QLatin1Char('-')) ? t.mid(1) : t;
    // Only an empty text gets here with nothing left, as "-" has returned above. The result
    // carries no selection.
    if (rest.isEmpty()) return TextEditingValue{};
    const int at = int(rest.indexOf(_separator));
    if (at >= 0) {
        if (rest.count(_separator) > 1) return oldValue;
        // With two decimals and "." as separator, "12.345" has 6 - 2 - 1 = 3 characters after it
        // and is refused.
        if (rest.size() - at - _separator.size() > _decimal) return oldValue;
    }
    // The sign is already off, so "-.5" and "-00" are refused as well. A single leading zero, as
    // in "05", passes.
    if (rest.startsWith(_separator) || rest.startsWith(QLatin1String("00"))) return oldValue;
    // Plain decimals only: no exponent, letters or other signs (a pasted "1e64").
    const QString group = ZVMoneyFormatter::groupingSeparator();
    QString bare = rest;
    bare.remove(_separator);
    // Grouping marks are taken out of this copy only; the accepted value keeps them.
    if (!group.isEmpty() && group != _separator) bare.remove(group);
    if (!std::all_of(bare.begin(), bare.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return oldValue;
    return newValue;
}

TextEditingValue LengthLimitingTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                                    const TextEditingValue& newValue) const {
    // A negative limit means no limit.
    if (_max < 0 || newValue.text.size() <= _max) return newValue;
    // A full field refuses the whole edit, so an insertion in the middle can't push out characters
    // at the end.
    if (oldValue.text.size() == _max) return oldValue;
    QString cut = newValue.text.left(_max);
    // Never leave half of a surrogate pair at the end.
    if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    const int n = int(cut.size());
    // The ends are pulled back into the cut text; min leaves a -1 (no selection) as it is.
    return {cut, std::min(newValue.selectionBase, n), std::min(newValue.selectionExtent, n)};
}

// The precision check runs first, so the length limit sees only text that it let through. The
// limit counts the sign and separators too.
QList<std::shared_ptr<TextInputFormatter>> ZVMoneyFormatter::getInputFormatterForMoney(int decimal, int length) {
    return {std::make_shared<PrecisionLimitFormatter>(decimal),
            std::make_shared<LengthLimitingTextInputFormatter>(length)};
}

DomainIPTextInputFormatter::DomainIPTextInputFormatter()
    : _host(QStringLiteral("^([a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}$")), _ipv4(QStringLiteral("^(\\d{1,3}\\.){3}\\d{1,3}$")) {}

bool DomainIPTextInputFormatter::checkValue(const QString& text) const {
    if (text.isEmpty()) return false;
    return _host.match(text).hasMatch() || _ipv4.match(text).hasMatch();
}

TextEditingValue DomainIPTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                              const TextEditingValue& newValue) const {
    // Empty text is let through although checkValue turns it down, so that the field can be
    // cleared.
    if (newValue.text.isEmpty() || checkValue(newValue.text)) return newValue;
    return oldValue;
}

namespace text_input_formatter_impl {

// Binds formatters to a line edit, which owns it as a QObject child; the raw _edit pointer relies
// on that.
class FormatterBinding : public QObject {
public:
    FormatterBinding(QLineEdit* e, QList<std::shared_ptr<TextInputFormatter>> f)
        : QObject(e), _edit(e), _formatters(std::move(f)) {
        remember();
        _prev = _old;
        QObject::connect(e, &QLineEdit::textEdited, this, [this] { onEdited(); });
        // Keep the value from before a change. The line edit sends textEdited before textChanged,
        // so after a rewrite in onEdited a textChanged still carries the unformatted text: the
        // field's own text is what is remembered.
        QObject::connect(e, &QLineEdit::textChanged, this, [this] {
            if (_busy) return;
            _prev = _old;
            remember();
        });
        QObject::connect(e, &QLineEdit::cursorPositionChanged, this, [this] {
            // A cursor move updates the remembered value only while the text is the same;
            // otherwise new text would be stored as if it were the earlier one.
            if (!_busy && _old.text == _edit->text()) remember();
        });
    }

private:
    TextEditingValue current() const {
        if (_edit->hasSelectedText()) {
            const int s = _edit->selectionStart();
            // selectionStart is the lower end, so the base never lies after the extent, whichever
            // way the user selected.
            return {_edit->text(), s, s + int(_edit->selectedText().size())};
        }
        const int c = _edit->cursorPosition();
        return {_edit->text(), c, c};
    }
    void remember() { _old = current(); }
    void onEdited() {
        TextEditingValue v = current();
        for (const auto& f : _formatters)
            v = f->formatEditUpdate(_prev, v);
        _busy = true;
        // setText sends textChanged but not textEdited, so this does not run onEdited again. It
        // also moves the cursor to the end and clears the undo history, so equal text is not
        // written.
        if (v.text != _edit->text()) _edit->setText(v.text);
        // A value without a selection leaves the cursor where it is, which after a rewrite is the
        // end.
        if (v.selectionBase >= 0) {
            if (v.selectionBase == v.selectionExtent)
                _edit->setCursorPosition(v.selectionBase);
            else
                _edit->setSelection(v.selectionBase, v.selectionExtent - v.selectionBase);
        }
        _busy = false;
        remember();
        _prev = _old;
    }
    QLineEdit* _edit;
    QList<std::shared_ptr<TextInputFormatter>> _formatters;
    TextEditingValue _old;
    TextEditingValue _prev;
    bool _busy = false;
};

} // namespace text_input_formatter_impl

using namespace text_input_formatter_impl;

void installInputFormatters(QLineEdit* edit, QList<std::shared_ptr<TextInputFormatter>> formatters) {
    if (!edit || formatters.isEmpty()) return;
    // The field owns the binding as its parent, so the pointer need not be kept.
    new FormatterBinding(edit, std::move(formatters));
}

namespace text_input_formatter_impl {

// The same binding for a multi-line field: its text and cursor after each user edit.
class PlainFormatterBinding : public QObject {
public:
    PlainFormatterBinding(QPlainTextEdit* e, QList<std::shared_ptr<TextInputFormatter>> f)
        : QObject(e), _edit(e), _formatters(std::move(f)) {
        _old = current();
        // QPlainTextEdit has no signal for user edits alone, so text set by the program runs
        // through the formatters as well.
        QObject::connect(e, &QPlainTextEdit::textChanged, this, [this] { onChanged(); });
        QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, this, [this] {
            if (!_busy && _old.text == _edit->toPlainText()) _old = current();
        });
    }

private:
    TextEditingValue current() const {
        const QTextCursor c = _edit->textCursor();
        return {_edit->toPlainText(), c.anchor(), c.position()};
    }
    void onChanged() {
        if (_busy) return;
        TextEditingValue v = current();
        // textChanged can also come when only formatting changed; with the same text there is
        // nothing to format.
        if (v.text == _old.text) return;
        for (const auto& f : _formatters)
            v = f->formatEditUpdate(_old, v);
        if (v.text != _edit->toPlainText()) {
            // setPlainText sends textChanged at once, and without the flag onChanged would run
            // again inside itself.
            _busy = true;
            _edit->setPlainText(v.text);
            QTextCursor c = _edit->textCursor();
            const int n = int(v.text.size());
            // setPlainText puts the cursor at the start, so it is placed anew: at the end when the
            // value has no selection, otherwise clamped, since QTextCursor ignores a position
            // outside the text.
            c.setPosition(std::clamp(v.selectionBase < 0 ? n : v.selectionBase, 0, n));
            if (v.selectionExtent >= 0 && v.selectionExtent != v.selectionBase)
                c.setPosition(std::clamp(v.selectionExtent, 0, n), QTextCursor::KeepAnchor);
            _edit->setTextCursor(c);
            _busy = false;
        }
        _old = current();
    }
    QPlainTextEdit* _edit;
    QList<std::shared_ptr<TextInputFormatter>> _formatters;
    TextEditingValue _old;
    bool _busy = false;
};

} // namespace text_input_formatter_impl

void installInputFormatters(QPlainTextEdit* edit, QList<std::shared_ptr<TextInputFormatter>> formatters) {
    if (!edit || formatters.isEmpty()) return;
    new text_input_formatter_impl::PlainFormatterBinding(edit, std::move(formatters));
}
