/*
 * Encrypts texts for storage under a key kept in a JSON file. keyPair() loads or makes that file
 * and caches the result, which the text methods and the marks share. aesEncrypt writes the "v2:"
 * form, sealed with AES-256-SIV; aesDecrypt tells by the prefix whether to open that form or the
 * counter form, AES-256-CTR with padding. Cipher failures and malformed values are thrown as
 * EncryptError, while trouble with writing the key file is logged.
 */
#include "utils/encrypt.h"
#include "utils/json_input.h"

#include "utils/app_paths.h"
#include "utils/log_categories.h"

#include <QtCore/QFile>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace encrypt_impl {

constexpr int kKeyBytes = 32;
constexpr int kBlock = 16;

struct KeyPair {
    QByteArray key;
    // Starting counter of the counter form; the SIV form works from the key alone.
    QByteArray iv;
    // The AppPaths generation the pair was loaded for; keyPair() loads again when the two differ.
    int generation = -1;
    // Made by a release that writes only the SIV form: a counter-form value cannot be under this
    // key, and decrypting one would give noise that passes the padding check now and then.
    bool sivOnly = false;
    // Steps done once for this store, kept beside its key (see Encrypt::addMark).
    QStringList marks;
};

// The key file's mark of a key made by this release.
const char* const kSivOnlyField = "siv_only";
const char* const kMarksField = "marks";

// The generator fills whole 32-bit words, so n must be a multiple of 4: 32 bytes are 8 words, 16
// bytes are 4.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data() + n));
    return out;
}

// An empty text passes and gives an empty array, so callers must check the decoded size
// themselves, as readKeyFile and the decrypting methods do.
std::optional<QByteArray> strictBase64(const QString& text) {
    auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    // Padding is required: the encoded form has whole groups of four.
    if (text.size() % 4 != 0) return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() > 0x7f) return std::nullopt;
    }
    return *r;
}

bool readKeyFile(const QString& path, KeyPair& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    auto doc = json_input::parse(bytes, "settings key file");
    if (!doc.is_object() || !doc.contains("key") || !doc.contains("iv") || !doc["key"].is_string() ||
        !doc["iv"].is_string())
        return false;
    auto key = strictBase64(QString::fromStdString(doc["key"].get<std::string>()));
    auto iv = strictBase64(QString::fromStdString(doc["iv"].get<std::string>()));
    // Nothing in `out` has been touched up to here, so a file refused by these checks leaves the
    // caller's pair as it was.
    if (!key || !iv || key->size() != kKeyBytes || iv->size() != kBlock) return false;
    out.key = *key;
    out.iv = *iv;
    // A missing or non-boolean field reads as false, so a key file without it still opens
    // counter-form values.
    out.sivOnly = doc.contains(kSivOnlyField) && doc[kSivOnlyField].is_boolean() && doc[kSivOnlyField].get<bool>();
    out.marks.clear();
    if (doc.contains(kMarksField) && doc[kMarksField].is_array())
        for (const auto& m : doc[kMarksField])
            if (m.is_string()) out.marks.append(QString::fromStdString(m.get<std::string>()));
    return true;
}

bool writeKeyFile(const QString& path, const KeyPair& pair) {
    nlohmann::json doc;
    doc["key"] = pair.key.toBase64().toStdString();
    doc["iv"] = pair.iv.toBase64().toStdString();
    if (pair.sivOnly) doc[kSivOnlyField] = true;
    if (!pair.marks.isEmpty()) {
        doc[kMarksField] = nlohmann::json::array();
        for (const QString& m : pair.marks)
            doc[kMarksField].push_back(m.toStdString());
    }
    const std::string text = doc.dump();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old key file whole. commit() also reports earlier write errors, which is
    // why the result of write() is not checked.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the key bytes are written, so they go into a file limited to its owner.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.data(), qint64(text.size()));
    return f.commit();
}

KeyPair& cachedPair() {
    static KeyPair pair;
    return pair;
}

