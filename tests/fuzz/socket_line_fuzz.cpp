// A line of the single-instance socket: any bytes give a call or none, never a crash.
#include "core/native/desktop_host.h"

#include <QtCore/QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const auto call = DesktopHost::parseCall(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (call) (void)call->argument.dump();
    return 0;
}
