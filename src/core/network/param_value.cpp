#include "core/network/param_value.h"

#include <charconv>
#include <cmath>

ParamValue::ParamValue(double v) {
    if (std::optional<QString> text = formatDouble(v)) {
        _text = std::move(*text);
    } else {
        _text = QString();
        _invalid = true;
    }
}

ParamValue::ParamValue(const nlohmann::ordered_json& j) : _text(formatJson(j)), _invalid(hasNonFinite(j)) {}

bool ParamValue::hasNonFinite(const nlohmann::ordered_json& j) {
    if (j.is_number_float()) return !std::isfinite(j.get<double>());
    if (j.is_structured()) {
        for (const auto& item : j) {
            if (hasNonFinite(item)) return true;
        }
    }
    return false;
}

std::optional<QString> ParamValue::formatDouble(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    // to_chars picks exponent form for very large or small values; the server reads plain decimals.
    if (s.find('e') != std::string::npos) {
        res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        s.assign(buf, res.ptr);
    }
    if (s.find('.') == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

QString ParamValue::formatJson(const nlohmann::ordered_json& j) {
    // Compact, and characters outside ASCII as they are.
    return QString::fromStdString(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

ParamValue::ParamValue(const QStringList& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const QString& s : list)
        j.push_back(s.toStdString());
    _text = formatJson(j);
}

ParamValue::ParamValue(const QList<qint64>& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (qint64 v : list)
        j.push_back(v);
    _text = formatJson(j);
}