// Returns a reference to the one cached pair, not a copy: a later reload or addMark changes what
// the caller sees through it.
const KeyPair& keyPair() {
    KeyPair& pair = cachedPair();
    if (pair.generation == AppPaths::generation() && !pair.key.isEmpty()) return pair;
    const QString path = Encrypt::keyFilePath();
    if (QFile::exists(path) && !readKeyFile(path, pair)) {
        // Never overwrite a key that might still be recovered by hand.
        qCCritical(lcCore) << "settings key file is unreadable; kept aside, a new key is made";
        QFile::rename(path, path + ".bad");
    }
    // Tested again because the file may have just been moved aside; that case and a first start
    // both make a new key here.
    if (!QFile::exists(path)) {
        pair.key = randomBytes(kKeyBytes);
        pair.iv = randomBytes(kBlock);
        pair.sivOnly = true;
        pair.marks.clear();
        // A failed save is only logged, and the new pair still serves from the cache.
        if (!writeKeyFile(path, pair)) qCCritical(lcCore) << "cannot save the settings key file";
    }
    pair.generation = AppPaths::generation();
    return pair;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Counter mode XORs the data with a key stream, so the same call encrypts and decrypts;
// encryptBytes and decryptBytes both rely on this.
QByteArray ctr(const QByteArray& in, const QByteArray& key, const QByteArray& iv) {
    if (key.size() != kKeyBytes || iv.size() != kBlock) throw EncryptError("bad key or counter size");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw EncryptError("no cipher context");
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
        throw EncryptError("cipher init failed");
    // Counter mode gives as many bytes as it takes; the extra block is only headroom, cut off by
    // the resize below.
    QByteArray out(in.size() + kBlock, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1)
        throw EncryptError("cipher failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        throw EncryptError("cipher failed");
    total += len;
    out.resize(total);
    return out;
}

struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};

constexpr int kTagBytes = 16;
// The first plain byte names the inner layout; it also keeps the plain text from being empty,
// which the SIV cipher refuses.
constexpr char kInnerVersion = 0x01;
// The colon is not in the Base64 alphabet, so a counter-form value cannot begin with this prefix.
const char* const kSivPrefix = "v2:";

// Both SIV halves (MAC and counter key), derived from the stored key, so the key file stays as it is.
QByteArray sivKey(const QByteArray& key) {
    // HMAC-SHA-512 gives 64 bytes, just the two 32-byte keys AES-256-SIV needs. The label is part
    // of the derivation: changing it would make every stored "v2:" value unreadable.
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("zelvo settings aes-256-siv"), key,
                                            QCryptographicHash::Sha512);
}

EVP_CIPHER* sivCipher() {
    // Fetched once and shared by later calls; if the fetch fails, the pointer stays null and each
    // call throws.
    static std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "AES-256-SIV", nullptr));
    if (!cipher) throw EncryptError("AES-256-SIV is not available");
    return cipher.get();
}

// The result is the 16-byte tag followed by the encrypted version byte and text, so a 3-byte text
// gives 16 + 1 + 3 = 20 bytes. No nonce goes in, so equal texts under one key give equal results.
QByteArray sivSeal(const QByteArray& plain, const QByteArray& key) {
    const QByteArray k = sivKey(key);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), sivCipher(), reinterpret_cast<const unsigned char*>(k.constData()),
                                    nullptr, nullptr) != 1)
        throw EncryptError("cipher init failed");
    QByteArray in;
    in.reserve(plain.size() + 1);
    in.append(kInnerVersion);
    in.append(plain);
    QByteArray out(kTagBytes + in.size(), Qt::Uninitialized);
    auto* body = reinterpret_cast<unsigned char*>(out.data()) + kTagBytes;
    int len = 0;
    // SIV takes the whole input in a single update, so a shorter count is treated as a failure.
    if (EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(in.constData()),
                          int(in.size())) != 1 ||
        len != in.size())
        throw EncryptError("cipher failed");
    int fin = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), body + len, &fin) != 1) throw EncryptError("cipher failed");
    // The tag is ready only after the encryption, so it is fetched last, into the room left at the
    // front.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTagBytes, out.data()) != 1)
        throw EncryptError("cipher failed");
    return out;
}

QByteArray sivOpen(const QByteArray& sealed, const QByteArray& key) {
    // The shortest sealed value is an empty text: 16 tag bytes and the version byte, 17 in all.
    if (sealed.size() < kTagBytes + 1) throw EncryptError("cipher text too short");
    const QByteArray k = sivKey(key);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), sivCipher(), reinterpret_cast<const unsigned char*>(k.constData()),
                                    nullptr, nullptr) != 1)
        throw EncryptError("cipher init failed");
    QByteArray tag = sealed.left(kTagBytes);
    // The tag must be set before the update, because SIV starts its decryption counter from it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTagBytes, tag.data()) != 1)
        throw EncryptError("cipher failed");
    const qsizetype n = sealed.size() - kTagBytes;
    QByteArray out(n, Qt::Uninitialized);
    int len = 0;
    // The result is not tested at once: a failed update, a short count and a failed final step all
    // end in the same error below, and the decrypted bytes are dropped.
    const int ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                                     reinterpret_cast<const unsigned char*>(sealed.constData()) + kTagBytes, int(n));
    int fin = 0;
    if (ok != 1 || len != n ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) != 1)
        throw EncryptError("value does not authenticate");
    if (out.isEmpty() || out.front() != kInnerVersion) throw EncryptError("unknown inner layout");
    return out.mid(1);
}

} // namespace encrypt_impl

