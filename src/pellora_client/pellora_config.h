#pragma once

#include <QtCore/QString>
#include <optional>

// Where and how the feedback service is reached. The key and the secret are installation
// settings ("pellora.api_key", "pellora.api_secret"); nothing here ever writes them out.
struct PelloraConfig {
    QString baseUrl; // scheme and host, no path, no trailing "/"
    QString apiKey;
    QString apiSecret;
    bool debug = false;
    int timeoutSec = 30;

    // The installation's values ("pellora.host", "pellora.api_key", "pellora.api_secret").
    static PelloraConfig fromAppConfig();
    // An https host (http only on loopback), a key and a secret of 32 lowercase hex digits each.
    // `why` names what is wrong, never a value.
    bool usable(QString* why = nullptr) const;
    // Names the class, the base address, the debug flag and the time-out; never key or secret.
    QString toString() const;
};

// The user the service sees: their id and name, and their avatar when they have one.
struct PelloraUser {
    QString userId;
    QString userName;
    std::optional<QString> userAvatar;

    QString toString() const;
};
