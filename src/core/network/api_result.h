#pragma once

#include <QtCore/QVariant>
#include <nlohmann/json.hpp>

#include <optional>

// The result of every server call: the code (200 success, -1 transport or format failure),
// what the request's parser read, and the answer's raw "data" object.
struct APIResult {
    using Json = nlohmann::ordered_json;

    QVariant data;
    int ec = -1;
    std::optional<Json> json;
    std::optional<bool> hasmore;

    APIResult() = default;
    APIResult(QVariant data, int ec, std::optional<Json> json = std::nullopt);

    bool isSuccess() const { return ec == 200; }

    template <class T>
    std::optional<T> dataAs() const {
        if (!data.isValid() || !data.canConvert<T>()) return std::nullopt;
        return data.value<T>();
    }
};
