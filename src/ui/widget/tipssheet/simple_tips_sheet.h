/*
 * Declares a tips sheet that is built in full from its Options and read through accessors
 * afterwards.
 */
#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

// A title with one paragraph and an optional button; the button's action closes the sheet.
class SimpleTipsSheet : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString text;
        std::optional<QString> buttonText;
        std::function<void(QWidget* sheet)> onButton;
    };
    explicit SimpleTipsSheet(Options o, QWidget* parent = nullptr);

    QLabel* textLabel() const { return _text; }
    QString text() const { return _plain; }
    QPushButton* button() const { return _button; }

    QSize sizeHint() const override;

private:
    // The paragraph as it was given; the label holds the escaped rich text instead.
    QString _plain;
    QWidget* _header = nullptr;
    QLabel* _text = nullptr;
    // Stays null when Options has no buttonText, even if onButton is set.
    QPushButton* _button = nullptr;
    QScrollArea* _list = nullptr;
};
