#pragma once

#include <QtCore/QSharedData>
#include <QtCore/QSharedDataPointer>

#include <optional>
#include <utility>

// An optional value kept behind one shared pointer and copied only when written through a
// shared copy: a copy of the owner costs a reference count, and an empty one a null pointer.
// Reads through a const owner never copy; writes through a non-const one detach first. Reads
// like std::optional.
template <class T>
class CowOptional {
    struct Box : QSharedData {
        T value;
        explicit Box(T v) : value(std::move(v)) {}
    };

public:
    using value_type = T;

    CowOptional() = default;
    CowOptional(std::nullopt_t) {}
    CowOptional(const T& v) : _d(new Box(v)) {}
    CowOptional(T&& v) : _d(new Box(std::move(v))) {}
    CowOptional(const std::optional<T>& v) {
        if (v) _d = new Box(*v);
    }
    CowOptional& operator=(std::nullopt_t) {
        _d.reset();
        return *this;
    }
    CowOptional& operator=(const T& v) {
        _d = new Box(v);
        return *this;
    }
    CowOptional& operator=(T&& v) {
        _d = new Box(std::move(v));
        return *this;
    }
    CowOptional& operator=(const std::optional<T>& v) {
        if (v)
            _d = new Box(*v);
        else
            _d.reset();
        return *this;
    }

    bool has_value() const { return _d.constData() != nullptr; }
    explicit operator bool() const { return has_value(); }

    const T& operator*() const { return _d.constData()->value; }
    const T* operator->() const { return &_d.constData()->value; }
    T& operator*() { return _d->value; }
    T* operator->() { return &_d->value; }

    const T& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    T& value() {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    template <class U>
    T value_or(U&& def) const {
        return has_value() ? **this : T(std::forward<U>(def));
    }

    template <class... Args>
    T& emplace(Args&&... args) {
        _d = new Box(T(std::forward<Args>(args)...));
        return _d->value;
    }
    void reset() { _d.reset(); }

    std::optional<T> toOptional() const { return has_value() ? std::optional<T>(**this) : std::nullopt; }
    operator std::optional<T>() const { return toOptional(); }

    // Whether both copies share one value (no copy was made since).
    bool sharesWith(const CowOptional& o) const { return _d.constData() == o._d.constData(); }

    friend bool operator==(const CowOptional& a, const CowOptional& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || a.sharesWith(b) || *a == *b;
    }
    friend bool operator==(const CowOptional& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const CowOptional& a, const std::optional<T>& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || *a == *b;
    }

private:
    QSharedDataPointer<Box> _d;
};
