// The settings reader over any file content, and the decryption of any stored value.
#include "utils/app_paths.h"
#include "utils/encrypt.h"
#include "utils/prefs_store.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Gives the same bytes to two readers: as the content of settings.json to a PrefsStore, and as
// text to Encrypt::aesDecrypt, where an EncryptError is an accepted refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const bool ready = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        AppPaths::overrideDataDir(dir.path());
        return true;
    }();
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = dir.filePath("settings.json");
    {
        // The block closes the file, so the bytes are written out before the store is built on its
        // path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes);
    }
    PrefsStore store(path);
    QFile::remove(path);
    try {
        Encrypt::aesDecrypt(QString::fromUtf8(bytes));
    } catch (const EncryptError&) {}
    return 0;
}
