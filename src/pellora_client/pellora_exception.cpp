/*
 * Carries the feedback client's failures and turns them into text for logs or messages. The code
 * and status are optional, and pelloraErrorText picks the fitting toString for an exception caught
 * by its base class.
 */
#include "pellora_client/pellora_exception.h"

PelloraException::PelloraException(QString m, std::optional<QString> c) : message(std::move(m)), code(std::move(c)) {}

QString PelloraException::toString() const {
    QString out = QStringLiteral("PelloraException: ") + message;
    if (code) out += QStringLiteral(" (code: ") + *code + QLatin1Char(')');
    return out;
}

const char* PelloraException::what() const noexcept {
    try {
        // Stored in a member because the returned pointer must stay valid after this call.
        _what = toString().toUtf8();
    } catch (...) {
        // An exception leaving a noexcept function would end the program, so a failed allocation
        // yields this literal.
        return "PelloraException";
    }
    return _what.constData();
}

PelloraApiException::PelloraApiException(QString m, std::optional<QString> c, std::optional<int> s)
    : PelloraException(std::move(m), std::move(c)), statusCode(s) {}

QString PelloraApiException::toString() const {
    QString out = QStringLiteral("PelloraApiException: ") + message + QStringLiteral(" (status: ") +
                  (statusCode ? QString::number(*statusCode) : QStringLiteral("null"));
    // Gives, for example, "(status: 404, code: X)".
    if (code) out += QStringLiteral(", code: ") + *code;
    return out + QLatin1Char(')');
}

QString pelloraErrorText(const std::exception& e) {
    if (const auto* p = dynamic_cast<const PelloraException*>(&e)) return p->toString();
    if (const auto* r = dynamic_cast<const PelloraReadError*>(&e)) return r->toString();
    return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}
