#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <exception>
#include <optional>
#include <stdexcept>

// Failures of the feedback service client. Screens show toString() after their own prefix.
class PelloraException : public std::exception {
public:
    PelloraException(QString message, std::optional<QString> code = std::nullopt);
    ~PelloraException() override = default;

    QString message;
    std::optional<QString> code;

    // "PelloraException: <message>", then " (code: <code>)" when a code is set.
    virtual QString toString() const;
    const char* what() const noexcept override;

private:
    mutable QByteArray _what;
};

// A failure of a request or of the service's envelope.
class PelloraApiException : public PelloraException {
public:
    PelloraApiException(QString message, std::optional<QString> code = std::nullopt,
                        std::optional<int> statusCode = std::nullopt);
    std::optional<int> statusCode;
    // "PelloraApiException: <message> (status: <status or null>[, code: <code>])".
    QString toString() const override;
};

// The service refused the key, the signature or the user (HTTP 401 and 403).
class PelloraAuthException : public PelloraException {
public:
    using PelloraException::PelloraException;
};

// The client was used before it was given a usable configuration.
class PelloraConfigException : public PelloraException {
public:
    using PelloraException::PelloraException;
};

// An answer whose values do not read as the record they should be.
class PelloraReadError : public std::runtime_error {
public:
    explicit PelloraReadError(const QString& what) : std::runtime_error(what.toStdString()) {}
    // "FormatException: <what>".
    QString toString() const { return QStringLiteral("FormatException: ") + QString::fromStdString(what()); }
};

// The text form of any failure a feedback screen catches.
QString pelloraErrorText(const std::exception& e);
