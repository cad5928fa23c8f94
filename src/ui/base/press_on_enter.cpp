/*
 * Makes Enter and Return click a Qt button by means of an event filter. pressOnEnter gives the
 * button one filter object as its child, so the filter goes when the button does, and a property
 * on the button turns a second call into a no-op.
 */
#include "ui/base/press_on_enter.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>

namespace press_on_enter_impl {

class EnterPress : public QObject {
public:
    explicit EnterPress(QAbstractButton* b) : QObject(b), _button(b) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != _button || e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the keypad arrives with KeypadModifier set, so that bit is masked out;
        // Ctrl+Enter keeps a modifier and passes on.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || mods != Qt::NoModifier) return false;
        // Auto-repeat of a held key gives no further clicks, yet the event is still consumed.
        if (_button->isEnabled() && !k->isAutoRepeat()) _button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> _button;
};

} // namespace press_on_enter_impl

namespace kit {

void pressOnEnter(QAbstractButton* button) {
    if (!button || button->property("kitPressOnEnter").toBool()) return;
    button->setProperty("kitPressOnEnter", true);
    button->installEventFilter(new press_on_enter_impl::EnterPress(button));
}

} // namespace kit
