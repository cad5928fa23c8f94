#pragma once

#include "ui/base/decorations.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QLabel;
class ElidedLabel;
class FocusNode;
class InputClearButton;
class TextEditingController;

struct OptionEditItemOptions {
    QString title;
    std::optional<QString> subTitle;
    std::shared_ptr<TextEditingController> controller;
    FocusNode* focusNode = nullptr; // also lets a click on the row focus the field
    int maxLength = -1;             // 0 or less: no limit
    bool isNumber = false;          // an amount: at most two decimals
    std::optional<QString> hint;
    std::function<void(const QString&)> onSubmitted; // Return in the field
    bool autofocus = false;
    std::optional<BoxDecoration> decoration; // else the card colour
    int maxLines = -1;                       // below 1 counts as 1; above 1 a field that grows
    bool enabled = true;
    bool showClear = false;
    std::function<void()> onClear; // after the clear button emptied the field
    QWidget* suffix = nullptr;     // a unit or currency after the field
};

// A form row: the label on the left, the right-aligned field taking the rest, an optional
// suffix. One line: a line edit; more: a text box that grows line by line up to maxLines.
class OptionEditItem : public QWidget {
    Q_OBJECT
public:
    using Options = OptionEditItemOptions;
    explicit OptionEditItem(Options o, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return _line; }
    QPlainTextEdit* textBox() const { return _box; }
    QWidget* field() const;
    InputClearButton* clearButton() const { return _clear; }
    ElidedLabel* titleLabel() const { return _title; }
    // The second line under the title, or nullptr when the row was made without one.
    QLabel* subTitleLabel() const { return _sub; }
    // The multi-line field's hint (shown while it is empty), or nullptr.
    QLabel* hintLabel() const { return _hint; }
    // Lines the multi-line field shows now.
    int shownLines() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fitLines();
    void placeHint();
    Options _o;
    ElidedLabel* _title = nullptr;
    QLabel* _sub = nullptr;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _box = nullptr;
    QLabel* _hint = nullptr; // the multi-line field's hint, right-aligned like its text
    InputClearButton* _clear = nullptr;
    bool _autofocused = false;
};
