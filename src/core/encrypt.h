#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <stdexcept>

// A value that cannot be decrypted: not Base64, or its padding does not check.
class EncryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Encrypts single text values for the settings store: AES-256 in counter mode over the
// PKCS7-padded UTF-8 bytes, the cipher text as standard Base64. One key and counter start for
// the whole installation, so equal texts give equal stored texts.
//
// The key and the counter start are made at random on first use and kept, as Base64 in a small
// JSON file of mode 0600 in the data folder ("settings_key.json"); they are read again when the
// data folder moves.
class Encrypt {
public:
    static QString aesEncrypt(const QString& text);
    static QString aesDecrypt(const QString& base64); // throws EncryptError
    static QString _generateIV();                     // the counter start, Base64

    static QString keyFilePath();

    // The raw form under both, with an explicit 32-byte key and 16-byte counter start.
    static QByteArray encryptBytes(const QByteArray& plain, const QByteArray& key, const QByteArray& iv);
    static QByteArray decryptBytes(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv); // throws
};
