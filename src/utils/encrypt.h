#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <stdexcept>

// A value that cannot be decrypted: not Base64, or its padding does not check.
class EncryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Encrypts single text values for the settings store with AES-256-SIV: deterministic (equal
// texts give equal stored texts) yet with a synthetic IV per text, so no two texts share a
// keystream, and authenticated, so a changed value does not decrypt. Stored as "v2:" and the
// standard Base64 of tag and cipher text.
//
// Values of earlier releases (AES-256 in counter mode with one counter start for every value,
// PKCS7-padded, Base64 without a prefix) are still read; callers rewrite them in the new form.
// They are refused under a key this release made: that key never wrote them.
//
// The key and the counter start are made at random on first use and kept, as Base64 in a small
// JSON file of mode 0600 in the data folder ("settings_key.json"); they are read again when the
// data folder moves.
class Encrypt {
public:
    static QString aesEncrypt(const QString& text);
    static QString aesDecrypt(const QString& stored); // throws EncryptError
    // Whether a stored value is in the current form (else it is one of an earlier release).
    static bool isCurrentForm(const QString& stored);
    // A value as an earlier release wrote it; the key is taken for one that release made.
    static QString legacyEncryptForTest(const QString& text);
    // The next call reads the key file again, as after a restart.
    static void reloadKeyForTest();
    static QString _generateIV(); // the counter start, Base64

    static QString keyFilePath();

    // Marks of steps done once for this store (a migration, a lock sealed for a user), kept in
    // the key file, so that an edit of the settings file cannot undo them. Kept in memory when
    // the key file cannot be written (addMark then gives false).
    static bool hasMark(const QString& name);
    static bool addMark(const QString& name);

    // The SIV form under aesEncrypt/aesDecrypt, with an explicit 32-byte key.
    static QByteArray sealBytes(const QByteArray& plain, const QByteArray& key);
    static QByteArray openBytes(const QByteArray& sealed, const QByteArray& key); // throws

    // The counter form of earlier releases, with an explicit 32-byte key and 16-byte counter start.
    static QByteArray encryptBytes(const QByteArray& plain, const QByteArray& key, const QByteArray& iv);
    static QByteArray decryptBytes(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv); // throws
};
