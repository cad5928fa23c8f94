#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

class QLineEdit;
class QPlainTextEdit;

// The text of a field, readable and settable from outside the view that shows it.
class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(QString text = {}, QObject* parent = nullptr)
        : QObject(parent), _text(std::move(text)) {}
    QString text() const { return _text; }
    void setText(const QString& t) {
        if (t == _text) return;
        _text = t;
        emit textChanged(t);
    }
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString& text);

private:
    QString _text;
};

// Keeps a field and a controller showing the same text, both ways, while the field lives.
void bindTextController(QLineEdit* field, const std::shared_ptr<TextEditingController>& controller);
void bindTextController(QPlainTextEdit* field, const std::shared_ptr<TextEditingController>& controller);
