/*
 * Encrypts text with AES-256 in counter mode and gives it as Base64, using a key and a counter
 * block kept in a JSON file. aesEncrypt and aesDecrypt get the pair from keyPair, which loads or
 * creates the file and holds the pair until AppPaths::generation changes. encryptBytes pads to
 * whole blocks before ctr runs, and decryptBytes checks and removes that padding afterwards.
 * Values can be read back only with the pair that wrote them, so the key file must be kept along
 * with them.
 */
#include "core/encrypt.h"

#include "core/app_paths.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace {

constexpr int kKeyBytes = 32;
constexpr int kBlock = 16;

// A generation of -1 marks a pair that has not been loaded yet.
struct KeyPair {
    QByteArray key;
    QByteArray iv;
    int generation = -1;
};

// n must be a multiple of 4, because the generator fills whole 32-bit words: 32 bytes are 8 words,
// 16 bytes are 4.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data() + n));
    return out;
}

// "Zg==" is accepted, "Zg" is refused for its length. An empty text passes as an empty array,
// which decryptBytes then rejects.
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
    // Parsing without exceptions turns broken JSON into a discarded value, which fails the
    // is_object test.
    auto doc = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!doc.is_object() || !doc.contains("key") || !doc.contains("iv") || !doc["key"].is_string() ||
        !doc["iv"].is_string())
        return false;
    auto key = strictBase64(QString::fromStdString(doc["key"].get<std::string>()));
    auto iv = strictBase64(QString::fromStdString(doc["iv"].get<std::string>()));
    if (!key || !iv || key->size() != kKeyBytes || iv->size() != kBlock) return false;
    // Written only after all checks, so a failed read leaves the caller's pair untouched.
    out.key = *key;
    out.iv = *iv;
    return true;
}

bool writeKeyFile(const QString& path, const KeyPair& pair) {
    nlohmann::json doc;
    doc["key"] = pair.key.toBase64().toStdString();
    doc["iv"] = pair.iv.toBase64().toStdString();
    const std::string text = doc.dump();
    // QSaveFile writes to a temporary file and puts it in place at commit, so an interrupted write
    // leaves no half key file. commit also returns false if an earlier write failed.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before the write, so the key bytes never sit in a file with wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.data(), qint64(text.size()));
    return f.commit();
}

const KeyPair& keyPair() {
    static KeyPair pair;
    // A changed generation means the data folder may be another one, so the key file is looked up
    // again.
    if (pair.generation == AppPaths::generation() && !pair.key.isEmpty()) return pair;
    const QString path = Encrypt::keyFilePath();
    if (QFile::exists(path) && !readKeyFile(path, pair)) {
        // Never overwrite a key that might still be recovered by hand.
        qCritical() << "settings key file is unreadable; kept aside, a new key is made";
        QFile::rename(path, path + ".bad");
    }
    if (!QFile::exists(path)) {
        pair.key = randomBytes(kKeyBytes);
        pair.iv = randomBytes(kBlock);
        // If saving fails, the new pair is still used from memory for this run.
        if (!writeKeyFile(path, pair)) qCritical() << "cannot save the settings key file";
    }
    pair.generation = AppPaths::generation();
    return pair;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Serves both directions: counter mode combines the data with a key stream by XOR, so a second
// pass with the same key and counter restores the input.
QByteArray ctr(const QByteArray& in, const QByteArray& key, const QByteArray& iv) {
    // OpenSSL gets bare pointers and reads 32 and 16 bytes from them whatever the arrays hold.
    if (key.size() != kKeyBytes || iv.size() != kBlock) throw EncryptError("bad key or counter size");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw EncryptError("no cipher context");
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
        throw EncryptError("cipher init failed");
    QByteArray out(in.size() + kBlock, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1)
        throw EncryptError("cipher failed");
    total = len;
    // Anything the final step adds goes behind the bytes already written; resize then cuts off the
    // spare block.
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        throw EncryptError("cipher failed");
    total += len;
    out.resize(total);
    return out;
}

} // namespace

QString Encrypt::keyFilePath() { return AppPaths::dataFile("settings_key.json"); }

QByteArray Encrypt::encryptBytes(const QByteArray& plain, const QByteArray& key, const QByteArray& iv) {
    // Adds 1 to 16 bytes, each holding the count: 5 bytes get eleven bytes of value 11, and 16
    // bytes get a whole further block of value 16. Because padding is added even to full blocks,
    // decryptBytes can rely on finding it.
    const int pad = kBlock - int(plain.size() % kBlock);
    QByteArray padded = plain;
    padded.append(pad, char(pad));
    return ctr(padded, key, iv);
}

QByteArray Encrypt::decryptBytes(const QByteArray& cipher, const QByteArray& key, const QByteArray& iv) {
    if (cipher.isEmpty() || cipher.size() % kBlock != 0) throw EncryptError("cipher text is not whole blocks");
    QByteArray plain = ctr(cipher, key, iv);
    // The cast matters where char is signed, as a byte above 127 would turn negative.
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > kBlock) throw EncryptError("bad padding");
    for (qsizetype i = plain.size() - pad; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != pad) throw EncryptError("bad padding");
    }
    plain.chop(pad);
    return plain;
}

// "abc" is 3 bytes in UTF-8, padded to 16, which makes 24 Base64 characters.
QString Encrypt::aesEncrypt(const QString& text) {
    const KeyPair& p = keyPair();
    return QString::fromLatin1(encryptBytes(text.toUtf8(), p.key, p.iv).toBase64());
}

// Throws EncryptError for text that is not Base64, not whole blocks or wrongly padded, so callers
// have to expect it.
QString Encrypt::aesDecrypt(const QString& base64) {
    auto cipher = strictBase64(base64);
    if (!cipher) throw EncryptError("value is not Base64");
    const KeyPair& p = keyPair();
    return QString::fromUtf8(decryptBytes(*cipher, p.key, p.iv));
}

// Gives the stored counter block, not a fresh one, and like the other calls may create the key
// file.
QString Encrypt::_generateIV() { return QString::fromLatin1(keyPair().iv.toBase64()); }
