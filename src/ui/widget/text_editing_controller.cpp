#include "ui/widget/text_editing_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

void bindTextController(QLineEdit* field, const std::shared_ptr<TextEditingController>& controller) {
    if (!field || !controller) return;
    if (field->text() != controller->text()) field->setText(controller->text());
    QPointer<QLineEdit> ref(field);
    // Read the field, not the signal's text: an input formatter may have rewritten the field
    // while the line edit was still sending the text from before that.
    QObject::connect(field, &QLineEdit::textChanged, controller.get(), [c = controller.get(), ref] {
        if (ref) c->setText(ref->text());
    });
    QObject::connect(controller.get(), &TextEditingController::textChanged, field, [ref](const QString& s) {
        if (ref && ref->text() != s) ref->setText(s);
    });
}

void bindTextController(QPlainTextEdit* field, const std::shared_ptr<TextEditingController>& controller) {
    if (!field || !controller) return;
    if (field->toPlainText() != controller->text()) field->setPlainText(controller->text());
    QPointer<QPlainTextEdit> ref(field);
    QObject::connect(field, &QPlainTextEdit::textChanged, controller.get(), [c = controller.get(), ref] {
        if (ref) c->setText(ref->toPlainText());
    });
    QObject::connect(controller.get(), &TextEditingController::textChanged, field, [ref](const QString& s) {
        if (ref && ref->toPlainText() != s) ref->setPlainText(s);
    });
}
