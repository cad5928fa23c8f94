#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A small reactive layer: values that tell their watchers when they change, families of such
// values keyed by a value, disposal when the last watcher goes, and asynchronous values that are
// loading, failed or hold data. No widgets; usable from any UI-thread code.

// The non-template part of every provider: the change signal.
class StateNode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// A value with a change signal. set() tells the watchers only when the value really changes.
template <class T>
class StateProvider : public StateNode {
public:
    explicit StateProvider(T initial = T{}) : _value(std::move(initial)) {}

    const T& value() const { return _value; }
    void set(T v) {
        if (_value == v) return;
        _value = std::move(v);
        emit changed();
    }
    // Changes the value in place and tells the watchers every time.
    template <class F>
    void update(F&& f) {
        f(_value);
        emit changed();
    }

private:
    T _value;
};

// The result of asynchronous work: still loading, failed with a message, or data.
template <class T>
struct AsyncValue {
    enum class Status { Loading, Error, Data };
    Status status = Status::Loading;
    std::optional<T> data;
    QString error;

    static AsyncValue loading() { return {}; }
    static AsyncValue ofData(T v) { return {Status::Data, std::move(v), {}}; }
    static AsyncValue ofError(QString e) { return {Status::Error, std::nullopt, std::move(e)}; }

    bool isLoading() const { return status == Status::Loading; }
    bool hasError() const { return status == Status::Error; }
    bool hasData() const { return status == Status::Data; }
    bool operator==(const AsyncValue& o) const { return status == o.status && data == o.data && error == o.error; }
};

// An asynchronous value. The owner starts the work and reports its end with setData/setError;
// a restart (reload) goes back to loading. A report of an older run than the newest is dropped,
// so the last started run wins.
template <class T>
class AsyncProvider : public StateProvider<AsyncValue<T>> {
public:
    AsyncProvider() = default;

    // Begins a run and returns its number, to be handed back with its result.
    int begin() {
        ++_run;
        this->set(AsyncValue<T>::loading());
        return _run;
    }
    void setData(int run, T v) {
        if (run == _run) this->set(AsyncValue<T>::ofData(std::move(v)));
    }
    void setError(int run, QString e) {
        if (run == _run) this->set(AsyncValue<T>::ofError(std::move(e)));
    }

private:
    int _run = 0;
};

// Keeps a provider alive for as long as the owner lives and calls onChange on every change
// (never after the owner is gone). Returns the provider for reading.
template <class P>
std::shared_ptr<P> watchState(QObject* owner, std::shared_ptr<P> provider, std::function<void()> onChange = {});

namespace state_detail {
// A child of the watching object that holds one reference to a provider.
class Holder : public QObject {
    Q_OBJECT
public:
    Holder(QObject* owner, std::shared_ptr<QObject> held) : QObject(owner), _held(std::move(held)) {}

private:
    std::shared_ptr<QObject> _held;
};
} // namespace state_detail

template <class P>
std::shared_ptr<P> watchState(QObject* owner, std::shared_ptr<P> provider, std::function<void()> onChange) {
    if (!provider) return provider;
    auto* h = new state_detail::Holder(owner, std::static_pointer_cast<QObject>(provider));
    if (onChange) QObject::connect(provider.get(), &StateNode::changed, h, [f = std::move(onChange)] { f(); });
    return provider;
}

// Providers keyed by a value. A key's provider is made on first use by the factory and disposed
// when the last reference goes (watchers hold references); the next use makes a fresh one, so
// state that belongs to a page starts again when the page reopens.
template <class Key, class P>
class StateFamily {
public:
    using Factory = std::function<std::shared_ptr<P>(const Key&)>;
    explicit StateFamily(Factory f) : _factory(std::move(f)) {}

    std::shared_ptr<P> get(const Key& key) {
        if (auto it = _live.find(key); it != _live.end()) {
            if (auto p = it->lock()) return p;
        }
        std::shared_ptr<P> p = _factory(key);
        _live.insert(key, p);
        return p;
    }
    std::shared_ptr<P> watch(QObject* owner, const Key& key, std::function<void()> onChange = {}) {
        return watchState(owner, get(key), std::move(onChange));
    }
    // Whether the key's provider is alive (watched or referenced somewhere).
    bool isAlive(const Key& key) const {
        auto it = _live.find(key);
        return it != _live.end() && !it->expired();
    }
    int aliveCount() const {
        int n = 0;
        for (const auto& w : _live)
            if (!w.expired()) ++n;
        return n;
    }

private:
    Factory _factory;
    mutable QHash<Key, std::weak_ptr<P>> _live;
};

// One provider, made on first use and disposed when its last watcher goes.
template <class P>
class AutoDisposeProvider {
public:
    using Factory = std::function<std::shared_ptr<P>()>;
    explicit AutoDisposeProvider(Factory f) : _factory(std::move(f)) {}

    std::shared_ptr<P> get() {
        if (auto p = _live.lock()) return p;
        auto p = _factory();
        _live = p;
        return p;
    }
    std::shared_ptr<P> watch(QObject* owner, std::function<void()> onChange = {}) {
        return watchState(owner, get(), std::move(onChange));
    }
    bool isAlive() const { return !_live.expired(); }

private:
    Factory _factory;
    std::weak_ptr<P> _live;
};
