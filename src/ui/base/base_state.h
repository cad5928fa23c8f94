#pragma once

#include "utils/events.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <optional>
#include <utility>

// The typed handlers of a state, built with on(): Handlers().on(events::billAdd, fn).on(...).
class EventHandlers {
public:
    template <typename T, typename F>
    requires EventHandler<F, T> EventHandlers& on(const EventKey<T>& key, F&& fn) {
        _entries.append({QString::fromLatin1(key.name), eventCallback(key, std::forward<F>(fn))});
        return *this;
    }
    const QList<std::pair<QString, EventBus::Callback>>& entries() const { return _entries; }

private:
    QList<std::pair<QString, EventBus::Callback>> _entries;
};

// Event handlers of a page or sheet: declared once by initEventBus(), registered with the
// event bus when the state starts and removed, exactly those, when it ends.
class BaseState {
public:
    using Handlers = EventHandlers;

    virtual ~BaseState();

    // The handler map; nothing (the default) registers nothing.
    virtual std::optional<Handlers> initEventBus() { return std::nullopt; }

    // Start step: registers the handlers once. Later calls do nothing.
    void startEventBus();
    // End step: removes the registered handlers. Safe to call more than once.
    void endEventBus();

private:
    struct Registration {
        QString event;
        EventBus::Token token;
    };
    QList<Registration> _registrations;
    bool _started = false;
};

// The base of pages and sheets: the event handlers start when it is first shown (or when
// start() is called) before its own onStart(), and end when it is destroyed.
class BasePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BasePage(QWidget* parent = nullptr);
    ~BasePage() override;

    void start();
    bool started() const { return _pageStarted; }

protected:
    // The page's own start work, after the handlers are registered.
    virtual void onStart() {}
    bool event(QEvent* e) override;

private:
    bool _pageStarted = false;
};
