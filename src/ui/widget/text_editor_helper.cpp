#include "ui/widget/text_editor_helper.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace text_editor_helper_impl {

void caretToEnd(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->deselect();
        line->setCursorPosition(int(line->text().size()));
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        QTextCursor c = text->textCursor();
        c.movePosition(QTextCursor::End);
        text->setTextCursor(c);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        QTextCursor c = plain->textCursor();
        c.movePosition(QTextCursor::End);
        plain->setTextCursor(c);
    }
}

// The field's own focus handling (select all on Tab, caret at the click) runs after the filter,
// so the caret is set once that event has been handled.
class CaretOnFocus : public QObject {
public:
    explicit CaretOnFocus(QWidget* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            QPointer<QWidget> field = static_cast<QWidget*>(o);
            QTimer::singleShot(0, this, [field] {
                if (field && field->hasFocus()) caretToEnd(field);
            });
        }
        return false;
    }
};

} // namespace text_editor_helper_impl

using namespace text_editor_helper_impl;

void TextEditorHelper::resetSelectOnFocus(QWidget* field) {
    if (!field) return;
    for (QObject* c : field->children())
        if (dynamic_cast<CaretOnFocus*>(c)) return; // attached once
    new CaretOnFocus(field);
}
