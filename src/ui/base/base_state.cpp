/*
 * Puts a page's event handlers on the shared bus at its first show and takes them off when it
 * ends, by the tokens kept from registration.
 */
#include "ui/base/base_state.h"

#include <QtCore/QEvent>

BaseState::~BaseState() { endEventBus(); }

void BaseState::startEventBus() {
    if (_started) return;
    _started = true;
    const std::optional<Handlers> map = initEventBus();
    if (!map) return;
    for (const auto& [event, handler] : map->entries()) {
        if (!handler) continue;
        const EventBus::Token t = eventBus().addListener(event, handler);
        if (t) _registrations.push_back({event, t});
    }
}

void BaseState::endEventBus() {
    // Emptying the list first means a repeated call finds nothing left to remove.
    const auto regs = std::exchange(_registrations, {});
    for (const auto& r : regs)
        eventBus().removeListener(r.event, r.token);
}

BasePage::BasePage(QWidget* parent) : QWidget(parent) {}

BasePage::~BasePage() { endEventBus(); }

void BasePage::start() {
    if (_pageStarted) return;
    _pageStarted = true;
    startEventBus();
    onStart();
}

bool BasePage::event(QEvent* e) {
    // Starting before the base class handles the event means the handlers are in place when
    // showEvent() runs.
    if (e->type() == QEvent::Show && !_pageStarted) start();
    return QWidget::event(e);
}
