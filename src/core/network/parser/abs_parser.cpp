#include "core/network/parser/abs_parser.h"

#include <cmath>

namespace {
const nlohmann::ordered_json* valueOf(const nlohmann::ordered_json* data) {
    if (!data || !data->is_object()) return nullptr;
    auto it = data->find("v");
    return it == data->end() ? nullptr : &*it;
}
} // namespace

std::optional<qint64> IntValueParser::parse(const Json* data) {
    const Json* v = valueOf(data);
    if (!v || v->is_null()) return 0;
    if (v->is_number_integer()) return v->get<qint64>();
    if (v->is_number()) return qint64(v->get<double>());
    if (v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).toLongLong(&ok);
        if (ok) return n;
    }
    throw ParseError("\"v\" is not an integer");
}

std::optional<QString> JsonValueParser::parse(const Json* data) {
    const Json* v = valueOf(data);
    if (!v || !v->is_object()) return std::nullopt;
    return QString::fromStdString(v->dump());
}

std::optional<QString> StringValueParser::parse(const Json* data) {
    const Json* v = valueOf(data);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> IntListParser::parseItem(const Json& item) {
    if (item.is_number_integer()) return item.get<qint64>();
    if (item.is_number()) return qint64(std::trunc(item.get<double>()));
    return std::nullopt;
}

std::optional<QString> StringListParser::parseItem(const Json& item) {
    if (!item.is_string()) return std::nullopt;
    return QString::fromStdString(item.get<std::string>());
}
