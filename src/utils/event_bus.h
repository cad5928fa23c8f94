#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

// Notifications between parts of the program that hold no reference to each other. An event
// name maps to an ordered list of callbacks, each taking the value sent (an invalid QVariant
// when none). The same callback may be registered more than once and then runs once per
// registration. Everything runs on the UI thread.
//
// A dispatch calls the callbacks registered when it starts, in order; one registered during the
// dispatch first hears the next send, one removed during the dispatch is not called after its
// removal. An exception thrown by a callback ends the dispatch and reaches the sender.
class EventBus {
public:
    using Callback = std::function<void(const QVariant&)>;
    using Token = quint64; // 0 is never handed out

    // Appends the callback (an empty function is ignored and gets 0).
    Token addListener(const QString& event, Callback callback);
    // Removes that registration; nothing happens for an unknown event or token.
    void removeListener(const QString& event, Token token);
    // Drops the event's list: every callback of the event stops listening.
    void removeListener(const QString& event);

    // False when the event has no list; true otherwise, also when the list is empty.
    bool sendEvent(const QString& event, const QVariant& value = QVariant());
    bool sendEventWithData(const QString& event, const QVariant& value) { return sendEvent(event, value); }

    int listenerCount(const QString& event) const;

private:
    struct Entry {
        Token token;
        Callback callback;
        bool removed = false;
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    QHash<QString, List> _lists;
    Token _next = 1;
};

// The program's one bus.
EventBus& eventBus();
