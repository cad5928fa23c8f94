#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>

// A form value written as the server reads it: integers in decimal, doubles in their shortest
// form with ".0" on whole values, truth values as 1 or 0, lists and maps as compact JSON text.
// An empty ParamValue is a none value: its field is left out. A value holding a number that is
// not finite is refused: the request that gets it is not sent.
class ParamValue {
public:
    ParamValue() = default;
    ParamValue(std::nullopt_t) {}
    ParamValue(const QString& s) : _text(s) {}
    ParamValue(const char* s) : _text(QString::fromUtf8(s)) {}
    ParamValue(bool b) : _text(b ? QStringLiteral("1") : QStringLiteral("0")) {}
    ParamValue(int v) : _text(QString::number(v)) {}
    ParamValue(long v) : _text(QString::number(qint64(v))) {}
    ParamValue(long long v) : _text(QString::number(qint64(v))) {}
    ParamValue(unsigned v) : _text(QString::number(v)) {}
    ParamValue(double v);
    ParamValue(const nlohmann::ordered_json& j);
    ParamValue(const QStringList& list);
    ParamValue(const QList<qint64>& list);

    template <class T>
    ParamValue(const std::optional<T>& v) {
        if (v) *this = ParamValue(*v);
    }

    bool isNone() const { return !_text.has_value(); }
    const QString& text() const { return *_text; }
    bool isRefused() const { return _refusal.has_value(); }
    const QString& refusal() const { return *_refusal; }

    // Whether the JSON value holds a number that is not finite anywhere inside it.
    static bool hasNonFinite(const nlohmann::ordered_json& j);

    // A null QString when the value has no plain decimal form of at most 64 characters.
    static QString formatDouble(double v);
    static QString formatJson(const nlohmann::ordered_json& j);

private:
    std::optional<QString> _text;
    std::optional<QString> _refusal;
};
