#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// A handle on the focus of one field, held by the page: it can ask for focus and tell whether
// the field has it.
class FocusNode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void attach(QWidget* field) { _field = field; }
    bool hasFocus() const { return _field && _field->hasFocus(); }
    // Focuses the field when it is shown in a window that can take focus.
    bool requestFocus() {
        if (!_field || !_field->isVisible() || !_field->isEnabled()) return false;
        _field->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QPointer<QWidget> _field;
};
