/*
 * Keeps a list of shared entries per event name and walks a copy of that list on a send. The copy
 * and the live list point at the same entries, so a removal, which erases from the live list and
 * sets the entry's flag, is also seen by a walk already under way.
 */
#include "utils/event_bus.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

#include <algorithm>

EventBus& eventBus() {
    static EventBus bus;
    return bus;
}

EventBus::Token EventBus::addListener(const QString& event, Callback callback) {
    if (!callback) return 0;
    const Token token = _next++;
    _lists[event].push_back(std::make_shared<Entry>(Entry{token, std::move(callback)}));
    return token;
}

void EventBus::removeListener(const QString& event, Token token) {
    auto it = _lists.find(event);
    if (it == _lists.end()) return;
    List& list = *it;
    auto found = std::find_if(list.begin(), list.end(), [token](const auto& e) { return e->token == token; });
    if (found == list.end()) return;
    (*found)->removed = true;
    // The list stays in the hash even when this was its last entry, so sendEvent still returns
    // true for the event.
    list.erase(found);
}

void EventBus::removeListener(const QString& event) {
    auto it = _lists.find(event);
    if (it == _lists.end()) return;
    // Erasing the list alone would not reach a send that is walking its copy; the flags do.
    for (const auto& e : *it)
        e->removed = true;
    _lists.erase(it);
}

bool EventBus::sendEvent(const QString& event, const QVariant& value) {
    auto it = _lists.constFind(event);
    if (it == _lists.constEnd()) return false;
    // A copy: callbacks may change the list while it is walked.
    const List snapshot = *it;
    for (const auto& e : snapshot) {
        if (!e->removed) e->callback(value);
    }
    return true;
}

int EventBus::listenerCount(const QString& event) const {
    auto it = _lists.constFind(event);
    return it == _lists.constEnd() ? 0 : int(it->size());
}

namespace events_impl {

void logWrongPayload(const char* name, const QVariant& value) {
    qCWarning(lcCore) << "event" << name << "refused: it carries a value of type" << value.metaType().name();
}

} // namespace events_impl
