// The configuration document from a file: any content leaves usable defaults.
#include "utils/app_config.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Writes the input to a temporary file that ZELVO_CONFIG points to, reloads the configuration from
// it and reads an integer, a string and a string list, so three kinds of getter meet the content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath("zelvo_config.json");
    static const bool ready = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        qputenv("ZELVO_CONFIG", path.toUtf8());
        return true;
    }();
    (void)ready;
    {
        // Closed at the end of the block, so reload() does not miss bytes still in the buffer.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    AppConfig::reload();
    AppConfig::integer("signing.reqid_const");
    AppConfig::string("api.host_cn");
    AppConfig::stringList("debug.user_ids");
    return 0;
}