using namespace encrypt_impl;

QString Encrypt::keyFilePath() { return AppPaths::dataFile("settings_key.json"); }

QByteArray Encrypt::encryptBytes(const QByteArray& plain, const QByteArray& key, const QByteArray& iv) {
    // A full last block still gets padding, so the last byte tells the pad length for every input:
    // 5 bytes get 11 bytes of value 11, 16 bytes get 16 of value 16.
    const int pad = kBlock - int(plain.size() % kBlock);
    QByteArray padded = plain;
    padded.append(pad, char(pad));
    return ctr(padded, key, iv);
}

QByteArray Encrypt::decryptBytes(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv) {
    // Refusing empty input here is what lets the last byte be read below; whole blocks also mean a
    // pad of up to 16 cannot exceed the text.
    if (cipher.isEmpty() || cipher.size() % kBlock != 0) throw EncryptError("cipher text is not whole blocks");
    QByteArray plain = ctr(cipher, key, iv);
    // Read as unsigned, so a byte above 127 is not taken for a negative length.
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > kBlock) throw EncryptError("bad padding");
    for (qsizetype i = plain.size() - pad; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != pad) throw EncryptError("bad padding");
    }
    plain.chop(pad);
    return plain;
}

QByteArray Encrypt::sealBytes(const QByteArray& plain, const QByteArray& key) {
    // Checked here because the key derivation accepts a key of any length and would not fail on a
    // wrong one.
    if (key.size() != kKeyBytes) throw EncryptError("bad key size");
    return sivSeal(plain, key);
}

QByteArray Encrypt::openBytes(const QByteArray& sealed, const QByteArray& key) {
    if (key.size() != kKeyBytes) throw EncryptError("bad key size");
    return sivOpen(sealed, key);
}

// Looks at the prefix only; a true answer does not mean the value can be opened.
bool Encrypt::isCurrentForm(const QString& stored) { return stored.startsWith(QLatin1String(kSivPrefix)); }

QString Encrypt::aesEncrypt(const QString& text) {
    const KeyPair& p = keyPair();
    // An empty text becomes 17 sealed bytes, 24 Base64 characters and, with the prefix, 27
    // characters.
    return QLatin1String(kSivPrefix) + QString::fromLatin1(sealBytes(text.toUtf8(), p.key).toBase64());
}

QString Encrypt::aesDecrypt(const QString& stored) {
    const KeyPair& p = keyPair();
    if (isCurrentForm(stored)) {
        auto sealed = strictBase64(stored.mid(int(qstrlen(kSivPrefix))));
        if (!sealed) throw EncryptError("value is not Base64");
        return QString::fromUtf8(openBytes(*sealed, p.key));
    }
    auto cipher = strictBase64(stored);
    if (!cipher) throw EncryptError("value is not Base64");
    // Written under a key that is gone (the key file was lost and made again).
    if (p.sivOnly) throw EncryptError("value is older than the settings key");
    // Padding is the only check on this form, so a wrong key shows up as bad padding or as
    // unreadable text.
    return QString::fromUtf8(decryptBytes(*cipher, p.key, p.iv));
}

bool Encrypt::hasMark(const QString& name) { return keyPair().marks.contains(name); }

bool Encrypt::addMark(const QString& name) {
    // Loads the pair first, so that the mark is added to the current key's list; the cache is then
    // taken again because keyPair() gives only const access.
    keyPair();
    KeyPair& p = cachedPair();
    if (p.marks.contains(name)) return true;
    p.marks.append(name);
    // The file is rewritten whole, with key, counter and the earlier marks, so the cached pair
    // must be complete at this point.
    if (writeKeyFile(Encrypt::keyFilePath(), p)) return true;
    qCCritical(lcCore) << "cannot save the settings key file with a new mark";
    return false;
}

// Only the generation is reset; key and marks stay cached until the next keyPair() reads the file.
void Encrypt::reloadKeyForTest() { cachedPair().generation = -1; }

QString Encrypt::legacyEncryptForTest(const QString& text) {
    const KeyPair& p = keyPair();
    // The key becomes one an earlier release made and kept.
    if (p.sivOnly) {
        // `p` refers to this same cached object, so the write below already sees the cleared flag
        // and leaves the field out of the file.
        cachedPair().sivOnly = false;
        writeKeyFile(Encrypt::keyFilePath(), p);
    }
    return QString::fromLatin1(encryptBytes(text.toUtf8(), p.key, p.iv).toBase64());
}

// Gives the stored counter as 24 Base64 characters, the same at each call while the key file
// stays; no new one is made per value.
QString Encrypt::_generateIV() { return QString::fromLatin1(keyPair().iv.toBase64()); }
