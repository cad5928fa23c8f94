#pragma once

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

// The text of a field with its selection; -1 for both ends means no selection.
struct TextEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;

    static TextEditingValue collapsed(QString t, int at) { return {std::move(t), at, at}; }
    static TextEditingValue atEnd(QString t) {
        const int n = int(t.size());
        return {std::move(t), n, n};
    }
    bool operator==(const TextEditingValue&) const = default;
};

// Sees every edit of a field as (old value, new value) and returns the value the field keeps.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) const = 0;
};

// Amount fields: an optional leading "-", digits, at most one separator with at most `decimal`
// characters after it; no leading separator or "00".
class PrecisionLimitFormatter : public TextInputFormatter {
public:
    // Without a separator the money formatter's decimal separator is used.
    explicit PrecisionLimitFormatter(int decimal, std::optional<QString> separator = std::nullopt);
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
    int decimal() const { return _decimal; }

private:
    int _decimal;
    QString _separator;
};

// Keeps at most maxLength characters (UTF-16 units): an edit that makes the text longer is cut
// to the limit, and a text already at the limit stays as it was.
class LengthLimitingTextInputFormatter : public TextInputFormatter {
public:
    explicit LengthLimitingTextInputFormatter(int maxLength) : _max(maxLength) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    int _max;
};

// What a server host looks like: a host name or four dotted groups of digits.
class DomainIPTextInputFormatter : public TextInputFormatter {
public:
    DomainIPTextInputFormatter();
    bool checkValue(const QString& text) const;
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    QRegularExpression _host;
    QRegularExpression _ipv4;
};

// Runs the formatters, in order, on every edit the user makes in the field.
void installInputFormatters(QLineEdit* edit, QList<std::shared_ptr<TextInputFormatter>> formatters);
// The same for a multi-line field.
void installInputFormatters(QPlainTextEdit* edit, QList<std::shared_ptr<TextInputFormatter>> formatters);
