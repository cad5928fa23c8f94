#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>

// A record the answer must hold could not be read: the call ends as a format failure.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the answer's "data" (or the value under dataKey) into what the caller receives.
class IParser {
public:
    using Json = nlohmann::ordered_json;
    virtual ~IParser() = default;
    // data: the object handed over, or nullptr when the answer has none.
    virtual QVariant parseFromJson(const Json* data) = 0;

    std::optional<QString> dataKey;
};

// The most items a list of an answer may hold; a longer one fails the call as a format failure.
constexpr size_t kMaxListItems = 100000;
inline void checkListSize(const nlohmann::ordered_json& list) {
    if (list.size() > kMaxListItems)
        throw ParseError("a list of " + std::to_string(list.size()) + " items, more than " +
                         std::to_string(kMaxListItems) + " are accepted");
}

template <class T>
class AbsParser : public IParser {
public:
    virtual std::optional<T> parse(const Json* data) = 0;

    QVariant parseFromJson(const Json* data) override {
        std::optional<T> v = parse(data);
        return v ? QVariant::fromValue(*v) : QVariant();
    }

    // Each element that is an object goes through the reader; unreadable ones are dropped.
    template <class I>
    static std::optional<QList<I>> parseList(const Json* list,
                                             const std::function<std::optional<I>(const Json&)>& reader) {
        if (!list || list->is_null()) return std::nullopt;
        QList<I> out;
        if (!list->is_array()) return out;
        checkListSize(*list);
        for (const Json& e : *list) {
            if (!e.is_object()) continue;
            if (std::optional<I> item = reader(e)) out.push_back(std::move(*item));
        }
        return out;
    }
};

// Reads the array under "list"; an answer without it gives an empty list.
template <class I>
class AbsListParser : public AbsParser<QList<I>> {
public:
    using Json = nlohmann::ordered_json;
    virtual std::optional<I> parseItem(const Json& item) = 0;

    std::optional<QList<I>> parse(const Json* data) override {
        QList<I> out;
        if (!data || !data->is_object()) return out;
        auto it = data->find("list");
        if (it == data->end() || !it->is_array()) return out;
        checkListSize(*it);
        for (const Json& e : *it) {
            if (std::optional<I> item = parseItem(e)) out.push_back(std::move(*item));
        }
        return out;
    }
};

class EmptyParser : public IParser {
public:
    QVariant parseFromJson(const Json*) override { return {}; }
};

// data "v" as an integer; 0 when absent.
class IntValueParser : public AbsParser<qint64> {
public:
    std::optional<qint64> parse(const Json* data) override;
};

// data "v" as an object; none when absent.
class JsonValueParser : public AbsParser<QString> {
public:
    // The object comes back as compact JSON text.
    std::optional<QString> parse(const Json* data) override;
};

// data "v" as a text; none when absent.
class StringValueParser : public AbsParser<QString> {
public:
    std::optional<QString> parse(const Json* data) override;
};

class IntListParser : public AbsListParser<qint64> {
public:
    std::optional<qint64> parseItem(const Json& item) override;
};

class StringListParser : public AbsListParser<QString> {
public:
    std::optional<QString> parseItem(const Json& item) override;
};
