/*
 * Turns values into form text or records why they cannot be sent. A refused value has a reason but
 * no text, so isNone is true for it as well: ask isRefused first, and read text only when isNone
 * is false.
 */
#include "core/network/param_value.h"

#include <charconv>
#include <cmath>

QString ParamValue::formatDouble(double v) {
    // The constructor refuses such numbers beforehand, so this text reaches only direct callers of
    // formatDouble.
    if (!std::isfinite(v)) return QStringLiteral("0.0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    if (res.ec != std::errc()) return QString();
    std::string s(buf, res.ptr);
    // to_chars picks exponent form for very large or small values; the server reads plain decimals.
    if (s.find('e') != std::string::npos) {
        // 100000 first comes out as "1e+05", turns into "100000" here and ends as "100000.0".
        // 1e100 needs 101 digits, overruns the buffer and gives a null string.
        res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        // Too long for a plain decimal: the value cannot be sent.
        if (res.ec != std::errc()) return QString();
        s.assign(buf, res.ptr);
    }
    if (s.find('.') == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

ParamValue::ParamValue(double v) {
    if (!std::isfinite(v)) {
        _refusal = QStringLiteral("a number that is not finite");
        return;
    }
    const QString text = formatDouble(v);
    // Null, not empty, is the sign of failure.
    if (text.isNull())
        _refusal = QStringLiteral("a number without a plain decimal form of at most 64 characters");
    else
        _text = text;
}

ParamValue::ParamValue(const nlohmann::ordered_json& j) {
    // Checked before writing because dump turns a number that is not finite into null without an
    // error.
    if (hasNonFinite(j))
        _refusal = QStringLiteral("JSON holding a number that is not finite");
    else
        _text = formatJson(j);
}

bool ParamValue::hasNonFinite(const nlohmann::ordered_json& j) {
    if (j.is_number_float()) return !std::isfinite(j.get<double>());
    if (j.is_structured()) {
        for (const auto& e : j) {
            if (hasNonFinite(e)) return true;
        }
    }
    return false;
}

QString ParamValue::formatJson(const nlohmann::ordered_json& j) {
    // Compact, and characters outside ASCII as they are.
    return QString::fromStdString(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// An empty list becomes "[]", which is sent, unlike a none value.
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
